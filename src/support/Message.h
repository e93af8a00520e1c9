// The process-wide diagnostic channel: counts errors and warnings, honours the
// quiet and verbose switches, prints every message as one line on standard
// output and ends the process on a fatal report or at the end of a run with a
// short summary.
#pragma once

#include <cstdint>
#include <string>

#include "TextStream.h"

// The kind of a report. Any other value is neither counted nor printed.
enum MessageKind : int {
  msgError = 0,           // "Error - ", always printed, also when quiet
  msgVerboseWarning = 1,  // "Warning - ", printed only when verbose and not quiet
  msgWarning = 2,         // "Warning - ", printed unless quiet
  msgNone = 3,            // neither counted nor printed: only the outcome of a check is wanted
};

class Message {
 public:
  Message() = delete;

  // Prints and counts one message. `where` names the reporting operation
  // ("Coff::make()") and is never printed. A fatal report prints the summary
  // (unless quiet) and ends the process with status 1.
  static void report(int kind, const std::string& where, const std::string& text, bool fatal);
  // The same, with the text taken from the stream up to its first NUL
  // character (the whole text when there is none). The stream is left empty.
  static void reportStream(int kind, const std::string& where, TextStream& stream, bool fatal);
  // Prints the summary (unless quiet) and ends the process with `status`.
  // A run that reported an error never ends with status 0: 0 becomes 1 then.
  [[noreturn]] static void exit(int status);

  static void setVerbose(bool on);
  static void setQuiet(bool on);
  // The programs' quiet scan: any argument that is exactly "/Q", "/q", "-Q"
  // or "-q" (and not an existing path) makes the run quiet.
  static void takeQuietSwitches(int argc, const char* const* argv);
  static bool isQuiet();
  static std::int32_t errorCount();
  static std::uint32_t warningCount();

  // Only for tests: back to the state at process start.
  static void resetForTests();

 private:
  static void printLine(const char* prefix, const std::string& text);
  static void printSummary();

  static std::int32_t cErrorCount;
  static std::uint32_t cWarningCount;
  static bool cVerbose;
  static bool cQuiet;
};

/*
 * Keeps the process-wide counters and switches as static members, and prints each message as one
 * flushed line on standard output. report counts by kind and prints according to quiet and
 * verbose; a fatal report then prints the summary and exits, as exit does at the end of a normal
 * run. takeQuietSwitches sets the quiet switch from the command line.
 */
#include "Message.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "Platform.h"
#include "TextStream.h"

std::int32_t Message::cErrorCount = 0;
std::uint32_t Message::cWarningCount = 0;
bool Message::cVerbose = false;
bool Message::cQuiet = false;

void Message::printLine(const char* prefix, const std::string& text) {
  std::fputs(prefix, stdout);
  // The text is written by its size, so embedded NULs would be printed; reportStream cuts the text
  // at the first NUL before calling here.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Message::report(int kind, const std::string& /*where*/, const std::string& text,
                     bool fatal) {
  switch (kind) {
    case msgWarning:
      ++cWarningCount;
      if (!cQuiet) printLine("Warning - ", text);
      break;
    case msgVerboseWarning:
      ++cWarningCount;
      if (!cQuiet && cVerbose) printLine("Warning - ", text);
      break;
    case msgError:
      // Errors are counted and printed even when quiet; only the summary is suppressed then.
      ++cErrorCount;
      printLine("Error - ", text);
      break;
    default:
      break;
  }
  if (!fatal) return;
  if (!cQuiet) printSummary();
  std::exit(1);
}

void Message::reportStream(int kind, const std::string& where, TextStream& stream, bool fatal) {
  std::string text = stream.take();
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  report(kind, where, text, fatal);
}

void Message::exit(int status) {
  if (!cQuiet) printSummary();
  // For example, exit(0) after two errors ends the process with status 1.
  if (status == 0 && cErrorCount > 0) status = 1;
  std::exit(status);
}

void Message::printSummary() {
  std::fflush(stdout);
  std::printf("Errors    : %d\n", static_cast<int>(cErrorCount));
  if (cVerbose) std::printf("Warnings  : %u\n", static_cast<unsigned>(cWarningCount));
  std::printf("\n");
  std::fflush(stdout);
}

void Message::setVerbose(bool on) { cVerbose = on; }
void Message::setQuiet(bool on) { cQuiet = on; }

void Message::takeQuietSwitches(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i] ? argv[i] : "";
    if ((argument == "/Q" || argument == "/q" || argument == "-Q" || argument == "-q") &&
        platform::isSwitch(argument)) {
      cQuiet = true;
    }
  }
}
bool Message::isQuiet() { return cQuiet; }
std::int32_t Message::errorCount() { return cErrorCount; }
std::uint32_t Message::warningCount() { return cWarningCount; }

void Message::resetForTests() {
  cErrorCount = 0;
  cWarningCount = 0;
  cVerbose = false;
  cQuiet = false;
}

// The reader of the linker's command line and linker scripts: options,
// script files with their search and inclusion rules, statements, attribute
// words and the script preprocessor. Every setting goes to a ParserClient;
// every error ends the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "LinMemTarg.h"
#include "MemTarg.h"
#include "ParserClient.h"
#include "SectionDesc.h"
#include "WordStream.h"

// Process-wide settings that the linker's command line writes.
extern std::string exePath;   // a path in the directory of the device database
extern bool absoluteMode;     // the last ".o" argument is an absolute object
extern bool stackAnalysis;    // /g
extern bool evenFillStart;    // /f

// Name predicates of the command line and the scripts.
bool isDirectoryName(const std::string& text);
bool isFileName(const std::string& text);
bool isNumber(const std::string& text);
bool isObjectFile(const std::string& text);
bool isLibraryFile(const std::string& text);
bool isCommandFile(const std::string& text);
// Neither a letter nor a decimal digit.
bool isWordDelimiter(char c);

class Parser {
 public:
  Parser() = default;

  // Reads the whole command line into the client; returns only when all of
  // it was accepted.
  void parseCommandLine(int argc, const char* const* argv, ParserClient& client);
  // Finds, reads and hands on one linker script. `generic` marks the lookup
  // of the device's generic script.
  void parseFile(const std::string& name, ParserClient& client, bool generic = false);

  // The help screen; ends the process with status 1.
  [[noreturn]] static void printUsage();
  // "Error - " + text, the summary unless quiet, status 1.
  [[noreturn]] static void usage(const std::string& text);

  // Rewrites one script line: leading blanks and tabs go, the line is cut at
  // "//", and every defined symbol with a value is replaced.
  void substituteDefines(std::string& line) const;
  bool isDefined(const std::string& name) const;

  // For tests: a function called in place of every process-ending report of
  // the reader. It must not return (a test throws); when none is set, or it
  // returns, the report ends the process as usual.
  using FatalHook = void (*)(const std::string& text);
  static void setFatalHookForTests(FatalHook hook);

 private:
  // One open script: its stream, its name as opened, the line counter and
  // the #IFDEF blocks being worked through in it, innermost last.
  enum class Block { taken, elsePart };
  struct Script {
    std::FILE* file = nullptr;
    std::string name;
    int lineNumber = 0;
    std::vector<Block> blocks;
  };

  // Command line.
  void firstPass(int argc, const char* const* argv);
  void secondPass(int argc, const char* const* argv, ParserClient& client);
  void handleOption(int argc, const char* const* argv, int& index, ParserClient& client);
  void loadPart(const std::string& failureMessage);
  void readObjectHeader(const std::string& name);
  void defineFromCommandLine(const std::string& text);

  // Script files and lines.
  std::string findScript(const std::string& name, bool generic) const;
  void readScript(Script& script, ParserClient& client);
  bool readLine(Script& script, std::string& line);
  void parseLine(const std::string& line, Script& script, ParserClient& client);
  enum class SkipEnd { fi, elseLine, endOfFile };
  SkipEnd skipBlock(Script& script, bool stopAtElse);
  void skipToMatchingFi(Script& script);
  void skipUntakenBlock(Script& script);

  // Preprocessor: true when the word was a directive that used up the line.
  bool preprocess(Script& script, const std::string& word, WordStream& rest);
  void defineSymbol(WordStream& rest);
  // Enters or replaces a symbol; every definition goes through here.
  void define(const std::string& name, const std::string& value);
  std::set<std::string> symbolsIn(const std::string& line, const std::string* after) const;

  // Statements.
  void handlePathList(WordStream& words, const std::string& keyword, const std::string& location,
                      ParserClient& client);
  void handleFiles(WordStream& words, const std::string& location, ParserClient& client);
  static bool addInputFile(const std::string& name, ParserClient& client);
  void handleInclude(WordStream& words, const std::string& location, ParserClient& client);
  Memory parseMemory(WordStream& words, const std::string& keyword, const std::string& location,
                     MemType type);
  LinearMemory parseLinearMemory(WordStream& words, const std::string& location);
  SectionDesc parseSection(WordStream& words, const std::string& location) const;
  StackDesc parseStack(WordStream& words, const std::string& location) const;
  std::uint32_t parseHeap(WordStream& words, const std::string& location) const;
  void handleCodePage(const Memory& page, ParserClient& client);
  void closeMergedPage(ParserClient& client);

  [[noreturn]] static void fatal(const std::string& where, const std::string& text);
  static void check(bool accepted, const std::string& error);

  std::map<std::string, std::string> cDefines;
  // The names of cDefines by their leading run of word characters.
  std::map<std::string, std::vector<std::string>> cDefinesByLead;
  std::list<std::string> cCommandFiles;
  std::list<std::string> cLkrPath;
  bool cHaveCommandFile = false;
  bool cHaveDevice = false;

  // Command-line working state.
  std::string cProgramDirectory;
  bool cPartLoaded = false;
  bool cHexFormatSeen = false;   // /a
  bool cNoPaludeSeen = false;    // /x
  bool cPageLengthSeen = false;  // /n
  bool cNoKestorSeen = false;    // /w

  // Merging of unprotected code pages in absolute mode; lives across all
  // scripts of the run. A run is open while cMergeOpen holds (a page that
  // ends at address 0 opens one too).
  int cMergedPageCount = 0;
  std::uint32_t cMergedPageStart = 0;
  std::uint32_t cMergedPageEnd = 0;
  bool cMergeOpen = false;
  std::string cMergedPageName;
};

// The parser's shared pieces: process-wide settings, name predicates, the
// help screen and the ways a run ends with an error.
#include "Parser.h"

#include <cstdlib>

#include "FileName.h"
#include "Message.h"
#include "Platform.h"

std::string exePath;
bool absoluteMode = false;
bool stackAnalysis = false;
bool evenFillStart = false;

namespace {
// Null unless a test sets it; usage, fatal and printUsage call it with their text before they
// report or exit.
Parser::FatalHook fatalHook = nullptr;

// True when FileName's name part has at least minimumNameLength characters and its extension
// equals ext, ignoring case.
bool hasExtension(const std::string& text, std::size_t minimumNameLength, const char* ext) {
  FileName file(text);
  return file.name().size() >= minimumNameLength && platform::equalNoCase(file.ext(), ext);
}
}  // namespace

// Any non-empty text is accepted; nothing checks that the directory exists.
bool isDirectoryName(const std::string& text) { return !text.empty(); }

// True only when FileName finds a non-empty name part in the text.
bool isFileName(const std::string& text) { return !FileName(text).name().empty(); }

// Only ASCII digits are accepted: "007" passes, while "", "-1", "0x10" and " 5" fail.
bool isNumber(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Each minimum is one more than the length of its extension: 3 for ".o", and 5 for ".lib" and
// ".lkr".
bool isObjectFile(const std::string& text) { return hasExtension(text, 3, ".o"); }
bool isLibraryFile(const std::string& text) { return hasExtension(text, 5, ".lib"); }
bool isCommandFile(const std::string& text) { return hasExtension(text, 5, ".lkr"); }

// Every character that is not an ASCII letter or digit delimits a word, underscore included.
bool isWordDelimiter(char c) { return !platform::isAlnumAscii(c); }

// The hook stays set for the rest of the process until it is replaced; passing nullptr restores
// normal reporting.
void Parser::setFatalHookForTests(FatalHook hook) { fatalHook = hook; }

// Reports the text as an error with the last argument false, then ends the run through
// Message::exit with status 1.
void Parser::usage(const std::string& text) {
  if (fatalHook) fatalHook(text);
  Message::report(msgError, "Parser::usage()", text, false);
  Message::exit(1);
}

void Parser::fatal(const std::string& where, const std::string& text) {
  if (fatalHook) fatalHook(text);
  Message::report(msgError, where, text, true);
  std::exit(1);  // not reached: a fatal report ends the process
}

// Does nothing when accepted; otherwise the run ends through usage with `error` as the text.
void Parser::check(bool accepted, const std::string& error) {
  if (!accepted) usage(error);
}

// The help screen also ends the run, with status 1, once it has been printed.
void Parser::printUsage() {
  if (fatalHook) fatalHook("help screen");
  static const char* const lines[] = {
      "Syntax:   varnel { cmdfile | [objfile] | [libfile] | [option] } ...  ",
      "  'cmdfile' is the name of a linker command file.              ",
      "       All linker command files must have the extension '.lkr' ",
      "  'objfile' is the name of an assembler or compiler generated object file. ",
      "       All object files must have the extension '.o'.          ",
      "  'libfile' is the name of a librarian created library file.   ",
      "       All library files must have the extension '.lib'.       ",
      "  'option'  is a linker command line option described below.   ",
      "",
      "Linker command line options:                                   ",
      "   /o <filename>    : specify output file 'filename', default is 'a.out'  ",
      "   /m <filename>    : create map file 'filename'                          ",
      "   /l <pathlist>    : list of directories to search for library/object files",
      "   /k <pathlist>    : list of directories to search for linker command files",
      "   /n <length>      : number of lines per listing page (0 = no pagination)",
      "   /h, /?           : show this help screen                   ",
      "   /a <hexformat>   : specify format of hex programming file  ",
      "                    : valid formats are INHX8M, INHX8S, INHX32",
      "   /d               : do not create listing file              ",
      "   /w               : do not invoke KESTOR (no .COD or .LST file)",
      "   /x               : do not invoke PALUDE (no .HEX, .HXL, or .HXH file)",
      "   /q               : quiet mode operation (display no warnings or errors)",
      "   /v               : verbose mode operation (display all warnings and errors)",
      "   /u <sym[=value]> : define linker script symbol and optionally assign value to it",
      "   /g               : generate the report file for stack analysis",
      "   /i               : generate the .LST file and no .COD file ",
  };
  for (const char* line : lines) standardOutput() << line << '\n';
  // Flushed before std::exit so that every help line reaches standard output before the process
  // ends.
  standardOutput().flush();
  std::exit(1);
}

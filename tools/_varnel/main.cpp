// _varnel: the linker proper. Reads the command line and the linker scripts
// into the one Linker of the run, links, and ends with the summary: status 0
// when the link succeeded, 1 otherwise.
#include <cstdlib>
#include <string>

#include "DatabaseVersionLine.h"
#include "Linker.h"
#include "Message.h"
#include "Parser.h"
#include "Platform.h"
#include "ToolIdentity.h"

namespace {

// The argument is exactly the switch letter after "/" or "-", in either case.
bool isExactSwitch(const std::string& argument, char letter) {
  if (argument.size() != 2 || !platform::isSwitch(argument)) return false;
  return argument[1] == letter || argument[1] == platform::toUpperAscii(letter);
}

// Every argument, the program's own name included, is looked at; nothing
// is removed, the reader meets the quiet switches again.
bool hasQuietSwitch(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (isExactSwitch(argv[i], 'q')) return true;
  }
  return false;
}

void printBanner() {
  standardOutput() << linkerBanner() << endLine;
  standardOutput() << deviceDatabaseVersionLine() << endLine;
  standardOutput() << copyrightLine() << endLine;
}

}  // namespace

int main(int argc, char** argv) {
  Linker linker;
  Parser parser;
  const bool quiet = hasQuietSwitch(argc, argv);
  if (quiet) Message::setQuiet(true);
  if (!quiet) printBanner();
  // A lone version switch asks for the banner only.
  if (argc == 2 && isExactSwitch(argv[1], 'v')) std::exit(0);

  parser.parseCommandLine(argc, argv, linker);
  std::string error;
  if (!linker.link(error)) {
    if (!error.empty()) Message::report(msgError, "main()", error, false);
    Message::exit(1);
  }
  Message::exit(0);
}

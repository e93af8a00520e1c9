/*
 * Parses the librarian's command line: leading /q switches turn on quiet mode until the first
 * command switch, whose code comes from a table indexed by ArCommand. The next argument must be a
 * library name and every later one an object name; the command then goes to the client through
 * setCommand. Each mistake ends the process through usage() or help(), both with status 1.
 */
#include "ArParser.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FileName.h"
#include "Message.h"
#include "Platform.h"

namespace {

// The command code of a command switch, or -1.
int commandOf(const std::string& argument) {
  // Indexed by command code, so the table's order must match ArCommand: "/d" finds 'd' at 2, which
  // is cmdDelete.
  static const char* const kSwitches[] = {"c", "t", "d", "r", "x"};
  // The letter was lowered by the caller; anything longer than two characters, such as "/cx", is
  // no command.
  if (argument.size() != 2 || (argument[0] != '/' && argument[0] != '-')) return -1;
  for (int code = cmdCreate; code <= cmdExtract; ++code) {
    if (argument[1] == kSwitches[code][0]) return code;
  }
  return -1;
}

bool isQuietSwitch(const std::string& argument) { return argument == "/q" || argument == "-q"; }

}  // namespace

bool ArParser::isLibraryName(const std::string& name) {
  const FileName file(name);
  return file.name().size() >= 5 && platform::equalNoCase(file.ext(), ".lib");
}

bool ArParser::isObjectName(const std::string& name) {
  const FileName file(name);
  return file.name().size() >= 3 && platform::equalNoCase(file.ext(), ".o");
}

void ArParser::usage(const std::string& text) {
  if (text.empty()) {
    std::printf("Usage:  tobar [/q] /{ctdrx} LIBRARY [MEMBER...] \n");
  } else {
    Message::report(msgError, "ArParser::usage()", text, false);
  }
  Message::exit(1);
}

void ArParser::help() {
  std::printf(
      "Syntax:   tobar [/q] /{ctdrxh} LIBRARY [MEMBER...]  \n"
      "  /q      : quiet mode                       \n"
      "  /c      : create library LIBRARY           \n"
      "  /t      : list library LIBRARY             \n"
      "  /d      : delete MEMBER from LIBRARY       \n"
      "  /r      : add or replace MEMBER in LIBRARY \n"
      "  /x      : extract MEMBER from LIBRARY      \n"
      "  /h, /?  : show this help screen            \n"
      "\n");
  std::fflush(stdout);
  std::exit(1);
}

ArParser::ArParser(int argc, const char* const* argv, ArParserClient& client) {
  int next = 1;
  int command = -1;
  while (next < argc && command < 0) {
    std::string argument = argv[next++];
    // Only the option letter is case-blind; an existing absolute path is no
    // switch and stays as it is.
    if (argument.size() >= 2 && platform::isSwitch(argument)) {
      argument[1] = platform::toLowerAscii(argument[1]);
    }
    command = commandOf(argument);
    // Leaves `next` just past the switch, so the library is read from the following argument.
    if (command >= 0) break;
    if (isQuietSwitch(argument)) {
      Message::setQuiet(true);
      continue;
    }
    help();  // /h, /?, or anything that is no switch of the table
  }
  // Only /q switches, or no arguments at all: in quiet mode the constructor returns without
  // handing the client any command.
  if (command < 0) {
    if (!Message::isQuiet()) help();
    return;
  }

  // A missing library reads as empty and gets the same error as a badly named one.
  const std::string library = next < argc ? argv[next++] : "";
  if (library.empty() || !isLibraryName(library)) usage("library filename is required");

  // Everything after the library is a member name, never a switch.
  std::vector<std::string> members;
  for (; next < argc; ++next) {
    const std::string member = argv[next];
    if (member.empty() || !isObjectName(member)) usage("invalid object filename");
    members.push_back(member);
  }

  std::string error;
  // An empty error from the client prints the plain usage line instead of an error report.
  if (!client.setCommand(command, library, members, error)) usage(error);
}

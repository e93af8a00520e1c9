// The command line of the linker proper, read in two passes: the first takes
// what every script must see (/u symbols, /k directories, the /p device, the
// absolute flag of the objects, whether a script is named); the second hands
// everything on in command-line order and reads the scripts where they stand.
#include <memory>

#include "CoffRecords.h"
#include "FileHandle.h"
#include "FileName.h"
#include "Message.h"
#include "Parser.h"
#include "Platform.h"
#include "StringUtil.h"
#include "DeviceDatabase.h"

namespace {
std::string argumentAt(int argc, const char* const* argv, int index) {
  return index < argc && argv[index] ? argv[index] : "";
}

// "/strip-section" and "/mod-init" (or with "-") match only as whole words,
// in lower case, and are tried before the single letters.
bool isLongOption(const std::string& argument, const char* name) {
  return argument.size() > 1 && (argument[0] == '/' || argument[0] == '-') &&
         argument.compare(1, std::string::npos, name) == 0;
}

char optionLetter(const std::string& argument) {
  return argument.size() > 1 ? platform::toLowerAscii(argument[1]) : '\0';
}

// The rest of the argument after the letter, or else the next argument,
// which is then consumed; empty (and `missing` set) when there is none.
std::string restOrNext(int argc, const char* const* argv, int& index, bool* missing = nullptr) {
  const std::string argument = argumentAt(argc, argv, index);
  if (argument.size() > 2) return argument.substr(2);
  if (index + 1 < argc) return argumentAt(argc, argv, ++index);
  if (missing) *missing = true;
  return "";
}

// A rest-or-next value that must be there (/b, /p): a missing next argument
// ends the run with the message.
std::string requiredValue(int argc, const char* const* argv, int& index,
                          const std::string& message) {
  bool missing = false;
  const std::string value = restOrNext(argc, argv, index, &missing);
  if (missing) Parser::usage(message);
  return value;
}

// The value of a long option: always the next argument.
std::string nextArgument(int argc, const char* const* argv, int& index) {
  if (index + 1 < argc) return argumentAt(argc, argv, ++index);
  return "";
}

bool takesValue(char letter) {
  switch (letter) {
    case 'a': case 'b': case 'k': case 'l': case 'm':
    case 'n': case 'o': case 'p': case 'u': case 'z':
      return true;
    default:
      return false;
  }
}

// symbol=number of /z and /mod-init; the number in the base its prefix says.
bool readSymbolValue(const std::string& text, std::string& name, std::uint32_t& value) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) return false;
  name = text.substr(0, equals);
  const std::string number = text.substr(equals + 1);
  if (name.empty() || number.empty() || name.find(' ') != std::string::npos) return false;
  value = platform::parseUnsigned32(number, 0);
  return true;
}

// A ;-separated directory list; false when it has no piece or an empty one.
bool readPathList(const std::string& text, std::vector<std::string>& pieces) {
  pieces = split(text, ';');
  if (pieces.empty()) return false;
  for (const std::string& piece : pieces) {
    if (!isDirectoryName(piece)) return false;
  }
  return true;
}
}  // namespace

void Parser::parseCommandLine(int argc, const char* const* argv, ParserClient& client) {
  exePath = platform::programPath();
  cProgramDirectory = platform::programDirectory();
  for (const char* directory : {"LKR", "lkr", "../LKR", "../lkr"}) {
    cLkrPath.push_back(platform::joinPath(cProgramDirectory, directory));
  }

  firstPass(argc, argv);
  secondPass(argc, argv, client);

  if (argc < 2) printUsage();
  if (!cHaveDevice) usage("Device not specified. Use /p option to specify a device.");
  // Every script has been read: a run of merged code pages still open is
  // handed on like the others.
  if (cMergeOpen) closeMergedPage(client);
  if (cHexFormatSeen && cNoPaludeSeen) {
    Message::report(msgVerboseWarning, "main()", "'/a' command line option ignored with '/x'",
                    false);
  }
  if (cPageLengthSeen && cNoKestorSeen) {
    Message::report(msgVerboseWarning, "main()", "'/n' command line option ignored with '/w'",
                    false);
  }
  std::string error;
  check(client.addLibPath(platform::joinPath(cProgramDirectory, "../lib"), error), error);
}

void Parser::defineFromCommandLine(const std::string& text) {
  const std::size_t equals = text.find('=');
  const std::string name = text.substr(0, equals);
  std::string value;
  if (equals != std::string::npos && !name.empty() && name.find(' ') == std::string::npos) {
    value = text.substr(equals + 1);
  }
  define(name, value);
}

void Parser::readObjectHeader(const std::string& name) {
  // Opened under the name a search for it tests ("sub\x.o" as "sub/x.o").
  FileHandle file = openInputFile(FileName(name).testedName(), "rb");
  CoffFileHdr header{};
  // Only the header is wanted, of every object on the command line: read
  // unbuffered, it is one small read, without a buffer filled for nothing.
  if (file) std::setvbuf(file.get(), nullptr, _IONBF, 0);
  if (!file || std::fread(&header, sizeof header, 1, file.get()) != 1) {
    usage("Error reading object file '" + name + "'");
  }
  absoluteMode = (header.f_flags & 0x10) != 0;
}

void Parser::firstPass(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argumentAt(argc, argv, i);
    if (!platform::isSwitch(argument)) {
      if (isObjectFile(argument)) {
        readObjectHeader(argument);
      } else if (isCommandFile(argument)) {
        cHaveCommandFile = true;
      }
      continue;
    }
    if (isLongOption(argument, "strip-section") || isLongOption(argument, "mod-init")) {
      nextArgument(argc, argv, i);
      continue;
    }
    const char letter = optionLetter(argument);
    if (letter == 'u') {
      defineFromCommandLine(restOrNext(argc, argv, i));
    } else if (letter == 'k') {
      std::vector<std::string> pieces;
      if (!readPathList(restOrNext(argc, argv, i), pieces)) {
        usage("-k switch requires <pathlist>");
      }
      cLkrPath.insert(cLkrPath.end(), pieces.begin(), pieces.end());
    } else if (letter == 'p') {
      const std::string value = requiredValue(argc, argv, i, "/p deviceNumber");
      if (!deviceName) deviceName = platform::toLowerAscii(value);
    } else if (takesValue(letter)) {
      restOrNext(argc, argv, i);
    }
  }
}

void Parser::secondPass(int argc, const char* const* argv, ParserClient& client) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argumentAt(argc, argv, i);
    if (!platform::isSwitch(argument)) {
      if (addInputFile(argument, client)) continue;
      if (!isCommandFile(argument)) usage("unrecognized input: " + argument);
      parseFile(argument, client);
      cHaveCommandFile = true;
    } else if (isLongOption(argument, "strip-section")) {
      const std::string section = nextArgument(argc, argv, i);
      if (section.empty()) usage("/strip-section switch requires <section name>");
      client.addStripSection(section);
    } else if (isLongOption(argument, "mod-init")) {
      std::string name;
      std::uint32_t value = 0;
      if (!readSymbolValue(nextArgument(argc, argv, i), name, value)) {
        usage("/mod-init symbol=0Xnnn");
      }
      client.addModInit(name, value);
    } else {
      handleOption(argc, argv, i, client);
    }
  }
}

void Parser::handleOption(int argc, const char* const* argv, int& index,
                          ParserClient& client) {
  const std::string argument = argumentAt(argc, argv, index);
  const char letter = optionLetter(argument);
  std::string error;
  std::vector<std::string> pieces;
  switch (letter) {
    case '?':
    case 'h':
      printUsage();
    case 'a': {
      const std::string format = restOrNext(argc, argv, index);
      if (format != "INHX8M" && format != "INHX8S" && format != "INHX32") {
        usage("-a switch requires <hexformat>");
      }
      cHexFormatSeen = true;
      break;
    }
    case 'b':
      exePath = requiredValue(argc, argv, index, "/b path");
      break;
    case 'c':
      if (!deviceName) usage("-p <partname> is also required with -c");
      loadPart("device '" + *deviceName + "' is not recognized");
      check(client.addLibraryFile("p" + *deviceName + ".lib", error), error);
      break;
    case 'd':
    case 'e':
    case 'i':
      break;
    case 'f':
      evenFillStart = true;
      break;
    case 'g':
      stackAnalysis = true;
      break;
    case 'k':
    case 'u':
      restOrNext(argc, argv, index);  // taken in the first pass
      break;
    case 'l':
      if (!readPathList(restOrNext(argc, argv, index), pieces)) {
        usage("-l switch requires <pathlist>");
      }
      for (const std::string& piece : pieces) check(client.addLibPath(piece, error), error);
      break;
    case 'm':
    case 'o': {
      const std::string name = restOrNext(argc, argv, index);
      if (name.empty() || !isFileName(name)) {
        usage(letter == 'm' ? "-m switch requires <filename>" : "-o switch requires <filename>");
      }
      check(letter == 'm' ? client.setMapFile(name, error) : client.setOutputFile(name, error),
            error);
      break;
    }
    case 'n':
      if (!isNumber(restOrNext(argc, argv, index))) usage("-n switch requires <length>");
      cPageLengthSeen = true;
      break;
    case 'p': {
      const std::string value = requiredValue(argc, argv, index, "/p deviceNumber");
      loadPart("device '" + value + "' is not recognized");
      cHaveDevice = true;
      if (!cHaveCommandFile) parseFile(*deviceName + "_g.lkr", client, true);
      break;
    }
    case 'q':
      Message::setQuiet(true);
      break;
    case 's':
      check(client.setStrip(true, error), error);
      break;
    case 'v':
      Message::setVerbose(true);
      break;
    case 'w':
      cNoKestorSeen = true;
      break;
    case 'x':
      cNoPaludeSeen = true;
      break;
    case 'z': {
      std::string name;
      std::uint32_t value = 0;
      if (!readSymbolValue(restOrNext(argc, argv, index), name, value)) {
        usage("/z symbol=0Xnnn");
      }
      client.defineSymbol(name, value);
      break;
    }
    default: {
      std::string shown = argument;
      if (shown.size() > 1) shown[1] = letter;
      usage("unknown switch: " + shown);
    }
  }
}

// Loads the device's part record once per run; a generic core name is
// replaced by the database's name of the part.
void Parser::loadPart(const std::string& failureMessage) {
  if (cPartLoaded) return;
  if (resLoadPart(deviceName->c_str(), exePath.c_str()) != 0) usage(failureMessage);
  if (resIsGenericCore() == 0) {
    const std::string& partName = resGetPartName();
    deviceName = platform::toLowerAscii(partName.size() > 3 ? partName.substr(3) : "");
  }
  cPartLoaded = true;
}

// palude: converts a linked object file into Intel-hex programming files.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AddrRange.h"
#include "CoffFile.h"
#include "FileBytes.h"
#include "Hex.h"
#include "Message.h"
#include "Platform.h"
#include "StringUtil.h"
#include "ToolIdentity.h"

namespace {

const char* const kUsage =
    "Usage: palude [/a <hexformat>] [/r 0xBBBB-0xEEEE]... [/q] <coffFile>\n"
    "   where, <hexformat> is {INHX32, INHX8S, INHX8M} \n"
    "          0xBBBB is the beginning program memory address of a range to include\n"
    "          0xEEEE is the ending program memory address of a range to include\n"
    "   If no /r option is present, all rom sections will be included.\n";

// A message of the command line; the run then ends with status 1.
int commandLineError(const char* text) {
  if (!Message::isQuiet()) std::printf("%s\n", text);
  return 1;
}

// "start-end" of /r; false unless it has exactly two parts and end >= start.
bool parseRange(const std::string& value, AddrRange& range) {
  const std::vector<std::string> parts = split(value, '-');
  if (parts.size() != 2) return false;
  range = AddrRange(toUnsigned(parts[0]), toUnsigned(parts[1]));
  return range.cEnd >= range.cStart;
}

bool parseFormat(const std::string& value, int& format) {
  if (value == "INHX8M") {
    format = INHX8M;
  } else if (value == "INHX8S") {
    format = INHX8S;
  } else if (value == "INHX32") {
    format = INHX32;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Message::takeQuietSwitches(argc, argv);
  if (!Message::isQuiet()) {
    std::printf("%s\n%s\n", hexConverterBanner().c_str(), copyrightLine().c_str());
  }

  int format = INHX32;
  std::vector<AddrRange> ranges;
  std::string objectName;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    // Only the option letter is case-blind; an existing absolute path is no
    // switch and stays as it is.
    if (argument.size() >= 2 && platform::isSwitch(argument)) {
      argument[1] = platform::toLowerAscii(argument[1]);
    }
    if (argument == "/r" || argument == "-r") {
      if (++i >= argc) return commandLineError(kUsage);
      AddrRange range;
      if (!parseRange(argv[i], range)) {
        return commandLineError("/r requires 0xBBBB-0xEEEE where 0xEEEE >= 0xBBBB");
      }
      ranges.push_back(range);
    } else if (argument == "/q" || argument == "-q") {
      // taken by the quiet scan above
    } else if (argument == "/v" || argument == "-v") {
      Message::setVerbose(true);
    } else if (argument == "/a" || argument == "-a") {
      const std::string value = ++i < argc ? argv[i] : "";
      if (!parseFormat(value, format)) {
        return commandLineError("/a switch requires {INHX32, INHX8S, INHX8M}");
      }
    } else if (objectName.empty()) {
      objectName = argument;
    } else {
      return commandLineError(kUsage);
    }
  }
  if (objectName.empty()) return commandLineError(kUsage);

  // The sections' contents stay in the file's mapping; the image points
  // into it.
  FileBytes file;
  std::vector<CoffSectionView> contents;
  const std::unique_ptr<Coff> coff = Coff::make(objectName, file, contents);
  if (!coff) Message::exit(1);
  if (format == INHX8S && coff->cOptHdr.rom_width_bits == 8) {
    Message::report(msgError, "main()", "split hex file format not supported for this family",
                    true);
  }
  Hex hex;
  std::string error;
  if (!hex.build(*coff, contents, ranges, error)) {
    if (!error.empty()) Message::report(msgError, "Hex::build()", error, false);
    Message::exit(1);
  }
  if (!hex.write(format)) Message::exit(1);
  Message::exit(0);
}

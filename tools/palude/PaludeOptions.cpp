/*
 * Reads palude's arguments into PaludeOptions in one pass: each /r adds a range, /a sets the
 * format, /v sets verbose, /q is passed over, and the first other argument becomes the object
 * name. Any mistake returns false at once with the usage text or a specific message in `message`,
 * leaving the options partly filled.
 */
#include "PaludeOptions.h"

#include "Platform.h"
#include "StringUtil.h"

namespace {

const char* const kUsage =
    "Usage: palude [/a <hexformat>] [/r 0xBBBB-0xEEEE]... [/q] <coffFile>\n"
    "   where, <hexformat> is {INHX32, INHX8S, INHX8M} \n"
    "          0xBBBB is the beginning program memory address of a range to include\n"
    "          0xEEEE is the ending program memory address of a range to include\n"
    "   If no /r option is present, all rom sections will be included.\n";

// "start-end" of /r; false unless it has exactly two parts and end >= start.
bool parseRange(const std::string& value, AddrRange& range) {
  const std::vector<std::string> parts = split(value, '-');
  // A value with a second '-' splits into three parts and is refused; "0x100-0x1FF" gives the two
  // parts it needs.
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

// Sets the message and yields false, so each mistake is one return statement.
bool wrong(std::string& message, const char* text) {
  message = text;
  return false;
}

}  // namespace

bool readPaludeCommandLine(int argc, const char* const* argv, PaludeOptions& options,
                           std::string& message) {
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    // Only the option letter is case-blind; an existing absolute path is no
    // switch and stays as it is.
    if (argument.size() >= 2 && platform::isSwitch(argument)) {
      argument[1] = platform::toLowerAscii(argument[1]);
    }
    if (argument == "/r" || argument == "-r") {
      // A /r with nothing after it gets the usage text, not the range message.
      if (++i >= argc) return wrong(message, kUsage);
      AddrRange range;
      if (!parseRange(argv[i], range)) {
        return wrong(message, "/r requires 0xBBBB-0xEEEE where 0xEEEE >= 0xBBBB");
      }
      options.ranges.push_back(range);
    } else if (argument == "/q" || argument == "-q") {
      // taken by the quiet scan
    } else if (argument == "/v" || argument == "-v") {
      options.verbose = true;
    } else if (argument == "/a" || argument == "-a") {
      // A trailing /a reads as an empty value, which parseFormat refuses, so it gets the format
      // message.
      const std::string value = ++i < argc ? argv[i] : "";
      if (!parseFormat(value, options.format)) {
        return wrong(message, "/a switch requires {INHX32, INHX8S, INHX8M}");
      }
    } else if (options.objectName.empty()) {
      options.objectName = argument;
    } else {
      return wrong(message, kUsage);
    }
  }
  // Also reached with no arguments at all.
  if (options.objectName.empty()) return wrong(message, kUsage);
  return true;
}

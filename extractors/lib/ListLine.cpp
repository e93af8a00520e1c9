/*
 * Holds one list line cut at its first NUL, with prefix tests, trailing-space trimming and hex
 * fields for records.
 */
#include "ListLine.h"

#include <cstdio>

#include "Platform.h"

namespace extract {

// With no NUL, find gives npos and the whole line is kept.
ListLine::ListLine(std::string_view line) : cText(line.substr(0, line.find('\0'))) {}

bool ListLine::startsWith(std::string_view prefix, std::size_t col) const {
  return col <= cText.size() && std::string_view(cText).substr(col).starts_with(prefix);
}

bool ListLine::startsWithNoCase(std::string_view prefix) const {
  return cText.size() >= prefix.size() && platform::equalNoCase(std::string_view(cText).substr(0, prefix.size()), prefix);
}

void ListLine::trimTrailingSpace() {
  // The first character always stays, so a line of one space remains one space.
  std::size_t end = cText.size();
  while (end > 1 && platform::isSpaceAscii(cText[end - 1])) --end;
  cText.resize(end);
}

void appendHexField(std::string& record, std::uint32_t value, int width) {
  char digits[16];
  // Value 0x1A at width 4 appends "001A,".
  int length = std::snprintf(digits, sizeof digits, "%0*X,", width, static_cast<unsigned>(value));
  record.append(digits, static_cast<std::size_t>(length));
}

}  // namespace extract

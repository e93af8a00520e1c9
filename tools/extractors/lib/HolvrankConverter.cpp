/*
 * Turns each line of a holvrank list file into at most one debug-data line, using fixed columns:
 * line number at 2, address at 6, code at 11, source at 31 and label at 32. Conversion stops at a
 * line of twenty dashes. Lines that are short, start with "File" or have no decimal line number
 * are skipped. Only written lines are counted.
 */
#include "HolvrankConverter.h"

#include <optional>

#include "CharClass.h"
#include "DebugRecord.h"
#include "ListLine.h"
#include "Platform.h"
#include "Scanners.h"

namespace extract::holvrank {

namespace {

constexpr std::string_view kStopLine = "--------------------";
constexpr std::size_t kMinimumLength = 27;
constexpr std::size_t kLineNumberColumn = 2;
constexpr std::size_t kAddressColumn = 6;
constexpr std::size_t kMaxAddressBlanks = 3;
constexpr std::size_t kCodeColumn = 11;
constexpr std::size_t kCodeWidth = 16;
constexpr std::size_t kSourceColumn = 31;
constexpr std::size_t kLabelColumn = 32;
constexpr std::size_t kMaxLabelLength = 99;
// The debug data's address field has four digits.
constexpr std::uint32_t kMaxAddress = 0xFFFF;

// The number in the address field, when fewer than four blanks precede it.
std::optional<HexNumber> readAddress(const ListLine& line) {
  std::size_t blanks = 0;
  while (line.at(kAddressColumn + blanks) == ' ') ++blanks;
  const char* cursor = line.from(kAddressColumn);
  const HexNumber number = readHex(cursor);
  if (!number.cFound || blanks > kMaxAddressBlanks) return std::nullopt;
  return number;
}

}  // namespace

std::string codeBytes(std::string_view field) {
  std::string code;
  codeBytes(field, code);
  return code;
}

// Written in place into room for the longest result (a blank after every
// digit), then cut to what was written.
void codeBytes(std::string_view field, std::string& code) {
  code.resize(2 * field.size());
  char* const start = code.data();
  char* out = start;
  for (char c : field) {
    if (ascii::isXDigit(c)) {
      // A blank is written after a digit that follows a digit, which closes a pair. "8E0C" becomes
      // "8E 0C " before the trailing blank is cut.
      const bool pairs = out != start && ascii::isXDigit(out[-1]);
      *out++ = c;
      if (pairs) *out++ = ' ';
    } else if (c != ' ') {
      break;
    }
  }
  std::size_t length = static_cast<std::size_t>(out - start);
  // An odd last digit is left alone after a blank and is moved onto that blank: "8E0" first gives
  // "8E 0", then "8E0".
  if (length > 0 && code[length - 1] == ' ') {
    --length;
  } else if (length >= 2 && code[length - 2] == ' ') {
    code[length - 2] = code[length - 1];
    --length;
  }
  code.resize(length);
}

LineOutcome HolvrankConverter::convertLine(std::string_view rawLine, std::string& record) {
  cLine.assign(rawLine);
  ListLine& line = cLine;
  if (line.startsWith(kStopLine)) return LineOutcome::Stop;
  if (line.size() < kMinimumLength || line.startsWith("File")) return LineOutcome::Skipped;
  const char* cursor = line.from(kLineNumberColumn);
  int lineNumber = 0;
  if (!scanDecimal(cursor, lineNumber)) return LineOutcome::Skipped;

  const std::optional<HexNumber> address = readAddress(line);
  // A wider address would be written as another one: the line is not written.
  if (address && (!address->cFits || address->cValue > kMaxAddress)) return LineOutcome::Skipped;
  std::string& code = cCode;
  // The line has at least 27 characters, so columns 11 to 26 exist.
  codeBytes(std::string_view(line.text()).substr(kCodeColumn, kCodeWidth), code);
  std::string& label = cLabel;
  label.clear();
  if (ascii::isAlnum(line.at(kLabelColumn))) {
    cursor = line.from(kLabelColumn);
    scanToken(cursor, label, " \t", kMaxLabelLength);
  }
  // Code without an address is dropped together with its label. A line with neither code nor
  // address keeps its label.
  if (!address && !code.empty()) {
    code.clear();
    label.clear();
  }
  line.trimTrailingSpace();

  // The address has four digits, so 0x1A is written as "001A".
  const HexDigits addressDigits(address ? address->cValue : 0, 4);
  formatRecord(record, address ? addressDigits.view() : "", code, label, line.rest(kSourceColumn));
  ++cLineCount;
  return LineOutcome::Written;
}

LineCount convertListFile(CharStream& input, CharStream& output) {
  HolvrankConverter converter;
  convertLines(input, output, converter);
  return converter.lineCount();
}

}  // namespace extract::holvrank

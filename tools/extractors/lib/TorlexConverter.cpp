#include "TorlexConverter.h"

#include <optional>

#include "CharClass.h"
#include "DebugRecord.h"
#include "ListLine.h"
#include "Platform.h"
#include "Scanners.h"
#include "TabExpansion.h"

namespace extract::torlex {

namespace {

constexpr std::string_view kStopLine = "RESOURCE USE INFORMATION";
constexpr int kHeaderLines = 4;
// Tabs are expanded into a line of at most this many characters.
constexpr std::size_t kExpandedLineRoom = 4095;
constexpr std::size_t kCodeLineLabelColumn = 17;
constexpr std::size_t kPlainLineLabelColumn = 10;
constexpr std::size_t kCommentColumn = 9;
constexpr std::size_t kMaxLabelLength = 127;
// The byte address written is twice the list address, in 32 bits.
constexpr std::uint32_t kMaxListAddress = 0x7FFFFFFF;

}  // namespace

LineOutcome TorlexConverter::convertLine(std::string_view rawLine, std::string& record) {
  const std::string_view asRead = rawLine.substr(0, rawLine.find('\0'));
  if (asRead == kStopLine) return LineOutcome::Stop;
  ++cLineCount;
  if (cLineCount <= kHeaderLines) return LineOutcome::Skipped;
  expandTabs(asRead, -1, kExpandedLineRoom, {}, ' ', cExpanded);
  cLine.swapIn(cExpanded);
  const ListLine& line = cLine;
  if (ascii::isAlpha(line.at(0))) return LineOutcome::Skipped;

  std::size_t n = line.size();
  std::optional<std::uint32_t> address;
  std::optional<std::uint32_t> code;
  std::optional<std::size_t> labelColumn;
  std::size_t sourceColumn = 0;
  if (n > 18 && ascii::isDigit(line.at(0))) {
    const char* cursor = line.from(0);
    const HexNumber listAddress = readHex(cursor);
    // An address whose byte address cannot be written as twice it names no
    // place of the chip: the line is no code line and is not written.
    if (!listAddress.cFits || listAddress.cValue > kMaxListAddress) return LineOutcome::Skipped;
    address = listAddress.cValue;
    code = readHex(cursor).cValue;
    labelColumn = sourceColumn = kCodeLineLabelColumn;
  } else if (n > 10 && line.at(kCommentColumn) != ';') {
    labelColumn = sourceColumn = kPlainLineLabelColumn;
  } else if (n > 9 && line.at(kCommentColumn) == ';') {
    sourceColumn = kCommentColumn;
  }

  std::string& label = cLabel;
  label.clear();
  if (labelColumn && ascii::isAlpha(line.at(*labelColumn))) {
    const char* cursor = line.from(*labelColumn);
    scanToken(cursor, label, ":", kMaxLabelLength);
  }

  // No wrap: the list address is at most kMaxListAddress.
  const HexDigits addressDigits(address.value_or(0) * 2u, 6);
  // The code field is one 16-bit word; what is read past it (source text
  // taken for digits) was never part of the code word.
  const HexDigits codeDigits(code.value_or(0) & 0xFFFFu, 4);
  formatRecord(record, address ? addressDigits.view() : "", code ? codeDigits.view() : "", label,
               line.rest(sourceColumn));
  return LineOutcome::Written;
}

LineCount convertListFile(CharStream& input, CharStream& output) {
  TorlexConverter converter;
  convertLines(input, output, converter);
  return converter.lineCount();
}

}  // namespace extract::torlex

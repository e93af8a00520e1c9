/*
 * Turns each line of a QORSK list file into at most one debug-data line; convertLines calls
 * convertLine once per line. Some state lasts from line to line. The column layout switches to the
 * version-2 set when that header is seen. Every line before the symbol table is counted. The
 * previous line is kept so that an error line can be printed together with it. convertListFile
 * runs one converter over a whole file and adds its errors to the caller's total.
 */
#include "DremoltConverter.h"

#include <optional>

#include "CharClass.h"
#include "DebugRecord.h"
#include "Platform.h"
#include "Scanners.h"

namespace extract::dremolt {

namespace {

constexpr std::size_t kCodeFieldWidth = 15;
constexpr std::size_t kMaxLabelLength = 99;
constexpr std::size_t kMacroMarkColumn = 26;
// cLineCount is raised before this check, so the first two counted lines are never taken as error
// lines.
constexpr int kFirstErrorLine = 3;
constexpr char kFormFeed = 0x0C;
constexpr char kEndOfFile = 0x1A;

bool hasOption(const std::string& argument, std::string_view slash, std::string_view dash) {
  std::string_view head = std::string_view(argument).substr(0, 4);
  return platform::equalNoCase(head, slash) || platform::equalNoCase(head, dash);
}

}  // namespace

// The fields in order are minimum length, code column, line-number column, source column and macro
// lines. Version 2 puts every column two places further left and has no macro marks.
const DremoltConverter::ColumnSet DremoltConverter::kCurrentColumns = {6, 7, 22, 28, true};
const DremoltConverter::ColumnSet DremoltConverter::kVersion2Columns = {4, 5, 20, 26, false};

DremoltOptions parseOptions(std::span<const std::string> arguments) {
  DremoltOptions options;
  for (const std::string& argument : arguments) {
    if (hasOption(argument, "/MP=", "-MP=")) options.cMacroPrefix = argument.substr(4);
    if (hasOption(argument, "/MS=", "-MS=")) options.cMacroSuffix = argument.substr(4);
  }
  return options;
}

DremoltConverter::DremoltConverter(const DremoltOptions& options, CharStream& console)
    : cOptions(options), cConsole(console) {}

// Matches a header shaped like "QORSK 02.10 Released": "02." at column 6, digits at 9 and 10, and
// "Released" at 12. Column 11 is not checked.
bool DremoltConverter::isVersion2Header(const ListLine& line) const {
  return line.startsWith("QORSK ") && line.startsWith("02.", 6) && ascii::isDigit(line.at(9)) &&
         ascii::isDigit(line.at(10)) && line.startsWith("Released", 12);
}

bool DremoltConverter::isErrorLine(const ListLine& line) const {
  if (cLineCount < kFirstErrorLine || !line.startsWithNoCase("ERROR[") || !ascii::isDigit(line.at(6))) {
    return false;
  }
  const char* cursor = line.from(6);
  int number = 0;
  scanDecimal(cursor, number);
  return *cursor == ']';
}

bool DremoltConverter::isMacroLine(const ListLine& line) const {
  if (!cColumns->cMacroLines) return false;
  const char* cursor = line.from(cColumns->cLineNumber);
  skipSpace(cursor);
  // The blanks after the line-number column must run exactly to column 26, so the line has no line
  // number, and the 'M' there must be followed by white space.
  return cursor == line.from(kMacroMarkColumn) && *cursor == 'M' && ascii::isSpace(cursor[1]);
}

// "LIST" alone, and the comment that closes a standard header, are not listed.
bool DremoltConverter::hasSkippedSource(const ListLine& line) const {
  const char* cursor = line.from(cColumns->cSource);
  skipSpace(cursor);
  if (matchKeyword(cursor, "LIST") && !skipSpace(cursor)) return true;
  return *cursor == ';' && std::string_view(cursor).find("Standard Header File") != std::string_view::npos;
}

bool DremoltConverter::isOriginLine(const ListLine& line) const {
  const char* cursor = line.from(cColumns->cSource);
  int origin = 0;
  return matchKeyword(cursor, "ORG") && scanDecimal(cursor, origin) && (!skipSpace(cursor) || *cursor == ';');
}

// Code words or bytes: hexadecimal digits and blanks only, cut after the last
// digit; anything else in the field gives no code.
std::string_view DremoltConverter::codeField(const ListLine& line) const {
  const std::string_view field = line.rest(cColumns->cCodeField).substr(0, kCodeFieldWidth);
  std::size_t end = 0;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (ascii::isXDigit(field[i])) {
      end = i + 1;
    } else if (field[i] != ' ') {
      return {};
    }
  }
  return field.substr(0, end);
}

// A macro line's source is marked with the prefix and suffix, after the white
// space it starts with.
std::string_view DremoltConverter::sourceText(const ListLine& line, bool macro) {
  if (!macro) return line.rest(cColumns->cSource);
  const char* source = line.from(cColumns->cSource);
  const char* text = source;
  skipSpace(text);
  // With the prefix "- ", the source "   movlw 5" becomes "   - movlw 5". The view refers to
  // cMacroSource and stays good only until the next call.
  cMacroSource.assign(source, text).append(cOptions.cMacroPrefix).append(text).append(cOptions.cMacroSuffix);
  return cMacroSource;
}

LineOutcome DremoltConverter::convertLine(std::string_view rawLine, std::string& record) {
  cLine.assign(rawLine);
  ListLine& line = cLine;
  // This is checked before the stop line and the count, and it is never undone, so every later
  // line is read in the version-2 layout.
  if (isVersion2Header(line)) {
    cConsole.putString("Assuming QORSK v2.xx list file.\n");
    cColumns = &kVersion2Columns;
  }
  if (line.startsWith("SYMBOL TABLE")) return LineOutcome::Stop;
  ++cLineCount;
  // The error is reported before the length checks, so an error line is printed even when the line
  // itself is not written.
  if (isErrorLine(line)) {
    cConsole.putString(cPreviousLine + "\n" + line.text() + "\n");
    ++cErrorCount;
  }
  cPreviousLine = line.text();

  const ColumnSet& columns = *cColumns;
  std::size_t length = line.size();
  // In the current layout the line must be longer than 6, 7+15=22 and 22+5=27 characters, so at
  // least 28 characters. In version 2 it needs at least 26.
  if (length <= columns.cMinimumLength || length <= columns.cCodeField + kCodeFieldWidth ||
      length <= columns.cLineNumber + 5) {
    return LineOutcome::Skipped;
  }
  if (line.startsWithNoCase("message[") || line.at(0) == kFormFeed || line.at(0) == kEndOfFile) {
    return LineOutcome::Skipped;
  }
  bool macro = isMacroLine(line);
  if (!macro) {
    const char* cursor = line.from(columns.cLineNumber);
    int number = 0;
    if (!scanDecimal(cursor, number)) return LineOutcome::Skipped;
  }

  std::optional<std::uint32_t> address;
  std::string& code = cCode;
  code.clear();
  // Only a line that starts with a hex digit has an address, and its code field is read only then.
  if (ascii::isXDigit(line.at(0))) {
    const char* cursor = line.from(0);
    const HexNumber listed = readHex(cursor);
    // A wider address would be written as another one: the line is not written.
    if (!listed.cFits) return LineOutcome::Skipped;
    address = listed.cValue;
    code.assign(codeField(line));
  }
  if (hasSkippedSource(line)) return LineOutcome::Skipped;

  std::string& label = cLabel;
  label.clear();
  if (ascii::isAlnum(line.at(columns.cSource))) {
    const char* cursor = line.from(columns.cSource);
    scanToken(cursor, label, " \t", kMaxLabelLength);
  }
  // An origin line is written with neither address nor label. A line without an address is written
  // without a label.
  if (isOriginLine(line)) {
    address.reset();
    label.clear();
  } else if (!address) {
    label.clear();
  }
  line.trimTrailingSpace();

  // All 32 bits: eight digits hold any address.
  const HexDigits addressDigits(address.value_or(0), 8);
  // The address has eight digits, so 0x1A is written as "0000001A". With no address the field is
  // the comma alone.
  formatRecord(record, address ? addressDigits.view() : "", code, label, sourceText(line, macro));
  return LineOutcome::Written;
}

LineCount convertListFile(CharStream& input, CharStream& output, CharStream& console,
                          const DremoltOptions& options, LineCount& errorCount) {
  DremoltConverter converter(options, console);
  convertLines(input, output, converter);
  // The errors are added to errorCount rather than replacing it. The count returned is of lines
  // counted, not lines written.
  errorCount += converter.errorCount();
  return converter.lineCount();
}

}  // namespace extract::dremolt

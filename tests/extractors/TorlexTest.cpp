/*
 * Checks TorlexConverter, which turns each listing line into a record
 * "address,code,label,source\n", skips it, or returns Stop. Byte addresses are list addresses
 * doubled, printed with at least six hex digits, and code words are four. convertFifthLine feeds
 * four lines first, since those are always skipped. It then checks the line count, which a Stop
 * line does not raise.
 */
#include "TorlexConverter.h"

#include <gtest/gtest.h>

#include <string>

#include "ExtractorTestSupport.h"

namespace {

using extract::LineOutcome;
using extracttest::at;
using extracttest::LineCase;

// The line as the fifth of its file: the first four are never written.
std::pair<LineOutcome, std::string> convertFifthLine(const std::string& line) {
  extract::torlex::TorlexConverter converter;
  std::string record;
  for (int i = 0; i < 4; ++i) {
    // Even a valid code line is skipped while it is among the first four.
    EXPECT_EQ(converter.convertLine("0000 2805        nop", record), LineOutcome::Skipped);
  }
  // Cleared so that an outcome that writes nothing shows an empty record.
  record.clear();
  LineOutcome outcome = converter.convertLine(line, record);
  EXPECT_EQ(converter.lineCount(), outcome == LineOutcome::Stop ? 4 : 5);
  return {outcome, record};
}

// "0010" becomes byte address 000020 and "0FFFFFF" prints in full as 1FFFFFE. The code word is hex
// scanned after the address, cut to 16 bits (1FFFF gives FFFF). Letters of the source can count:
// "addwf" gives 0ADD, since the scan stops at 'w'. Source starts at column 17, and the label is
// its text up to ':', or all of it, at most 127 characters. Lines not starting with a digit, and
// the short "0012 3456 78", read from column 10. A ';' at column 9 starts the source there. A
// leading letter skips the line, and only the exact stop text stops.
TEST(Torlex, LinesWrittenAndSkipped) {
  const std::string letters200(200, 'w');
  const LineCase cases[] = {
      {"code line", at({{0, "0000"}, {5, "2805"}, {17, "START:  goto main"}}), LineOutcome::Written,
       "000000,2805,START,START:  goto main\n"},
      {"address 10 is byte address 20", at({{0, "0010"}, {5, "0000"}, {17, "nop"}}), LineOutcome::Written,
       "000020,0000,nop,nop\n"},
      {"hex letters after the address are the code word", at({{0, "0010"}, {17, "addwf 5"}}),
       LineOutcome::Written, "000020,0ADD,addwf 5,addwf 5\n"},
      {"other text after the address: code word 0", at({{0, "0010"}, {17, "; note"}}), LineOutcome::Written,
       "000020,0000,,; note\n"},
      {"code word cut to 16 bits", at({{0, "0001"}, {5, "1FFFF"}, {17, "xy"}}), LineOutcome::Written,
       "000002,FFFF,xy,xy\n"},
      {"byte address wider than six digits", at({{0, "0FFFFFF"}, {8, "0000"}, {17, "nop"}}),
       LineOutcome::Written, "1FFFFFE,0000,nop,nop\n"},
      {"label without ':' is the whole rest", at({{0, "0001"}, {5, "0000"}, {17, "movlw 1  "}}),
       LineOutcome::Written, "000002,0000,movlw 1  ,movlw 1  \n"},
      {"label of at most 127 characters", at({{0, "0001"}, {5, "0000"}, {17, letters200}}), LineOutcome::Written,
       "000002,0000," + std::string(127, 'w') + "," + letters200 + "\n"},
      {"tabs expanded before the columns are read", "0010 2805\t\tSTART", LineOutcome::Written,
       "000020,2805,,       START\n"},
      {"tab inside the source", "0010 2805\t LOOP:\tnop", LineOutcome::Written,
       "000020,2805,LOOP,LOOP:  nop\n"},
      {"plain line: label at column 10", at({{10, "MAIN:  nop"}}), LineOutcome::Written, ",,MAIN,MAIN:  nop\n"},
      {"plain line: no letter at column 10", at({{10, "; text"}}), LineOutcome::Written, ",,,; text\n"},
      {"plain line: a digit at column 10 is no label", at({{10, "1abc: x"}}), LineOutcome::Written,
       ",,,1abc: x\n"},
      {"comment at column 9", at({{9, ";comment"}}), LineOutcome::Written, ",,,;comment\n"},
      {"empty line", "", LineOutcome::Written, ",,,\n"},
      {"ten characters: whole line", "0123456789", LineOutcome::Written, ",,,0123456789\n"},
      {"ten characters with ';' at 9", "012345678;", LineOutcome::Written, ",,,;\n"},
      {"short line with a digit first", "0012 3456 78", LineOutcome::Written, ",,,78\n"},
      {"digit first, 19 characters", "0012 3456 78 abcdef", LineOutcome::Written,
       "000024,3456,ef,ef\n"},
      {"letter first", "Page 2", LineOutcome::Skipped, ""},
      {"stop line", "RESOURCE USE INFORMATION", LineOutcome::Stop, ""},
      {"stop line with a trailing blank is not one", "RESOURCE USE INFORMATION ", LineOutcome::Skipped, ""},
      {"stop line after a blank is a plain line", " RESOURCE USE INFORMATION", LineOutcome::Written,
       ",,USE INFORMATION,USE INFORMATION\n"},
      {"stop line with more text is not one", "RESOURCE USE INFORMATION:", LineOutcome::Skipped, ""},
      {"text after a NUL is not seen", std::string("0001 0000        nop\0junk", 25), LineOutcome::Written,
       "000002,0000,nop,nop\n"},
  };
  for (const LineCase& c : cases) {
    auto [outcome, record] = convertFifthLine(c.line);
    EXPECT_EQ(outcome, c.outcome) << c.name;
    // A Skipped or Stop outcome's record is not compared here.
    EXPECT_EQ(record, c.outcome == LineOutcome::Written ? c.record : record) << c.name;
  }
}

// 7FFFFFFF doubles to FFFFFFFE, the largest that fits. 80000000 doubles to 2^32, so the line is
// skipped rather than wrapped; 80000010 would otherwise print as 000020. Leading zeros may pass
// eight digits, but nine significant digits, or seventeen, skip the line.
TEST(Torlex, ByteAddressIsTwiceTheListAddressOrTheLineIsNotWritten) {
  const LineCase cases[] = {
      {"largest list address", at({{0, "7FFFFFFF"}, {9, "0000"}, {17, "nop"}}), LineOutcome::Written,
       "FFFFFFFE,0000,nop,nop\n"},
      {"leading zeros beyond eight digits", at({{0, "000000010"}, {10, "2805"}, {17, "nop"}}),
       LineOutcome::Written, "000020,2805,nop,nop\n"},
      {"80000000 doubles past 32 bits", at({{0, "80000000"}, {9, "0000"}, {17, "nop"}}), LineOutcome::Skipped, ""},
      {"80000010 would be written as 000020", at({{0, "80000010"}, {9, "2805"}, {17, "nop"}}),
       LineOutcome::Skipped, ""},
      {"FFFFFFFF, a digit first", at({{0, "0FFFFFFFF"}, {10, "2805"}, {17, "nop"}}), LineOutcome::Skipped, ""},
      {"nine digits", at({{0, "100000010"}, {10, "2805"}, {17, "nop"}}), LineOutcome::Skipped, ""},
      {"digits past 64 bits", at({{0, std::string(17, '1')}, {18, "2805 nop"}}), LineOutcome::Skipped, ""},
  };
  for (const LineCase& c : cases) {
    auto [outcome, record] = convertFifthLine(c.line);
    EXPECT_EQ(outcome, c.outcome) << c.name;
    EXPECT_EQ(record, c.record) << c.name;
  }
}

TEST(Torlex, TheFirstFourLinesAreNeverWritten) {
  extract::torlex::TorlexConverter converter;
  std::string record;
  const std::string code = at({{0, "0000"}, {5, "2805"}, {17, "goto 0"}});
  for (int i = 0; i < 4; ++i) EXPECT_EQ(converter.convertLine(code, record), LineOutcome::Skipped);
  EXPECT_EQ(converter.convertLine(code, record), LineOutcome::Written);
  EXPECT_EQ(converter.convertLine("RESOURCE USE INFORMATION", record), LineOutcome::Stop);
  // The Stop line does not count, so five lines were seen.
  EXPECT_EQ(converter.lineCount(), 5);
}

// 4094 tabs expand to 4095 blanks. No digit comes first, so the source runs from column 10: 4085
// blanks. In the second line the tabs fill all 4095 columns, leaving 4078 blanks from column 17,
// and the final 'x' falls outside.
TEST(Torlex, LongAndTabbedLinesStayWithinTheExpandedLine) {
  // A line of tabs expands to 4095 blanks: no digit first, so column 10 on.
  auto [outcome, record] = convertFifthLine(std::string(4094, '\t'));
  EXPECT_EQ(outcome, LineOutcome::Written);
  EXPECT_EQ(record, ",,," + std::string(4085, ' ') + "\n");
  std::tie(outcome, record) = convertFifthLine("0001 0000\t" + std::string(100000, '\t') + "x");
  EXPECT_EQ(record, "000002,0000,," + std::string(4095 - 17, ' ') + "\n");
}

}  // namespace

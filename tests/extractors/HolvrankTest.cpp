/*
 * Checks the holvrank converter one list line at a time. codeBytes regroups the hex digits of the
 * code field. convertLine decides whether a line is written, skipped or ends the run, and builds a
 * record of address, code bytes, label and source separated by commas. Each case gets a fresh
 * converter, so lineCount is 1 after a written line and 0 otherwise.
 */
#include "HolvrankConverter.h"

#include <gtest/gtest.h>

#include <string>

#include "ExtractorTestSupport.h"

namespace {

using extract::LineOutcome;
using extracttest::at;
using extracttest::LineCase;

TEST(Holvrank, CodeBytesInPairs) {
  struct CodeCase {
    const char* field;
    const char* code;
  };
  // Blanks between digits are dropped and the digits are regrouped. A blank follows a pair only
  // when at least two more digits come after it, so an odd last digit joins the pair before it:
  // "12345" becomes "12" then "345". Any character other than a hex digit or blank ends the field.
  const CodeCase cases[] = {
      {"8E0C", "8E 0C"},
      {"8E 0C", "8E 0C"},
      {"8E 0C 97", "8E 0C 97"},
      {"8 E0 C", "8E 0C"},
      {"123", "123"},
      {"12345", "12 345"},
      {"1", "1"},
      {"", ""},
      {"                ", ""},
      {"0102030405060708", "01 02 03 04 05 06 07 08"},
      {"8E0C;97", "8E 0C"},
      {"x12", ""},
      {"  ab\tcd", "ab"},  // digits as written; a tab ends the field
  };
  for (const CodeCase& c : cases) {
    EXPECT_EQ(extract::holvrank::codeBytes(c.field), c.code) << c.field;
  }
  // Eight pairs and seven blanks between them: 16 + 7 = 23 characters.
  EXPECT_EQ(extract::holvrank::codeBytes("0102030405060708").size(), 23u);
}

// Line number, address, code bytes, label and source at their columns.
std::string listed(const std::string& number, const std::string& address, const std::string& code,
                   const std::string& source) {
  // The number goes at column 2, the address at 6, the code at 11 and the source at 31. The label
  // is the word starting at column 32, just after the source's first character.
  return at({{2, number}, {6, address}, {11, code}, {31, source}});
}

TEST(Holvrank, LinesWrittenAndSkipped) {
  const std::string label120(120, 'L');
  // A 16-bit address is written and a larger one skips the line. Leading zeros are not counted:
  // "00FFFF" reads as FFFF, and its last F, standing at column 11, becomes the code. A line must
  // reach 27 characters after trailing blanks are removed. Labels are cut to 99 characters, and
  // the source keeps its inner tabs but loses trailing white space.
  const LineCase cases[] = {
      {"code line", listed("1", "0000", "8E0C", " MAIN  LDA #1"), LineOutcome::Written,
       "0000,8E 0C,MAIN, MAIN  LDA #1\n"},
      {"address of 16 bits", listed("1", "FFFF", "EA", " nop"), LineOutcome::Written, "FFFF,EA,nop, nop\n"},
      {"address above FFFF", at({{2, "7"}, {6, "12345"}, {31, " x"}}), LineOutcome::Skipped, ""},
      {"address 10000", at({{2, "7"}, {6, "10000"}, {31, " x"}}), LineOutcome::Skipped, ""},
      {"address of nine digits", at({{2, "7"}, {6, "100000010"}, {31, " x"}}), LineOutcome::Skipped, ""},
      {"leading zeros before FFFF", at({{2, "7"}, {6, "00FFFF"}, {31, " x"}}), LineOutcome::Written,
       "FFFF,F,x, x\n"},  // its last digit stands in the code field
      {"three blanks before the address", at({{2, "5"}, {9, "1F"}, {12, "3C"}, {31, " x"}}),
       LineOutcome::Written, "001F,3C,x, x\n"},
      {"four blanks: no address, so no code or label", at({{2, "6"}, {10, "F"}, {12, "3C"}, {31, " x"}}),
       LineOutcome::Written, ",,, x\n"},
      {"no address and no code keeps the label", listed("8", "", "", " COUNT = 5"), LineOutcome::Written,
       ",,COUNT, COUNT = 5\n"},
      {"word at column 31 loses its first character", listed("9", "0010", "00", "LOOP bra LOOP"),
       LineOutcome::Written, "0010,00,OOP,LOOP bra LOOP\n"},
      {"word at column 33 is no label", listed("9", "0010", "00", "  LOOP"), LineOutcome::Written,
       "0010,00,,  LOOP\n"},
      {"label of at most 99 characters", listed("9", "0010", "00", " " + label120), LineOutcome::Written,
       "0010,00," + std::string(99, 'L') + ", " + label120 + "\n"},
      {"label starting with a digit", listed("9", "0010", "00", " 2nd x"), LineOutcome::Written,
       "0010,00,2nd, 2nd x\n"},
      {"label ends at a tab", listed("9", "0010", "00", " L1\tnop"), LineOutcome::Written, "0010,00,L1, L1\tnop\n"},
      {"27 characters: source and label past the end", listed("10", "0020", "0102", "").append(16, '.').substr(0, 27),
       LineOutcome::Written, "0020,01 02,,\n"},
      {"trailing blanks removed before the source is taken", listed("11", "0022", "00", "") + std::string(25, ' '),
       LineOutcome::Written, "0022,00,,\n"},
      {"trailing white space of the source", listed("11", "0022", "00", " x  \t "), LineOutcome::Written,
       "0022,00,x, x\n"},
      {"26 characters", listed("12", "0030", "01", "").append(15, '.').substr(0, 26), LineOutcome::Skipped, ""},
      {"File line", "File" + listed("1", "0000", "00", " x").substr(4), LineOutcome::Skipped, ""},
      {"no number at column 2", listed("x", "0000", "00", " x"), LineOutcome::Skipped, ""},
      {"number after blanks at column 2", listed("  1", "0000", "00", " x"), LineOutcome::Written,
       "0000,00,x, x\n"},
      {"twenty dashes stop", std::string(20, '-'), LineOutcome::Stop, ""},
      {"twenty dashes and more stop", std::string(20, '-') + " end", LineOutcome::Stop, ""},
      {"nineteen dashes do not", std::string(19, '-') + " x                         ", LineOutcome::Skipped, ""},
  };
  for (const LineCase& c : cases) {
    extract::holvrank::HolvrankConverter converter;
    std::string record;
    LineOutcome outcome = converter.convertLine(c.line, record);
    EXPECT_EQ(outcome, c.outcome) << c.name;
    if (c.outcome == LineOutcome::Written) {
      EXPECT_EQ(record, c.record) << c.name;
    }
    // Skipped and stop lines leave the count at zero, so only written lines are counted.
    EXPECT_EQ(converter.lineCount(), c.outcome == LineOutcome::Written ? 1 : 0) << c.name;
  }
}

}  // namespace

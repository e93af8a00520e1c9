/*
 * Drives DremoltConverter one listing line at a time. Test lines are built with at(), which puts
 * text at fixed columns. Each call yields a LineOutcome and, when Written, a record of address,
 * code, label and source. The converter keeps state across lines: a QORSK version-2 header
 * switches later lines to narrower columns, and error lines are counted and echoed to the console.
 * parseOptions supplies the marks put around macro source.
 */
#include "DremoltConverter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExtractorTestSupport.h"

namespace {

using extract::LineOutcome;
using extract::dremolt::DremoltConverter;
using extract::dremolt::DremoltOptions;
using extracttest::at;
using extracttest::LineCase;

// A current-layout line: address, code field, line number, source.
std::string current(const std::string& address, const std::string& code, const std::string& number,
                    const std::string& source) {
  // The current layout puts the address at column 0, the code at 7, the line number at 22 and the
  // source at 28.
  return at({{0, address}, {7, code}, {22, number}, {28, source}});
}

// The address is padded to eight hex digits. A non-hex character empties the code field. An
// eight-digit address spills into column 7, so FFFFFFFF gives code "F". A nine-digit address is
// skipped unless its first digit is zero: "000000005" gives address 00000005 with code "05". The
// label is the first word of the source, cut to 99 characters, and is kept only on lines with an
// address. A macro line has M at column 26, and its source at 36 becomes eight spaces, "- " and
// the text. A line shorter than 28 characters is skipped.
TEST(Dremolt, CurrentLayoutLines) {
  const std::string label120(120, 'L');
  const LineCase cases[] = {
      {"code line with label", current("0000", "2805", "00004", "START   goto main"), LineOutcome::Written,
       "00000000,2805,START,START   goto main\n"},
      {"two code words", current("0001", "3001 0085", "00005", "        movlw 1"), LineOutcome::Written,
       "00000001,3001 0085,,        movlw 1\n"},
      {"full code field", current("0001", "000102030405060", "00005", "        db 0"), LineOutcome::Written,
       "00000001,000102030405060,,        db 0\n"},
      {"other character in the code field", current("0002", "3F x", "00006", "        retlw 0"),
       LineOutcome::Written, "00000002,,,        retlw 0\n"},
      {"address FFFFFFFF is an address", current("FFFFFFFF", "", "00006", "        nop"), LineOutcome::Written,
       "FFFFFFFF,F,,        nop\n"},  // its last digit stands in the code field
      {"address of nine digits", current("123456789", "", "00006", "        nop"), LineOutcome::Skipped, ""},
      {"address beyond 64 bits", current(std::string(20, '1'), "", "00006", "        nop"), LineOutcome::Skipped,
       ""},
      {"leading zeros beyond eight digits", current("000000005", "", "00006", "        nop"), LineOutcome::Written,
       "00000005,05,,        nop\n"},
      {"label of at most 99 characters", current("0003", "0000", "00007", label120), LineOutcome::Written,
       "00000003,0000," + std::string(99, 'L') + "," + label120 + "\n"},
      {"label starting with a digit", current("0003", "0000", "00007", "9LIVES nop"), LineOutcome::Written,
       "00000003,0000,9LIVES,9LIVES nop\n"},
      {"label ends at a tab", current("0003", "0000", "00007", "L1\tnop"), LineOutcome::Written,
       "00000003,0000,L1,L1\tnop\n"},
      {"label of a line without address is dropped", current("", "", "00007", "COUNT   equ 0x20"),
       LineOutcome::Written, ",,,COUNT   equ 0x20\n"},
      {"LIST alone", current("", "", "00001", "        list  "), LineOutcome::Skipped, ""},
      {"LIST with a setting", current("", "", "00002", "        LIST p=XT4420"), LineOutcome::Written,
       ",,,        LIST p=XT4420\n"},
      {"LISTING is no LIST alone", current("", "", "00002", "        LISTING"), LineOutcome::Written,
       ",,,        LISTING\n"},
      {"standard header comment", current("", "", "00003", ";  XT4420 Standard Header File"),
       LineOutcome::Skipped, ""},
      {"standard header after LIST", current("", "", "00003", "  LIST ; XT4420 Standard Header File"),
       LineOutcome::Skipped, ""},
      {"other comment", current("", "", "00003", "; standard header file"), LineOutcome::Written,
       ",,,; standard header file\n"},
      {"ORG line loses its address", current("0000", "", "00008", "        ORG 100"), LineOutcome::Written,
       ",,,        ORG 100\n"},
      {"ORG line with a comment", current("0000", "", "00008", "  org  100  ; reset"), LineOutcome::Written,
       ",,,  org  100  ; reset\n"},
      {"ORG line loses its label", current("0000", "1234", "00008", "ORG 100"), LineOutcome::Written,
       ",1234,,ORG 100\n"},
      {"ORG 0x100 keeps its address", current("0100", "", "00009", "        org 0x100"), LineOutcome::Written,
       "00000100,,,        org 0x100\n"},
      {"ORGAN is no origin", current("0100", "", "00009", "ORGAN"), LineOutcome::Written,
       "00000100,,ORGAN,ORGAN\n"},
      {"macro line", at({{0, "0005"}, {7, "1283"}, {26, "M"}, {36, "bsf 3,5"}}), LineOutcome::Written,
       "00000005,1283,,        - bsf 3,5\n"},
      {"M not followed by white space", at({{0, "0005"}, {7, "1283"}, {26, "Mx"}, {36, "bsf 3,5"}}),
       LineOutcome::Skipped, ""},
      {"M at column 25", at({{0, "0005"}, {7, "1283"}, {25, "M"}, {36, "bsf 3,5"}}), LineOutcome::Skipped, ""},
      {"no line number", at({{0, "0005"}, {7, "1283"}, {22, "x"}, {36, "bsf 3,5"}}), LineOutcome::Skipped, ""},
      {"27 characters", at({{0, "0005"}, {7, "1283"}, {22, "00012"}}), LineOutcome::Skipped, ""},
      {"28 characters", at({{0, "0005"}, {7, "1283"}, {22, "00012"}, {27, "x"}}), LineOutcome::Written,
       "00000005,1283,,\n"},
      {"source column past the trimmed end", current("0007", "0000", "00011", "      ") + "\t ",
       LineOutcome::Written, "00000007,0000,,\n"},
      {"trailing white space removed", current("0009", "0064", "00012", "  clrwdt ; x  \t  "),
       LineOutcome::Written, "00000009,0064,,  clrwdt ; x\n"},
      {"message line", "Message[302] PROG.ASM 10 : Register in operand not in bank 0.", LineOutcome::Skipped, ""},
      {"message line in capitals",
       "MESSAGE[302]" + current("", "", "00010", "x").substr(12), LineOutcome::Skipped, ""},
      {"form feed first", "\f" + current("0000", "", "00010", "nop").substr(1), LineOutcome::Skipped, ""},
      {"end-of-file character first", "\x1a" + current("0000", "", "00010", "nop").substr(1),
       LineOutcome::Skipped, ""},
      {"stop line", "SYMBOL TABLE", LineOutcome::Stop, ""},
      {"stop line with more text", "SYMBOL TABLE LISTING", LineOutcome::Stop, ""},
      {"stop line in small letters is not one", current("", "", "00099", "Symbol Table"), LineOutcome::Written,
       ",,,Symbol Table\n"},
  };
  // A fresh converter for each case, so no header state or error count carries over. No case may
  // write to the console.
  for (const LineCase& c : cases) {
    extracttest::CollectingStream console;
    DremoltConverter converter(DremoltOptions{}, console);
    std::string record;
    LineOutcome outcome = converter.convertLine(c.line, record);
    EXPECT_EQ(outcome, c.outcome) << c.name;
    if (c.outcome == LineOutcome::Written) {
      EXPECT_EQ(record, c.record) << c.name;
    }
    EXPECT_EQ(console.cText, "") << c.name;
  }
}

// The marks wrap the macro text after its leading white space, and trailing white space is
// dropped. Source from column 28 is "  \t bsf 3,5  ", giving "  \t >>bsf 3,5<<".
TEST(Dremolt, MacroPrefixAndSuffix) {
  extracttest::CollectingStream console;
  DremoltConverter converter(DremoltOptions{">>", "<<"}, console);
  std::string record;
  ASSERT_EQ(converter.convertLine(at({{0, "0005"}, {7, "1283"}, {26, "M"}, {30, "\t bsf 3,5  "}}), record),
            LineOutcome::Written);
  EXPECT_EQ(record, "00000005,1283,,  \t >>bsf 3,5<<\n");
  // A macro line whose source is blank still gets both marks.
  ASSERT_EQ(converter.convertLine(at({{0, "0006"}, {7, "1283"}, {26, "M"}, {27, "    "}}), record),
            LineOutcome::Written);
  EXPECT_EQ(record, "00000006,1283,,>><<\n");
}

struct OptionCase {
  std::vector<std::string> arguments;
  std::string prefix;
  std::string suffix;
};

// The option may start with / or -, and MP or MS in any case. Everything after = is taken
// verbatim, spaces and an empty value included. A later option wins. Anything else, such as a +
// start or no =, is ignored, leaving the default prefix "- " and an empty suffix.
TEST(Dremolt, Options) {
  const OptionCase cases[] = {
      {{}, "- ", ""},
      {{"/MP=>"}, ">", ""},
      {{"/mp=>"}, ">", ""},
      {{"-Mp=[", "-ms=]"}, "[", "]"},
      {{"/MS=x y"}, "- ", "x y"},
      {{"/MP="}, "", ""},
      {{"/MP=a", "/MP=b"}, "b", ""},
      {{"/MPX", "/M", "MP=a", "+MP=a", ""}, "- ", ""},
  };
  for (const OptionCase& c : cases) {
    DremoltOptions options = extract::dremolt::parseOptions(c.arguments);
    EXPECT_EQ(options.cMacroPrefix, c.prefix);
    EXPECT_EQ(options.cMacroSuffix, c.suffix);
  }
}

// A counted error line starts with "Error[" in any case and then a digit; its closing ] needs no
// text after it. It is echoed after the line before it. The first two lines are not reported, and
// "Error[ 5]" does not count, giving 3 errors out of 8 lines.
TEST(Dremolt, ErrorLinesAreReportedWithTheLineBefore) {
  extracttest::CollectingStream console;
  DremoltConverter converter(DremoltOptions{}, console);
  std::string record;
  const std::vector<std::string> lines = {
      "Error[100] first line is too early",
      "Error[101] second line is too early",
      "ERROR[102] third line counts",
      "error[7] any case",
      "Error[12 no bracket",
      "Error[x] no number",
      "Error[ 5] blank first",
      "Error[5]",
  };
  for (const std::string& line : lines) converter.convertLine(line, record);
  EXPECT_EQ(converter.errorCount(), 3);
  EXPECT_EQ(converter.lineCount(), 8);
  EXPECT_EQ(console.cText,
            "Error[101] second line is too early\nERROR[102] third line counts\n"
            "ERROR[102] third line counts\nerror[7] any case\n"
            "Error[ 5] blank first\nError[5]\n");
}

// Only "QORSK 02." followed by two digits and " Released" with a single space switches the
// columns, and it prints a notice. The 26-character test line fits the version-2 columns (0, 5,
// 20, 25) but is too short for the current layout, so it is skipped there.
TEST(Dremolt, VersionTwoHeaderSwitchesTheColumns) {
  struct HeaderCase {
    std::string header;
    bool switches;
  };
  const HeaderCase cases[] = {
      {"QORSK 02.50 Released  OLD.ASM", true},
      {"QORSK 02.61 Released", true},
      {"QORSK 02.5x Released", false},
      {"qorsk 02.50 Released", false},
      {"QORSK 03.50 Released", false},
      {"QORSK 02.50 released", false},
      {"QORSK 02.50  Released", false},
      {"QORSK 02.50", false},
  };
  // Long enough for the version-2 columns only.
  const std::string version2 = at({{0, "0000"}, {5, "2806"}, {20, "00002"}, {25, "x"}});
  for (const HeaderCase& c : cases) {
    extracttest::CollectingStream console;
    DremoltConverter converter(DremoltOptions{}, console);
    std::string record;
    converter.convertLine(c.header, record);
    EXPECT_EQ(console.cText, c.switches ? "Assuming QORSK v2.xx list file.\n" : "") << c.header;
    LineOutcome outcome = converter.convertLine(version2, record);
    if (c.switches) {
      EXPECT_EQ(outcome, LineOutcome::Written) << c.header;
      EXPECT_EQ(record, "00000000,2806,,\n") << c.header;
    } else {
      EXPECT_EQ(outcome, LineOutcome::Skipped) << c.header;
    }
  }
}

// After the header, M at column 24 or 26 is no macro line and is skipped. A line ending after its
// line number at column 20 is skipped too, while one with source at column 26 is written with its
// label.
TEST(Dremolt, VersionTwoHasNoMacroLinesAndShorterLines) {
  extracttest::CollectingStream console;
  DremoltConverter converter(DremoltOptions{}, console);
  std::string record;
  converter.convertLine("QORSK 02.50 Released", record);
  EXPECT_EQ(converter.convertLine(at({{0, "0001"}, {5, "1283"}, {24, "M"}, {34, "bsf 3,5"}}), record),
            LineOutcome::Skipped);
  EXPECT_EQ(converter.convertLine(at({{0, "0001"}, {5, "1283"}, {26, "M"}, {34, "bsf 3,5"}}), record),
            LineOutcome::Skipped);
  EXPECT_EQ(converter.convertLine(at({{0, "0001"}, {5, "1283"}, {20, "00003"}}), record), LineOutcome::Skipped);
  ASSERT_EQ(converter.convertLine(at({{0, "0001"}, {5, "1283"}, {20, "00003"}, {26, "MAIN goto main"}}), record),
            LineOutcome::Written);
  EXPECT_EQ(record, "00000001,1283,MAIN,MAIN goto main\n");
}

}  // namespace

// The legality test and the assembler text of the listing.
#include <gtest/gtest.h>

#include <string>

#include "InstructionTestSupport.h"
#include "InstructionSet.h"

using namespace qzinsttest;

namespace {

// The mnemonic padded with blanks to 10 characters, then the operand text.
std::string text(std::string mnemonic, const std::string& operands) {
  // Mnemonics of 10 or more characters get no padding and no separator, so "TBLRDPOSTDEC" without
  // operands is exactly its mnemonic. For example, text("ADDWF", "0x5,0x1") gives "ADDWF" followed
  // by five blanks and "0x5,0x1".
  if (mnemonic.size() < 10) mnemonic.resize(10, ' ');
  return mnemonic + operands;
}

// The fields are the address of the word, the following word offered to two-word forms, the
// extended flag (cases use 0, 1 and 2), the exact expected text, and how many words the call must
// report as consumed.
struct DisassembleCase {
  int family;
  std::uint32_t address;
  std::uint16_t word;
  std::uint16_t next;
  int extended;
  std::string expected;
  int count;
};

const std::vector<DisassembleCase>& disassembleCases() {
  // Relative targets in these cases fit address + 2 + twice the sign-extended offset. For BRA
  // 0xD3FF at 0x1000 that is 0x1000 + 2 + 0x7FE = 0x1800; 0xD400 has offset -0x400, giving 0x802.
  // At 0x100, 0xD555 gives offset -0x2AB, and the negative result prints as 0xfffffbac. At
  // 0xFFFFFFFE the BC target wraps to 0x2.
  static const std::vector<DisassembleCase> cases = {
      // VELMO
      {kVelmo, 0, 0x0785, 0, 0, text("ADDWF", "0x5,0x1"), 1},
      {kVelmo, 0, 0x0000, 0, 0, "NOP       ", 1},
      {kVelmo, 0, 0x0040, 0, 0, "NOP       ", 1},
      {kVelmo, 0, 0x3255, 0, 0, text("MOVLW", "0x55"), 1},
      {kVelmo, 0, 0x0060, 0, 0, text("TRIS", "0x0"), 1},
      {kVelmo, 0, 0x0062, 0, 0, "OPTION    ", 1},
      {kVelmo, 0, 0x1FFF, 0, 0, text("BTFSS", "0x7f,0x7"), 1},
      {kVelmo, 0, 0x2ABC, 0, 1, text("GOTO", "0x2bc"), 1},
      {kVelmo, 0, 0x00FF, 0, 0, text("MOVWF", "0x7f"), 1},
      {kVelmo, 0, 0xC785, 0, 0, text("ADDWF", "0x5,0x1"), 1},
      // QUISP
      {kQuisp, 0, 0xAB55, 0, 0, text("TABLRD", "0x1,0x1,0x55"), 1},
      {kQuisp, 0, 0x5F12, 0, 0, text("MOVPF", "0x1f,0x12"), 1},
      {kQuisp, 0, 0x7F12, 0, 0, text("MOVFP", "0x12,0x1f"), 1},
      {kQuisp, 0, 0xBAFF, 0, 0, text("MOVLR", "0xf"), 1},
      {kQuisp, 0, 0xFFFF, 0, 0, text("CALL", "0x1fff"), 1},
      {kQuisp, 0, 0x2955, 0, 0, text("CLRF", "0x55,0x1"), 1},
      {kQuisp, 0, 0x0004, 0, 0, "CLRWDT    ", 1},
      // TARNO
      {kTarno, 0, 0x005, 0, 0, text("TRIS", "0x5"), 1},
      {kTarno, 0, 0x003, 0, 0, "SLEEP     ", 1},
      {kTarno, 0, 0x5E5, 0, 0, text("BSF", "0x5,0x7"), 1},
      {kTarno, 0, 0xCAB, 0, 0, text("MOVLW", "0xab"), 1},
      {kTarno, 0, 0xF040, 0, 0, "CLRW      ", 1},
      // WELKO
      {kWelko, 0, 0x0003, 0, 0, text("ZUL_IRQ", "0x1"), 1},
      {kWelko, 0x1000, 0x33FF, 0, 0, text("BRA", "0x1ff"), 1},
      {kWelko, 0, 0x3DD5, 0, 0, text("ADDWFC", "0x55,0x1"), 1},
      {kWelko, 0, 0x0023, 0, 0, text("MOVLB", "0x3"), 1},
      {kWelko, 0, 0x3FFF, 0, 0, text("MOVI_OFF", "0x1,0x1,0x3f"), 1},
      {kWelko, 0, 0x001E, 0, 0, text("MOVI_OP", "0x1,0x1,0x2"), 1},
      {kWelko, 0, 0x317F, 0, 0, text("ADDFSR", "0x1,0x3f"), 1},
      {kWelko, 0, 0x31FF, 0, 0, text("MOVLP", "0x7f"), 1},
      {kWelko, 0, 0x000B, 0, 0, "BRW       ", 1},
      // BRANT: mnemonics longer than the field
      {kBrant, 0, 0x000A, 0, 0, "TBLRDPOSTDEC", 1},
      {kBrant, 0, 0x0009, 0, 0, "TBLRDPOSTINC", 1},
      {kBrant, 0, 0x000B, 0, 0, "TBLRDPREINC", 1},
      {kBrant, 0, 0x000E, 0, 0, "TBLWTPOSTDEC", 1},
      {kBrant, 0, 0x000D, 0, 0, "TBLWTPOSTINC", 1},
      {kBrant, 0, 0x000F, 0, 0, "TBLWTPREINC", 1},
      {kBrant, 0, 0x0008, 0, 0, "TBLRD     ", 1},
      // BRANT access bank
      {kBrant, 0, 0x2455, 0, 0, text("ADDWF", "0x55,0x0,0x0"), 1},
      {kBrant, 0, 0x2455, 0, 1, text("ADDWF", "[0x55],0x0"), 1},
      {kBrant, 0, 0x2460, 0, 1, text("ADDWF", "0x60,0x0,0x0"), 1},
      {kBrant, 0, 0x245F, 0, 1, text("ADDWF", "[0x5f],0x0"), 1},
      {kBrant, 0, 0x2555, 0, 1, text("ADDWF", "0x55,0x0,0x1"), 1},
      {kBrant, 0, 0x6A55, 0, 1, text("CLRF", "[0x55]"), 1},
      {kBrant, 0, 0x6A55, 0, 0, text("CLRF", "0x55,0x0"), 1},
      {kBrant, 0, 0x6B55, 0, 1, text("CLRF", "0x55,0x1"), 1},
      {kBrant, 0, 0x9A05, 0, 2, text("BCF", "[0x5],0x5"), 1},
      {kBrant, 0, 0x9A05, 0, 0, text("BCF", "0x5,0x5,0x0"), 1},
      {kBrant, 0, 0x0F55, 0, 1, text("ADDLW", "0x55"), 1},
      // BRANT relative branches
      {kBrant, 0x1000, 0xD3FF, 0, 0, text("BRA", "0x1800"), 1},
      {kBrant, 0x1000, 0xD400, 0, 0, text("BRA", "0x802"), 1},
      {kBrant, 0x1000, 0xE07F, 0, 0, text("BZ", "0x1100"), 1},
      {kBrant, 0x1000, 0xE080, 0, 0, text("BZ", "0xf02"), 1},
      {kBrant, 0x100, 0xD555, 0, 0, text("BRA", "0xfffffbac"), 1},
      {kBrant, 0xFFFFFFFE, 0xE201, 0, 0, text("BC", "0x2"), 1},
      {kBrant, 0x1000, 0xDFFF, 0, 0, text("RCALL", "0x1000"), 1},
      {kBrant, 0x1000, 0xD800, 0, 0, text("RCALL", "0x1002"), 1},
      {kBrant, 0x0, 0xE6FF, 0, 0, text("BN", "0x0"), 1},
      {kBrant, 0x20, 0xE310, 0, 0, text("BNC", "0x42"), 1},
      {kBrant, 0x20, 0xE710, 0, 0, text("BNN", "0x42"), 1},
      {kBrant, 0x20, 0xE510, 0, 0, text("BNOV", "0x42"), 1},
      {kBrant, 0x20, 0xE110, 0, 0, text("BNZ", "0x42"), 1},
      {kBrant, 0x20, 0xE410, 0, 0, text("BOV", "0x42"), 1},
      // BRANT two-word forms
      {kBrant, 0, 0xEC12, 0xF345, 0, text("CALL", "0x68a24,0x0"), 2},
      {kBrant, 0, 0xEC12, 0x1345, 0, text("CALL", "???,0x0"), 1},
      {kBrant, 0, 0xED12, 0xF345, 0, text("CALL", "0x68a24,0x1"), 2},
      {kBrant, 0, 0xEF34, 0xF012, 0, text("GOTO", "0x2468"), 2},
      {kBrant, 0, 0xEF34, 0x0000, 0, text("GOTO", "???"), 1},
      {kBrant, 0, 0xEE15, 0xF0AB, 0, text("LFSR", "0x1,0x5ab"), 2},
      {kBrant, 0, 0xEE15, 0xFFAB, 0, text("LFSR", "0x1,0x5ab"), 2},
      {kBrant, 0, 0xEE15, 0x00AB, 0, text("LFSR", "0x1,???"), 1},
      {kBrant, 0, 0xC123, 0xF456, 0, text("MOVFF", "0x123,0x456"), 2},
      {kBrant, 0, 0xC123, 0xC456, 0, text("MOVFF", "0x123,???"), 1},
      {kBrant, 0, 0xEB92, 0xF3C5, 1, text("MOVSS", "[0x12],[0x45]"), 2},
      {kBrant, 0, 0xEB92, 0x03C5, 1, text("MOVSS", "[0x12],???"), 1},
      {kBrant, 0, 0xEB12, 0xF345, 1, text("MOVSF", "[0x12],0x345"), 2},
      {kBrant, 0, 0xEB12, 0x0345, 1, text("MOVSF", "[0x12],???"), 1},
      {kBrant, 0, 0xF123, 0xF456, 0, text("WORD2", "0x123"), 1},
      {kBrant, 0, 0xF123, 0, 1, text("WORD2", "0x123"), 1},
      // BRANT extended set
      {kBrant, 0, 0xE8C5, 0, 1, text("ADDULNK", "0x5"), 1},
      {kBrant, 0, 0xE8BF, 0, 1, text("ADDFSR", "0x2,0x3f"), 1},
      {kBrant, 0, 0xEA12, 0, 1, text("PUSHL", "0x12"), 1},
      {kBrant, 0, 0x0014, 0, 1, "CALLW     ", 1},
      {kBrant, 0, 0x0013, 0, 0, text("RETURN", "0x1"), 1},
  };
  return cases;
}

}  // namespace

TEST(InstDisassemble, TextsAndWordCounts) {
  for (const DisassembleCase& c : disassembleCases()) {
    SCOPED_TRACE(testing::Message() << "family " << c.family << " word 0x" << std::hex << c.word
                                    << " next 0x" << c.next << " extended " << std::dec << c.extended);
    // Count starts at 99 so a call that never writes it fails instead of matching by luck.
    std::uint8_t count = 99;
    const char* result = instDisassemble(c.address, c.word, c.next, &count, c.family, c.extended);
    // Building std::string from a null pointer is undefined, so the assertion must come first.
    ASSERT_NE(result, nullptr);
    // Operands print as lowercase hex with 0x and commas without blanks. With extended set, a
    // BRANT file operand with access bit 0 and address up to 0x5F prints as "[0x55]" and drops the
    // access operand. 0x60, access bit 1 or extended 0 keep the numeric form, for example
    // "0x55,0x0,0x0".
    EXPECT_EQ(std::string(result), c.expected);
    EXPECT_EQ(count, c.count);
  }
}

TEST(InstDisassemble, TextHeldUntilTheNextCall) {
  std::uint8_t count = 0;
  // Each result is copied into std::string at once, and the test then checks that the first copy
  // is not disturbed by the second call.
  const std::string first = instDisassemble(0, 0x0785, 0, &count, kVelmo, 0);
  const std::string second = instDisassemble(0, 0x0000, 0, &count, kVelmo, 0);
  EXPECT_EQ(first, text("ADDWF", "0x5,0x1"));
  EXPECT_EQ(second, "NOP       ");
}

TEST(InstDisassemble, EveryLegalWordOfEveryFamily) {
  // Every text starts with the padded mnemonic of the decoded id; one-word
  // families never take the next word.
  for (int family : kFamilies) {
    // wordCount covers each family's width: 0x1000 words for TARNO, 0x4000 for VELMO and WELKO,
    // 0x10000 for the rest.
    for (std::uint32_t w = 0; w < wordCount(family); ++w) {
      const auto word = static_cast<std::uint16_t>(w);
      // Illegal words are skipped because listing them ends the process.
      if (!instIsLegal(word, family, 1)) continue;
      std::uint8_t count = 0;
      // The next word 0xF000 has the top four bits that two-word forms need, so every two-word
      // instruction must consume both words here.
      const std::string result = instDisassemble(0x200, word, 0xF000, &count, family, 1);
      // rfind with position 0 returning 0 is a starts-with test; text(..., "") yields the padded
      // mnemonic alone.
      ASSERT_EQ(result.rfind(text(instMnemonic(instDecode(word, family)), ""), 0), 0u) << result;
      // The reported count must agree with instIsTwoWord for the decoded id, tying the listing to
      // the property query.
      ASSERT_EQ(count, instIsTwoWord(instDecode(word, family), family) ? 2 : 1);
    }
  }
}

TEST(InstIsLegal, EdgeWords) {
  // Extended values 1 and 7 both accept the extended-only BRANT words (ADDFSR, CALLW, MOVSF and
  // others), so any nonzero flag counts. WORD2 is legal in both modes. 0x0023 is MOVLB in WELKO
  // but nothing in VELMO. VELMO 0x4001 stays illegal while 0xC000 is legal, because bits 14 and 15
  // are ignored.
  const struct { int family; std::uint16_t word; int extended; int legal; } cases[] = {
      {kBrant, 0xE812, 0, 0}, {kBrant, 0xE812, 1, 1}, {kBrant, 0xE812, 7, 1},
      {kBrant, 0x0014, 0, 0}, {kBrant, 0x0014, 1, 1}, {kBrant, 0x0014, 7, 1},
      {kBrant, 0xF000, 0, 1}, {kBrant, 0xF000, 1, 1}, {kVelmo, 0x0001, 0, 0},
      {kVelmo, 0x0001, 1, 0}, {kTarno, 0x010, 0, 0},  {kWelko, 0x0023, 0, 1},
      {kWelko, 0x0023, 1, 1}, {kVelmo, 0x0023, 0, 0}, {kBrant, 0x0002, 1, 0},
      {kBrant, 0xEB12, 0, 0}, {kBrant, 0xEB12, 1, 1}, {kBrant, 0xEA00, 0, 0},
      {kBrant, 0xE8C0, 0, 0}, {kBrant, 0xE9C0, 0, 0}, {kWelko, 0x3100, 0, 1},
      {kVelmo, 0x4001, 0, 0}, {kVelmo, 0xC000, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(instIsLegal(c.word, c.family, c.extended), c.legal)
        << "family " << c.family << " word 0x" << std::hex << c.word << " extended " << c.extended;
  }
}

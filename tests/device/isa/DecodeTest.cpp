// Decoding single words and reading their operand fields.
#include <gtest/gtest.h>

#include "InstructionTestSupport.h"
#include "InstructionSet.h"

using namespace qzinsttest;

namespace {

// One expected decoding: the word under a family, the mnemonic its decoded id must map to, and
// operands 1 to 3, with 0 where the instruction has no such operand.
struct DecodeCase {
  int family;
  std::uint16_t word;
  const char* mnemonic;
  std::uint16_t operand[3];
};

// The VELMO words 0xC785 and 0x0785 decode alike, as do the TARNO words 0xF003 and 0x003, so bits
// above the family's width are ignored. The same 0x0020 is NOP in VELMO but MOVLB 0 in WELKO. The
// BRANT 0xE8C0 is ADDULNK, not ADDFSR with f = 3. Branch offsets come back raw, so 0xD7FF gives
// 0x7FF with no sign or address applied. The QUISP words 0xBAFF and 0xBBFF both give MOVLR 0xF, so
// bit 8 plays no part there.
const DecodeCase kDecodeCases[] = {
    // VELMO: ignored literal bits, the TRIS/NOP/OPTION overlaps, bits 14 and 15.
    {kVelmo, 0x3255, "MOVLW", {0x55, 0, 0}},
    {kVelmo, 0x0060, "TRIS", {0, 0, 0}},
    {kVelmo, 0x0062, "OPTION", {0, 0, 0}},
    {kVelmo, 0x0063, "SLEEP", {0, 0, 0}},
    {kVelmo, 0x0064, "CLRWDT", {0, 0, 0}},
    {kVelmo, 0x0061, "TRIS", {1, 0, 0}},
    {kVelmo, 0x0065, "TRIS", {5, 0, 0}},
    {kVelmo, 0x0066, "TRIS", {6, 0, 0}},
    {kVelmo, 0x0067, "TRIS", {7, 0, 0}},
    {kVelmo, 0x0000, "NOP", {0, 0, 0}},
    {kVelmo, 0x0020, "NOP", {0, 0, 0}},
    {kVelmo, 0x0040, "NOP", {0, 0, 0}},
    {kVelmo, 0x4060, "TRIS", {0, 0, 0}},
    {kVelmo, 0xC785, "ADDWF", {5, 1, 0}},
    {kVelmo, 0x0785, "ADDWF", {5, 1, 0}},
    {kVelmo, 0x1380, "BCF", {0, 7, 0}},
    {kVelmo, 0x1780, "BSF", {0, 7, 0}},
    {kVelmo, 0x1FFF, "BTFSS", {0x7F, 7, 0}},
    {kVelmo, 0x2ABC, "GOTO", {0x2BC, 0, 0}},
    {kVelmo, 0x0155, "CLRW", {0, 0, 0}},
    {kVelmo, 0x3FFF, "ADDLW", {0xFF, 0, 0}},
    // TARNO: TRIS covers 0x000-0x00F apart from the four fixed words.
    {kTarno, 0x000, "NOP", {0, 0, 0}},
    {kTarno, 0x002, "OPTION", {0, 0, 0}},
    {kTarno, 0x003, "SLEEP", {0, 0, 0}},
    {kTarno, 0x004, "CLRWDT", {0, 0, 0}},
    {kTarno, 0x001, "TRIS", {1, 0, 0}},
    {kTarno, 0x005, "TRIS", {5, 0, 0}},
    {kTarno, 0x006, "TRIS", {6, 0, 0}},
    {kTarno, 0x007, "TRIS", {7, 0, 0}},
    {kTarno, 0x008, "TRIS", {8, 0, 0}},
    {kTarno, 0x009, "TRIS", {9, 0, 0}},
    {kTarno, 0x00A, "TRIS", {10, 0, 0}},
    {kTarno, 0x00B, "TRIS", {11, 0, 0}},
    {kTarno, 0x00C, "TRIS", {12, 0, 0}},
    {kTarno, 0x00D, "TRIS", {13, 0, 0}},
    {kTarno, 0x00E, "TRIS", {14, 0, 0}},
    {kTarno, 0x00F, "TRIS", {15, 0, 0}},
    {kTarno, 0xF003, "SLEEP", {0, 0, 0}},
    {kTarno, 0x0FF, "DECF", {0x1F, 1, 0}},
    {kTarno, 0x4FF, "BCF", {0x1F, 7, 0}},
    {kTarno, 0x5E5, "BSF", {5, 7, 0}},
    {kTarno, 0x1C5, "ADDWF", {5, 0, 0}},
    {kTarno, 0x1E5, "ADDWF", {5, 1, 0}},
    {kTarno, 0xBFF, "GOTO", {0x1FF, 0, 0}},
    // WELKO: the newer rows win over the literal rows and NOP.
    {kWelko, 0x0060, "TRIS", {0, 0, 0}},
    {kWelko, 0x0062, "OPTION", {0, 0, 0}},
    {kWelko, 0x0063, "SLEEP", {0, 0, 0}},
    {kWelko, 0x0064, "CLRWDT", {0, 0, 0}},
    {kWelko, 0x0020, "MOVLB", {0, 0, 0}},
    {kWelko, 0x0023, "MOVLB", {3, 0, 0}},
    {kWelko, 0x003F, "MOVLB", {31, 0, 0}},
    {kWelko, 0x0040, "NOP", {0, 0, 0}},
    {kWelko, 0x3100, "ADDFSR", {0, 0, 0}},
    {kWelko, 0x317F, "ADDFSR", {1, 0x3F, 0}},
    {kWelko, 0x3180, "MOVLP", {0, 0, 0}},
    {kWelko, 0x31FF, "MOVLP", {0x7F, 0, 0}},
    {kWelko, 0x3200, "BRA", {0, 0, 0}},
    {kWelko, 0x33FF, "BRA", {0x1FF, 0, 0}},
    {kWelko, 0x30FF, "MOVLW", {0xFF, 0, 0}},
    {kWelko, 0x3500, "LSLF", {0, 0, 0}},
    {kWelko, 0x3600, "LSRF", {0, 0, 0}},
    {kWelko, 0x37FF, "ASRF", {0x7F, 1, 0}},
    {kWelko, 0x34FF, "RETLW", {0xFF, 0, 0}},
    {kWelko, 0x3DD5, "ADDWFC", {0x55, 1, 0}},
    {kWelko, 0x3CFF, "SUBLW", {0xFF, 0, 0}},
    {kWelko, 0x3B80, "SUBWFB", {0, 1, 0}},
    {kWelko, 0x3F00, "MOVI_OFF", {0, 0, 0}},
    {kWelko, 0x3FFF, "MOVI_OFF", {1, 1, 0x3F}},
    {kWelko, 0x3EFF, "ADDLW", {0xFF, 0, 0}},
    {kWelko, 0x001E, "MOVI_OP", {1, 1, 2}},
    {kWelko, 0x0003, "ZUL_IRQ", {1, 0, 0}},
    {kWelko, 0x0001, "RESET", {0, 0, 0}},
    {kWelko, 0x000B, "BRW", {0, 0, 0}},
    // BRANT: ADDULNK over ADDFSR, raw branch offsets, first words alone.
    {kBrant, 0xE8C0, "ADDULNK", {0, 0, 0}},
    {kBrant, 0xE8BF, "ADDFSR", {2, 0x3F, 0}},
    {kBrant, 0xE9FF, "SUBULNK", {0x3F, 0, 0}},
    {kBrant, 0xE9BF, "SUBFSR", {2, 0x3F, 0}},
    {kBrant, 0xF000, "WORD2", {0, 0, 0}},
    {kBrant, 0xFFFF, "WORD2", {0xFFF, 0, 0}},
    {kBrant, 0xD7FF, "BRA", {0x7FF, 0, 0}},
    {kBrant, 0xDFFF, "RCALL", {0x7FF, 0, 0}},
    {kBrant, 0xE0FF, "BZ", {0xFF, 0, 0}},
    {kBrant, 0x2755, "ADDWF", {0x55, 1, 1}},
    {kBrant, 0xEC12, "CALL", {0x12, 0, 0}},
    {kBrant, 0xED12, "CALL", {0x12, 1, 0}},
    {kBrant, 0xEF34, "GOTO", {0x34, 0, 0}},
    {kBrant, 0xEE15, "LFSR", {1, 5, 0}},
    {kBrant, 0xC123, "MOVFF", {0x123, 0, 0}},
    {kBrant, 0xEB12, "MOVSF", {0x12, 0, 0}},
    {kBrant, 0xEB92, "MOVSS", {0x12, 0, 0}},
    {kBrant, 0x0014, "CALLW", {0, 0, 0}},
    {kBrant, 0x0013, "RETURN", {1, 0, 0}},
    {kBrant, 0x0011, "RETFIE", {1, 0, 0}},
    {kBrant, 0x9B55, "BCF", {0x55, 5, 1}},
    {kBrant, 0x000A, "TBLRDPOSTDEC", {0, 0, 0}},
    {kBrant, 0x00FF, "RESET", {0, 0, 0}},
    // QUISP.
    {kQuisp, 0xAB55, "TABLRD", {1, 1, 0x55}},
    {kQuisp, 0xA955, "TABLRD", {0, 1, 0x55}},
    {kQuisp, 0xA355, "TLRD", {1, 0x55, 0}},
    {kQuisp, 0x5F12, "MOVPF", {0x1F, 0x12, 0}},
    {kQuisp, 0x7F12, "MOVFP", {0x12, 0x1F, 0}},
    {kQuisp, 0xB8FF, "MOVLB", {0xF, 0, 0}},
    {kQuisp, 0xBAFF, "MOVLR", {0xF, 0, 0}},
    {kQuisp, 0xBBFF, "MOVLR", {0xF, 0, 0}},
    {kQuisp, 0xFFFF, "CALL", {0x1FFF, 0, 0}},
    {kQuisp, 0xDFFF, "GOTO", {0x1FFF, 0, 0}},
    {kQuisp, 0x2955, "CLRF", {0x55, 1, 0}},
    {kQuisp, 0x0000, "NOP", {0, 0, 0}},
};

}  // namespace

// Legality is asserted first because decoding or reading operands of an illegal word ends the
// process (see ContractDeathTest). A bad table entry therefore stops the test with a message
// instead of killing the whole test binary.
TEST(InstDecode, EdgeWords) {
  for (const DecodeCase& c : kDecodeCases) {
    // The trace adds family and word to every failure in this iteration; std::hex affects only
    // this message.
    SCOPED_TRACE(testing::Message() << "family " << c.family << " word 0x" << std::hex << c.word);
    ASSERT_EQ(instIsLegal(c.word, c.family, 1), 1);
    EXPECT_STREQ(instMnemonic(instDecode(c.word, c.family)), c.mnemonic);
    // The indexed accessor takes 0-based indices while the message reports them 1-based, matching
    // operand 1 to 3 in the table. The lines after it check that the numbered accessors give the
    // same values.
    for (int index = 0; index < 3; ++index) {
      EXPECT_EQ(instGetOperand(c.word, c.family, index), c.operand[index]) << "operand " << index + 1;
    }
    EXPECT_EQ(instGetOperand1(c.word, c.family), c.operand[0]);
    EXPECT_EQ(instGetOperand2(c.word, c.family), c.operand[1]);
    EXPECT_EQ(instGetOperand3(c.word, c.family), c.operand[2]);
  }
}

// In DisassembleTest, instIsLegal rejects 0xE812 and 0x0014 when extended is 0, yet they still
// decode to their ids here. Whether a word is allowed in a mode therefore comes only from
// instIsLegal.
TEST(InstDecode, ExtendedFlagPlaysNoPartInDecoding) {
  // Decoding has no extended flag at all: the extended words decode whatever the caller's mode.
  EXPECT_STREQ(instMnemonic(instDecode(0xE812, kBrant)), "ADDFSR");
  EXPECT_STREQ(instMnemonic(instDecode(0x0014, kBrant)), "CALLW");
  EXPECT_STREQ(instMnemonic(instDecode(0xEA12, kBrant)), "PUSHL");
}

TEST(InstDecode, EveryOperandOfNopIsZero) {
  // The NOP of every family is the all-zero word. Indexing by family - 1 requires every kFamilies
  // entry to lie in 1..5.
  const std::uint16_t nops[] = {0x0000, 0x0000, 0x000, 0x0000, 0x0000};
  for (int family : kFamilies) {
    const std::uint16_t word = nops[family - 1];
    ASSERT_STREQ(instMnemonic(instDecode(word, family)), "NOP");
    for (int index = 0; index < 3; ++index) EXPECT_EQ(instGetOperand(word, family, index), 0);
  }
  // The ignored bits of the VELMO NOP are no operand either.
  EXPECT_EQ(instGetOperand1(0x0040, kVelmo), 0);
  // 0x0020 carries bits in the place where WELKO keeps the MOVLB bank, yet as a VELMO NOP it
  // yields no operand value.
  EXPECT_EQ(instGetOperand1(0x0020, kVelmo), 0);
}

TEST(InstDecode, NoInstructionWords) {
  // Each word falls in a gap of the decode table, for example 0x0068 just past VELMO TRIS 7 at
  // 0x0067 and TARNO 0x010 just past TRIS 15 at 0x00F. Checking with extended 1 shows the
  // rejection does not come from the mode.
  const struct { int family; std::uint16_t word; } cases[] = {
      {kVelmo, 0x0001}, {kVelmo, 0x0068}, {kVelmo, 0x3B00}, {kTarno, 0x010}, {kTarno, 0x041},
      {kBrant, 0x0002}, {kWelko, 0x0007}, {kWelko, 0x0041}, {kQuisp, 0x0006},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(instIsLegal(c.word, c.family, 1), 0) << c.family << " 0x" << std::hex << c.word;
  }
}

// Questions about an instruction by id and family: operands, second word,
// relocation types and group codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "InstructionTestSupport.h"
#include "InstructionSet.h"

using namespace qzinsttest;

namespace {

// Looks up with the extended flag set so BRANT extended instructions resolve too. A failed look-up
// adds a test failure and returns 0.
InstructionId idOf(const std::string& mnemonic, int family) {
  int id = 0;
  EXPECT_EQ(instFromMnemonic(mnemonic.c_str(), &id, family, 1), 1) << mnemonic;
  return id;
}

// The relocation type of operand 1 or 2; anything not listed answers -1.
struct OperandReloc {
  int family;
  // 1-based operand number, 1 or 2; no entry names operand 3.
  int operand;
  int type;
  // All mnemonics of the family whose given operand has this relocation type.
  std::vector<std::string> mnemonics;
};

// Built once on first call and shared by every test in the file.
const std::vector<OperandReloc>& operandRelocs() {
  static const std::vector<OperandReloc> relocs = {
      {kQuisp, 1, 10, {"ADDLW"}},
      {kBrant, 1, 1, {"CALL"}},
      {kBrant, 1, 2, {"GOTO"}},
      {kBrant, 1, 4, {"PUSHL"}},
      {kBrant, 1, 10, {"ADDLW", "ADDWF", "ADDWFC", "ANDLW", "ANDWF", "BCF", "BSF", "BTFSC", "BTFSS",
                       "BTG", "CLRF", "COMF", "CPFSEQ", "CPFSGT", "CPFSLT", "DCFSNZ", "DECF", "DECFSZ",
                       "INCF", "INCFSZ", "INFSNZ", "IORLW", "IORWF", "MOVF", "MOVLW", "MOVWF", "MULLW",
                       "MULWF", "NEGF", "RETLW", "RLCF", "RLNCF", "RRCF", "RRNCF", "SETF", "SUBFWB",
                       "SUBLW", "SUBWF", "SUBWFB", "SWAPF", "TSTFSZ", "XORLW", "XORWF"}},
      {kBrant, 1, 13, {"MOVLB"}},
      {kBrant, 1, 15, {"MOVFF"}},
      {kBrant, 1, 19, {"BRA", "RCALL"}},
      {kBrant, 1, 20, {"BC", "BN", "BNC", "BNN", "BNOV", "BNZ", "BOV", "BZ"}},
      {kBrant, 2, 17, {"LFSR"}},
      {kWelko, 1, 10, {"ADDFSR", "ADDWFC", "ASRF", "LSLF", "LSRF", "SUBWFB"}},
      {kWelko, 1, 13, {"MOVLB"}},
      {kWelko, 1, 19, {"BRA"}},
      {kWelko, 1, 34, {"MOVLP"}},
  };
  return relocs;
}

// Scans the entries for one with matching family and operand that lists the mnemonic. The first
// such entry wins. Anything not listed answers -1, which covers every operand 3 and every TARNO
// and VELMO instruction; for example, BRANT LFSR gives 17 for operand 2 and -1 for operand 1.
int expectedOperandReloc(int family, const std::string& mnemonic, int operand) {
  for (const OperandReloc& r : operandRelocs()) {
    if (r.family != family || r.operand != operand) continue;
    for (const std::string& m : r.mnemonics) {
      if (m == mnemonic) return r.type;
    }
  }
  return -1;
}

// Only BRANT instructions carry a second-word relocation type. MOVSS is two-word yet is absent
// from the map, so it answers -1.
int expectedWord2Reloc(int family, const std::string& mnemonic) {
  if (family != kBrant) return -1;
  const std::map<std::string, int> types = {{"CALL", 14}, {"GOTO", 14}, {"MOVFF", 16}, {"MOVSF", 16}, {"LFSR", 18}};
  const auto it = types.find(mnemonic);
  return it == types.end() ? -1 : it->second;
}

// BRANT uses the listed codes and -1 for all other mnemonics. WELKO gives 0 to every mnemonic that
// is not in the VELMO list and -1 to those it shares with VELMO. Every other family gives -1.
int expectedGroup(int family, const std::string& mnemonic) {
  if (family == kBrant) {
    const std::map<std::string, int> groups = {{"RCALL", 0}, {"TRAP", 0}, {"TRET", 0},  {"CALL", 1},  {"GOTO", 1},
                                               {"LFSR", 2},  {"MOVFF", 2}, {"MOVSF", 2}, {"MOVSS", 2}};
    const auto it = groups.find(mnemonic);
    return it == groups.end() ? -1 : it->second;
  }
  if (family == kWelko) {
    const auto& velmo = familyMnemonics(kVelmo);
    return std::find(velmo.begin(), velmo.end(), mnemonic) == velmo.end() ? 0 : -1;
  }
  return -1;
}

// Exactly these six BRANT mnemonics occupy two program words; every other family has none.
bool isTwoWord(int family, const std::string& m) {
  return family == kBrant &&
         (m == "CALL" || m == "GOTO" || m == "LFSR" || m == "MOVFF" || m == "MOVSF" || m == "MOVSS");
}

}  // namespace

// NOP has no operand in any family at any of the three indexes. The cases then compare the indexed
// and numbered forms; CALL has two operands, while GOTO has only one.
TEST(InstProperties, HasOperandEdgeCases) {
  for (int family : kFamilies) {
    const InstructionId nop = idOf("NOP", family);
    for (int index = 0; index < 3; ++index) EXPECT_EQ(instHasOperand(nop, family, index), 0);
  }
  const struct { int family; const char* mnemonic; int has[3]; } cases[] = {
      {kQuisp, "TABLRD", {1, 1, 1}}, {kVelmo, "ADDWF", {1, 1, 0}}, {kBrant, "MOVSS", {1, 1, 0}},
      {kBrant, "MOVSF", {1, 1, 0}},  {kBrant, "MOVFF", {1, 1, 0}}, {kBrant, "CALL", {1, 1, 0}},
      {kBrant, "GOTO", {1, 0, 0}},   {kBrant, "LFSR", {1, 1, 0}},  {kBrant, "SLEEP", {0, 0, 0}},
      {kBrant, "ADDWF", {1, 1, 1}},  {kBrant, "CLRF", {1, 1, 0}},  {kBrant, "WORD2", {1, 0, 0}},
      {kWelko, "MOVI_OP", {1, 1, 1}}, {kTarno, "TRIS", {1, 0, 0}}, {kQuisp, "TLRD", {1, 1, 0}},
  };
  for (const auto& c : cases) {
    const InstructionId id = idOf(c.mnemonic, c.family);
    EXPECT_EQ(instHasOperand1(id, c.family), c.has[0]) << c.mnemonic;
    EXPECT_EQ(instHasOperand2(id, c.family), c.has[1]) << c.mnemonic;
    EXPECT_EQ(instHasOperand3(id, c.family), c.has[2]) << c.mnemonic;
  }
}

// Writes a clean opcode word, then stores an all-ones value into one operand. If any bit changed,
// that operand lives in the word, so the answer of instHasOperand must agree.
TEST(InstProperties, HasOperandMatchesTheFieldsOfTheWord) {
  // An operand in the word changes the word when written; the second-word
  // operand of MOVFF, MOVSF and MOVSS does not.
  for (int family : kFamilies) {
    for (const std::string& m : familyMnemonics(family)) {
      if (family == kTarno && m == "TRIS") continue;  // its clean opcode word is NOP
      const InstructionId id = idOf(m, family);
      for (int index = 0; index < 3; ++index) {
        std::uint16_t word = 0;
        instSetOpcode(&word, id, family);
        const std::uint16_t before = word;
        // An all-ones value sets every bit of the field, whatever its width.
        if (index == 0) instSetOperand1(&word, 0xFFFFFFFF, family);
        if (index == 1) instSetOperand2(&word, 0xFFFFFFFF, family);
        if (index == 2) instSetOperand3(&word, 0xFFFFFFFF, family);
        const bool inSecondWord = index == 1 && (m == "MOVFF" || m == "MOVSF" || m == "MOVSS");
        EXPECT_EQ(instHasOperand(id, family, index), (word != before || inSecondWord) ? 1 : 0)
            << "family " << family << " " << m << " operand " << index + 1;
      }
    }
  }
}

// Checks each family mnemonic against the independent expectation tables. The indexed form with
// index 0 to 2 must agree with operands 1 to 3, and operand 3 never has a relocation type.
TEST(InstProperties, TwoWordRelocationAndGroupOfEveryInstruction) {
  for (int family : kFamilies) {
    for (const std::string& m : familyMnemonics(family)) {
      SCOPED_TRACE(testing::Message() << "family " << family << " " << m);
      const InstructionId id = idOf(m, family);
      EXPECT_EQ(instIsTwoWord(id, family), isTwoWord(family, m) ? 1 : 0);
      EXPECT_EQ(instOperandRelocType1(id, family), expectedOperandReloc(family, m, 1));
      EXPECT_EQ(instOperandRelocType2(id, family), expectedOperandReloc(family, m, 2));
      EXPECT_EQ(instOperandRelocType3(id, family), -1);
      for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(instOperandRelocType(id, family, index), expectedOperandReloc(family, m, index + 1));
      }
      EXPECT_EQ(instWord2RelocType(id, family), expectedWord2Reloc(family, m));
      EXPECT_EQ(instGroupCode(id, family), expectedGroup(family, m));
    }
  }
}

// Raw-id checks. The same id can give different answers by family: id 24 is two-word in BRANT but
// not in VELMO. Id 49 in BRANT has a relocation type only at index 1, the second operand.
TEST(InstProperties, EdgeCases) {
  EXPECT_EQ(instIsTwoWord(113, kBrant), 0);
  EXPECT_EQ(instIsTwoWord(24, kVelmo), 0);
  EXPECT_EQ(instIsTwoWord(24, kBrant), 1);
  EXPECT_EQ(instOperandRelocType(49, kBrant, 0), -1);
  EXPECT_EQ(instOperandRelocType(49, kBrant, 1), 17);
  EXPECT_EQ(instOperandRelocType(49, kBrant, 2), -1);
  for (int index = 0; index < 3; ++index) EXPECT_EQ(instOperandRelocType(4, kQuisp, index), -1);
  EXPECT_EQ(instOperandRelocType1(2, kBrant), 10);
  EXPECT_EQ(instWord2RelocType(64, kBrant), -1);
  EXPECT_EQ(instWord2RelocType(63, kBrant), 16);
  EXPECT_EQ(instGroupCode(58, kWelko), 0);
  EXPECT_EQ(instGroupCode(61, kWelko), -1);
  EXPECT_EQ(instGroupCode(24, kBrant), 1);
}

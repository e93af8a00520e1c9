// A broken contract ends the process through the internal check, naming the
// condition "0" and the instruction-set module's source file.
#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <vector>

#include "InstructionTestSupport.h"
#include "InstructionSet.h"

using namespace qzinsttest;

namespace {

// Exit code 3 is the status every broken contract must end with. EXPECT_EXIT runs each call in a
// child process and also matches its error output against kContractBroken, so a call that returns,
// crashes or exits with another code fails the check.
const auto kStatus = testing::ExitedWithCode(3);

}  // namespace

TEST(InstContractDeathTest, MnemonicOfUnknownId) {
  EXPECT_EXIT(instMnemonic(0), kStatus, kContractBroken);
  EXPECT_EXIT(instMnemonic(118), kStatus, kContractBroken);
  EXPECT_EXIT(instMnemonic(-1), kStatus, kContractBroken);
}

TEST(InstContractDeathTest, UnknownFamily) {
  int id = 0;
  std::uint8_t count = 0;
  std::uint16_t word = 0;
  // 0 and 6 sit on either side of the valid family numbers and -1 is a negative one. The other
  // arguments are harmless (id 70 is NOP, word 0 is NOP, index 0), so only the family can end the
  // process.
  for (int family : {0, 6, -1}) {
    EXPECT_EXIT(instFromMnemonic("NOP", &id, family, 0), kStatus, kContractBroken);
    EXPECT_EXIT(instDecode(0, family), kStatus, kContractBroken);
    EXPECT_EXIT(instGetOperand(0, family, 0), kStatus, kContractBroken);
    EXPECT_EXIT(instSetOpcode(&word, 70, family), kStatus, kContractBroken);
    EXPECT_EXIT(instSetOperand1(&word, 0, family), kStatus, kContractBroken);
    EXPECT_EXIT(instIsLegal(0, family, 0), kStatus, kContractBroken);
    EXPECT_EXIT(instDisassemble(0, 0, 0, &count, family, 0), kStatus, kContractBroken);
    EXPECT_EXIT(instHasOperand(70, family, 0), kStatus, kContractBroken);
    EXPECT_EXIT(instIsTwoWord(70, family), kStatus, kContractBroken);
    EXPECT_EXIT(instOperandRelocType(70, family, 0), kStatus, kContractBroken);
    EXPECT_EXIT(instWord2RelocType(70, family), kStatus, kContractBroken);
    EXPECT_EXIT(instGroupCode(70, family), kStatus, kContractBroken);
  }
}

TEST(InstContractDeathTest, WordThatIsNoInstruction) {
  std::uint8_t count = 0;
  std::uint16_t word = 0x0001;
  // These words decode to no instruction, as NoInstructionWords in DecodeTest confirms through
  // instIsLegal. Decoding such a word, reading or setting its operands, or listing it, ends the
  // process instead of returning a marker value.
  EXPECT_EXIT(instDecode(0x0001, kVelmo), kStatus, kContractBroken);
  EXPECT_EXIT(instDecode(0x0002, kBrant), kStatus, kContractBroken);
  EXPECT_EXIT(instDecode(0x010, kTarno), kStatus, kContractBroken);
  EXPECT_EXIT(instGetOperand1(0x0001, kVelmo), kStatus, kContractBroken);
  EXPECT_EXIT(instSetOperand1(&word, 0, kVelmo), kStatus, kContractBroken);
  EXPECT_EXIT(instSetOperand2(&word, 0, kVelmo), kStatus, kContractBroken);
  EXPECT_EXIT(instSetOperand3(&word, 0, kVelmo), kStatus, kContractBroken);
  EXPECT_EXIT(instDisassemble(0, 0x0001, 0, &count, kVelmo, 0), kStatus, kContractBroken);
  // The extended flag set to 1 does not make an illegal QUISP word listable.
  EXPECT_EXIT(instDisassemble(0, 0x0006, 0, &count, kQuisp, 1), kStatus, kContractBroken);
}

TEST(InstContractDeathTest, IdOutsideTheFamily) {
  std::uint16_t word = 0;
  // An id that exists in another family is refused as firmly as one that exists nowhere: CLRW is
  // not in the QUISP mnemonic list and WORD2 is not in the VELMO list, while 0 and 118 are no id
  // at all.
  EXPECT_EXIT(instSetOpcode(&word, 27, kQuisp), kStatus, kContractBroken);  // CLRW
  EXPECT_EXIT(instSetOpcode(&word, 113, kVelmo), kStatus, kContractBroken);  // WORD2
  EXPECT_EXIT(instSetOpcode(&word, 0, kVelmo), kStatus, kContractBroken);
  EXPECT_EXIT(instSetOpcode(&word, 118, kBrant), kStatus, kContractBroken);
  // BANKSEL (116) and PAGESEL (117) have names but appear in no family's mnemonic list, so
  // setting, querying or grouping them breaks the contract in every family.
  for (int family : kFamilies) {
    EXPECT_EXIT(instSetOpcode(&word, 116, family), kStatus, kContractBroken);  // BANKSEL
    EXPECT_EXIT(instSetOpcode(&word, 117, family), kStatus, kContractBroken);  // PAGESEL
    EXPECT_EXIT(instHasOperand1(116, family), kStatus, kContractBroken);
    EXPECT_EXIT(instGroupCode(117, family), kStatus, kContractBroken);
  }
  // Property queries check family membership too: ZUL_IRQ is only in the WELKO list, MOVF is not
  // in the QUISP list and BRW is not in the TARNO list.
  EXPECT_EXIT(instIsTwoWord(39, kVelmo), kStatus, kContractBroken);  // ZUL_IRQ
  EXPECT_EXIT(instOperandRelocType1(53, kQuisp), kStatus, kContractBroken);  // MOVF
  EXPECT_EXIT(instWord2RelocType(18, kTarno), kStatus, kContractBroken);  // BRW
}

TEST(InstContractDeathTest, EveryPropertyQueryChecksIdAndFamily) {
  using Query = int (*)(InstructionId, int);
  // Every query is made to share the signature int(InstructionId, int). The two indexed queries
  // are wrapped in capture-less lambdas that fix index 0, which lets them convert to the plain
  // function pointer.
  const Query queries[] = {
      [](InstructionId id, int family) { return instHasOperand(id, family, 0); },
      instHasOperand1, instHasOperand2, instHasOperand3, instIsTwoWord,
      [](InstructionId id, int family) { return instOperandRelocType(id, family, 0); },
      instOperandRelocType1, instOperandRelocType2, instOperandRelocType3, instWord2RelocType,
      instGroupCode,
  };
  // CLRW in BRANT, BANKSEL in every family, NOP with family 0.
  std::vector<std::pair<InstructionId, int>> cases = {{27, kBrant}, {70, 0}};
  // Adds BANKSEL once per family, so an id check that passed in one family but not another would
  // show.
  for (int family : kFamilies) cases.emplace_back(116, family);
  for (const auto& [id, family] : cases) {
    for (std::size_t q = 0; q < std::size(queries); ++q) {
      // The streamed query number, id and family name the failing combination, because the child
      // process output does not say which call it was.
      EXPECT_EXIT(queries[q](id, family), kStatus, kContractBroken)
          << "query " << q << " id " << id << " family " << family;
    }
  }
}

TEST(InstContractDeathTest, OperandIndexOutsideZeroToTwo) {
  // Operand indices are 0-based, so -1 and 3 are the first values outside the range. 0x0785 is a
  // legal VELMO ADDWF word and id 4 is ADDWF, so only the index can break the contract.
  for (int index : {-1, 3}) {
    EXPECT_EXIT(instGetOperand(0x0785, kVelmo, index), kStatus, kContractBroken);
    EXPECT_EXIT(instHasOperand(4, kVelmo, index), kStatus, kContractBroken);
    EXPECT_EXIT(instOperandRelocType(4, kVelmo, index), kStatus, kContractBroken);
  }
}

TEST(InstContractDeathTest, FineCallsDoNotEnd) {
  // The same operations with valid arguments return normally.
  EXPECT_STREQ(instMnemonic(117), "PAGESEL");
  // Guards against the death tests passing only because every call ends. 0x0001 in VELMO is no
  // instruction, yet instIsLegal reports 0 instead of ending, and operand index 2 of ADDWF simply
  // reads 0.
  EXPECT_EQ(instIsLegal(0x0001, kVelmo, 0), 0);
  EXPECT_EQ(instGetOperand(0x0785, kVelmo, 2), 0);
}

// Building instruction words in place: opcode first, then operands.
#include <gtest/gtest.h>

#include <vector>

#include "InstructionTestSupport.h"
#include "InstructionSet.h"

using namespace qzinsttest;

namespace {

// One step on the word: the opcode of an id (operand 0) or operand 1..3.
struct Step {
  // Operand 0 selects the opcode step, with value holding the id; 1 to 3 select an operand, with
  // value holding the raw number before any cutting to field width.
  int operand;
  std::uint32_t value;
};
// Casts the id into the value field so opcode and operand steps share one type.
Step opcode(InstructionId id) { return {0, static_cast<std::uint32_t>(id)}; }
Step operand(int n, std::uint32_t value) { return {n, value}; }

// Each case has a label used in failure messages, the starting word, steps applied in order to
// that same word, and the word expected afterwards.
struct EncodeCase {
  const char* what;
  int family;
  std::uint16_t start;
  std::vector<Step> steps;
  std::uint16_t expected;
};

// Any operand number other than 0, 1 or 2 goes to instSetOperand3.
void apply(std::uint16_t* word, const Step& step, int family) {
  switch (step.operand) {
    case 0: instSetOpcode(word, static_cast<InstructionId>(step.value), family); break;
    case 1: instSetOperand1(word, step.value, family); break;
    case 2: instSetOperand2(word, step.value, family); break;
    default: instSetOperand3(word, step.value, family); break;
  }
}

const std::vector<EncodeCase>& encodeCases() {
  // Values are cut silently to field width: a BSF f of 0x1234 keeps 0x34, giving 0x1434, and b = 9
  // keeps 1 at bits 7 to 9, giving 0x1480. Setting an operand the instruction lacks, or one held
  // in the BRANT second word, leaves the word unchanged. Writing an operand can change the decoded
  // id (TRIS 0 becomes OPTION, ADDFSR with f = 3 becomes ADDULNK). An opcode keeps operand fields
  // and high bits, but BRANT NOP clears everything.
  static const std::vector<EncodeCase> cases = {
      {"MOVLW opcode on 0", kVelmo, 0x0000, {opcode(61)}, 0x3000},
      {"MOVLW opcode keeps high, ignored and literal bits", kVelmo, 0xFFFF, {opcode(61)}, 0xF3FF},
      {"TARNO TRIS keeps its field and the high bits", kTarno, 0xFFFF, {opcode(111)}, 0xF00F},
      {"BRANT NOP clears everything", kBrant, 0xFFFF, {opcode(70)}, 0x0000},
      {"BRANT NOP on a literal word", kBrant, 0x1234, {opcode(70)}, 0x0000},
      {"BRANT WORD2 on 0", kBrant, 0x0000, {opcode(113)}, 0xF000},
      {"BSF f cut to 7 bits", kVelmo, 0x1400, {operand(1, 0x1234)}, 0x1434},
      {"BSF b cut to 3 bits", kVelmo, 0x1400, {operand(2, 9)}, 0x1480},
      {"BSF f then b", kVelmo, 0x1400, {operand(1, 0x0A), operand(2, 3)}, 0x158A},
      {"RETLW data byte", kVelmo, 0x0000, {opcode(79), operand(1, 0x41)}, 0x3441},
      {"MOVWF register", kVelmo, 0x0000, {opcode(65), operand(1, 0x0A)}, 0x008A},
      {"BRANT BRA offset -1", kBrant, 0xD000, {operand(1, 0xFFFFFFFF)}, 0xD7FF},
      {"BRANT CALL low byte only", kBrant, 0xEC00, {operand(1, 0x1234)}, 0xEC34},
      {"BRANT WORD2 12 bits", kBrant, 0xF000, {operand(1, 0x12345)}, 0xF345},
      {"MOVLW has no operand 2", kVelmo, 0x3055, {operand(2, 0xFF)}, 0x3055},
      {"VELMO ADDWF has no operand 3", kVelmo, 0x0755, {operand(3, 0xFF)}, 0x0755},
      {"TARNO ADDWF has no operand 3", kTarno, 0x1C5, {operand(3, 0xFF)}, 0x1C5},
      {"BRANT ADDWF access bit set", kBrant, 0x2455, {operand(3, 1)}, 0x2555},
      {"BRANT ADDWF access bit cut to 0", kBrant, 0x2455, {operand(3, 2)}, 0x2455},
      {"QUISP TABLRD register", kQuisp, 0xA800, {operand(3, 0x1FF)}, 0xA8FF},
      {"WELKO MOVI_OP mode", kWelko, 0x0010, {operand(3, 7)}, 0x0013},
      {"WELKO MOVI_OFF offset", kWelko, 0x3F00, {operand(3, 0x7F)}, 0x3F3F},
      {"WELKO MOVLB 31", kWelko, 0x0020, {operand(1, 0x1F)}, 0x003F},
      {"WELKO MOVLB 32 cut to 0", kWelko, 0x0020, {operand(1, 0x20)}, 0x0020},
      {"WELKO ADDWFC f and d", kWelko, 0x3D00, {operand(1, 0x55), operand(2, 1)}, 0x3DD5},
      {"VELMO high bits survive operand insertion", kVelmo, 0xF055, {operand(1, 0xAA)}, 0xF0AA},
      {"VELMO TRIS 0 becomes OPTION", kVelmo, 0x0060, {operand(1, 2)}, 0x0062},
      {"BRANT ADDFSR f = 3 becomes ADDULNK", kBrant, 0xE805, {operand(1, 3)}, 0xE8C5},
      {"NOP has no operands", kVelmo, 0x0000, {operand(1, 0xFF), operand(2, 1), operand(3, 1)}, 0x0000},
      {"BRANT MOVFF destination is in the second word", kBrant, 0xC123, {operand(2, 0x456)}, 0xC123},
      {"BRANT GOTO upper bits are in the second word", kBrant, 0xEF00, {operand(2, 0x456)}, 0xEF00},
      {"BRANT LFSR f and high literal", kBrant, 0xEE00, {operand(1, 2), operand(2, 0xABC)}, 0xEE2C},
      {"QUISP MOVLR into bits 4-7", kQuisp, 0x0000, {opcode(60), operand(1, 0x15)}, 0xBA50},
      {"QUISP MOVLB", kQuisp, 0x0000, {opcode(58), operand(1, 0x15)}, 0xB805},
      {"QUISP MOVLW", kQuisp, 0x0000, {opcode(61), operand(1, 0x1AB)}, 0xB0AB},
      {"QUISP MOVWF", kQuisp, 0x0000, {opcode(65), operand(1, 0x1AB)}, 0x01AB},
      {"TARNO BCF f and b", kTarno, 0x000, {opcode(10), operand(1, 0x3F), operand(2, 0xA)}, 0x45F},
      {"TARNO BSF", kTarno, 0x000, {opcode(19)}, 0x500},
      {"TARNO RETLW", kTarno, 0x000, {opcode(79), operand(1, 0x1FF)}, 0x8FF},
      {"WELKO BCF f and b", kWelko, 0x0000, {opcode(10), operand(1, 0x85), operand(2, 6)}, 0x1305},
      {"WELKO RETLW", kWelko, 0x0000, {opcode(79), operand(1, 0x7F)}, 0x347F},
      {"WELKO BRA offset -1", kWelko, 0x0000, {opcode(17), operand(1, 0xFFFFFFFF)}, 0x33FF},
      {"WELKO MOVWF", kWelko, 0x0000, {opcode(65), operand(1, 0x7F)}, 0x00FF},
      {"opcode keeps operand fields", kVelmo, 0x0785, {opcode(35)}, 0x0385},
      {"MOVLW ignored bits survive operand insertion", kVelmo, 0x3355, {operand(1, 0xAA)}, 0x33AA},
      {"CLRW opcode keeps its ignored bits", kVelmo, 0x007F, {opcode(27)}, 0x017F},
      {"QUISP MOVLR ignored bits survive", kQuisp, 0xBB0F, {operand(1, 0xA)}, 0xBBAF},
      {"TARNO high bits survive", kTarno, 0xA000, {opcode(61), operand(1, 0x3C)}, 0xAC3C},
  };
  return cases;
}

}  // namespace

TEST(InstEncode, EdgeSequences) {
  // Each case starts from its own start word, and the steps build on one another.
  for (const EncodeCase& c : encodeCases()) {
    std::uint16_t word = c.start;
    for (const Step& step : c.steps) apply(&word, step, c.family);
    EXPECT_EQ(word, c.expected) << c.what << ": got 0x" << std::hex << word;
  }
}

TEST(InstEncode, CallerRelyOnTheseOpcodes) {
  // The base word each id produces on a zero word, for example BSF as 0x1400 in VELMO and 0x500 in
  // TARNO.
  const struct { int family; InstructionId id; std::uint16_t word; } cases[] = {
      {kVelmo, 10, 0x1000}, {kVelmo, 19, 0x1400}, {kVelmo, 61, 0x3000}, {kVelmo, 65, 0x0080},
      {kWelko, 10, 0x1000}, {kWelko, 19, 0x1400}, {kWelko, 61, 0x3000}, {kWelko, 65, 0x0080},
      {kTarno, 10, 0x400},  {kTarno, 19, 0x500},  {kQuisp, 58, 0xB800}, {kQuisp, 60, 0xBA00},
      {kQuisp, 61, 0xB000}, {kQuisp, 65, 0x0100}, {kVelmo, 79, 0x3400}, {kTarno, 79, 0x800},
      {kWelko, 79, 0x3400},
  };
  for (const auto& c : cases) {
    std::uint16_t word = 0;
    instSetOpcode(&word, c.id, c.family);
    EXPECT_EQ(word, c.word) << "family " << c.family << " " << instMnemonic(c.id);
  }
}

TEST(InstEncode, HighBitsNeverChange) {
  // Every opcode and every operand value on a word with all high bits set.
  for (int family : {kVelmo, kTarno, kWelko}) {
    // The bits above the family's width are 0xC000 for VELMO and WELKO and 0xF000 for TARNO. BRANT
    // and QUISP are left out because their 16-bit words have no such bits.
    const auto high = static_cast<std::uint16_t>(~widthMask(family));
    // The loop stops at 115 because BANKSEL and PAGESEL (116, 117) break the contract in every
    // family.
    for (int id = 1; id <= 115; ++id) {
      int found = 0;
      // Ids for which instFromMnemonic returns 0 in this family are skipped before instSetOpcode,
      // which ends the process on ids outside the family.
      if (instFromMnemonic(instMnemonic(id), &found, family, 1) == 0) continue;
      std::uint16_t word = 0xFFFF;
      instSetOpcode(&word, id, family);
      EXPECT_EQ(word & high, high);
      std::uint16_t clean = high;
      instSetOpcode(&clean, id, family);
      // Operand setters end the process on a word that is no instruction, so only opcodes that
      // yield a legal word on their own get their operands written.
      if (!instIsLegal(clean, family, 1)) continue;
      // The values 0, all ones and alternating bits try both empty and overflowing operands
      // against every field.
      for (std::uint32_t value : {0u, 0xFFFFFFFFu, 0x5555u}) {
        std::uint16_t w = clean;
        instSetOperand1(&w, value, family);
        instSetOperand2(&w, value, family);
        instSetOperand3(&w, value, family);
        EXPECT_EQ(w & high, high) << instMnemonic(id);
      }
    }
  }
}

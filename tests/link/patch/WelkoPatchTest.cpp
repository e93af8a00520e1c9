// The WELKO patcher: words worked out from the enhanced 14-bit encodings
// (BCF 0x05,b = 0x1005 | b<<7, BSF 0x05,b = 0x1405 | b<<7). Addresses in
// code and romdata sections carry bit 15. XT5F32 has 32 banks, XT5880 8,
// XT5220 2.
#include <gtest/gtest.h>

#include "PatchBench.h"

namespace {

using patchtest::PatchBench;
using patchtest::PatchRow;

// Shared text for the rows whose types the WELKO patcher rejects, such as BANKSEL, PAGESEL,
// CONDBRA and type 0.
const std::string kUnsupported = "unsupported relocation type.";
// Message for BRA rows whose target is out of reach. At word 0x100 the rows accept targets 0x0001
// to 0x0200, an offset of -256 to 255 from the next word, stored in 9 bits, so target 0x0100 gives
// -1 and 0x33FF.
const std::string kOutOfRange = "Symbol 'target' out of range of relative branch instruction.";

// Section 1 of the file is code, 2 udata, 3 romdata, 4 has no type in the
// link's tables.
class WelkoPatcher : public ::testing::Test {
 protected:
  // Section numbers 1 to 3 get names and types, 4 a name only and 9 nothing. The HIGH and ALL rows
  // then show that only code and romdata symbols carry bit 15: HIGH of 0x0123 gives 0x3081 there
  // and 0x3001 for the rest.
  void SetUp() override {
    bench.cFile.cScnNum = {{1, ".code"}, {2, ".udata"}, {3, ".rom"}, {4, ".gone"}};
    bench.cSections.setType(".code", Coff::code);
    bench.cSections.setType(".udata", Coff::udata);
    bench.cSections.setType(".rom", Coff::romdata);
  }
  // Each TEST_F run builds a fresh fixture, so SetUp's section table is in place before the rows
  // run.
  PatchBench bench;
};

// Rows past the message add a load start, the relocation's byte offset, the symbol name and its
// section number. In the later-contribution row byte 2 is word 1 past load start 0x180, so the
// next word is 0x182 and target 0x101 gives -0x81, 0x17F in 9 bits, 0x337F. MOVLB takes 0x0A20 >>
// 7 = 20 and MOVLP 0x1234 >> 8 = 0x12. IBANKSEL writes four words on 32 banks, two on 8 and none
// on 2.
const std::vector<PatchRow> kRows = {
    {"CALL", "XT5F32", 1, 0x0FFF, 0, {0x2000}, {0x27FF}},
    {"GOTO", "XT5F32", 2, 0x0123, 0, {0x2800}, {0x2923}},
    {"HIGH of a code label", "XT5F32", 3, 0x0123, 0, {0x3000}, {0x3081}, "", 0, 0, "label", 1},
    {"HIGH of a romdata label", "XT5F32", 3, 0x0123, 0, {0x3000}, {0x3081}, "", 0, 0, "label", 3},
    {"HIGH of a variable", "XT5F32", 3, 0x0123, 0, {0x3000}, {0x3001}, "", 0, 0, "var", 2},
    {"HIGH of an absolute symbol", "XT5F32", 3, 0x0123, 0, {0x3000}, {0x3001}, "", 0, 0, "abs", -1},
    {"HIGH, section without a type", "XT5F32", 3, 0x0123, 0, {0x3000}, {0x3001}, "", 0, 0, "x", 4},
    {"HIGH, unknown section number", "XT5F32", 3, 0x0123, 0, {0x3000}, {0x3001}, "", 0, 0, "x", 9},
    {"LOW", "XT5F32", 4, 0x0123, 0, {0x3000}, {0x3023}, "", 0, 0, "label", 1},
    {"ALL of a code label", "XT5F32", 8, 0x0123, 0, {0}, {0x8123}, "", 0, 0, "label", 1},
    {"ALL of a variable", "XT5F32", 8, 0x0123, 0, {0}, {0x0123}, "", 0, 0, "var", 2},
    {"F", "XT5F32", 10, 0x0A20, 0, {0x0080}, {0x00A0}},
    {"MOVLB bank 20", "XT5F32", 13, 0x0A20, 0, {0x0020}, {0x0034}},
    {"MOVLP", "XT5F32", 34, 0x1234, 0, {0x3180}, {0x3192}},
    // BRA at word 0x100 (load start 0x100, r_vaddr 0).
    {"BRA to the next word", "XT5F32", 19, 0x0101, 0, {0x3200}, {0x3200}, "", 0x100},
    {"BRA to itself", "XT5F32", 19, 0x0100, 0, {0x3200}, {0x33FF}, "", 0x100},
    {"BRA farthest forward", "XT5F32", 19, 0x0200, 0, {0x3200}, {0x32FF}, "", 0x100},
    {"BRA one past forward", "XT5F32", 19, 0x0201, 0, {0x3200}, {}, kOutOfRange, 0x100},
    {"BRA farthest back", "XT5F32", 19, 0x0001, 0, {0x3200}, {0x3300}, "", 0x100},
    {"BRA one past back", "XT5F32", 19, 0x0000, 0, {0x3200}, {}, kOutOfRange, 0x100},
    {"BRA in a later contribution", "XT5F32", 19, 0x0101, 0, {0x3FFF, 0x3200},
     {0x3FFF, 0x337F}, "", 0x180, 2},
    {"IBANKSEL, 32 banks", "XT5F32", 9, 0x0B80, 0, {0, 0, 0, 0, 0x1111},
     {0x1405, 0x1485, 0x1105, 0x1585, 0x1111}},
    {"IBANKSEL, 8 banks", "XT5880", 9, 0x0B80, 0, {0, 0, 0x2222}, {0x1405, 0x1485, 0x2222}},
    {"IBANKSEL, 2 banks: nothing", "XT5220", 9, 0x0B80, 0, {0x1111}, {0x1111}},
    {"IBANKSEL, 32 banks, room for three words", "XT5F32", 9, 0x0B80, 0, {0x1111, 0x2222, 0x3333},
     {}, "relocation at byte offset 6 lies outside the section's 6 bytes of data."},
    {"BANKSEL", "XT5F32", 6, 0, 0, {0x1111}, {}, kUnsupported},
    {"PAGESEL", "XT5F32", 7, 0, 0, {0x1111}, {}, kUnsupported},
    {"CONDBRA", "XT5F32", 20, 0, 0, {0x1111}, {}, kUnsupported},
    {"TRIS_4BIT", "XT5F32", 33, 0, 0, {0x1111}, {}, kUnsupported},
    {"STKEVENT", "XT5F32", 35, 0, 0, {0x1111}, {}, kUnsupported},
    {"type 0", "XT5F32", 0, 0, 0, {0x1111}, {}, kUnsupported},
};

// Every row runs through the fixture's bench, so all share the section table from SetUp.
TEST_F(WelkoPatcher, EveryRule) {
  for (const PatchRow& row : kRows) bench.check(Linker::doPatchWELKO, row);
}

}  // namespace

// The BRANT patcher: fields of the 16-bit words (byte addresses, so a CALL
// holds the word address V/2 in two parts), the relative branches, MOVFF
// destinations, the access bit, section sizes and ends, and the stack-
// analysis records of types 35-38.
#include <gtest/gtest.h>

#include "PatchBench.h"
#include "StackReport.h"

namespace {

using patchtest::PatchBench;
using patchtest::PatchRow;

// The two alignment messages differ only in "can not" and "cannot"; call/goto rows expect the
// first and branch rows the second, and both are compared exactly.
const std::string kUnsupported = "unsupported relocation type.";
const std::string kCallAlign =
    "Symbol 'target' is not word-aligned.\nIt can not be used as the target of a call or goto "
    "instruction.";
const std::string kBranchAlign =
    "Symbol 'target' is not word-aligned.\nIt cannot be used as the target of a call or goto "
    "instruction.";
const std::string kOutOfRange = "Symbol 'target' out of range of relative branch instruction.";

class BrantPatcher : public ::testing::Test {
 protected:
  // Sizes used by the SCNSZ and SCNEND rows, and the two access banks used by the ACCESS rows.
  void SetUp() override {
    bench.cSections.setSize("data", 0x1234);
    bench.cSections.setSize("big", 0x123456);
    bench.cSections.setSize("tbl", 0x10);
    bench.cAccessBanks = {patchtest::accessBank("gpr", 0x000, 0x05F),
                          patchtest::accessBank("sfr", 0xF60, 0xFFF)};
    // Stack records are cleared before and after each test so that one test's records are never
    // seen by another.
    resetStackRecords();
  }
  void TearDown() override { resetStackRecords(); }
  PatchBench bench;
};

const std::vector<PatchRow> kFieldRows = {
    {"CALL: bits 1-8 into the first word", "XT4420", 1, 0x1234, 0, {0xEC00}, {0xEC1A}},
    {"CALL2: bits 9-20 into the second word", "XT4420", 14, 0x1234, 0, {0xF000}, {0xF009}},
    {"CALL to an odd address", "XT4420", 1, 0x1235, 0, {0xEC00}, {}, kCallAlign},
    {"GOTO", "XT4420", 2, 0x0100, 0, {0xEF00}, {0xEF80}},
    {"GOTO to an odd address", "XT4420", 2, 0x0101, 0, {0xEF00}, {}, kCallAlign},
    {"CALL to a section symbol shows no dot", "XT4420", 1, 0x0001, 0, {0xEC00}, {},
     "Symbol 'odd' is not word-aligned.\nIt can not be used as the target of a call or goto "
     "instruction.", 0, 0, ".odd"},
    {"HIGH", "XT4420", 3, 0x1234, 0, {0x0E00}, {0x0E12}},
    {"LOW", "XT4420", 4, 0x1234, 0, {0x0E00}, {0x0E34}},
    {"UPPER", "XT4420", 21, 0x123456, 0, {0x0E00}, {0x0E12}},
    {"BANKSEL writes the bank", "XT4420", 6, 0x0325, 0, {0x0100}, {0x0103}},
    {"IBANKSEL writes the bank", "XT4420", 9, 0x0325, 0, {0x0100}, {0x0103}},
    {"MOVLB writes the bank", "XT4420", 13, 0x0325, 0, {0x0100}, {0x0103}},
    {"ALL", "XT4420", 8, 0xBEEF, 0, {0}, {0xBEEF}},
    {"F", "XT4420", 10, 0x0325, 0, {0x6E00}, {0x6E25}},
    {"FF1", "XT4420", 15, 0x0ABC, 0, {0xC000}, {0xCABC}},
    {"FF2", "XT4420", 16, 0x0FFC, 0, {0xF000}, {0xFFFC}},
    {"FF2 into PCL", "XT4420", 16, 0x0FF9, 0, {0xF000}, {},
     "PCL cannot be used as the destination of a MOVFF or MOVSF instruction."},
    {"FF2 into TOSL", "XT4420", 16, 0x0FFD, 0, {0xF000}, {},
     "TOSL cannot be used as the destination of a MOVFF or MOVSF instruction."},
    {"FF2 into TOSH", "XT4420", 16, 0x0FFE, 0, {0xF000}, {},
     "TOSH cannot be used as the destination of a MOVFF or MOVSF instruction."},
    {"FF2 into TOSU", "XT4420", 16, 0x0FFF, 0, {0xF000}, {},
     "TOSU cannot be used as the destination of a MOVFF or MOVSF instruction."},
    {"LFSR1", "XT4420", 17, 0x0ABC, 0, {0xEE00}, {0xEE0A}},
    {"LFSR2", "XT4420", 18, 0x0ABC, 0, {0xF000}, {0xF0BC}},
    // Unconditional branch at P 0x1000.
    {"BRA farthest forward", "XT4420", 19, 0x1800, 0, {0xD000}, {0xD3FF}, "", 0x1000},
    {"BRA one word past forward", "XT4420", 19, 0x1802, 0, {0xD000}, {}, kOutOfRange, 0x1000},
    {"BRA farthest back", "XT4420", 19, 0x0802, 0, {0xD000}, {0xD400}, "", 0x1000},
    {"BRA one word past back", "XT4420", 19, 0x0800, 0, {0xD000}, {}, kOutOfRange, 0x1000},
    {"BRA to the next word", "XT4420", 19, 0x1002, 0, {0xD000}, {0xD000}, "", 0x1000},
    {"BRA to itself", "XT4420", 19, 0x1000, 0, {0xD000}, {0xD7FF}, "", 0x1000},
    {"BRA to an odd address", "XT4420", 19, 0x1003, 0, {0xD000}, {}, kBranchAlign, 0x1000},
    {"BRA range before alignment", "XT4420", 19, 0x1803, 0, {0xD000}, {}, kOutOfRange, 0x1000},
    {"BRA place is load start plus r_vaddr", "XT4420", 19, 0x1002, 0, {0xFFFF, 0xD000},
     {0xFFFF, 0xD7FF}, "", 0x1000, 2},
    // Conditional branch at P 0x1000.
    {"CONDBRA to the next word", "XT4420", 20, 0x1002, 0, {0xE000}, {0xE000}, "", 0x1000},
    {"CONDBRA to itself", "XT4420", 20, 0x1000, 0, {0xE000}, {0xE0FF}, "", 0x1000},
    {"CONDBRA farthest forward", "XT4420", 20, 0x1100, 0, {0xE000}, {0xE07F}, "", 0x1000},
    {"CONDBRA past forward", "XT4420", 20, 0x1102, 0, {0xE000}, {}, kOutOfRange, 0x1000},
    {"CONDBRA farthest back", "XT4420", 20, 0x0F02, 0, {0xE000}, {0xE080}, "", 0x1000},
    {"CONDBRA past back", "XT4420", 20, 0x0F00, 0, {0xE000}, {}, kOutOfRange, 0x1000},
    {"CONDBRA to an odd address", "XT4420", 20, 0x1011, 0, {0xE000}, {}, kBranchAlign, 0x1000},
    // Access bit (bit 8): banks 0x000-0x05F and 0xF60-0xFFF.
    {"ACCESS last address of a bank", "XT4420", 22, 0x005F, 0, {0x6F25}, {0x6E25}},
    {"ACCESS one past a bank", "XT4420", 22, 0x0060, 0, {0x6E25}, {0x6F25}},
    {"ACCESS second bank", "XT4420", 22, 0x0F60, 0, {0x6F25}, {0x6E25}},
    // Section size S (from the table) and end n_value + S - 1.
    {"SCNSZ_LOW", "XT4420", 25, 0, 0, {0x0E00}, {0x0E34}, "", 0, 0, ".data"},
    {"SCNSZ_HIGH", "XT4420", 26, 0, 0, {0x0E00}, {0x0E12}, "", 0, 0, ".data"},
    {"SCNSZ_UPPER", "XT4420", 27, 0, 0, {0x0E00}, {0x0E12}, "", 0, 0, ".big"},
    {"SCNSZ_LOW with an addend", "XT4420", 25, 0, 2, {0x0E00}, {0x0E36}, "", 0, 0, ".data"},
    {"SCNSZ_LOW of no section", "XT4420", 25, 0, 0, {0x0E00}, {0x0E00}, "", 0, 0, ".none"},
    {"SCNEND_LOW", "XT4420", 28, 0x0200, 0, {0x0E00}, {0x0E0F}, "", 0, 0, ".tbl"},
    {"SCNEND_HIGH", "XT4420", 29, 0x0200, 0, {0x0E00}, {0x0E02}, "", 0, 0, ".tbl"},
    {"SCNEND_UPPER", "XT4420", 30, 0x0200, 0, {0x0E00}, {0x0E00}, "", 0, 0, ".tbl"},
    {"SCNEND_LFSR1", "XT4420", 31, 0x0200, 0, {0xEE00}, {0xEE02}, "", 0, 0, ".tbl"},
    {"SCNEND_LFSR2", "XT4420", 32, 0x0200, 0, {0xF000}, {0xF00F}, "", 0, 0, ".tbl"},
    {"SCNSZ_LOW of a plain symbol", "XT4420", 25, 0, 0, {0x0E00}, {},
     "Symbol 'tbl' is not a section symbol: it gives no section size or end.", 0, 0, "tbl"},
    {"SCNEND_LFSR2 of a plain symbol", "XT4420", 32, 0, 0, {0x0E00}, {},
     "Symbol 'tbl' is not a section symbol: it gives no section size or end.", 0, 0, "tbl"},
    // Types of other families.
    {"type 0", "XT4420", 0, 0, 0, {0x1111}, {}, kUnsupported},
    {"P", "XT4420", 5, 0, 0, {0x1111}, {}, kUnsupported},
    {"PAGESEL", "XT4420", 7, 0, 0, {0x1111}, {}, kUnsupported},
    {"TRIS", "XT4420", 11, 0, 0, {0x1111}, {}, kUnsupported},
    {"MOVLR", "XT4420", 12, 0, 0, {0x1111}, {}, kUnsupported},
    {"PAGESEL_WREG", "XT4420", 23, 0, 0, {0x1111}, {}, kUnsupported},
    {"PAGESEL_BITS", "XT4420", 24, 0, 0, {0x1111}, {}, kUnsupported},
    {"TRIS_4BIT", "XT4420", 33, 0, 0, {0x1111}, {}, kUnsupported},
    {"MOVLP", "XT4420", 34, 0, 0, {0x1111}, {}, kUnsupported},
    {"past the table", "XT4420", 39, 0, 0, {0x1111}, {}, kUnsupported},
    {"LOW past the data", "XT4420", 4, 0x12, 0, {0x1111}, {},
     "relocation at byte offset 2 lies outside the section's 2 bytes of data.", 0, 2},
};

// Field types must leave no stack records.
TEST_F(BrantPatcher, EveryFieldRule) {
  for (const PatchRow& row : kFieldRows) bench.check(Linker::doPatchBRANT, row);
  EXPECT_TRUE(stackRecords().empty());
}

// With no access banks no address is in one, so even 0x0000 sets the bit.
TEST_F(BrantPatcher, AccessBitWithoutAccessBanks) {
  bench.cAccessBanks.clear();
  bench.check(Linker::doPatchBRANT,
              {"no ACCESSBANK", "XT4420", 22, 0x0000, 0, {0x6E25}, {0x6F25}});
}

// What a stack record holds, as one comparable text.
std::string describe(const StackRecord& r) {
  return r.kind + " address=" + std::to_string(r.address) + " line=" + std::to_string(r.line) +
         " order=" + std::to_string(r.order) + " file=" + r.file + " name=" + r.name +
         " storage=" + r.storage + " adjust=" + std::to_string(r.adjust) +
         " target=" + std::to_string(r.target) + " callee=" + r.callee +
         " callOffset=" + std::to_string(r.callOffset);
}

TEST_F(BrantPatcher, StackEventsBecomeRecordsAndWriteNothing) {
  ASSERT_TRUE(patchtest::loadPart("XT4420"));
  bench.cFile.cName = "main.o";
  bench.cAddrLineNum = {{0x104, 12}, {0x300, 40}};
  bench.cAddrSymName = {{0x104, "_main"}};
  const std::vector<std::uint16_t> words = {0x1111, 0x2222};
  struct Event {
    std::uint32_t symndx;
    std::int16_t offset;
    std::uint16_t type;
    std::string symbol;
    std::uint32_t value;
  };
  // Each at r_vaddr 4 in a contribution loaded at 0x100: P = 0x104.
  const std::vector<Event> events = {
      {0, -4, 35, "ignored", 0},          // stack adjustment
      {0, 0, 37, "x", 0},                 // function start
      {1, 2, 35, ".callee", 0x500},       // call, dot dropped
      {1, 0, 38, "loop", 0x300},          // branch and its label
      {1, 0, 36, "x", 0},                 // function end
  };
  for (const Event& event : events) {
    // Gives the bench symbol this event's name and value; .callee's leading dot is dropped in the
    // record.
    bench.setSymbol(event.symbol, event.value);
    // Index 1 and 0 name the same one symbol of the bench; only r_symndx 0
    // makes an adjustment.
    bench.cFile.cSymTbl.push_back(bench.cFile.cSymTbl.front());
    // Adds one aux kind for the pushed symbol entry, keeping the aux-kind list the same length as
    // the symbol table.
    bench.cFile.cAuxKind.push_back(AuxNone);
    const auto result =
        bench.run(Linker::doPatchBRANT, CoffReloc{4, event.symndx, event.offset, event.type},
                  words, 0x100);
    EXPECT_TRUE(result.applied) << result.error;
    EXPECT_EQ(result.words, words);
  }
  const std::vector<std::string> expected = {
      ".stkadj address=260 line=12 order=4 file= name= storage= adjust=-4 target=0 callee= "
      "callOffset=0",
      ".bf address=260 line=12 order=2 file=main.o name=_main storage=visibility adjust=0 "
      "target=0 callee= callOffset=0",
      ".call address=260 line=12 order=6 file= name= storage= adjust=0 target=0 callee=callee "
      "callOffset=2",
      ".branch address=260 line=12 order=5 file= name= storage= adjust=0 target=768 callee= "
      "callOffset=0",
      ".label address=768 line=40 order=3 file= name= storage= adjust=0 target=768 callee= "
      "callOffset=0",
      ".ef address=260 line=12 order=7 file= name= storage= adjust=0 target=0 callee= "
      "callOffset=0",
  };
  std::vector<std::string> got;
  for (const StackRecord& record : stackRecords()) got.push_back(describe(record));
  EXPECT_EQ(got, expected);
}

TEST_F(BrantPatcher, FunctionStartWithoutAName) {
  ASSERT_TRUE(patchtest::loadPart("XT4420"));
  bench.cFile.cName = "lib.o";
  const auto result = bench.run(Linker::doPatchBRANT, CoffReloc{0, 0, 0, 37}, {0}, 0x40);
  EXPECT_TRUE(result.applied);
  ASSERT_EQ(stackRecords().size(), 1u);
  EXPECT_EQ(describe(stackRecords().front()),
            ".bf address=64 line=0 order=2 file=lib.o name= storage=visibility adjust=0 target=0 "
            "callee= callOffset=0");
}

}  // namespace

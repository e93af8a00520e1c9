// The error map's memory table and the debug dumps, byte for byte.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "MemTarg.h"
#include "MemTestUtil.h"
#include "TextStream.h"

using memtest::block;

namespace {

// With an alignment of one, allocate puts each section at the next free address with no padding.
constexpr std::uint16_t kAlign1 = 1;

// The headings printAllocations writes before the rows when a header is asked for; the tests
// compare whole strings, so every space counts.
const std::string kHeader =
    "    Memory      Start        End              Section    Address Size(Bytes)\n"
    " ---------  ---------  ---------            ---------  ---------  ---------\n";

// The block's allocation table as text; header chooses whether kHeader leads it.
std::string table(const Memory& memory, bool header) {
  TextStream out;
  memory.printAllocations(out, header);
  return out.str();
}

// The block's debug dump as text, ranges and their loads included.
std::string dump(const Memory& memory) {
  TextStream out;
  memory.print(out);
  return out.str();
}

// The block's name and bounds appear only on its first row, and rows run by address: zeta at 0x20
// before alpha at 0x24, whatever the name order.
TEST(MemoryTable, RowsInAddressOrder) {
  Memory bank = block("gpr0", 0x20, 0x6F);
  bank.allocateAbsolute("zeta", 0x20, 4, false);
  bank.allocateAbsolute("alpha", 0x24, 2, false);
  const std::string rows =
      "      gpr0     0x0020     0x006f                 zeta     0x0020     0x0004\n"
      "                                                alpha     0x0024     0x0002\n"
      "\n";
  EXPECT_EQ(table(bank, true), kHeader + rows);
  EXPECT_EQ(table(bank, false), rows);
}

// A block with nothing allocated still gets one row, with the section columns left as blanks.
TEST(MemoryTable, BlockWithoutAllocations) {
  const Memory bank = block("gpr1", 0xA0, 0xEF);
  EXPECT_EQ(table(bank, false),
            "      gpr1     0x00a0     0x00ef                                           \n"
            "\n");
}

// Only the low 16 bits of each address are printed: 0x10000 shows as 0x0000 and 0x17FFF as 0x7fff.
TEST(MemoryTable, AddressesShowTheirLow16Bits) {
  Memory page = block("page2", 0x10000, 0x17FFF, rom, 16);
  page.allocate("code", 6, false, kAlign1);
  EXPECT_EQ(table(page, false),
            "     page2     0x0000     0x7fff                 code     0x0000     0x0006\n"
            "\n");
}

// A value wider than its column pushes the rest of the row right rather than being cut.
TEST(MemoryTable, LongValuesAreWrittenWhole) {
  Memory bank = block("a_very_long_bank_name", 0, 0xFF);
  bank.allocate("a_section_name_of_more_than_twenty", 3, false, kAlign1);
  EXPECT_EQ(table(bank, false),
            "a_very_long_bank_name     0x0000     0x00ff a_section_name_of_more_than_twenty "
            "    0x0000     0x0003\n"
            "\n");
}

// Each activation record is shown with the whole block: both f1 and f2 show 0x22, just after
// first's two locations, and size 10, not their own offsets.
TEST(MemoryTable, ActivationRecordsShowTheWholeBlock) {
  Memory bank = block("gpr0", 0x20, 0x6F);
  bank.allocateAbsolute("first", 0x20, 2, false);
  bank.allocateActRec({{"f1", 0}, {"f2", 4}}, 10);
  EXPECT_EQ(table(bank, false),
            "      gpr0     0x0020     0x006f                first     0x0020     0x0002\n"
            "                                                   f1     0x0022     0x000a\n"
            "                                                   f2     0x0022     0x000a\n"
            "\n");
}

// b.o's empty load starts at 0x23, right after a.o's three locations 0x20-0x22, and prints no end.
// The free hole starts at pc 0x24.
TEST(MemoryDump, BlockWithLoadedSection) {
  Memory bank = block("gpr0", 0x20, 0x6F);
  bank.allocate("s", 4, false, kAlign1);
  bank.load("a.o", "s", 3);
  bank.load("b.o", "s", 0);
  EXPECT_EQ(dump(bank),
            "Memory: name=gpr0 start=0x00000020 end=0x0000006f type=ram protected=0 reserved=0 "
            "hasFill=0 fill=\n"
            "          ---Allocated Ranges--- \n"
            "          Range:   allocName=s start=0x00000020 size=0x00000004 end=0x00000023 "
            "pc=0x00000023 type=ram isOverlay=0\n"
            "                    Loaded Section: file=a.o start=0x00000020 size=0x00000003 "
            "end=0x00000022\n"
            "                    Loaded Section: file=b.o start=0x00000023 size=0x00000000\n"
            "          ---Unallocated Ranges--- \n"
            "          Range:    actRecs= end=0x0000006f pc=0x00000024 type=ram isOverlay=0\n");
}

// The 6 bytes of records fill locations 0x0-0x2 of the 14-bit page, so the empty overlay lands at
// 0x03. The records are listed f1 before f2 although f2 was given first.
TEST(MemoryDump, FlagsRecordsAndEmptyRanges) {
  Memory page("page0", 0, 0x7FF, rom, true, true, true, "0x3FFF", "", 0);
  page.setWidthBits(14);
  page.allocateActRec({{"f2", 2}, {"f1", 0}}, 6);
  page.allocate("empty", 0, true, kAlign1);
  EXPECT_EQ(dump(page),
            "Memory: name=page0 start=0x00000000 end=0x000007ff type=rom protected=1 reserved=1 "
            "hasFill=1 fill=0x3FFF\n"
            "          ---Allocated Ranges--- \n"
            "          Range:   allocName=empty start=0x00000003 size=0x00000000 pc=0x00000003 "
            "type=rom isOverlay=1\n"
            "          Range:    actRecs=f1, f2 end=0x00000002 pc=0x00000000 type=rom isOverlay=0\n"
            "          Range:    actRecs=f1, f2 end=0x00000002 pc=0x00000000 type=rom isOverlay=0\n"
            "          ---Unallocated Ranges--- \n"
            "          Range:    actRecs= end=0x000007ff pc=0x00000003 type=rom isOverlay=0\n");
}

// A hole of 0x10 locations from 0x40 prints end 0x4f and its pc at its start.
TEST(MemoryDump, RangeOfAHole) {
  TextStream out;
  Range(0x40, 0x10, ram, 8).print(out);
  EXPECT_EQ(out.str(), "Range:    actRecs= end=0x0000004f pc=0x00000040 type=ram isOverlay=0\n");
}

}  // namespace

// Recording the input files' contributions to placed sections.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "MemTarg.h"
#include "MemTestUtil.h"

using memtest::block;

namespace {

// Alignment of one location, so a section is placed right at the start of its hole, as the 0x20
// starts below show.
constexpr std::uint16_t kAlign1 = 1;

// Two files fill a 10-byte non-overlay section end to end: a.o takes 0x20..0x23 and b.o starts at
// 0x20 + 4 = 0x24. Neither the section nor the block reports loadComplete until the loaded bytes
// reach the section size.
TEST(Load, ContributionsLaidEndToEnd) {
  Memory bank = block("b", 0x20, 0x6F);
  bank.allocate(".udata", 10, false, kAlign1);
  bank.load("a.o", ".udata", 4);
  EXPECT_FALSE(bank.getAllocated().at(".udata").loadComplete());
  EXPECT_FALSE(bank.loadComplete());
  bank.load("b.o", ".udata", 6);
  EXPECT_EQ(bank.getLoadStart("a.o", ".udata"), 0x20u);
  EXPECT_EQ(bank.getLoadStart("b.o", ".udata"), 0x24u);
  EXPECT_EQ(bank.getLoadSize("b.o", ".udata"), 6u);
  EXPECT_EQ(bank.getLoadSize("a.o", ".udata"), 4u);
  EXPECT_TRUE(bank.getAllocated().at(".udata").loadComplete());
  EXPECT_TRUE(bank.loadComplete());
  EXPECT_EQ(bank.getAllocated().at(".udata").getLoadedFiles(),
            (std::list<std::string>{"a.o", "b.o"}));
  EXPECT_TRUE(bank.isLoaded("a.o", ".udata"));
  // isLoaded gives false for an unknown file and for a section never allocated, without stopping.
  EXPECT_FALSE(bank.isLoaded("c.o", ".udata"));
  EXPECT_FALSE(bank.isLoaded("a.o", ".other"));
}

// At 14 bits a location holds two bytes, so a load moves the pc by locs(length), the byte count
// halved and rounded up: 6 gives 3, 5 gives 3 because the odd byte takes a whole word, 1 gives 1
// and 0 gives 0.
TEST(Load, WordAddressedPointerAdvancesByLocations) {
  struct Case {
    std::uint32_t length;
    std::uint32_t advance;
  };
  for (const Case c : {Case{6, 3}, Case{5, 3}, Case{1, 1}, Case{0, 0}}) {
    Memory page = block("p", 0x100, 0x1FF, rom, 14);
    page.allocate("code", 20, false, kAlign1);
    page.load("a.o", "code", c.length);
    EXPECT_EQ(page.getAllocated().at("code").getPc(), 0x100u + c.advance) << c.length;
    page.load("b.o", "code", 2);
    EXPECT_EQ(page.getLoadStart("b.o", "code"), 0x100u + c.advance);
  }
}

// Every overlay contribution starts at 0x20 whatever its length, the pc stays there, and the
// section never reports complete, even after a.o filled all 8 bytes.
TEST(Load, OverlayContributionsAllStartAtTheRange) {
  Memory bank = block("b", 0x20, 0x6F);
  bank.allocate("ov", 8, true, kAlign1);
  bank.load("a.o", "ov", 8);
  bank.load("b.o", "ov", 3);
  bank.load("c.o", "ov", 5);
  for (const char* file : {"a.o", "b.o", "c.o"}) {
    EXPECT_EQ(bank.getLoadStart(file, "ov"), 0x20u) << file;
  }
  EXPECT_EQ(bank.getLoadSize("b.o", "ov"), 3u);
  EXPECT_EQ(bank.getLoadSize("c.o", "ov"), 5u);
  EXPECT_FALSE(bank.getAllocated().at("ov").loadComplete());
  EXPECT_EQ(bank.getAllocated().at("ov").getPc(), 0x20u);
}

// The file's load repeats the start and byte length; afterwards the pc is 0x10 + locs(5) = 0x13.
// getSize gives those 3 locations as 6 bytes, while getLoadSize keeps the 5 bytes the file gave.
TEST(Load, AbsoluteContribution) {
  Memory page = block("p", 0, 0xFF, rom, 14);
  page.allocateAbsolute("abs", 0x10, 5, false);  // 3 locations of 2 bytes
  page.load("a.o", "abs", 0x10, 5);
  EXPECT_EQ(page.getLoadSize("a.o", "abs"), 5u);
  EXPECT_EQ(page.getLoadStart("a.o", "abs"), 0x10u);
  const Range& range = page.getAllocated().at("abs");
  EXPECT_TRUE(range.loadComplete());
  EXPECT_EQ(range.getPc(), 0x13u);
  EXPECT_EQ(page.getSize("abs"), 6u);
}

// Each file loads at the fixed start with its own length, 8 and then 4 bytes.
TEST(Load, AbsoluteOverlayTakesOneContributionPerFile) {
  Memory bank = block("b", 0x20, 0x6F);
  bank.allocateAbsolute("ovabs", 0x30, 8, true);
  bank.load("a.o", "ovabs", 0x30, 8);
  bank.load("b.o", "ovabs", 0x30, 4);
  EXPECT_EQ(bank.getLoadStart("a.o", "ovabs"), 0x30u);
  EXPECT_EQ(bank.getLoadStart("b.o", "ovabs"), 0x30u);
  EXPECT_EQ(bank.getLoadSize("a.o", "ovabs"), 8u);
  EXPECT_EQ(bank.getLoadSize("b.o", "ovabs"), 4u);
  EXPECT_FALSE(bank.getAllocated().at("ovabs").loadComplete());
}

// A zero-length section is complete after its first load, yet another zero-length load is still
// taken at 0x20; a zero-length overlay never reports complete.
TEST(Load, ZeroLengthSection) {
  Memory bank = block("b", 0x20, 0x6F);
  bank.allocate("empty", 0, false, kAlign1);
  bank.load("a.o", "empty", 0);
  EXPECT_TRUE(bank.getAllocated().at("empty").loadComplete());
  bank.load("b.o", "empty", 0);
  EXPECT_EQ(bank.getLoadStart("b.o", "empty"), 0x20u);

  bank.allocate("emptyOverlay", 0, true, kAlign1);
  bank.load("a.o", "emptyOverlay", 0);
  EXPECT_FALSE(bank.getAllocated().at("emptyOverlay").loadComplete());
}

// Records share one block of 10 locations, each at its offset: f1 at 0x20 + 0, f2 at 0x20 + 4. A
// record's size is the whole block, and its load starts at its own address.
TEST(Load, ActivationRecordAddresses) {
  Memory bank = block("b", 0x20, 0x6F);
  bank.allocateActRec({{"f1", 0}, {"f2", 4}}, 10);
  EXPECT_EQ(bank.getAddress("f1"), 0x20u);
  EXPECT_EQ(bank.getAddress("f2"), 0x24u);
  EXPECT_EQ(bank.getSize("f2"), 10u);
  bank.load("a.o", "f2", 6);
  EXPECT_EQ(bank.getLoadStart("a.o", "f2"), 0x24u);
  EXPECT_FALSE(bank.isLoaded("a.o", "f1"));  // each record has its own copy
  bank.load("a.o", "f1", 4);
  EXPECT_EQ(bank.getLoadStart("a.o", "f1"), 0x20u);
  // Looking up an offset adds no record.
  EXPECT_EQ(bank.getAllocated().at("f1").getActRecs().size(), 2u);
}

// Each patterned failure message carries the assert's condition text, so these patterns must
// follow its exact spelling and spacing.
TEST(LoadDeathTest, BrokenPreconditionsStopWithTheirCondition) {
  Memory bank = block("b", 0x20, 0x6F);
  bank.allocate("s", 4, false, kAlign1);
  EXPECT_DEATH(bank.load("a.o", "none", 1), "Assertion failed: isAllocated \\(secName\\)");
  // The section ends at 0x23; 5 bytes would move the pc to 0x25, past end + 1.
  EXPECT_DEATH(bank.load("a.o", "s", 5), "Assertion failed: newPc <= \\(getEnd \\(\\) \\+ 1\\)");
  bank.load("a.o", "s", 2);
  EXPECT_DEATH(bank.load("a.o", "s", 2), "Assertion failed: !isLoaded \\(file, secName\\)");
  EXPECT_DEATH(bank.getLoadStart("z.o", "s"), "Assertion failed: isLoaded \\(file, secName\\)");
  EXPECT_DEATH(bank.getLoadSize("z.o", "s"), "Assertion failed: isLoaded \\(file, secName\\)");
  EXPECT_DEATH(bank.getAddress("none"), "Assertion failed: isAllocated \\(secName\\)");
  bank.load("b.o", "s", 2);
  // a.o and b.o loaded 2 + 2 bytes, filling the section, so any further non-zero part stops.
  EXPECT_DEATH(bank.load("c.o", "s", 1), "Assertion failed: !loadComplete \\(\\)");
  bank.load("c.o", "s", 0);  // a zero-length part is still accepted

  Memory page = block("p", 0, 0xFF, rom, 14);
  page.allocateAbsolute("abs", 0x10, 5, false);
  // 7 bytes need locs(7) = 4 locations but the section holds 3; any start other than the allocated
  // 0x10 is refused too.
  EXPECT_DEATH(page.load("a.o", "abs", 0x10, 7), "Assertion failed: locs \\(length\\) == cSize");
  EXPECT_DEATH(page.load("a.o", "abs", 0x11, 5), "Assertion failed: start == cStart");
  Range hole(0, 4, ram, 8);
  // A Range built directly is a hole that was never allocated, so it takes no load.
  EXPECT_DEATH(hole.load("a.o", 1), "Assertion failed: isAllocated \\(\\)");
  EXPECT_DEATH(hole.getLoadSize("a.o"), "Assertion failed: isLoaded \\(file\\)");
}

}  // namespace

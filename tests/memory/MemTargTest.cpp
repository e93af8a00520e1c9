// Memory blocks, ranges, fit rules and the three placements.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "MemTarg.h"
#include "MemTestUtil.h"

using memtest::block;
using memtest::Hole;
using memtest::holes;

namespace {

// Alignments in locations; the uint16_t type selects the canFit(length, alignment) overload over
// canFit(start, length).
constexpr std::uint16_t kAlign1 = 1;
constexpr std::uint16_t kAlign2 = 2;

TEST(MemoryBlock, ConstructorsSetEveryField) {
  // End is inclusive, so the length is 0x7FF - 0x10 + 1 = 0x7F0.
  const Memory page("page0", 0x10, 0x7FF, rom, true, true, true, "0x3FFF", "linear0", 0x2000);
  EXPECT_EQ(page.getName(), "page0");
  EXPECT_EQ(page.getStart(), 0x10u);
  EXPECT_EQ(page.getEnd(), 0x7FFu);
  EXPECT_EQ(page.getLength(), 0x7F0u);
  EXPECT_EQ(page.getType(), rom);
  EXPECT_TRUE(page.isProtected());
  EXPECT_TRUE(page.isReserved());
  EXPECT_TRUE(page.hasFill());
  EXPECT_EQ(page.getFill(), "0x3FFF");
  EXPECT_EQ(page.getShadowMemory(), "linear0");
  EXPECT_EQ(page.getShadowOffset(), 0x2000u);
  EXPECT_TRUE(page.getAllocated().empty());
  ASSERT_EQ(page.getUnallocated().size(), 1u);
  EXPECT_EQ(page.getUnallocated().front().getWidthBits(), 0);  // until the linker sets it
  // One hole spans the whole block, 0x7F0 locations from 0x10.
  EXPECT_EQ(holes(page), (std::vector<Hole>{{0x10, 0x7F0}}));

  // This shorter form gives a RAM block with no fill and no shadow, and it starts with no hole at
  // all.
  const Memory linear("linear0", 0x2000, 0x29AF, true, false);
  EXPECT_EQ(linear.getType(), ram);
  EXPECT_TRUE(linear.isProtected());
  EXPECT_FALSE(linear.hasFill());
  EXPECT_EQ(linear.getShadowMemory(), "");
  EXPECT_TRUE(linear.getUnallocated().empty());

  // The default block is unnamed RAM with one hole of one location at 0.
  const Memory empty;
  EXPECT_EQ(empty.getName(), "");
  EXPECT_EQ(empty.getType(), ram);
  EXPECT_EQ(holes(empty), (std::vector<Hole>{{0, 1}}));

  // A default Range is 8 bits wide, RAM and of size 0.
  const Range range;
  EXPECT_EQ(range.getWidthBits(), 8);
  EXPECT_EQ(range.getType(), ram);
  EXPECT_EQ(range.getSize(), 0u);
  // Arguments are start, size in locations, type and width; the pc starts at the start and the end
  // is 0x40 + 0x10 - 1 = 0x4F.
  const Range hole(0x40, 0x10, rom, 14);
  EXPECT_EQ(hole.getPc(), 0x40u);
  EXPECT_EQ(hole.getEnd(), 0x4Fu);
  EXPECT_FALSE(hole.isAllocated());
}

// Since the end is inclusive, start equal to end is one location, not an empty block.
TEST(MemoryBlock, StartEqualEndIsOneLocation) {
  const Memory one = block("b", 0x55, 0x55);
  EXPECT_EQ(one.getLength(), 1u);
  EXPECT_EQ(holes(one), (std::vector<Hole>{{0x55, 1}}));
}

// Inclusive ends mean that sharing a single address overlaps while adjacent ranges do not; each
// case is checked in both directions, and the last reaches the top of the address space without
// wrapping.
TEST(MemoryBlock, OverlapTable) {
  struct Case {
    std::uint32_t s1, e1, s2, e2;
    bool overlaps;
  };
  const Case cases[] = {
      {0x00, 0x7F, 0x7F, 0xFF, true},    // share the boundary address
      {0x00, 0x7F, 0x80, 0xFF, false},   // touch without sharing
      {0x10, 0x20, 0x00, 0xFF, true},    // inside
      {0x100, 0x1FF, 0x00, 0xFF, false}, // before
      {0x00, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, true},
  };
  for (const Case& c : cases) {
    const Memory a = block("a", c.s1, c.e1);
    const Memory b = block("b", c.s2, c.e2);
    EXPECT_EQ(a.overlaps(b), c.overlaps) << c.s1 << "-" << c.e1 << " / " << c.s2 << "-" << c.e2;
    EXPECT_EQ(b.overlaps(a), c.overlaps);
  }
}

// Widths 12, 14 and 16 take two bytes per location and 8 takes one, so locs rounds bytes up to
// whole locations: 14 bits, 5 bytes gives 3. At 14 bits 0xFFFFFFFF bytes gives 0x80000000 with no
// overflow in the rounding.
TEST(RangeUnits, LocationsPerWidth) {
  const std::tuple<std::uint16_t, std::uint32_t, std::uint32_t> cases[] = {
      {14, 3, 2}, {14, 4, 2}, {14, 5, 3}, {14, 0, 0}, {12, 1, 1}, {16, 7, 4},
      {8, 5, 5},  {8, 0, 0},  {8, 0xFFFFFFFF, 0xFFFFFFFF}, {14, 0xFFFFFFFF, 0x80000000},
  };
  for (const auto& [width, bytes, locations] : cases) {
    const Range range(0, 4, rom, width);
    EXPECT_EQ(range.locs(bytes), locations) << width << " bits, " << bytes << " bytes";
  }
  EXPECT_EQ(Range(0, 4, rom, 14).bytesPerLocation(), 2u);
  // sizeInBytes is size times bytes per location, 4 * 2 = 8; the last case would be near twice
  // 0xFFFFFFFF.
  EXPECT_EQ(Range(0, 4, rom, 14).sizeInBytes(), 8u);
  EXPECT_EQ(Range(0, 4, ram, 8).sizeInBytes(), 4u);
  EXPECT_EQ(Range(0, 0xFFFFFFFF, rom, 16).sizeInBytes(), 0xFFFFFFFFu);  // saturates
}

// Width 0 has no byte count per location, a zero-size range has no last address, and the full
// Memory constructor leaves its hole at width 0, so even a fit test stops until setWidthBits.
TEST(MemoryBlockDeathTest, UnitArithmeticNeedsWidthAndSize) {
  EXPECT_DEATH(Range(0, 4, rom, 0).locs(3), "Assertion failed: cWidthBits, file .*MemTarg.cpp");
  EXPECT_DEATH(Range(0, 0, rom, 8).getEnd(), "Assertion failed: cSize > 0, file .*MemTarg.cpp");
  Memory unset("p", 0, 0xFF, rom, false, false, false, "", "", 0);
  EXPECT_DEATH(unset.canFit(4u, kAlign1), "Assertion failed: cWidthBits");
}

// setWidthBits reaches only the holes; a range already allocated keeps the width it was placed
// with.
TEST(MemoryBlock, SetWidthBitsKeepsAllocatedWidth) {
  Memory page = block("p", 0, 0xFF, rom, 8);
  page.allocate("code", 4, false, kAlign1);
  page.setWidthBits(14);
  EXPECT_EQ(page.getAllocated().at("code").getWidthBits(), 8);
  EXPECT_EQ(page.getUnallocated().front().getWidthBits(), 14);
}

TEST(MemoryBlock, CopiesAreIndependent) {
  const Memory original = block("b", 0x20, 0x6F);
  // Copying copies the ranges, so placing 16 bytes in the copy moves only its hole, to 0x30 with
  // 0x50 - 0x10 = 0x40 left.
  Memory copy = original;
  copy.allocate("s", 16, false, kAlign1);
  EXPECT_TRUE(copy.isAllocated("s"));
  EXPECT_FALSE(original.isAllocated("s"));
  EXPECT_EQ(holes(original), (std::vector<Hole>{{0x20, 0x50}}));
  EXPECT_EQ(holes(copy), (std::vector<Hole>{{0x30, 0x40}}));
}

// A block that spans every 32-bit address keeps one hole of 0xFFFFFFFF
// locations instead of an empty one.
TEST(MemoryBlock, WholeAddressSpaceHasAHole) {
  // The true length, 0x100000000, does not fit in 32 bits, so the hole holds 0xFFFFFFFF locations
  // and its last address is 0xFFFFFFFE.
  Memory all = block("all", 0, 0xFFFFFFFF, rom, 8, true, "0x00FF");
  EXPECT_EQ(holes(all), (std::vector<Hole>{{0, 0xFFFFFFFF}}));
  EXPECT_EQ(all.largestHole(), 0xFFFFFFFFu);
  int calls = 0;
  all.forEachUnallocated(
      [](void* data, const std::string&, std::uint32_t first, std::uint32_t last,
         const std::string&) {
        ++*static_cast<int*>(data);
        EXPECT_EQ(first, 0u);
        EXPECT_EQ(last, 0xFFFFFFFEu);
      },
      &calls);
  EXPECT_EQ(calls, 1);
  // 0xFF bytes from 0xFFFFFF00 end at 0xFFFFFFFE, the end of the hole, so only the left leftover
  // remains.
  all.allocateAbsolute("top", 0xFFFFFF00, 0xFF, false);
  EXPECT_EQ(holes(all), (std::vector<Hole>{{0, 0xFFFFFF00}}));
}

// --- fit rules ---------------------------------------------------------------

TEST(FitRules, AlignedFitInOddHole) {
  // After one byte at 0x100 the hole starts at the odd 0x101; alignment 2 skips to 0x102 and
  // leaves 0xFF - 1 = 254 locations, so 254 fits and 255 only without alignment.
  Memory page = block("p", 0x100, 0x1FF, rom, 8);
  page.allocateAbsolute("first", 0x100, 1, false);
  ASSERT_EQ(holes(page), (std::vector<Hole>{{0x101, 0xFF}}));
  EXPECT_TRUE(page.canFit(254u, kAlign2));
  EXPECT_FALSE(page.canFit(255u, kAlign2));
  EXPECT_TRUE(page.canFit(255u, kAlign1));
  page.allocate("s", 254, false, kAlign2);
  EXPECT_EQ(page.getAddress("s"), 0x102u);
  EXPECT_EQ(page.getSize("s"), 254u);
  // The skipped location stays behind as a hole of one.
  EXPECT_EQ(holes(page), (std::vector<Hole>{{0x101, 1}}));
}

// canFit converts the length with locs and subtracts any alignment skip from the size before
// comparing; at 14 bits from 0x11 a size of 2 loses one word to the skip, leaving 2 bytes.
TEST(FitRules, RangeFitTable) {
  struct Case {
    std::uint32_t start, size;
    std::uint16_t width;
    std::uint32_t length;
    std::uint16_t alignment;
    bool fits;
  };
  const Case cases[] = {
      {0x10, 4, 8, 0, 1, true},     // zero length always fits
      {0x10, 0, 8, 0, 1, true},
      {0x10, 0, 8, 1, 1, false},    // empty range
      {0x10, 4, 8, 4, 1, true},
      {0x10, 4, 8, 5, 1, false},
      {0x10, 4, 14, 8, 1, true},    // 4 words = 8 bytes
      {0x10, 4, 14, 9, 1, false},
      {0x11, 4, 8, 3, 2, true},     // one location skipped
      {0x11, 4, 8, 4, 2, false},
      {0x11, 1, 8, 1, 2, false},    // nothing left after the skip
      {0x11, 1, 8, 0, 2, true},
      {0x11, 2, 14, 2, 2, true},    // a skipped word is two bytes
      {0x11, 2, 14, 3, 2, false},
      {0x11, 1, 14, 1, 2, false},
  };
  for (const Case& c : cases) {
    const Range range(c.start, c.size, rom, c.width);
    EXPECT_EQ(range.canFit(c.length, c.alignment), c.fits)
        << c.start << "+" << c.size << " len " << c.length << " align " << c.alignment;
  }
}

// A start must lie inside the range and start + locs(length) must not pass end + 1: 0x10F with 2
// bytes needs one word and fits, 3 bytes need two and do not. Zero length fits at any start, even
// 0x200 outside the range.
TEST(FitRules, FitAtStartTable) {
  struct Case {
    std::uint32_t start, length;
    bool fits;
  };
  const Range range(0x100, 0x10, rom, 14);  // 0x100..0x10F, 2 bytes per word
  const Case cases[] = {
      {0x100, 32, true},  {0x100, 33, false}, {0x10F, 2, true},   {0x10F, 3, false},
      {0xFF, 2, false},   {0x110, 1, false},  {0x200, 0, true},   {0xFFFFFFFF, 4, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(range.canFit(c.start, c.length), c.fits) << c.start << " len " << c.length;
  }
  // No wrap-around at the top of the address space.
  const Range top(0xFFFFFF00, 0x100, ram, 8);
  // Braced uint32_t values select the (start, length) overload.
  EXPECT_TRUE(top.canFit(std::uint32_t{0xFFFFFFF0}, std::uint32_t{0x10}));
  EXPECT_FALSE(top.canFit(std::uint32_t{0xFFFFFFF0}, std::uint32_t{0x100}));
}

// A block with every location taken has a largest hole of 0 and fits only zero-length sections, at
// any start.
TEST(FitRules, BlockWithoutHolesTakesOnlyZeroLength) {
  Memory bank = block("b", 0, 3);
  bank.allocate("all", 4, false, kAlign1);
  EXPECT_TRUE(bank.getUnallocated().empty());
  EXPECT_EQ(bank.largestHole(), 0u);
  EXPECT_TRUE(bank.canFit(0u, kAlign1));
  EXPECT_FALSE(bank.canFit(1u, kAlign1));
  EXPECT_TRUE(bank.canFit(std::uint32_t{2}, std::uint32_t{0}));
  EXPECT_FALSE(bank.canFit(std::uint32_t{2}, std::uint32_t{1}));
}

// --- placements --------------------------------------------------------------

TEST(Placement, ExactFitLeavesNoLeftover) {
  // An exact fit uses up the hole and leaves no empty leftover.
  Memory bank = block("b", 0x20, 0x2F);
  bank.allocate("s", 16, false, kAlign1);
  EXPECT_TRUE(bank.getUnallocated().empty());
  const Range& range = bank.getAllocated().at("s");
  EXPECT_EQ(range.getStart(), 0x20u);
  EXPECT_EQ(range.getSize(), 16u);
  EXPECT_EQ(range.getPc(), 0x20u);
  EXPECT_EQ(range.getAllocName(), "s");
}

TEST(Placement, AbsoluteInTheMiddleLeavesLeftThenRight) {
  // 7 bytes at 14 bits take locs(7) = 4 locations, 0x100..0x103; the right leftover is 0x800 -
  // 0x104 = 0x6FC.
  Memory page = block("p", 0, 0x7FF, rom, 14);
  page.allocateAbsolute("abs", 0x100, 7, true);  // 7 bytes: 4 words
  EXPECT_EQ(holes(page), (std::vector<Hole>{{0, 0x100}, {0x104, 0x6FC}}));
  const Range& range = page.getAllocated().at("abs");
  EXPECT_EQ(range.getStart(), 0x100u);
  EXPECT_EQ(range.getSize(), 4u);
  EXPECT_TRUE(range.isOverlay());
  // getSize gives 4 locations of 2 bytes each.
  EXPECT_EQ(page.getSize("abs"), 8u);
  for (const Range& hole : page.getUnallocated()) {
    EXPECT_EQ(hole.getWidthBits(), 14);
    EXPECT_EQ(hole.getType(), rom);
    // Each leftover keeps the block's width and type, with its pc at its own start.
    EXPECT_EQ(hole.getPc(), hole.getStart());
  }
}

TEST(Placement, SmallestFittingHoleAndTies) {
  Memory bank = block("b", 0, 0x3F);
  bank.allocateAbsolute("x1", 0x10, 8, false);
  bank.allocateAbsolute("x2", 0x20, 8, false);
  bank.allocateAbsolute("x3", 0x30, 16, false);
  // Holes of 8 (0x18), 16 (0x00) and 8 (0x28) bytes, in that list order.
  ASSERT_EQ(holes(bank), (std::vector<Hole>{{0x18, 8}, {0, 16}, {0x28, 8}}));
  bank.allocate("six", 6, false, kAlign1);
  // Placement sorts holes by size and takes the first that fits, so the tie goes to the hole
  // earlier in the list; the used hole is dropped and its leftover appended at the end.
  EXPECT_EQ(bank.getAddress("six"), 0x18u);  // the first of the two 8-byte holes
  EXPECT_EQ(holes(bank), (std::vector<Hole>{{0x28, 8}, {0, 16}, {0x1E, 2}}));
  // The next placement sorts again: the 2-byte leftover comes first.
  bank.sortUnallocatedBySize();
  EXPECT_EQ(holes(bank), (std::vector<Hole>{{0x1E, 2}, {0x28, 8}, {0, 16}}));
  bank.allocate("two", 2, false, kAlign1);
  EXPECT_EQ(bank.getAddress("two"), 0x1Eu);
  // An older hole wins over a newer leftover of the same size.
  bank.allocate("eight", 8, false, kAlign1);
  EXPECT_EQ(bank.getAddress("eight"), 0x28u);
}

TEST(Placement, ZeroLengthSectionKeepsTheHoleWhole) {
  Memory page = block("p", 0x101, 0x1FF, rom, 8);
  page.allocateAbsolute("a", 0x170, 0x10, false);
  ASSERT_EQ(holes(page), (std::vector<Hole>{{0x101, 0x6F}, {0x180, 0x80}}));
  // A zero-length section takes the smallest hole, 0x6F, and aligns its start from 0x101 to 0x102.
  page.allocate("empty", 0, false, kAlign2);
  const Range& range = page.getAllocated().at("empty");
  EXPECT_EQ(range.getStart(), 0x102u);  // start of the smallest hole, aligned
  EXPECT_EQ(range.getSize(), 0u);
  EXPECT_TRUE(page.isAllocated("empty"));
  EXPECT_EQ(page.getSize("empty"), 0u);
  // The hole survives whole, now at the end of the list.
  EXPECT_EQ(holes(page), (std::vector<Hole>{{0x180, 0x80}, {0x101, 0x6F}}));
}

// A zero-length section passes every fit test, also in a full block: it gets
// an empty range there instead of stopping the link.
TEST(Placement, ZeroLengthSectionInAFullBlock) {
  Memory bank = block("b", 0x20, 0x2F);
  bank.allocate("full", 16, false, kAlign1);
  ASSERT_TRUE(bank.canFit(0u, kAlign1));
  bank.allocate("empty", 0, false, kAlign1);
  EXPECT_TRUE(bank.isAllocated("empty"));
  // The empty section gets the block start 0x20, inside the range "full" already holds; no hole is
  // created.
  EXPECT_EQ(bank.getAddress("empty"), 0x20u);
  EXPECT_EQ(bank.getSize("empty"), 0u);
  bank.allocateAbsolute("emptyAbs", 0x28, 0, false);
  EXPECT_EQ(bank.getAddress("emptyAbs"), 0x28u);
  bank.allocateActRec({{"rec", 0}}, 0);
  EXPECT_EQ(bank.getAddress("rec"), 0x20u);
  EXPECT_TRUE(bank.getUnallocated().empty());
  bank.load("a.o", "empty", 0);
  EXPECT_TRUE(bank.isLoaded("a.o", "empty"));
}

// Both records at offset 0 start at 0x20; each reports the whole block of 10, both ranges carry
// both records, and there is no single section name.
TEST(Placement, ActivationRecordsShareOneBlock) {
  Memory bank = block("b", 0x20, 0x6F);
  bank.allocateActRec({{"f1", 0}, {"f2", 0}}, 10);
  ASSERT_EQ(bank.getAllocated().size(), 2u);
  for (const char* name : {"f1", "f2"}) {
    const Range& range = bank.getAllocated().at(name);
    EXPECT_EQ(range.getStart(), 0x20u);
    EXPECT_EQ(bank.getSize(name), 10u);
    EXPECT_EQ(range.getActRecs().size(), 2u);
    EXPECT_EQ(range.getAllocName(), "");
    EXPECT_TRUE(bank.isAllocated(name));
  }
  // The hole shrinks by 10: 0x50 - 0xA = 0x46 locations from 0x2A.
  EXPECT_EQ(holes(bank), (std::vector<Hole>{{0x2A, 0x46}}));
}

// A block of n records keeps one record map, not one per record: the ranges
// of its records all refer to the same map, so the block costs n entries
// rather than n * n. Each record still has its own address and loads.
TEST(Placement, ActivationRecordBlockKeepsOneRecordMap) {
  for (const std::uint32_t count : {1u, 10u, 4000u}) {
    // The block holds 4 * count locations of records plus 0x20 spare; record r sits at offset 4 *
    // r.
    Memory bank = block("b", 0x100, 0x100 + 4 * count + 0x1F);
    ActRecMap records;
    for (std::uint32_t r = 0; r < count; ++r) records["r" + std::to_string(r)] = 4 * r;
    bank.allocateActRec(records, 4 * count);
    ASSERT_EQ(bank.getAllocated().size(), count);
    const ActRecMap* shared = &bank.getAllocated().at("r0").getActRecs();
    EXPECT_EQ(shared->size(), count);
    for (const auto& [name, offset] : records) {
      const Range& range = bank.getAllocated().at(name);
      EXPECT_EQ(&range.getActRecs(), shared) << name;
      EXPECT_EQ(bank.getAddress(name), 0x100 + offset) << name;
      EXPECT_EQ(bank.getSize(name), 4 * count) << name;
    }
    const std::string last = "r" + std::to_string(count - 1);
    bank.load("a.o", last, 4);
    EXPECT_EQ(bank.getLoadStart("a.o", last), 0x100 + 4 * (count - 1));
    // Loading the last record marks r0 only when they are the same record, with count 1.
    EXPECT_EQ(bank.isLoaded("a.o", "r0"), count == 1);
    EXPECT_EQ(holes(bank), (std::vector<Hole>{{0x100 + 4 * count, 0x20}}));
  }
}

// A copy of a block is still a deep copy: loading a record in one leaves the
// other's record unloaded, and both keep the same addresses.
TEST(Placement, CopiedActivationRecordBlockIsIndependent) {
  Memory bank = block("b", 0x20, 0x6F);
  bank.allocateActRec({{"f1", 0}, {"f2", 4}}, 10);
  Memory copy = bank;
  copy.load("a.o", "f2", 6);
  EXPECT_TRUE(copy.isLoaded("a.o", "f2"));
  EXPECT_FALSE(bank.isLoaded("a.o", "f2"));
  EXPECT_EQ(copy.getAddress("f2"), 0x24u);
  EXPECT_EQ(bank.getAddress("f2"), 0x24u);
  // Both copies hold equal record maps.
  EXPECT_EQ(copy.getAllocated().at("f1").getActRecs(), bank.getAllocated().at("f1").getActRecs());
}

// A block nothing was placed in keeps the largest hole it found; a change
// of width, or of its holes by a linear memory, is a new answer.
TEST(Placement, LargestHoleFollowsTheHolesOfABlockNotYetPlacedIn) {
  // 0x80 locations at 16 bits are 256 bytes, so largestHole answers in bytes; width 8 gives 128.
  Memory page = block("p", 0, 0x7F, rom, 16);
  EXPECT_EQ(page.largestHole(), 256u);
  EXPECT_EQ(page.largestHole(), 256u);
  page.setWidthBits(8);
  EXPECT_EQ(page.largestHole(), 128u);
  page.setWidthBits(14);
  EXPECT_EQ(page.largestHole(), 256u);
  Memory copy = page;
  EXPECT_EQ(copy.largestHole(), 256u);
  page.allocate("x", 10, false, kAlign1);
  // 10 bytes take 5 words, leaving 123 words, 246 bytes; the copy still answers 256.
  EXPECT_EQ(page.largestHole(), 246u);
  EXPECT_EQ(copy.largestHole(), 256u);
}

TEST(Placement, LargestHoleAndCandidateOrder) {
  Memory a = block("a", 0, 0x7F);
  Memory b = block("b", 0x100, 0x10F);
  Memory c = block("c", 0x200, 0x20F, rom, 14);
  // c has 16 locations and x takes locs(2) = 1, leaving 15.
  c.allocate("x", 2, false, kAlign1);  // c: 15 words = 30 bytes
  EXPECT_EQ(a.largestHole(), 128u);
  EXPECT_EQ(b.largestHole(), 16u);
  EXPECT_EQ(c.largestHole(), 30u);
  std::vector<MemoryCandidate> candidates = {{&a, a.largestHole()}, {&b, 16}, {&c, 30}, {&b, 30}};
  // holeSizeLess compares hole sizes alone and stable_sort keeps ties in list order, so {c, 30}
  // stays ahead of {b, 30}.
  std::stable_sort(candidates.begin(), candidates.end(), holeSizeLess);
  EXPECT_EQ(candidates[0].first, &b);
  EXPECT_EQ(candidates[1].first, &c);
  EXPECT_EQ(candidates[2].first, &b);
  EXPECT_EQ(candidates[3].first, &a);
  EXPECT_FALSE(holeSizeLess({&a, 30}, {&c, 30}));
  EXPECT_FALSE(holeSizeLess({&c, 30}, {&a, 30}));
}

TEST(Placement, ForEachUnallocatedOnlyWithFill) {
  struct Seen {
    std::vector<std::tuple<std::string, std::uint32_t, std::uint32_t, std::string>> calls;
  };
  const auto record = [](void* data, const std::string& name, std::uint32_t first,
                         std::uint32_t last, const std::string& fill) {
    static_cast<Seen*>(data)->calls.emplace_back(name, first, last, fill);
  };
  // Without fill no callback is made.
  Memory plain = block("plain", 0, 0xFF, rom, 14);
  Seen none;
  plain.forEachUnallocated(record, &none);
  EXPECT_TRUE(none.calls.empty());

  Memory filled = block("filled", 0, 0xFF, rom, 14, true, "0x3FFF");
  // 4 bytes at 14 bits take 0x10..0x11, so the callbacks get the inclusive location ranges 0..0xF
  // and 0x12..0xFF, left before right.
  filled.allocateAbsolute("a", 0x10, 4, false);
  Seen seen;
  filled.forEachUnallocated(record, &seen);
  using Call = std::tuple<std::string, std::uint32_t, std::uint32_t, std::string>;
  EXPECT_EQ(seen.calls, (std::vector<Call>{{"filled", 0, 0xF, "0x3FFF"},
                                           {"filled", 0x12, 0xFF, "0x3FFF"}}));
}

TEST(PlacementDeathTest, BrokenPreconditionsStopWithTheirCondition) {
  Memory bank = block("b", 0x20, 0x2F);
  bank.allocate("s", 4, false, kAlign1);
  EXPECT_DEATH(bank.allocate("s", 4, false, kAlign1),
               "Assertion failed: !isAllocated \\(secName\\), file .*MemTarg.cpp, line [0-9]+");
  EXPECT_DEATH(bank.allocate("big", 13, false, kAlign1),
               "Assertion failed: canFit \\(length, alignment\\)");
  // 0x22 lies inside s, which holds 0x20..0x23.
  EXPECT_DEATH(bank.allocateAbsolute("abs", 0x22, 1, false),
               "Assertion failed: canFit \\(start, length\\)");
  EXPECT_DEATH(bank.allocateAbsolute("s", 0x28, 1, false),
               "Assertion failed: !isAllocated \\(secName\\)");
  // 12 locations remain after s; the record block asks for 13, and this fit test uses an alignment
  // of one written as a cast.
  EXPECT_DEATH(bank.allocateActRec({{"r", 0}}, 13),
               "Assertion failed: canFit \\(length, \\(unsigned short\\)1\\)");
  Range range(0, 4, ram, 8);
  std::list<Range> leftovers;
  // A directly built Range can be allocated once, pushing its leftovers into the given list; a
  // second allocate stops.
  range.allocate("one", 0, 1, leftovers, false);
  EXPECT_DEATH(range.allocate("two", 1, 1, leftovers, false), "Assertion failed: !isAllocated \\(\\)");
  Range hole(0, 4, ram, 8);
  // Start 2 plus 3 locations passes the end + 1 of a 4-location range.
  EXPECT_DEATH(hole.allocate("x", 2, 3, leftovers, false), "Assertion failed: canFit \\(start, length\\)");
}

}  // namespace

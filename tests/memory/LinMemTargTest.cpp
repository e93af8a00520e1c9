// The linear memory over the data banks that shadow it.
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "LinMemTarg.h"
#include "MemTestUtil.h"

using memtest::bank;
using memtest::Hole;
using memtest::holes;

namespace {

constexpr std::uint16_t kAlign1 = 1;

// Two banks: 0x20-0x6F at linear 0x2000 and 0xA0-0xEF at linear 0x2050. The
// banks live in a list, as the linker keeps them, so their addresses hold.
struct TwoBanks {
  std::list<Memory> banks;
  LinearMemory linear{"linear0", 0x2000, 0x209F, false};
  Memory& first;
  Memory& second;

  explicit TwoBanks(std::uint32_t secondShadow = 0x2050)
      : banks{bank("gpr0", 0x20, 0x6F, 0x2000), bank("gpr1", 0xA0, 0xEF, secondShadow)},
        first(banks.front()),
        second(banks.back()) {
    linear.addBank(&first);
    linear.addBank(&second);
  }
};

TEST(LinearMemory, ConstructedEmpty) {
  const LinearMemory linear("linear0", 0x2000, 0x29AF, true);
  EXPECT_EQ(linear.getName(), "linear0");
  EXPECT_EQ(linear.getType(), ram);
  EXPECT_TRUE(linear.isProtected());
  EXPECT_FALSE(linear.isReserved());
  EXPECT_TRUE(linear.getUnallocated().empty());
  EXPECT_TRUE(linear.getBanks().empty());
  const LinearMemory copy = linear;
  EXPECT_EQ(copy.getStart(), 0x2000u);
}

TEST(LinearMemory, FreeBanksJoinIntoOneHole) {
  TwoBanks t;
  ASSERT_TRUE(t.linear.allocate("big", 100, false, kAlign1));
  // The linear view that was built for the placement.
  ASSERT_EQ(holes(t.linear), (std::vector<Hole>{{0x2000, 160}}));
  EXPECT_EQ(t.linear.getUnallocated().front().getPieceStarts(),
            (std::list<std::uint32_t>{0x20, 0xA0}));

  EXPECT_EQ(t.linear.getAddress("big"), 0x2000u);
  EXPECT_EQ(t.linear.getSize("big"), 100u);
  EXPECT_EQ(t.linear.getAllocated().at("big").getPieceStarts(),
            (std::list<std::uint32_t>{0x20, 0xA0}));
  EXPECT_TRUE(t.first.getUnallocated().empty());
  EXPECT_EQ(holes(t.second), (std::vector<Hole>{{0xB4, 0x3C}}));

  t.linear.load("a.o", "big", 60);
  t.linear.load("b.o", "big", 40);
  EXPECT_EQ(t.linear.getLoadStart("b.o", "big"), 0x203Cu);
  EXPECT_TRUE(t.linear.loadComplete());
}

TEST(LinearMemory, NoJoinWhenTheFirstBankEndsInUse) {
  TwoBanks t;
  t.first.allocateAbsolute("last", 0x6F, 1, false);
  EXPECT_FALSE(t.linear.allocate("big", 100, false, kAlign1));
  EXPECT_EQ(holes(t.linear), (std::vector<Hole>{{0x2000, 79}, {0x2050, 80}}));
  // Nothing changed in the banks.
  EXPECT_EQ(holes(t.first), (std::vector<Hole>{{0x20, 79}}));
  EXPECT_EQ(holes(t.second), (std::vector<Hole>{{0xA0, 80}}));
  EXPECT_FALSE(t.linear.isAllocated("big"));
}

TEST(LinearMemory, LeftoverRunsBackIntoBothBanks) {
  TwoBanks t;
  t.first.allocateAbsolute("mid", 0x30, 1, false);  // bank holes 0x20+16 and 0x31+63
  ASSERT_TRUE(t.linear.allocate("lin", 20, false, kAlign1));
  // The two holes of the first bank stay apart; only the second joins.
  EXPECT_EQ(holes(t.linear), (std::vector<Hole>{{0x2000, 16}, {0x2011, 143}}));
  EXPECT_EQ(t.linear.getAddress("lin"), 0x2011u);
  EXPECT_EQ(t.linear.getAllocated().at("lin").getPieceStarts(),
            (std::list<std::uint32_t>{0x31, 0xA0}));
  EXPECT_EQ(holes(t.first), (std::vector<Hole>{{0x20, 16}, {0x45, 43}}));
  EXPECT_EQ(holes(t.second), (std::vector<Hole>{{0xA0, 80}}));
  for (const Range& hole : t.first.getUnallocated()) {
    EXPECT_EQ(hole.getWidthBits(), 8);
    EXPECT_EQ(hole.getType(), ram);
  }
}

TEST(LinearMemory, SmallSectionInAJoinedHole) {
  TwoBanks t;
  ASSERT_TRUE(t.linear.allocate("small", 16, false, kAlign1));
  EXPECT_EQ(t.linear.getAddress("small"), 0x2000u);
  EXPECT_EQ(holes(t.first), (std::vector<Hole>{{0x30, 64}}));
  EXPECT_EQ(holes(t.second), (std::vector<Hole>{{0xA0, 80}}));
  // A later placement sees the banks as they are now.
  t.second.allocate("bankOnly", 80, false, kAlign1);
  EXPECT_FALSE(t.linear.allocate("tooBig", 65, false, kAlign1));
  ASSERT_TRUE(t.linear.allocate("fits", 64, false, kAlign1));
  EXPECT_EQ(t.linear.getAddress("fits"), 0x2010u);
  EXPECT_TRUE(t.first.getUnallocated().empty());
}

TEST(LinearMemory, ThreeBanksChain) {
  std::list<Memory> banks{bank("b0", 0x20, 0x6F, 0x2000), bank("b1", 0xA0, 0xEF, 0x2050),
                          bank("b2", 0x120, 0x16F, 0x20A0)};
  LinearMemory linear("linear0", 0x2000, 0x20EF, false);
  for (Memory& b : banks) linear.addBank(&b);
  ASSERT_TRUE(linear.allocate("s", 200, false, kAlign1));
  EXPECT_EQ(linear.getAllocated().at("s").getPieceStarts(),
            (std::list<std::uint32_t>{0x20, 0xA0, 0x120}));
  auto it = banks.begin();
  EXPECT_TRUE(it->getUnallocated().empty());
  EXPECT_TRUE((++it)->getUnallocated().empty());
  EXPECT_EQ(holes(*++it), (std::vector<Hole>{{0x148, 40}}));
}

// Banks whose windows leave a gap in the linear space are not joined, so a
// section never covers linear addresses that belong to no bank.
TEST(LinearMemory, WindowsWithAGapStayApart) {
  TwoBanks t(0x2100);
  EXPECT_FALSE(t.linear.allocate("big", 100, false, kAlign1));
  EXPECT_EQ(holes(t.linear), (std::vector<Hole>{{0x2000, 80}, {0x2100, 80}}));
  ASSERT_TRUE(t.linear.allocate("s", 80, false, kAlign1));
  EXPECT_EQ(t.linear.getAddress("s"), 0x2000u);
  EXPECT_TRUE(t.first.getUnallocated().empty());
}

TEST(LinearMemory, WithoutBanks) {
  LinearMemory linear("linear0", 0x2000, 0x20FF, false);
  EXPECT_FALSE(linear.canFit(1u, kAlign1));
  EXPECT_FALSE(linear.allocate("s", 1, false, kAlign1));
  // A zero-length section still gets its empty range.
  EXPECT_TRUE(linear.allocate("empty", 0, false, kAlign1));
  EXPECT_EQ(linear.getAddress("empty"), 0x2000u);
  EXPECT_EQ(linear.getSize("empty"), 0u);
}

TEST(LinearMemory, CanFitIsTheVirtualOne) {
  TwoBanks t;
  ASSERT_TRUE(t.linear.allocate("a", 10, false, kAlign1));
  const Memory& asMemory = t.linear;
  EXPECT_TRUE(asMemory.canFit(160u, kAlign1));  // the view built for the last placement
  EXPECT_FALSE(asMemory.canFit(161u, kAlign1));
}

TEST(LinearMemoryDeathTest, SameSectionTwice) {
  TwoBanks t;
  ASSERT_TRUE(t.linear.allocate("a", 10, false, kAlign1));
  EXPECT_DEATH(t.linear.allocate("a", 10, false, kAlign1),
               "Assertion failed: !isAllocated \\(secName\\), file .*LinMemTarg.cpp");
}

}  // namespace

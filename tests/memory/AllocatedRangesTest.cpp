// AllocatedRanges gives each section the range its block allocated to it,
// for sections asked for in any order over several blocks.
#include "AllocatedRanges.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MemTestUtil.h"

using memtest::block;

namespace {

TEST(AllocatedRanges, GivesEachSectionItsBlocksRangeInAnyOrder) {
  Memory page = block("page", 0, 0x7FF, rom, 16);
  Memory bank = block("bank", 0x20, 0x7F);
  for (const char* name : {"c1_0", "c1_1", "c2_0", "c2_1", "d1_i", "d2_i"}) {
    page.allocate(name, 4, false, 1);
  }
  for (const char* name : {"d1", "d2", "u1", "u2"}) bank.allocate(name, 3, false, 1);
  // Runs of names interleaved over the blocks, a name asked twice, a run
  // broken and one going backwards.
  const std::vector<std::pair<const Memory*, std::string>> asked = {
      {&page, "c1_0"}, {&page, "c1_1"}, {&bank, "d1"},   {&page, "d1_i"}, {&bank, "u1"},
      {&page, "c2_0"}, {&page, "c2_0"}, {&page, "c2_1"}, {&bank, "d2"},   {&page, "d2_i"},
      {&bank, "u2"},   {&bank, "u1"},   {&page, "c1_0"}, {&bank, "d1"},   {&page, "d2_i"}};
  AllocatedRanges ranges;
  for (const auto& [memory, name] : asked) {
    SCOPED_TRACE(memory->getName() + " " + name);
    const Range& range = ranges.of(*memory, name);
    EXPECT_EQ(&range, &memory->getAllocated().at(name));
    EXPECT_EQ(range.getAddress(name), memory->getAddress(name));
  }
}

TEST(AllocatedRangesDeathTest, ASectionTheBlockDidNotAllocateIsAFault) {
  Memory page = block("page", 0, 0x7FF, rom, 16);
  page.allocate("code", 4, false, 1);
  AllocatedRanges ranges;
  EXPECT_DEATH(ranges.of(page, "data"), "Assertion failed");
}

}  // namespace

/*
 * Checks NameOrderedMap lookup by name, iteration in sorted name order, insertOrAssign,
 * operator[], at and tryEmplace. It also checks that copies and moves find their own entries
 * through their own index.
 */
#include "NameOrderedMap.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Copies the map in iteration order, so the result shows the walk order as name/value pairs.
std::vector<std::pair<std::string, int>> entries(const NameOrderedMap<int>& map) {
  return {map.begin(), map.end()};
}

TEST(NameOrderedMap, FindsEveryNameAndWalksInNameOrder) {
  NameOrderedMap<int> map;
  EXPECT_EQ(map.find("a"), nullptr);
  // Enough names to grow the index several times.
  for (int i = 999; i >= 0; --i) map.insertOrAssign("s" + std::to_string(i), i);
  ASSERT_EQ(map.size(), 1000u);
  for (int i = 0; i < 1000; ++i) {
    const int* found = map.find("s" + std::to_string(i));
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(*found, i);
  }
  EXPECT_EQ(map.find("s1000"), nullptr);
  EXPECT_EQ(map.find(""), nullptr);
  EXPECT_EQ(map.begin()->first, "s0");
  EXPECT_EQ(std::prev(map.end())->first, "s999");
  EXPECT_EQ(map.byName().size(), 1000u);
}

TEST(NameOrderedMap, InsertOrAssignReplacesAndIndexingMakesDefaults) {
  NameOrderedMap<int> map;
  map.insertOrAssign("b", 1);
  map.insertOrAssign("b", 2);
  map["a"] += 5;
  map["b"] += 1;
  // operator[] inserts a default 0 for a new name, so "a" ends at 5 and "b" at 2 + 1.
  EXPECT_EQ(entries(map), (std::vector<std::pair<std::string, int>>{{"a", 5}, {"b", 3}}));
  EXPECT_EQ(map.at("a"), 5);
  EXPECT_THROW((void)map.at("c"), std::out_of_range);
}

TEST(NameOrderedMap, TryEmplaceKeepsTheFirstValueAndTheRejectedName) {
  NameOrderedMap<int> map;
  std::string name = "lib00005";
  EXPECT_TRUE(map.tryEmplace(std::move(name), 1));
  name = "lib00005";
  // A rejected tryEmplace leaves the moved-from name intact and keeps the first value.
  EXPECT_FALSE(map.tryEmplace(std::move(name), 2));
  EXPECT_EQ(name, "lib00005");  // left for the caller's message
  EXPECT_EQ(map.at("lib00005"), 1);
  EXPECT_EQ(map.size(), 1u);
  // Once looked up, the table keeps its index up to date as it grows.
  name = "lib00005";
  EXPECT_FALSE(map.tryEmplace(std::move(name), 3));
  // The names "lib6" to "lib99" are added after the earlier lookups, and each must still be found
  // as the table grows.
  for (int i = 6; i < 100; ++i) EXPECT_TRUE(map.tryEmplace("lib" + std::to_string(i), i));
  EXPECT_EQ(map.at("lib00005"), 1);
  EXPECT_EQ(map.at("lib99"), 99);
  EXPECT_EQ(map.find("lib100"), nullptr);
}

// A copy finds its own entries: changing one table leaves the other alone.
TEST(NameOrderedMap, CopiesAndMovesKeepTheirOwnIndex) {
  NameOrderedMap<int> original;
  for (int i = 0; i < 40; ++i) original.insertOrAssign("n" + std::to_string(i), i);
  NameOrderedMap<int> copy = original;
  copy.at("n7") = 70;
  EXPECT_EQ(original.at("n7"), 7);
  EXPECT_EQ(copy.at("n7"), 70);
  NameOrderedMap<int> assigned;
  assigned.insertOrAssign("other", 1);
  assigned = copy;
  // Copy assignment replaces the old entries rather than merging with them.
  EXPECT_EQ(assigned.find("other"), nullptr);
  assigned.at("n8") = 80;
  EXPECT_EQ(copy.at("n8"), 8);
  NameOrderedMap<int> moved = std::move(assigned);
  EXPECT_EQ(moved.at("n8"), 80);
  EXPECT_EQ(moved.at("n7"), 70);
  moved["n40"] = 40;
  EXPECT_EQ(moved.size(), 41u);
}

}  // namespace

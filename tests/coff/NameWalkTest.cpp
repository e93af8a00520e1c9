// NameWalk answers every look-up as the table's own find does, whatever the
// order of the keys, and searches the table only where a run of keys starts.
#include "NameWalk.h"

#include "FlatMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The names a link numbers input by input: per module its code, its data
// and the data's image, and its uninitialized data.
std::vector<std::string> moduleSectionNames(int modules) {
  std::vector<std::string> names;
  for (int m = 0; m < modules; ++m) {
    const std::string tag = std::to_string(10000 + m).substr(1);
    for (const char* part : {"c%_0", "c%_1", "c%_2", "d%", "d%_i", "u%_0", "u%_1"}) {
      std::string name = part;
      name.replace(name.find('%'), 1, tag);
      names.push_back(name);
    }
  }
  return names;
}

template <typename Table>
void expectSameAnswers(Table& table, const std::vector<std::string>& keys) {
  NameWalk walk(table);
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    const auto found = walk.find(key);
    ASSERT_TRUE(found == table.find(key));
    const auto* value = walk.valueOf(key);
    if (found == table.end()) {
      EXPECT_EQ(value, nullptr);
    } else {
      EXPECT_EQ(value, &found->second);
    }
  }
}

TEST(NameWalk, AnswersAsFindForKeysInAnyOrder) {
  std::vector<std::string> held = moduleSectionNames(30);
  // Every third name is left out of the table: walks meet absent keys.
  std::map<std::string, int> model;
  FlatMap<std::string, int> flat;
  for (std::size_t k = 0; k < held.size(); ++k) {
    if (k % 3 == 2) continue;
    model[held[k]] = static_cast<int>(k);
    flat[held[k]] = static_cast<int>(k);
  }
  std::vector<std::string> sorted = held;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> reversed(sorted.rbegin(), sorted.rend());
  std::vector<std::string> shuffled = held;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  std::vector<std::string> repeated = {"c0001_0", "c0001_0", "c0001_1", "c0001_0", "", "zzz"};
  for (const auto* keys : {&held, &sorted, &reversed, &shuffled, &repeated}) {
    expectSameAnswers(model, *keys);
    expectSameAnswers(std::as_const(model), *keys);
    expectSameAnswers(flat, *keys);
    expectSameAnswers(std::as_const(flat), *keys);
  }
  std::map<std::string, int> empty;
  expectSameAnswers(empty, held);
}

TEST(NameWalk, ValuesFoundThroughAWalkOfAChangeableTableCanBeChanged) {
  FlatMap<std::string, int> flat{{"a", 1}, {"b", 2}};
  NameWalk walk(flat);
  *walk.valueOf(std::string("b")) = 5;
  walk.find(std::string("a"))->second = 4;
  EXPECT_EQ(flat, (FlatMap<std::string, int>{{"a", 4}, {"b", 5}}));
}

// Counts the comparisons a table's searches make.
struct CountingLess {
  static inline int calls = 0;
  bool operator()(const std::string& a, const std::string& b) const {
    ++calls;
    return a < b;
  }
};

TEST(NameWalk, InterleavedRunsSearchTheTableOnlyWhereARunStarts) {
  const std::vector<std::string> names = moduleSectionNames(200);  // 1,400 names
  FlatMap<std::string, int, CountingLess> table;
  for (const std::string& name : names) table[name] = 0;
  CountingLess::calls = 0;
  NameWalk walk(std::as_const(table));
  for (const std::string& name : names) ASSERT_NE(walk.valueOf(name), nullptr);
  // Three runs (code, data with images, uninitialized data): three searches
  // of about 11 comparisons, where one search per name would make 15,000.
  EXPECT_LT(CountingLess::calls, 50);
}

}  // namespace

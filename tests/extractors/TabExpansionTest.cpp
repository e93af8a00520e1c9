#include "TabExpansion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TabCase {
  std::string source;
  int sourceLimit;
  std::size_t size;
  std::vector<int> stops;
  char fill;
  std::string expanded;
};

TEST(TabExpansion, StopsLimitsAndRoom) {
  const TabCase cases[] = {
      {"ab\tc", -1, 4095, {}, ' ', "ab      c"},
      {"\t", -1, 4095, {}, ' ', "        "},
      {"abcdefgh\tx", -1, 4095, {}, ' ', "abcdefgh        x"},
      {"a\tb", -1, 4095, {}, '.', "a.......b"},
      {"a\tb\tc", -1, 4095, {4}, ' ', "a   b   c"},
      // A stop list: the first stop past the column; past the last one, a blank.
      {"a\tb\tc\td\te", -1, 4095, {3, 7, 20}, '.', "a..b...c............d e"},
      {"\t\t", -1, 4095, {3, 7}, '-', "-------"},
      // Room runs out inside a tab, and with plain characters.
      {"\t", -1, 5, {}, ' ', "     "},
      {"abcdef", -1, 3, {}, ' ', "abc"},
      {"ab\t\t", -1, 10, {}, ' ', "ab        "},
      // The source limit counts source characters, a tab as one.
      {"abc\tdef", 4, 4095, {}, ' ', "abc     "},
      {"abc", 0, 4095, {}, ' ', ""},
      {std::string("ab\0\tcd", 6), -1, 4095, {}, ' ', "ab"},
      {"", -1, 4095, {}, ' ', ""},
  };
  for (const TabCase& c : cases) {
    EXPECT_EQ(extract::expandTabs(c.source, c.sourceLimit, c.size, c.stops, c.fill), c.expanded) << c.source;
  }
}

TEST(TabExpansion, ALineFullOfTabsStaysWithinItsRoom) {
  std::string tabs(100000, '\t');
  std::string expanded = extract::expandTabs(tabs, -1, 4095, {}, ' ');
  EXPECT_EQ(expanded, std::string(4095, ' '));
}

}  // namespace

// The words of a script line: every read sequence gives what an input
// string stream gives, words, characters, end and failure alike.
#include "WordStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

// Runs the steps ("w" a word, "c" a character, "p" a peek) on both streams
// and compares every result and the state after each step.
void expectAsStandard(const std::string& text, const std::string& steps) {
  WordStream ours(text);
  std::istringstream standard(text);
  std::string ourWord = "stale";
  std::string standardWord = "stale";
  for (const char step : steps) {
    const std::string where = "'" + text + "' step " + step;
    if (step == 'w') {
      const bool ourRead = static_cast<bool>(ours >> ourWord);
      const bool standardRead = static_cast<bool>(standard >> standardWord);
      EXPECT_EQ(ourRead, standardRead) << where;
      EXPECT_EQ(ourWord, standardWord) << where;
    } else if (step == 'c') {
      char ourChar = '?';
      char standardChar = '?';
      EXPECT_EQ(static_cast<bool>(ours.get(ourChar)), static_cast<bool>(standard.get(standardChar)))
          << where;
      EXPECT_EQ(ourChar, standardChar) << where;
    } else {
      EXPECT_EQ(ours.peek(), standard.peek()) << where;
    }
    EXPECT_EQ(ours.good(), standard.good()) << where;
    EXPECT_EQ(static_cast<bool>(ours), static_cast<bool>(standard)) << where;
  }
}

TEST(WordStream, ReadsAsAnInputStringStream) {
  const struct {
    std::string text;
    std::string steps;
  } cases[] = {
      {"CODEPAGE NAME=page START=0x0 END=0x7FF ", "wwwwwww"},
      {"  two\twords", "www"},
      {"last", "ww"},
      {"", "wcp"},
      {"   ", "wpw"},
      {"\t\r\n\v\fx\f", "wpc"},
      {"a b", "pcpcpcpw"},
      {" ab", "cwcp"},
      {"x y", "wcwcp"},
      {"#DEFINE N 1 + ", "wwwwwww"},
  };
  for (const auto& c : cases) expectAsStandard(c.text, c.steps);
}

TEST(WordStream, AFailedReadLeavesTheWord) {
  WordStream words("one");
  std::string word;
  EXPECT_TRUE(words >> word);
  EXPECT_FALSE(words >> word);
  EXPECT_EQ(word, "one");
  EXPECT_EQ(words.peek(), EOF);
}

}  // namespace

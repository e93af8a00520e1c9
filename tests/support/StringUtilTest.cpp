/*
 * Checks the shared text helpers against fixed tables of inputs and results: number parsing,
 * quoting, splitting, word reading from a WordStream, alignment, byte swapping, hex formatting and
 * the NameValue comparators. Table tests stream each input after its check, so a failing row names
 * itself in the message.
 */
#include "StringUtil.h"
#include "WordStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A hex prefix counts only when the second character is x or X and more text follows, whatever the
// first character is, so "Zx1F" gives 31 while "0x" alone gives 0. A minus wraps ("-2" is
// 0xFFFFFFFE), values past 32 bits saturate to 0xFFFFFFFF, and parsing stops at the first
// non-digit, an embedded NUL included.
TEST(StringUtil, ToUnsigned) {
  const struct {
    std::string text;
    std::uint32_t value;
  } cases[] = {
      {"0x10", 16},
      {"0X10", 16},
      {"0x1F", 31},
      {"1x1F", 31},  // the first character is not looked at
      {"Zx1F", 31},
      {"x10", 0},  // second character is a digit: decimal, stops at the x
      {"0x", 0},   // two characters only: decimal
      {"0x0x20", 32},
      {"0xFFFFFFFF", 0xFFFFFFFFu},
      {"0x100000000", 0xFFFFFFFFu},  // saturates on 32 bits
      {"4294967295", 0xFFFFFFFFu},
      {"4294967296", 0xFFFFFFFFu},
      {"99999999999999999999", 0xFFFFFFFFu},
      {"010", 10},  // never octal
      {"1F", 1},
      {"12abc", 12},
      {"", 0},
      {"abc", 0},
      {"-1", 0xFFFFFFFFu},
      {"-2", 0xFFFFFFFEu},
      {"+7", 7},
      {"  42", 42},
      {"\t42", 42},
      {"0x ff", 0xFF},  // white space after the prefix is skipped
      {"0xg", 0},
      {"0x-1", 0xFFFFFFFFu},
      {"255 rest", 255},
      {std::string("12\0" "34", 5), 12},
  };
  for (const auto& c : cases) EXPECT_EQ(toUnsigned(c.text), c.value) << c.text;
}

// unquote drops every double quote, not only the outer pair, so "\"a\"b\"\"c\"" gives "abc"; quote
// adds one at each end and leaves inner quotes as they are.
TEST(StringUtil, QuoteAndUnquote) {
  EXPECT_EQ(quote(""), "\"\"");
  EXPECT_EQ(quote("a b"), "\"a b\"");
  EXPECT_EQ(quote("say \"hi\""), "\"say \"hi\"\"");
  EXPECT_EQ(unquote(quote("")), "");
  EXPECT_EQ(unquote("\"a\"b\"\"c\""), "abc");
  EXPECT_EQ(unquote("plain"), "plain");
}

// Only a separator at the very end is absorbed: "a;" gives one item and ";;" two empty ones, while
// leading and inner separators each start an item and empty text gives none.
TEST(StringUtil, Split) {
  using List = std::vector<std::string>;
  const struct {
    std::string text;
    List items;
  } cases[] = {
      {"c:\\lib;;d:\\lib;", {"c:\\lib", "", "d:\\lib"}},
      {"a;;b", {"a", "", "b"}},
      {"a;", {"a"}},
      {";a", {"", "a"}},
      {";", {""}},
      {";;", {"", ""}},
      {"", {}},
      {"abc", {"abc"}},
      {"/usr/lib;../lib", {"/usr/lib", "../lib"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.text, ';'), c.items) << c.text;
  EXPECT_EQ(split("a,b;c", ','), (List{"a", "b;c"}));
}

// The character that ends a word is consumed too, so after "ab" the next peek is 'c'; a read at
// the end returns false and clears the word.
TEST(StringUtil, ReadWordTakesWordsOneByOne) {
  WordStream in("  ab c");
  std::string word;
  EXPECT_TRUE(readWord(in, word));
  EXPECT_EQ(word, "ab");
  EXPECT_EQ(in.peek(), 'c');
  EXPECT_TRUE(readWord(in, word));
  EXPECT_EQ(word, "c");
  EXPECT_FALSE(readWord(in, word));
  EXPECT_EQ(word, "");
}

// Quotes join parts without being copied; an empty result returns false even when quotes were
// read, and an unclosed quote returns false but keeps its text. The word starts as "stale" to show
// it is replaced in every case.
TEST(StringUtil, ReadWordCases) {
  const struct {
    std::string input;
    bool read;
    std::string word;
    std::string rest;
  } cases[] = {
      {"a\"b c\"d", true, "ab cd", ""},
      {"\"my file.o\" next", true, "my file.o", "next"},
      {"\"\"", false, "", ""},
      {"\"\" x", false, "", "x"},
      {"\"open ended", false, "open ended", ""},
      {"\t\r\n\v\fword\nrest", true, "word", "rest"},
      {"", false, "", ""},
      {"   ", false, "", ""},
      {"last", true, "last", ""},
      {"a\"\"b", true, "ab", ""},
  };
  for (const auto& c : cases) {
    WordStream in(c.input);
    std::string word = "stale";
    EXPECT_EQ(readWord(in, word), c.read) << c.input;
    EXPECT_EQ(word, c.word) << c.input;
    std::string rest;
    for (char next = 0; in.get(next);) rest += next;
    EXPECT_EQ(rest, c.rest) << c.input;
  }
}

TEST(StringUtil, RightAligned) {
  EXPECT_EQ(rightAligned("'a'", 6), "   'a'");
  EXPECT_EQ(rightAligned("exact", 5), "exact");
  EXPECT_EQ(rightAligned("longer text", 4), "longer text");
  EXPECT_EQ(rightAligned("", 2), "  ");
}

TEST(StringUtil, SwapBytes32) {
  EXPECT_EQ(swapBytes32(0x11223344u), 0x44332211u);
  EXPECT_EQ(swapBytes32(0x000000FFu), 0xFF000000u);
  EXPECT_EQ(swapBytes32(0x80000001u), 0x01000080u);
  EXPECT_EQ(swapBytes32(0u), 0u);
  EXPECT_EQ(swapBytes32(swapBytes32(0xDEADBEEFu)), 0xDEADBEEFu);
}

// Prints the low `bytes` bytes in lowercase, two digits each: 300 with 2 bytes is 0x012c, 0x1234
// with 1 byte is 0x34; a count outside 1 to 4 gives "<NaN>".
TEST(StringUtil, ToHexString) {
  const struct {
    std::uint32_t value;
    int bytes;
    const char* text;
  } cases[] = {
      {300, 2, "0x012c"},
      {0x1234, 1, "0x34"},
      {0x1234, 4, "0x00001234"},
      {0xABCDEF12u, 3, "0xcdef12"},
      {0xFFFFFFFFu, 4, "0xffffffff"},
      {0, 1, "0x00"},
      {300, 0, "<NaN>"},
      {300, 5, "<NaN>"},
      {300, -1, "<NaN>"},
  };
  for (const auto& c : cases) EXPECT_EQ(toHexString(c.value, c.bytes), c.text) << c.value;
}

// Compared as unsigned, 0xFFFFFFF0 sorts last; equal values are neither less nor greater, so both
// comparators are strict orders that std::sort can use.
TEST(NameValue, ConstructionAndOrdering) {
  const NameValue empty;
  EXPECT_EQ(empty.cName, "");
  EXPECT_EQ(empty.cValue, 0u);

  std::vector<NameValue> rows = {{"high", 0xFFFFFFF0u}, {"low", 0x10}, {"mid", 0x8000}};
  std::sort(rows.begin(), rows.end(), NameValue::lessByValue);
  EXPECT_EQ(rows[0].cName, "low");
  EXPECT_EQ(rows[1].cName, "mid");
  EXPECT_EQ(rows[2].cName, "high");  // compared unsigned
  std::sort(rows.begin(), rows.end(), NameValue::greaterByValue);
  EXPECT_EQ(rows[0].cName, "high");
  EXPECT_EQ(rows[2].cName, "low");
  EXPECT_FALSE(NameValue::lessByValue({"a", 5}, {"b", 5}));
  EXPECT_FALSE(NameValue::greaterByValue({"a", 5}, {"b", 5}));
}

}  // namespace

/*
 * Checks the extract scanners, which each take a cursor by reference and move it past what they
 * consumed. Each table-driven case gives the input, the expected result and the text left at the
 * cursor, so both the answer and how much was consumed are checked. copyChars and lookupWord,
 * which move no cursor, are checked by direct calls.
 */
#include "Scanners.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

// On a failed match, rest equals text: the cursor goes back to where it began, leading blanks
// included.
struct KeywordCase {
  const char* text;
  const char* keyword;
  bool matched;
  const char* rest;  // text at the cursor afterwards
};

// Matching skips leading white space, ignores case ("org" and "List" match) and needs only a
// prefix, so "ORGAN" leaves "AN". A failure, even after the blanks were passed, restores the
// cursor.
TEST(Scanners, MatchKeyword) {
  const KeywordCase cases[] = {
      {"   org 100", "ORG", true, " 100"},
      {"   ORGAN", "ORG", true, "AN"},
      {"   OR", "ORG", false, "   OR"},
      {"LISTING", "LIST", true, "ING"},
      {"\tList p=X", "LIST", true, " p=X"},
      {"  LIXT", "LIST", false, "  LIXT"},
      {"", "LIST", false, ""},
      {"  ", "ORG", false, "  "},
  };
  for (const KeywordCase& c : cases) {
    const char* cursor = c.text;
    EXPECT_EQ(extract::matchKeyword(cursor, c.keyword), c.matched) << c.text;
    EXPECT_STREQ(cursor, c.rest) << c.text;
  }
}

// value is what the int out-parameter holds after the call. rest shows how far the cursor moved.
struct NumberCase {
  const char* text;
  bool found;
  int value;
  const char* rest;
};

// White space is skipped even when no digit follows ("  xyz" leaves "xyz"), and a miss sets the
// value to 0. Any hex letter counts, so "add 5" gives 0xADD. Digits accumulate in 32 bits:
// "123456789" keeps the low eight digits, 0x23456789, and "FFFFFFFF" reads as -1.
TEST(Scanners, ScanHex) {
  const NumberCase cases[] = {
      {"  1a2B", true, 0x1A2B, ""},
      {"  xyz", false, 0, "xyz"},
      {"", false, 0, ""},
      {"   ", false, 0, ""},
      {"0010 2805", true, 0x10, " 2805"},
      {"add 5", true, 0xADD, " 5"},
      {"FFFFFFFF", true, -1, ""},
      {"123456789", true, 0x23456789, ""},  // wraps at 32 bits
      {"\t\nC0DE;", true, 0xC0DE, ";"},
  };
  for (const NumberCase& c : cases) {
    const char* cursor = c.text;
    // Seeded with 77 so that a call that left the value untouched would show.
    int value = 77;
    EXPECT_EQ(extract::scanHex(cursor, value), c.found) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_STREQ(cursor, c.rest) << c.text;
  }
}

// Leading zeros do not count against the fit, so "000000000FFFFFFFF" fits. "100000000" is 2^32: it
// does not fit and its low 32 bits are 0. With no digits, cFits stays true.
TEST(Scanners, ReadHexTellsWhetherTheNumberFits) {
  const struct {
    const char* text;
    bool found;
    bool fits;
    std::uint32_t value;  // the low 32 bits
    const char* rest;
  } cases[] = {
      {"  0010 2805", true, true, 0x10, " 2805"},
      {"FFFFFFFF", true, true, 0xFFFFFFFF, ""},
      {"000000000FFFFFFFF;", true, true, 0xFFFFFFFF, ";"},
      {"100000000", true, false, 0, ""},
      {"123456789 x", true, false, 0x23456789, " x"},
      {"  xyz", false, true, 0, "xyz"},
      {"", false, true, 0, ""},
  };
  for (const auto& c : cases) {
    const char* cursor = c.text;
    const extract::HexNumber number = extract::readHex(cursor);
    EXPECT_EQ(number.cFound, c.found) << c.text;
    EXPECT_EQ(number.cFits, c.fits) << c.text;
    EXPECT_EQ(number.cValue, c.value) << c.text;
    EXPECT_STREQ(cursor, c.rest) << c.text;
  }
}

// Scanning stops at the first non-digit, so "0x10" gives 0 and leaves "x10". A minus sign is no
// digit, so "-5" fails without moving the cursor. 4294967297 is 2^32 + 1 and wraps to 1.
TEST(Scanners, ScanDecimal) {
  const NumberCase cases[] = {
      {"0x10", true, 0, "x10"},
      {"  42abc", true, 42, "abc"},
      {"-5", false, 0, "-5"},
      {"  ", false, 0, ""},
      {"00012 START", true, 12, " START"},
      {"4294967297", true, 1, ""},  // wraps at 32 bits
      {"M bsf", false, 0, "M bsf"},
  };
  for (const NumberCase& c : cases) {
    const char* cursor = c.text;
    int value = 77;
    EXPECT_EQ(extract::scanDecimal(cursor, value), c.found) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_STREQ(cursor, c.rest) << c.text;
  }
}

// The result says whether a non-space character follows. Byte 0xA0 is no space in the default C
// locale, so the cursor stays on it.
TEST(Scanners, SkipSpace) {
  const char* cursor = " \t\r\n\v\f x";
  EXPECT_TRUE(extract::skipSpace(cursor));
  EXPECT_STREQ(cursor, "x");
  cursor = "   ";
  EXPECT_FALSE(extract::skipSpace(cursor));
  EXPECT_STREQ(cursor, "");
  cursor = "\xA0x";  // not white space in the default locale
  EXPECT_TRUE(extract::skipSpace(cursor));
  EXPECT_STREQ(cursor, "\xA0x");
}

struct TokenCase {
  const char* text;
  const char* delimiters;
  std::size_t maxLength;
  bool result;
  const char* token;
  const char* rest;
};

// Leading blanks are skipped and the token ends at any delimiter character, which stays at the
// cursor. Quotes are dropped and a doubled quote gives one ("a""b" becomes a"b). An unterminated
// quote reads to the end. maxLength cuts the token and leaves the rest unread, even inside quotes.
// Blank input gives true with an empty token; only empty input gives false.
TEST(Scanners, ScanToken) {
  const TokenCase cases[] = {
      {"MAIN  clrf x", " \t", 99, true, "MAIN", "  clrf x"},
      {"\"a\"\"b\" rest", " \t", 99, true, "a\"b", " rest"},
      {"ABCDEF", " \t", 3, true, "ABC", "DEF"},
      {"  START: goto", ":", 127, true, "START", ": goto"},
      {"COUNT   equ 0x20", ":", 127, true, "COUNT   equ 0x20", ""},
      {"\"unterminated", " ", 99, true, "unterminated", ""},
      {"\"abcdef\" x", " ", 3, true, "abc", "def\" x"},
      {"\"\"", " ", 99, true, "", ""},
      {"   ", " ", 99, true, "", ""},
      {"", " ", 99, false, "", ""},
      {"LOOP\tnop", " \t", 99, true, "LOOP", "\tnop"},
  };
  for (const TokenCase& c : cases) {
    const char* cursor = c.text;
    // "old" shows that every call replaces the token, even with an empty one.
    std::string token = "old";
    EXPECT_EQ(extract::scanToken(cursor, token, c.delimiters, c.maxLength), c.result) << c.text;
    EXPECT_EQ(token, c.token) << c.text;
    EXPECT_STREQ(cursor, c.rest) << c.text;
  }
}

// At most n characters are copied, fewer at a NUL. A null pointer gives an empty string.
TEST(Scanners, CopyChars) {
  EXPECT_EQ(extract::copyChars("abcdef", 3), "abc");
  EXPECT_EQ(extract::copyChars("ab", 5), "ab");
  EXPECT_EQ(extract::copyChars("ab\0cd", 5), "ab");
  EXPECT_EQ(extract::copyChars("abc", 0), "");
  EXPECT_EQ(extract::copyChars(nullptr, 3), "");
}

// A leading digit fails, and the identifier is cleared rather than left as "old".
TEST(Scanners, ScanIdentifier) {
  const char* cursor = "  _a1 b";
  std::string identifier;
  EXPECT_TRUE(extract::scanIdentifier(cursor, identifier));
  EXPECT_EQ(identifier, "_a1");
  EXPECT_STREQ(cursor, " b");
  cursor = " 1abc";
  identifier = "old";
  EXPECT_FALSE(extract::scanIdentifier(cursor, identifier));
  EXPECT_EQ(identifier, "");
  cursor = "";
  EXPECT_FALSE(extract::scanIdentifier(cursor, identifier));
}

// The index of the first word equal to the argument ignoring case ("MM" finds "mm" at 2), else -1.
// This includes an empty word and an empty table.
TEST(Scanners, LookupWord) {
  constexpr std::array<std::string_view, 3> table = {"m", "cm", "mm"};
  EXPECT_EQ(extract::lookupWord("MM", table), 2);
  EXPECT_EQ(extract::lookupWord("m", table), 0);
  EXPECT_EQ(extract::lookupWord("parsec", table), -1);
  EXPECT_EQ(extract::lookupWord("", table), -1);
  EXPECT_EQ(extract::lookupWord("m", {}), -1);
}

}  // namespace

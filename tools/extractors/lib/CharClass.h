// ASCII character classes for the per-character loops of the extractors:
// one table look-up per test, inline at any optimisation level, so that a
// scan over a line costs a load and a test per character. They agree with
// the platform layer's classes (white space is blank, tab, newline, vertical
// tab, form feed and carriage return).
#pragma once

#include <array>

namespace extract::ascii {

namespace detail {

enum : unsigned char { kDigit = 1, kAlpha = 2, kXDigit = 4, kSpace = 8 };

constexpr std::array<unsigned char, 256> makeClasses() {
  std::array<unsigned char, 256> classes{};
  for (int c = '0'; c <= '9'; ++c) classes[c] = kDigit | kXDigit;
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = kAlpha | (c <= 'f' ? kXDigit : 0);
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = kAlpha | (c <= 'F' ? kXDigit : 0);
  for (int c = '\t'; c <= '\r'; ++c) classes[c] = kSpace;
  classes[' '] = kSpace;
  return classes;
}

inline constexpr std::array<unsigned char, 256> kClasses = makeClasses();

constexpr bool is(char c, unsigned char mask) { return (kClasses[static_cast<unsigned char>(c)] & mask) != 0; }

}  // namespace detail

constexpr bool isDigit(char c) { return detail::is(c, detail::kDigit); }
constexpr bool isAlpha(char c) { return detail::is(c, detail::kAlpha); }
constexpr bool isAlnum(char c) { return detail::is(c, detail::kAlpha | detail::kDigit); }
constexpr bool isXDigit(char c) { return detail::is(c, detail::kXDigit); }
constexpr bool isSpace(char c) { return detail::is(c, detail::kSpace); }
constexpr char toLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// The value of a hexadecimal digit (either case).
constexpr int hexValue(char c) { return isDigit(c) ? c - '0' : toLower(c) - 'a' + 10; }

}  // namespace extract::ascii

// ASCII character classes for the per-character loops of the extractors:
// inline, so that a scan over a line costs a compare or two per character.
// They agree with the platform layer's classes (white space is blank, tab,
// newline, vertical tab, form feed and carriage return).
#pragma once

namespace extract::ascii {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isAlnum(char c) { return isAlpha(c) || isDigit(c); }
constexpr bool isXDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr char toLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// The value of a hexadecimal digit (either case).
constexpr int hexValue(char c) { return isDigit(c) ? c - '0' : toLower(c) - 'a' + 10; }

}  // namespace extract::ascii

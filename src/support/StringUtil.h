// Small string and number helpers shared by the programs of the tool chain,
// and the name and value record that the memory dumps sort.
#pragma once

#include "WordStream.h"
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Appends the printf-style text of the arguments, whatever its length.
template <typename... Args>
void appendFormatted(std::string& out, const char* format, Args... args) {
  const int length = std::snprintf(nullptr, 0, format, args...);
  if (length <= 0) return;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  out.append(text.data(), static_cast<std::size_t>(length));
}

// Reads a number: hexadecimal from the third character when the text has at
// least three characters and the second is "x" or "X" (the first is not
// looked at), else decimal. Read as strtoul on 32 bits (white space, sign,
// saturation at 0xFFFFFFFF); the rest of the text is ignored; no digits give 0.
std::uint32_t toUnsigned(const std::string& text);

// The text between double quotes; quotes inside are not escaped.
std::string quote(const std::string& text);
// The text with every double quote left out.
std::string unquote(const std::string& text);

// Splits at every separator: each separator ends one item (an empty one too);
// the text after the last separator is an item only when it is not empty.
std::vector<std::string> split(const std::string& text, char separator);

// Reads one word after white space: white space ends it outside double
// quotes; quotes are not stored. False when nothing was stored or a quote was
// left open.
bool readWord(WordStream& in, std::string& word);

// The text right-aligned in `width` columns: blanks before it; a longer text
// whole.
std::string rightAligned(const std::string& text, std::size_t width);

// The four bytes in reverse order.
std::uint32_t swapBytes32(std::uint32_t value);

// "0x" and two lower-case hexadecimal digits per byte of the value masked to
// `byteCount` bytes (1 to 4); "<NaN>" for any other count.
std::string toHexString(std::uint32_t value, int byteCount);

struct NameValue {
  NameValue() = default;
  NameValue(const std::string& name, std::uint32_t value) : cName(name), cValue(value) {}

  static bool lessByValue(const NameValue& a, const NameValue& b) { return a.cValue < b.cValue; }
  static bool greaterByValue(const NameValue& a, const NameValue& b) {
    return a.cValue > b.cValue;
  }

  std::string cName;
  std::uint32_t cValue = 0;
};

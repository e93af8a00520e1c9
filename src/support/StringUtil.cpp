/*
 * Text and number helpers: reading 32-bit numbers through the platform parser, adding and dropping
 * double quotes, splitting at a separator, taking one possibly quoted word from a WordStream, and
 * turning values into swapped bytes, hexadecimal text or right-aligned columns. readWord relies on
 * two WordStream rules. A peek at the end of the text marks the stream ended, which stops its
 * white-space loop. A get at the end fails, which stops its word loop. The other helpers share no
 * state.
 */
#include "StringUtil.h"

#include <cstdio>
#include <string_view>

#include "Platform.h"
#include "WordStream.h"

std::uint32_t toUnsigned(const std::string& text) {
  // Only the second character decides the base: "0X1F" gives 31 and "12" gives 12.
  if (text.size() >= 3 && (text[1] == 'x' || text[1] == 'X'))
    return platform::parseUnsigned32(std::string_view(text).substr(2), 16);
  return platform::parseUnsigned32(text, 10);
}

std::string quote(const std::string& text) { return "\"" + text + "\""; }

std::string unquote(const std::string& text) {
  std::string result;
  for (char c : text)
    if (c != '"') result += c;
  return result;
}

// "a,,b" gives "a", "" and "b"; "a," gives just "a"; an empty text gives no items.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> items;
  std::string current;
  for (char c : text) {
    if (c == separator) {
      items.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) items.push_back(current);
  return items;
}

bool readWord(WordStream& in, std::string& word) {
  word.clear();
  while (in.good()) {
    const int next = in.peek();
    // A peek at the end of the text also marks the stream ended, so good() stops the loop there.
    if (next == std::char_traits<char>::eof() || !platform::isSpaceAscii(static_cast<char>(next)))
      break;
    in.get();
  }
  bool quoted = false;
  char c = 0;
  while (in.get(c)) {
    if (c == '"') {
      // A quote switches quoting and is not stored, so `"a b"c` yields the word `a bc`.
      quoted = !quoted;
    } else if (!quoted && platform::isSpaceAscii(c)) {
      break;
    } else {
      word += c;
    }
  }
  return !word.empty() && !quoted;
}

std::uint32_t swapBytes32(std::uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) |
         (value << 24);
}

std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string toHexString(std::uint32_t value, int byteCount) {
  if (byteCount < 1 || byteCount > 4) return "<NaN>";
  // The mask is skipped for four bytes, where shifting 1 by 32 would be undefined; for 2 bytes,
  // 0x12345 becomes 0x2345 and prints "0x2345".
  if (byteCount < 4) value &= (std::uint32_t{1} << (8 * byteCount)) - 1;
  char buffer[16];
  // The width 2*byteCount pads with zeros, so 1 byte of 5 prints "0x05"; the longest text, "0x"
  // and eight digits, fits the 16-byte buffer.
  std::snprintf(buffer, sizeof buffer, "0x%0*lx", 2 * byteCount, static_cast<unsigned long>(value));
  return buffer;
}

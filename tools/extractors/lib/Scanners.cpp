/*
 * Reads numbers, words and tokens from a NUL-terminated line through a cursor that each scanner
 * moves past what it took; parseLength and TorlexConverter build on these. Most skip blanks first,
 * and every loop over the text stops at the NUL.
 */
#include "Scanners.h"

#include <cstdint>

#include "CharClass.h"
#include "Platform.h"

namespace extract {

// The NUL test comes first, so the terminator never reaches isSpace; the result tells a caller
// whether anything but blanks remains.
bool skipSpace(const char*& cursor) {
  while (*cursor != '\0' && ascii::isSpace(*cursor)) ++cursor;
  return *cursor != '\0';
}

bool matchKeyword(const char*& cursor, std::string_view keyword) {
  const char* entry = cursor;
  // A second pointer does the skipping and comparing, so a mismatch leaves the cursor where it
  // was: "  Org 10" with "org" ends just before " 10".
  const char* text = cursor;
  skipSpace(text);
  for (char k : keyword) {
    if (*text == '\0' || ascii::toLower(*text) != ascii::toLower(k)) {
      cursor = entry;
      return false;
    }
    ++text;
  }
  cursor = text;
  return true;
}

bool scanDecimal(const char*& cursor, int& value) {
  skipSpace(cursor);
  bool found = ascii::isDigit(*cursor);
  std::uint32_t number = 0;
  while (ascii::isDigit(*cursor)) number = number * 10u + static_cast<std::uint32_t>(*cursor++ - '0');
  // The low 32 bits as an int: a longer number wraps.
  value = static_cast<int>(number);
  return found;
}

HexNumber readHex(const char*& cursor) {
  skipSpace(cursor);
  HexNumber number;
  number.cFound = ascii::isXDigit(*cursor);
  while (ascii::isXDigit(*cursor)) {
    // A value above 0x0FFFFFFF has a nonzero top digit that the next shift drops: "123456789"
    // clears cFits, while "00000000F" still fits.
    if (number.cValue > 0x0FFFFFFFu) number.cFits = false;
    number.cValue = (number.cValue << 4) | static_cast<std::uint32_t>(ascii::hexValue(*cursor++));
  }
  return number;
}

bool scanHex(const char*& cursor, int& value) {
  const HexNumber number = readHex(cursor);
  // The low 32 bits as an int: a longer number wraps.
  value = static_cast<int>(number.cValue);
  return number.cFound;
}

bool scanToken(const char*& cursor, std::string& token, std::string_view delimiters,
               std::size_t maxLength) {
  token.clear();
  // Taken before the blanks are skipped, so a line of blanks still gives true with an empty token.
  bool found = *cursor != '\0';
  skipSpace(cursor);
  if (*cursor == '"') {
    ++cursor;
    while (*cursor != '\0' && token.size() < maxLength) {
      if (*cursor == '"') {
        // A doubled quote puts one quote into the token and a lone quote ends it; with no closing
        // quote the token runs to the NUL or to maxLength.
        if (cursor[1] != '"') {
          ++cursor;
          break;
        }
        ++cursor;
      }
      token.push_back(*cursor++);
    }
  } else {
    // The run up to a delimiter goes over in one piece.
    std::size_t length = 0;
    while (length < maxLength && cursor[length] != '\0' &&
           delimiters.find(cursor[length]) == std::string_view::npos) {
      ++length;
    }
    // The delimiter itself is not taken, so the cursor stands on it.
    token.assign(cursor, length);
    cursor += length;
  }
  return found;
}

std::string copyChars(const char* source, std::size_t count) {
  std::string copy;
  if (source == nullptr) return copy;
  while (copy.size() < count && source[copy.size()] != '\0') copy.push_back(source[copy.size()]);
  return copy;
}

bool scanIdentifier(const char*& cursor, std::string& identifier) {
  identifier.clear();
  skipSpace(cursor);
  if (!ascii::isAlpha(*cursor) && *cursor != '_') return false;
  while (ascii::isAlnum(*cursor) || *cursor == '_') identifier.push_back(*cursor++);
  return true;
}

int lookupWord(std::string_view word, std::span<const std::string_view> table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The tables are the programs' own lists of a few words.
    if (platform::equalNoCase(word, table[i])) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace extract

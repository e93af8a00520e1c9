// Scanners over a NUL-terminated line of text. A cursor points into the text
// and is passed by reference so that a scanner can advance it; no scanner
// reads past the terminating NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace extract {

// Advances over white space; true when a character other than the NUL remains.
bool skipSpace(const char*& cursor);
// After skipSpace, compares the keyword's length of text with the keyword,
// ignoring case; no word boundary needed. On a mismatch the cursor goes back
// to where it was on entry.
bool matchKeyword(const char*& cursor, std::string_view keyword);
// After skipSpace, reads decimal digits (0 when none; wraps at 32 bits); true
// when the first character after the blanks is a digit.
bool scanDecimal(const char*& cursor, int& value);
// After skipSpace, reads hexadecimal digits (0 when none; wraps at 32 bits);
// true when the first character after the blanks is a hexadecimal digit.
bool scanHex(const char*& cursor, int& value);
// A hexadecimal number as scanHex reads it, and whether it fits in 32 bits.
struct HexNumber {
  bool cFound = false;       // the first character after the blanks is a digit
  bool cFits = true;         // no digit was shifted out
  std::uint32_t cValue = 0;  // the low 32 bits
};
// Reads as scanHex does, moving the cursor the same way.
HexNumber readHex(const char*& cursor);
// Reads one token of at most maxLength characters: a quoted string ("" stands
// for one quote) or text up to a delimiter. True when the cursor did not stand
// at the NUL on entry.
bool scanToken(const char*& cursor, std::string& token, std::string_view delimiters,
               std::size_t maxLength);
// At most count characters of the source, stopping at its NUL; a null source
// gives the empty text.
std::string copyChars(const char* source, std::size_t count);
// After skipSpace, a letter or '_' followed by letters, digits and '_'; false,
// with the identifier emptied, when there is none.
bool scanIdentifier(const char*& cursor, std::string& identifier);
// Index of the first table text equal to the word, ignoring case; -1 if none.
int lookupWord(std::string_view word, std::span<const std::string_view> table);
// Reads a length with an optional unit (', ", m, cm, mm, um, nm, yd, ft, in,
// th, mil) and stores it as a whole number of (divisor x 10 nm). defaultUnit
// is the size in 10 nm steps of a number without a unit. False, with value
// unchanged, when no length can be read or it does not fit.
bool parseLength(const char*& cursor, int& value, double defaultUnit, int divisor);

}  // namespace extract

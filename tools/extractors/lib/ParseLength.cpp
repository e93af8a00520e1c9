// Lengths such as "2.5mm", "3 in", "5'6\"" or "1.2e-3 m", read into whole
// multiples of a caller-chosen step of 10 nm.
#include <array>
#include <cmath>
#include <cstdint>

#include "Platform.h"
#include "Scanners.h"

namespace extract {

namespace {

// Sizes are in 10 nm steps, as kUnitSizes and defaultUnit are: a foot is 0.3048 m, so 30480000
// steps, and an inch is 2540000.
constexpr double kFoot = 30480000.0;
constexpr double kInch = 2540000.0;
// Once the integer part reaches this, later integer digits only raise powerOfTen: "1234567890"
// keeps 123456789 with powerOfTen 1, so the integer stays far from the int64 limit.
constexpr std::int64_t kIntegerDigitLimit = 100000000;
constexpr int kExponentLimit = 999;

constexpr std::array<std::string_view, 10> kUnitNames = {"m",  "cm", "mm", "um", "nm",
                                                         "yd", "ft", "in", "th", "mil"};
constexpr std::array<double, 10> kUnitSizes = {100000000.0, 1000000.0, 100000.0, 100.0,  0.1,
                                               91440000.0,  kFoot,     kInch,    2540.0, 2540.0};

bool isSign(char c) { return c == '+' || c == '-'; }

// The number part: sign, digits, fraction and exponent.
struct Number {
  double sign = 1.0;
  std::int64_t integer = 0;
  double fraction = 0.0;
  std::int64_t powerOfTen = 0;  // exponent plus dropped integer digits
};

// Advances the cursor over what it reads and leaves it there on failure; false only for an
// exponent mark with no digits or with too many.
bool readNumber(const char*& cursor, Number& number) {
  if (isSign(*cursor)) number.sign = *cursor++ == '-' ? -1.0 : 1.0;
  for (; platform::isDigitAscii(*cursor); ++cursor) {
    if (number.integer < kIntegerDigitLimit) {
      number.integer = number.integer * 10 + (*cursor - '0');
    } else {
      ++number.powerOfTen;
    }
  }
  if (*cursor == '.') {
    ++cursor;
    double scale = 0.1;
    for (; platform::isDigitAscii(*cursor); ++cursor, scale /= 10.0) number.fraction += (*cursor - '0') * scale;
  }
  if (*cursor == 'E' || *cursor == 'e') {
    ++cursor;
    std::int64_t exponentSign = 1;
    if (isSign(*cursor)) exponentSign = *cursor++ == '-' ? -1 : 1;
    if (!platform::isDigitAscii(*cursor)) return false;
    std::int64_t exponent = 0;
    // The loop stops once the exponent passes 999, so at most four digits are taken: "1e12345"
    // stops at 1234 with '5' left over and fails.
    while (platform::isDigitAscii(*cursor) && exponent <= kExponentLimit) {
      exponent = exponent * 10 + (*cursor++ - '0');
    }
    // More exponent digits than the limit takes: no length can be that.
    if (platform::isDigitAscii(*cursor)) return false;
    number.powerOfTen += exponentSign * exponent;
  }
  return true;
}

// The unit after the number; feet may carry inches ("5'6\"").
bool readUnit(const char*& cursor, double defaultUnit, double& unit, double& inchesInFeet) {
  // A feet mark may be followed directly by inches, with or without a closing inch mark: "5'6"
  // adds 6/12 = 0.5 feet.
  if (*cursor == '\'') {
    ++cursor;
    unit = kFoot;
    if (platform::isDigitAscii(*cursor)) {
      double inches = 0.0;
      for (; platform::isDigitAscii(*cursor); ++cursor) inches = inches * 10.0 + (*cursor - '0');
      inchesInFeet = inches / 12.0;
      if (*cursor == '"') ++cursor;
    }
    return true;
  }
  if (*cursor == '"') {
    ++cursor;
    unit = kInch;
    return true;
  }
  // scanIdentifier skips blanks before the word; when no word follows, the cursor goes back to
  // just after the number and the default unit applies.
  const char* afterNumber = cursor;
  std::string word;
  if (!scanIdentifier(cursor, word)) {
    cursor = afterNumber;
    unit = defaultUnit;
    return true;
  }
  int index = lookupWord(word, kUnitNames);
  // A word that is no unit, as in "3 xyz", fails the whole length.
  if (index < 0) return false;
  unit = kUnitSizes[static_cast<std::size_t>(index)];
  return true;
}

}  // namespace

bool parseLength(const char*& cursor, int& value, double defaultUnit, int divisor) {
  VV_ASSERT(divisor != 0);
  skipSpace(cursor);
  if (!platform::isDigitAscii(*cursor) && !isSign(*cursor) && *cursor != '.') return false;
  Number number;
  if (!readNumber(cursor, number)) return false;
  double unit = defaultUnit;
  double inchesInFeet = 0.0;
  if (!readUnit(cursor, defaultUnit, unit, inchesInFeet)) return false;
  double mantissa = static_cast<double>(number.integer) + number.fraction;
  // The zero test avoids 0 times an infinite power, which would give NaN.
  double magnitude = mantissa == 0.0 ? 0.0 : mantissa * std::pow(10.0, static_cast<double>(number.powerOfTen));
  // "2.5mm" with divisor 1 gives 2.5 x 100000 = 250000; "-5'6" gives -(5 + 0.5) x 30480000 =
  // -167640000, the sign covering the inches too.
  double length = number.sign * (magnitude + inchesInFeet) * unit / divisor;
  double rounded = std::round(length);
  // The negated test also refuses NaN and infinity; a magnitude of 2147483647 or more fails and
  // value keeps its old contents.
  if (!(std::fabs(rounded) < 2147483647.0)) return false;
  value = static_cast<int>(rounded);
  return true;
}

}  // namespace extract

/*
 * Checks parseLength. It reads a signed decimal number with an optional exponent and unit at a
 * cursor, and turns it into 10 nm steps divided by the divisor, rounded to the nearest int. On
 * success the cursor moves past the number and its unit. On failure the value is left alone.
 */
#include <gtest/gtest.h>

#include "Scanners.h"

namespace {

constexpr double kMicrometre = 100.0;  // default unit of these cases, in 10 nm steps

struct LengthCase {
  const char* text;
  int divisor;
  bool result;
  // Starting every run at -99 shows whether a failed parse touched the value.
  int value;         // -99 when left unchanged
  const char* rest;  // nullptr: not checked
};

TEST(ParseLength, UnitsNumbersAndLimits) {
  // Worked values: "2.5mm" is 2500 µm, or 250000 steps. "3 in" is 76.2 mm, or 7620000. "1mm" with
  // divisor -4 is 100000 / -4 = -25000. For "1999999999 nm" the tenth digit counts as 0, so
  // 1999999990 nm gives 199999999 exactly and is not rounded up. 2147483646 steps is accepted and
  // 2147483647 is not, with either sign.
  const LengthCase cases[] = {
      {"2.5mm", 1, true, 250000, ""},
      {"  3 in", 1, true, 7620000, ""},
      {"5'6\"", 1, true, 167640000, ""},
      {"5'6 x", 1, true, 167640000, " x"},
      {"1'", 1, true, 30480000, ""},
      {"2\"", 1, true, 5080000, ""},
      {"10 th", 1, true, 25400, ""},
      {"7MIL", 1, true, 17780, ""},
      {"1 yd", 1, true, 91440000, ""},
      {"1ft", 1, true, 30480000, ""},
      {"2 cm", 1, true, 2000000, ""},
      {"1 m", 1, true, 100000000, ""},
      {"3um", 1, true, 300, ""},
      {"15nm", 1, true, 2, ""},   // 1.5 rounds up
      {"14nm", 1, true, 1, ""},   // 1.4 rounds down
      {"-1.5e2um", 1, true, -15000, ""},
      {"1.5E+1 cm", 1, true, 15000000, ""},
      {"12", 1, true, 1200, ""},  // default unit
      {"12  ;x", 1, true, 1200, "  ;x"},
      {"+4", 1, true, 400, ""},
      {".5m", 1, true, 50000000, ""},
      {"1-2", 1, true, 100, "-2"},  // a second sign ends the number
      {"1mm", 10, true, 10000, ""},
      {"1mm", -4, true, -25000, ""},
      // Integer digits past 100000000 count as zeros.
      {"1999999999 nm", 1, true, 199999999, ""},
      {"1e-1000", 1, true, 0, ""},
      {"21.47483646 m", 1, true, 2147483646, ""},
      {"abc", 1, false, -99, "abc"},
      {"", 1, false, -99, nullptr},
      {"1 parsec", 1, false, -99, nullptr},
      {"1e", 1, false, -99, nullptr},
      {"1ex", 1, false, -99, nullptr},
      {"1e+", 1, false, -99, nullptr},
      {"30 m", 1, false, -99, nullptr},
      {"21.47483647 m", 1, false, -99, nullptr},
      {"-21.47483647 m", 1, false, -99, nullptr},
      {"1e1000", 1, false, -99, nullptr},
      {"1e99999999999999999999", 1, false, -99, nullptr},
      {"99999999999999999999999999999999999999999", 1, false, -99, nullptr},
  };
  for (const LengthCase& c : cases) {
    const char* cursor = c.text;
    int value = -99;
    EXPECT_EQ(extract::parseLength(cursor, value, kMicrometre, c.divisor), c.result) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    if (c.rest) {
      EXPECT_STREQ(cursor, c.rest) << c.text;
    }
  }
}

// A unit word of 10000 letters matches no unit, so the parse fails. The cursor must still stay
// inside the string.
TEST(ParseLength, LongUnitWordEndsTheNumber) {
  std::string text = "5 " + std::string(10000, 'u');
  const char* cursor = text.c_str();
  int value = -99;
  EXPECT_FALSE(extract::parseLength(cursor, value, kMicrometre, 1));
  EXPECT_EQ(value, -99);
  EXPECT_LE(cursor, text.c_str() + text.size());
}

}  // namespace

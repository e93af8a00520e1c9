/*
 * Checks the two record helpers of the extractors. HexDigits writes zero-padded upper-case hex,
 * and formatRecord overwrites a string with four comma-joined fields and a newline.
 */
#include "DebugRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Short values are padded with leading zeros up to the width. Longer values keep all their digits,
// so 0x12345678 at width 4 gives eight digits.
TEST(DebugRecord, HexDigitsPadToTheWidthAndNeverCut) {
  struct HexCase {
    std::uint32_t value;
    int width;
    const char* digits;
  };
  const HexCase cases[] = {
      {0, 4, "0000"},
      {0x2A, 6, "00002A"},
      {0xABCDEF, 4, "ABCDEF"},
      {0xFFFFFFFFu, 8, "FFFFFFFF"},
      {0x12345678u, 4, "12345678"},
      {0, 1, "0"},
  };
  for (const HexCase& c : cases) {
    EXPECT_EQ(extract::HexDigits(c.value, c.width).view(), c.digits) << c.value << " " << c.width;
  }
}

// The long starting content is replaced entirely rather than appended to. Four empty fields still
// give three commas and the newline.
TEST(DebugRecord, RecordReplacesWhatTheStringHeld) {
  std::string record = "a much longer record left from the line before\n";
  extract::formatRecord(record, "0010", "", "L1", "L1: nop");
  EXPECT_EQ(record, "0010,,L1,L1: nop\n");
  extract::formatRecord(record, "", "", "", "");
  EXPECT_EQ(record, ",,,\n");
}

}  // namespace

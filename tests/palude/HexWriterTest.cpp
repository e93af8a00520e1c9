// The writer on images the builder never makes: it refuses them and always
// ends.
#include <gtest/gtest.h>

#include "Hex.h"
#include "PaludeFixtures.h"

namespace {

using palude_test::directoryNames;
using testsupport::TempDir;

// Covers an odd length (0x10, 3), an odd start (0x11, 2) and both together (0x11, 1). Each must be
// refused with the message on standard output and leave the directory empty.
TEST(HexWriter, RangeOfOddLengthOrStartIsRefusedForInhx8s) {
  TempDir dir;
  const std::uint8_t bytes[] = {1, 2, 3};
  for (const auto& [start, length] :
       {std::pair<std::uint32_t, std::uint32_t>{0x10, 3}, {0x11, 2}, {0x11, 1}}) {
    Hex hex;
    hex.cFileBaseName = dir.file("odd");
    hex.cRanges.emplace_back(start, RawData(length, bytes));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(hex.write(INHX8S));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot be split into INHX8S files."),
              std::string::npos);
    EXPECT_TRUE(directoryNames(dir.path()).empty());
  }
}

// 3 and -1 match none of the formats, so write returns false and the directory stays empty.
TEST(HexWriter, UnknownFormatWritesNothing) {
  TempDir dir;
  Hex hex;
  hex.cFileBaseName = dir.file("app");
  EXPECT_FALSE(hex.write(3));
  EXPECT_FALSE(hex.write(-1));
  EXPECT_TRUE(directoryNames(dir.path()).empty());
}

}  // namespace

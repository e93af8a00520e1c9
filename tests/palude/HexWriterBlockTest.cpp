// The writer gathers data records into blocks of text before they go to the
// file: files many blocks long, ranges that end and start anywhere, and the
// extended address records between blocks come out exactly as record by
// record.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Hex.h"
#include "IntelHexReader.h"
#include "TestSupport.h"

namespace {

using testsupport::TempDir;

// One record as the format defines it, formatted by the test on its own.
std::string record(std::uint8_t type, std::uint32_t address, const std::vector<std::uint8_t>& data) {
  char text[16];
  std::string line = ":";
  unsigned sum = static_cast<unsigned>(data.size()) + ((address >> 8) & 0xFF) + (address & 0xFF) + type;
  std::snprintf(text, sizeof text, "%02X%04X%02X", static_cast<unsigned>(data.size()), address & 0xFFFF, type);
  line += text;
  for (std::uint8_t byte : data) {
    std::snprintf(text, sizeof text, "%02X", byte);
    line += text;
    sum += byte;
  }
  std::snprintf(text, sizeof text, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
  return line + text;
}

struct ByteRun {
  std::uint32_t start;
  std::uint32_t length;
};

std::vector<std::uint8_t> runBytes(const ByteRun& run) {
  std::vector<std::uint8_t> bytes(run.length);
  for (std::uint32_t i = 0; i < run.length; ++i) bytes[i] = static_cast<std::uint8_t>((run.start + i) * 31 + 7);
  return bytes;
}

Hex image(const std::string& base, const std::vector<ByteRun>& runs) {
  Hex hex;
  hex.cFileBaseName = base;
  for (const ByteRun& run : runs) {
    const std::vector<std::uint8_t> bytes = runBytes(run);
    hex.cRanges.emplace_back(run.start, RawData(run.length, bytes.data()));
  }
  return hex;
}

// INHX32 and INHX8M: records of up to 16 bytes that stop at 16-byte
// boundaries, an extended address record first and at each new 64 K.
std::string expectedOneFile(const std::vector<ByteRun>& runs, bool extended) {
  std::string text;
  bool first = true;
  std::uint32_t upper = 0;
  for (const ByteRun& run : runs) {
    const std::vector<std::uint8_t> bytes = runBytes(run);
    for (std::uint32_t offset = 0; offset < run.length;) {
      const std::uint32_t address = run.start + offset;
      if (extended && (first || address >> 16 != upper)) {
        upper = address >> 16;
        text += record(4, 0, {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)});
      }
      first = false;
      const std::uint32_t count = std::min(16 - address % 16, run.length - offset);
      text += record(0, address, std::vector<std::uint8_t>(bytes.begin() + offset, bytes.begin() + offset + count));
      offset += count;
    }
  }
  return text + ":00000001FF\n";
}

// INHX8S: the even bytes in one file, the odd in the other, at word addresses.
std::string expectedSplitFile(const std::vector<ByteRun>& runs, int half) {
  std::string text;
  for (const ByteRun& run : runs) {
    const std::vector<std::uint8_t> bytes = runBytes(run);
    for (std::uint32_t offset = 0; offset < run.length;) {
      const std::uint32_t word = (run.start + offset) / 2;
      const std::uint32_t count = std::min(16 - word % 16, (run.length - offset) / 2);
      std::vector<std::uint8_t> data;
      for (std::uint32_t i = 0; i < count; ++i) data.push_back(bytes[offset + 2 * i + half]);
      text += record(0, word, data);
      offset += 2 * count;
    }
  }
  return text + ":00000001FF\n";
}

// Sorted, word-aligned runs: many blocks of text, 64 K crossings, runs that
// touch and runs that start in the middle of a 16-byte line.
const std::vector<ByteRun> kRuns = {{0x0, 0x9000},       {0x9000, 0x22}, {0x9040, 0x6F00},
                                {0xFFE0, 0x40},      {0x10100, 0x2}, {0x10108, 0x2FEF8},
                                {0x40000, 0x10}};

TEST(HexWriterBlocks, Inhx32ManyBlocksLongIsRecordByRecord) {
  TempDir dir;
  Hex hex = image(dir.file("app"), kRuns);
  ASSERT_TRUE(hex.write(INHX32));
  const std::string text = testsupport::readFile(dir.file("app.hex"));
  EXPECT_GT(text.size(), 4u * 64 * 1024);
  EXPECT_EQ(text, expectedOneFile(kRuns, true));
  const palude_test::HexFileImage read = palude_test::readIntelHex(text, true);
  EXPECT_TRUE(read.valid) << read.problem;
}

TEST(HexWriterBlocks, Inhx8mBelow64KIsRecordByRecord) {
  const std::vector<ByteRun> runs = {{0x0, 0x9000}, {0x9001, 0x33}, {0x9100, 0x6E00}};
  TempDir dir;
  Hex hex = image(dir.file("app"), runs);
  ASSERT_TRUE(hex.write(INHX8M));
  const std::string text = testsupport::readFile(dir.file("app.hex"));
  EXPECT_EQ(text, expectedOneFile(runs, false));
  const palude_test::HexFileImage read = palude_test::readIntelHex(text, false);
  EXPECT_TRUE(read.valid) << read.problem;
}

TEST(HexWriterBlocks, Inhx8sBothFilesRecordByRecord) {
  const std::vector<ByteRun> runs = {{0x0, 0x12000}, {0x12000, 0x22}, {0x12040, 0xBF00}};
  TempDir dir;
  Hex hex = image(dir.file("app"), runs);
  ASSERT_TRUE(hex.write(INHX8S));
  EXPECT_EQ(testsupport::readFile(dir.file("app.hxl")), expectedSplitFile(runs, 0));
  EXPECT_EQ(testsupport::readFile(dir.file("app.hxh")), expectedSplitFile(runs, 1));
}

TEST(HexWriterBlocks, NoRangesGiveTheEndRecordAlone) {
  TempDir dir;
  Hex hex = image(dir.file("app"), {});
  ASSERT_TRUE(hex.write(INHX32));
  EXPECT_EQ(testsupport::readFile(dir.file("app.hex")), ":00000001FF\n");
}

}  // namespace

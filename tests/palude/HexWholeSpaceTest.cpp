// A section that fills the byte address space: 2^32 - 1 bytes of a
// two-byte-word family at address 0, completed to 2^32 bytes by the padding
// byte. Its bytes lie in a mapping of the test's own that takes memory only
// where it is written or read.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include "CoffFile.h"
#include "Hex.h"
#include "Message.h"
#include "PaludeFixtures.h"

namespace {

using namespace palude_test;
using testsupport::readFile;
using testsupport::TempDir;

constexpr std::uint64_t kSectionBytes = 0xFFFFFFFF;
constexpr std::size_t kMappedBytes = std::size_t{kSectionBytes} + 4096 + 1;

class HexWholeSpace : public ::testing::Test {
 protected:
  void SetUp() override {
    Message::resetForTests();
    void* memory = mmap(nullptr, kMappedBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    cBytes = static_cast<std::uint8_t*>(memory);
    cBytes[kSectionBytes - 1] = 0xAB;  // the section's last byte
    cBytes[kSectionBytes] = 0xCD;      // the first byte after the section, not its own
    cCoff.cName = cDir.file("app.out");
    cCoff.cOptHdr.rom_width_bits = 14;
    CoffScnHdr header{};
    header.s_size = static_cast<std::uint32_t>(kSectionBytes);
    header.s_flags = STYP_CODE;
    cCoff.cScnHdr[".code"] = header;
    cContents.push_back({".code", std::span<const std::uint8_t>(cBytes, kSectionBytes)});
  }
  void TearDown() override {
    if (cBytes) munmap(cBytes, kMappedBytes);
  }

  // The image cut to the word-address ranges.
  Hex build(const std::vector<AddrRange>& ranges) {
    Hex hex;
    std::string error;
    EXPECT_TRUE(hex.build(cCoff, cContents, ranges, error)) << error;
    return hex;
  }

  TempDir cDir;
  std::uint8_t* cBytes = nullptr;
  Coff cCoff;
  std::vector<CoffSectionView> cContents;
};

TEST_F(HexWholeSpace, IsOneRunOfFourGibibytes) {
  const Hex hex = build({});
  ASSERT_EQ(hex.cRanges.size(), 1u);
  const HexRange& run = hex.cRanges[0];
  EXPECT_EQ(run.cStart, 0u);
  EXPECT_EQ(run.size(), std::uint64_t{1} << 32);
  EXPECT_EQ(run.at(kSectionBytes - 1), 0xAB);
  EXPECT_EQ(run.at(kSectionBytes), 0x00);
}

TEST_F(HexWholeSpace, LastWordIsTheLastByteAndThePadding) {
  Hex hex = build({AddrRange(0x7FFFFFFF, 0x7FFFFFFF)});
  ASSERT_EQ(hex.cRanges.size(), 1u);
  EXPECT_EQ(hex.cRanges[0].cStart, 0xFFFFFFFEu);
  EXPECT_EQ(hex.cRanges[0].size(), 2u);
  ASSERT_TRUE(hex.write(INHX32));
  EXPECT_EQ(readFile(cDir.file("app.hex")),
            extendedAddress(0xFFFF) + dataRecord(0xFFFE, {0xAB, 0x00}) + kEndRecord);
}

// INHX8M holds the first 64 KB of the run, then refuses the rest.
TEST_F(HexWholeSpace, Inhx8mWritesTheFirst64KThenFails) {
  Hex hex = build({});
  EXPECT_EXIT(hex.write(INHX8M), ::testing::ExitedWithCode(1), "");
  const std::string text = readFile(cDir.file("app.hex"));
  const std::string zeros = dataRecord(0, std::vector<std::uint8_t>(16, 0));
  EXPECT_EQ(text.substr(0, zeros.size()), zeros);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 0x10000 / 16);
  EXPECT_EQ(text.find(kEndRecord), std::string::npos);
}

}  // namespace

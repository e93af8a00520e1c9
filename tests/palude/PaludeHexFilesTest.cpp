// The hex files palude writes, byte for byte, for each format, word width
// and range selection, read back by the test side's own Intel-hex reader;
// bad objects, addresses out of reach and failed writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "IntelHexReader.h"
#include "PaludeFixtures.h"

namespace {

using namespace palude_test;
using testsupport::ObjectBuilder;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

std::vector<std::uint8_t> bytesFrom(const std::vector<std::uint8_t>& all, std::size_t first,
                                    std::size_t count) {
  // Copies `count` bytes starting at index `first`; the caller keeps first + count within `all`.
  // For example, bytesFrom(k40, 2, 4) gives A2 A3 A4 A5, the bytes of words 0x101 and 0x102 when
  // k40 sits at word 0x100 of a two-byte family.
  return std::vector<std::uint8_t>(all.begin() + first, all.begin() + first + count);
}

// One object, one run, the exact text of every file written.
struct HexCase {
  // Used both as the printed case name and, through the name generator of the suite, as the gtest
  // test name, so it must stay a valid identifier and unique among the cases.
  std::string title;
  // Program word width written into the object; 8 makes word and byte addresses equal, while 12,
  // 14 and 16 give two bytes per word, so byte address = 2 × word address.
  std::uint32_t widthBits;
  // Each tuple is passed to addCode in this order, so sections may be listed out of address order
  // to test the sorting palude does.
  std::vector<std::tuple<std::string, std::uint32_t, std::vector<std::uint8_t>, std::uint32_t>>
      sections;  // name, word address, bytes, flags
  // Placed before the object name on the command line; an empty list runs with the defaults, which
  // give one INHX32 file named app.hex.
  std::vector<std::string> options;
  // Lists every file the run must leave besides app.out; IsExact also fails if any other file
  // appears, so a case expecting no output of a kind must leave it out here.
  std::map<std::string, std::string> files;  // name -> text
};

// gtest calls this overload to print the parameter in failure messages, so only the title shows
// instead of a byte dump.
void PrintTo(const HexCase& c, std::ostream* out) { *out << c.title; }

class PaludeHexFile : public ::testing::TestWithParam<HexCase> {};

// Each case goes through one path: build the object, write it as app.out, run palude in the
// temporary directory, then compare the output, the status, the exact text of each listed file and
// the full directory listing.
TEST_P(PaludeHexFile, IsExact) {
  const HexCase& c = GetParam();
  TempDir dir;
  ObjectBuilder object = linkedObject(c.widthBits);
  // Sections are added in the listed order, not sorted, so the object's section order can differ
  // from address order.
  for (const auto& [name, address, bytes, flags] : c.sections)
    addCode(object, name, address, bytes, flags);
  writeFile(dir.file("app.out"), object.bytes());
  std::vector<std::string> arguments = c.options;
  arguments.push_back("app.out");
  const auto result = palude(dir.path(), arguments);
  // A clean run prints just the banner and a zero-error summary; any warning or error line would
  // break this match.
  EXPECT_EQ(result.output, banner() + summary(0));
  EXPECT_EQ(result.status, 0);
  // app.out is expected in the listing too, because the object stays beside the files palude
  // writes.
  std::vector<std::string> names = {"app.out"};
  for (const auto& [name, text] : c.files) {
    names.push_back(name);
    EXPECT_EQ(readFile(dir.file(name)), text) << name;
  }
  // Sorted because the expected listings in the other tests here are also given in sorted order,
  // so directoryNames is compared against an ordered list.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(directoryNames(dir.path()), names);
}

// 64 bytes A0 to DF; placed at word 0x100 of a 14-bit object they fill byte addresses 0x200 to
// 0x23F, so byte k40[i] sits at byte 0x200 + i and word 0x100 + i / 2.
const std::vector<std::uint8_t> k40 = counting(0x40, 0xA0);

// Cases ending in WrittenOut spell out whole records, checksums included, while the rest build
// them with dataRecord. For TwoBytes the data record :020000000102FB has the checksum 0x100 − (02
// + 00 + 00 + 00 + 01 + 02) = 0xFB. Word addresses double into byte addresses, so in
// AcrossA64KBoundary word 0xFFFC becomes byte 0x1FFF8: upper 1 with offset FFF8 for 8 bytes, then
// upper 2 from offset 0. INHX32 records break at 16-byte boundaries, as TenBytesAt0x0C shows with
// 0x0C–0x0F and then 0x10. INHX8S records use word addresses and break at 16-word boundaries.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaludeHexFile,
    ::testing::Values(
        HexCase{"TwoBytes",
                14,
                {{".code", 0, {1, 2}, 0x20}},
                {},
                {{"app.hex", ":020000040000FA\n:020000000102FB\n:00000001FF\n"}}},
        HexCase{"TwentyBytes",
                14,
                {{".code", 0, counting(20), 0x20}},
                {},
                {{"app.hex", ":020000040000FA\n" + dataRecord(0, counting(16)) +
                                 dataRecord(0x10, counting(4, 16)) + kEndRecord}}},
        HexCase{"SixteenThenFourWrittenOut",
                14,
                {{".code", 0, counting(20), 0x20}},
                {},
                {{"app.hex",
                  ":020000040000FA\n"
                  ":10000000000102030405060708090A0B0C0D0E0F78\n"
                  ":0400100010111213A6\n"
                  ":00000001FF\n"}}},
        // Records written out by hand, checksums included.
        HexCase{"PaddedOddSectionWrittenOut",
                14,
                {{".code", 0x100, {1, 2, 3, 4, 5}, 0x20}},
                {},
                {{"app.hex", ":020000040000FA\n:06020000010203040500E9\n:00000001FF\n"}}},
        HexCase{"AcrossA64KBoundaryWrittenOut",
                14,
                {{".code", 0xFFFC, counting(16), 0x20}},
                {},
                {{"app.hex",
                  ":020000040001F9\n"
                  ":08FFF8000001020304050607E5\n"
                  ":020000040002F8\n"
                  ":0800000008090A0B0C0D0E0F9C\n"
                  ":00000001FF\n"}}},
        HexCase{"EightBitAbove64KWrittenOut",
                8,
                {{".code", 0x12340, {9, 8, 7}, 0x20}},
                {},
                {{"app.hex", ":020000040001F9\n:0323400009080782\n:00000001FF\n"}}},
        HexCase{"TopOfTheByteAddressSpaceWrittenOut",
                14,
                {{".code", 0x7FFFFFFF, {1, 2}, 0x20}},
                {},
                {{"app.hex", ":02000004FFFFFC\n:02FFFE000102FE\n:00000001FF\n"}}},
        HexCase{"Inhx8mWrittenOut",
                14,
                {{".code", 6, counting(10), 0x20}},
                {"/a", "INHX8M"},
                {{"app.hex", ":04000C0000010203EA\n:06001000040506070809C3\n:00000001FF\n"}}},
        HexCase{"Inhx8sWrittenOut",
                14,
                {{".code", 0x200, {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5}, 0x20}},
                {"/a", "INHX8S"},
                {{"app.hxl", ":03020000B0B2B4E5\n:00000001FF\n"},
                 {"app.hxh", ":03020000B1B3B5E2\n:00000001FF\n"}}},
        HexCase{"RangeWrittenOut",
                14,
                {{".code", 0x100, k40, 0x20}},
                {"/r", "0x101-0x102"},
                {{"app.hex", ":020000040000FA\n:04020200A2A3A4A56A\n:00000001FF\n"}}},
        HexCase{"Inhx8sRangeWrittenOut",
                14,
                {{".code", 0x100, k40, 0x20}},
                {"/a", "INHX8S", "/r", "0x101-0x102"},
                {{"app.hxl", ":02010100A2A4B6\n:00000001FF\n"},
                 {"app.hxh", ":02010100A3A5B4\n:00000001FF\n"}}},
        HexCase{"TenBytesAt0x0C",
                14,
                {{".code", 6, counting(10), 0x20}},
                {},
                {{"app.hex", extendedAddress(0) + dataRecord(0x0C, counting(4)) +
                                 dataRecord(0x10, counting(6, 4)) + kEndRecord}}},
        HexCase{"AcrossA64KBoundary",
                14,
                {{".code", 0xFFFC, counting(16), 0x20}},
                {},
                {{"app.hex", extendedAddress(1) + dataRecord(0xFFF8, counting(8)) +
                                 extendedAddress(2) + dataRecord(0, counting(8, 8)) + kEndRecord}}},
        HexCase{"TwoSectionsInOnePage",
                14,
                {{"first", 0x8000, {1, 2}, 0x20}, {"second", 0x8100, {3, 4}, 0x20}},
                {},
                {{"app.hex", extendedAddress(1) + dataRecord(0, {1, 2}) +
                                 dataRecord(0x200, {3, 4}) + kEndRecord}}},
        HexCase{"SortedByAddressNotName",
                14,
                {{"a_high", 0x10, {1, 2}, 0x20}, {"b_low", 0, {3, 4}, 0x20}},
                {},
                {{"app.hex", extendedAddress(0) + dataRecord(0, {3, 4}) + dataRecord(0x20, {1, 2}) +
                                 kEndRecord}}},
        HexCase{"TouchingSectionsStayApart",
                14,
                {{"s1", 0, {1, 2, 3, 4}, 0x20}, {"s2", 2, {5, 6}, 0x20}},
                {},
                {{"app.hex", extendedAddress(0) + dataRecord(0, {1, 2, 3, 4}) +
                                 dataRecord(4, {5, 6}) + kEndRecord}}},
        HexCase{
            "OddSectionIsPadded",
            14,
            {{".code", 0x100, {1, 2, 3, 4, 5}, 0x20}},
            {},
            {{"app.hex", extendedAddress(0) + dataRecord(0x200, {1, 2, 3, 4, 5, 0}) + kEndRecord}}},
        HexCase{"TwelveBitWords",
                12,
                {{".code", 0x10, {1, 2, 3}, 0x20}},
                {},
                {{"app.hex", extendedAddress(0) + dataRecord(0x20, {1, 2, 3, 0}) + kEndRecord}}},
        HexCase{"SixteenBitWords",
                16,
                {{".code", 0x10, {1, 2, 3}, 0x20}},
                {},
                {{"app.hex", extendedAddress(0) + dataRecord(0x20, {1, 2, 3, 0}) + kEndRecord}}},
        HexCase{
            "EightBitWordsAreBytes",
            8,
            {{".code", 0x100, {1, 2, 3, 4, 5}, 0x20}},
            {},
            {{"app.hex", extendedAddress(0) + dataRecord(0x100, {1, 2, 3, 4, 5}) + kEndRecord}}},
        HexCase{"EightBitAbove64K",
                8,
                {{".code", 0x12340, {9, 8, 7}, 0x20}},
                {},
                {{"app.hex", extendedAddress(1) + dataRecord(0x2340, {9, 8, 7}) + kEndRecord}}},
        HexCase{"OnlyCodeAndRomdata",
                14,
                {{"code", 0, {1, 2}, 0x20},
                 {"idata", 0x10, {3, 4}, 0x40},
                 {"romdata", 0x20, {5, 6}, 0x100},
                 {"actrec", 0x30, {7, 8}, 0x10000},
                 {"nokind", 0x40, {9, 9}, 0x1000},
                 {"abscode", 0x50, {10, 11}, 0x1020}},
                {},
                {{"app.hex", extendedAddress(0) + dataRecord(0, {1, 2}) + dataRecord(0x40, {5, 6}) +
                                 dataRecord(0xA0, {10, 11}) + kEndRecord}}},
        HexCase{"NoCodeGivesTheEndRecordOnly",
                14,
                {{"idata", 0, {1, 2}, 0x40}},
                {},
                {{"app.hex", kEndRecord}}},
        HexCase{"EmptyObjectInhx8s",
                14,
                {},
                {"/a", "INHX8S"},
                {{"app.hxl", kEndRecord}, {"app.hxh", kEndRecord}}},
        HexCase{"Inhx8mHasNoExtendedAddress",
                14,
                {{".code", 6, counting(10), 0x20}},
                {"/a", "INHX8M"},
                {{"app.hex",
                  dataRecord(0x0C, counting(4)) + dataRecord(0x10, counting(6, 4)) + kEndRecord}}},
        HexCase{"Inhx8sSplitsWords",
                14,
                {{".code", 0x200, {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5}, 0x20}},
                {"/a", "INHX8S"},
                {{"app.hxl", dataRecord(0x200, {0xB0, 0xB2, 0xB4}) + kEndRecord},
                 {"app.hxh", dataRecord(0x200, {0xB1, 0xB3, 0xB5}) + kEndRecord}}},
        HexCase{"Inhx8sSixteenWordRecords",
                14,
                {{".code", 0x0C, counting(0x28), 0x20}},
                {"/a", "INHX8S"},
                {{"app.hxl", dataRecord(0x0C, {0, 2, 4, 6}) +
                                 dataRecord(0x10, {8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30,
                                                   32, 34, 36, 38}) +
                                 kEndRecord},
                 {"app.hxh", dataRecord(0x0C, {1, 3, 5, 7}) +
                                 dataRecord(0x10, {9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31,
                                                   33, 35, 37, 39}) +
                                 kEndRecord}}},
        HexCase{"Inhx8sPadsOddSection",
                12,
                {{".code", 0x20, {1, 2, 3}, 0x20}},
                {"/a", "INHX8S"},
                {{"app.hxl", dataRecord(0x20, {1, 3}) + kEndRecord},
                 {"app.hxh", dataRecord(0x20, {2, 0}) + kEndRecord}}},
        HexCase{"TopOfTheByteAddressSpace",
                14,
                {{".code", 0x7FFFFFFF, {1, 2}, 0x20}},
                {},
                {{"app.hex", extendedAddress(0xFFFF) + dataRecord(0xFFFE, {1, 2}) + kEndRecord}}},
        // Ranges of word addresses: code of 0x40 bytes A0.. at word 0x100.
        HexCase{"RangeInsideASection",
                14,
                {{".code", 0x100, k40, 0x20}},
                {"/r", "0x101-0x102"},
                {{"app.hex",
                  extendedAddress(0) + dataRecord(0x202, bytesFrom(k40, 2, 4)) + kEndRecord}}},
        HexCase{"TwoRangesTwoRuns",
                14,
                {{".code", 0x100, k40, 0x20}},
                {"/r", "0x100-0x100", "/r", "0x105-0x106"},
                {{"app.hex", extendedAddress(0) + dataRecord(0x200, bytesFrom(k40, 0, 2)) +
                                 dataRecord(0x20A, bytesFrom(k40, 10, 4)) + kEndRecord}}},
        HexCase{"OverlappingRangesOneRun",
                14,
                {{".code", 0x100, k40, 0x20}},
                {"/r", "0x102-0x104", "/r", "0x100-0x103"},
                {{"app.hex",
                  extendedAddress(0) + dataRecord(0x200, bytesFrom(k40, 0, 10)) + kEndRecord}}},
        HexCase{"RangeBeyondTheImage",
                14,
                {{".code", 0x100, k40, 0x20}},
                {"/r", "0x11E-0xFFFF"},
                {{"app.hex",
                  extendedAddress(0) + dataRecord(0x23C, bytesFrom(k40, 0x3C, 4)) + kEndRecord}}},
        HexCase{"RangeOfTheFirstWord",
                14,
                {{".code", 0, {1, 2, 3, 4}, 0x20}},
                {"/r", "0x0-0x0"},
                {{"app.hex", extendedAddress(0) + dataRecord(0, {1, 2}) + kEndRecord}}},
        HexCase{"RangeOfTheLastWordOfAnOddSection",
                14,
                {{".code", 0, {1, 2, 3, 4, 5}, 0x20}},
                {"/r", "2-2"},
                {{"app.hex", extendedAddress(0) + dataRecord(4, {5, 0}) + kEndRecord}}},
        HexCase{"RangeOverTouchingSections",
                14,
                {{"s1", 0, {1, 2, 3, 4}, 0x20}, {"s2", 2, {5, 6, 7, 8}, 0x20}},
                {"/r", "1-2"},
                {{"app.hex", extendedAddress(0) + dataRecord(2, {3, 4}) + dataRecord(4, {5, 6}) +
                                 kEndRecord}}},
        HexCase{"RangeInEightBitBytes",
                8,
                {{".code", 0x100, counting(8), 0x20}},
                {"/r", "0x103-0x105"},
                {{"app.hex", extendedAddress(0) + dataRecord(0x103, {3, 4, 5}) + kEndRecord}}},
        // Ranges are word addresses compared with each byte's word address:
        // no range end is too large for a two-byte family.
        HexCase{"RangeOfEveryWordAddress",
                16,
                {{".code", 0x100, counting(4), 0x20}, {"top", 0x7FFFFFFF, {1, 2}, 0x20}},
                {"/r", "0-0xFFFFFFFF"},
                {{"app.hex", extendedAddress(0) + dataRecord(0x200, counting(4)) +
                                 extendedAddress(0xFFFF) + dataRecord(0xFFFE, {1, 2}) +
                                 kEndRecord}}},
        HexCase{"RangeEndingPastTheByteAddressSpace",
                14,
                {{".code", 0x100, counting(6), 0x20}},
                {"/r", "0x102-0x80000000"},
                {{"app.hex", extendedAddress(0) + dataRecord(0x204, {4, 5}) + kEndRecord}}},
        HexCase{"RangeOfTheTopWordOnly",
                14,
                {{".code", 0, {7, 8}, 0x20}, {"top", 0x7FFFFFFF, {1, 2}, 0x20}},
                {"/r", "0x7FFFFFFF-0xFFFFFFFF"},
                {{"app.hex", extendedAddress(0xFFFF) + dataRecord(0xFFFE, {1, 2}) + kEndRecord}}},
        HexCase{"RangeSplitForInhx8s",
                14,
                {{".code", 0x100, k40, 0x20}},
                {"/a", "INHX8S", "/r", "0x101-0x102"},
                {{"app.hxl", dataRecord(0x101, {0xA2, 0xA4}) + kEndRecord},
                 {"app.hxh", dataRecord(0x101, {0xA3, 0xA5}) + kEndRecord}}}),
    [](const auto& info) { return info.param.title; });

// The code covers words 0x100 to 0x103, and the idata at word 0 is never written. Range 0-0xFF
// therefore holds only non-code bytes, and 0x104-0x200 starts one word past the code. Palude still
// prints a zero-error summary but exits with status 1 and creates no hex file.
TEST(PaludeHexFiles, RangesThatSelectNothingWriteNoFile) {
  TempDir dir;
  auto object = linkedObject(14);
  addCode(object, ".code", 0x100, counting(8));
  addCode(object, "idata", 0x0, counting(8), 0x40);
  writeFile(dir.file("app.out"), object.bytes());
  // Each range list gets its own run on the same directory; the listing check after each run also
  // shows that no earlier run left a file behind.
  for (const std::vector<std::string>& ranges :
       {std::vector<std::string>{"/r", "0-0xFF"}, {"/r", "0x104-0x200"}}) {
    std::vector<std::string> arguments = ranges;
    arguments.push_back("app.out");
    const auto result = palude(dir.path(), arguments);
    EXPECT_EQ(result.output, banner() + summary(0));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"app.out"});
  }
}

TEST(PaludeHexFiles, AnExistingHexFileIsReplaced) {
  TempDir dir;
  writeFile(dir.file("app.out"), twoByteObject());
  // The old file is 5000 bytes, far longer than the new one, so any leftover tail from a write
  // without truncation would show in the comparison.
  writeFile(dir.file("app.hex"), std::string(5000, 'x'));
  EXPECT_EQ(palude(dir.path(), {"app.out"}).status, 0);
  EXPECT_EQ(readFile(dir.file("app.hex")), twoByteHex());
}

TEST(PaludeHexFiles, FilesAreNamedAfterTheObjectBesideIt) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("work/sub.d"));
  writeFile(dir.file("work/sub.d/app"), twoByteObject());
  writeFile(dir.file("work/my.app.out"), twoByteObject());
  EXPECT_EQ(palude(dir.path(), {"work/sub.d/app"}).status, 0);
  // This second run uses work as its working directory, so the object path is relative to it.
  EXPECT_EQ(palude(dir.file("work"), {"my.app.out"}).status, 0);
  EXPECT_EQ(directoryNames(dir.file("work/sub.d")), (std::vector<std::string>{"app", "app.hex"}));
  EXPECT_EQ(directoryNames(dir.file("work")),
            (std::vector<std::string>{"my.app.hex", "my.app.out", "sub.d"}));
}

// Round trips: many sections of every width, read back by the test side.

struct RoundTripCase {
  // Decides bytesPerWord below and which formats a case may use; INHX8S is paired only with
  // two-byte widths, since 8-bit objects are refused for it.
  std::uint32_t widthBits;
  // Passed to /a as the format name and also used to choose how the result is read back: two split
  // files for INHX8S, one app.hex for the others.
  std::string format;
  // Section starts stay below addressSpan − 200 words, and a section holds at most 150 bytes, so
  // every section ends below the span. For 14-bit INHX8M with 0x7000 words, the bytes stay under
  // 0xE000 and so within the 64 K an INHX8M file can address.
  std::uint32_t addressSpan;  // in words
  // Word-address ranges given to /r as start-end in decimal; an empty list means no /r option, so
  // the whole image is written.
  Ranges ranges;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) {
  *out << c.widthBits << "-bit " << c.format << ", " << c.ranges.size() << " ranges";
}

class PaludeRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PaludeRoundTrip, GivesBackTheProgramMemory) {
  const RoundTripCase& c = GetParam();
  // The seed comes from the parameters, so each case is repeatable yet differs from the others.
  // For example, 14-bit INHX32 with span 0x18000 and no ranges seeds 98 + 0x18000 + 0.
  std::mt19937 random(c.widthBits * 7 + c.addressSpan +
                      static_cast<std::uint32_t>(c.ranges.size()));
  TempDir dir;
  ObjectBuilder object = linkedObject(c.widthBits);
  // Word widths of 12, 14 and 16 bits all take two bytes per word; only 8 bits maps one byte to
  // one word.
  const std::uint32_t bytesPerWord = c.widthBits == 8 ? 1 : 2;
  // Sections in ascending words with gaps; odd lengths included.
  std::uint32_t word = random() % 40;
  // addressSpan must exceed 200, because the unsigned subtraction would wrap and the loop would
  // run far too long; each case listed below uses at least 0x7000.
  for (int i = 0; word < c.addressSpan - 200; ++i) {
    const std::uint32_t length = 1 + random() % 150;
    std::vector<std::uint8_t> bytes(length);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    // Names count down while addresses go up, so an output ordered by name instead of address
    // would fail. Every third section (i % 3 == 2) is romdata, flag 0x100, which must be written
    // like code.
    addCode(object, "s" + std::to_string(1000 - i), word, bytes, i % 3 == 2 ? 0x100 : 0x20);
    // Moves past the words the section fills, rounding up, and then adds a gap of 0 to 199 words,
    // so sections never overlap. For example, 5 bytes at two bytes per word take (5 + 1) / 2 = 3
    // words.
    word += (length + bytesPerWord - 1) / bytesPerWord + random() % 200;
  }
  writeFile(dir.file("app.out"), object.bytes());
  std::vector<std::string> arguments = {"/a", c.format};
  for (const auto& [start, end] : c.ranges) {
    arguments.push_back("/r");
    arguments.push_back(std::to_string(start) + "-" + std::to_string(end));
  }
  arguments.push_back("app.out");
  const auto result = palude(dir.path(), arguments);
  ASSERT_EQ(result.status, 0) << result.output;
  // The reference image comes from the same object and ranges, with odd two-byte sections padded
  // with 0x00 and cut to the ranges, as the fixture describes.
  const auto expected = expectedImage(object, c.widthBits, c.ranges);
  // Guards against a match where both images are empty, which would prove nothing; every range
  // list below must therefore select at least one code byte.
  ASSERT_FALSE(expected.empty());
  if (c.format == "INHX8S") {
    // Both halves are read with the flag false; the flag is true only for INHX32, the one format
    // whose files here carry extended-address records.
    const HexFileImage low = readIntelHex(readFile(dir.file("app.hxl")), false);
    const HexFileImage high = readIntelHex(readFile(dir.file("app.hxh")), false);
    ASSERT_TRUE(low.valid) << low.problem;
    ASSERT_TRUE(high.valid) << high.problem;
    std::map<std::uint32_t, std::uint8_t> memory;
    // The low and high files, each addressed by word, are joined back into one byte-address map,
    // so it can be compared with the same expected image as the single-file formats.
    ASSERT_TRUE(joinSplitImages(low, high, memory));
    EXPECT_EQ(memory, expected);
  } else {
    const HexFileImage image = readIntelHex(readFile(dir.file("app.hex")), c.format == "INHX32");
    ASSERT_TRUE(image.valid) << image.problem;
    EXPECT_EQ(image.memory, expected);
  }
}

// The ranges cover other edges: 0x20000-0x20010 lies past the 14-bit span of 0x18000 words and
// selects nothing; 0x10001-0x1FFFF crosses the 64 K line in 8-bit bytes; 3-3 picks a single word
// near the first section's random start.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaludeRoundTrip,
    ::testing::Values(
        RoundTripCase{8, "INHX32", 0x18000, {}}, RoundTripCase{12, "INHX32", 0x18000, {}},
        RoundTripCase{14, "INHX32", 0x18000, {}}, RoundTripCase{16, "INHX32", 0x18000, {}},
        RoundTripCase{8, "INHX8M", 0x8000, {}}, RoundTripCase{14, "INHX8M", 0x7000, {}},
        RoundTripCase{12, "INHX8S", 0x9000, {}}, RoundTripCase{14, "INHX8S", 0xF000, {}},
        RoundTripCase{16, "INHX8S", 0x9000, {}},
        RoundTripCase{
            14, "INHX32", 0x18000, {{0x100, 0x2000}, {0x1F00, 0x9000}, {0x20000, 0x20010}}},
        RoundTripCase{8, "INHX32", 0x18000, {{0x10001, 0x1FFFF}}},
        RoundTripCase{14, "INHX8S", 0xF000, {{3, 3}, {0x805, 0x3000}}}));

// Widths, addresses and formats that cannot be converted.

struct RefusedCase {
  std::string title;
  std::uint32_t widthBits;
  // Word address of a single six-byte code section; it matters only for the cases about the 32-bit
  // byte address space.
  std::uint32_t address;
  std::vector<std::string> options;
  // Only the message text; the test adds the "Error - " prefix, the line end and a summary of one
  // error.
  std::string error;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.title; }

class PaludeRefused : public ::testing::TestWithParam<RefusedCase> {};

// Each refusal must print exactly one error, exit with status 1, write nothing to stderr and leave
// app.out as the only file in the directory.
TEST_P(PaludeRefused, ReportsAndWritesNothing) {
  const RefusedCase& c = GetParam();
  TempDir dir;
  ObjectBuilder object = linkedObject(c.widthBits);
  // Uses the default code flag; the six bytes are enough to push 0x7FFFFFFE past the byte address
  // space.
  addCode(object, ".code", c.address, counting(6));
  writeFile(dir.file("app.out"), object.bytes());
  std::vector<std::string> arguments = c.options;
  arguments.push_back("app.out");
  const auto result = palude(dir.path(), arguments);
  EXPECT_EQ(result.output, banner() + "Error - " + c.error + "\n" + summary(1));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"app.out"});
}

// Widths accepted elsewhere in this file are 8, 12, 14 and 16; here 0, 7, 17 and 32 are refused,
// and HugeWidth shows the width printed as an unsigned number, 0xFFFFFFF9 = 4294967289. Word
// 0x80000000 doubles to byte 0x100000000, beyond 32 bits. Word 0x7FFFFFFE starts at byte
// 0xFFFFFFFC, but its six bytes run past 0xFFFFFFFF. The last case shows that a range covering
// every word does not save a section that ends past the space.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaludeRefused,
    ::testing::Values(
        RefusedCase{"Width0", 0, 0, {}, "Program word width of 0 bits is not supported."},
        RefusedCase{"Width7", 7, 0, {}, "Program word width of 7 bits is not supported."},
        RefusedCase{"Width17", 17, 0, {}, "Program word width of 17 bits is not supported."},
        RefusedCase{
            "Width32", 32, 0, {"/a", "INHX8M"}, "Program word width of 32 bits is not supported."},
        RefusedCase{"HugeWidth",
                    0xFFFFFFF9,
                    0,
                    {},
                    "Program word width of 4294967289 bits is not supported."},
        RefusedCase{"SplitEightBit",
                    8,
                    0,
                    {"/a", "INHX8S"},
                    "split hex file format not supported for this family"},
        RefusedCase{"SectionPast32Bits",
                    14,
                    0x80000000,
                    {},
                    "Section '.code' lies beyond the 32-bit byte address space."},
        RefusedCase{"SectionEndPast32Bits",
                    14,
                    0x7FFFFFFE,
                    {},
                    "Section '.code' lies beyond the 32-bit byte address space."},
        RefusedCase{"SectionEndPast32BitsSixteen",
                    16,
                    0x7FFFFFFE,
                    {"/r", "0-0xFFFFFFFF"},
                    "Section '.code' lies beyond the 32-bit byte address space."}),
    [](const auto& info) { return info.param.title; });

// Addresses past the 64 K of INHX8M (bytes) and INHX8S (words): the records
// before stay in the files, which get no end record.
struct Beyond64KCase {
  std::string title;
  std::uint32_t widthBits;
  // Word addresses here double into byte addresses for 14-bit objects; each section is named "s"
  // plus its address, so the names are unique.
  std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> sections;  // word address
  std::string format;
  // Expected files are compared in full, with no end record, because the conversion stops at the
  // first out-of-reach byte after writing the records before it.
  std::map<std::string, std::string> files;  // name -> text
};

void PrintTo(const Beyond64KCase& c, std::ostream* out) { *out << c.title; }

class PaludeBeyond64K : public ::testing::TestWithParam<Beyond64KCase> {};

// Any byte past the limit ends the run with one error and status 1; the records already written
// stay in the files.
TEST_P(PaludeBeyond64K, StopsWithTheRecordsBefore) {
  const Beyond64KCase& c = GetParam();
  TempDir dir;
  ObjectBuilder object = linkedObject(c.widthBits);
  for (const auto& [address, bytes] : c.sections)
    addCode(object, "s" + std::to_string(address), address, bytes);
  writeFile(dir.file("app.out"), object.bytes());
  // The format option always comes first, as in the other runs here, with the object name last.
  const auto result = palude(dir.path(), {"/a", c.format, "app.out"});
  EXPECT_EQ(result.output, banner() +
                               "Error - Selected hex format does not support byte addresses above "
                               "64kb; use INHX32 format!\n" +
                               summary(1));
  EXPECT_EQ(result.status, 1);
  // Only the listed files are checked; the directory listing is not, unlike in the exact-file
  // cases.
  for (const auto& [name, text] : c.files) EXPECT_EQ(readFile(dir.file(name)), text) << name;
}

// Inhx8mAtByte64K: word 0x7FFC is byte 0xFFF8, so the 8 bytes up to 0xFFFF are written and byte
// 0x10000 stops the run. Inhx8sAtWord64K stops at the first word, leaving both split files empty.
// In the 8-bit case, byte and word address are the same, so 0x10000 stops INHX8M directly.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaludeBeyond64K,
    ::testing::Values(
        Beyond64KCase{"Inhx8mAtByte64K",
                      14,
                      {{0x7FFC, counting(16)}},
                      "INHX8M",
                      {{"app.hex", dataRecord(0xFFF8, counting(8))}}},
        Beyond64KCase{"Inhx8sAtWord64K",
                      14,
                      {{0x10000, counting(4)}},
                      "INHX8S",
                      {{"app.hxl", ""}, {"app.hxh", ""}}},
        Beyond64KCase{"Inhx8sAfterWordsBelow64K",
                      14,
                      {{0xFFFE, counting(4)}, {0x10000, counting(4)}},
                      "INHX8S",
                      {{"app.hxl", dataRecord(0xFFFE, {0, 2})},
                       {"app.hxh", dataRecord(0xFFFE, {1, 3})}}},
        Beyond64KCase{"EightBitInhx8mAtByte64K",
                      8,
                      {{0xFFF0, counting(4)}, {0x10000, counting(4)}},
                      "INHX8M",
                      {{"app.hex", dataRecord(0xFFF0, counting(4))}}}),
    [](const auto& info) { return info.param.title; });

// Failed writes.

TEST(PaludeHexFiles, OutputThatCannotBeOpenedFails) {
  TempDir dir;
  ObjectBuilder object = linkedObject(14);
  addCode(object, ".code", 0, counting(4));
  writeFile(dir.file("app.out"), object.bytes());
  // A directory with the output's name makes opening the file for writing fail without any special
  // permissions.
  std::filesystem::create_directory(dir.file("app.hex"));
  std::filesystem::create_directory(dir.file("app.hxh"));
  auto result = palude(dir.path(), {"app.out"});
  EXPECT_EQ(result.output,
            banner() + "Error - Could not open hex file 'app.hex' for writing.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
  // For INHX8S the .hxl file is opened first, so it is left empty beside the failed .hxh; only the
  // .hxh error is reported.
  result = palude(dir.path(), {"/a", "INHX8S", "app.out"});
  EXPECT_EQ(result.output,
            banner() + "Error - Could not open hex file 'app.hxh' for writing.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(readFile(dir.file("app.hxl")), "");
}

TEST(PaludeHexFiles, WriteThatFailsIsReported) {
  TempDir dir;
  ObjectBuilder object = linkedObject(14);
  // 20000 bytes make every format's file far larger than the 4096-byte limit used below, so the
  // write fails partway.
  addCode(object, ".code", 0, std::vector<std::uint8_t>(20000, 0x3F));
  writeFile(dir.file("app.out"), object.bytes());
  // INHX32 and INHX8M both write app.hex and so report the same single error.
  for (const std::string format : {"INHX32", "INHX8M"}) {
    const auto result = paludeWithFileSizeLimit(dir.path(), {"/a", format, "app.out"}, 4096);
    EXPECT_EQ(result.output,
              banner() + "Error - Could not write hex file 'app.hex'.\n" + summary(1));
    EXPECT_EQ(result.status, 1);
  }
  // Both split files fail and each is reported, so the summary counts two errors while the status
  // stays 1.
  const auto result = paludeWithFileSizeLimit(dir.path(), {"/a", "INHX8S", "app.out"}, 4096);
  EXPECT_EQ(result.output, banner() + "Error - Could not write hex file 'app.hxl'.\n" +
                               "Error - Could not write hex file 'app.hxh'.\n" + summary(2));
  EXPECT_EQ(result.status, 1);
}

// Bad objects: the reader's message and status 1, never a crash.

TEST(PaludeHexFiles, MissingObject) {
  TempDir dir;
  const auto result = palude(dir.path(), {"zz.out"});
  EXPECT_EQ(result.output,
            banner() + "Error - Could not open Coff file 'zz.out' for reading.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
}

TEST(PaludeHexFiles, ObjectWithoutOptionalHeaderHasNoWordWidth) {
  TempDir dir;
  ObjectBuilder object;
  // Built without linkedObject, so the object has no optional header. Palude reports that, and
  // then the width it falls back to, 0, as a second error.
  object.fileHeader(0x1240, 0x0002, 0).shortForm();
  addCode(object, ".code", 0, counting(4));
  writeFile(dir.file("app.out"), object.bytes());
  const auto result = palude(dir.path(), {"app.out"});
  EXPECT_EQ(result.output, banner() +
                               "Error - Coff file 'app.out' missing optional file header.\n"
                               "Error - Program word width of 0 bits is not supported.\n" +
                               summary(2));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"app.out"});
}

// Every prefix of a valid object, in steps of 7 bytes from the empty file, must give status 1 with
// an error as the very first output line, since /q drops the banner, and nothing on stderr.
TEST(PaludeHexFiles, EveryTruncationOrCorruptionEndsCleanly) {
  TempDir dir;
  ObjectBuilder object = linkedObject(14);
  addCode(object, ".code", 0, counting(40));
  // The long name and the symbol add more structures to the object, so truncation can land in more
  // places.
  addCode(object, "a_long_section_name", 0x100, counting(9));
  object.symbol("_main", 0, 1, 0x20, 2);
  const std::string bytes = object.bytes();
  for (std::size_t length = 0; length < bytes.size(); length += 7) {
    SCOPED_TRACE(length);
    writeFile(dir.file("cut.out"), bytes.substr(0, length));
    const auto result = palude(dir.path(), {"/q", "cut.out"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output.rfind("Error - ", 0), 0u) << result.output;
    EXPECT_EQ(result.errors, "");
  }
  std::mt19937 random(5);
  // Each round overwrites 4 random bytes of a fresh copy; a change may leave the object usable, so
  // status 0 is allowed too, while a crash would give another status or stderr output.
  for (int round = 0; round < 40; ++round) {
    std::string corrupt = bytes;
    for (int i = 0; i < 4; ++i) corrupt[random() % corrupt.size()] = static_cast<char>(random());
    writeFile(dir.file("bad.out"), corrupt);
    const auto result = palude(dir.path(), {"/q", "bad.out"});
    EXPECT_TRUE(result.status == 0 || result.status == 1) << result.status;
    EXPECT_EQ(result.errors, "");
  }
}

}  // namespace

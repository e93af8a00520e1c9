// The image built straight from the sections' bytes in the object file's
// mapping (as palude builds it) against the image built from the copies the
// reader makes, and both against the files worked out here from the object
// as read: every format, record and block edges, odd lengths, /r ranges
// over and between sections, overlapping and repeated sections.
#include <gtest/gtest.h>

#include <algorithm>

#include "CoffFile.h"
#include "FileBytes.h"
#include "Hex.h"
#include "IntelHexReader.h"
#include "Message.h"
#include "PaludeFixtures.h"

namespace {

using namespace palude_test;
using testsupport::ObjectBuilder;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

struct SectionShape {
  std::string name;
  std::uint32_t word;    // s_paddr
  std::uint32_t length;  // bytes
  std::uint32_t flags = 0x20;
  bool inFile = true;  // false: no bytes in the file (s_scnptr 0), zeros in the image
};

struct DirectCase {
  std::string title;
  std::uint32_t widthBits;
  std::vector<SectionShape> sections;
  Ranges ranges;
  int format = INHX32;
};

void PrintTo(const DirectCase& c, std::ostream* out) { *out << c.title; }

// Bytes that differ from section to section and from place to place.
std::vector<std::uint8_t> sectionBytes(const SectionShape& section, std::size_t index) {
  std::vector<std::uint8_t> bytes(section.length);
  for (std::uint32_t i = 0; i < section.length; ++i) {
    bytes[i] = static_cast<std::uint8_t>(i * 7 + index * 53 + (i >> 8) + 1);
  }
  return bytes;
}

std::string objectBytes(const DirectCase& c) {
  ObjectBuilder object = linkedObject(c.widthBits);
  for (std::size_t i = 0; i < c.sections.size(); ++i) {
    const SectionShape& section = c.sections[i];
    if (section.inFile) {
      addCode(object, section.name, section.word, sectionBytes(section, i), section.flags);
    } else {
      object.section(section.name, section.flags, section.word).size(section.length);
    }
  }
  return object.bytes();
}

struct ImageRun {
  std::uint32_t start;
  std::vector<std::uint8_t> bytes;
};

// The runs of the image as the converter is meant to make them, from
// the object as the copying reader gives it: the code and romdata sections
// in name order, odd two-byte-word sections completed with a zero byte, cut
// byte by byte to the ranges, then stably ordered by address.
std::vector<ImageRun> expectedRuns(const Coff& coff, std::uint32_t widthBits, const Ranges& ranges) {
  const std::uint32_t bytesPerWord = widthBits <= 8 ? 1 : 2;
  std::vector<ImageRun> runs;
  for (const auto& [name, header] : coff.cScnHdr) {
    const CoffScnType kind = scnType(header);
    if (kind != scnCode && kind != scnRomData) continue;
    const auto raw = coff.cRawData.find(name);
    if (raw == coff.cRawData.end() || raw->second.size() == 0) continue;
    std::vector<std::uint8_t> bytes(raw->second.data(), raw->second.data() + raw->second.size());
    if (bytesPerWord == 2 && bytes.size() % 2 != 0) bytes.push_back(0);
    const std::uint32_t start = header.s_paddr * bytesPerWord;
    const auto selected = [&](std::uint32_t i) {
      const std::uint32_t word = (start + i) / bytesPerWord;
      return ranges.empty() || std::any_of(ranges.begin(), ranges.end(), [word](const auto& range) {
               return range.first <= word && word <= range.second;
             });
    };
    for (std::uint32_t i = 0; i < bytes.size();) {
      if (!selected(i)) {
        ++i;
        continue;
      }
      ImageRun run{start + i, {}};
      for (; i < bytes.size() && selected(i); ++i) run.bytes.push_back(bytes[i]);
      runs.push_back(run);
    }
  }
  std::stable_sort(runs.begin(), runs.end(), [](const ImageRun& a, const ImageRun& b) { return a.start < b.start; });
  return runs;
}

// INHX32 and INHX8M: records of up to 16 bytes that stop at 16-byte
// boundaries and at the end of each run; INHX32 puts an extended address
// record first and before each record of a new 64 K.
std::string oneFile(const std::vector<ImageRun>& runs, bool extended) {
  std::string text;
  bool first = true;
  std::uint32_t upper = 0;
  for (const ImageRun& run : runs) {
    for (std::uint32_t offset = 0; offset < run.bytes.size();) {
      const std::uint32_t address = run.start + offset;
      if (extended && (first || address >> 16 != upper)) {
        upper = address >> 16;
        text += extendedAddress(static_cast<std::uint16_t>(upper));
      }
      first = false;
      const std::uint32_t count =
          std::min<std::uint32_t>(16 - address % 16, static_cast<std::uint32_t>(run.bytes.size()) - offset);
      text += dataRecord(static_cast<std::uint16_t>(address),
                         std::vector<std::uint8_t>(run.bytes.begin() + offset, run.bytes.begin() + offset + count));
      offset += count;
    }
  }
  return text + kEndRecord;
}

// INHX8S: the low bytes of the words in one file, the high bytes in the
// other, at word addresses, records stopping at 16-word boundaries.
std::string splitFile(const std::vector<ImageRun>& runs, std::uint32_t half) {
  std::string text;
  for (const ImageRun& run : runs) {
    for (std::uint32_t offset = 0; offset < run.bytes.size();) {
      const std::uint32_t word = (run.start + offset) / 2;
      const std::uint32_t count =
          std::min<std::uint32_t>(16 - word % 16, (static_cast<std::uint32_t>(run.bytes.size()) - offset) / 2);
      std::vector<std::uint8_t> data;
      for (std::uint32_t i = 0; i < count; ++i) data.push_back(run.bytes[offset + 2 * i + half]);
      text += dataRecord(static_cast<std::uint16_t>(word), data);
      offset += 2 * count;
    }
  }
  return text + kEndRecord;
}

std::vector<std::string> extensions(int format) {
  return format == INHX8S ? std::vector<std::string>{".hxl", ".hxh"} : std::vector<std::string>{".hex"};
}

// The texts the image writes, in the order of extensions().
std::vector<std::string> writtenTexts(Hex& hex, const std::string& base, int format) {
  hex.cFileBaseName = base;
  EXPECT_TRUE(hex.write(format));
  std::vector<std::string> texts;
  for (const std::string& extension : extensions(format)) texts.push_back(readFile(base + extension));
  return texts;
}

// Texts of many blocks: where they part, not the whole of them.
void expectSameTexts(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                     const char* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    const auto parted = std::mismatch(actual[i].begin(), actual[i].end(), expected[i].begin(), expected[i].end());
    const std::size_t at = static_cast<std::size_t>(parted.first - actual[i].begin());
    const std::size_t from = at < 60 ? 0 : at - 60;
    ADD_FAILURE() << what << " file " << i << " differs at character " << at << " of " << actual[i].size()
                  << " (expected " << expected[i].size() << "):\n  written:  " << actual[i].substr(from, 120)
                  << "\n  expected: " << expected[i].substr(from, 120);
  }
}

class HexDirect : public ::testing::TestWithParam<DirectCase> {
 protected:
  void SetUp() override { Message::resetForTests(); }
};

TEST_P(HexDirect, WritesWhatTheCopiedImageWrites) {
  const DirectCase& c = GetParam();
  TempDir dir;
  writeFile(dir.file("app.out"), objectBytes(c));
  std::vector<AddrRange> ranges;
  for (const auto& [start, end] : c.ranges) ranges.emplace_back(start, end);

  const std::unique_ptr<Coff> copied = Coff::make(dir.file("app.out"));
  ASSERT_TRUE(copied);
  Hex copiedHex;
  std::string copiedError;
  const bool copiedBuilt = copiedHex.build(*copied, ranges, copiedError);

  FileBytes file;
  std::vector<CoffSectionView> contents;
  const std::unique_ptr<Coff> borrowed = Coff::make(dir.file("app.out"), file, contents);
  ASSERT_TRUE(borrowed);
  Hex direct;
  std::string directError;
  const bool directBuilt = direct.build(*borrowed, contents, ranges, directError);
  EXPECT_TRUE(directError.empty()) << directError;
  EXPECT_TRUE(copiedError.empty()) << copiedError;

  const std::vector<ImageRun> runs = expectedRuns(*copied, c.widthBits, c.ranges);
  ASSERT_EQ(copiedBuilt, !runs.empty());
  ASSERT_EQ(directBuilt, !runs.empty());
  if (runs.empty()) return;
  EXPECT_EQ(direct.cFileBaseName, dir.file("app"));

  // The same runs, in the writer's order, the same bytes.
  direct.sortRanges();
  ASSERT_EQ(direct.cRanges.size(), runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const HexRange& range = direct.cRanges[i];
    EXPECT_EQ(range.cStart, runs[i].start) << "run " << i;
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t k = 0; k < range.size(); ++k) bytes.push_back(range.at(k));
    EXPECT_TRUE(bytes == runs[i].bytes) << "run " << i << " at " << runs[i].start;
  }

  std::vector<std::string> expected;
  if (c.format == INHX8S) {
    expected = {splitFile(runs, 0), splitFile(runs, 1)};
  } else {
    expected = {oneFile(runs, c.format == INHX32)};
  }
  expectSameTexts(writtenTexts(direct, dir.file("direct"), c.format), expected, "direct");
  expectSameTexts(writtenTexts(copiedHex, dir.file("copied"), c.format), expected, "copied");
  // The test side's reader takes each address once: overlapping sections
  // are not for it.
  bool overlapping = false;
  for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
    overlapping = overlapping || runs[i].start + runs[i].bytes.size() > runs[i + 1].start;
  }
  if (c.format != INHX8S && !overlapping) {
    const HexFileImage read = readIntelHex(expected[0], c.format == INHX32);
    EXPECT_TRUE(read.valid) << read.problem;
  }
}

// Sections of many lengths at many places: every way a record can start
// and end within a section and at its ends.
std::vector<SectionShape> recordEdges(std::uint32_t firstWord) {
  std::vector<SectionShape> sections;
  const std::uint32_t lengths[] = {1, 2, 14, 15, 16, 17, 18, 30, 31, 32, 33, 34, 47, 48, 49};
  std::uint32_t word = firstWord;
  for (std::size_t i = 0; i < std::size(lengths); ++i) {
    std::string name = "s";
    name += std::to_string(100 + i);
    sections.push_back({name, word, lengths[i]});
    word += lengths[i] + 3 + static_cast<std::uint32_t>(i);
  }
  return sections;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HexDirect,
    ::testing::Values(
        DirectCase{"OneAlignedSection", 14, {{".code", 0, 0x40}}, {}},
        DirectCase{"RecordEdges", 14, recordEdges(0x101), {}},
        DirectCase{"RecordEdgesEightBit", 8, recordEdges(0x203), {}},
        DirectCase{"RecordEdgesSixteenBit", 16, recordEdges(0x7F), {}},
        DirectCase{"RecordEdgesInhx8m", 14, recordEdges(0x11), {}, INHX8M},
        DirectCase{"RecordEdgesInhx8mEightBit", 8, recordEdges(0x11), {}, INHX8M},
        DirectCase{"RecordEdgesInhx8s", 14, recordEdges(0x11), {}, INHX8S},
        DirectCase{"RecordEdgesInhx8sSixteenBit", 16, recordEdges(0x10), {}, INHX8S},
        // 31 bytes at a 16-word boundary: the padding byte ends a full record.
        DirectCase{"PaddingByteEndsAFullRecord", 14, {{"a", 0x40, 31}, {"b", 0x80, 15}, {"c", 0x88, 1}}, {}},
        DirectCase{"PaddingByteEndsAFullRecordInhx8s", 14, {{"a", 0x40, 31}, {"b", 0x80, 63}}, {}, INHX8S},
        DirectCase{"PaddingByteEndsAFullRecordInhx8m", 14, {{"a", 0x40, 31}, {"b", 0x81, 29}}, {}, INHX8M},
        // Many 64 KiB blocks of text, 64 K crossings inside sections and
        // between them, sections that touch.
        DirectCase{"ManyBlocks",
                   14,
                   {{"big", 0x10, 0x30001}, {"next", 0x18011, 0x21}, {"far", 0x40000, 0x9000}, {"top", 0x7FFFFFF0, 0x20}}, {}},
        DirectCase{"ManyBlocksInhx8s", 14, {{"big", 0x3, 0x12001}, {"tail", 0x9004, 0xBF}}, {}, INHX8S},
        DirectCase{"ManyBlocksInhx8m", 8, {{"big", 0x3, 0xFFF0}, {"tail", 0xFFF3, 0xD}}, {}, INHX8M},
        DirectCase{"Across64K", 14, {{"a", 0x7FF8, 0x40}, {"b", 0xFFFF, 3}}, {}},
        DirectCase{"TouchingSections", 14, {{"b", 0x100, 7}, {"a", 0x104, 9}, {"c", 0x109, 16}}, {}},
        // Sections without bytes in the file are zeros in the image.
        DirectCase{"ZeroFilledCode", 14, {{"filled", 0x10, 0x21}, {"zeros", 0x40, 0x23, 0x20, false}}, {}},
        DirectCase{"RomdataCountsOtherDataDoesNot",
                   16,
                   {{"code", 0, 8}, {"rom", 0x20, 5, 0x100}, {"idata", 0x40, 8, 0x40}, {"other", 0x60, 8, 0}}, {}},
        // Runs of the same address come out in the order of their names.
        DirectCase{"OverlappingSections", 14, {{"z", 0x100, 0x40}, {"m", 0x110, 0x13}, {"a", 0x100, 0x21}}, {}},
        DirectCase{"OverlappingSectionsInhx8s", 14, {{"z", 0x100, 0x40}, {"a", 0x100, 0x21}}, {}, INHX8S},
        // The last section of a name is the one that counts.
        DirectCase{"RepeatedName", 14, {{"same", 0x100, 0x20}, {"other", 0x10, 3}, {"same", 0x200, 0x11}}, {}},
        DirectCase{"RepeatedNameLastWithoutBytesInFile",
                   14,
                   {{"same", 0x100, 0x20}, {"same", 0x200, 0x11, 0x20, false}}, {}},
        DirectCase{"LongNames", 14, {{"a_long_section_name_1", 0x10, 5}, {"a_long_section_name_0", 0x20, 5}}, {}},
        // Ranges: inside a section, across sections and the gaps between
        // them, over a padding byte's word, overlapping and touching ranges.
        DirectCase{"RangeInsideASection", 14, {{".code", 0x100, 0x40}}, {{0x101, 0x102}}},
        DirectCase{"RangeAcrossSections",
                   14,
                   {{"a", 0x100, 0x21}, {"b", 0x120, 0x40}, {"c", 0x180, 9}},
                   {{0x108, 0x183}}},
        DirectCase{"RangeOverThePaddingWord", 14, {{"a", 0x100, 0x21}}, {{0x110, 0x200}}},
        DirectCase{"RangeEndingBeforeThePaddingWord", 14, {{"a", 0x100, 0x21}}, {{0x0, 0x10F}}},
        DirectCase{"RangesOverlapping", 14, {{"a", 0x100, 0x80}}, {{0x110, 0x118}, {0x104, 0x112}, {0x130, 0x131}}},
        DirectCase{"RangesTouching", 14, {{"a", 0x100, 0x80}}, {{0x104, 0x107}, {0x108, 0x10B}, {0x10C, 0x10C}}},
        DirectCase{"RangesTouchingEightBit", 8, {{"a", 0x101, 0x80}}, {{0x104, 0x107}, {0x108, 0x10B}, {0x120, 0x17F}}},
        DirectCase{"RangesInAnyOrder", 14, recordEdges(0x101), {{0x180, 0x1A0}, {0x100, 0x120}, {0x150, 0x151}}},
        DirectCase{"RangeOverOverlappingSections",
                   14,
                   {{"z", 0x100, 0x40}, {"a", 0x108, 0x40}},
                   {{0x110, 0x118}}},
        DirectCase{"RangeToTheTopOfTheAddressSpace", 14, {{"top", 0x7FFFFFF0, 0x20}, {"low", 0x0, 4}}, {{0x7FFFFFF8, 0xFFFFFFFF}}},
        DirectCase{"RangesSelectingNothing", 14, {{"a", 0x100, 0x40}}, {{0x0, 0xFF}, {0x120, 0x200}}},
        DirectCase{"RangesInhx8m", 14, recordEdges(0x11), {{0x14, 0x40}, {0x60, 0x61}}, INHX8M},
        DirectCase{"RangesInhx8s", 14, recordEdges(0x11), {{0x14, 0x40}, {0x60, 0x61}}, INHX8S},
        DirectCase{"RangeInZeroFilledCode", 14, {{"zeros", 0x40, 0x23, 0x20, false}}, {{0x41, 0x50}}}));

}  // namespace

// Fill sections for the unused program memory of FILL code pages.
#include <gtest/gtest.h>

#include "Message.h"
#include "OutputTestSupport.h"
#include "Parser.h"

using namespace outputtest;

namespace {

// This is printed only when verbose, as the later test shows. The warning is counted either way.
const char* const kTruncated =
    "Warning - Fill pattern for memory 'page' doesn't divide evenly into\n"
    "          unused program locations.  Last value was truncated.\n";

// This copies the raw section bytes into a vector so that cases compare with EXPECT_EQ.
std::vector<std::uint8_t> bytesOf(const RawData& data) {
  return std::vector<std::uint8_t>(data.data(), data.data() + data.size());
}

// start and end are inclusive. VELMO takes two bytes per address and BRANT one, as the byte counts
// show. evenStart drives evenFillStart, address is the expected s_paddr, and warned says whether
// the truncation warning is due.
struct HoleCase {
  const char* title;
  CoreFamily family;
  std::uint32_t start, end;
  const char* fill;
  bool evenStart;
  std::uint32_t address;
  std::vector<std::uint8_t> bytes;
  bool warned;
};

TEST(FillSections, OneSectionPerHole) {
  // Each 16-bit pattern word is written low byte first. For example, 0x12345678 over VELMO
  // 0x100..0x102 is three words, 0x1234 0x5678 0x1234, giving 34 12 78 56 34 12. Three words is
  // not a whole number of two-word cycles, so the warning follows. 65537 keeps 0x0001, giving 01
  // 00. With /f, start 0x11 becomes 0x12, so 0x12..0x14 gives six bytes. On 0x11..0x11 the start
  // passes the end, and no bytes are left.
  const HoleCase cases[] = {
      {"one word repeated", VELMO, 0x100, 0x103, "0x3FFF", false, 0x100,
       {0xFF, 0x3F, 0xFF, 0x3F, 0xFF, 0x3F, 0xFF, 0x3F}, false},
      {"the fill is not cut to the word width", VELMO, 0x100, 0x100, "0xFFFF", false, 0x100,
       {0xFF, 0xFF}, false},
      {"a pattern cycle cut short", VELMO, 0x100, 0x102, "0x12345678", false, 0x100,
       {0x34, 0x12, 0x78, 0x56, 0x34, 0x12}, true},
      {"a pattern of whole cycles", VELMO, 0x100, 0x103, "0x12345678", false, 0x100,
       {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x78, 0x56}, false},
      {"one byte left takes the next word's low byte", BRANT, 0x10, 0x14, "0xABCD", false, 0x10,
       {0xCD, 0xAB, 0xCD, 0xAB, 0xCD}, true},
      {"one byte left inside a cycle", BRANT, 0x10, 0x12, "0x12345678", false, 0x10,
       {0x34, 0x12, 0x78}, true},
      {"decimal fill", VELMO, 0x20, 0x21, "65535", false, 0x20, {0xFF, 0xFF, 0xFF, 0xFF}, false},
      {"decimal fill keeps its low 16 bits", VELMO, 0x20, 0x20, "65537", false, 0x20,
       {0x01, 0x00}, false},
      {"decimal fill on an odd byte count", BRANT, 0x20, 0x22, "258", false, 0x20,
       {0x02, 0x01, 0x02}, true},
      {"/f moves an odd start", VELMO, 0x11, 0x14, "0x3FFF", true, 0x12,
       {0xFF, 0x3F, 0xFF, 0x3F, 0xFF, 0x3F}, false},
      {"/f keeps an even start", VELMO, 0x10, 0x10, "0x3FFF", true, 0x10, {0xFF, 0x3F}, false},
      // The pattern's first word did not fit: a cut cycle like any other.
      {"/f on a single odd address leaves no bytes", VELMO, 0x11, 0x11, "0x3FFF", true, 0x12,
       {}, true},
  };
  for (const HoleCase& c : cases) {
    SCOPED_TRACE(c.title);
    // A fresh link each time keeps the numbering at .fill_1 and the counts at one case's worth.
    OutputLink link(c.family);
    Message::setVerbose(true);
    evenFillStart = c.evenStart;
    testing::internal::CaptureStdout();
    std::string error;
    EXPECT_TRUE(link.cLinker.buildOutputHole("page", c.start, c.end, c.fill, error));
    const std::string output = testing::internal::GetCapturedStdout();
    const Coff& out = link.c.cOutput;
    // The output holds only this hole's section, as number 1.
    EXPECT_EQ(out.cScnNum, (std::map<std::int32_t, std::string>{{1, ".fill_1"}}));
    ASSERT_EQ(out.cRawData.count(".fill_1"), 1u);
    EXPECT_EQ(bytesOf(out.cRawData.at(".fill_1")), c.bytes);
    const CoffScnHdr& hdr = out.cScnHdr.at(".fill_1");
    EXPECT_EQ(Coff::getName(hdr, out.cStringTbl), ".fill_1");
    EXPECT_EQ(field(hdr.s_paddr), c.address);
    EXPECT_EQ(field(hdr.s_vaddr), 0u);
    EXPECT_EQ(field(hdr.s_flags), 0x20u);
    EXPECT_EQ(output, c.warned ? kTruncated : "");
    EXPECT_EQ(Message::warningCount(), c.warned ? 1u : 0u);
    EXPECT_EQ(link.cLinker.fillCount(), 1);
  }
}

// Verbose is not set, so nothing is printed, yet the warning still counts.
TEST(FillSections, TruncationWarningOnlyWhenVerbose) {
  OutputLink link(VELMO);
  testing::internal::CaptureStdout();
  std::string error;
  EXPECT_TRUE(link.cLinker.buildOutputHole("page", 0x100, 0x102, "0x12345678", error));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Message::warningCount(), 1u);
}

TEST(FillSections, HolesOfFillPagesNumberedAfterTheLastSection) {
  OutputLink link(VELMO);
  // first has a hole on each side of .code. Over 0x00..0x0F that is 16 words, 0x20 bytes, and over
  // 0x20..0xFF it is 0xE0 words, 0x1C0 bytes. plain has no fill and gets none. full's 0x20 bytes
  // cover all 16 of its words. tail leaves only 0x3FF in last, which is 2 bytes.
  Memory& first = link.codePage("first", 0, 0xFF, "0x3FFF");
  link.codePage("plain", 0x100, 0x1FF);
  link.codePage("full", 0x200, 0x20F, "0x0000");
  Memory& last = link.codePage("last", 0x300, 0x3FF, "0x1234");
  Memory& full = *std::next(link.c.cCodePage.begin(), 2);
  link.section(".code", Coff::code, 0x20);
  link.place(first, ".code", 0x10);
  link.place(full, "whole", 0x200, 0x20);
  link.place(last, "tail", 0x300, 0x1FE);
  // The three existing output sections take numbers 1 to 3, so fills start at 4.
  link.c.cOutput.cScnNum = {{1, ".code"}, {2, ".cinit"}, {3, ".stack"}};
  std::string error;
  EXPECT_TRUE(link.cLinker.buildOutputHoles(error));
  const Coff& out = link.c.cOutput;
  const std::map<std::int32_t, std::string> numbers = {
      {1, ".code"},   {2, ".cinit"},  {3, ".stack"},
      {4, ".fill_1"}, {5, ".fill_2"}, {6, ".fill_3"}};
  EXPECT_EQ(out.cScnNum, numbers);
  struct Hole {
    const char* name;
    std::uint32_t address;
    std::uint32_t size;
  };
  // The holes in the order the memory keeps them: the one before .code,
  // then the one after it.
  for (const Hole& hole : {Hole{".fill_1", 0x00, 0x20}, Hole{".fill_2", 0x20, 0x1C0},
                           Hole{".fill_3", 0x3FF, 2}}) {
    SCOPED_TRACE(hole.name);
    EXPECT_EQ(field(out.cScnHdr.at(hole.name).s_paddr), hole.address);
    EXPECT_EQ(out.cRawData.at(hole.name).size(), hole.size);
  }
  // The count is three because only pages with a fill pattern and a hole contribute.
  EXPECT_EQ(link.cLinker.fillCount(), 3);
  // Fill sections live in the output only.
  EXPECT_FALSE(link.c.cSections.hasType(".fill_1"));
  EXPECT_FALSE(link.c.cSections.hasSize(".fill_1"));
  EXPECT_EQ(link.c.cSections.find(".fill_1"), nullptr);
}

TEST(FillSections, HundredthFillNameGoesToTheStringTable) {
  OutputLink link(VELMO);
  // "longer_name" and its zero end at offset 16, which is where the next string must go.
  link.c.cOutput.cStringTbl[4] = "longer_name";
  std::string error;
  // ".fill_1" through ".fill_99" are at most 8 characters and stay in their headers. ".fill_100"
  // is the first to need the table.
  for (int k = 0; k < 100; ++k) {
    EXPECT_TRUE(link.cLinker.buildOutputHole("page", 2 * k, 2 * k, "0x3FFF", error));
  }
  const Coff& out = link.c.cOutput;
  EXPECT_EQ(out.cStringTbl, (CoffStringTable{{4, "longer_name"}, {16, ".fill_100"}}));
  const CoffScnHdr& hdr = out.cScnHdr.at(".fill_100");
  // A zero in _s_zeroes marks a name held by offset. _s_offset then gives 16.
  EXPECT_EQ(field(hdr._s_zeroes), 0u);
  EXPECT_EQ(field(hdr._s_offset), 16u);
  EXPECT_EQ(out.cScnNum.at(100), ".fill_100");
}

// String-table offsets are signed 32-bit: a fill name that would end past
// them stops the link rather than take a wrapped offset. The first nine
// names fit in their headers; the tenth is the first in the table.
TEST(FillSections, FillNamePastTheStringTableOffsetsIsRefused) {
  struct Case {
    const char* lastText;
    bool fits;
  };
  // ".fill_100" and its zero take 10 bytes behind the last text's zero: the
  // table is then 0x7FFFFFFF bytes long, or one byte more.
  for (const Case& c : {Case{"abcd", true}, Case{"abcde", false}}) {
    SCOPED_TRACE(c.lastText);
    OutputLink link(VELMO);
    Memory& page = link.codePage("page", 0, 0x3FF, "0x3FFF");
    // These hundred one-byte placements leave enough holes for a fill to be named .fill_100.
    for (std::uint32_t k = 0; k < 100; ++k) link.place(page, "s" + std::to_string(k), 2 * k, 1);
    const CoffStringTable before = {{0x7FFFFFF0, c.lastText}};
    link.c.cOutput.cStringTbl = before;
    std::string error;
    EXPECT_EQ(link.cLinker.buildOutputHoles(error), c.fits);
    const Coff& out = link.c.cOutput;
    if (c.fits) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(out.cStringTbl.rbegin()->first, 0x7FFFFFF5);
      EXPECT_EQ(out.cStringTbl.rbegin()->second, ".fill_100");
      continue;
    }
    EXPECT_EQ(error,
              "the names of the output need a string table of more than 2147483647 bytes.");
    // On refusal the string table is as it was, and no header for .fill_100 was added.
    EXPECT_EQ(out.cStringTbl, before);
    EXPECT_EQ(out.cScnHdr.count(".fill_100"), 0u);
    EXPECT_EQ(link.cLinker.fillCount(), 100);
  }
}

}  // namespace

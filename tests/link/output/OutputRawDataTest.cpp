// Output raw data (contributions, ROM images, .cinit, the stack) and line numbers.
#include <gtest/gtest.h>

#include "OutputTestSupport.h"
#include "Parser.h"

using namespace outputtest;

namespace {

std::vector<std::uint8_t> bytesOf(const RawData& data) {
  return std::vector<std::uint8_t>(data.data(), data.data() + data.size());
}

std::vector<std::uint8_t> outputBytes(OutputLink& link, const std::string& name) {
  const auto data = link.c.cOutput.cRawData.find(name);
  EXPECT_NE(data, link.c.cOutput.cRawData.end()) << name;
  if (data == link.c.cOutput.cRawData.end()) return {};
  return bytesOf(data->second);
}

// The placed memories give each section its output buffer, and contributions fill it in load
// order. a's six .code bytes take offsets 0-5 and b's two take offsets 6-7, so the last two of the
// ten bytes stay zero. buf, a udata section, comes out as three zero bytes.
TEST(OutputRawData, ContributionsAtTheirLoadOffsets) {
  // Two files contribute to .code (14-bit words, 2 bytes per address) and to
  // vars (data, 1 byte per address); a third file's udata adds no bytes.
  OutputLink link(VELMO);
  Memory& page = link.codePage("page", 0, 0x7FF);
  Memory& bank = link.dataBank("gpr", 0x20, 0x7F);
  ObjectBuilder a;
  a.section(".code", 0x20).data({0x01, 0x30, 0x02, 0x30, 0x03, 0x30});
  a.section("tab", 0x100).data({0xAA, 0x00});
  ObjectBuilder b;
  b.section(".code", 0x20).data({0x04, 0x28});
  b.section("tab", 0x100).data({0xBB, 0xCC});
  ObjectBuilder c;
  c.section("buf", 0x80).size(3);
  const Coff& first = link.addInput(a, "a.o");
  const Coff& second = link.addInput(b, "b.o");
  const Coff& third = link.addInput(c, "c.o");
  link.section(".code", Coff::code, 10);  // two words that no contribution covers
  link.section("tab", Coff::romdata, 4);
  link.section("buf", Coff::udata, 3);
  link.place(page, ".code", 0x100);
  link.place(page, "tab", 0x200, 4);
  link.place(bank, "buf", 0x30);
  // These calls fix the offsets: loading the second input's .code first would put 0x04, 0x28 at
  // the start of the buffer.
  link.load(first, ".code");
  link.load(second, ".code");
  link.load(first, "tab");
  link.load(second, "tab");
  link.load(third, "buf");
  // absoluteMode is a global; the OutputLink destructor sets it back to false, so it does not
  // reach the next test.
  absoluteMode = true;  // no .cinit here
  std::string error;
  ASSERT_TRUE(link.cLinker.buildOutputRawData(error));
  EXPECT_EQ(outputBytes(link, ".code"),
            (std::vector<std::uint8_t>{0x01, 0x30, 0x02, 0x30, 0x03, 0x30, 0x04, 0x28, 0, 0}));
  EXPECT_EQ(outputBytes(link, "tab"), (std::vector<std::uint8_t>{0xAA, 0x00, 0xBB, 0xCC}));
  EXPECT_EQ(outputBytes(link, "buf"), (std::vector<std::uint8_t>{0, 0, 0}));
  // There is exactly one buffer per loaded section: absolute mode adds no .cinit, and this test
  // sets up no stack.
  EXPECT_EQ(link.c.cOutput.cRawData.size(), 3u);
  // Look-ups added nothing.
  EXPECT_EQ(link.c.cSections.rowCount(), 3u);
  EXPECT_EQ(link.c.sectionNames(LinkerTestAccess::SectionColumn::memory).size(), 3u);
}

// In data memory one address holds one byte. So b's single byte lands at offset 3, right after a's
// three bytes, and the two fill the four-byte section exactly.
TEST(OutputRawData, LoadOffsetInDataMemoryCountsBytes) {
  OutputLink link(VELMO);
  Memory& bank = link.dataBank("gpr", 0x20, 0x7F);
  ObjectBuilder a;
  a.section("vars", 0x40).data({1, 2, 3});
  ObjectBuilder b;
  b.section("vars", 0x40).data({4});
  const Coff& first = link.addInput(a, "a.o");
  const Coff& second = link.addInput(b, "b.o");
  link.section("vars", Coff::idata, 4);
  link.place(bank, "vars", 0x40);
  link.load(first, "vars");
  link.load(second, "vars");
  absoluteMode = true;
  std::string error;
  ASSERT_TRUE(link.cLinker.buildOutputRawData(error));
  EXPECT_EQ(outputBytes(link, "vars"), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  // In absolute mode the images are neither placed nor made.
  EXPECT_EQ(link.c.cOutput.cRawData.count("vars_i"), 0u);
}

// Both inputs carry the name lib.o. Contributions are keyed by the linker's input key, not by the
// file name, so b's bytes land at offset 2 and leave a's in place.
TEST(OutputRawData, InputsOfOneNameLoadedApart) {
  OutputLink link(VELMO);
  Memory& page = link.codePage("page", 0, 0x7FF);
  ObjectBuilder a;
  a.section(".code", 0x20).data({0x11, 0x00});
  ObjectBuilder b;
  b.section(".code", 0x20).data({0x22, 0x00});
  const Coff& first = link.addInput(a, "lib.o");
  const Coff& second = link.addInput(b, "lib.o");
  link.section(".code", Coff::code, 4);
  link.place(page, ".code", 0);
  link.load(first, ".code");
  link.load(second, ".code");
  absoluteMode = true;
  std::string error;
  ASSERT_TRUE(link.cLinker.buildOutputRawData(error));
  EXPECT_EQ(outputBytes(link, ".code"), (std::vector<std::uint8_t>{0x11, 0, 0x22, 0}));
}

// One core family and the bytes it is expected to make of the data bytes 0x01, 0x80, 0xFF; the
// same bytes are checked for both vars_i and .cinit.
struct ImageCase {
  CoreFamily family;
  std::vector<std::uint8_t> image;  // of the data 0x01, 0x80, 0xFF
};

// On VELMO and WELKO each data byte becomes two bytes with 0x34 in the high byte, and on TARNO
// with 0x08. On QUISP and BRANT the image is the data bytes unchanged.
TEST(OutputRawData, RomImagesAndCinitInRetlwWordsOnNarrowCores) {
  const ImageCase cases[] = {
      {VELMO, {0x01, 0x34, 0x80, 0x34, 0xFF, 0x34}},
      {WELKO, {0x01, 0x34, 0x80, 0x34, 0xFF, 0x34}},
      {TARNO, {0x01, 0x08, 0x80, 0x08, 0xFF, 0x08}},
      {QUISP, {0x01, 0x80, 0xFF}},
      {BRANT, {0x01, 0x80, 0xFF}},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(partOf(c.family).part);
    OutputLink link(c.family);
    Memory& page = link.codePage("page", 0, 0x1FF);
    Memory& bank = link.dataBank("gpr", 0x20, 0x7F);
    ObjectBuilder a;
    a.section("vars", 0x40).data({0x01, 0x80, 0xFF});
    // A section with no data, declared with size 0, shows that its image still gets a buffer, and
    // that the buffer is empty.
    a.section("none", 0x40);
    const Coff& input = link.addInput(a);
    link.section("vars", Coff::idata, 3);
    link.section("none", Coff::idata, 0);
    link.place(bank, "vars", 0x20);
    link.place(bank, "none", 0x23);
    link.load(input, "vars");
    // The image is placed with the expected image's length: six bytes where each byte becomes a
    // word, three otherwise.
    link.place(page, "vars_i", 0x10, static_cast<std::uint32_t>(c.image.size()));
    link.place(page, "none_i", 0x20, 0);
    link.place(page, ".cinit", 0x30, static_cast<std::uint32_t>(c.image.size()));
    const std::uint8_t table[] = {0x01, 0x80, 0xFF};
    // The .cinit table is set directly. The build converts it the same way as an image, so its
    // expected bytes equal those of vars_i.
    link.c.cCinitData = RawData(3, table);
    link.c.cStackGiven = true;
    // A stack of 5 in gpr gives a .stack buffer of five zero bytes.
    link.c.cStackDesc = StackDesc(5, "gpr");
    std::string error;
    ASSERT_TRUE(link.cLinker.buildOutputRawData(error));
    EXPECT_EQ(outputBytes(link, "vars"), (std::vector<std::uint8_t>{0x01, 0x80, 0xFF}));
    EXPECT_EQ(outputBytes(link, "vars_i"), c.image);
    EXPECT_EQ(outputBytes(link, "none_i"), std::vector<std::uint8_t>{});
    EXPECT_EQ(outputBytes(link, ".cinit"), c.image);
    EXPECT_EQ(outputBytes(link, ".stack"), std::vector<std::uint8_t>(5, 0));
  }
}

// With .cinit named for stripping, the build makes no .cinit buffer. This test sets no stack, so
// there is no .stack buffer either.
TEST(OutputRawData, StrippedCinitHasNoBuffer) {
  OutputLink link(VELMO);
  link.cLinker.addStripSection(".cinit");
  std::string error;
  ASSERT_TRUE(link.cLinker.buildOutputRawData(error));
  EXPECT_EQ(link.c.cOutput.cRawData.count(".cinit"), 0u);
  EXPECT_EQ(link.c.cOutput.cRawData.count(".stack"), 0u);
}

// Line numbers of two inputs: the second's indices grow by the first's
// symbol count; lines of other kinds of section are dropped.
struct LineLink {
  // a's symbol table holds four entries (.file and _f, each followed by one aux entry). So b's
  // line indices grow by 4: its srcndx 0 becomes 4 and its fcnndx 2 becomes 6.
  OutputLink link;
  LineLink() {
    ObjectBuilder a;
    auto& code = a.section(".code", 0x20);
    code.data({0, 0, 0, 0}).line(0, 10, 0x100, 1, 2).line(0, 11, 0x101, 0, 2);
    // tab is romdata, so the output drops this line and keeps only the .code lines.
    a.section("tab", 0x100).data({1, 0}).line(0, 50, 0x200, 0, 2);
    a.symbol(".file", 0, -2, 0, 103).auxFile("a.c");
    a.symbol("_f", 0x100, code, 0x40, 2).auxFcn({});
    ObjectBuilder b;
    auto& bcode = b.section(".code", 0x20);
    bcode.data({0, 0}).line(0, 7, 0x102, 1, 2);
    b.symbol(".file", 0, -2, 0, 103).auxFile("b.c");
    b.symbol("_g", 0x102, bcode, 0x40, 2).auxFcn({});
    link.addInput(a, "a.o");
    link.addInput(b, "b.o");
    link.section(".code", Coff::code, 6);
    link.section("tab", Coff::romdata, 2);
  }
  // The steps run in the driver's order. Line info comes after the symbol table, whose step
  // records each input's symbol base.
  void build() {
    std::string error;
    ASSERT_TRUE(link.cLinker.buildOutputScnNum(error));
    ASSERT_TRUE(link.cLinker.buildOutputSymbolTbl(error));
    ASSERT_TRUE(link.cLinker.buildOutputLineInfo(error));
  }
};

TEST(OutputLineNumbers, ShiftedByTheFileBaseCodeOnly) {
  LineLink l;
  l.build();
  const Coff& out = l.link.c.cOutput;
  EXPECT_EQ(out.cLineNum.count("tab"), 0u);
  ASSERT_EQ(out.cLineNum.count(".code"), 1u);
  const std::vector<CoffLineNum>& lines = out.cLineNum.at(".code");
  ASSERT_EQ(lines.size(), 3u);
  struct Expected {
    std::uint32_t srcndx;
    std::uint16_t lnno;
    std::uint32_t paddr;
    std::uint16_t flags;
    std::uint32_t fcnndx;
  };
  // The first two rows are a's, unchanged at base 0. The third is b's: srcndx 0+4 and fcnndx 2+4.
  const Expected expected[] = {{0, 10, 0x100, 1, 2}, {0, 11, 0x101, 0, 2}, {4, 7, 0x102, 1, 6}};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(field(lines[k].l_srcndx), expected[k].srcndx);
    EXPECT_EQ(field(lines[k].l_lnno), expected[k].lnno);
    EXPECT_EQ(field(lines[k].l_paddr), expected[k].paddr);
    EXPECT_EQ(field(lines[k].l_flags), expected[k].flags);
    EXPECT_EQ(field(lines[k].l_fcnndx), expected[k].fcnndx);
  }
}

// Setting strip before the build leaves the output with no line-number table for any section.
TEST(OutputLineNumbers, NoneWhenStripped) {
  LineLink l;
  std::string error;
  ASSERT_TRUE(l.link.cLinker.setStrip(true, error));
  l.build();
  EXPECT_TRUE(l.link.c.cOutput.cLineNum.empty());
}

}  // namespace

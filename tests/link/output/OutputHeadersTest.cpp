// Section headers, image names, the file and optional headers, and the
// overlay-function test.
#include <gtest/gtest.h>

#include "OutputTestSupport.h"
#include "Parser.h"

using namespace outputtest;

namespace {

// A link with one code page (0 to 0x7FF) and one data bank (0x20 to 0x7F), sections of several
// types, the image sections vars_i and tempdata_i, .cinit and a 4-byte stack, all placed; only
// "tempdata" has an image name over 8 characters.
struct HeaderLink {
  OutputLink link;
  HeaderLink() {
    Memory& page = link.codePage("page", 0, 0x7FF);
    Memory& bank = link.dataBank("gpr", 0x20, 0x7F);
    link.section(".code", Coff::code, 4);
    link.section("vars", Coff::idata, 2, true, true, false);
    link.section("acc", Coff::udata, 1, false, false, true);
    link.section("tempdata", Coff::idata, 1);
    link.section("rec", Coff::actrec, 1);
    link.section("odd", Coff::unknown, 2);
    link.place(page, ".code", 0x100);
    link.place(bank, "vars", 0x40);
    link.place(bank, "acc", 0x50);
    link.place(bank, "tempdata", 0x51);
    link.place(bank, "rec", 0x52);
    link.place(page, "odd", 0x120);
    link.place(page, "vars_i", 0x300, 4);
    link.place(page, "tempdata_i", 0x310, 2);
    link.place(page, ".cinit", 0x400, 2);
    link.place(bank, ".stack", 0x60, 4);
    // The stack is marked as given, 4 bytes in "gpr", matching its placement at 0x60.
    link.c.cStackGiven = true;
    link.c.cStackDesc = StackDesc(4, "gpr");
    // The string-table merge left one long name.
    link.c.cOutput.cStringTbl[4] = "fourteen_chars";
  }
};

// addInitImageNames runs first, so the long image name is in the string table before
// buildOutputScnHdrs looks up its offset. Each header takes its address from the placement and its
// flags from the section, while s_vaddr and s_size stay zero at this stage.
TEST(OutputHeaders, EverySectionWithAddressAndFlags) {
  HeaderLink h;
  std::string error;
  ASSERT_TRUE(h.link.cLinker.addInitImageNames(error));
  ASSERT_TRUE(h.link.cLinker.buildOutputScnHdrs(error));
  const Coff& out = h.link.c.cOutput;
  // The image name over 8 characters goes behind the last string: 4 + 14 + 1.
  EXPECT_EQ(out.cStringTbl,
            (CoffStringTable{{4, "fourteen_chars"}, {19, "tempdata_i"}}));
  struct Row {
    const char* name;
    std::uint32_t paddr;
    std::uint32_t flags;
  };
  const Row rows[] = {
      {".code", 0x100, 0x20},   {"vars", 0x40, 0x3040},  {"vars_i", 0x300, 0x100},
      {"acc", 0x50, 0x8080},    {"tempdata", 0x51, 0x40}, {"tempdata_i", 0x310, 0x100},
      {"rec", 0x52, 0x10000},   {"odd", 0x120, 0},        {".cinit", 0x400, 0x100},
      {".stack", 0x60, 0x80},
  };
  EXPECT_EQ(out.cScnHdr.size(), std::size(rows));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto hdr = out.cScnHdr.find(row.name);
    ASSERT_NE(hdr, out.cScnHdr.end());
    EXPECT_EQ(Coff::getName(hdr->second, out.cStringTbl), row.name);
    EXPECT_EQ(field(hdr->second.s_paddr), row.paddr);
    EXPECT_EQ(field(hdr->second.s_vaddr), 0u);
    EXPECT_EQ(field(hdr->second.s_flags), row.flags);
    EXPECT_EQ(field(hdr->second.s_size), 0u);
  }
  // The long name shows in the header as a zero _s_zeroes and the string-table offset 19 in
  // _s_offset.
  EXPECT_EQ(field(out.cScnHdr.at("tempdata_i")._s_zeroes), 0u);
  EXPECT_EQ(field(out.cScnHdr.at("tempdata_i")._s_offset), 19u);
  // Look-ups added nothing.
  EXPECT_EQ(h.link.c.cSections.rowCount(), 10u);
  EXPECT_EQ(h.link.c.sectionNames(LinkerTestAccess::SectionColumn::memory).size(), 10u);
}

// With nothing in the table the first long name goes at 4; the image name of "short" fits in 8
// characters and is not added.
TEST(OutputHeaders, FirstLongImageNameOfAnEmptyTableAtOffsetFour) {
  OutputLink link;
  link.section("tempdata", Coff::idata, 1);
  link.section("short", Coff::idata, 1);
  std::string error;
  ASSERT_TRUE(link.cLinker.addInitImageNames(error));
  EXPECT_EQ(link.c.cOutput.cStringTbl, (CoffStringTable{{4, "tempdata_i"}}));
}

TEST(OutputHeaders, ImageNameStandingTwiceNamedByItsFirstOffset) {
  // A symbol of the image's name was merged into the table before: the image
  // name is appended again, and the header points at the first of the two.
  OutputLink link;
  Memory& page = link.codePage("page", 0, 0x7FF);
  Memory& bank = link.dataBank("gpr", 0x20, 0x7F);
  link.section("tempdata", Coff::idata, 1);
  link.place(bank, "tempdata", 0x20);
  link.place(page, "tempdata_i", 0, 2);
  link.place(page, ".cinit", 2, 2);
  // 10 characters at 4, so the appended copy lands at 4 + 10 + 1 = 15.
  link.c.cOutput.cStringTbl[4] = "tempdata_i";
  std::string error;
  ASSERT_TRUE(link.cLinker.addInitImageNames(error));
  ASSERT_TRUE(link.cLinker.buildOutputScnHdrs(error));
  const Coff& out = link.c.cOutput;
  EXPECT_EQ(out.cStringTbl, (CoffStringTable{{4, "tempdata_i"}, {15, "tempdata_i"}}));
  EXPECT_EQ(field(out.cScnHdr.at("tempdata_i")._s_offset), 4u);
}

// String-table offsets are signed 32-bit: an image name that would end past
// them stops the link rather than take a wrapped offset.
TEST(OutputHeaders, ImageNamePastTheStringTableOffsetsIsRefused) {
  struct Case {
    std::int32_t lastOffset;
    const char* lastText;
    bool fits;
  };
  // "tempdata_i" and its zero take 11 bytes behind the last text's zero.
  const Case cases[] = {
      {0x7FFFFFF0, "abc", true},       // the table is then 0x7FFFFFFF bytes long
      {0x7FFFFFF0, "abcd", false},     // one byte more
      {0x7FFFFFF8, "abcdefg", false},  // the next offset itself is past the limit
  };
  // Worked: 0x7FFFFFF0 + 3 + 1 = 0x7FFFFFF4 and 11 more bytes end at 0x7FFFFFFF, which fits; with
  // "abcd" they end at 0x80000000, and with "abcdefg" the new name would itself start at
  // 0x80000000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastText);
    OutputLink link;
    link.section("tempdata", Coff::idata, 1);
    const CoffStringTable before = {{4, "fourteen_chars"}, {c.lastOffset, c.lastText}};
    link.c.cOutput.cStringTbl = before;
    std::string error;
    EXPECT_EQ(link.cLinker.addInitImageNames(error), c.fits);
    const CoffStringTable& table = link.c.cOutput.cStringTbl;
    if (c.fits) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(table.rbegin()->first, 0x7FFFFFF4);
      EXPECT_EQ(table.rbegin()->second, "tempdata_i");
      continue;
    }
    EXPECT_EQ(error,
              "the names of the output need a string table of more than 2147483647 bytes.");
    // A refused name leaves the table as it was.
    EXPECT_EQ(table, before);
  }
}

// Sets the global absoluteMode; with no images, .cinit or stack, only the six sections of the
// fixture get headers.
TEST(OutputHeaders, AbsoluteModeHasNoImagesCinitOrStack) {
  HeaderLink h;
  absoluteMode = true;
  std::string error;
  ASSERT_TRUE(h.link.cLinker.buildOutputScnHdrs(error));
  const Coff& out = h.link.c.cOutput;
  for (const char* absent : {"vars_i", "tempdata_i", ".cinit", ".stack"}) {
    EXPECT_EQ(out.cScnHdr.count(absent), 0u) << absent;
  }
  EXPECT_EQ(out.cScnHdr.size(), 6u);
}

struct FileHeaderCase {
  bool strip;
  bool extended;
  std::uint16_t flags;
};

// Two inputs with different magic numbers: both the file and the optional header magic come from
// the first, "a.o". Strip adds 0x0084 to the flags and extended mode 0x4000, each on its own; the
// processor fields come from VELMO, not from the 1, 2, 3, 4 the inputs carry, and cName from
// cOutputFile.
TEST(OutputHeaders, FileAndOptionalHeaderStamp) {
  const FileHeaderCase cases[] = {
      {false, false, 0x0002}, {true, false, 0x0086}, {false, true, 0x4002}, {true, true, 0x4086}};
  for (const FileHeaderCase& c : cases) {
    SCOPED_TRACE(c.flags);
    OutputLink link(VELMO);
    ObjectBuilder first;
    first.fileHeader(0x1240, 0x10).optionalHeader(0x5678, 1, 2, 3, 4);
    ObjectBuilder second;
    second.optionalHeader(0x9999, 1, 2, 3, 4);
    link.addInput(first, "a.o");
    link.addInput(second, "b.o");
    link.c.cStrip = c.strip;
    link.c.cExtendedMode = c.extended;
    link.c.cOutputFile = "prog.out";
    std::string error;
    ASSERT_TRUE(link.cLinker.buildOutputFileHdr(error));
    const Coff& out = link.c.cOutput;
    EXPECT_EQ(field(out.cFileHdr.f_magic), 0x1240);
    EXPECT_EQ(field(out.cFileHdr.f_opthdr), 18);
    EXPECT_EQ(field(out.cFileHdr.f_flags), c.flags);
    EXPECT_EQ(field(out.cOptHdr.magic), 0x5678);
    EXPECT_EQ(field(out.cOptHdr.vstamp), 44200u);
    EXPECT_EQ(field(out.cOptHdr.proc_type), 0x1110u);
    EXPECT_EQ(field(out.cOptHdr.rom_width_bits), 14u);
    EXPECT_EQ(field(out.cOptHdr.ram_width_bits), 8u);
    EXPECT_EQ(out.cName, "prog.out");
  }
}

struct OverlayCase {
  const char* title;
  std::int16_t scnum;
  std::int8_t sclass;
  bool withAux;
  std::int16_t actscnum;
  bool expected;
};

// Only a function defined in a section, extern or static, with an aux entry naming a nonzero
// activation-record section counts; the input without functions comes first, so the check must
// look past the first input.
TEST(OutputHeaders, HasOverlayFunctions) {
  const OverlayCase cases[] = {
      {"defined function with an activation record", 1, 2, true, 2, true},
      {"static function with an activation record", 1, 3, true, 2, true},
      {"activation record section 0", 1, 2, true, 0, false},
      {"undefined external function", 0, 2, true, 2, false},
      {"function without aux entries", 1, 2, false, 0, false},
  };
  for (const OverlayCase& c : cases) {
    SCOPED_TRACE(c.title);
    OutputLink link;
    ObjectBuilder plain;
    plain.symbol("x", 0, -1, 0, 2);
    ObjectBuilder object;
    object.section(".code", 0x20).data({0, 0});
    auto& sym = object.symbol("_f", 0, c.scnum, 0x40, c.sclass);
    if (c.withAux) sym.auxFcn({.actscnum = c.actscnum});
    link.addInput(plain, "plain.o");
    link.addInput(object, "f.o");
    EXPECT_EQ(link.cLinker.hasOverlayFunctions(), c.expected);
  }
}

}  // namespace

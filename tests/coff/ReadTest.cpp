// Reading object images: every error of the reader, the short form and the
// edge cases of the arrangement. Fixtures come from the test-side writer.
#include "CoffFile.h"
#include "CoffTestUtil.h"
#include "Message.h"
#include "ObjectBuilder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace cofftest;
using testsupport::ObjectBuilder;
using testsupport::ObjectLayout;
using testsupport::SectionBuilder;

namespace {

class CoffRead : public testing::Test {
 protected:
  // Message state is reset so each test sees only its own output and error count.
  void SetUp() override { Message::resetForTests(); }
};

// A small full-form object: a code section with contents, relocations and
// lines, a udata section, and a few symbols.
ObjectBuilder smallObject(void (*spoil)(SectionBuilder&) = nullptr) {
  // The spoil step runs on the code section after its own records are added. This lets a test
  // break one part of an otherwise good object.
  ObjectBuilder obj;
  // The time stamp 1000 and the processor value 0x2550 are read back in ByNameReadsTheWholeObject.
  obj.fileHeader(0x1240, 0, 1000).optionalHeader(0x5678, 44200, 0x2550, 14, 8);
  auto& code = obj.section(".code", 0x20, 0x100);
  // The second relocation has offset -2, and the whole-object test reads that back as a signed
  // value.
  code.data({1, 2, 3, 4, 5, 6}).reloc(0, 2, 0, 4).reloc(2, 3, -2, 7).line(0, 12, 0x100, 1, 2);
  code.line(0, 13, 0x101, 0, 2);
  if (spoil) spoil(code);
  obj.section(".udata", 0x80, 0x20).size(16);
  obj.symbol(".file", 0, -2, 0, 103).auxFile("main.c");
  obj.symbol("_main", 0x100, code, 0x40, 2).auxFcn({.size = 6, .lnnoptr = {}});
  // The long name goes to the string table after "main.c". Its offset is 4 + 7 = 11, since
  // "main.c" and its terminator take 7 bytes.
  obj.symbol("a_long_external", 0, 0, 0, 2);
  return obj;
}

struct ErrorCase {
  const char* what;
  std::string image;
  const char* message;
};

TEST_F(CoffRead, EveryReadErrorGivesItsMessageAndNoObject) {
  const std::string good = smallObject().bytes();
  std::string oldMagic = good;
  // A magic number of 0x1234 is reported as an old format, not as an invalid file.
  testsupport::patch16(oldMagic, 0, 0x1234);
  std::string swapped = good;
  // 0x4012 is 0x1240 with its two bytes swapped. The reader gives the "not a valid COFF file"
  // message instead of reading the file the other way round.
  testsupport::patch16(swapped, 0, 0x4012);
  std::string badSectionName = good;
  testsupport::patch32(badSectionName, 38, 0);
  testsupport::patch32(badSectionName, 42, 99);

  // A 19-byte cut fails on the file header, and a 37-byte cut fails on the optional header. Each
  // case must print only its own message and return no object.
  const ErrorCase cases[] = {
      {"empty file", "", "Error - Coff file 't.o' could not read file header.\n"},
      {"short file header", good.substr(0, 19), "Error - Coff file 't.o' could not read file header.\n"},
      {"out of date", oldMagic, "Error - Coff file format for 't.o' is out of date.\n"},
      {"byte-swapped magic", swapped,
       "Error - Coff file 't.o' does not appear to be a valid COFF file.\n"},
      {"short optional header", good.substr(0, 37),
       "Error - Coff file 't.o' could not read optional file header.\n"},
      {"no string table length", smallObject().omitStringTable().bytes(),
       "Error - Coff file 't.o' could not read string table length.\n"},
      {"string table longer than the file", smallObject().setStringTableLength(100000).bytes(),
       "Error - Coff file 't.o' could not read string table.\n"},
      {"symbol count beyond the file", smallObject().setNsyms(0x10000000).bytes(),
       "Error - Coff file 't.o' could not read string table length.\n"},
      {"section count beyond the file", [] {
         ObjectBuilder obj;
         // The header promises one section, but the image has no section header.
         obj.fileHeader().optionalHeader(0, 0, 0, 14, 8).setNscns(1);
         return obj.bytes();
       }(),
       "Error - Coff file 't.o' could not read section header.\n"},
      {"section name not in the string table", badSectionName,
       "Error - Unable to find section name in string table.\n"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    // readImage reads the image under the name "t.o", which is the name in every expected message.
    const ReadResult result = readImage(c.image);
    EXPECT_EQ(result.coff, nullptr);
    EXPECT_EQ(result.output, c.message);
  }
}

// Section-level failures: raw data, line numbers, relocations.
TEST_F(CoffRead, SectionPartsBeyondTheFile) {
  struct Case {
    const char* what;
    void (*spoil)(SectionBuilder&);
    const char* message;
  };
  // Each spoil pushes one part of the code section past the end of the file, by its pointer or by
  // its count. Each failure has its own message.
  const Case cases[] = {
      {"raw data pointer", [](SectionBuilder& s) { s.setScnPtr(0x7FFFFFF0); },
       "Error - Coff file 't.o' could not read raw data.\n"},
      {"raw data size", [](SectionBuilder& s) { s.setSize(0xFFFFFFFF); },
       "Error - Coff file 't.o' could not read raw data.\n"},
      {"line count", [](SectionBuilder& s) { s.setNLnno(60000); },
       "Error - Coff file 't.o' could not read line numbers.\n"},
      {"line pointer", [](SectionBuilder& s) { s.setLnnoPtr(0xFFFFFFF0); },
       "Error - Coff file 't.o' could not read line numbers.\n"},
      {"relocation count", [](SectionBuilder& s) { s.setNReloc(60000); },
       "Error - Coff file 't.o' could not read relocation info.\n"},
      {"relocation pointer", [](SectionBuilder& s) { s.setRelPtr(0xFFFFFFF8); },
       "Error - Coff file 't.o' could not read relocation info.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadResult result = readImage(smallObject(c.spoil).bytes());
    EXPECT_EQ(result.coff, nullptr);
    EXPECT_EQ(result.output, c.message);
  }
}

TEST_F(CoffRead, FileThatCannotBeOpened) {
  std::unique_ptr<Coff> coff;
  const std::string output =
      captureOutput([&] { coff = Coff::make(std::string("/nonexistent/dir/x.o")); });
  EXPECT_EQ(coff, nullptr);
  EXPECT_EQ(output, "Error - Could not open Coff file '/nonexistent/dir/x.o' for reading.\n");
  // The open failure counts as exactly one error.
  EXPECT_EQ(Message::errorCount(), 1);
}

TEST_F(CoffRead, ByNameReadsTheWholeObject) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("a.o"), smallObject().bytes());
  std::unique_ptr<Coff> coff;
  EXPECT_EQ(captureOutput([&] { coff = Coff::make(dir.file("a.o")); }), "");
  ASSERT_NE(coff, nullptr);
  EXPECT_EQ(coff->cName, dir.file("a.o"));
  EXPECT_EQ(val(coff->cFileHdr.f_timdat), 1000u);
  EXPECT_EQ(val(coff->cOptHdr.proc_type), 0x2550u);
  // Section numbers start at 1 and follow header order.
  EXPECT_EQ(coff->cScnNum, (std::map<std::int32_t, std::string>{{1, ".code"}, {2, ".udata"}}));
  EXPECT_EQ(coff->cRawData.at(".code").size(), 6u);
  // .udata has only a size, so it reads as 16 zero-filled bytes.
  EXPECT_EQ(coff->cRawData.at(".udata").size(), 16u);
  EXPECT_EQ(coff->cReloc.at(".code").size(), 2u);
  EXPECT_EQ(val(coff->cReloc.at(".code")[1].r_offset), -2);
  EXPECT_EQ(coff->cLineNum.at(".code").size(), 2u);
  // There is one kind per symbol-table entry: .file, its file aux, _main, its function aux, and
  // the long external. That makes five.
  EXPECT_EQ(coff->cAuxKind, (std::vector<AuxKind>{AuxNone, AuxFile, AuxNone, AuxFcn, AuxNone}));
  EXPECT_EQ(coff->cStringTbl, (CoffStringTable{{4, "main.c"}, {11, "a_long_external"}}));
  EXPECT_EQ(Coff::getName(coff->cSymTbl[1].file, coff->cStringTbl), "main.c");
  // size() equals the number of bytes in the written image.
  EXPECT_EQ(coff->size(), smallObject().bytes().size());
}

TEST_F(CoffRead, MemberAtAnOffsetOfAnOpenFile) {
  // The object starts 1234 bytes into the file and takes the name it is given, not the file's
  // name.
  const ReadResult result = readImage(smallObject().bytes(), "member.o", 1234);
  ASSERT_NE(result.coff, nullptr);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.coff->cName, "member.o");
  EXPECT_EQ(result.coff->cRawData.at(".code").data()[5], 6);
}

TEST_F(CoffRead, ShortForm) {
  ObjectBuilder obj;
  // Without an optional header, the reader reports one error but still returns the object. Its
  // optional header is then all zeros.
  obj.fileHeader().shortForm(0);
  obj.addString("abc");
  auto& code = obj.section(".code", 0x20);
  code.data({0, 0, 0, 0, 0, 0, 0, 0});
  // The line-0 record at 7 only sets the function index for the lines after it and is not kept.
  // Three records give two lines, each with l_fcnndx 7.
  code.shortLine(7, 0).shortLine(0x10, 12).shortLine(0x14, 13);
  code.reloc(2, 3, 0, 6);
  auto& data = obj.section(".data", 0x40);
  // This line comes before any function record in .data, so its function index is 0.
  data.data({9, 9}).shortLine(0x20, 5);
  obj.symbol(".file", 0, -2, 0, 103).auxFile("main.c");
  obj.symbol("_f", 0, code, 0x40, 2).auxFcn({});

  const ReadResult result = readImage(obj.bytes());
  ASSERT_NE(result.coff, nullptr);
  EXPECT_EQ(result.output, "Error - Coff file 't.o' missing optional file header.\n");
  EXPECT_EQ(Message::errorCount(), 1);
  const Coff& coff = *result.coff;
  EXPECT_EQ(coff.cScnNum, (std::map<std::int32_t, std::string>{{1, ".code"}, {2, ".data"}}));
  const auto& lines = coff.cLineNum.at(".code");
  ASSERT_EQ(lines.size(), 2u);
  for (const CoffLineNum& line : lines) {
    EXPECT_EQ(val(line.l_srcndx), 0u);
    EXPECT_EQ(val(line.l_flags), 1);
    EXPECT_EQ(val(line.l_fcnndx), 7u);
  }
  EXPECT_EQ(val(lines[0].l_lnno), 12);
  EXPECT_EQ(val(lines[0].l_paddr), 0x10u);
  EXPECT_EQ(val(lines[1].l_lnno), 13);
  // A line before any function record of its section belongs to function 0.
  ASSERT_EQ(coff.cLineNum.at(".data").size(), 1u);
  EXPECT_EQ(val(coff.cLineNum.at(".data")[0].l_fcnndx), 0u);
  const CoffReloc& reloc = coff.cReloc.at(".code").at(0);
  EXPECT_EQ(val(reloc.r_vaddr), 2u);
  EXPECT_EQ(val(reloc.r_symndx), 3u);
  EXPECT_EQ(val(reloc.r_offset), 0);
  EXPECT_EQ(val(reloc.r_type), 4);
  // The ".file" name moves to the string table after "abc".
  EXPECT_EQ(coff.cStringTbl, (CoffStringTable{{4, "abc"}, {8, "main.c"}}));
  // The .file aux now points at offset 8, which is 4 plus the 4 bytes of "abc" and its terminator.
  EXPECT_EQ(val(coff.cSymTbl[1].file.x_offset), 8u);
  EXPECT_EQ(val(coff.cSymTbl[1].file.x_incline), 0u);
  const CoffOptHdr zero{};
  EXPECT_EQ(std::memcmp(&coff.cOptHdr, &zero, sizeof zero), 0);
}

TEST_F(CoffRead, LongerHeaderIsPassedOver) {
  ObjectBuilder obj;
  // A 28-byte short-form header is skipped over, and the sections after it still read.
  obj.fileHeader().shortForm(28);
  obj.section(".code", 0x20).data({1, 2});
  const ReadResult result = readImage(obj.bytes());
  ASSERT_NE(result.coff, nullptr);
  EXPECT_EQ(result.output, "Error - Coff file 't.o' missing optional file header.\n");
  EXPECT_EQ(result.coff->cScnNum.at(1), ".code");
  EXPECT_EQ(result.coff->cRawData.at(".code").data()[1], 2);
}

TEST_F(CoffRead, StringTableScan) {
  ObjectBuilder empty;
  // A length of 4 covers only the length field itself, so the table holds no strings.
  empty.fileHeader().optionalHeader(0, 0, 0, 14, 8).setStringTableLength(4);
  const ReadResult none = readImage(empty.bytes());
  ASSERT_NE(none.coff, nullptr);
  EXPECT_TRUE(none.coff->cStringTbl.empty());

  ObjectBuilder cut;
  // The empty string after "abc" ends the scan, so "def" is never read.
  cut.fileHeader().optionalHeader(0, 0, 0, 14, 8).setStringBytes(std::string("abc\0\0def\0", 9));
  const ReadResult stopped = readImage(cut.bytes());
  ASSERT_NE(stopped.coff, nullptr);
  EXPECT_EQ(stopped.coff->cStringTbl, (CoffStringTable{{4, "abc"}}));

  ObjectBuilder unterminated;
  unterminated.fileHeader().optionalHeader(0, 0, 0, 14, 8);
  // A last string without a terminator is still taken. "ab" is at 4 and "cd" at 4 + 3 = 7.
  unterminated.setStringBytes(std::string("ab\0cd", 5));
  const ReadResult last = readImage(unterminated.bytes());
  ASSERT_NE(last.coff, nullptr);
  EXPECT_EQ(last.coff->cStringTbl, (CoffStringTable{{4, "ab"}, {7, "cd"}}));
}

TEST_F(CoffRead, EmptySectionReadsNoRelocations) {
  ObjectBuilder obj = smallObject();
  auto& empty = obj.section(".empty", 0x20);
  // A section of size 0 keeps its three relocations in its header. The reader reads no contents
  // and no relocations for it.
  empty.reloc(0, 0, 0, 4).reloc(0, 0, 0, 4).reloc(0, 0, 0, 4).setSize(0);
  const auto coff = readQuietly(obj.bytes());
  ASSERT_NE(coff, nullptr);
  EXPECT_FALSE(coff->cRawData.count(".empty"));
  EXPECT_FALSE(coff->cReloc.count(".empty"));
  EXPECT_EQ(val(coff->cScnHdr.at(".empty").s_nreloc), 3);
}

TEST_F(CoffRead, AuxEntriesAndTheirKinds) {
  ObjectBuilder obj;
  obj.fileHeader().optionalHeader(0, 0, 0, 14, 8);
  auto& code = obj.section(".code", 0x20);
  code.data({0, 0});
  // A function aux followed by a calls aux are told apart, one kind per entry.
  obj.symbol("_f", 0, code, 0x40, 2).auxFcn({}).auxCalls({.calleendx = 0});
  const auto coff = readQuietly(obj.bytes());
  ASSERT_NE(coff, nullptr);
  EXPECT_EQ(coff->cAuxKind, (std::vector<AuxKind>{AuxNone, AuxFcn, AuxCalls}));

  // Ten entries, entry 7 a function claiming three aux entries: 8 and 9 are
  // not taken.
  ObjectBuilder cut;
  cut.fileHeader().optionalHeader(0, 0, 0, 14, 8);
  for (int i = 0; i < 7; ++i) cut.symbol("_s" + std::to_string(i), 0, 0, 0, 2);
  // The eighth symbol claims three aux entries, but only two remain in the table. The reader keeps
  // 8 entries and drops the function's aux entries.
  cut.symbol("_f", 0, 0, 0x40, 2).auxFcn({}).auxCalls({}).setNumAux(3);
  ASSERT_EQ(cut.symbolTableEntries(), 10u);
  const auto truncated = readQuietly(cut.bytes());
  ASSERT_NE(truncated, nullptr);
  EXPECT_EQ(truncated->cSymTbl.size(), 8u);
  EXPECT_EQ(truncated->cAuxKind.size(), 8u);

  // A symbol whose aux entries have no kind: they are read as symbols.
  ObjectBuilder plain;
  plain.fileHeader().optionalHeader(0, 0, 0, 14, 8);
  // An aux entry of no known kind is kept as an entry of kind AuxNone.
  plain.symbol("_x", 0, 0, 4, 2).auxRaw(std::string(20, '\0'));
  const auto asSymbols = readQuietly(plain.bytes());
  ASSERT_NE(asSymbols, nullptr);
  EXPECT_EQ(asSymbols->cAuxKind, (std::vector<AuxKind>{AuxNone, AuxNone}));
}

TEST_F(CoffRead, TwoSectionsOfOneName) {
  ObjectBuilder obj;
  obj.fileHeader().optionalHeader(0, 0, 0, 14, 8);
  obj.section(".code", 0x20).data({1}).reloc(0, 0, 0, 1).line(0, 1, 0, 0, 0);
  // The second .code header replaces the first (paddr 0x40) and so does its contents, 2 bytes.
  // Relocations and lines from both sections join in file order.
  obj.section(".code", 0x20, 0x40).data({2, 2}).reloc(1, 0, 0, 2).line(0, 2, 0, 0, 0);
  obj.symbol("_s", 0, 1, 0, 2);
  const auto coff = readQuietly(obj.bytes());
  ASSERT_NE(coff, nullptr);
  EXPECT_EQ(coff->cScnNum, (std::map<std::int32_t, std::string>{{1, ".code"}, {2, ".code"}}));
  EXPECT_EQ(coff->cScnHdr.size(), 1u);
  EXPECT_EQ(val(coff->cScnHdr.at(".code").s_paddr), 0x40u);
  EXPECT_EQ(coff->cRawData.at(".code").size(), 2u);
  ASSERT_EQ(coff->cReloc.at(".code").size(), 2u);
  EXPECT_EQ(val(coff->cReloc.at(".code")[1].r_type), 2);
  EXPECT_EQ(val(coff->cLineNum.at(".code")[1].l_lnno), 2);
}

// The tables are keyed by name whatever order the headers stand in: records
// of two sections of one name join in file order, and the later header wins.
TEST_F(CoffRead, SectionsInAnyNameOrder) {
  ObjectBuilder obj;
  obj.fileHeader().optionalHeader(0, 0, 0, 14, 8);
  obj.section(".udata", 0x80).size(4);
  obj.section("z_code", 0x20, 0x10).data({1}).reloc(0, 0, 0, 1);
  obj.section("a_long_section_name", 0x20, 0x20).data({2, 2}).line(0, 7, 0, 0, 0);
  obj.section("z_code", 0x20, 0x30).data({3, 3, 3}).reloc(1, 0, 0, 2).reloc(2, 0, 0, 3);
  obj.section(".bss", 0x80).size(2);
  obj.symbol("_s", 0, 1, 0, 2);
  const auto coff = readQuietly(obj.bytes());
  ASSERT_NE(coff, nullptr);
  EXPECT_EQ(coff->cScnNum, (std::map<std::int32_t, std::string>{
                               {1, ".udata"}, {2, "z_code"}, {3, "a_long_section_name"},
                               {4, "z_code"}, {5, ".bss"}}));
  std::vector<std::string> names;
  for (const auto& [name, hdr] : coff->cScnHdr) names.push_back(name);
  // The header table is ordered by name, whatever order the headers stand in the file.
  EXPECT_EQ(names, (std::vector<std::string>{".bss", ".udata", "a_long_section_name", "z_code"}));
  EXPECT_EQ(val(coff->cScnHdr.at("z_code").s_paddr), 0x30u);
  // Four names have contents, including the zero-filled .udata and .bss. Only z_code has
  // relocations, and only a_long_section_name has lines.
  EXPECT_EQ(coff->cRawData.size(), 4u);
  EXPECT_EQ(coff->cRawData.at("z_code").size(), 3u);
  EXPECT_EQ(coff->cRawData.at(".udata").size(), 4u);
  ASSERT_EQ(coff->cReloc.size(), 1u);
  ASSERT_EQ(coff->cReloc.at("z_code").size(), 3u);
  // The three relocations of both z_code sections keep file order, with types 1, 2, 3.
  for (std::uint16_t k = 0; k < 3; ++k) EXPECT_EQ(val(coff->cReloc.at("z_code")[k].r_type), k + 1);
  ASSERT_EQ(coff->cLineNum.size(), 1u);
  EXPECT_EQ(val(coff->cLineNum.at("a_long_section_name").at(0).l_lnno), 7);
}

TEST_F(CoffRead, CutInsideTheSecondSectionsRawData) {
  ObjectBuilder obj;
  obj.fileHeader().optionalHeader(0, 0, 0, 14, 8);
  obj.section(".one", 0x20).data(std::string(10, 'a'));
  auto& two = obj.section(".two", 0x20);
  two.setSize(10);
  // The second section's contents start 5 bytes before the end of the file.
  two.setScnPtr(static_cast<std::uint32_t>(obj.bytes().size()) - 5);
  const ReadResult result = readImage(obj.bytes());
  EXPECT_EQ(result.coff, nullptr);
  EXPECT_EQ(result.output, "Error - Coff file 't.o' could not read raw data.\n");
}

// Sections that all point at the same bytes cannot make the object larger
// than its file; sections without file contents are bounded too.
TEST_F(CoffRead, HostileSizesAreRefused) {
  ObjectBuilder shared;
  shared.fileHeader().optionalHeader(0, 0, 0, 14, 8);
  // The second section points at the first one's 1000 bytes, so together they claim more raw data
  // than the file holds.
  shared.section(".one", 0x20).data(std::string(1000, 'a'));
  auto& two = shared.section(".two", 0x20);
  two.setSize(1000).setScnPtr(shared.layout().rawData);
  const ReadResult overlapping = readImage(shared.bytes());
  EXPECT_EQ(overlapping.coff, nullptr);
  EXPECT_EQ(overlapping.output, "Error - Coff file 't.o' could not read raw data.\n");

  ObjectBuilder huge;
  huge.fileHeader().optionalHeader(0, 0, 0, 14, 8);
  // A zero-filled size close to 4 GiB is refused, while 0x10000 bytes is accepted.
  huge.section(".udata", 0x80).size(0xFFFFFFF0);
  const ReadResult zeroFilled = readImage(huge.bytes());
  EXPECT_EQ(zeroFilled.coff, nullptr);
  EXPECT_EQ(zeroFilled.output, "Error - Coff file 't.o' could not read raw data.\n");

  ObjectBuilder normal;
  normal.fileHeader().optionalHeader(0, 0, 0, 14, 8);
  normal.section(".udata", 0x80).size(0x10000);
  const auto accepted = readQuietly(normal.bytes());
  ASSERT_NE(accepted, nullptr);
  EXPECT_EQ(accepted->cRawData.at(".udata").size(), 0x10000u);
}

// An object without symbols from older writers holds f_symptr 0: it reads
// with an empty string table.
TEST_F(CoffRead, NoSymbolsAndNoSymbolPointer) {
  ObjectBuilder obj;
  // A symbol pointer of 0 with no symbols must read as an empty symbol table and an empty string
  // table.
  obj.fileHeader().optionalHeader(0, 0, 0, 14, 8).setSymPtr(0);
  obj.section(".code", 0x20).data({1, 2});
  const auto coff = readQuietly(obj.bytes());
  ASSERT_NE(coff, nullptr);
  EXPECT_TRUE(coff->cSymTbl.empty());
  EXPECT_TRUE(coff->cStringTbl.empty());
}

}  // namespace

namespace {

// An empty ".file" name of the short form adds no string (an empty string
// would end the string table of the object once written and read again): it
// points at offset 0 and reads as the empty name, also after writing; the
// next ".file" keeps its own name.
TEST_F(CoffRead, ShortFormEmptyFileNameStaysEmpty) {
  ObjectBuilder obj;
  obj.fileHeader().shortForm(0);
  obj.section("a_long_section_name", 0x20).data({1});
  // The empty ".file" name stores no string, so the next string follows "a_long_section_name" at 4
  // + 20 = 24.
  obj.symbol(".file", 0, -2, 0, 103).auxFile("");
  obj.symbol(".file", 0, -2, 0, 103).auxFile("b.c");
  const ReadResult result = readImage(obj.bytes());
  ASSERT_NE(result.coff, nullptr);
  Coff coff = *result.coff;
  EXPECT_EQ(coff.cStringTbl, (CoffStringTable{{4, "a_long_section_name"}, {24, "b.c"}}));
  EXPECT_EQ(val(coff.cSymTbl[1].file.x_offset), 0u);
  EXPECT_EQ(val(coff.cSymTbl[3].file.x_offset), 24u);
  EXPECT_EQ(Coff::getName(coff.cSymTbl[1].file, coff.cStringTbl), "");
  EXPECT_EQ(Coff::getName(coff.cSymTbl[3].file, coff.cStringTbl), "b.c");
  // preWrite runs before writing. The object read back must match the original, with the empty
  // name still empty.
  coff.preWrite();
  const auto back = readQuietly(writtenBytes(coff));
  ASSERT_NE(back, nullptr);
  expectSameObject(coff, *back);
  EXPECT_EQ(Coff::getName(back->cSymTbl[1].file, back->cStringTbl), "");
}

// An object without symbols as the writer lays it out by the format's rule
// (f_nsyms 0, f_symptr 0): its string table follows the last part, in the
// full and the short form, whichever part comes last.
TEST_F(CoffRead, NoSymbolsStringTableAfterTheLastPart) {
  struct Case {
    const char* what;
    bool shortForm;
    bool relocs;
    bool lines;
  } cases[] = {
      {"data last", false, false, false},
      {"relocations last", false, true, false},
      {"line numbers last", false, true, true},
      {"short form, line numbers last", true, true, true},
      {"short form, data last", true, false, false},
  };
  // Each arrangement ends with a different part: data, relocations or line numbers. The string
  // table must be found after that part.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectBuilder obj;
    if (c.shortForm) {
      obj.fileHeader().shortForm(0);
    } else {
      obj.fileHeader().optionalHeader(0, 0, 0, 14, 8);
    }
    auto& code = obj.section("a_long_code_section", 0x20);
    code.data({1, 2, 3, 4});
    obj.section("a_long_udata_section", 0x80).size(8);
    if (c.relocs) code.reloc(0, 0, 0, 4);
    if (c.lines) code.line(0, 3, 0, 0, 0);
    obj.setSymPtr(0);
    const ReadResult result = readImage(obj.bytes());
    ASSERT_NE(result.coff, nullptr) << result.output;
    EXPECT_EQ(result.coff->cStringTbl,
              (CoffStringTable{{4, "a_long_code_section"}, {24, "a_long_udata_section"}}));
    EXPECT_EQ(result.coff->cScnNum.at(1), "a_long_code_section");
    EXPECT_EQ(result.coff->cScnNum.at(2), "a_long_udata_section");
  }
}

// Parts stored in another order: the string table follows the part that ends
// last.
TEST_F(CoffRead, NoSymbolsPartsInAnotherOrder) {
  ObjectBuilder obj;
  obj.fileHeader().optionalHeader(0, 0, 0, 14, 8);
  auto& code = obj.section("a_long_code_section", 0x20);
  code.data({1, 2, 3, 4}).reloc(0, 0, 0, 4);
  obj.setSymPtr(0);
  const ObjectLayout layout = obj.layout();
  // The data moves behind the relocation; the string table follows it.
  std::string image = obj.bytes();
  const std::string data = image.substr(layout.rawData, 4);
  const std::string reloc = image.substr(layout.relocations, 12);
  // The 4 data bytes and the 12-byte relocation swap places. The two header patches that follow
  // point the section at the new positions, so the relocation now ends last.
  image.replace(layout.rawData, 16, reloc + data);
  testsupport::patch32(image, layout.sections[0].header + 20, layout.rawData + 12);
  testsupport::patch32(image, layout.sections[0].header + 24, layout.rawData);
  const ReadResult result = readImage(image);
  ASSERT_NE(result.coff, nullptr) << result.output;
  EXPECT_EQ(result.coff->cScnNum.at(1), "a_long_code_section");
  EXPECT_EQ(result.coff->cRawData.at("a_long_code_section").size(), 4u);
}

// A directory is no object file: opening it fails as for a missing file.
TEST_F(CoffRead, DirectoryIsAnOpenFailure) {
  testsupport::TempDir dir;
  const std::string name = dir.file("x.o");
  // A directory carrying an object's name must give the same open message as a missing file.
  std::filesystem::create_directory(name);
  std::unique_ptr<Coff> coff;
  const std::string output = captureOutput([&] { coff = Coff::make(name); });
  EXPECT_EQ(coff, nullptr);
  EXPECT_EQ(output, "Error - Could not open Coff file '" + name + "' for reading.\n");
}

}  // namespace

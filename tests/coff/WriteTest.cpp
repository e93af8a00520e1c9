// Layout and writing: the positions of every part, the function line
// pointers, exact bytes against the test-side writer, read-back equality
// for both forms and every aux kind, and failing writes.
#include "CoffFile.h"
#include "CoffTestUtil.h"
#include "Message.h"
#include "ObjectBuilder.h"
#include "TestSupport.h"
#include "Trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace cofftest;
using testsupport::ObjectBuilder;

namespace {

// Each test starts from a reset message state, so the error count checked at the end of
// WriteByNameAndItsFailures counts only that test's errors.
class CoffWrite : public testing::Test {
 protected:
  void SetUp() override { Message::resetForTests(); }
};

// Builds a zeroed section header with the given flags and at most the first 8 characters of the
// name. A name of 8 characters has no NUL, and a longer one is cut, so a test that needs a long
// name patches the header itself.
CoffScnHdr header(const std::string& name, std::uint32_t flags) {
  CoffScnHdr hdr{};
  std::memcpy(hdr._s_name, name.data(), std::min<std::size_t>(name.size(), 8));
  hdr.s_flags = flags;
  return hdr;
}

// Registers the section under its number and under its name. It gets a raw data entry only when
// size is nonzero, so a size of 0 leaves no entry at all. relocs and lines add that many
// placeholder records to the section.
void addSection(Coff& coff, std::int32_t number, const std::string& name, std::uint32_t flags,
                std::uint32_t size, std::size_t relocs = 0, std::size_t lines = 0) {
  coff.cScnNum[number] = name;
  coff.cScnHdr[name] = header(name, flags);
  if (size > 0) coff.cRawData[name] = RawData(size);
  for (std::size_t i = 0; i < relocs; ++i) coff.cReloc[name].push_back(CoffReloc{0, 0, 0, 4});
  for (std::size_t i = 0; i < lines; ++i) coff.cLineNum[name].push_back(CoffLineNum{});
}

// The object of the layout example: a code section of 100 bytes with 3
// relocations and 4 line entries, a udata section of 16 bytes, 10 symbol
// entries and the strings "abcdefghij" and "k".
Coff layoutExample() {
  Coff coff;
  // The 20-byte file header and this 18-byte optional header put the section headers at 38, the
  // 0x26 of the trace.
  coff.cFileHdr.f_opthdr = 18;
  addSection(coff, 1, ".code", 0x20, 100, 3, 4);
  addSection(coff, 2, ".udata", 0x80, 16);
  for (int i = 0; i < 10; ++i) addEntry(coff, symbolEntry("s" + std::to_string(i), 0, 1, 0, 3));
  // String offsets count from the table's start, whose first 4 bytes hold its length. "abcdefghij"
  // with its NUL takes offsets 4 to 14, so "k" starts at 15, and the table is 4 + 11 + 2 = 17
  // bytes.
  coff.cStringTbl = {{4, "abcdefghij"}, {15, "k"}};
  return coff;
}

TEST_F(CoffWrite, LayoutOfTheExampleObject) {
  Coff coff = layoutExample();
  // The size comes from the parts alone, before any layout: 38 + 2×40 header bytes + 100 code
  // bytes (udata takes no file space) + 3×12 relocation bytes + 4×16 line bytes + 10×20 symbol
  // bytes + 17 string bytes = 535.
  EXPECT_EQ(coff.size(), 535u);
  coff.preWrite();
  const CoffScnHdr& code = coff.cScnHdr.at(".code");
  const CoffScnHdr& udata = coff.cScnHdr.at(".udata");
  EXPECT_EQ(val(coff.cFileHdr.f_magic), 0x1240);
  EXPECT_EQ(val(coff.cFileHdr.f_nscns), 2);
  // Parts run in file order: raw data at 38 + 80 = 118, relocations after the 100 code bytes at
  // 218, line entries after 36 relocation bytes at 254, and symbols after 64 line bytes at 318.
  EXPECT_EQ(val(coff.cFileHdr.f_symptr), 318u);
  EXPECT_EQ(val(coff.cFileHdr.f_nsyms), 10u);
  EXPECT_NE(val(coff.cFileHdr.f_timdat), 0u);
  EXPECT_EQ(val(code.s_size), 100u);
  EXPECT_EQ(val(code.s_scnptr), 118u);
  EXPECT_EQ(val(code.s_relptr), 218u);
  EXPECT_EQ(val(code.s_nreloc), 3);
  EXPECT_EQ(val(code.s_lnnoptr), 254u);
  EXPECT_EQ(val(code.s_nlnno), 4);
  EXPECT_EQ(val(udata.s_size), 16u);
  // The udata section keeps its size of 16 but gets no file position, so its raw data, relocation
  // and line pointers are all 0.
  EXPECT_EQ(val(udata.s_scnptr), 0u);
  EXPECT_EQ(val(udata.s_relptr), 0u);
  EXPECT_EQ(val(udata.s_lnnoptr), 0u);
  EXPECT_EQ(coff.size(), 535u);
  const std::string bytes = writtenBytes(coff);
  ASSERT_EQ(bytes.size(), 535u);
  std::uint32_t length = 0;
  // The string table's length word sits where the symbols end, 318 + 10×20 = 518, and the strings
  // follow it from 522.
  std::memcpy(&length, bytes.data() + 518, 4);
  EXPECT_EQ(length, 17u);
  EXPECT_EQ(bytes.substr(522), std::string("abcdefghij\0k\0", 13));
}

// The time stamp may differ between layouts, so it is copied across before the two objects are
// compared. Every other field must come out the same on a second preWrite.
TEST_F(CoffWrite, LayingOutTwiceChangesNothingButTheTime) {
  Coff coff = layoutExample();
  coff.preWrite();
  Coff again = coff;
  again.preWrite();
  again.cFileHdr.f_timdat = coff.cFileHdr.f_timdat;
  expectSameObject(coff, again);
}

TEST_F(CoffWrite, NoStringsNoSymbolsAndEmptyContents) {
  Coff coff;
  // Section .a has size 0, so it has no raw data entry, and below it gets a raw data pointer of 0.
  addSection(coff, 1, ".a", 0x20, 0, 0, 0);
  addSection(coff, 2, ".b", 0x20, 4);
  coff.preWrite();
  EXPECT_EQ(val(coff.cScnHdr.at(".a").s_size), 0u);
  EXPECT_EQ(val(coff.cScnHdr.at(".a").s_scnptr), 0u);
  // The layout counts the 18-byte optional header here too, so .b's 4 bytes start after 38 + 80
  // header bytes.
  EXPECT_EQ(val(coff.cScnHdr.at(".b").s_scnptr), 38u + 80u);
  EXPECT_EQ(val(coff.cFileHdr.f_nsyms), 0u);
  // Without symbols f_symptr still names where the symbol table would
  // start, so that the string table is found again.
  EXPECT_EQ(val(coff.cFileHdr.f_symptr), 122u);
  const std::string bytes = writtenBytes(coff);
  ASSERT_EQ(bytes.size(), 126u);
  // With no strings, the table is only its 4-byte length word holding 4. It starts at 118 + 4 =
  // 122 and ends the file at 126.
  EXPECT_EQ(bytes.substr(122), std::string("\x04\0\0\0", 4));
}

TEST_F(CoffWrite, ObjectWithoutSymbolsReadsBack) {
  Coff coff;
  coff.cName = "nosyms.o";
  addSection(coff, 1, ".a_long_section", 0x20, 4);
  // A name longer than 8 characters lives in the string table. Its first four header bytes are
  // zeroed and offset 4 names the string, replacing the first 8 characters that header() copied.
  coff.cScnHdr[".a_long_section"]._s_offset = 4;
  coff.cStringTbl[4] = ".a_long_section";
  std::memset(coff.cScnHdr[".a_long_section"]._s_name, 0, 4);
  coff.preWrite();
  // This round trip depends on f_symptr naming the string table's place even with no symbols;
  // without it the long section name could not be found on reading.
  const auto back = readQuietly(writtenBytes(coff), "nosyms.o");
  ASSERT_NE(back, nullptr);
  expectSameObject(coff, *back);
}

// A function symbol's first aux entry points at the last line entry of its
// section that starts a function and names the symbol.
TEST_F(CoffWrite, FunctionLinePointers) {
  Coff coff;
  // .code's line entries start after 38 + 80 header bytes, 100 raw bytes and 3×12 relocation
  // bytes, at 254.
  addSection(coff, 1, ".code", 0x20, 100, 3, 0);
  addSection(coff, 2, ".udata", 0x80, 16);
  auto& lines = coff.cLineNum[".code"];
  // All three entries name index 12, the symbol _f. The first and third start a function, so the
  // last of those, the third, gives _f its pointer: 254 + 2×16 = 286.
  lines = {CoffLineNum{0, 1, 0, 1, 12}, CoffLineNum{0, 2, 0, 0, 12}, CoffLineNum{0, 3, 0, 1, 12}};
  // Twelve plain symbols put _f at index 12 with its aux entry at 13, _g at 14 with aux 15, and _h
  // at 16 with aux 17.
  for (int i = 0; i < 12; ++i) addEntry(coff, symbolEntry("s" + std::to_string(i), 0, 1, 0, 3));
  addEntry(coff, symbolEntry("_f", 0, 1, 0x40, 2, 1));
  CoffSymEntry aux{};
  // The value 0x777 shows which aux entries the layout leaves untouched.
  aux.fcn.x_lnnoptr = 0x777;
  addEntry(coff, aux, AuxFcn);
  addEntry(coff, symbolEntry("_g", 0, 1, 0x40, 2, 1));
  addEntry(coff, aux, AuxFcn);
  addEntry(coff, symbolEntry("_h", 0, 0, 0x40, 2, 1));  // in no section
  addEntry(coff, aux, AuxFcn);
  coff.preWrite();
  EXPECT_EQ(val(coff.cScnHdr.at(".code").s_lnnoptr), 254u);
  EXPECT_EQ(val(coff.cSymTbl[13].fcn.x_lnnoptr), 286u);
  EXPECT_EQ(val(coff.cSymTbl[15].fcn.x_lnnoptr), 0x777u);  // no line names it
  EXPECT_EQ(val(coff.cSymTbl[17].fcn.x_lnnoptr), 0x777u);
  EXPECT_EQ(coff.cScnNum.size(), 2u);  // nothing added for section 0
}

TEST_F(CoffWrite, AuxEntriesBeforeAFunctionKeepTheIndex) {
  Coff coff;
  addSection(coff, 1, ".code", 0x20, 4, 0, 0);
  coff.cLineNum[".code"] = {CoffLineNum{0, 1, 0, 0, 4}, CoffLineNum{0, 2, 0, 1, 4}};
  CoffSymEntry aux{};
  addEntry(coff, symbolEntry(".file", 0, -2, 0, 103, 1));
  addEntry(coff, aux, AuxFile);
  addEntry(coff, symbolEntry(".code", 0, 1, 0, 3, 1));
  addEntry(coff, aux, AuxScn);
  // Aux entries take table slots: .file 0, its aux 1, .code 2, its aux 3. So _f is index 4, which
  // the second line entry names while starting a function.
  addEntry(coff, symbolEntry("_f", 0, 1, 0x40, 2, 1));
  addEntry(coff, aux, AuxFcn);
  coff.preWrite();
  // With one section, 38 + 40 header bytes and 4 raw bytes put the line entries at 82. The second
  // entry, at 82 + 16 = 98, is the one _f's aux entry gets.
  EXPECT_EQ(val(coff.cScnHdr.at(".code").s_lnnoptr), 38u + 40u + 4u);
  EXPECT_EQ(val(coff.cSymTbl[5].fcn.x_lnnoptr), 38u + 40u + 4u + 16u);
}

TEST_F(CoffWrite, SymbolWithoutAuxKindLeavesTheFunctionBehindItASymbol) {
  // "x" claims one aux entry but has no aux kind: "_f" behind it is a
  // symbol, as the reader takes it, and its line pointer is set.
  Coff coff;
  addSection(coff, 1, ".code", 0x20, 4, 0, 0);
  // The only line entry starts a function and names index 1, where _f sits once x is counted
  // without an aux entry behind it.
  coff.cLineNum[".code"] = {CoffLineNum{0, 1, 0, 1, 1}};
  addEntry(coff, symbolEntry("x", 0, 1, 0, 2, 1));
  CoffSymEntry aux{};
  addEntry(coff, symbolEntry("_f", 0, 1, 0x40, 2, 1));
  addEntry(coff, aux, AuxFcn);
  coff.preWrite();
  EXPECT_EQ(val(coff.cScnHdr.at(".code").s_lnnoptr), 38u + 40u + 4u);
  // cSymTbl[2] is _f's aux entry, and it receives the first line entry's position, 82.
  EXPECT_EQ(val(coff.cSymTbl[2].fcn.x_lnnoptr), 38u + 40u + 4u);
}

TEST_F(CoffWrite, TracesOfTheLayout) {
  Coff coff = layoutExample();
  // Tracing is switched on by function name and off again afterwards, so the tests that follow
  // print nothing.
  Trace::set("Coff::preWrite", 1);
  Trace::set("Coff::size", 1);
  const std::string output = captureOutput([&] { coff.preWrite(); coff.size(); });
  Trace::set("Coff::preWrite", 0);
  Trace::set("Coff::size", 0);
  EXPECT_EQ(output,
            "\nCoff::preWrite\n"
            "secHdrStart=0x00000026, secHdrLength=0x00000050\n"
            "rawDataStart=0x00000076, rawDataLength=0x00000064\n"
            "relocStart=0x000000da, relocLength=0x00000024\n"
            "lineStart=0x000000fe, lineLength=0x00000040\n"
            "symbolStart=0x0000013e, symbolLength=0x000000c8\n"
            "stringStart=0x00000206, stringLength=0x00000011\n"
            "scnNum=1, secName=.code\nraw data: size=0x00000064, ptr=0x00000076\n"
            "reloc: num=3, ptr=0x000000da\nline: num=4, ptr=0x000000fe\n"
            "scnNum=2, secName=.udata\nraw data: size=0x00000010, ptr=0x000000da\n"
            "reloc: num=0, ptr=0x000000fe\nline: num=0, ptr=0x0000013e\n"
            "\nCoff::size\n"
            "secHdrStart=0x00000026, secHdrLength=0x00000050\n"
            "rawDataStart=0x00000076, rawDataLength=0x00000064\n"
            "relocStart=0x000000da, relocLength=0x00000024\n"
            "lineStart=0x000000fe, lineLength=0x00000040\n"
            "symbolStart=0x0000013e, symbolLength=0x000000c8\n"
            "stringStart=0x00000206, stringLength=0x00000011\n"
            "fileLength=0x00000217\n");
}

// One object with an aux entry of every kind.
ObjectBuilder everyAuxKind(bool shortForm) {
  // Table indices, counting aux entries: .file 0, .code 2, _tag 4, .eos 6, _main 8 with three aux
  // entries up to 11, _array 12, .bf 14, .ef 16, _var 18, _bits 20 and the long-named external 22.
  // That gives the 23 aux kinds checked on reading.
  ObjectBuilder obj;
  obj.fileHeader(0x1240, 0x10, 123456);
  if (shortForm) {
    obj.shortForm(0);
  } else {
    obj.optionalHeader(0x5678, 44200, 0x2550, 14, 8);
  }
  auto& code = obj.section(".code", 0x20, 0x100);
  auto& data = obj.section("a_long_data_section", 0x40, 0x20);
  auto& udata = obj.section(".udata", 0x80, 0x40);
  udata.size(32);
  data.data({1, 2, 3});
  code.data({1, 2, 3, 4, 5, 6, 7, 8});
  obj.symbol(".file", 0, -2, 0, 103).auxFile("main.c", 0, 0);
  obj.symbol(".code", 0x100, code, 0, 3).auxScn({.scnlen = 8, .nreloc = 2, .nlinno = 2});
  obj.symbol("_tag", 0, -2, 8, 10).auxTag({.size = 4, .endndx = 8});
  obj.symbol(".eos", 4, -2, 0, 102).auxEos({.tagndx = 4, .size = 4});
  auto& fcn = obj.symbol("_main", 0x100, code, 0x40, 2);
  fcn.auxFcn({.size = 8, .lnnoptr = {}, .endndx = 20, .actscnum = 2}).auxCalls({.calleendx = 0xFFFFFFFF})
      .auxCalls({.calleendx = 3, .isInterrupt = 1});
  obj.symbol("_array", 0, data, 0x60, 2).auxArr({.size = 6, .dimen = {3, 0, 0, 0}});
  obj.symbol(".bf", 0x100, code, 0, 101).auxBobf({.lnno = 12, .endndx = 19});
  obj.symbol(".ef", 0x104, code, 0, 101).auxEobf({.lnno = 14});
  obj.symbol("_var", 0, udata, 8, 2).auxVar({.tagndx = 4, .size = 4});
  obj.symbol("_bits", 0, -2, 4, 18).auxField({.size = 3});
  obj.symbol("an_external_with_a_long_name", 0, code, 0, 2);
  // The relocations and line entries refer to _main by its table index, 8, looked up once every
  // symbol is in place.
  const uint32_t file = obj.indexOf(".file");
  const uint32_t main = obj.indexOf("_main");
  if (shortForm) {
    code.reloc(0, main, 0, 4).reloc(2, main, 0, 4);
    code.shortLine(main, 0).shortLine(0x100, 12).shortLine(0x104, 14);
  } else {
    code.reloc(0, main, 0, 4).reloc(2, main, -2, 7);
    code.line(file, 12, 0x100, 1, main).line(file, 14, 0x104, 0, main);
  }
  return obj;
}

TEST_F(CoffWrite, FullFormWithEveryAuxKindReadsBackEqualAndByteExact) {
  const ObjectBuilder fixture = everyAuxKind(false);
  const std::string image = fixture.bytes();
  const auto coff = readQuietly(image);
  ASSERT_NE(coff, nullptr);
  // cAuxKind holds one kind per table entry, with AuxNone for each symbol, so it also shows where
  // every symbol sits.
  EXPECT_EQ(coff->cAuxKind,
            (std::vector<AuxKind>{AuxNone, AuxFile, AuxNone, AuxScn, AuxNone, AuxTag, AuxNone,
                                  AuxEos, AuxNone, AuxFcn, AuxCalls, AuxCalls, AuxNone, AuxArr,
                                  AuxNone, AuxBobf, AuxNone, AuxEobf, AuxNone, AuxVar, AuxNone,
                                  AuxField, AuxNone}));
  // verify must both pass and print nothing on this object.
  EXPECT_TRUE(captureOutput([&] { EXPECT_TRUE(coff->verify()); }).empty());
  EXPECT_EQ(coff->size(), image.size());
  // Written as read: the same bytes as the test-side writer's.
  EXPECT_EQ(writtenBytes(*coff), image);
  // Laid out anew: the same again, time stamp aside.
  Coff laidOut = *coff;
  laidOut.preWrite();
  laidOut.cFileHdr.f_timdat = coff->cFileHdr.f_timdat;
  // Equal bytes here mean preWrite places every part and fills every pointer exactly where the
  // test-side writer did.
  EXPECT_EQ(writtenBytes(laidOut), image);
  const auto back = readQuietly(writtenBytes(laidOut));
  ASSERT_NE(back, nullptr);
  expectSameObject(*coff, *back);
}

TEST_F(CoffWrite, ShortFormWithEveryAuxKindReadsBackEqual) {
  const ReadResult first = readImage(everyAuxKind(true).bytes());
  ASSERT_NE(first.coff, nullptr);
  // The short form is reported with an error message, yet an object still comes back.
  EXPECT_EQ(first.output, "Error - Coff file 't.o' missing optional file header.\n");
  Coff coff = *first.coff;
  // Once read, the short form's long section name is found in the string table at offset 4.
  EXPECT_EQ(coff.cStringTbl.at(4), "a_long_data_section");
  coff.preWrite();
  // Laid out, it carries the optional header and says so.
  EXPECT_EQ(val(coff.cFileHdr.f_opthdr), 18);
  const std::string bytes = writtenBytes(coff);
  EXPECT_EQ(bytes.size(), coff.size());
  const auto back = readQuietly(bytes);
  ASSERT_NE(back, nullptr);
  expectSameObject(coff, *back);
  // The .file aux entry's name is reached through the string table.
  EXPECT_EQ(Coff::getName(back->cSymTbl[1].file, back->cStringTbl), "main.c");
  // The second line entry read back names _main by its index, 8.
  EXPECT_EQ(val(back->cLineNum.at(".code").at(1).l_fcnndx), 8u);
}

TEST_F(CoffWrite, WriteByNameAndItsFailures) {
  testsupport::TempDir dir;
  Coff coff = layoutExample();
  coff.cName = dir.file("out.o");
  coff.preWrite();
  // A successful write leaves on disk exactly the bytes writtenBytes gives for the object.
  EXPECT_TRUE(coff.write());
  EXPECT_EQ(testsupport::readFile(dir.file("out.o")), writtenBytes(coff));

  coff.cName = dir.file("missing/out.o");
  bool written = true;
  // A missing directory fails at opening, with its own message.
  EXPECT_EQ(captureOutput([&] { written = coff.write(); }),
            "Error - Could not open Coff file '" + dir.file("missing/out.o") + "' for writing.\n");
  EXPECT_FALSE(written);

  // A device that takes no bytes: the failure is reported, not success.
  coff.cName = "/dev/full";
  written = true;
  EXPECT_EQ(captureOutput([&] { written = coff.write(); }),
            "Error - Coff file '/dev/full' could not be written.\n");
  EXPECT_FALSE(written);

  // With 100000 raw bytes the failure shows while the raw data is written, so the message differs
  // from the small object's.
  Coff big = layoutExample();
  big.cName = "/dev/full";
  big.cRawData[".code"] = RawData(100000);
  big.preWrite();
  EXPECT_EQ(captureOutput([&] { written = big.write(); }),
            "Error - Coff file '/dev/full' could not write raw data.\n");
  EXPECT_FALSE(written);
  // Three failed writes count as three errors, since SetUp reset the counter.
  EXPECT_EQ(Message::errorCount(), 3);
}

// The section count and a section's relocation and line-number counts are
// 16-bit fields: an object with more is refused whole, and no file is
// created; at the limit it is written.
TEST_F(CoffWrite, CountsBeyondTheirFieldsAreRefused) {
  struct Case {
    const char* title;
    std::int32_t sections;
    std::size_t relocs;
    std::size_t lines;
    std::string message;  // empty: written
  };
  const Case cases[] = {
      {"65535 sections", 65535, 0, 0, ""},
      {"65536 sections", 65536, 0, 0,
       "has 65536 sections, but an object file holds at most 65535."},
      {"65535 relocations and line numbers", 1, 65535, 65535, ""},
      {"65536 relocations", 1, 65536, 0,
       "has 65536 relocations in section 's00001', but a section holds at most 65535."},
      {"65536 line numbers", 1, 0, 65536,
       "has 65536 line numbers in section 's00001', but a section holds at most 65535."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    testsupport::TempDir dir;
    Coff coff;
    coff.cName = dir.file("out.o");
    for (std::int32_t k = 1; k <= c.sections; ++k) {
      // Names in number order: each goes in at the end of the name-sorted tables.
      char name[8];
      // Five digits cover 65536, so "s65536" with its NUL takes 7 bytes and fits the buffer. Zero
      // padding keeps name order equal to number order.
      std::snprintf(name, sizeof name, "s%05d", k);
      // Only section 1 carries the relocations and line entries, so the messages name s00001.
      addSection(coff, k, name, STYP_CODE, 2, k == 1 ? c.relocs : 0, k == 1 ? c.lines : 0);
    }
    coff.preWrite();
    bool written = false;
    const std::string output = captureOutput([&] { written = coff.write(); });
    if (c.message.empty()) {
      EXPECT_TRUE(written) << output;
      // Written files are read back to show that counts of exactly 65535 survive.
      const std::unique_ptr<Coff> back = Coff::make(coff.cName);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->cScnHdr.size(), static_cast<std::size_t>(c.sections));
      EXPECT_EQ(back->cScnHdr.at("s00001").s_nreloc, c.relocs);
      EXPECT_EQ(back->cScnHdr.at("s00001").s_nlnno, c.lines);
    } else {
      EXPECT_FALSE(written);
      EXPECT_EQ(output, "Error - Coff file '" + coff.cName + "' " + c.message + "\n");
      EXPECT_FALSE(testsupport::fileExists(coff.cName));
    }
  }
}

TEST_F(CoffWrite, SameObjectSameBytes) {
  const auto a = readQuietly(everyAuxKind(false).bytes());
  const auto b = readQuietly(everyAuxKind(false).bytes());
  ASSERT_TRUE(a && b);
  // Neither object is laid out again, so the time stamp comes from the image. Two reads of the
  // same image must therefore write identical bytes.
  EXPECT_EQ(writtenBytes(*a), writtenBytes(*b));
}

}  // namespace

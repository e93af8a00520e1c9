// The object in memory: names of sections and symbols, removing a section,
// copies and the debug dump.
#include "CoffFile.h"
#include "CoffTestUtil.h"
#include "Message.h"
#include "TextStream.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <ctime>
#include <sstream>

using namespace cofftest;

namespace {

// Copies exactly `length` bytes into the name field and leaves the rest of the header zero. This
// lets a test build names that fill the field with no NUL, or that hold bytes after one.
CoffScnHdr namedHeader(const char* bytes, std::size_t length) {
  CoffScnHdr hdr{};
  std::memcpy(hdr._s_name, bytes, length);
  return hdr;
}

// An eight-byte name with no terminator must come back as exactly eight characters. A shorter name
// must stop at its first NUL, so the trailing 'x' in ".code\0x" is dropped.
TEST(CoffNames, InlineNameOfEightCharactersHasNoNul) {
  CoffScnHdr hdr = namedHeader("abcdefgh", 8);
  hdr.s_paddr = 0x41414141;  // would show if the name ran on
  EXPECT_EQ(Coff::getName(hdr, {}), "abcdefgh");
  EXPECT_EQ(Coff::getName(namedHeader(".code\0x", 7), {}), ".code");
}

TEST(CoffNames, NamesFromTheStringTable) {
  // The table is keyed by offset, so a lookup names an entry by its exact starting offset.
  const CoffStringTable strings{{4, "a_long_symbol"}, {18, "main.c"}};
  // The empty inline name leaves the name bytes zero. With `_n_offset` then set, the name is
  // expected to come from the string table entry at offset 4.
  CoffSymbol sym = symbolEntry("", 0, 1, 0, 2).sym;
  sym._n_offset = 4;
  EXPECT_EQ(Coff::getName(sym, strings), "a_long_symbol");
  CoffScnHdr hdr{};
  hdr._s_offset = 4;
  EXPECT_EQ(Coff::getName(hdr, strings), "a_long_symbol");
  CoffAuxFile aux{};
  aux.x_offset = 18;
  EXPECT_EQ(Coff::getName(aux, strings), "main.c");
}

// Runs the statement in a child whose standard output goes to standard
// error, so that the death test sees the message.
#define EXPECT_FATAL_MESSAGE(statement, text) \
  EXPECT_EXIT((dup2(2, 1), statement), testing::ExitedWithCode(1), text)

TEST(CoffNamesDeathTest, MissingStringsAreFatal) {
  const CoffStringTable strings{{4, "a_long_symbol"}};
  CoffSymbol sym = symbolEntry("", 0, 1, 0, 2).sym;
  // Offset 5 falls inside "a_long_symbol", which covers offsets 4 to 17, but no entry starts
  // there. A lookup must match an entry's exact offset, so this one is fatal.
  sym._n_offset = 5;
  EXPECT_FATAL_MESSAGE(Coff::getName(sym, strings),
                       "^Error - Unable to find symbol name in string table\\.\nErrors    : 1\n");
  CoffScnHdr hdr{};
  hdr._s_offset = 0;
  EXPECT_FATAL_MESSAGE(Coff::getName(hdr, strings),
                       "Error - Unable to find section name in string table\\.");
  CoffAuxFile aux{};
  aux.x_offset = 9;
  EXPECT_FATAL_MESSAGE(Coff::getName(aux, strings),
                       "Error - Unable to find aux_file name in string table\\.");
  // "twelve_chars" is longer than eight characters, so it needs a string table entry, and none
  // holds it.
  EXPECT_FATAL_MESSAGE(Coff::setName(sym, strings, "twelve_chars"),
                       "Error - Could not find symbol name 'twelve_chars' in string table\\.");
  EXPECT_FATAL_MESSAGE(Coff::setName(hdr, strings, "twelve_chars"),
                       "Error - Could not find section name 'twelve_chars' in string table\\.");
}

TEST(CoffNames, SetNameInlineOrByFirstOffset) {
  // "ninechars" appears at both offset 4 and offset 40, so the test can check which offset
  // `setName` picks.
  const CoffStringTable strings{{4, "ninechars"}, {14, "other"}, {40, "ninechars"}};
  CoffSymbol sym = symbolEntry("xxxxxxxx", 0, 1, 0, 2).sym;
  Coff::setName(sym, strings, "abcdefgh");
  EXPECT_EQ(std::string(sym._n_name, 8), "abcdefgh");
  Coff::setName(sym, strings, "ab");
  // The six NUL bytes show that the leftover "cdefgh" from the previous name is cleared, not kept.
  EXPECT_EQ(std::string(sym._n_name, 8), std::string("ab\0\0\0\0\0\0", 8));
  // Nine characters do not fit inline. The test expects a zero `_n_zeroes` and the first matching
  // offset, 4 rather than 40.
  Coff::setName(sym, strings, "ninechars");
  EXPECT_EQ(val(sym._n_zeroes), 0u);
  EXPECT_EQ(val(sym._n_offset), 4u);
  CoffScnHdr hdr = namedHeader("xxxxxxxx", 8);
  Coff::setName(hdr, strings, "ninechars");
  EXPECT_EQ(val(hdr._s_zeroes), 0u);
  EXPECT_EQ(val(hdr._s_offset), 4u);
}

// Two sections, .code (number 1) and .data (number 2), each with contents,
// a relocation and a line; the section symbols and a function.
Coff twoSectionObject() {
  Coff coff;
  coff.cName = "two.o";
  for (const auto& [number, name] : std::map<int, std::string>{{1, ".code"}, {2, ".data"}}) {
    CoffScnHdr hdr = namedHeader(name.data(), name.size());
    // 0x20 marks .code and 0x40 marks .data, so the dump test can tell which section's block it
    // matched.
    hdr.s_flags = number == 1 ? 0x20 : 0x40;
    coff.cScnNum[number] = name;
    coff.cScnHdr[name] = hdr;
    // The first content byte is the section number, which gives .code the bytes 01 AA. The copy
    // test and the dump test both rely on these values.
    const std::uint8_t bytes[2] = {std::uint8_t(number), 0xAA};
    coff.cRawData[name] = RawData(2, bytes);
    coff.cReloc[name].push_back(CoffReloc{0, 0, 0, 4});
    coff.cLineNum[name].push_back(CoffLineNum{0, 10, 0, 1, 0});
  }
  // Index 0 is the section symbol of .code: section 1, storage class 3, and one aux entry. Index 1
  // is that aux entry. Index 2 is .data, and index 3 is a second symbol named .code, with class 2.
  addEntry(coff, symbolEntry(".code", 0, 1, 0, 3, 1));
  CoffSymEntry aux{};
  aux.scn.x_scnlen = 2;
  addEntry(coff, aux, AuxScn);
  addEntry(coff, symbolEntry(".data", 0, 2, 0, 3));
  addEntry(coff, symbolEntry(".code", 0, 1, 0, 2));
  return coff;
}

TEST(CoffRemoveSection, RemovesTheSectionAndMarksItsSymbol) {
  Coff coff = twoSectionObject();
  coff.removeSection(".code");
  // .data keeps the number 2; removing a section does not renumber the others.
  EXPECT_EQ(coff.cScnNum, (std::map<std::int32_t, std::string>{{2, ".data"}}));
  EXPECT_FALSE(coff.cScnHdr.count(".code"));
  EXPECT_FALSE(coff.cRawData.count(".code"));
  EXPECT_FALSE(coff.cReloc.count(".code"));
  EXPECT_FALSE(coff.cLineNum.count(".code"));
  // Only the first symbol whose name matches is marked, with section number -3.
  EXPECT_EQ(val(coff.cSymTbl[0].sym.n_scnum), -3);
  EXPECT_EQ(val(coff.cSymTbl[1].scn.x_scnlen), 2u);  // the aux entry stays
  EXPECT_EQ(val(coff.cSymTbl[3].sym.n_scnum), 1);    // only the first symbol of the name
  EXPECT_EQ(val(coff.cSymTbl[2].sym.n_scnum), 2);
}

TEST(CoffRemoveSection, AnUnknownNameStillMarksASymbolOfThatName) {
  Coff coff = twoSectionObject();
  // This symbol lands at index 4, after the four entries of `twoSectionObject`.
  addEntry(coff, symbolEntry("_main", 0, 1, 0x40, 2));
  // No section has this name, so every section table keeps both entries. Only the symbol of that
  // name is marked.
  coff.removeSection("_main");
  EXPECT_EQ(coff.cScnNum.size(), 2u);
  EXPECT_EQ(coff.cScnHdr.size(), 2u);
  EXPECT_EQ(val(coff.cSymTbl[4].sym.n_scnum), -3);

  Coff unchanged = twoSectionObject();
  Coff again = unchanged;
  again.removeSection("nothing");
  expectSameObject(unchanged, again);
}

TEST(CoffObject, CopiesAreIndependent) {
  const Coff source = twoSectionObject();
  Coff copy = source;
  copy.removeSection(".data");
  // Writing through the copy's raw data must not reach `source`, so the contents are not shared
  // between copies.
  copy.cRawData[".code"].data()[0] = 0x55;
  EXPECT_EQ(source.cScnNum.size(), 2u);
  EXPECT_EQ(source.cRawData.at(".code").data()[0], 1);
  Coff assigned;
  assigned = source;
  expectSameObject(source, assigned);
  const Coff& self = assigned;
  // Assigning the object to itself through a reference must leave it equal to `source`.
  assigned = self;
  expectSameObject(source, assigned);
}

TEST(CoffObject, PrintOfAnEmptyObject) {
  // With the time zone set to UTC, a zero `f_timdat` prints as the epoch in the fixed `ctime`
  // layout shown below.
  setenv("TZ", "UTC", 1);
  tzset();
  Coff coff;
  TextStream out;
  coff.print(out);
  EXPECT_EQ(out.str(),
            "CoffFile: \n\n"
            "File Header: \nf_magic=0\nf_nscns=0\nf_timdat=0 (Thu Jan  1 00:00:00 1970) \n"
            "f_symptr=0x00000000\nf_nsyms=0\nf_opthdr=0\nf_flags=0x0000\n\n"
            "Optional Header: \nmagic=0\nvstamp=0\nproc_type=0x00000000\nrom_width_bits=0\n"
            "ram_width_bits=0\n\n"
            "Symbol Table: \nString Table: \n");
}

TEST(CoffObject, PrintOfSectionsSymbolsAndStrings) {
  Coff coff = twoSectionObject();
  coff.cStringTbl[4] = "a_long_name";
  // Number 3 names a section that has no header.
  coff.cScnNum[3] = "missing";  // a number without a header prints a zero header
  TextStream out;
  coff.print(out);
  const std::string text = out.str();
  // This fragment is the tail of the .code block, identified by its flags 0x20. After the flags
  // come its line, its relocation, and its contents printed as hex, "01aa".
  EXPECT_NE(text.find("s_flags=0x00000020\n\nLine Number: l_srcndx=0, l_lnno=10, "
                      "l_paddr=0x00000000, l_flags=0x0001, l_fcnndx=0\n\nRelocation: "
                      "r_vaddr=0x00000000, r_symndx=0, r_offset=0, r_type=4\n\nRaw Data: \n0"
                      "1aa\n\n\n"),
            std::string::npos)
      << text;
  // The header printed for number 3 is all zero.
  EXPECT_NE(text.find("Section Header: \n_s_offset=0\n"), std::string::npos);
  // The symbol at index 0 declares one aux entry. The next index prints as an Aux Scn record, as
  // its `cAuxKind` says.
  EXPECT_NE(text.find("Symbol Table: \nIndex[0]= Symbol: _n_name=.code, n_value=0x00000000, "
                      "n_scnum=1, n_type=0x00000000, n_sclass=3, n_numaux=1\n"
                      "Index[1]= Aux Scn: x_scnlen=2, x_nreloc=0, x_nlinno=0\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n\nString Table: \nOffset[4]= a_long_name\n\n"), std::string::npos);
  EXPECT_EQ(coff.cScnHdr.size(), 2u);  // printing adds nothing
}

}  // namespace

// The consistency check: each of its checks, their messages and order.
#include "CoffFile.h"
#include "CoffTestUtil.h"
#include "Message.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace cofftest;

namespace {

// SetUp resets Message so the errorCount checks count only this test's messages.
class CoffVerify : public testing::Test {
 protected:
  void SetUp() override { Message::resetForTests(); }

  // Sections 1 and 2, ten symbol entries.
  static Coff consistent() {
    // Each section is entered both by number in cScnNum and by name in cScnHdr; verify compares
    // the sizes of the two maps.
    Coff coff;
    coff.cName = "v.o";
    for (const auto& [number, name] : std::map<int, std::string>{{1, ".a"}, {2, ".b"}}) {
      CoffScnHdr hdr{};
      std::memcpy(hdr._s_name, name.data(), name.size());
      coff.cScnNum[number] = name;
      coff.cScnHdr[name] = hdr;
    }
    // Ten plain entries in section 1, so valid symbol indices run from 0 to 9.
    for (int i = 0; i < 10; ++i) addEntry(coff, symbolEntry("s", 0, 1, 0, 2));
    return coff;
  }

  // result starts opposite to expected, so the EXPECT_EQ fails unless verify actually ran and
  // returned the expected value. The captured output is returned for exact comparison.
  static std::string check(const Coff& coff, bool expected) {
    bool result = !expected;
    const std::string output = captureOutput([&] { result = coff.verify(); });
    EXPECT_EQ(result, expected);
    return output;
  }
};

TEST_F(CoffVerify, EmptyAndConsistentObjectsPass) {
  EXPECT_EQ(check(Coff(), true), "");
  Coff coff = consistent();
  // Index 9 is the last valid symbol index.
  coff.cReloc[".a"] = {CoffReloc{0, 9, 0, 4}};
  coff.cReloc[".b"];  // an empty list gets no message
  // Entries 0 to 5 receive -3 through 2: the special values -3 to 0 and the two existing sections
  // are all accepted.
  for (std::int16_t scnum : {-3, -2, -1, 0, 1, 2}) coff.cSymTbl[scnum + 3].sym.n_scnum = scnum;
  EXPECT_EQ(check(coff, true), "");
  EXPECT_EQ(Message::errorCount(), 0);
}

TEST_F(CoffVerify, SectionNumbersOfSymbolsOnly) {
  Coff coff = consistent();
  // -4 lies below the accepted range and 3 names no section. Messages appear in entry order.
  coff.cSymTbl[2].sym.n_scnum = -4;
  coff.cSymTbl[5].sym.n_scnum = 3;
  // An aux entry's bytes 12-13 are no section number.
  coff.cSymTbl[6].sym.n_scnum = 77;
  // Marking entry 6 as an aux entry makes its n_scnum bytes be ignored.
  coff.cAuxKind[6] = AuxScn;
  EXPECT_EQ(check(coff, false),
            "Error - Coff file 'v.o' symbol[2] has an invalid n_scnum.\n"
            "Error - Coff file 'v.o' symbol[5] has an invalid n_scnum.\n");
}

TEST_F(CoffVerify, NameOffsets) {
  Coff coff = consistent();
  // The string table is keyed by offset, so only offset 4 is valid. The section index in the
  // message is its position among cScnHdr's names, where .b comes second.
  coff.cStringTbl[4] = "a_long_name";
  std::memset(coff.cSymTbl[0].sym._n_name, 0, 8);
  coff.cSymTbl[0].sym._n_offset = 4;  // fine
  std::memset(coff.cSymTbl[1].sym._n_name, 0, 8);  // offset 0: no string has it
  CoffScnHdr& b = coff.cScnHdr[".b"];
  std::memset(b._s_name, 0, 8);
  b._s_offset = 5;
  EXPECT_EQ(check(coff, false),
            "Error - Coff file 'v.o' symbol[1] has an invalid n_offset.\n"
            "Error - Coff file 'v.o' section[1] has an invalid s_offset.\n");
}

TEST_F(CoffVerify, SectionsOfAnEmptyNameByNumber) {
  // Name fields that begin with a NUL byte but hold no string offset.
  Coff coff = consistent();
  CoffScnHdr hdr{};
  hdr._s_name[1] = 'n';
  coff.cScnHdr[""] = hdr;
  coff.cScnNum[3] = "";
  coff.cScnNum[4] = "";
  coff.cScnHdr[".c"] = CoffScnHdr{};
  std::memcpy(coff.cScnHdr[".c"]._s_name, ".c", 2);
  coff.cScnNum[5] = ".c";
  // Numbers 3 and 4 each report the empty name. Then cScnHdr has 4 names against 5 numbers, so the
  // size message follows.
  EXPECT_EQ(check(coff, false),
            "Error - Coff file 'v.o' section number 3 has an empty name.\n"
            "Error - Coff file 'v.o' section number 4 has an empty name.\n"
            "Error - Coff file 'v.o', cScnHdr.size() != cScnNum.size() . \n");
}

TEST_F(CoffVerify, RelocationSymbolIndices) {
  Coff coff = consistent();
  // 10 equals the symbol count and 0xFFFFFFFF is far past it. The message index is the position
  // within the section's list.
  coff.cReloc[".a"] = {CoffReloc{0, 9, 0, 4}, CoffReloc{0, 10, 0, 4}, CoffReloc{0, 0xFFFFFFFF, 0, 4}};
  EXPECT_EQ(check(coff, false),
            "Error - Coff file 'v.o', section '.a' reloc[1] has an invalid r_symndx.\n"
            "Error - Coff file 'v.o', section '.a' reloc[2] has an invalid r_symndx.\n");

  Coff empty = consistent();
  empty.cSymTbl.clear();
  empty.cAuxKind.clear();
  empty.cReloc[".a"] = {CoffReloc{0, 5, 0, 4}, CoffReloc{0, 6, 0, 4}};
  empty.cReloc[".b"];
  empty.cLineNum[".a"] = {CoffLineNum{9, 1, 0, 0, 9}};
  // Only this single message appears: the out-of-range line-number indices for .a are not reported
  // once the table is empty.
  EXPECT_EQ(check(empty, false),
            "Error - Coff file 'v.o' has relocation entries but an empty symbol table.\n");
}

TEST_F(CoffVerify, IndicesInAuxEntries) {
  Coff coff = consistent();
  struct Case {
    std::size_t entry;
    AuxKind kind;
    std::size_t field;  // byte offset of the index
  };
  // Each row writes 10, one past the last symbol, at the byte offset where that aux kind keeps its
  // index.
  const Case bad[] = {{1, AuxTag, 12}, {2, AuxEos, 0}, {3, AuxArr, 0}, {4, AuxBobf, 12},
                      {5, AuxVar, 0}, {6, AuxCalls, 0}};
  for (const Case& c : bad) {
    coff.cAuxKind[c.entry] = c.kind;
    const std::uint32_t ten = 10;
    std::memcpy(coff.cSymTbl[c.entry].bytes + c.field, &ten, 4);
  }
  // An entry with two bad indices still yields one message.
  coff.cAuxKind[7] = AuxFcn;  // both indices bad: one message
  coff.cSymTbl[7].fcn.x_tagndx = 10;
  coff.cSymTbl[7].fcn.x_endndx = 11;
  coff.cAuxKind[8] = AuxCalls;  // a call through a pointer
  coff.cSymTbl[8].calls.x_calleendx = 0xFFFFFFFF;
  coff.cAuxKind[9] = AuxEobf;  // x_srcndx is no index
  coff.cSymTbl[9].eobf.x_srcndx = 1000;
  EXPECT_EQ(check(coff, false),
            "Error - Coff file 'v.o' symbol[1] has an invalid index.\n"
            "Error - Coff file 'v.o' symbol[2] has an invalid index.\n"
            "Error - Coff file 'v.o' symbol[3] has an invalid index.\n"
            "Error - Coff file 'v.o' symbol[4] has an invalid index.\n"
            "Error - Coff file 'v.o' symbol[5] has an invalid index.\n"
            "Error - Coff file 'v.o' symbol[6] has an invalid index.\n"
            "Error - Coff file 'v.o' symbol[7] has an invalid index.\n");
}

TEST_F(CoffVerify, LineNumberIndicesAndTheSizeMessageLast) {
  Coff coff = consistent();
  // The first line entry is within range. The second entry's bad l_srcndx and l_fcnndx each get
  // their own message, and .c has no number, so the size message comes after all others.
  coff.cLineNum[".b"] = {CoffLineNum{0, 1, 0, 0, 9}, CoffLineNum{10, 1, 0, 0, 12}};
  CoffScnHdr c{};
  c._s_name[0] = 'c';
  coff.cScnHdr[".c"] = c;
  coff.cSymTbl[0].sym.n_scnum = 9;
  EXPECT_EQ(check(coff, false),
            "Error - Coff file 'v.o' symbol[0] has an invalid n_scnum.\n"
            "Error - Coff file 'v.o', section '.b' line[1] has an invalid l_srcndx.\n"
            "Error - Coff file 'v.o', section '.b' line[1] has an invalid l_fcnndx.\n"
            "Error - Coff file 'v.o', cScnHdr.size() != cScnNum.size() . \n");
  EXPECT_EQ(Message::errorCount(), 4);
}

}  // namespace

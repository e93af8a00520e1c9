// The record vocabulary: section kinds and attributes, symbol predicates, the
// aux-kind rule and the printers.
#include "CoffRecords.h"
#include "CoffFile.h"
#include "CoffTestUtil.h"
#include "TextStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using cofftest::symbolEntry;
using cofftest::val;

namespace {

// Starts from a zero-initialised header and sets only s_flags, so every kind and attribute
// predicate sees nothing but the bits under test.
CoffScnHdr headerWithFlags(std::uint32_t flags) {
  CoffScnHdr hdr{};
  hdr.s_flags = flags;
  return hdr;
}

// One table row: a raw s_flags word, the scnType it must map to, and the expected results of the
// five attribute predicates in the order they are checked below.
struct FlagCase {
  std::uint32_t flags;
  CoffScnType type;
  bool udata, abs, shared, overlay, access;
};

// The rows pin down the precedence of the kind bits. 0x60 carries both the 0x20 and 0x40 bits and
// still counts as code. In 0x40C0 the kind (idata) and the udata and overlay attributes are read
// independently of one another. A word of 0 yields unknown with no attributes.
TEST(CoffRecords, SectionKindsAndAttributes) {
  const FlagCase cases[] = {
      {0x20, Coff::code, false, false, false, false, false},
      {0x60, Coff::code, false, false, false, false, false},
      {0x40, Coff::idata, false, false, false, false, false},
      {0x80, Coff::udata, true, false, false, false, false},
      {0x100, Coff::romdata, false, false, false, false, false},
      {0x10000, Coff::actrec, false, false, false, false, false},
      {0x1000, Coff::unknown, false, true, false, false, false},
      {0x8000, Coff::unknown, false, false, false, false, true},
      {0x2000, Coff::unknown, false, false, true, false, false},
      {0x40C0, Coff::idata, true, false, false, true, false},
      {0, Coff::unknown, false, false, false, false, false},
  };
  for (const FlagCase& c : cases) {
    const CoffScnHdr hdr = headerWithFlags(c.flags);
    // Tags any failing expectation with the flags value of its row, since all rows share these
    // assertions.
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(scnType(hdr), c.type);
    EXPECT_EQ(isScnUData(hdr), c.udata);
    EXPECT_EQ(isScnAbs(hdr), c.abs);
    EXPECT_EQ(isScnShared(hdr), c.shared);
    EXPECT_EQ(isScnOverlay(hdr), c.overlay);
    EXPECT_EQ(isScnAccess(hdr), c.access);
  }
}

// The earlier 0x4020 bits must disappear. udata with the next two arguments true gives 0x80 |
// 0x1000 | 0x2000 = 0x3080, the bits the table reads as abs and shared. actrec with only the last
// argument true gives 0x10000 | 0x8000 = 0x18000, where 0x8000 is the access bit. Passing unknown
// with no attributes clears the word to 0.
TEST(CoffRecords, SetScnFlagsReplacesEveryBit) {
  CoffScnHdr hdr = headerWithFlags(0x4020);
  setScnFlags(hdr, Coff::udata, true, true, false);
  EXPECT_EQ(val(hdr.s_flags), 0x3080u);
  setScnFlags(hdr, Coff::actrec, false, false, true);
  EXPECT_EQ(val(hdr.s_flags), 0x18000u);
  setScnFlags(hdr, Coff::unknown, false, false, false);
  EXPECT_EQ(val(hdr.s_flags), 0u);
}

// A name field is either an inline 8-byte name or a zero leading word followed by a string-table
// offset.
TEST(CoffRecords, NameFieldForms) {
  CoffScnHdr hdr{};
  std::memcpy(hdr._s_name, ".code", 5);
  EXPECT_FALSE(isScnNameInStringTbl(hdr));
  // Zeroing the leading word and setting an offset switches the same header into the string-table
  // form.
  hdr._s_zeroes = 0;
  hdr._s_offset = 4;
  EXPECT_TRUE(isScnNameInStringTbl(hdr));
  CoffSymbol sym = symbolEntry("", 0, 0, 0, 2).sym;
  EXPECT_TRUE(isSymNameInStringTbl(sym));
  // A single non-zero byte among the first four is enough to turn the name back into an inline
  // name.
  sym._n_name[3] = 'x';
  EXPECT_FALSE(isSymNameInStringTbl(sym));
}

// Across the rows, section number 0 with class 2 is an undefined extern, positive numbers with
// class 2 are defined, and negative numbers are neither. Relocatable holds for every
// positive-section row except class 103.
TEST(CoffRecords, SymbolPredicates) {
  struct Case {
    std::int16_t scnum;
    std::int8_t sclass;
    bool definedExtern, undefinedExtern, relocatable;
  };
  const Case cases[] = {
      {1, 2, true, false, true},    {0, 2, false, true, false},  {-3, 2, false, false, false},
      {-1, 2, false, false, false}, {2, 3, false, false, true},  {2, 6, false, false, true},
      {2, 100, false, false, true}, {2, 101, false, false, true}, {2, 103, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scnum << "/" << int(c.sclass));
    const CoffSymbol sym = symbolEntry("s", 0, c.scnum, 0, c.sclass).sym;
    EXPECT_EQ(isDefinedExtern(sym), c.definedExtern);
    EXPECT_EQ(isUndefinedExtern(sym), c.undefinedExtern);
    EXPECT_EQ(isRelocatable(sym), c.relocatable);
  }
  // The function test sees type 0x40 and rejects 0x20. The array test also accepts the high bits
  // in 0x60000000.
  EXPECT_TRUE(isFunction(symbolEntry("f", 0, 1, 0x40, 2).sym));
  EXPECT_FALSE(isFunction(symbolEntry("f", 0, 1, 0x20, 2).sym));
  EXPECT_TRUE(hasArrayType(symbolEntry("a", 0, 1, 0x60000000, 2).sym));
  EXPECT_TRUE(isTag(symbolEntry("t", 0, 0, 0, 15).sym));
  EXPECT_TRUE(isField(symbolEntry("f", 0, 0, 0, 18).sym));
  EXPECT_TRUE(isAggregate(symbolEntry("v", 0, 0, 9, 2).sym));
  // A section symbol is accepted either by class 109 alone or by class 3 with a dotted name. The
  // same dotted name under class 2 is rejected.
  EXPECT_TRUE(isSectionSym(symbolEntry("x", 0, 1, 0, 109).sym));
  EXPECT_TRUE(isSectionSym(symbolEntry(".data", 0, 1, 0, 3).sym));
  EXPECT_FALSE(isSectionSym(symbolEntry(".data", 0, 1, 0, 2).sym));
  // l_flags 3 must count as a function start and 2 must not.
  CoffLineNum line{};
  line.l_flags = 3;
  EXPECT_TRUE(isLineFcnStart(line));
  line.l_flags = 2;
  EXPECT_FALSE(isLineFcnStart(line));
}

// With numaux 0 even .file gets AuxNone. A function type beats the .bf name, and an array type
// beats a structure base type (0x68). Type 8 or 10 under class 2 gives AuxVar, while type 4 gives
// nothing.
TEST(CoffRecords, AuxKindOfFollowsTheRulesInOrder) {
  struct Case {
    const char* name;
    std::int8_t sclass;
    std::uint32_t type;
    std::uint8_t numaux;
    AuxKind kind;
  };
  const Case cases[] = {
      {".file", 103, 0, 0, AuxNone},
      {".file", 103, 0, 1, AuxFile},
      {"_eos", 102, 0, 1, AuxEos},
      {"_f", 2, 0x40, 1, AuxFcn},
      {"_a", 2, 0x60, 1, AuxArr},
      {"_a", 2, 0x60000000, 1, AuxArr},
      {"_f", 2, 0x48, 1, AuxFcn},
      {"_a", 2, 0x68, 1, AuxArr},  // an array of structures
      {"_b", 18, 0, 1, AuxField},
      {".bf", 101, 0, 1, AuxBobf},
      {".bf", 2, 0x40, 1, AuxFcn},  // a function named .bf
      {".ef", 101, 0, 1, AuxEobf},
      {".bb", 100, 0, 1, AuxBobf},
      {".eb", 100, 0, 1, AuxEobf},
      {"_tag", 10, 8, 1, AuxTag},
      {"_u", 12, 0, 1, AuxTag},
      {"_e", 15, 0, 1, AuxTag},
      {"_s", 2, 8, 1, AuxVar},
      {"_s", 2, 10, 1, AuxVar},
      {".text", 3, 0, 1, AuxScn},
      {"text", 109, 0, 1, AuxScn},
      {"text", 3, 0, 1, AuxNone},
      {"_x", 2, 4, 1, AuxNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " class " << int(c.sclass) << " type " << c.type);
    // Every symbol lies in section 1 with value 0, so only name, type, class and numaux vary from
    // row to row.
    EXPECT_EQ(auxKindOf(symbolEntry(c.name, 0, 1, c.type, c.sclass, c.numaux).sym), c.kind);
  }
  // A section symbol whose name stands in the string table: no dot is seen.
  CoffSymbol longName = symbolEntry("", 0, 1, 0, 3, 1).sym;
  // With a string-table offset in the name field, the dotted name is not visible, so class 3 alone
  // does not make a section aux entry.
  longName._n_offset = 4;
  EXPECT_EQ(auxKindOf(longName), AuxNone);
}

// Bytes 8 and 9 (0xFE, 0xFF) form r_offset, and val must read it as a signed 16-bit value, giving
// -2. Bytes 10 and 11 give r_type 4.
TEST(CoffRecords, RelocOffsetIsSigned) {
  CoffReloc reloc{};
  const std::uint8_t bytes[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 4, 0};
  std::memcpy(&reloc, bytes, sizeof bytes);
  EXPECT_EQ(val(reloc.r_offset), -2);
  EXPECT_EQ(val(reloc.r_type), 4);
}

// The expected strings fix the formatting: addresses, values and types as 8-digit hex, and counts
// and indices in signed decimal.
TEST(CoffRecords, Printers) {
  TextStream out;
  CoffSymbol sym = symbolEntry("abcdefgh", 0x1234, -2, 0x40, 2, 1).sym;
  // Assigns n_value directly so the printed 0x00001234 depends only on the field itself.
  sym.n_value = 0x1234;
  printSymbol(out, sym);
  EXPECT_EQ(out.str(),
            "Symbol: _n_name=abcdefgh, n_value=0x00001234, n_scnum=-2, n_type=0x00000040, "
            "n_sclass=2, n_numaux=1\n");

  out.clear();
  printReloc(out, CoffReloc{0x10, 3, -2, 4});
  EXPECT_EQ(out.str(), "Relocation: r_vaddr=0x00000010, r_symndx=3, r_offset=-2, r_type=4\n");

  out.clear();
  // l_flags prints as 4-digit hex, unlike the 8-digit address fields.
  printLineNum(out, CoffLineNum{1, 12, 0x100, 1, 7});
  EXPECT_EQ(out.str(),
            "Line Number: l_srcndx=1, l_lnno=12, l_paddr=0x00000100, l_flags=0x0001, l_fcnndx=7\n");

  out.clear();
  CoffScnHdr hdr{};
  // A full 8-byte name with no terminating NUL must still print as exactly those eight characters.
  std::memcpy(hdr._s_name, "12345678", 8);
  hdr.s_paddr = 0x100;
  hdr.s_size = 2;
  hdr.s_nreloc = 1;
  hdr.s_flags = 0x20;
  printScnHdr(out, hdr);
  EXPECT_EQ(out.str(),
            "Section Header: \n_s_name=12345678\ns_paddr=0x00000100\ns_vaddr=0x00000000\n"
            "s_size=0x00000002\ns_scnptr=0x00000000\ns_relptr=0x00000000\ns_lnnoptr=0x00000000\n"
            "s_nreloc=1\ns_nlnno=0\ns_flags=0x00000020\n");

  out.clear();
  CoffSymEntry fcn{};
  fcn.fcn.x_tagndx = 1;
  fcn.fcn.x_size = 2;
  fcn.fcn.x_lnnoptr = 0x11E;
  fcn.fcn.x_endndx = 9;
  fcn.fcn.x_actscnum = -1;
  printSymEntry(out, fcn, AuxFcn);
  EXPECT_EQ(out.str(),
            "Aux Fcn: x_tagndx=1 (unused?), x_size=2 (unused?), x_lnnoptr=0x0000011e, "
            "x_endndx=9, x_actscnum=-1\n");

  out.clear();
  CoffSymEntry file{};
  file.file.x_offset = 4;
  file.file.x_incline = 3;
  file.file.x_flags = 0x81;
  printSymEntry(out, file, AuxFile);
  EXPECT_EQ(out.str(), "Aux File: x_offset=4, x_incline=3, x_flags=0x81\n");

  out.clear();
  // An l_lnno of 0 prints only l_symndx. A non-zero l_lnno prints the same first field as l_paddr,
  // followed by l_lnno.
  printGnuLineNum(out, CoffGnuLineNum{7, 0});
  printGnuLineNum(out, CoffGnuLineNum{0x10, 12});
  EXPECT_EQ(out.str(),
            "Gnu Line Number: \nl_symndx=7\nGnu Line Number: \nl_paddr=0x00000010\nl_lnno=12\n");

  out.clear();
  CoffOptHdr opt{};
  opt.magic = 0x5678;
  opt.vstamp = 44200;
  opt.proc_type = 0x2550;
  opt.rom_width_bits = 14;
  opt.ram_width_bits = 8;
  // magic prints in decimal (0x5678 = 22136), while proc_type stays in hex.
  printOptHdr(out, opt);
  EXPECT_EQ(out.str(),
            "Optional Header: \nmagic=22136\nvstamp=44200\nproc_type=0x00002550\n"
            "rom_width_bits=14\nram_width_bits=8\n");
}

}  // namespace

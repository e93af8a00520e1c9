// Output section numbers and the output symbol table.
#include <gtest/gtest.h>

#include "OutputTestSupport.h"
#include "Parser.h"
#include "Trace.h"

using namespace outputtest;
using testsupport::AuxCalls;
using testsupport::AuxFcn;

namespace {

// Used as n_type of _main and _lib, and of arr; with these values the output reads the symbols'
// first aux entries as function and array entries.
constexpr std::uint32_t kFunction = 0x40;  // first derived type 2
constexpr std::uint32_t kArray = 0x60;     // first derived type 3

// Numbers the names from 1 in list order. The map's size is read before the insertion, so
// numbered({"main", "vars"}) gives {1: "main", 2: "vars"}.
std::map<std::int32_t, std::string> numbered(std::initializer_list<const char*> names) {
  std::map<std::int32_t, std::string> result;
  for (const char* name : names) result[static_cast<std::int32_t>(result.size()) + 1] = name;
  return result;
}

// The example link: a first input with main (code), vars (idata) and buf
// (udata), an input without sections, and a second input with vars again
// and lib (code).
void addNumberingInputs(OutputLink& link) {
  ObjectBuilder first;
  first.section("main", 0x20).data({1, 0});
  first.section("vars", 0x40).data({1});
  first.section("buf", 0x80).size(4);
  // An input with no sections takes no section number.
  ObjectBuilder empty;
  ObjectBuilder second;
  // vars appears again in the second input but keeps the number it got from the first.
  second.section("vars", 0x40).data({2});
  second.section("lib", 0x20).data({3, 0});
  link.addInput(first, "first.o");
  link.addInput(empty, "empty.o");
  link.addInput(second, "second.o");
  link.section("main", Coff::code, 2);
  // An idata section; outside absolute mode its vars_i image is numbered right after it.
  link.section("vars", Coff::idata, 2);
  link.section("buf", Coff::udata, 4);
  link.section("lib", Coff::code, 2);
}

// One configuration of the numbering: whether a stack is given, whether .cinit is stripped,
// whether absolute mode is on, and the expected number-to-name map.
struct NumberingCase {
  const char* title;
  bool stack;
  bool stripCinit;
  bool absolute;
  std::map<std::int32_t, std::string> expected;
};

// Input sections take numbers in first-appearance order, and each idata image follows its section.
// .cinit and .stack come last, and each is left out when stripped or not given. Absolute mode
// drops images, .cinit and .stack even when a stack is given.
TEST(OutputSectionNumbers, InputOrderImagesCinitAndStack) {
  const NumberingCase cases[] = {
      {"images follow their data, then .cinit and .stack", true, false, false,
       numbered({"main", "vars", "vars_i", "buf", "lib", ".cinit", ".stack"})},
      {"no STACK statement: no .stack", false, false, false,
       numbered({"main", "vars", "vars_i", "buf", "lib", ".cinit"})},
      {".cinit named by /strip-section", true, true, false,
       numbered({"main", "vars", "vars_i", "buf", "lib", ".stack"})},
      {"absolute mode: the inputs' sections only", true, false, true,
       numbered({"main", "vars", "buf", "lib"})},
  };
  for (const NumberingCase& c : cases) {
    SCOPED_TRACE(c.title);
    // Each case gets a fresh link of the default family, so one case's stack or strip setting
    // cannot reach the next.
    OutputLink link;
    addNumberingInputs(link);
    link.c.cStackGiven = c.stack;
    if (c.stripCinit) link.cLinker.addStripSection(".cinit");
    absoluteMode = c.absolute;
    std::string error;
    EXPECT_TRUE(link.cLinker.buildOutputScnNum(error));
    EXPECT_EQ(link.c.cOutput.cScnNum, c.expected);
    // A successful numbering leaves the error text empty as well as returning true.
    EXPECT_EQ(error, "");
  }
}

// The numbering only reads the tables: after it there are still four rows with four types and four
// sizes. No memory entry appears, since nothing was placed.
TEST(OutputSectionNumbers, LookUpsAddNothingToTheSectionTables) {
  OutputLink link;
  addNumberingInputs(link);
  std::string error;
  link.cLinker.buildOutputScnNum(error);
  using Column = LinkerTestAccess::SectionColumn;
  EXPECT_EQ(link.c.cSections.rowCount(), 4u);
  EXPECT_EQ(link.c.sectionNames(Column::type).size(), 4u);
  EXPECT_EQ(link.c.sectionNames(Column::size).size(), 4u);
  EXPECT_TRUE(link.c.sectionNames(Column::memory).empty());
}

// Two inputs whose symbols cover every rule: section numbers translated or
// kept, the first aux entry's indices shifted by the file's base, further aux
// entries copied as they are.
struct SymbolLink {
  OutputLink link;
  Coff* first = nullptr;
  Coff* second = nullptr;

  SymbolLink() {
    ObjectBuilder a;
    auto& code = a.section(".code", 0x20);
    code.data({0, 0});
    a.section("vars", 0x40).data({1});
    auto& buf = a.section("buf", 0x80);
    buf.size(2);
    a.symbol(".file", 0, -2, 0, 103).auxFile("a.c");
    a.symbol("_main", 0x10, code, kFunction, 2).auxFcn({.tagndx = 0, .endndx = 7});
    // _buf lies in a's third section, buf; its section number becomes 4 in the output, because
    // vars_i takes 3.
    a.symbol("_buf", 0x20, buf, 0, 2);
    // A section number of 0 (undefined) or -1 (absolute) is kept as it is.
    a.symbol("ext", 0, 0, 0, 2);
    a.symbol("abs", 5, -1, 0, 3);
    ObjectBuilder b;
    auto& lib = b.section("lib", 0x20);
    lib.data({0, 0});
    auto& bbuf = b.section("buf", 0x80);
    bbuf.size(2);
    b.symbol("_lib", 0x30, lib, kFunction, 2)
        .auxFcn({.tagndx = 0, .endndx = 3})
        .auxCalls({.calleendx = 5});
    b.symbol("_b", 0x21, bbuf, 0, 2);
    first = &link.addInput(a, "a.o");
    second = &link.addInput(b, "b.o");
    link.section(".code", Coff::code, 2);
    link.section("vars", Coff::idata, 1);
    link.section("buf", Coff::udata, 4);
    link.section("lib", Coff::code, 2);
  }

  void build() {
    std::string error;
    ASSERT_TRUE(link.cLinker.buildOutputScnNum(error));
    ASSERT_TRUE(link.cLinker.buildOutputSymbolTbl(error));
  }
};

// Defined symbols follow all input symbols, sorted by name in byte order, so "Alpha" comes before
// the lower-case names. Each is absolute (-1) with type, class and aux count 0.
TEST(OutputSymbolTable, InputsThenDefinedSymbols) {
  SymbolLink s;
  s.link.cLinker.defineSymbol("zeta", 5);
  s.link.cLinker.defineSymbol("Alpha", 0x10);
  s.link.cLinker.defineSymbol("longsymbolname", 0x20);
  // The string-table merge has entered the long /z name.
  s.link.c.cOutput.cStringTbl[4] = "longsymbolname";
  s.build();

  const Coff& out = s.link.c.cOutput;
  // 14 = 7 from a, 4 from b and 3 defined symbols.
  ASSERT_EQ(out.cSymTbl.size(), 14u);
  const std::vector<AuxKind> kinds = {AuxNone, AuxFile, AuxNone, AuxFcn, AuxNone, AuxNone,
                                      AuxNone, AuxNone, AuxFcn,  AuxCalls, AuxNone, AuxNone,
                                      AuxNone, AuxNone};
  EXPECT_EQ(out.cAuxKind, kinds);
  struct Row {
    std::size_t index;
    const char* name;
    std::uint32_t value;
    std::int16_t scnum;
  };
  // Output numbers: .code 1, vars 2, vars_i 3, buf 4, lib 5, .cinit 6.
  const Row rows[] = {{0, ".file", 0, -2}, {2, "_main", 0x10, 1}, {4, "_buf", 0x20, 4},
                      {5, "ext", 0, 0},    {6, "abs", 5, -1},     {7, "_lib", 0x30, 5},
                      {10, "_b", 0x21, 4}, {11, "Alpha", 0x10, -1},
                      {12, "longsymbolname", 0x20, -1},             {13, "zeta", 5, -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CoffSymbol& sym = out.cSymTbl[row.index].sym;
    EXPECT_EQ(Coff::getName(sym, out.cStringTbl), row.name);
    EXPECT_EQ(field(sym.n_value), row.value);
    EXPECT_EQ(field(sym.n_scnum), row.scnum);
  }
  // Names longer than the eight-byte inline COFF field are stored as zeroes plus an offset into
  // the string table. Offset 4 is where the string table holds the name.
  EXPECT_EQ(field(out.cSymTbl[12].sym._n_zeroes), 0u);
  EXPECT_EQ(field(out.cSymTbl[12].sym._n_offset), 4u);
  for (std::size_t defined : {11u, 12u, 13u}) {
    EXPECT_EQ(field(out.cSymTbl[defined].sym.n_type), 0u);
    EXPECT_EQ(field(out.cSymTbl[defined].sym.n_sclass), 0);
    EXPECT_EQ(field(out.cSymTbl[defined].sym.n_numaux), 0);
  }
  // First input: base 0, nothing moves; second input: base 7.
  EXPECT_EQ(field(out.cSymTbl[3].fcn.x_tagndx), 0u);
  EXPECT_EQ(field(out.cSymTbl[3].fcn.x_endndx), 7u);
  EXPECT_EQ(field(out.cSymTbl[8].fcn.x_tagndx), 7u);
  EXPECT_EQ(field(out.cSymTbl[8].fcn.x_endndx), 10u);
  EXPECT_EQ(field(out.cSymTbl[9].calls.x_calleendx), 5u);
  // The inputs stay in link order, and each input's base is the running count of entries before
  // it.
  ASSERT_EQ(s.link.c.cCoff.size(), 2u);
  EXPECT_EQ(s.link.c.cCoff.front().get(), s.first);
  EXPECT_EQ(s.link.c.cFileSymBase, (std::vector<std::int32_t>{0, 7}));
}

// Strip removes every symbol, including those defined on the command line, and records no
// per-input bases.
TEST(OutputSymbolTable, StripLeavesNoSymbolsEvenOfSlashZ) {
  SymbolLink s;
  s.link.cLinker.defineSymbol("zeta", 5);
  std::string error;
  ASSERT_TRUE(s.link.cLinker.setStrip(true, error));
  s.build();
  EXPECT_TRUE(s.link.c.cOutput.cSymTbl.empty());
  EXPECT_TRUE(s.link.c.cOutput.cAuxKind.empty());
  EXPECT_TRUE(s.link.c.cFileSymBase.empty());
}

// a's two plain symbols make b's base 2. Each of b's symbols takes two entries (the trailing
// numbers are b's own indices), so its aux entry sits at base + index + 1. The 16 entries are 2 +
// 7 × 2.
TEST(OutputSymbolTable, FirstAuxIndicesShiftedByKind) {
  OutputLink link;
  ObjectBuilder a;
  a.symbol("pad", 0, -1, 0, 3);
  a.symbol("pad2", 0, -1, 0, 3);
  ObjectBuilder b;
  b.symbol("tag", 0, -2, 8, 10).auxTag({.size = 2, .endndx = 1});                  // 0
  b.symbol("eos", 0, -2, 0, 102).auxEos({.tagndx = 2, .size = 2});                // 2
  b.symbol("arr", 0, -1, kArray, 3).auxArr({.tagndx = 3});                         // 4
  b.symbol(".bf", 0, -1, 0, 101).auxBobf({.srcndx = 9, .lnno = 4, .endndx = 4});   // 6
  b.symbol(".ef", 0, -1, 0, 101).auxEobf({.srcndx = 9, .lnno = 5});                // 8
  b.symbol("var", 0, -1, 8, 3).auxVar({.tagndx = 5, .size = 2});                  // 10
  b.symbol(".sect", 0, -1, 0, 109).auxScn({.scnlen = 6});                          // 12
  link.addInput(a, "a.o");
  link.addInput(b, "b.o");
  std::string error;
  // With no sections the numbering is empty; it still runs first, as the symbol table step
  // expects.
  ASSERT_TRUE(link.cLinker.buildOutputScnNum(error));
  ASSERT_TRUE(link.cLinker.buildOutputSymbolTbl(error));
  const Coff& out = link.c.cOutput;
  ASSERT_EQ(out.cSymTbl.size(), 16u);
  const std::size_t base = 2;
  EXPECT_EQ(out.cAuxKind[base + 1], AuxTag);
  // In each kind of aux entry only the fields that index the symbol table grow by the base: tag
  // endndx, eos, arr and var tagndx, and bobf endndx.
  EXPECT_EQ(field(out.cSymTbl[base + 1].tag.x_endndx), 1u + base);
  EXPECT_EQ(out.cAuxKind[base + 3], AuxEos);
  EXPECT_EQ(field(out.cSymTbl[base + 3].eos.x_tagndx), 2u + base);
  EXPECT_EQ(out.cAuxKind[base + 5], AuxArr);
  EXPECT_EQ(field(out.cSymTbl[base + 5].arr.x_tagndx), 3u + base);
  EXPECT_EQ(out.cAuxKind[base + 7], AuxBobf);
  EXPECT_EQ(field(out.cSymTbl[base + 7].bobf.x_endndx), 4u + base);
  EXPECT_EQ(field(out.cSymTbl[base + 7].bobf.x_srcndx), 9u);  // not an index shifted here
  EXPECT_EQ(out.cAuxKind[base + 9], AuxEobf);
  EXPECT_EQ(field(out.cSymTbl[base + 9].eobf.x_srcndx), 9u);
  EXPECT_EQ(out.cAuxKind[base + 11], AuxVar);
  EXPECT_EQ(field(out.cSymTbl[base + 11].var.x_tagndx), 5u + base);
  EXPECT_EQ(out.cAuxKind[base + 13], AuxScn);
  // scnlen is a length, not an index, so it is copied unchanged.
  EXPECT_EQ(field(out.cSymTbl[base + 13].scn.x_scnlen), 6u);
}

// last claims two aux entries past the end of a's table. It is copied with none, so b's "next" is
// still read as a symbol and every entry has no aux kind.
TEST(OutputSymbolTable, AuxCountPastTheTableEndIsCut) {
  // The last symbol of the first input claims two aux entries the table does
  // not hold: copied with none, the second input's symbols stay symbols.
  OutputLink link;
  ObjectBuilder a;
  a.symbol("first", 1, -1, 0, 2);
  a.symbol("last", 2, -1, 0, 2).setNumAux(2);
  ObjectBuilder b;
  b.symbol("next", 3, -1, 0, 2);
  link.addInput(a, "a.o");
  link.addInput(b, "b.o");
  std::string error;
  ASSERT_TRUE(link.cLinker.buildOutputSymbolTbl(error));
  const Coff& out = link.c.cOutput;
  ASSERT_EQ(out.cSymTbl.size(), 3u);
  EXPECT_EQ(field(out.cSymTbl[1].sym.n_numaux), 0);
  EXPECT_EQ(Coff::getName(out.cSymTbl[2].sym, out.cStringTbl), "next");
  EXPECT_EQ(out.cAuxKind, (std::vector<AuxKind>{AuxNone, AuxNone, AuxNone}));
}

// Two inputs with the same path stay apart in cCoff and get their own bases: 0, then 2 after a's
// two symbols.
TEST(OutputSymbolTable, InputsOfOneNameKeepTheirOwnBase) {
  OutputLink link;
  ObjectBuilder a;
  a.symbol("x", 1, -1, 0, 2);
  a.symbol("y", 2, -1, 0, 2);
  ObjectBuilder b;
  b.symbol("z", 3, -1, 0, 2);
  const Coff& first = link.addInput(a, "same.o");
  const Coff& second = link.addInput(b, "same.o");
  ASSERT_EQ(first.cName, second.cName);
  std::string error;
  ASSERT_TRUE(link.cLinker.buildOutputSymbolTbl(error));
  ASSERT_EQ(link.c.cCoff.size(), 2u);
  EXPECT_EQ(link.c.cCoff.front().get(), &first);
  EXPECT_EQ(link.c.cCoff.back().get(), &second);
  EXPECT_EQ(link.c.cFileSymBase, (std::vector<std::int32_t>{0, 2}));
}

// Traces at level 1 print one line per section number and one per symbol or first aux entry. b's
// second aux entry (symbol[2]) gets no line. Trace::clear stops the traces from reaching later
// tests, and the text is compared exactly.
TEST(OutputTraces, NumbersAndSymbolTable) {
  SymbolLink s;
  Trace::set("Linker::buildOutputScnNum", 1);
  Trace::set("Linker::buildOutputSymbolTbl", 1);
  testing::internal::CaptureStdout();
  s.build();
  const std::string output = testing::internal::GetCapturedStdout();
  Trace::clear();
  EXPECT_EQ(output,
            "Linker::buildOutputScnNum() - cOutput.cScnNum[1]='.code'\n"
            "Linker::buildOutputScnNum() - cOutput.cScnNum[2]='vars'\n"
            "Linker::buildOutputScnNum() - cOutput.cScnNum[3]='vars_i'\n"
            "Linker::buildOutputScnNum() - cOutput.cScnNum[4]='buf'\n"
            "Linker::buildOutputScnNum() - cOutput.cScnNum[5]='lib'\n"
            "Linker::buildOutputScnNum() - cOutput.cScnNum[6]='.cinit'\n"
            "Linker::buildOutputSymbolTbl() -  file '" + s.first->cName +
                "', symbol[0] n_scnum from -2 to -2\n"
            "Linker::buildOutputSymbolTbl() -  file '" + s.first->cName +
                "', symbol[1] no x_tagndx or x_endndx to update\n"
            "Linker::buildOutputSymbolTbl() -  file '" + s.first->cName +
                "', symbol[2] n_scnum from 1 to 1\n"
            "Linker::buildOutputSymbolTbl() -  file '" + s.first->cName +
                "', symbol[3]- aux_fcn x_tagndx from 0 to 0, x_endndx from 7 to 7\n"
            "Linker::buildOutputSymbolTbl() -  file '" + s.first->cName +
                "', symbol[4] n_scnum from 3 to 4\n"
            "Linker::buildOutputSymbolTbl() -  file '" + s.first->cName +
                "', symbol[5] n_scnum from 0 to 0\n"
            "Linker::buildOutputSymbolTbl() -  file '" + s.first->cName +
                "', symbol[6] n_scnum from -1 to -1\n"
            "Linker::buildOutputSymbolTbl() -  file '" + s.second->cName +
                "', symbol[0] n_scnum from 1 to 5\n"
            "Linker::buildOutputSymbolTbl() -  file '" + s.second->cName +
                "', symbol[1]- aux_fcn x_tagndx from 0 to 7, x_endndx from 3 to 10\n"
            "Linker::buildOutputSymbolTbl() -  file '" + s.second->cName +
                "', symbol[3] n_scnum from 2 to 4\n");
}

}  // namespace

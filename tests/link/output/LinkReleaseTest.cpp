// What the link lets go of once the last phase that reads it has run: the
// references keep their definitions without the table by name, and the
// output holds everything that the inputs gave up.
#include <gtest/gtest.h>

#include <functional>

#include "OutputTestSupport.h"
#include "Parser.h"

using namespace outputtest;

namespace {

// Drives the linker's phases one by one on objects built in memory, and checks what each release
// call frees and what later phases can still do without it. Each test fills an OutputLink, runs
// the build phases that must come first, calls a release, then checks that the next phase still
// works from the output or from what the release kept. absoluteMode is shared state, set around
// the phases that need it and cleared again afterwards. kFunction is the symbol type the functions
// here carry.
constexpr std::uint32_t kFunction = 0x40;

// Returns the first symbol whose name, read through the string table, matches. When none matches
// it records a failure and returns the first entry so the test can go on, which needs a table that
// is not empty.
const CoffSymbol& symbolNamed(const Coff& input, const std::string& name) {
  for (const CoffSymEntry& entry : input.cSymTbl) {
    if (Coff::getName(entry.sym, input.cStringTbl) == name) return entry.sym;
  }
  ADD_FAILURE() << name;
  return input.cSymTbl.front().sym;
}

TEST(LinkRelease, ReferencesResolveWithoutTheDefinitionsByName) {
  OutputLink link;
  absoluteMode = true;  // none of the linker's own symbols
  ObjectBuilder a;
  auto& code = a.section(".code", 0x20);
  code.data({0, 0});
  a.symbol("f", 0x30, code, kFunction, 2);
  a.symbol("g", 0x31, code, kFunction, 2);
  ObjectBuilder b;
  // b and c only refer to f and g (section 0, value 0); a holds the definitions at 0x30 and 0x31.
  b.symbol("g", 0, 0, 0, 2);
  b.symbol("f", 0, 0, 0, 2);
  ObjectBuilder c;
  c.symbol("f", 0, 0, 0, 2);
  link.addInput(a, "a.o");
  const Coff& second = link.addInput(b, "b.o");
  const Coff& third = link.addInput(c, "c.o");
  std::string error;
  ASSERT_TRUE(link.cLinker.buildExtSymDef(error)) << error;
  ASSERT_TRUE(link.cLinker.buildExtRefDef(error)) << error;
  const auto& refs = link.c.cExtRefDef;
  // Three pairs: b's g, b's f and c's f, each tied to a's definition.
  ASSERT_EQ(refs.size(), 3u);
  // Adjacent pairs must be in rising order of the referring symbol's address.
  for (std::size_t k = 1; k < refs.size(); ++k) {
    EXPECT_TRUE(std::less<const CoffSymbol*>()(refs[k - 1].first, refs[k].first));
  }
  // Released before resolving, so resolveExternals has to work from cExtRefDef alone.
  link.cLinker.releaseDefinitionsByName();
  ASSERT_TRUE(link.cLinker.resolveExternals(error)) << error;
  // 0x30 is f's value in a.o, now written into b's reference.
  EXPECT_EQ(field(symbolNamed(second, "f").n_value), 0x30u);
  EXPECT_EQ(field(symbolNamed(second, "g").n_value), 0x31u);
  EXPECT_EQ(field(symbolNamed(third, "f").n_value), 0x30u);
  link.cLinker.releaseSymbolResolution();
  EXPECT_TRUE(refs.empty());
  EXPECT_EQ(refs.capacity(), 0u);  // let go, not only emptied
  absoluteMode = false;
}

TEST(LinkRelease, ContributionsAreCopiedIntoTheOutputsBuffers) {
  OutputLink link(VELMO);
  Memory& page = link.codePage("page", 0, 0x7FF);
  ObjectBuilder a;
  a.section("solo", 0x20).data({0x01, 0x30, 0x02, 0x30});
  a.section("pair", 0x20).data({0x03, 0x30});
  ObjectBuilder b;
  b.section("pair", 0x20).data({0x04, 0x30});
  Coff& first = link.addInput(a, "a.o");
  Coff& second = link.addInput(b, "b.o");
  // Each output section is 4 bytes: solo's own 4, and pair's 2 from each input.
  link.section("solo", Coff::code, 4);
  link.section("pair", Coff::code, 4);
  link.place(page, "solo", 0x100);
  link.place(page, "pair", 0x200);
  link.load(first, "solo");
  link.load(first, "pair");
  // Load order decides the layout: a's 0x03,0x30 come before b's 0x04,0x30 in pair.
  link.load(second, "pair");
  absoluteMode = true;
  std::string error;
  ASSERT_TRUE(link.cLinker.buildOutputRawData(error));
  absoluteMode = false;
  const RawData& solo = link.c.cOutput.cRawData.at("solo");
  EXPECT_EQ(std::vector<std::uint8_t>(solo.data(), solo.data() + solo.size()),
            (std::vector<std::uint8_t>{0x01, 0x30, 0x02, 0x30}));
  const RawData& pair = link.c.cOutput.cRawData.at("pair");
  EXPECT_EQ(std::vector<std::uint8_t>(pair.data(), pair.data() + pair.size()),
            (std::vector<std::uint8_t>{0x03, 0x30, 0x04, 0x30}));
  // Every contribution is a copy, the whole section's too: the inputs keep
  // their bytes until their contents are let go.
  EXPECT_EQ(first.cRawData.at("solo").size(), 4u);
  EXPECT_EQ(first.cRawData.at("pair").size(), 2u);
  EXPECT_EQ(second.cRawData.at("pair").size(), 2u);
}

TEST(LinkRelease, PatchTablesInputSymbolsAndContents) {
  OutputLink link;
  ObjectBuilder a;
  auto& code = a.section(".code", 0x20);
  code.data({0, 0}).reloc(0, 0, 0, 1).line(0, 12, 0, 0, 0);
  a.symbol("f", 0, code, kFunction, 2);
  Coff& input = link.addInput(a, "a.o");
  const std::string name = input.cName;
  const CoffFileHdr fileHdr = input.cFileHdr;
  const CoffOptHdr optHdr = input.cOptHdr;
  link.section(".code", Coff::code, 2);
  std::string error;
  // Section numbers must exist before the symbol table is built; cFileSymBase then holds one base
  // per input, 0 for this one.
  ASSERT_TRUE(link.cLinker.buildOutputScnNum(error));
  ASSERT_TRUE(link.cLinker.buildOutputSymbolTbl(error));
  EXPECT_EQ(link.c.cFileSymBase, (std::vector<std::int32_t>{0}));
  ASSERT_FALSE(input.cReloc.empty());
  // Only the relocations go here; the input symbols stay for the next step.
  link.cLinker.releasePatchTables();
  EXPECT_TRUE(input.cReloc.empty());
  EXPECT_EQ(input.cReloc.capacity(), 0u);
  EXPECT_FALSE(input.cSymTbl.empty());
  const std::size_t outputSymbols = link.c.cOutput.cSymTbl.size();
  ASSERT_GT(outputSymbols, 0u);
  // The output's symbol count stays the same, so the output keeps its own symbols after the
  // input's are freed.
  link.cLinker.releaseInputSymbols();
  EXPECT_EQ(input.cSymTbl.capacity(), 0u);
  EXPECT_EQ(input.cAuxKind.capacity(), 0u);
  EXPECT_TRUE(input.cScnHdr.empty());
  EXPECT_EQ(link.c.cOutput.cSymTbl.size(), outputSymbols);
  // Line numbers still come over, pointing into the output's table.
  ASSERT_TRUE(link.cLinker.buildOutputLineInfo(error));
  ASSERT_EQ(link.c.cOutput.cLineNum.at(".code").size(), 1u);
  EXPECT_EQ(link.c.cOutput.cLineNum.at(".code")[0].l_lnno, 12u);
  // Of each input, only its name and its file and optional headers are kept.
  link.cLinker.releaseInputContents();
  // The input is a new shell now.
  ASSERT_EQ(link.c.cCoff.size(), 1u);
  const Coff& kept = *link.c.cCoff.front();
  EXPECT_EQ(kept.cName, name);
  EXPECT_EQ(field(kept.cFileHdr.f_magic), field(fileHdr.f_magic));
  EXPECT_EQ(field(kept.cOptHdr.proc_type), field(optHdr.proc_type));
  EXPECT_TRUE(kept.cSymTbl.empty());
  EXPECT_TRUE(kept.cAuxKind.empty());
  EXPECT_TRUE(kept.cRawData.empty());
  EXPECT_TRUE(kept.cLineNum.empty());
  EXPECT_TRUE(kept.cScnHdr.empty());
  EXPECT_TRUE(kept.cStringTbl.empty());
  EXPECT_TRUE(link.c.cFileSymBase.empty());
  EXPECT_EQ(link.c.cFileSymBase.capacity(), 0u);
  // The output's file header still comes from the first input's.
  ASSERT_TRUE(link.cLinker.buildOutputFileHdr(error));
  EXPECT_EQ(field(link.c.cOutput.cFileHdr.f_magic), field(fileHdr.f_magic));
}

}  // namespace

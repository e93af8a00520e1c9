// The Linker's side of the settings: what it keeps and what it refuses,
// through scripts run end to end, and directly for what a script cannot show.
#include <gtest/gtest.h>

#include "Linker.h"
#include "ParserTestSupport.h"

using namespace parsertest;

namespace {

// Wraps one script named s.lkr in a run with device xt4420. Status 0 is the default, so a passing
// case needs only its dump.
DriverCase script(const char* title, const std::string& text, const std::string& output,
                  int status = 0) {
  return {title, {{"s.lkr", text}}, {"/p", "xt4420", "s.lkr"}, output, status};
}

// A refusal prints only the error message and exits with status 1.
DriverCase refused(const char* title, const std::string& text, const std::string& message) {
  return script(title, text, error(message), 1);
}

TEST(LinkerMemories, Refusals) {
  // Memory ends are inclusive: B starting at A's last address 0x7FF overlaps, and starting at
  // 0x800 only touches. Code pages and data memories never collide with each other. Data banks are
  // checked before share banks, so 'D' is named even though 'S' was declared first. Same-named
  // share banks may repeat only with equal lengths (16 and 16, not 1). Names are case-sensitive.
  // Linear memories may repeat, and a data bank may share their name.
  runCases({
      refused("code page starting at the last address of another",
              "CODEPAGE NAME=A START=0 END=0x7FF\nCODEPAGE NAME=B START=0x7FF END=0xFFF\n",
              "memory 'B' overlaps memory 'A' "),
      script("code pages that touch",
             "CODEPAGE NAME=A START=0 END=0x7FF\nCODEPAGE NAME=B START=0x800 END=0xFFF\n",
             dump("codepage: A 0x00000000-0x000007ff\ncodepage: B 0x00000800-0x00000fff\n")),
      refused("the first overlapping page is named",
              "CODEPAGE NAME=A START=0 END=0xF\nCODEPAGE NAME=B START=0x10 END=0x1F\n"
              "CODEPAGE NAME=C START=0 END=0x1F\n",
              "memory 'C' overlaps memory 'A' "),
      script("a code page and a data bank at the same addresses",
             "CODEPAGE NAME=A START=0 END=0x7F\nDATABANK NAME=B START=0 END=0x7F\n",
             dump("codepage: A 0x00000000-0x0000007f\ndatabank: B 0x00000000-0x0000007f\n")),
      refused("data bank over a share bank",
              "SHAREBANK NAME=S START=0x70 END=0x7F\nDATABANK NAME=B START=0 END=0x7F\n",
              "memory 'B' overlaps memory 'S' "),
      refused("data banks are searched before share banks",
              "SHAREBANK NAME=S START=0x70 END=0x7F\nDATABANK NAME=D START=0 END=0x1F\n"
              "ACCESSBANK NAME=A START=0 END=0x7F\n",
              "memory 'A' overlaps memory 'D' "),
      refused("share bank over an access bank",
              "ACCESSBANK NAME=A START=0 END=0x7F\nSHAREBANK NAME=S START=0x70 END=0x8F\n",
              "memory 'S' overlaps memory 'A' "),
      script("share banks of one name and length",
             "SHAREBANK NAME=S START=0x70 END=0x7F\nSHAREBANK NAME=S START=0xF0 END=0xFF\n",
             dump("sharebank: S 0x00000070-0x0000007f\nsharebank: S 0x000000f0-0x000000ff\n")),
      refused("share bank of another length",
              "SHAREBANK NAME=S START=0x70 END=0x7F\nSHAREBANK NAME=S START=0xF0 END=0xFF\n"
              "SHAREBANK NAME=S START=0x170 END=0x170\n",
              "inconsistent length definitions of SHAREBANK 'S' "),
      refused("share bank over its own name",
              "SHAREBANK NAME=S START=0x70 END=0x7F\nSHAREBANK NAME=S START=0x7F END=0x8E\n",
              "memory 'S' overlaps memory 'S' "),
      refused("share bank named like a code page",
              "CODEPAGE NAME=X START=0 END=1\nSHAREBANK NAME=X START=0x70 END=0x7F\n",
              "duplicate definition of memory 'X' "),
      refused("access bank named like a share bank",
              "SHAREBANK NAME=X START=0x70 END=0x7F\nACCESSBANK NAME=X START=0 END=1\n",
              "duplicate definition of memory 'X' "),
      refused("code page named like a share bank",
              "SHAREBANK NAME=X START=0x70 END=0x7F\nCODEPAGE NAME=X START=0 END=1\n",
              "duplicate definition of memory 'X' "),
      refused("code page named like a data bank",
              "DATABANK NAME=X START=0x70 END=0x7F\nCODEPAGE NAME=X START=0 END=1\n",
              "duplicate definition of memory 'X' "),
      refused("data bank named like an access bank",
              "ACCESSBANK NAME=X START=0x70 END=0x7F\nDATABANK NAME=X START=0 END=1\n",
              "duplicate definition of memory 'X' "),
      script("names differing in case",
             "CODEPAGE NAME=x START=0 END=1\nCODEPAGE NAME=X START=2 END=3\n",
             dump("codepage: x 0x00000000-0x00000001\ncodepage: X 0x00000002-0x00000003\n")),
      script("a data bank named like the linear memory",
             "LINEARMEM NAME=linear0 START=0 END=1\nLINEARMEM NAME=linear0 START=0 END=1\n"
             "DATABANK NAME=linear0 START=0 END=1\n",
             dump("databank: linear0 0x00000000-0x00000001\n"
                  "linearmem: linear0 0x00000000-0x00000001\n"
                  "linearmem: linear0 0x00000000-0x00000001\n")),
  });
}

TEST(LinkerSettings, SectionsStackAndHeap) {
  const std::string memories =
      "CODEPAGE NAME=page START=0 END=0xFF\nDATABANK NAME=gpr START=0x20 END=0x6F\n"
      "ACCESSBANK NAME=acc START=0 END=0x1F\nSHAREBANK NAME=shr START=0x70 END=0x7F\n"
      "LINEARMEM NAME=linear0 START=0x2000 END=0x204F\n";
  // The dump groups memories by kind in a fixed order: share banks come before access banks even
  // though acc is declared first.
  const std::string memoryDump =
      "codepage: page 0x00000000-0x000000ff\ndatabank: gpr 0x00000020-0x0000006f\n"
      "sharebank: shr 0x00000070-0x0000007f\naccessbank: acc 0x00000000-0x0000001f\n"
      "linearmem: linear0 0x00002000-0x0000204f\n";
  // A section may name only memories already declared. ROM must be a code page, and RAM may be a
  // data, share or access bank or the linear memory. ROM is checked before RAM. STACK refuses
  // linear memory. A second STACK is refused even if identical, and a second HEAP too, with its
  // sizes shown in decimal (0x40 gives '64'). Section names are case-sensitive, and duplicate
  // LIBPATH entries are kept.
  runCases({
      refused("ROM memory declared later", "SECTION NAME=x ROM=p\nCODEPAGE NAME=p START=0 END=1\n",
              "undefined CODEPAGE 'p' for SECTION 'x' "),
      refused("RAM memory declared later",
              "SECTION NAME=x RAM=b\nDATABANK NAME=b START=0 END=1\n",
              "undefined DATABANK/SHAREBANK 'b' for SECTION 'x' "),
      script("RAM in every kind of data memory",
             memories + "SECTION NAME=a RAM=gpr\nSECTION NAME=b RAM=shr\nSECTION NAME=c RAM=acc\n"
                        "SECTION NAME=d RAM=linear0 ROM=page\n",
             dump(memoryDump +
                  "SectionDesc:  cName=a, cLoadMemory=, cRunMemory=gpr\n"
                  "SectionDesc:  cName=b, cLoadMemory=, cRunMemory=shr\n"
                  "SectionDesc:  cName=c, cLoadMemory=, cRunMemory=acc\n"
                  "SectionDesc:  cName=d, cLoadMemory=page, cRunMemory=linear0\n")),
      refused("ROM naming a data bank", memories + "SECTION NAME=x ROM=gpr\n",
              "undefined CODEPAGE 'gpr' for SECTION 'x' "),
      refused("RAM naming a code page", memories + "SECTION NAME=x RAM=page\n",
              "undefined DATABANK/SHAREBANK 'page' for SECTION 'x' "),
      refused("ROM checked before RAM", "SECTION NAME=x ROM=none RAM=nothing\n",
              "undefined CODEPAGE 'none' for SECTION 'x' "),
      refused("two SECTION statements of one name",
              memories + "SECTION NAME=x ROM=page\nSECTION NAME=x RAM=gpr\n",
              "duplicate definitions of SECTION 'x' "),
      script("section names differing in case",
             memories + "SECTION NAME=x ROM=page\nSECTION NAME=X ROM=page\n",
             dump(memoryDump + "SectionDesc:  cName=x, cLoadMemory=page, cRunMemory=\n"
                               "SectionDesc:  cName=X, cLoadMemory=page, cRunMemory=\n")),
      refused("STACK in the linear memory", memories + "STACK SIZE=0x10 RAM=linear0\n",
              "undefined DATABANK/SHAREBANK 'linear0' for STACK. "),
      refused("STACK memory declared later", "STACK SIZE=1 RAM=b\nDATABANK NAME=b START=0 END=1\n",
              "undefined DATABANK/SHAREBANK 'b' for STACK. "),
      refused("second identical STACK", "STACK SIZE=0x10\nSTACK SIZE=0x10\n",
              "multiple STACK definitions "),
      refused("second HEAP", "HEAP MINSIZE=0x40\nHEAP MINSIZE=0x80\n",
              "multiple min heap sizes declared: '64', '128'"),
      script("LIBPATH twice is kept twice", "LIBPATH a\nLIBPATH a\n",
             dump("libpath: a\nlibpath: a\n")),
  });
}

// A new Linker has a minimum heap of 0x20 that still counts as not given, an empty stack
// description, and default section names.
TEST(LinkerState, Fresh) {
  Linker linker;
  EXPECT_EQ(linker.minHeapSize(), 0x20u);
  EXPECT_FALSE(linker.minHeapGiven());
  EXPECT_FALSE(linker.stackGiven());
  EXPECT_EQ(linker.stackDesc().getSize(), 0u);
  EXPECT_EQ(linker.stackDesc().getRunMemory(), "");
  EXPECT_EQ(linker.stackSectionName(), ".stack");
  EXPECT_EQ(linker.cinitSectionName(), ".cinit");
  EXPECT_EQ(linker.mapFile(), "");
  EXPECT_EQ(linker.outputFile(), "");
  EXPECT_TRUE(linker.objectFiles().empty());
  EXPECT_TRUE(linker.codePages().empty());
  EXPECT_TRUE(linker.sectionDescs().empty());
  EXPECT_TRUE(linker.libPaths().empty());
  EXPECT_TRUE(linker.definedSymbols().empty());
  EXPECT_FALSE(linker.strip());
  EXPECT_FALSE(linker.extendedMode());
  EXPECT_EQ(linker.romWidthBits(), 0);
  EXPECT_EQ(linker.ramWidthBits(), 0);
  EXPECT_EQ(linker.fillCount(), 0);
}

TEST(LinkerState, RefusalLeavesOnlyTheMessage) {
  Linker linker;
  std::string error = "earlier text";
  // The positional arguments of Memory are passed as the cases here use them. Only the name, the
  // range and rom are relied on.
  const Memory a("A", 0, 0xFF, rom, false, false, false, "", "", 0);
  ASSERT_TRUE(linker.addCodePage(a, error));
  EXPECT_EQ(error, "earlier text");
  // A refusal replaces the earlier text of error rather than adding to it, and leaves the stored
  // code pages unchanged.
  EXPECT_FALSE(linker.addCodePage(a, error));
  EXPECT_EQ(error, "duplicate definition of memory 'A' ");
  EXPECT_EQ(linker.codePages().size(), 1u);

  error = "x";
  // An empty map name is accepted and leaves the setting unset, so "b.map" can still be taken
  // next.
  ASSERT_TRUE(linker.setMapFile("", error));
  ASSERT_TRUE(linker.setMapFile("b.map", error));  // an empty name leaves the setting free
  EXPECT_FALSE(linker.setMapFile("c.map", error));
  EXPECT_EQ(error, "multiple map files declared: 'b.map', 'c.map'");
  EXPECT_EQ(linker.mapFile(), "b.map");

  // && stops at a failure: the first call succeeds, the second is refused, and the stored size
  // stays 1.
  EXPECT_FALSE(linker.setMinHeapSize(1, error) && linker.setMinHeapSize(2, error));
  EXPECT_EQ(error, "multiple min heap sizes declared: '1', '2'");
  EXPECT_EQ(linker.minHeapSize(), 1u);

  ASSERT_TRUE(linker.addObjectFile("a.o", error));
  // The object and library lists are checked separately. "./a.o" is also accepted after "a.o",
  // because the check compares names exactly as given.
  ASSERT_TRUE(linker.addLibraryFile("a.o", error));  // the lists are independent
  ASSERT_TRUE(linker.addObjectFile("./a.o", error));
}

TEST(LinkerState, LinearLinkSeesTheStoredBank) {
  Linker linker;
  std::string error;
  // The linear memory range 0x2000-0x209F holds the bank's shadow offset 0x2000, so the bank is
  // linked to it.
  ASSERT_TRUE(linker.addLinearMemory(LinearMemory("linear0", 0x2000, 0x209F, false), error));
  const Memory bank("b0", 0x20, 0x6F, ram, false, false, false, "", "linear0", 0x2000);
  ASSERT_TRUE(linker.addDataBank(bank, error));
  const auto& banks = linker.linearMemories().front().getBanks();
  ASSERT_EQ(banks.size(), 1u);
  // The link is a pointer to the bank stored inside the Linker, not to the local copy.
  EXPECT_EQ(banks.front(), &linker.dataBanks().back());
  // Later banks do not move the first one.
  for (int i = 1; i < 50; ++i) {
    // Bank i covers 0x100*i through 0x100*i+0x4F. For example, i=1 gives 0x100-0x14F, clear of b0
    // (0x20-0x6F) and of every other bank.
    const Memory more("b" + std::to_string(i), 0x100u * i, 0x100u * i + 0x4F, ram, false, false,
                      false, "", "", 0);
    ASSERT_TRUE(linker.addDataBank(more, error)) << error;
  }
  // After 49 more banks are added, the pointer must still equal the first stored bank. The storage
  // for data banks must therefore keep its elements in place as it grows.
  EXPECT_EQ(banks.front(), &linker.dataBanks().front());
}

TEST(LinkerState, SymbolsAndStripSections) {
  Linker linker;
  // Defining the same symbol twice keeps the last value, while adding the same strip section twice
  // keeps both.
  linker.defineSymbol("X", 1);
  linker.defineSymbol("X", 2);
  linker.addModInit("M", 0);
  linker.addStripSection(".a");
  linker.addStripSection(".a");
  EXPECT_EQ(linker.definedSymbols().at("X"), 2u);
  EXPECT_EQ(linker.modInits().at("M"), 0u);
  EXPECT_EQ(linker.stripSections().size(), 2u);
}

}  // namespace

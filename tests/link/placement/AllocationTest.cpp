// The placement routines one call at a time: absolute, relocatable and linear
// sections and the stack. Memory holes and a section in; the memory and
// address chosen, or the message, out.
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "Message.h"
#include "PlacementSupport.h"
#include "PlacementTestSupport.h"
#include "StringUtil.h"

using namespace placementtest;

namespace {

// What a routine did: "memory address" of the section, or "error: " and the
// message.
std::string outcome(bool placed, const std::string& error, Scene& scene, const std::string& name) {
  // A failed call gives the message; otherwise the scene's memory name and the address as
  // toHexString prints it, such as "P 0x00000101".
  if (!placed) return "error: " + error;
  return scene.memoryOf(name) + " " + toHexString(scene.addressOf(name), 4);
}

// Fills the scene with the memories and the section; the list of the script
// that the section's kind is placed in (code pages for code and ROM data).
std::list<Memory>& setUp(Scene& scene, const std::vector<MemoryDecl>& memories,
                         const SectionDecl& section) {
  // Memories are added before the section, in the case's order, which decides ties and where
  // zero-length sections go.
  for (const MemoryDecl& memory : memories) scene.memory(memory);
  scene.section(section);
  LinkerTestAccess& s = scene.state();
  const bool inProgram = section.kind == Coff::code || section.kind == Coff::romdata;
  // The routine under test receives this list, so a data section never sees code pages and the
  // reverse.
  return inProgram ? s.cCodePage : s.cDataBanks;
}

// One call to allocateAbsAssigned or allocateAbsUnassigned; the start and size come from section,
// and romWidthBits sets the scene's program word width.
struct AbsoluteCase {
  const char* title;
  std::uint16_t romWidthBits;
  std::vector<MemoryDecl> memories;
  SectionDecl section;
  bool assigned;           // allocateAbsAssigned with the memory name
  // Used only when assigned is set; an empty name is looked up like any other and not found.
  std::string memoryName;
  std::string expected;
};

// Page P spans 0x000 to 0x1FF, D0 0x20 to 0x2F and D1 0x30 to 0x3F. A 4-byte section at 0x2E needs
// 0x2E to 0x31 and so crosses the bank edge: neither bank holds it. With 8-bit words an odd code
// start fails before the memory name is looked up, as the "nowhere" case shows, while romdata and
// 14-bit code may start odd. A zero-length section goes to the first memory of the list even when
// its start, 0x35, lies in D1.
TEST(AbsoluteAllocation, Table) {
  const MemoryDecl page{MemoryList::code, "P", 0x000, 0x1FF};
  const MemoryDecl bank0{MemoryList::data, "D0", 0x20, 0x2F};
  const MemoryDecl bank1{MemoryList::data, "D1", 0x30, 0x3F};
  const std::vector<AbsoluteCase> cases = {
      {"odd code start in byte-addressed program memory, before the memory look-up", 8, {page},
       {"c", Coff::code, 2, true, 0x101}, true, "nowhere",
       "error: Absolute code section 'c' must start at a word-aligned address."},
      {"the same unassigned", 8, {page}, {"c", Coff::code, 2, true, 0x101}, false, "",
       "error: Absolute code section 'c' must start at a word-aligned address."},
      {"odd romdata start in byte-addressed program memory", 8, {page},
       {"r", Coff::romdata, 2, true, 0x101}, true, "P", "P 0x00000101"},
      {"odd code start with 14-bit words", 14, {page}, {"c", Coff::code, 2, true, 0x101}, true, "P",
       "P 0x00000101"},
      {"the named memory is not in the list", 14, {page, bank0}, {"v", Coff::udata, 2, true, 0x20},
       true, "P",
       "error: section 'v' has a memory 'P' which is not defined in the linker command file."},
      {"an empty memory name is not found", 14, {bank0}, {"v", Coff::udata, 2, true, 0x20}, true,
       "", "error: section 'v' has a memory '' which is not defined in the linker command file."},
      {"the named memory lacks the addresses", 14, {bank0, bank1},
       {"v", Coff::udata, 4, true, 0x2E}, true, "D0",
       "error: section 'v' has a memory 'D0' which can not fit the absolute section. "
       "Section 'v' start=0x0000002e, length=0x00000004."},
      {"crossing from one bank into the next fits nowhere", 14, {bank0, bank1},
       {"v", Coff::udata, 4, true, 0x2E}, false, "",
       "error: section 'v' can not fit the absolute section. Section 'v' start=0x0000002e, "
       "length=0x00000004"},
      {"the first memory that has the addresses takes the section", 14, {bank0, bank1},
       {"v", Coff::udata, 4, true, 0x34}, false, "", "D1 0x00000034"},
      {"a protected memory receives absolute sections", 14,
       {{MemoryList::data, "D0", 0x20, 0x2F, true}}, {"v", Coff::udata, 4, true, 0x20}, false, "",
       "D0 0x00000020"},
      {"length 0 goes to the first memory of the list, whatever its addresses", 14,
       {bank0, bank1}, {"z", Coff::udata, 0, true, 0x35}, false, "", "D0 0x00000035"},
      {"length 0 assigned goes to the named memory", 14, {bank0, bank1},
       {"z", Coff::udata, 0, true, 0x25}, true, "D1", "D1 0x00000025"},
  };
  for (const AbsoluteCase& c : cases) {
    Scene scene(c.romWidthBits);
    std::list<Memory>& list = setUp(scene, c.memories, c.section);
    // Preset so a failing call must overwrite it for the message to match; successful calls leave
    // it unread.
    std::string error = "old text";
    const bool placed =
        c.assigned ? scene.linker().allocateAbsAssigned(list, c.memoryName, c.section.name,
                                                        c.section.start, c.section.size, false,
                                                        error)
                   : scene.linker().allocateAbsUnassigned(list, c.section.name, c.section.start,
                                                          c.section.size, false, error);
    EXPECT_EQ(outcome(placed, error, scene, c.section.name), c.expected) << c.title;
    // A refused section is left with no memory.
    if (!placed) {
      EXPECT_EQ(scene.memoryOf(c.section.name), "") << c.title;
    }
  }
}

// With 14-bit words two bytes fill one address, so 6 bytes at 0x100 take 0x100 to 0x102 and the
// one hole left starts at 0x103.
TEST(AbsoluteAllocation, SixBytesOfFourteenBitWordsCoverThreeAddresses) {
  Scene scene(14);
  scene.memory({MemoryList::code, "P", 0x100, 0x1FF}).section({"c", Coff::code, 6, true, 0x100});
  std::string error;
  ASSERT_TRUE(scene.linker().allocateAbsUnassigned(scene.state().cCodePage, "c", 0x100, 6, false,
                                                   error));
  const std::list<Range>& holes = scene.state().cCodePage.front().getUnallocated();
  ASSERT_EQ(holes.size(), 1u);
  EXPECT_EQ(holes.front().getStart(), 0x103u);
}

// The sixth MemoryDecl flag marks gpr0 reserved; both calls place the section, but only
// allocateAbsUnassigned prints the warning on stdout.
TEST(AbsoluteAllocation, ReservedMemoryDrawsAWarningOnlyWhenUnassigned) {
  for (const bool assigned : {false, true}) {
    Scene scene;
    scene.memory({MemoryList::data, "gpr0", 0x60, 0x6F, false, true})
        .section({"v", Coff::udata, 4, true, 0x60});
    std::string error;
    // stdout is captured per pass, so the assigned pass must print nothing at all.
    testing::internal::CaptureStdout();
    const bool placed =
        assigned ? scene.linker().allocateAbsAssigned(scene.state().cDataBanks, "gpr0", "v", 0x60,
                                                      4, false, error)
                 : scene.linker().allocateAbsUnassigned(scene.state().cDataBanks, "v", 0x60, 4,
                                                        false, error);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(placed);
    EXPECT_EQ(scene.memoryOf("v"), "gpr0");
    EXPECT_EQ(output, assigned ? ""
                               : "Warning - The section 'v' is allocated to the reserved memory "
                                 "region 'gpr0:0x00000060'.\n");
  }
  Message::resetForTests();
}

// D0 spans four bytes, so "full" leaves no hole; a zero-length section is still accepted there, in
// D0 at 0x22.
TEST(AbsoluteAllocation, LengthZeroInAFullMemory) {
  Scene scene;
  scene.memory({MemoryList::data, "D0", 0x20, 0x23});
  std::string error;
  LinkerTestAccess& s = scene.state();
  ASSERT_TRUE(scene.linker().allocateAbsUnassigned(s.cDataBanks, "full", 0x20, 4, false, error));
  ASSERT_TRUE(s.cDataBanks.front().getUnallocated().empty());
  ASSERT_TRUE(scene.linker().allocateAbsUnassigned(s.cDataBanks, "z", 0x22, 0, false, error));
  EXPECT_EQ(scene.memoryOf("z"), "D0");
  EXPECT_EQ(scene.addressOf("z"), 0x22u);
}

// hasName sets position to end() on a miss, matches case exactly so "b" does not find "B", and
// stops at the first of two "a" entries, whose load memory is P.
TEST(HasName, FirstMatchExactly) {
  std::list<SectionDesc> statements;
  std::list<SectionDesc>::iterator position;
  EXPECT_FALSE(hasName(statements, position, "a"));
  EXPECT_EQ(position, statements.end());
  statements = {SectionDesc("a", "P", ""), SectionDesc("B", "", ""), SectionDesc("a", "Q", "")};
  EXPECT_FALSE(hasName(statements, position, "b"));
  EXPECT_EQ(position, statements.end());
  ASSERT_TRUE(hasName(statements, position, "a"));
  EXPECT_EQ(position->getLoadMemory(), "P");
}

struct RelocatableCase {
  const char* title;
  std::uint16_t romWidthBits;
  std::vector<MemoryDecl> memories;
  SectionDecl section;
  std::string memoryName;  // empty: allocateRelUnassigned
  std::string expected;
};

// S and S2 hold 0x10 bytes, L 0x20, G is protected. An 8-byte section goes to S, whose largest
// hole is the smallest that holds it; when S2 and S tie the earlier of the list wins. Zero length
// unassigned also lands in S though L comes first. With 8-bit words code needs an even start: P
// 0x101 to 0x105 offers 0x102 to 0x105, four bytes, so 5 bytes of code fail while romdata starts
// at 0x101. 0x800 addresses of 14-bit words hold 0x1000 bytes and no more.
TEST(RelocatableAllocation, Table) {
  const MemoryDecl small{MemoryList::data, "S", 0x20, 0x2F};  // 0x10 bytes
  const MemoryDecl large{MemoryList::data, "L", 0x40, 0x5F};  // 0x20 bytes
  const MemoryDecl small2{MemoryList::data, "S2", 0x60, 0x6F};
  const MemoryDecl guarded{MemoryList::data, "G", 0x80, 0x8F, true};
  const std::vector<RelocatableCase> cases = {
      {"the smallest largest hole that holds it", 14, {large, small}, {"v", Coff::udata, 8}, "",
       "S 0x00000020"},
      {"refused by the smaller memory, taken by the larger", 14, {small, large},
       {"v", Coff::udata, 0x18}, "", "L 0x00000040"},
      {"equal largest holes: the earlier memory of the list", 14, {small2, small},
       {"v", Coff::udata, 8}, "", "S2 0x00000060"},
      {"a protected memory is no candidate", 14, {guarded}, {"v", Coff::udata, 8}, "",
       "error: section 'v' can not fit the section. Section 'v' length=0x00000008"},
      {"a protected memory takes an assigned section", 14, {guarded}, {"v", Coff::udata, 8}, "G",
       "G 0x00000080"},
      {"length 0 assigned", 14, {small, large}, {"z", Coff::udata, 0}, "L", "L 0x00000040"},
      {"length 0 unassigned goes to the first candidate", 14, {large, small},
       {"z", Coff::udata, 0}, "", "S 0x00000020"},
      {"length 0 with no candidate", 14, {guarded}, {"z", Coff::udata, 0}, "",
       "error: section 'z' can not fit the section. Section 'z' length=0x00000000"},
      {"no memories at all", 14, {}, {"v", Coff::udata, 1}, "",
       "error: section 'v' can not fit the section. Section 'v' length=0x00000001"},
      {"the named memory is not in the list", 14, {small}, {"v", Coff::udata, 8}, "X",
       "error: section 'v' has a memory 'X' which is not defined in the linker command file."},
      {"the named memory cannot hold it", 14, {small}, {"v", Coff::udata, 0x11}, "S",
       "error: section 'v' has a memory 'S' which can not fit the section. Section 'v' "
       "length=0x00000011."},
      {"byte-addressed code needs an even start", 8,
       {{MemoryList::code, "P", 0x101, 0x105}}, {"c", Coff::code, 5}, "",
       "error: section 'c' can not fit the section. Section 'c' length=0x00000005"},
      {"byte-addressed romdata starts anywhere", 8, {{MemoryList::code, "P", 0x101, 0x105}},
       {"r", Coff::romdata, 5}, "", "P 0x00000101"},
      {"byte-addressed code in a hole with an odd start", 8,
       {{MemoryList::code, "P", 0x101, 0x106}}, {"c", Coff::code, 4}, "", "P 0x00000102"},
      {"14-bit words: 0x800 addresses hold 0x1000 bytes", 14,
       {{MemoryList::code, "P", 0x000, 0x7FF}}, {"c", Coff::code, 0x1000}, "", "P 0x00000000"},
      {"14-bit words: 0x800 addresses do not hold 0x1001 bytes", 14,
       {{MemoryList::code, "P", 0x000, 0x7FF}}, {"c", Coff::code, 0x1001}, "",
       "error: section 'c' can not fit the section. Section 'c' length=0x00001001"},
  };
  for (const RelocatableCase& c : cases) {
    Scene scene(c.romWidthBits);
    std::list<Memory>& list = setUp(scene, c.memories, c.section);
    // Same preset as in the absolute table: success leaves it unread.
    std::string error = "old text";
    const bool placed =
        c.memoryName.empty()
            ? scene.linker().allocateRelUnassigned(list, c.section.name, c.section.size, false,
                                                   error)
            : scene.linker().allocateRelAssigned(list, c.memoryName, c.section.name,
                                                 c.section.size, false, error);
    EXPECT_EQ(outcome(placed, error, scene, c.section.name), c.expected) << c.title;
  }
}

// Linear memory 0x2000 to 0x209F is 160 bytes, mapped by gpr0 (80 bytes from 0x2000) and gpr1 (80
// bytes from 0x2050). The 100-byte "big" spans both banks from 0x2000 and leaves 60 bytes, so 61
// more are refused.
TEST(LinearAllocation, PlacedInTheBanksOrRefused) {
  Scene scene;
  scene.linearMemory(0x2000, 0x209F)
      .memory({MemoryList::data, "gpr0", 0x20, 0x6F, false, false, "linear0", 0x2000})
      .memory({MemoryList::data, "gpr1", 0xA0, 0xEF, false, false, "linear0", 0x2050});
  LinkerTestAccess& s = scene.state();
  std::string error;
  ASSERT_TRUE(scene.linker().allocateRelLinearAssigned(s.cLinearMemory, "linear0", "big", 100,
                                                       false, error));
  EXPECT_EQ(outcome(true, error, scene, "big"), "linear0 0x00002000");
  // After the first placement the linear memory's type is ram.
  EXPECT_EQ(s.cLinearMemory.front().getType(), ram);
  EXPECT_FALSE(scene.linker().allocateRelLinearAssigned(s.cLinearMemory, "linear0", "more", 61,
                                                        false, error));
  EXPECT_EQ(error, "section 'more' cannot be allocated due to insufficient large memory");
  // A name absent from cLinearMemory draws the usual undefined-memory message.
  EXPECT_FALSE(scene.linker().allocateRelLinearAssigned(s.cLinearMemory, "linear1", "x", 1,
                                                        false, error));
  EXPECT_EQ(error,
            "section 'x' has a memory 'linear1' which is not defined in the linker command file.");
  // The refused section is left without a memory.
  EXPECT_EQ(scene.memoryOf("more"), "");
}

// given false means no STACK statement; an empty ram means no RAM= clause.
struct StackCase {
  const char* title;
  std::vector<MemoryDecl> memories;
  bool given;
  std::uint32_t size;
  std::string ram;
  std::string expected;  // "memory address", "none" or "error: ..."
};

// In the second case D0 is too small for 0x40, D2 is protected and S is a share bank; D3 (128
// bytes) and D1 (80) both hold it, and D1 wins as the smaller.
TEST(StackAllocation, Table) {
  const std::vector<StackCase> cases = {
      {"no STACK statement: nothing placed", {{MemoryList::data, "D", 0x20, 0x7F}}, false, 0x40,
       "", "none"},
      {"no RAM=: the unprotected data bank with the smallest largest hole that holds it",
       {{MemoryList::data, "D0", 0x20, 0x2F},
        {MemoryList::data, "D3", 0x100, 0x17F},
        {MemoryList::data, "D1", 0x30, 0x7F},
        {MemoryList::data, "D2", 0xA0, 0xEF, true},
        {MemoryList::share, "S", 0x80, 0x9F}},
       true, 0x40, "", "D1 0x00000030"},
      {"no RAM=: share banks are never chosen",
       {{MemoryList::data, "D0", 0x20, 0x2F}, {MemoryList::share, "S", 0x70, 0x7F}}, true, 0x10,
       "", "D0 0x00000020"},
      {"RAM= a share bank",
       {{MemoryList::data, "D0", 0x20, 0x2F}, {MemoryList::share, "S", 0x70, 0x7F}}, true, 0x10,
       "S", "S 0x00000070"},
      {"RAM= an access bank",
       {{MemoryList::data, "D0", 0x20, 0x2F}, {MemoryList::access, "A", 0x00, 0x0F}}, true, 4,
       "A", "A 0x00000000"},
      {"RAM= a protected data bank", {{MemoryList::data, "G", 0x20, 0x2F, true}}, true, 4, "G",
       "G 0x00000020"},
      {"RAM= a bank that holds it not",
       {{MemoryList::data, "D0", 0x20, 0x2F}}, true, 0x11, "D0",
       "error: section '.stack' has a memory 'D0' which can not fit the section. Section "
       "'.stack' length=0x00000011."},
      {"RAM= a memory of no data list", {{MemoryList::data, "D0", 0x20, 0x2F}}, true, 4, "Q",
       "error: undefined DATABANK/SHAREBANK 'Q' for STACK. "},
  };
  for (const StackCase& c : cases) {
    Scene scene;
    for (const MemoryDecl& memory : c.memories) scene.memory(memory);
    if (c.given) scene.stack(c.size, c.ram);
    std::string error;
    // allocateStack also succeeds when no stack is asked for.
    const bool placed = scene.linker().allocateStack(error);
    // Success without a .stack memory reads as "none".
    const std::string result = !placed ? "error: " + error
                               : scene.memoryOf(".stack").empty()
                                   ? "none"
                                   : outcome(true, error, scene, ".stack");
    EXPECT_EQ(result, c.expected) << c.title;
  }
}

}  // namespace

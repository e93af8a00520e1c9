// The placement phase as a whole: which memory and address each section gets
// and in which order the sections are placed, or the message that ends it.
// Program memory has 14-bit words (two bytes per address) unless a case says
// otherwise; data memory one byte per address.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "Parser.h"
#include "PlacementTestSupport.h"

using namespace placementtest;

namespace {

struct DriverCase {
  const char* title;
  std::function<void(Scene&)> build;
  std::string expected;  // the placements, or "error: " and the message
};

const MemoryDecl kPage{MemoryList::code, "P", 0x000, 0x0FF};
const MemoryDecl kBank{MemoryList::data, "D", 0x20, 0x7F};

void linearBanks(Scene& s) {
  s.linearMemory(0x2000, 0x209F)
      .memory({MemoryList::data, "gpr0", 0x20, 0x6F, false, false, "linear0", 0x2000})
      .memory({MemoryList::data, "gpr1", 0xA0, 0xEF, false, false, "linear0", 0x2050})
      .memory(kPage);
}

CoffSymbol gFunction{};  // the owner of the activation records below

class MapSectionsTest : public ::testing::Test {
 protected:
  void SetUp() override { loadPart("XT1110"); }
  void TearDown() override { absoluteMode = false; }
};

TEST_F(MapSectionsTest, PlacementsInOrder) {
  const std::vector<DriverCase> cases = {
      {"largest first; of equal sizes the greater name first; .cinit before them",
       [](Scene& s) {
         s.memory(kPage)
             .section({"alpha", Coff::code, 0x10})
             .section({"beta", Coff::code, 0x40})
             .section({"gamma", Coff::code, 0x10});
       },
       ".cinit P 0x00000000\nalpha P 0x0000002a\nbeta P 0x00000002\ngamma P 0x00000022\n"},
      {"the image of an unassigned idata section comes after every section with bytes",
       [](Scene& s) {
         s.memory(kPage)
             .memory(kBank)
             .section({"data1", Coff::idata, 8})
             .section({"c1", Coff::code, 4})
             .section({"u1", Coff::udata, 0x10});
       },
       ".cinit P 0x00000000\nc1 P 0x00000008\ndata1 D 0x00000030\ndata1_i P 0x0000000a\n"
       "u1 D 0x00000020\n"},
      {"SECTION statements in their order, before every unassigned section",
       [](Scene& s) {
         s.memory(kPage)
             .section({"a", Coff::code, 2})
             .section({"b", Coff::code, 2})
             .section({"z", Coff::code, 0x40})
             .statement("b", "P", "")
             .statement("a", "P", "");
       },
       ".cinit P 0x00000002\na P 0x00000001\nb P 0x00000000\nz P 0x00000004\n"},
      {"a SECTION statement for a section that no input has is passed over",
       [](Scene& s) {
         s.memory(kPage).section({"s", Coff::code, 2}).statement("ghost", "P", "");
       },
       ".cinit P 0x00000000\ns P 0x00000002\n"},
      {"STACK with RAM= is placed before the pinned sections",
       [](Scene& s) {
         s.memory(kPage)
             .memory({MemoryList::data, "D0", 0x20, 0x2F})
             .memory({MemoryList::data, "D1", 0x30, 0x3F})
             .stack(8, "D1")
             .section({"v", Coff::udata, 8})
             .statement("v", "", "D1")
             .section({"w", Coff::udata, 0x10});
       },
       ".cinit P 0x00000000\n.stack D1 0x00000030\nv D1 0x00000038\nw D0 0x00000020\n"},
      {"STACK without RAM= after the pinned sections, before the unassigned ones",
       [](Scene& s) {
         s.memory(kPage)
             .memory({MemoryList::data, "D0", 0x20, 0x2F})
             .memory({MemoryList::data, "D1", 0x30, 0x47})
             .stack(8)
             .section({"v", Coff::udata, 8})
             .statement("v", "", "D0")
             .section({"w", Coff::udata, 8});
       },
       ".cinit P 0x00000000\n.stack D0 0x00000028\nv D0 0x00000020\nw D1 0x00000030\n"},
      {"a SECTION statement for .cinit places it before the pinned sections",
       [](Scene& s) {
         s.memory({MemoryList::code, "P0", 0x00, 0x0F})
             .memory({MemoryList::code, "P1", 0x10, 0xFF})
             .section({"a", Coff::code, 4})
             .statement(".cinit", "P1", "")
             .statement("a", "P1", "");
       },
       ".cinit P1 0x00000010\na P1 0x00000012\n"},
      {"a shared idata section goes to the share banks even when it is an access section",
       [](Scene& s) {
         s.memory(kPage)
             .memory({MemoryList::access, "A", 0x00, 0x0F})
             .memory({MemoryList::data, "D", 0x20, 0x6F})
             .memory({MemoryList::share, "S", 0x70, 0x7F})
             .section({"sv", Coff::idata, 4, false, 0, true, true});
       },
       ".cinit P 0x00000000\nsv S 0x00000070\nsv_i P 0x00000008\n"},
      {"an access section goes to the access banks",
       [](Scene& s) {
         s.memory(kPage)
             .memory({MemoryList::access, "A", 0x00, 0x0F})
             .memory({MemoryList::data, "D", 0x20, 0x6F})
             .section({"av", Coff::udata, 4, false, 0, false, true});
       },
       ".cinit P 0x00000000\nav A 0x00000000\n"},
      {"RAM=linear0 places a data section in the linear memory",
       [](Scene& s) {
         linearBanks(s);
         s.section({"big", Coff::udata, 100}).statement("big", "", "linear0");
       },
       ".cinit P 0x00000000\nbig linear0 0x00002000\n"},
      {"an activation record owned by a function is placed last, in a data bank",
       [](Scene& s) {
         s.memory(kPage)
             .memory(kBank)
             .section({"rec1", Coff::actrec, 4})
             .section({"u", Coff::udata, 4});
         s.state().cActRecSym["rec1"] = &gFunction;
       },
       ".cinit P 0x00000000\nrec1 D 0x00000024\nu D 0x00000020\n"},
      {"an activation-record section that no function owns is placed by no phase",
       [](Scene& s) { s.memory(kPage).memory(kBank).section({"rec2", Coff::actrec, 4}); },
       ".cinit P 0x00000000\n"},
      {"an input section of .stack without a STACK statement is an ordinary section",
       [](Scene& s) { s.memory(kPage).memory(kBank).section({".stack", Coff::udata, 4}); },
       ".cinit P 0x00000000\n.stack D 0x00000020\n"},
      {"absolute mode places only the absolute sections",
       [](Scene& s) {
         absoluteMode = true;
         s.memory(kPage)
             .memory(kBank)
             .stack(4)
             .section({"fixed", Coff::code, 4, true, 0x10})
             .section({"rel", Coff::code, 4})
             .section({"data1", Coff::idata, 2});
       },
       "fixed P 0x00000010\n"},
  };
  for (const DriverCase& c : cases) {
    Scene scene;
    c.build(scene);
    EXPECT_EQ(scene.mapSections(), c.expected) << c.title;
    absoluteMode = false;
  }
}

TEST_F(MapSectionsTest, FailuresEndThePhaseWithTheMessage) {
  const std::vector<DriverCase> cases = {
      {"an absolute idata section naming linear0 looks in the data banks",
       [](Scene& s) {
         linearBanks(s);
         s.section({"abs", Coff::idata, 4, true, 0x20}).statement("abs", "", "linear0");
       },
       "error: section 'abs' has a memory 'linear0' which is not defined in the linker "
       "command file."},
      {"a SECTION statement naming an activation-record section",
       [](Scene& s) {
         s.memory(kPage).memory(kBank).section({"rec", Coff::actrec, 4}).statement("rec", "",
                                                                                    "D");
       },
       "error: unknown section type for section 'rec'."},
      {"an absolute activation-record section",
       [](Scene& s) {
         s.memory(kPage).memory(kBank).section({"rec", Coff::actrec, 4, true, 0x20});
       },
       "error: unknown section type for section 'rec'."},
      {"a function whose record section is of another kind",
       [](Scene& s) {
         s.memory(kPage).memory(kBank).section({"c", Coff::code, 4});
         s.state().cActRecSym["c"] = &gFunction;
       },
       "error: unknown section type for section 'c'."},
      {"the first absolute section that fails ends the phase",
       [](Scene& s) {
         s.memory(kPage)
             .section({"a1", Coff::code, 4, true, 0x200})
             .section({"r", Coff::code, 2});
       },
       "error: section 'a1' can not fit the absolute section. Section 'a1' start=0x00000200, "
       "length=0x00000004"},
      {"absolute sections in name order: the later one meets the earlier one's addresses",
       [](Scene& s) {
         s.memory(kPage)
             .memory(kBank)
             .section({"x2", Coff::udata, 4, true, 0x22})
             .section({"x1", Coff::udata, 4, true, 0x20});
       },
       "error: section 'x2' can not fit the absolute section. Section 'x2' start=0x00000022, "
       "length=0x00000004"},
      {"an input section named like the ROM image of an idata section",
       [](Scene& s) {
         s.memory(kPage)
             .memory(kBank)
             .section({"vars", Coff::idata, 4})
             .section({"vars_i", Coff::udata, 2});
       },
       "error: section 'vars_i' has the name of the ROM image of initialized data section "
       "'vars'."},
      {"an input section named like the image of an absolute idata section",
       [](Scene& s) {
         s.memory(kPage)
             .memory(kBank)
             .section({"vars", Coff::idata, 4, true, 0x40})
             .section({"vars_i", Coff::romdata, 2});
       },
       "error: section 'vars_i' has the name of the ROM image of initialized data section "
       "'vars'."},
      {"an input section .stack beside a STACK statement",
       [](Scene& s) { s.memory(kPage).memory(kBank).stack(4).section({".stack", Coff::udata, 4}); },
       "error: section '.stack' of an input file has the name of a section that the linker "
       "makes."},
      {"an input section .cinit",
       [](Scene& s) { s.memory(kPage).section({".cinit", Coff::romdata, 4}); },
       "error: section '.cinit' of an input file has the name of a section that the linker "
       "makes."},
      {"a stack that fits in no data bank",
       [](Scene& s) { s.memory(kPage).memory(kBank).stack(0x61); },
       "error: section '.stack' can not fit the section. Section '.stack' length=0x00000061"},
      {"a table that fits in no code page",
       [](Scene& s) { s.memory({MemoryList::code, "P", 0, 0}); },
       "error: section '.cinit' can not fit the section. Section '.cinit' length=0x00000004"},
  };
  for (const DriverCase& c : cases) {
    Scene scene;
    c.build(scene);
    EXPECT_EQ(scene.mapSections(), c.expected) << c.title;
  }
}

TEST_F(MapSectionsTest, NothingIsPlacedAfterTheFailingAbsoluteSection) {
  Scene scene;
  scene.memory(kPage).section({"a1", Coff::code, 4, true, 0x200}).section({"r", Coff::code, 2});
  ASSERT_EQ(scene.mapSections().rfind("error: ", 0), 0u);
  EXPECT_EQ(scene.placements(), "");
}

TEST_F(MapSectionsTest, LookUpsLeaveTheTablesButTheImageEntries) {
  Scene scene;
  scene.memory(kPage)
      .memory(kBank)
      .section({"data1", Coff::idata, 8})
      .section({"abs", Coff::udata, 4, true, 0x70})
      .section({"c1", Coff::code, 4})
      .statement("ghost", "P", "");
  LinkerTestAccess& c = scene.state();
  using Column = LinkerTestAccess::SectionColumn;
  const std::set<std::string> inputs = {"abs", "c1", "data1"};
  ASSERT_NE(scene.mapSections().rfind("error", 0), 0u);
  EXPECT_EQ(c.sectionNames(Column::attributes), inputs);
  EXPECT_EQ(c.sectionNames(Column::absoluteRange), std::set<std::string>{"abs"});
  // The image placed without a SECTION statement gets its size of 0 and its
  // kind on purpose.
  EXPECT_EQ(c.sectionNames(Column::size),
            (std::set<std::string>{"abs", "c1", "data1", "data1_i"}));
  EXPECT_EQ(c.cSections.sizeOf("data1_i"), 0u);
  EXPECT_EQ(c.sectionNames(Column::type),
            (std::set<std::string>{"abs", "c1", "data1", "data1_i"}));
  EXPECT_EQ(c.cSections.typeOf("data1_i"), Coff::romdata);
  // Beside them only .cinit has a row, for its memory: "ghost", named by a
  // statement only, has none.
  EXPECT_EQ(c.sectionNames(Column::memory),
            (std::set<std::string>{".cinit", "abs", "c1", "data1", "data1_i"}));
  EXPECT_EQ(c.cSections.rowCount(), 5u);
  EXPECT_EQ(c.cSections.find("ghost"), nullptr);
}

TEST_F(MapSectionsTest, AnImageNamedByASectionStatementIsPlacedWithThePinnedSections) {
  Scene scene;
  scene.memory({MemoryList::code, "P0", 0x00, 0x0F})
      .memory({MemoryList::code, "P1", 0x10, 0xFF})
      .memory(kBank)
      .section({"d", Coff::idata, 2})
      .section({"big", Coff::code, 0x20})
      .statement("d_i", "P1", "");
  // d_i (4 bytes) first in P1; .cinit (16 bytes) then in P0, the smaller
  // largest hole; big (16 addresses) after it in P1.
  EXPECT_EQ(scene.mapSections(),
            ".cinit P0 0x00000000\nbig P1 0x00000012\nd D 0x00000020\nd_i P1 0x00000010\n");
  // A statement's image has no size entry of its own.
  EXPECT_FALSE(scene.state().cSections.hasSize("d_i"));
}

}  // namespace

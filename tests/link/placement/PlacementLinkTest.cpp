// Placement as a user sees it: _varnel run on objects of the test-side
// writer, the placement and loading messages with exit status 1, what is
// left in the directory (the error map file, no output object), and the
// overlaid activation records of a complete link read back from the output.
#include "LinkCase.h"
#include "ObjectImage.h"

namespace linktest {
namespace {

using testsupport::fileExists;
using testsupport::readFile;

const std::vector<std::string> kLinkA = {"/q", "/p", "xt1220", "link.lkr", "a.o"};
const std::vector<std::string> kLinkAB = {"/q", "/p", "xt1220", "link.lkr", "a.o", "b.o"};

LinkCase failing(const std::string& title, std::vector<InputFile> files,
                 std::vector<std::string> arguments, const std::string& error) {
  return {title, std::move(files), std::move(arguments), "Error - " + error + "\n", 1};
}

std::vector<LinkCase> placementCases() {
  ObjectBuilder vars = sectionObject("vars", kIData, 4);
  vars.section("vars_i", kUData).size(2);
  ObjectBuilder stackClash = sectionObject(".stack", kUData, 4);
  return {
      failing("a section larger than every bank",
              {objectFile("a.o", sectionObject("big", kUData, 0x100)), scriptFile(kVelmoScript)},
              kLinkA, "section 'big' can not fit the section. Section 'big' length=0x00000100"),
      failing("an absolute section beyond the code pages",
              {objectFile("a.o", sectionObject("text", kCode | kAbs, 2, 0x900)),
               scriptFile(kVelmoScript)},
              kLinkA,
              "section 'text' can not fit the absolute section. Section 'text' "
              "start=0x00000900, length=0x00000002"),
      failing("an input section named like the ROM image of an idata section",
              {objectFile("a.o", vars), scriptFile(kVelmoScript)}, kLinkA,
              "section 'vars_i' has the name of the ROM image of initialized data section "
              "'vars'."),
      failing("an input section .stack beside a STACK statement",
              {objectFile("a.o", stackClash),
               scriptFile(std::string(kVelmoScript) + "STACK SIZE=0x10\n")},
              kLinkA,
              "section '.stack' of an input file has the name of a section that the linker "
              "makes."),
  };
}

// In absolute mode (the last object named is absolute) nothing relocatable is
// placed, so loading meets a relocatable section without a memory.
TEST(AbsoluteMode, ARelocatableSectionIsNotAllocated) {
  ObjectBuilder absolute = object(kXT1220, kAbsoluteObject);
  absolute.section("fixed", kCode | kAbs, 0x10).data({0, 0});
  expectLink(failing("a relocatable object in absolute mode",
                     {objectFile("a.o", sectionObject("text", kCode)),
                      objectFile("b.o", absolute), scriptFile(kVelmoScript)},
                     kLinkAB, "text not allocated???"));
}

// The table may not go while it has entries: the error is reported, the link
// goes on with the whole table, and the run ends with status 1.
TEST(CinitTable, StrippedWhileNotEmptyIsAnError) {
  expectLink({"stripped .cinit with idata",
              {objectFile("a.o", sectionObject("vars", kIData, 4)), scriptFile(kVelmoScript)},
              {"/q", "/p", "xt1220", "link.lkr", "a.o", "/strip-section", ".cinit"},
              "Error - Section .cinit may not be stripped because it is not empty\n",
              1});
}

INSTANTIATE_TEST_SUITE_P(Placement, LinkCaseTest, ::testing::ValuesIn(placementCases()),
                         caseName);

TEST(PlacementFailure, LeavesTheErrorMapAndNoOutput) {
  ObjectBuilder a = sectionObject("small", kUData, 4);
  a.section("big", kUData).size(0x100);
  LinkCase c = failing("placement failure with a map file",
                       {objectFile("a.o", a), scriptFile(kVelmoScript)},
                       {"/q", "/p", "xt1220", "link.lkr", "a.o", "/m", "out.map"},
                       "section 'big' can not fit the section. Section 'big' length=0x00000100");
  const LinkRun run = expectLink(c);
  EXPECT_FALSE(fileExists(run.file("a.out")));
  ASSERT_TRUE(fileExists(run.file("out.map")));
  const std::string map = readFile(run.file("out.map"));
  EXPECT_NE(map.find("Linker Error Map File"), std::string::npos);
  // The table was placed before the failing section; "small" after it.
  EXPECT_NE(map.find(".cinit"), std::string::npos);
  EXPECT_EQ(map.find("small"), std::string::npos);
}

TEST(LoadingFailure, LeavesThePartialMapAndNoOutput) {
  // In absolute mode the relocatable "text" has no memory to be loaded into.
  ObjectBuilder absolute = object(kXT1220, kAbsoluteObject);
  absolute.section("fixed", kCode | kAbs, 0x10).data({0, 0});
  LinkCase c = failing("relocatable part in absolute mode with a map file",
                       {objectFile("a.o", sectionObject("text", kCode)),
                        objectFile("b.o", absolute), scriptFile(kVelmoScript)},
                       {"/q", "/p", "xt1220", "link.lkr", "a.o", "b.o", "/m", "out.map"},
                       "text not allocated???");
  const LinkRun run = expectLink(c);
  EXPECT_FALSE(fileExists(run.file("a.out")));
  const std::string map = readFile(run.file("out.map"));
  EXPECT_NE(map.find("Linker Error Map File"), std::string::npos);
  // The map shows what was placed before the loading failed.
  EXPECT_NE(map.find("fixed"), std::string::npos);
}

// a.o: main (record of 4 bytes) calls f (record of 2 bytes) and g (record of
// 2 bytes); f and g never run together.
ObjectBuilder overlayObject(bool fCallsItself = false) {
  ObjectBuilder obj = object();
  auto& text = obj.section("text", kCode);
  text.data({0, 0, 0, 0, 0, 0});
  auto& mainRec = obj.section("main_rec", kActRec);
  mainRec.size(4);
  auto& fRec = obj.section("f_rec", kActRec);
  fRec.size(2);
  auto& gRec = obj.section("g_rec", kActRec);
  gRec.size(2);
  // main at index 0 with 3 aux entries, f at 4 with 1 or 2, g after it.
  const std::uint32_t fIndex = 4;
  const std::uint32_t gIndex = fCallsItself ? 7 : 6;
  obj.symbol("main", 0, text, kFunctionType, kExternal)
      .auxFcn({.actscnum = mainRec.number()})
      .auxCalls({.calleendx = fIndex})
      .auxCalls({.calleendx = gIndex});
  auto& f = obj.symbol("f", 1, text, kFunctionType, kExternal).auxFcn({.actscnum = fRec.number()});
  if (fCallsItself) f.auxCalls({.calleendx = fIndex});
  obj.symbol("g", 2, text, kFunctionType, kExternal).auxFcn({.actscnum = gRec.number()});
  return obj;
}

TEST(OverlaidRecords, FunctionsThatNeverRunTogetherShareBytes) {
  const LinkRun run =
      expectLink({"overlay", {objectFile("a.o", overlayObject()), scriptFile(kVelmoScript)},
                  kLinkA, "", 0});
  const ObjectImage out = readObjectImage(readFile(run.file("a.out")));
  // One block of 6 bytes in the bank with the largest hole (gpr0 and gpr1
  // have 0x50 bytes each: the later one): main at its start, f and g both
  // right after main.
  EXPECT_EQ(out.section("main_rec").paddr, 0xA0u);
  EXPECT_EQ(out.section("f_rec").paddr, 0xA4u);
  EXPECT_EQ(out.section("g_rec").paddr, 0xA4u);
}

TEST(OverlaidRecords, RecursionEndsTheLink) {
  expectLink({"recursion",
              {objectFile("a.o", overlayObject(true)), scriptFile(kVelmoScript)},
              kLinkA,
              "Error - Recursion not supported for functions with locals of \"overlay\" storage "
              "class: f\n",
              1});
}

}  // namespace
}  // namespace linktest

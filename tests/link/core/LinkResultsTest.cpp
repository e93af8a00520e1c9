// Complete links read back field by field: where the sections of the inputs
// and library members went, the symbol values, the line numbers, the string
// table, and the run's output and status.
#include "LinkCase.h"
#include "ObjectImage.h"

#include <algorithm>

namespace linktest {
namespace {

using testsupport::readFile;

// a.o: "text" (two words) with "main" at 0 and a reference to "helper";
// line numbers 10 and 11 at its two words.
ObjectBuilder mainObject() {
  ObjectBuilder obj = object();
  obj.symbol(".file", 0, -2, 0, kFileClass).auxFile("main.c");
  auto& text = obj.section("text", kCode);
  text.data({0x01, 0x00, 0x02, 0x00}).line(0, 10, 0, 0, 0).line(0, 11, 1, 0, 0);
  obj.symbol("main", 0, text, kFunctionType, kExternal);
  obj.symbol("helper", 0, 0, kFunctionType, kExternal);
  return obj;
}

// b.o: one more word of "text" with the label "lab" on it.
ObjectBuilder secondObject() {
  ObjectBuilder obj = object();
  auto& text = obj.section("text", kCode);
  text.data({0x03, 0x00});
  obj.symbol("lab", 0, text, 0, kLabel);
  return obj;
}

// A library whose member h.o defines "helper_function_long_name" and "helper".
LibraryBuilder helperLibrary() {
  ObjectBuilder member = object();
  auto& text = member.section("htext", kCode);
  text.data({0x04, 0x00, 0x05, 0x00});
  member.symbol("helper", 1, text, kFunctionType, kExternal);
  member.symbol("helper_function_long_name", 0, text, kFunctionType, kExternal);
  LibraryBuilder lib;
  lib.member("h.o", member);
  return lib;
}

// The inputs' sections are laid end to end in page0 behind the .cinit table
// (two words at 5): "text" at 7 (a.o's two words, then b.o's one), the
// member's "htext" at 10.
TEST(CompleteLink, PlacesEveryPartAndRelocatesItsSymbols) {
  const LinkRun run = runLink(
      {objectFile("a.o", mainObject()), objectFile("b.o", secondObject()),
       libraryFile("h.lib", helperLibrary()), scriptFile(std::string(kVelmoScript) + "LIBPATH .\n")},
      {"/q", "/p", "xt1220", "link.lkr", "a.o", "b.o", "h.lib", "/o", "app.out"});
  EXPECT_EQ(run.result.output, "");
  EXPECT_EQ(run.result.status, 0);
  const ObjectImage out = readObjectImage(readFile(run.file("app.out")));
  EXPECT_EQ(out.procType, kXT1220);
  EXPECT_EQ(out.romWidthBits, 14u);
  EXPECT_EQ(out.ramWidthBits, 8u);

  const ImageSection& text = out.section("text");
  EXPECT_EQ(text.paddr, 7u);
  EXPECT_EQ(text.size, 6u);
  EXPECT_EQ(text.flags, kCode);
  EXPECT_EQ(text.data, std::string("\x01\x00\x02\x00\x03\x00", 6));
  ASSERT_EQ(text.lines.size(), 2u);
  EXPECT_EQ(text.lines[0].lnno, 10);
  EXPECT_EQ(text.lines[0].paddr, 7u);
  EXPECT_EQ(text.lines[1].lnno, 11);
  EXPECT_EQ(text.lines[1].paddr, 8u);
  const ImageSection& htext = out.section("htext");
  EXPECT_EQ(htext.paddr, 10u);
  EXPECT_EQ(htext.data, std::string("\x04\x00\x05\x00", 4));

  struct Expected {
    std::string name;
    std::uint32_t value;
    std::int8_t sclass;
  };
  // In input order: a.o's symbols, b.o's, then the member's.
  const std::vector<Expected> expected = {{".file", 0, kFileClass},      {"main", 7, kExternal},
                                          {"helper", 11, kExternal},     {"lab", 9, kLabel},
                                          {"helper", 11, kExternal},
                                          {"helper_function_long_name", 10, kExternal}};
  ASSERT_EQ(out.symbols.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(out.symbols[i].name, expected[i].name) << i;
    EXPECT_EQ(out.symbols[i].value, expected[i].value) << i;
    EXPECT_EQ(out.symbols[i].sclass, expected[i].sclass) << i;
  }
  EXPECT_EQ(out.symbols[2].scnum, 0) << "a resolved reference stays undefined";
  // The merged strings in byte order; the .file entry points at its name.
  EXPECT_EQ(out.strings.at(4), "helper_function_long_name");
  EXPECT_EQ(out.strings.at(30), "main.c");
  EXPECT_EQ(out.symbols[0].aux.at(0).substr(0, 4), std::string("\x1e\x00\x00\x00", 4));
}

// A link for the XT1220 with the small script (and LIBPATH "." for the
// libraries), writing app.out.
LinkRun linkVelmo(std::vector<InputFile> files, const std::vector<std::string>& names,
                  const std::string& scriptTail = "", std::vector<std::string> options = {}) {
  files.push_back(scriptFile(std::string(kVelmoScript) + "LIBPATH .\n" + scriptTail));
  std::vector<std::string> arguments = {"/q", "/p", "xt1220", "link.lkr"};
  arguments.insert(arguments.end(), names.begin(), names.end());
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back("/o");
  arguments.push_back("app.out");
  return runLink(files, arguments);
}

ObjectImage outputOf(const LinkRun& run) {
  EXPECT_EQ(run.result.output, "");
  EXPECT_EQ(run.result.status, 0);
  return readObjectImage(readFile(run.file("app.out")));
}

// An object with a one-word code section `section` that defines `defines`
// at its start and references every name of `references`.
ObjectBuilder module(const std::string& section, const std::vector<std::string>& defines,
                     const std::vector<std::string>& references = {}) {
  ObjectBuilder obj = object();
  auto& scn = obj.section(section, kCode);
  scn.data({0x00, 0x00});
  for (const std::string& name : defines) obj.symbol(name, 0, scn, 0, kExternal);
  for (const std::string& name : references) obj.symbol(name, 0, 0, 0, kExternal);
  return obj;
}

LibraryBuilder library(const std::vector<std::pair<std::string, ObjectBuilder>>& members) {
  LibraryBuilder lib;
  for (const auto& [name, member] : members) lib.member(name, member);
  return lib;
}

std::vector<std::string> symbolNames(const ObjectImage& out) {
  std::vector<std::string> names;
  for (const ImageSymbol& sym : out.symbols) names.push_back(sym.name);
  return names;
}

TEST(MemberImport, SmallestMissingNameFirstAndEachMemberOnce) {
  // "a_sym" < "b_sym": ma.o comes in first although mb.o stands first in
  // the library; mab.o would satisfy both but is indexed after them.
  const LibraryBuilder lib = library({{"mb.o", module("sb", {"b_sym"})},
                                      {"ma.o", module("sa", {"a_sym"}, {"c_sym"})},
                                      {"mc.o", module("sc", {"c_sym"})}});
  const ObjectImage out = outputOf(
      linkVelmo({objectFile("a.o", module("text", {"main"}, {"b_sym", "a_sym"})),
                 libraryFile("x.lib", lib)},
                {"a.o", "x.lib"}));
  EXPECT_EQ(symbolNames(out), (std::vector<std::string>{"main", "b_sym", "a_sym", "a_sym",
                                                        "c_sym", "b_sym", "c_sym"}));
}

TEST(MemberImport, FirstLibraryWinsAndLaterLibrariesReachBack) {
  // x is defined in both libraries: first.lib's member is taken; second.lib's
  // member m2.o needs y, which only first.lib defines.
  const LibraryBuilder first =
      library({{"x1.o", module("fromfirst", {"x"})}, {"y1.o", module("why", {"y"})}});
  const LibraryBuilder second =
      library({{"x2.o", module("fromsecond", {"x"})}, {"z2.o", module("zed", {"z"}, {"y"})}});
  const ObjectImage out = outputOf(
      linkVelmo({objectFile("a.o", module("text", {"main"}, {"x", "z"})),
                 libraryFile("first.lib", first), libraryFile("second.lib", second)},
                {"a.o", "first.lib", "second.lib"}));
  EXPECT_TRUE(out.hasSection("fromfirst"));
  EXPECT_FALSE(out.hasSection("fromsecond"));
  EXPECT_TRUE(out.hasSection("zed"));
  EXPECT_TRUE(out.hasSection("why"));
}

TEST(InputIdentity, OneMemberNameInTwoLibrariesLoadsBothParts) {
  // Both members are named m.o and add one word to "text" behind a.o's:
  // text starts at 7, f (first.lib's, imported first) at 8, g at 9.
  const ObjectImage out = outputOf(linkVelmo(
      {objectFile("a.o", module("text", {"main"}, {"f", "g"})),
       libraryFile("first.lib", library({{"m.o", module("text", {"f"})}})),
       libraryFile("second.lib", library({{"m.o", module("text", {"g"})}}))},
      {"a.o", "first.lib", "second.lib"}));
  EXPECT_EQ(out.section("text").size, 6u);
  EXPECT_EQ(out.symbols.at(3).name, "f");
  EXPECT_EQ(out.symbols.at(3).value, 8u);
  EXPECT_EQ(out.symbols.at(4).name, "g");
  EXPECT_EQ(out.symbols.at(4).value, 9u);
}

TEST(InputIdentity, OneObjectNamedTwiceLoadsTwoParts) {
  // "a.o" is found as "./a.o", the name the second argument has already.
  ObjectBuilder obj = object();
  obj.section("text", kCode).data({0x07, 0x00});
  obj.symbol("here", 0, 1, 0, kLabel);
  const ObjectImage out = outputOf(linkVelmo({objectFile("a.o", obj)}, {"a.o", "./a.o"}));
  EXPECT_EQ(out.section("text").data, std::string("\x07\x00\x07\x00", 4));
  ASSERT_EQ(out.symbols.size(), 2u);
  EXPECT_EQ(out.symbols[0].value, 7u);
  EXPECT_EQ(out.symbols[1].value, 8u);
}

// An empty code section with its own section symbol (static, named like
// the section) and, on request, a label in it.
void addEmptySection(ObjectBuilder& obj, const std::string& name, bool withLabel = false) {
  auto& scn = obj.section(name, kCode);
  obj.symbol(name, 0, scn, 0, kStatic);
  if (withLabel) obj.symbol(name + "_l", 0, scn, 0, kLabel);
}

TEST(Pruning, RemovesAnEmptySectionOnlyItsOwnSymbolNames) {
  ObjectBuilder a = module("text", {"main"});
  addEmptySection(a, "gone");
  addEmptySection(a, "labelled", true);
  addEmptySection(a, "twice");
  addEmptySection(a, "MATH_DATA");
  addEmptySection(a, ".tmpdata");
  addEmptySection(a, "stripped");
  a.section("nosymbol", kCode);
  // Only a label names this one: it is not its section symbol.
  a.symbol("other", 0, a.section("onlylabel", kCode), 0, kLabel);
  ObjectBuilder b = module("text2", {"second"});
  addEmptySection(b, "twice");
  // b's own symbol named "gone" lies in b's code: it must keep its section.
  b.symbol("gone", 0, 1, 0, kStatic);
  const LinkRun run = linkVelmo({objectFile("a.o", a), objectFile("b.o", b)}, {"a.o", "b.o"}, "",
                                {"/strip-section", "stripped", "/strip-section", ".tmpdata"});
  const ObjectImage out = outputOf(run);
  for (const char* kept : {"labelled", "twice", "MATH_DATA", "nosymbol", "onlylabel"}) {
    EXPECT_TRUE(out.hasSection(kept)) << kept;
  }
  for (const char* removed : {"gone", "stripped", ".tmpdata"}) {
    EXPECT_FALSE(out.hasSection(removed)) << removed;
  }
  // a.o's section symbols of the removed sections are marked removed (-3),
  // and nothing else: b.o's own "gone" stays in b.o's code with "second".
  const std::vector<std::string> marked = {"gone", ".tmpdata", "stripped"};
  for (const ImageSymbol& sym : out.symbols) {
    const bool ofA = sym.index < out.symbol("second").index;
    const bool isMarked = std::count(marked.begin(), marked.end(), sym.name) != 0;
    EXPECT_EQ(sym.scnum == -3, ofA && isMarked) << sym.name;
  }
  EXPECT_EQ(out.symbols.back().name, "gone");
  EXPECT_EQ(out.symbols.back().scnum, out.symbol("second").scnum);
  EXPECT_EQ(out.symbols.back().value, out.symbol("second").value);
}

TEST(Pruning, NothingIsRemovedInAbsoluteMode) {
  ObjectBuilder a = object(kXT1220, kAbsoluteObject);
  a.section("text", kCode | kAbs, 0x10).data({0x00, 0x00});
  addEmptySection(a, "gone");
  a.sectionNumber(2).setFlags(kCode | kAbs);
  const ObjectImage out = outputOf(linkVelmo({objectFile("a.o", a)}, {"a.o"}));
  EXPECT_TRUE(out.hasSection("gone"));
  EXPECT_EQ(out.symbol("gone").scnum, 2);
}

// An object with initialized data "vars" (bytes 11 22 33) that defines
// "data" at byte 1, and the one-word code section "text" with "main".
ObjectBuilder dataObject(std::int8_t dataClass = kExternal, std::uint32_t dataValue = 1) {
  ObjectBuilder obj = module("text", {"main"});
  auto& vars = obj.section("vars", kIData);
  vars.data({0x11, 0x22, 0x33});
  obj.symbol("data", dataValue, vars, 0, dataClass);
  return obj;
}

TEST(ModInit, WritesTheLowByteAtTheFirstExternalOfThatName) {
  // b.o, linked first, defines "data" as a static symbol: passed over. The
  // ROM images hold each byte as a RETLW word (0x34nn) on the 14-bit core.
  ObjectBuilder b = object();
  auto& vars2 = b.section("vars2", kIData);
  vars2.data({0x44});
  b.symbol("data", 0, vars2, 0, kStatic);
  const ObjectImage out =
      outputOf(linkVelmo({objectFile("a.o", dataObject()), objectFile("b.o", b)}, {"b.o", "a.o"},
                         "", {"/mod-init", "data=0x1234"}));
  EXPECT_EQ(out.section("vars_i").data, std::string("\x11\x34\x34\x34\x33\x34", 6));
  EXPECT_EQ(out.section("vars2_i").data, std::string("\x44\x34", 2));
}

TEST(ModInit, ASymbolBeyondItsSectionEndsTheLink) {
  const LinkRun run = linkVelmo({objectFile("a.o", dataObject(kExternal, 3))}, {"a.o"}, "",
                                {"/mod-init", "data=5"});
  EXPECT_EQ(run.result.output,
            "Error - /mod-init symbol 'data' lies beyond the end of section 'vars' in file "
            "'./a.o'.\n");
  EXPECT_EQ(run.result.status, 1);
  EXPECT_FALSE(testsupport::fileExists(run.file("app.out")));
}

const char* const kStack = "STACK SIZE=0x10 RAM=gpr1\n";

// An absolute object: "text" at 0x10 with "main", referencing `references`.
ObjectBuilder absoluteObject(const std::vector<std::string>& references = {}) {
  ObjectBuilder obj = object(kXT1220, kAbsoluteObject);
  auto& text = obj.section("text", kCode | kAbs, 0x10);
  text.data({0x00, 0x00});
  obj.symbol("main", 0x10, text, 0, kExternal);
  for (const std::string& name : references) obj.symbol(name, 0, 0, 0, kExternal);
  return obj;
}

TEST(AbsoluteMode, AStackStatementPlacesNoStackAndNoTable) {
  const ObjectImage out =
      outputOf(linkVelmo({objectFile("a.o", absoluteObject())}, {"a.o"}, kStack));
  EXPECT_EQ(out.section("text").paddr, 0x10u);
  EXPECT_FALSE(out.hasSection(".stack"));
  EXPECT_FALSE(out.hasSection(".cinit"));
  EXPECT_EQ(out.symbol("main").value, 0x10u);
}

// Absolute mode places no stack: its symbols do not exist, so a reference
// has no definition and an input may define them.
TEST(AbsoluteMode, TheStackSymbolsDoNotExist) {
  for (const char* name : {"_stack", "_stksize"}) {
    const LinkRun run =
        linkVelmo({objectFile("a.o", absoluteObject({name}))}, {"a.o"}, kStack);
    EXPECT_EQ(run.result.output, std::string("Error - could not find definition of symbol '") +
                                     name + "' in file './a.o'.\n");
    EXPECT_EQ(run.result.status, 1);
  }
  ObjectBuilder defines = absoluteObject();
  defines.symbol("_stack", 0x10, 1, 0, kExternal);
  defines.symbol("_stksize", 0x12, 1, 0, kExternal);
  const ObjectImage out = outputOf(linkVelmo({objectFile("a.o", defines)}, {"a.o"}, kStack));
  EXPECT_EQ(out.symbol("_stack").value, 0x10u);
  EXPECT_EQ(out.symbol("_stksize").value, 0x12u);
}

// "_cinit" exists in absolute mode too, without a table: a reference gets 0.
TEST(AbsoluteMode, AReferenceToCinitReceivesZero) {
  const ObjectImage out =
      outputOf(linkVelmo({objectFile("a.o", absoluteObject({"_cinit"}))}, {"a.o"}, kStack));
  EXPECT_EQ(out.symbol("_cinit").value, 0u);
  EXPECT_EQ(out.symbol("_cinit").scnum, 0);
  EXPECT_FALSE(out.hasSection(".cinit"));
}

TEST(AbsoluteMode, AnInputThatDefinesCinitFails) {
  ObjectBuilder defines = absoluteObject();
  defines.symbol("_cinit", 0x10, 1, 0, kExternal);
  const LinkRun run = linkVelmo({objectFile("a.o", defines)}, {"a.o"});
  EXPECT_EQ(run.result.output, "Error - symbol '_cinit' has multiple definitions.\n");
  EXPECT_EQ(run.result.status, 1);
  EXPECT_FALSE(testsupport::fileExists(run.file("app.out")));
}

TEST(LinkerSymbols, StackSymbolsCarryTheStackStartAndSizeInBytes) {
  const ObjectImage out = outputOf(linkVelmo(
      {objectFile("a.o", module("text", {"main"}, {"_stack", "_stksize", "_cinit"}))}, {"a.o"},
      kStack));
  const ImageSection& stack = out.section(".stack");
  EXPECT_EQ(out.symbol("_stack").value, stack.paddr);
  EXPECT_EQ(out.symbol("_stksize").value, 0x10u);
  EXPECT_EQ(out.symbol("_cinit").value, out.section(".cinit").paddr);
  EXPECT_EQ(out.symbol("_stack").scnum, 0);
}

TEST(SectionReferences, ReceiveTheStartOfTheWholeSection) {
  // Both objects add to "vars"; the reference gets the section's start.
  ObjectBuilder a = dataObject();
  a.symbol(".vars", 0, 0, 0, kExternal);
  ObjectBuilder b = object();
  b.section("vars", kIData).data({0x55});
  const ObjectImage out =
      outputOf(linkVelmo({objectFile("a.o", a), objectFile("b.o", b)}, {"a.o", "b.o"}));
  EXPECT_EQ(out.symbol(".vars").value, out.section("vars").paddr);
  EXPECT_EQ(out.section("vars").size, 4u);
}

std::vector<LinkCase> resolutionCases() {
  const std::string script = std::string(kVelmoScript) + "LIBPATH .\n";
  auto withRef = [](const std::string& name) { return module("text", {"main"}, {name}); };
  return {
      {"section reference to no section",
       {objectFile("a.o", withRef(".nosuch")), scriptFile(script)},
       {"/q", "/p", "xt1220", "link.lkr", "a.o"},
       "Error - could not resolve section reference 'nosuch' in file './a.o'.\n",
       1},
      {"lone dot names the empty section",
       {objectFile("a.o", withRef(".")), scriptFile(script)},
       {"/q", "/p", "xt1220", "link.lkr", "a.o"},
       "Error - could not resolve section reference '' in file './a.o'.\n",
       1},
      {"a library that defines a name twice fails the run",
       {objectFile("a.o", withRef("f")),
        libraryFile("x.lib", library({{"m1.o", module("s1", {"f"})}, {"m2.o", module("s2", {"f"})}})),
        scriptFile(script)},
       {"/q", "/p", "xt1220", "link.lkr", "a.o", "x.lib"},
       "Error - Symbol 'f' has multiple external definitions.\n",
       1},
      {"a stripped .cinit table with entries fails the run",
       {objectFile("a.o", dataObject()), scriptFile(script)},
       {"/q", "/p", "xt1220", "link.lkr", "a.o", "/strip-section", ".cinit"},
       "Error - Section .cinit may not be stripped because it is not empty\n",
       1},
  };
}
INSTANTIATE_TEST_SUITE_P(Resolution, LinkCaseTest, ::testing::ValuesIn(resolutionCases()),
                         caseName);

// Inputs whose counts and indices point nowhere: each ends with its message,
// or links, but never crashes.
std::vector<LinkCase> badInputCases() {
  const std::string script = std::string(kVelmoScript) + "LIBPATH .\n";
  const std::vector<std::string> linkA = {"/q", "/p", "xt1220", "link.lkr", "a.o", "/o", "app.out"};
  ObjectBuilder auxPastEnd = module("text", {"main"});
  auxPastEnd.symbol("last", 0, 1, 0, kExternal).setNumAux(200);
  ObjectBuilder emptyFileName = module("text", {"main"});
  emptyFileName.symbol(".file", 0, -2, 0, kFileClass).auxFileOffset(0);
  ObjectBuilder fileWithoutAux = module("text", {"main"});
  fileWithoutAux.symbol(".file", 0, -2, 0, kFileClass);
  ObjectBuilder fileNameNowhere = module("text", {"main"});
  fileNameNowhere.symbol(".file", 0, -2, 0, kFileClass).auxFileOffset(999);
  ObjectBuilder badMember = module("s", {"f"});
  badMember.symbol("g", 0, 7, 0, kExternal);
  return {
      {"aux count past the end of the table", {objectFile("a.o", auxPastEnd), scriptFile(script)},
       linkA, "", 0},
      {"file name at offset 0 is empty",
       {objectFile("a.o", emptyFileName), scriptFile(script)}, linkA, "", 0},
      {"file symbol without its aux entry", {objectFile("a.o", fileWithoutAux), scriptFile(script)},
       linkA, "", 0},
      {"file name at no string",
       {objectFile("a.o", fileNameNowhere), scriptFile(script)},
       linkA,
       "Error - Unable to find aux_file name in string table.\n",
       1},
      {"library member that fails the object check",
       {objectFile("a.o", module("text", {"main"}, {"f"})),
        libraryFile("x.lib", library({{"m.o", badMember}})), scriptFile(script)},
       {"/q", "/p", "xt1220", "link.lkr", "a.o", "x.lib"},
       "Error - Coff file 'm.o' symbol[1] has an invalid n_scnum.\n"
       "Error - Could not build member 'm.o' in library file './x.lib'. \n",
       1},
      {"library member that fails the object check and is never imported",
       {objectFile("a.o", module("text", {"main"}, {"h"})),
        libraryFile("x.lib", library({{"m.o", badMember}, {"n.o", module("t", {"h"})}})),
        scriptFile(script)},
       {"/q", "/p", "xt1220", "link.lkr", "a.o", "x.lib"},
       "",
       0},
      {"library member that fails the object check, imported for another member",
       {objectFile("a.o", module("text", {"main"}, {"h"})),
        libraryFile("x.lib", library({{"m.o", badMember}, {"n.o", module("t", {"h"}, {"f"})}})),
        scriptFile(script)},
       {"/q", "/p", "xt1220", "link.lkr", "a.o", "x.lib"},
       "Error - Coff file 'm.o' symbol[1] has an invalid n_scnum.\n"
       "Error - Could not build member 'm.o' in library file './x.lib'. \n",
       1},
  };
}
INSTANTIATE_TEST_SUITE_P(BadInput, LinkCaseTest, ::testing::ValuesIn(badInputCases()), caseName);

// The 20 bytes of a symbol record: name, value, section, type, class, aux.
std::string symbolRecord(const std::string& name, std::int16_t scnum, std::int8_t sclass) {
  std::string record = name;
  record.resize(8, '\0');
  record += testsupport::le32(0);
  record += testsupport::le16(static_cast<std::uint16_t>(scnum));
  record += testsupport::le32(0);
  record += std::string(1, static_cast<char>(sclass));
  record += std::string(1, '\0');
  return record;
}

TEST(MemberImport, AMemberIsNeverImportedTwice) {
  // The member's symbol "x" claims one aux entry but has no aux kind, so
  // "hid" behind it is a symbol, as the index finds it: the member comes in
  // once (although it references "hid" itself) and defines "hid".
  ObjectBuilder member = module("s", {"f"}, {"hid"});
  member.symbol("x", 0, -1, 0, kExternal).auxRaw(symbolRecord("hid", 1, kExternal));
  const ObjectImage out =
      outputOf(linkVelmo({objectFile("a.o", module("text", {"main"}, {"hid"})),
                          libraryFile("x.lib", library({{"m.o", member}}))},
                         {"a.o", "x.lib"}));
  EXPECT_EQ(out.section("s").size, 2u);
}

TEST(StringTables, OneMergedTableInByteOrderThenTheLongDefinedNames) {
  // a.o holds alpha_function, zeta_function and an orphan string; b.o
  // refers to zeta_function through a table of its own.
  ObjectBuilder a = module("text", {"zeta_function", "alpha_function"});
  a.addString("beta_orphan_str");
  ObjectBuilder b = module("text2", {"other"}, {"zeta_function"});
  const ObjectImage out = outputOf(linkVelmo({objectFile("a.o", a), objectFile("b.o", b)},
                                             {"a.o", "b.o"}, "",
                                             {"/z", "sixteen_chars_zz=5", "/z", "seven_7=1"}));
  // 4 + 15 = 19, 19 + 16 = 35, 35 + 14 = 49, 49 + 17 = 66.
  const std::map<std::uint32_t, std::string> expected = {{4, "alpha_function"},
                                                         {19, "beta_orphan_str"},
                                                         {35, "zeta_function"},
                                                         {49, "sixteen_chars_zz"}};
  EXPECT_EQ(out.strings, expected);
  EXPECT_EQ(out.symbols.at(0).name, "zeta_function");
  EXPECT_EQ(out.symbols.at(1).name, "alpha_function");
  EXPECT_EQ(out.symbols.at(3).name, "zeta_function");
  EXPECT_EQ(out.symbols.at(3).value, out.symbols.at(0).value);
}

TEST(Relocation, MovesTheRelocatableClassesOnly) {
  // "text" lands at 7, behind the two words of the .cinit table.
  ObjectBuilder a = object();
  auto& text = a.section("text", kCode);
  text.data({0x00, 0x00, 0x00, 0x00}).line(0, 5, 1, 0, 0);
  struct Case {
    const char* name;
    std::int8_t sclass;
    std::int16_t scnum;
    std::uint32_t value;
    std::uint32_t relocated;
  };
  const std::vector<Case> cases = {
      {"ext", kExternal, 1, 1, 8}, {"stat", kStatic, 1, 1, 8},   {"lab", kLabel, 1, 1, 8},
      {".bb", 100, 1, 1, 8},       {".bf", 101, 1, 1, 8},        {"field", 18, 1, 1, 1},
      {"abs", kExternal, -1, 0x55, 0x55}, {"dbg", kStatic, -2, 3, 3},
  };
  for (const Case& c : cases) a.symbol(c.name, c.value, c.scnum, 0, c.sclass);
  const ObjectImage out = outputOf(linkVelmo({objectFile("a.o", a)}, {"a.o"}));
  for (const Case& c : cases) EXPECT_EQ(out.symbol(c.name).value, c.relocated) << c.name;
  ASSERT_EQ(out.section("text").lines.size(), 1u);
  EXPECT_EQ(out.section("text").lines[0].paddr, 8u);
}

TEST(ProcessorCheck, TheDeviceGivesTheFamilyWidths) {
  struct Case {
    const char* part;
    std::uint32_t procId;
    std::uint32_t romWidthBits;
  };
  const Case cases[] = {{"xt1220", kXT1220, 14}, {"xt2440", kXT2440, 16}, {"xt3220", kXT3220, 12},
                        {"xt4200", kXT4200, 8},  {"xt5220", kXT5220, 14}};
  const std::string script =
      "CODEPAGE NAME=page START=0x0 END=0x3FF\nDATABANK NAME=bank START=0x20 END=0x7F\n";
  for (const Case& c : cases) {
    ObjectBuilder obj = object(c.procId);
    obj.section("text", kCode).data({0x00, 0x00});
    const LinkRun run = runLink({objectFile("a.o", obj), scriptFile(script)},
                                {"/q", "/p", c.part, "link.lkr", "a.o"});
    EXPECT_EQ(run.result.output, "") << c.part;
    EXPECT_EQ(run.result.status, 0) << c.part;
    const ObjectImage out = readObjectImage(readFile(run.file("a.out")));
    EXPECT_EQ(out.romWidthBits, c.romWidthBits) << c.part;
    EXPECT_EQ(out.ramWidthBits, 8u) << c.part;
    EXPECT_EQ(out.procType, c.procId) << c.part;
  }
}

TEST(SectionTables, AStatementForNoSectionAddsNone) {
  const ObjectImage out =
      outputOf(linkVelmo({objectFile("a.o", module("text", {"main"}))}, {"a.o"},
                         "SECTION NAME=ghost ROM=page0\nSECTION NAME=spook RAM=gpr0\n"));
  EXPECT_FALSE(out.hasSection("ghost"));
  EXPECT_FALSE(out.hasSection("spook"));
  EXPECT_EQ(out.section("text").paddr, 7u);
}

// Parts of one program section, each from its own object, laid one after
// another. Where a program address holds two bytes every part begins at a
// whole address, so a part of an odd size is followed by one zero byte when
// another part comes after it; the last part is not padded.
TEST(SectionTables, OddSizedProgramPartsArePaddedToWholeAddresses) {
  struct Family {
    const char* part;
    std::uint32_t procId;
    bool twoBytesPerAddress;
  };
  const Family families[] = {{"xt1220", kXT1220, true},
                             {"xt2440", kXT2440, true},
                             {"xt3220", kXT3220, true},
                             {"xt5220", kXT5220, true},
                             {"xt4200", kXT4200, false}};
  struct Case {
    std::vector<std::vector<std::uint8_t>> parts;
    std::vector<std::uint8_t> padded;    // the section on two bytes per address
    std::vector<std::uint8_t> unpadded;  // on one byte per address
  };
  const std::vector<Case> cases = {
      {{{0x11, 0x22, 0x33}}, {0x11, 0x22, 0x33}, {0x11, 0x22, 0x33}},
      {{{0x11, 0x22, 0x33}, {0x44, 0x55}},
       {0x11, 0x22, 0x33, 0, 0x44, 0x55},
       {0x11, 0x22, 0x33, 0x44, 0x55}},
      {{{0x11}, {0x22, 0x33, 0x44}, {}, {0x55}},
       {0x11, 0, 0x22, 0x33, 0x44, 0, 0x55},
       {0x11, 0x22, 0x33, 0x44, 0x55}},
      {{{0x11, 0x22, 0x33}, {}}, {0x11, 0x22, 0x33}, {0x11, 0x22, 0x33}},
      {{{0x11, 0x22, 0x33}, {0x44, 0x55, 0x66}},
       {0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66},
       {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}},
  };
  const std::string script =
      "CODEPAGE NAME=page START=0x0 END=0x3FF\nDATABANK NAME=bank START=0x20 END=0x7F\n";
  for (const Family& family : families) {
    for (const std::uint32_t kind : {kCode, kRomData}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(family.part) + (kind == kCode ? " code, " : " romdata, ") +
                     std::to_string(c.parts.size()) + " parts");
        std::vector<InputFile> files = {scriptFile(script)};
        std::vector<std::string> arguments = {"/q", "/p", family.part, "link.lkr"};
        for (std::size_t k = 0; k < c.parts.size(); ++k) {
          ObjectBuilder obj = object(family.procId);
          auto& tab = obj.section("tab", kind);
          if (!c.parts[k].empty()) tab.data(c.parts[k]);
          obj.symbol("part" + std::to_string(k), 0, tab, 0, kExternal);
          const std::string name = "p" + std::to_string(k) + ".o";
          files.push_back(objectFile(name, obj));
          arguments.push_back(name);
        }
        const LinkRun run = runLink(files, arguments);
        EXPECT_EQ(run.result.output, "");
        ASSERT_EQ(run.result.status, 0);
        const ObjectImage out = readObjectImage(readFile(run.file("a.out")));
        const std::vector<std::uint8_t>& expected =
            family.twoBytesPerAddress ? c.padded : c.unpadded;
        const ImageSection& tab = out.section("tab");
        EXPECT_EQ(tab.size, expected.size());
        EXPECT_EQ(tab.data, std::string(expected.begin(), expected.end()));
        // Each part's symbol stands at the address its part begins at.
        const std::uint32_t unit = family.twoBytesPerAddress ? 2 : 1;
        std::uint32_t at = tab.paddr;
        for (std::size_t k = 0; k < c.parts.size(); ++k) {
          EXPECT_EQ(out.symbol("part" + std::to_string(k)).value, at) << k;
          at += static_cast<std::uint32_t>((c.parts[k].size() + unit - 1) / unit);
        }
      }
    }
  }
}

}  // namespace
}  // namespace linktest

// Complete links read back field by field: where the sections of the inputs
// and library members went, the symbol values, the line numbers, the string
// table, and the run's output and status.
#include "LinkCase.h"
#include "ObjectImage.h"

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

}  // namespace
}  // namespace linktest

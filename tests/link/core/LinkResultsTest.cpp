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

}  // namespace
}  // namespace linktest

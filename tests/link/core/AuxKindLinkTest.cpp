// Aux entries taken by their kind, as the object reader takes them: a symbol
// whose aux kind is none keeps the symbol behind it, only a file entry by
// its kind has its name moved to the merged string table, and each output
// reads back to the same symbols.
#include "LinkCase.h"
#include "ObjectImage.h"

#include <sstream>

namespace linktest {
namespace {

using testsupport::readFile;

// n_type of an array (first derived type 3).
constexpr std::uint32_t kArrayType = 0x60;

LinkRun linkApp(std::vector<InputFile> files, const std::vector<std::string>& names,
                std::vector<std::string> options = {}) {
  files.push_back(scriptFile(kVelmoScript));
  std::vector<std::string> arguments = {"/q", "/p", "xt1220", "link.lkr"};
  arguments.insert(arguments.end(), names.begin(), names.end());
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.insert(arguments.end(), {"/o", "app.out"});
  return runLink(files, arguments);
}

ObjectImage outputOf(const LinkRun& run) {
  EXPECT_EQ(run.result.output, "");
  EXPECT_EQ(run.result.status, 0);
  return readObjectImage(readFile(run.file("app.out")));
}

std::uint32_t firstWord(const std::string& aux) {
  std::uint32_t value = 0;
  for (int k = 3; k >= 0; --k) value = value << 8 | static_cast<unsigned char>(aux.at(k));
  return value;
}

// The map's row of a symbol in the table sorted by name.
std::string mapRow(const std::string& map, const std::string& name) {
  std::istringstream lines(map);
  std::string line;
  const std::string head = std::string(25 - name.size(), ' ') + name + " ";
  while (std::getline(lines, line)) {
    if (line.rfind(head, 0) == 0) return line;
  }
  return "";
}

TEST(AuxKind, SymbolWithoutAuxKindKeepsTheSymbolBehindIt) {
  // x claims one aux entry, but class 2 with type 0 gives it no aux kind:
  // "helper" behind it is a symbol, which main.o needs.
  ObjectBuilder main = object();
  main.section("text", kCode).data({0x01, 0x00});
  main.symbol("main", 0, 1, kFunctionType, kExternal);
  main.symbol("helper", 0, 0, kFunctionType, kExternal);
  ObjectBuilder h = object();
  auto& htext = h.section("htext", kCode);
  htext.data({0x02, 0x00, 0x03, 0x00});
  h.symbol("x", 0, htext, 0, kExternal).setNumAux(1);
  h.symbol("helper", 1, htext, kFunctionType, kExternal);

  const ObjectImage out =
      outputOf(linkApp({objectFile("main.o", main), objectFile("h.o", h)}, {"main.o", "h.o"}));
  // The test-side reader steps over n_numaux entries: x leaves with none, so
  // that every symbol reads back as a symbol.
  ASSERT_EQ(out.symbols.size(), 4u);
  EXPECT_EQ(out.symbols[2].name, "x");
  EXPECT_EQ(out.symbols[2].numaux, 0);
  EXPECT_EQ(out.symbols[2].index, 2u);
  EXPECT_EQ(out.symbols[3].name, "helper");
  EXPECT_EQ(out.symbols[3].index, 3u);
  EXPECT_EQ(out.symbols[3].value, out.section("htext").paddr + 1);
  EXPECT_EQ(out.symbols[3].scnum, out.symbols[2].scnum);
}

// Strings are added before any name so that their input offsets differ from
// their merged ones (the merged table is in text order): "zzz_long_symbol"
// at 4, then the others.
ObjectBuilder stringsFirst(const std::vector<std::string>& texts) {
  ObjectBuilder obj = object();
  for (const std::string& text : texts) obj.stringOffset(text);
  return obj;
}

TEST(AuxKind, FileNamedSymbolOfAnotherClassKeepsItsArrayAux) {
  // ".file" of class 2 with an array aux whose tag index, 4, is also the
  // input offset of a string. With /m the map lists "after" with no file.
  ObjectBuilder obj = stringsFirst({"zzz_long_symbol", "aaa_long_symbol"});
  auto& text = obj.section("text", kCode);
  text.data({0x01, 0x00, 0x02, 0x00});
  obj.symbol("zzz_long_symbol", 0, text, 0, kExternal);
  obj.symbol("aaa_long_symbol", 0, text, 0, kExternal);
  obj.symbol(".file", 0, -1, kArrayType, kExternal).auxArr({.tagndx = 4, .size = 2});
  obj.symbol("after", 1, text, 0, kExternal);

  const LinkRun run = linkApp({objectFile("a.o", obj)}, {"a.o"}, {"/m", "app.map"});
  const ObjectImage out = outputOf(run);
  ASSERT_EQ(out.symbols.size(), 4u);
  EXPECT_EQ(out.symbols[2].name, ".file");
  EXPECT_EQ(out.symbols[2].sclass, kExternal);
  ASSERT_EQ(out.symbols[2].aux.size(), 1u);
  EXPECT_EQ(firstWord(out.symbols[2].aux[0]), 4u) << "the array's tag index";
  EXPECT_EQ(out.symbols[3].name, "after");
  const std::string row = mapRow(readFile(run.file("app.map")), "after");
  ASSERT_NE(row, "");
  const std::size_t end = row.find_last_not_of(' ');
  EXPECT_EQ(row.substr(end - 5, 6), "extern") << row;
}

TEST(AuxKind, FileClassSymbolOfAnotherNameNamesItsFileInTheOutput) {
  // "source" of class 103: its file entry points at "other.c", offset 20 in
  // the input and 4 in the merged table.
  ObjectBuilder obj = stringsFirst({"zzz_long_symbol"});
  auto& text = obj.section("text", kCode);
  text.data({0x01, 0x00});
  obj.symbol("source", 0, -2, 0, kFileClass).auxFile("other.c");
  obj.symbol("zzz_long_symbol", 0, text, 0, kExternal);

  const ObjectImage out = outputOf(linkApp({objectFile("a.o", obj)}, {"a.o"}));
  ASSERT_EQ(out.symbols.size(), 2u);
  EXPECT_EQ(out.symbols[0].name, "source");
  ASSERT_EQ(out.symbols[0].aux.size(), 1u);
  const std::uint32_t offset = firstWord(out.symbols[0].aux[0]);
  ASSERT_EQ(out.strings.count(offset), 1u) << offset;
  EXPECT_EQ(out.strings.at(offset), "other.c");
  EXPECT_EQ(out.symbols[1].name, "zzz_long_symbol");
}

TEST(AuxKind, FunctionOfAnArrayTypeHasNoActivationRecord) {
  // A function type with an array among its derived types has an array aux
  // entry; its bytes where a function entry holds the activation-record
  // section (16 and 17) name section 1, which must not count.
  ObjectBuilder obj = object();
  auto& text = obj.section("text", kCode);
  text.data({0x01, 0x00});
  std::string aux(20, '\0');
  aux[16] = 1;
  obj.symbol("f", 0, text, kFunctionType | 0x300, kExternal).auxRaw(aux);

  const ObjectImage out = outputOf(linkApp({objectFile("a.o", obj)}, {"a.o"}));
  ASSERT_EQ(out.symbols.size(), 1u);
  EXPECT_EQ(out.symbols[0].name, "f");
  EXPECT_EQ(out.symbols[0].aux.at(0), aux);
}

}  // namespace
}  // namespace linktest

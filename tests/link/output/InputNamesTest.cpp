// Once the string tables are merged, the inputs let go of their own tables
// and read every name through the merged one: each name reads as it did
// through the input's own table, and an offset the input never held still
// fails to read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OutputTestSupport.h"
#include "SymbolWalk.h"

using namespace outputtest;

namespace {

constexpr std::int8_t kExternal = 2;
constexpr std::int8_t kFileClass = 103;

// Every symbol name of the input and the name of every ".file" entry, in
// table order, as the reader gives them through `name`.
template <typename Name>
std::vector<std::string> namesOf(const Coff& input, Name name) {
  std::vector<std::string> names;
  for (const auto& [index, sym, aux] : symbolsOf(input)) {
    names.push_back(name(sym));
    if (names.back() == ".file" && !aux.empty()) names.push_back(name(aux.front().file));
  }
  return names;
}

std::vector<std::string> ownNamesOf(const Coff& input) {
  return namesOf(input, [&](const auto& entry) { return Coff::getName(entry, input.cStringTbl); });
}

// The input's first symbol of that name, read as the link reads it.
const CoffSymbol& symbolNamed(const LinkerTestAccess& c, const Coff& input,
                              const std::string& name) {
  for (const auto& [index, sym, aux] : symbolsOf(input)) {
    if (c.nameOf(input, sym) == name) return sym;
  }
  ADD_FAILURE() << name;
  return input.cSymTbl.front().sym;
}

struct TwoInputs {
  OutputLink link;
  Coff* first = nullptr;
  Coff* second = nullptr;

  TwoInputs() {
    ObjectBuilder a;
    auto& code = a.section(".code", 0x20);
    code.data({0, 0});
    a.symbol(".file", 0, -2, 0, kFileClass).auxFile("first_source.c");
    a.symbol("shared_function", 0, code, 0, kExternal);
    a.symbol("first_only_name", 1, code, 0, kExternal);
    a.symbol("f", 0, code, 0, kExternal);
    a.symbol("zeta_reference", 0, 0, 0, kExternal);
    a.addString("first_orphan_string");
    ObjectBuilder b;
    auto& text = b.section("long_text_section", 0x20);
    text.data({0, 0});
    b.symbol(".file", 0, -2, 0, kFileClass).auxFile("b.c");
    b.symbol("zeta_reference", 0, text, 0, kExternal);
    b.symbol("shared_function", 0, 0, 0, kExternal);
    b.symbol("second_only_name", 0, text, 0, kExternal);
    first = &link.addInput(a, "a.o");
    second = &link.addInput(b, "b.o");
  }
};

TEST(InputNames, EveryNameReadsAsBeforeTheMerge) {
  TwoInputs inputs;
  LinkerTestAccess& c = inputs.link.c;
  const std::vector<std::string> firstNames = ownNamesOf(*inputs.first);
  const std::vector<std::string> secondNames = ownNamesOf(*inputs.second);
  ASSERT_EQ(firstNames, (std::vector<std::string>{".file", "first_source.c", "shared_function",
                                                  "first_only_name", "f", "zeta_reference"}));
  std::string error;
  ASSERT_TRUE(inputs.link.cLinker.mergeStringTbls(error)) << error;
  for (const auto& [input, before] :
       {std::pair{inputs.first, firstNames}, std::pair{inputs.second, secondNames}}) {
    SCOPED_TRACE(input->cName);
    EXPECT_TRUE(input->cStringTbl.empty());
    EXPECT_EQ(namesOf(*input, [&](const auto& entry) { return c.nameOf(*input, entry); }), before);
  }
  // The merged table holds each text once, the section name too.
  std::vector<std::string> texts;
  for (const auto& [offset, text] : c.cOutput.cStringTbl) texts.push_back(text);
  EXPECT_EQ(texts, (std::vector<std::string>{"b.c", "first_only_name", "first_orphan_string",
                                             "first_source.c", "long_text_section",
                                             "second_only_name", "shared_function",
                                             "zeta_reference"}));
}

TEST(InputNames, AnOffsetOfAnotherInputIsNotTheInputsName) {
  TwoInputs inputs;
  LinkerTestAccess& c = inputs.link.c;
  std::string error;
  ASSERT_TRUE(inputs.link.cLinker.mergeStringTbls(error)) << error;
  const Coff& first = *inputs.first;
  const Coff& second = *inputs.second;
  struct Case {
    const Coff* reader;
    const char* name;    // a symbol of the second input
    bool throughMerged;  // else through the reader's own (empty) table
  };
  const std::vector<Case> cases = {
      {&second, "second_only_name", true},
      {&first, "second_only_name", false},
      {&first, "shared_function", true},
      {&first, "zeta_reference", true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string(row.reader->cName) + " " + row.name);
    const CoffSymbol& symbol = symbolNamed(c, second, row.name);
    const CoffStringTable& holder =
        row.throughMerged ? c.cOutput.cStringTbl : row.reader->cStringTbl;
    EXPECT_EQ(&c.stringsHolding(*row.reader, symbol), &holder);
  }
  // A name in the entry itself needs no table.
  EXPECT_EQ(&c.stringsHolding(first, symbolNamed(c, first, "f")), &first.cStringTbl);
}

TEST(InputNames, TheOffsetsAreLetGoWithTheInputSymbols) {
  TwoInputs inputs;
  std::string error;
  ASSERT_TRUE(inputs.link.cLinker.mergeStringTbls(error)) << error;
  EXPECT_EQ(inputs.link.c.cInputStrings.size(), 2u);
  inputs.link.cLinker.releaseInputSymbols();
  EXPECT_TRUE(inputs.link.c.cInputStrings.empty());
}

}  // namespace

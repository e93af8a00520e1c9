// The bounded walk over a symbol table: each symbol once with its aux
// entries, and never a step past the table's end.
#include "SymbolWalk.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A source-file symbol: its aux entries are of a kind.
CoffSymEntry symbolWithAux(std::uint8_t numAux) {
  CoffSymEntry entry{};
  entry.sym.n_sclass = 103;
  entry.sym.n_numaux = numAux;
  return entry;
}

// A symbol whose n_numaux claims entries that its aux kind (none) denies.
CoffSymEntry symbolWithoutAuxKind(std::uint8_t numAux) {
  CoffSymEntry entry{};
  entry.sym.n_sclass = 2;
  entry.sym.n_numaux = numAux;
  return entry;
}

// (index, aux count) of every item the walk yields.
std::vector<std::pair<std::size_t, std::size_t>> walk(const std::vector<CoffSymEntry>& table) {
  std::vector<std::pair<std::size_t, std::size_t>> items;
  for (const auto& item : symbolsOf(table)) items.emplace_back(item.index, item.aux.size());
  return items;
}

TEST(SymbolWalk, YieldsEachSymbolWithItsAuxEntries) {
  std::vector<CoffSymEntry> table{symbolWithAux(1), {}, symbolWithAux(0), symbolWithAux(2), {}, {}};
  using Items = std::vector<std::pair<std::size_t, std::size_t>>;
  EXPECT_EQ(walk(table), (Items{{0, 1}, {2, 0}, {3, 2}}));
}

TEST(SymbolWalk, SymbolWithoutAuxKindHasNoAuxEntries) {
  // As the reader takes them: the entries behind such a symbol are symbols.
  std::vector<CoffSymEntry> table{symbolWithoutAuxKind(1), symbolWithoutAuxKind(3),
                                  symbolWithAux(1), {}, symbolWithoutAuxKind(255)};
  using Items = std::vector<std::pair<std::size_t, std::size_t>>;
  EXPECT_EQ(walk(table), (Items{{0, 0}, {1, 0}, {2, 1}, {4, 0}}));
}

TEST(SymbolWalk, EmptyTableYieldsNothing) { EXPECT_TRUE(walk({}).empty()); }

TEST(SymbolWalk, AuxCountPastTheEndIsCutAtTheEnd) {
  struct Case {
    std::vector<CoffSymEntry> table;
    std::vector<std::pair<std::size_t, std::size_t>> expected;
  };
  const Case cases[] = {
      {{symbolWithAux(255)}, {{0, 0}}},
      {{symbolWithAux(0), symbolWithAux(5), {}}, {{0, 0}, {1, 1}}},
      {{symbolWithAux(2), {}, {}}, {{0, 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(walk(c.table), c.expected);
}

TEST(SymbolWalk, WritesThroughToTheTable) {
  Coff coff;
  coff.cSymTbl = {symbolWithAux(1), {}, symbolWithAux(0)};
  for (auto [index, sym, aux] : symbolsOf(coff)) {
    sym.n_value = static_cast<std::uint32_t>(index) + 100;
    for (CoffSymEntry& entry : aux) entry.bytes[0] = 7;
  }
  EXPECT_EQ(coff.cSymTbl[0].sym.n_value, 100u);
  EXPECT_EQ(coff.cSymTbl[1].bytes[0], 7);
  EXPECT_EQ(coff.cSymTbl[2].sym.n_value, 102u);
}

}  // namespace

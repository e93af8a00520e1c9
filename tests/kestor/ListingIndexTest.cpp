// The listing's index of ".file", ".eof", ".list" and ".nolist" entries
// answers as the forward scans over the symbol table do, on every start
// index of many random tables.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>

#include "ListingIndex.h"

namespace {

const char* const kNames[] = {".file", ".eof", ".list", ".nolist", "other"};

CoffSymEntry named(const char* name, std::uint32_t value) {
  CoffSymEntry entry{};
  std::strncpy(entry.sym._n_name, name, 8);
  entry.sym.n_value = value;
  return entry;
}

// A table of symbols named at random, some followed by an aux entry.
Coff randomTable(std::mt19937& random, std::size_t size) {
  Coff coff;
  while (coff.cSymTbl.size() < size) {
    const char* name = kNames[random() % 5];
    coff.cSymTbl.push_back(named(name, random() % 4));
    coff.cAuxKind.push_back(AuxNone);
    if (random() % 4 == 0) {
      // An aux entry whose bytes read as a ".list" name: no symbol.
      coff.cSymTbl.push_back(named(".list", 1));
      coff.cAuxKind.push_back(AuxFile);
    }
  }
  return coff;
}

std::string nameAt(const Coff& coff, std::size_t i) { return std::string(coff.cSymTbl[i].sym._n_name, strnlen(coff.cSymTbl[i].sym._n_name, 8)); }

// The scans themselves: symbol entries from `start` up to, not including,
// the table's last entry.
std::size_t scanEnd(const Coff& coff) { return coff.cSymTbl.empty() ? 0 : coff.cSymTbl.size() - 1; }

std::uint32_t scanBoundary(const Coff& coff, std::uint32_t start) {
  for (std::size_t i = start; i < scanEnd(coff); ++i) {
    if (coff.cAuxKind[i] == AuxNone && (nameAt(coff, i) == ".file" || nameAt(coff, i) == ".eof")) {
      return static_cast<std::uint32_t>(i);
    }
  }
  return static_cast<std::uint32_t>(scanEnd(coff));
}

std::optional<bool> scanDirective(const Coff& coff, std::uint32_t start, std::uint32_t line) {
  for (std::size_t i = start; i < scanEnd(coff); ++i) {
    if (coff.cAuxKind[i] != AuxNone) continue;
    const std::string name = nameAt(coff, i);
    if (name == ".file" || name == ".eof") return std::nullopt;
    if ((name == ".list" || name == ".nolist") && coff.cSymTbl[i].sym.n_value == line) return name == ".list";
  }
  return std::nullopt;
}

TEST(ListingIndex, AnswersAsTheForwardScans) {
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    const Coff coff = randomTable(random, random() % 40);
    const ListingIndex index(coff);
    EXPECT_EQ(index.scanEnd(), scanEnd(coff));
    for (std::uint32_t start = 0; start <= coff.cSymTbl.size() + 1; ++start) {
      EXPECT_EQ(index.nextBoundary(start), scanBoundary(coff, start)) << "round " << round << " start " << start;
      for (std::uint32_t line = 0; line < 4; ++line) {
        EXPECT_EQ(index.directiveFor(start, line), scanDirective(coff, start, line))
            << "round " << round << " start " << start << " line " << line;
      }
    }
  }
}

TEST(ListingIndex, EmptyAndOneEntryTablesHaveNothingToScan) {
  Coff empty;
  EXPECT_EQ(ListingIndex(empty).scanEnd(), 0u);
  EXPECT_EQ(ListingIndex(empty).nextBoundary(5), 0u);
  Coff one;
  one.cSymTbl.push_back(named(".file", 0));
  one.cAuxKind.push_back(AuxNone);
  const ListingIndex index(one);
  EXPECT_EQ(index.scanEnd(), 0u);
  EXPECT_FALSE(index.isFile(0));
  EXPECT_EQ(index.directiveFor(0, 0), std::nullopt);
}

}  // namespace

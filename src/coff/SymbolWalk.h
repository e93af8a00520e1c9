// The one walk over a symbol table: each symbol in table order with its
// index and the aux entries that follow it. The step from one symbol to the
// next is 1 + n_numaux, but never past the table's end: a symbol whose
// n_numaux claims more entries than the table holds gets the entries that are
// there, and the walk ends with it.
//
//   for (auto [index, sym, aux] : symbolsOf(coff)) { ... }
//
// `sym` is the symbol entry in place (writable through a non-const object);
// `aux` spans its aux entries. The table must not be resized during a walk.
#pragma once

#include "CoffFile.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <type_traits>
#include <vector>

// Aux entries that really follow the symbol at `index`: n_numaux, cut at the
// table's end. `index` must be inside the table.
inline std::size_t boundedAuxCount(std::span<const CoffSymEntry> table, std::size_t index) {
  const std::size_t following = table.size() - index - 1;
  return std::min<std::size_t>(table[index].sym.n_numaux, following);
}

// Entry is CoffSymEntry (writable walk) or const CoffSymEntry.
template <typename Entry>
class SymbolWalk {
 public:
  using Symbol = std::conditional_t<std::is_const_v<Entry>, const CoffSymbol, CoffSymbol>;

  struct Item {
    std::size_t index;     // the symbol's index in the table (aux entries count)
    Symbol& sym;
    std::span<Entry> aux;  // its aux entries, inside the table
  };

  class Iterator {
   public:
    Iterator(std::span<Entry> table, std::size_t index) : cTable(table), cIndex(index) {}
    Item operator*() const {
      return Item{cIndex, cTable[cIndex].sym, cTable.subspan(cIndex + 1, auxCount())};
    }
    Iterator& operator++() {
      cIndex += 1 + auxCount();
      return *this;
    }
    bool operator==(const Iterator& other) const { return cIndex == other.cIndex; }

   private:
    std::size_t auxCount() const { return boundedAuxCount(cTable, cIndex); }

    std::span<Entry> cTable;
    std::size_t cIndex;
  };

  explicit SymbolWalk(std::span<Entry> table) : cTable(table) {}
  Iterator begin() const { return Iterator(cTable, 0); }
  Iterator end() const { return Iterator(cTable, cTable.size()); }

 private:
  std::span<Entry> cTable;
};

inline SymbolWalk<CoffSymEntry> symbolsOf(std::vector<CoffSymEntry>& table) {
  return SymbolWalk<CoffSymEntry>(table);
}
inline SymbolWalk<const CoffSymEntry> symbolsOf(const std::vector<CoffSymEntry>& table) {
  return SymbolWalk<const CoffSymEntry>(table);
}
inline SymbolWalk<CoffSymEntry> symbolsOf(Coff& coff) { return symbolsOf(coff.cSymTbl); }
inline SymbolWalk<const CoffSymEntry> symbolsOf(const Coff& coff) {
  return symbolsOf(coff.cSymTbl);
}


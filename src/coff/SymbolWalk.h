// The one walk over a symbol table: each symbol in table order with its
// index and the aux entries that follow it, taken as the reader takes them.
// A symbol whose aux kind is none has no aux entries, whatever its n_numaux
// says: the next entry is a symbol of its own. Any other symbol steps over
// 1 + n_numaux entries, but never past the table's end: a symbol whose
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

// Aux entries that really follow the symbol at `index`: none when its aux
// kind is none, else n_numaux cut at the table's end. `index` must be inside
// the table.
inline std::size_t boundedAuxCount(std::span<const CoffSymEntry> table, std::size_t index) {
  const CoffSymbol& sym = table[index].sym;
  if (sym.n_numaux == 0 || auxKindOf(sym) == AuxNone) return 0;
  const std::size_t following = table.size() - index - 1;
  return std::min<std::size_t>(sym.n_numaux, following);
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
    Iterator(std::span<Entry> table, std::size_t index)
        : cTable(table), cIndex(index), cAuxCount(auxCountAt(index)) {}
    Item operator*() const {
      return Item{cIndex, cTable[cIndex].sym, cTable.subspan(cIndex + 1, cAuxCount)};
    }
    Iterator& operator++() {
      cIndex += 1 + cAuxCount;
      cAuxCount = auxCountAt(cIndex);
      return *this;
    }
    bool operator==(const Iterator& other) const { return cIndex == other.cIndex; }

   private:
    std::size_t auxCountAt(std::size_t index) const {
      return index < cTable.size() ? boundedAuxCount(cTable, index) : 0;
    }

    std::span<Entry> cTable;
    std::size_t cIndex;
    std::size_t cAuxCount;  // of the symbol at cIndex, worked out once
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


// The section tables: per section name one row with its combined size, kind,
// attributes, absolute range and memory, walked in name order.
//
// An input section fills every column. The linker's own rows hold fewer: an
// image placed without a SECTION statement has a size of 0 and later its
// kind, the stack and .cinit only their memory. The columns that the phases
// test for presence carry a flag, and a column not set holds its default (0,
// unknown, false, null), so a walk may read it without the flag. Look-ups
// never add a row.
//
// The rows stand in the order added, each where it was made, so that a
// reference to one stays valid while the table lives. A name is found
// through a hash index of the rows; the name order is an index of row
// numbers, made when a walk begins. A row costs about two thirds of a
// std::map node, and an input read adds its rows without a sort per row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CoffFile.h"

class Memory;

// Code and romdata sections lie in program memory, the other kinds in data
// memory.
inline bool isProgramKind(Coff::ScnType kind) {
  return kind == Coff::code || kind == Coff::romdata;
}

struct SectionEntry {
  Memory* memory = nullptr;  // where the section is placed; null until then
  std::uint32_t size = 0;    // with hasSize: what the inputs bring together
  // An absolute input section's start and the size of its range.
  std::uint32_t absStart = 0;
  std::uint32_t absSize = 0;
  Coff::ScnType type : 8 = Coff::unknown;  // with hasType
  bool hasSize : 1 = false;
  bool hasType : 1 = false;
  // The section comes from the inputs: the attributes below were read from
  // its headers.
  bool fromInput : 1 = false;
  bool absolute : 1 = false;
  bool shared : 1 = false;
  bool overlay : 1 = false;
  bool access : 1 = false;
};

class SectionTable {
 public:
  using Row = std::pair<std::string, SectionEntry>;
  class const_iterator;

  // The row of the name, or null when it has none.
  const SectionEntry* find(const std::string& name) const;
  SectionEntry* find(const std::string& name);
  // The row of the name; an empty one is made when it has none.
  SectionEntry& row(const std::string& name);
  void erase(const std::string& name);

  // Every row, in name order.
  const_iterator begin() const;
  const_iterator end() const;
  std::size_t rowCount() const { return cLiveRows; }

  // One column of one name, never adding a row: the value, or the column's
  // default when the name has none there.
  bool hasSize(const std::string& name) const;
  std::uint32_t sizeOf(const std::string& name) const;
  bool hasType(const std::string& name) const;
  Coff::ScnType typeOf(const std::string& name) const;
  bool isFromInput(const std::string& name) const;
  bool isAbsolute(const std::string& name) const;
  bool isShared(const std::string& name) const;
  bool isOverlay(const std::string& name) const;
  bool isAccess(const std::string& name) const;
  Memory* memoryOf(const std::string& name) const;

  // Sets one column of the name's row, making the row when needed.
  void setSize(const std::string& name, std::uint32_t size);
  void setType(const std::string& name, Coff::ScnType type);
  void setMemory(const std::string& name, Memory* memory) { row(name).memory = memory; }

 private:
  static constexpr std::uint32_t kNoRow = UINT32_MAX;

  // What `read` gives of the name's row, or of an empty row when it has none.
  template <typename Read>
  auto column(const std::string& name, Read read) const;

  // Where the name stands or would stand in cOrder.
  std::size_t orderPositionOf(std::string_view name) const;
  // The number of the name's row, an erased one included until the name
  // order lets it go; kNoRow when none.
  std::uint32_t rowNumberOf(std::string_view name) const;
  // Enters a new row into the name index, which grows to stay at most half
  // full.
  void addSlot(std::uint32_t row);
  // Makes the name index anew at `size` slots from the rows not let go.
  void rebuildSlots(std::size_t size) const;
  void placeSlot(std::uint32_t row) const;
  // Takes the rows added since into the name order, and lets erased rows go
  // from it and from the name index.
  void orderRows() const;
  void dropErasedRows() const;
  // Moves the walk to the first row at or after `position` of the name
  // order that is not erased.
  void settle(const_iterator& walk, std::size_t position) const;
  void advance(const_iterator& walk) const;

  // Every row in the order added; a row never moves, and an erased one
  // stays (marked in cErased) until nothing can reach it.
  std::deque<Row> cRows;
  std::vector<bool> cErased;
  // Erased rows that the name order and the name index let go.
  mutable std::vector<bool> cDropped;
  std::size_t cLiveRows = 0;
  // The name index: open addressing over row number + 1 (0 for a free
  // slot), a power of two in size and at most half full, holding every row
  // not let go (cIndexedRows of them).
  mutable std::vector<std::uint32_t> cSlots;
  mutable std::size_t cIndexedRows = 0;
  // The rows in name order, made when a walk begins (rows [0, cOrderedRows)
  // are in it unless erased).
  mutable std::vector<std::uint32_t> cOrder;
  mutable std::uint32_t cOrderedRows = 0;
  // Counts the times the name order was made anew: a walk that began
  // before finds its place again by the name of its row.
  mutable std::uint32_t cGeneration = 0;
};

// Walks the rows in name order. A row added during a walk is left out of it,
// unless another walk began in the meantime (the walk then goes on behind
// its row in the order made anew); a row erased during a walk is passed over.
class SectionTable::const_iterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = Row;
  using difference_type = std::ptrdiff_t;
  using pointer = const Row*;
  using reference = const Row&;

  const_iterator() = default;
  reference operator*() const { return cTable->cRows[cRow]; }
  pointer operator->() const { return &cTable->cRows[cRow]; }
  const_iterator& operator++() {
    cTable->advance(*this);
    return *this;
  }
  const_iterator operator++(int) {
    const_iterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const const_iterator& a, const const_iterator& b) {
    return a.cRow == b.cRow;
  }

 private:
  friend class SectionTable;
  const SectionTable* cTable = nullptr;
  std::size_t cPosition = 0;  // in cOrder
  std::uint32_t cRow = kNoRow;
  std::uint32_t cGeneration = 0;
};

// The section tables: per section name one row with its combined size, kind,
// attributes, absolute range and memory, kept in name order.
//
// An input section fills every column. The linker's own rows hold fewer: an
// image placed without a SECTION statement has a size of 0 and later its
// kind, the stack and .cinit only their memory. The columns that the phases
// test for presence carry a flag, and a column not set holds its default (0,
// unknown, false, null), so a walk may read it without the flag. Look-ups
// never add a row.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "CoffFile.h"

class Memory;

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
  using Rows = std::map<std::string, SectionEntry>;

  // The row of the name, or null when it has none.
  const SectionEntry* find(const std::string& name) const;
  SectionEntry* find(const std::string& name);
  // The row of the name; an empty one is made when it has none.
  SectionEntry& row(const std::string& name) { return cRows[name]; }
  void erase(const std::string& name) { cRows.erase(name); }

  // Every row, in name order.
  Rows::const_iterator begin() const { return cRows.begin(); }
  Rows::const_iterator end() const { return cRows.end(); }
  std::size_t rowCount() const { return cRows.size(); }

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
  Rows cRows;
};

// Small rules shared by the steps that build the output object: the width of
// an address in bytes, and how a new name enters the output string table.
// (Look-ups in the linker's section tables go through SectionTable's readers,
// which never add an entry.)
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "CoffFile.h"

bool holdsName(const std::list<std::string>& names, const std::string& name);

// Bytes that one address of a memory of that width holds.
inline std::uint32_t bytesPerAddress(std::uint16_t widthBits) { return (widthBits + 7u) / 8u; }

// Offsets into a string table are signed 32-bit numbers: a table holds at
// most this many bytes, its length word and the last text's zero included.
inline constexpr std::int64_t kLargestStringTableEnd = 0x7FFFFFFF;

// The error of a string table that would pass `limit` bytes.
std::string stringTableTooLarge(std::int64_t limit);

// Puts the text behind the last string of the table (at offset 4 in an empty
// table), whether or not the same text stands there already; false, with the
// table unchanged, when the table would pass kLargestStringTableEnd bytes.
bool appendString(CoffStringTable& table, const std::string& text, std::string& error);

// The first offset of every text of a string table, so that naming many
// section headers does not scan the table once per name. Names are stored
// as Coff::setName stores them; the table must not change while in use.
class StringTableIndex {
 public:
  explicit StringTableIndex(const CoffStringTable& table);
  void setName(CoffScnHdr& hdr, const std::string& name) const;

 private:
  // Made at the first name longer than 8 characters, the only ones looked
  // up: an output whose section names all fit in the header needs none,
  // and it would be made when the link holds the most.
  void build() const;

  const CoffStringTable& cTable;
  // The views point into cTable.
  mutable FlatMap<std::string_view, std::int32_t> cFirstOffset;
  mutable bool cBuilt = false;
};

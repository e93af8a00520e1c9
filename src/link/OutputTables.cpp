/*
 * Helpers for the output string table. One checks whether a name is in a list. One appends a text
 * behind the last one, under a signed 32-bit size limit. A lazily built index maps each text
 * longer than 8 characters to its first offset, so section headers can be named without rescanning
 * the table.
 */
#include "OutputTables.h"

#include <algorithm>

bool holdsName(const std::list<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string stringTableTooLarge(std::int64_t limit) {
  return "the names of the output need a string table of more than " + std::to_string(limit) +
         " bytes.";
}

bool appendString(CoffStringTable& table, const std::string& text, std::string& error) {
  std::int64_t offset = 4;  // behind the table's length word
  if (!table.empty()) {
    const auto& [lastOffset, lastText] = *table.rbegin();
    // The next offset is the last entry's offset plus its length plus one zero byte: 'abc' at
    // offset 4 puts the next text at 8.
    offset = std::int64_t{lastOffset} + static_cast<std::int64_t>(lastText.size()) + 1;
  }
  // The bound counts the new text's own zero byte, so a text that would end exactly at the limit
  // is still refused.
  if (offset + static_cast<std::int64_t>(text.size()) + 1 > kLargestStringTableEnd) {
    error = stringTableTooLarge(kLargestStringTableEnd);
    return false;
  }
  table[static_cast<std::int32_t>(offset)] = text;  // checked just above
  return true;
}

StringTableIndex::StringTableIndex(const CoffStringTable& table) : cTable(table) {}

void StringTableIndex::build() const {
  decltype(cFirstOffset)::Items texts;
  texts.reserve(static_cast<std::size_t>(std::count_if(
      cTable.begin(), cTable.end(), [](const auto& entry) { return entry.second.size() > 8; })));
  for (const auto& [offset, text] : cTable) {
    // Only texts over 8 characters are indexed, since setName looks up no shorter name.
    if (text.size() > 8) texts.emplace_back(text, offset);
  }
  // Of the offsets of a text, the table's order puts the first first.
  cFirstOffset = decltype(cFirstOffset)::fromUnsorted(std::move(texts), [](std::int32_t&, std::int32_t) {});
  cBuilt = true;
}

void StringTableIndex::setName(CoffScnHdr& hdr, const std::string& name) const {
  if (name.size() > 8 && !cBuilt) build();
  const auto found = name.size() > 8 ? cFirstOffset.find(std::string_view(name)) : cFirstOffset.end();
  if (found == cFirstOffset.end()) {
    // Short names, and the fatal report of a long name that is missing.
    Coff::setName(hdr, cTable, name);
    return;
  }
  // A one-entry table holding just the found offset lets Coff::setName take that offset without
  // searching the full table.
  Coff::setName(hdr, CoffStringTable{{found->second, name}}, name);
}

#include "OutputTables.h"

#include <algorithm>

bool holdsName(const std::list<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void appendString(CoffStringTable& table, const std::string& text) {
  std::int32_t offset = 4;
  if (!table.empty()) {
    const auto& [lastOffset, lastText] = *table.rbegin();
    offset = lastOffset + static_cast<std::int32_t>(lastText.size()) + 1;
  }
  table[offset] = text;
}

StringTableIndex::StringTableIndex(const CoffStringTable& table) : cTable(table) {
  for (const auto& [offset, text] : table) cFirstOffset.try_emplace(text, offset);
}

void StringTableIndex::setName(CoffScnHdr& hdr, const std::string& name) const {
  const auto found = name.size() > 8 ? cFirstOffset.find(name) : cFirstOffset.end();
  if (found == cFirstOffset.end()) {
    // Short names, and the fatal report of a long name that is missing.
    Coff::setName(hdr, cTable, name);
    return;
  }
  Coff::setName(hdr, CoffStringTable{{found->second, name}}, name);
}

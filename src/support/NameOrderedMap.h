// Values by name, walked in name order, found by name through a hash of it:
// for tables that a link asks by name many times per entry but walks in
// order only to print them. The entries are those of a std::map (their
// addresses never change while they are in the table); the index is an open
// table of pointers to them, at most half full (two pointers an entry),
// made at the first look-up, so that a table that is only filled and walked
// (a library listed by the librarian) costs no more than the map. A copy
// of the table indexes its own entries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "NameHash.h"

template <typename Value>
class NameOrderedMap {
 public:
  using Map = std::map<std::string, Value>;
  using const_iterator = typename Map::const_iterator;
  using iterator = typename Map::iterator;

  NameOrderedMap() = default;
  NameOrderedMap(const NameOrderedMap& other) : cByName(other.cByName) {}
  NameOrderedMap& operator=(const NameOrderedMap& other) {
    if (this != &other) {
      cByName = other.cByName;
      cSlots.clear();
      cIndexed = false;
    }
    return *this;
  }
  // A move hands over the entries themselves, so the index stays true.
  NameOrderedMap(NameOrderedMap&&) noexcept = default;
  NameOrderedMap& operator=(NameOrderedMap&&) noexcept = default;

  const Map& byName() const { return cByName; }
  const_iterator begin() const { return cByName.begin(); }
  const_iterator end() const { return cByName.end(); }
  std::size_t size() const { return cByName.size(); }
  bool empty() const { return cByName.empty(); }

  // The entry of the name, or null.
  const Value* find(std::string_view name) const {
    if (!cIndexed) reindex();
    const Entry* entry = cSlots.empty() ? nullptr : cSlots[slotOf(name)];
    return entry == nullptr ? nullptr : &entry->second;
  }
  Value* find(std::string_view name) {
    return const_cast<Value*>(std::as_const(*this).find(name));
  }
  // The entry of a name that must be there, as std::map::at.
  Value& at(std::string_view name) { return checked(find(name)); }
  const Value& at(std::string_view name) const { return checked(find(name)); }

  // Stores the value under the name, replacing what was there.
  iterator insertOrAssign(const std::string& name, Value value) {
    const auto [entry, added] = cByName.insert_or_assign(name, std::move(value));
    if (added) index(*entry);
    return entry;
  }
  // Adds the name with the value when it is absent; false when present,
  // and then the name is left as it was.
  bool tryEmplace(std::string&& name, Value value) {
    if (!cIndexed) return cByName.try_emplace(std::move(name), std::move(value)).second;
    if (find(name) != nullptr) return false;
    const auto entry = cByName.try_emplace(std::move(name), std::move(value)).first;
    index(*entry);
    return true;
  }
  // The entry of the name, made with a default value when absent.
  Value& operator[](const std::string& name) {
    if (Value* found = find(name)) return *found;
    const auto entry = cByName.try_emplace(name).first;
    index(*entry);
    return entry->second;
  }

 private:
  using Entry = typename Map::value_type;

  template <typename Found>
  static Found& checked(Found* found) {
    if (found == nullptr) throw std::out_of_range("NameOrderedMap::at");
    return *found;
  }
  // The slot that holds the name's entry, or the empty slot where the probe
  // for it ends.
  std::size_t slotOf(std::string_view name) const {
    const std::size_t mask = cSlots.size() - 1;
    std::size_t slot = NameHash{}(name) & mask;
    while (cSlots[slot] != nullptr && cSlots[slot]->first != name) slot = (slot + 1) & mask;
    return slot;
  }
  void index(Entry& entry) {
    if (!cIndexed) return;
    if (2 * cByName.size() > cSlots.size()) {
      reindex();
    } else {
      cSlots[slotOf(entry.first)] = &entry;
    }
  }
  // The index is the table's own cache: made by a look-up, also of a
  // table that is otherwise only read.
  void reindex() const {
    cIndexed = true;
    if (cByName.empty()) {
      cSlots.clear();
      return;
    }
    std::size_t size = 8;
    while (size < 2 * cByName.size()) size *= 2;
    cSlots.assign(size, nullptr);
    for (Entry& entry : const_cast<Map&>(cByName)) cSlots[slotOf(entry.first)] = &entry;
  }

  Map cByName;
  mutable std::vector<Entry*> cSlots;  // a power of two of them, or none before the first entry
  mutable bool cIndexed = false;       // cSlots is kept up to date from the first look-up on
};

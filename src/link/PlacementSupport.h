// What the placement routines share: an element of a list by name, a table
// entry read without being made, and the messages of more than one routine.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// Finds the first element of the list (memories, SECTION statements) whose
// getName() is exactly `name`; `position` is left on it, or on the list's end
// when there is none. Later elements of the same name are never found.
template <typename List, typename Position>
bool hasName(List& list, Position& position, const std::string& name) {
  for (position = list.begin(); position != list.end(); ++position) {
    if (position->getName() == name) return true;
  }
  return false;
}

// The table's value for `key`, or `fallback` when it has none. Unlike
// operator[], a name that the table lacks is not entered into it.
template <typename Key, typename Value>
Value lookupOr(const std::map<Key, Value>& table, const Key& key, Value fallback = Value{}) {
  const auto entry = table.find(key);
  return entry == table.end() ? fallback : entry->second;
}

// A section's memory is missing from the list the section may use.
inline std::string undefinedMemoryMessage(const std::string& scnName,
                                          const std::string& memoryName) {
  return "section '" + scnName + "' has a memory '" + memoryName +
         "' which is not defined in the linker command file.";
}

// Twice the length, for images and tables whose bytes each take a program
// word; a length beyond the 32-bit range stays at its largest value and so
// fits nowhere.
inline std::uint32_t doubledLength(std::uint32_t length) {
  return length > 0x7FFFFFFFu ? 0xFFFFFFFFu : 2 * length;
}

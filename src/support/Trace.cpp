#include "Trace.h"

#include "NameHash.h"

#include <functional>
#include <unordered_map>

namespace {

// Hashed by name and found by a view of it: a traced function asks for its
// key on every call (a patcher once per relocation), so asking costs
// neither a copy, an allocation nor a walk of ordered keys.
using Registry = std::unordered_map<std::string, std::int32_t, NameHash, std::equal_to<>>;

Registry& registry() {
  static Registry keys;
  return keys;
}

// The entry last asked for: a patcher asks by the same text once per
// relocation. Entries stay where they are until the registry is cleared.
Registry::value_type*& lastAsked() {
  static Registry::value_type* last = nullptr;
  return last;
}

// The key's entry, made switched off when the key is absent. A key is added
// once and only looked up afterwards, as traced functions ask on every call.
std::int32_t& entryOf(std::string_view key) {
  Registry::value_type*& last = lastAsked();
  if (last != nullptr && last->first == key) return last->second;
  Registry& keys = registry();
  auto found = keys.find(key);
  if (found == keys.end()) found = keys.emplace(std::string(key), 0).first;
  last = &*found;
  return found->second;
}

}  // namespace

std::string Trace::declare(std::string_view key) {
  entryOf(key);
  return std::string(key);
}

std::string Trace::set(std::string_view key, std::int32_t value) {
  entryOf(key) = value;
  return std::string(key);
}

bool Trace::isOn(std::string_view key) { return entryOf(key) != 0; }

void Trace::clear() {
  lastAsked() = nullptr;
  registry().clear();
}

bool Trace::isDeclared(std::string_view key) { return registry().find(key) != registry().end(); }

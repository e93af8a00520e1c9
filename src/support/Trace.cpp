#include "Trace.h"

#include <map>

namespace {

// Ordered by name; found by a view of it, so that asking for a key costs
// neither a copy nor an allocation.
using Registry = std::map<std::string, std::int32_t, std::less<>>;

Registry& registry() {
  static Registry keys;
  return keys;
}

// The key's entry, made switched off when the key is absent. A key is added
// once and only looked up afterwards, as traced functions ask on every call.
std::int32_t& entryOf(std::string_view key) {
  Registry& keys = registry();
  const auto found = keys.lower_bound(key);
  if (found != keys.end() && found->first == key) return found->second;
  return keys.emplace_hint(found, std::string(key), 0)->second;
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

void Trace::clear() { registry().clear(); }

bool Trace::isDeclared(std::string_view key) { return registry().find(key) != registry().end(); }

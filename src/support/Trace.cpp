#include "Trace.h"

#include <map>

namespace {

std::map<std::string, std::int32_t>& registry() {
  static std::map<std::string, std::int32_t> keys;
  return keys;
}

}  // namespace

std::string Trace::declare(const std::string& key) {
  registry().try_emplace(key, 0);
  return key;
}

std::string Trace::set(const std::string& key, std::int32_t value) {
  registry()[key] = value;
  return key;
}

bool Trace::isOn(const std::string& key) {
  return registry().try_emplace(key, 0).first->second != 0;
}

void Trace::clear() { registry().clear(); }

bool Trace::isDeclared(const std::string& key) { return registry().count(key) != 0; }

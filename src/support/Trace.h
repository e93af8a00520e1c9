// Process-wide named switches for the debug dumps of individual functions.
// A traced function asks, by its qualified name ("Linker::mapSections"):
//   if (Trace::isOn(Trace::declare("Linker::mapSections"))) { ...dump... }
// Normal runs switch nothing on; the registry then only collects the names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Trace {
 public:
  Trace() = delete;

  // Registers the key, switched off, when it is absent; returns the key.
  static std::string declare(std::string_view key);
  // Registers or overwrites the key with the value (0 is off); returns the key.
  static std::string set(std::string_view key, std::int32_t value);
  // Registers the key, switched off, when it is absent; true when it is on.
  static bool isOn(std::string_view key);
  // Removes every key.
  static void clear();
  // Whether the key is registered (for tests).
  static bool isDeclared(std::string_view key);
};

// What a linker script says about one section (SECTION) and about the stack
// (STACK), carried by value from the script reader to the linker.
#pragma once

#include "TextStream.h"
#include <cstdint>
#include <string>

class SectionDesc {
 public:
  SectionDesc() = default;
  SectionDesc(const std::string& name, const std::string& loadMemory,
              const std::string& runMemory);

  std::string getName() const { return cName; }
  // The CODEPAGE of the ROM attribute; empty when none was given.
  std::string getLoadMemory() const { return cLoadMemory; }
  // The data memory of the RAM attribute; empty when none was given.
  std::string getRunMemory() const { return cRunMemory; }

  // Records are ordered and matched by section name only.
  bool operator<(const SectionDesc& other) const;
  bool operator==(const SectionDesc& other) const;

  void print(TextStream& out) const;

 private:
  std::string cName;
  std::string cLoadMemory;
  std::string cRunMemory;
};

class StackDesc {
 public:
  StackDesc() = default;
  StackDesc(std::uint32_t size, const std::string& runMemory);

  std::uint32_t getSize() const { return cSize; }
  // Empty when the script leaves the choice of memory to the linker.
  std::string getRunMemory() const { return cRunMemory; }

  // Records are ordered and matched by size only.
  bool operator<(const StackDesc& other) const { return cSize < other.cSize; }
  bool operator==(const StackDesc& other) const { return cSize == other.cSize; }

  void print(TextStream& out) const;

 private:
  std::uint32_t cSize = 0;
  std::string cRunMemory;
};

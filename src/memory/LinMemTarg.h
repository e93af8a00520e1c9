// The linear memory: one contiguous view (always named "linear0") of the data
// banks that shadow it. It owns no free space of its own; every placement
// builds the linear holes from the banks' holes, places the section there and
// hands what is left back to the banks, so a byte is never given out twice.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "MemTarg.h"

class LinearMemory : public Memory {
 public:
  // As declared by LINEARMEM: no holes and no banks yet.
  LinearMemory(const std::string& name, std::uint32_t start, std::uint32_t end, bool isProtected);
  LinearMemory() = default;

  // Adds a data bank whose SHADOW names this memory. The bank is not owned:
  // it must stay at its address for as long as this memory is used (the
  // linker holds its data banks in a list whose elements never move).
  // Banks are expected in linear order, each window following the previous.
  void addBank(Memory* bank) { cBanks.push_back(bank); }
  const std::list<Memory*>& getBanks() const { return cBanks; }

  using Memory::canFit;
  bool canFit(std::uint32_t length, std::uint16_t alignment) const override;

  // Stable ascending sort of the (scratch) hole list by first address.
  void sortUnallocated();

  // Places a relocatable section in the linear view of the banks' holes;
  // false when it fits nowhere (nothing changes then). On success the
  // section's range here holds linear addresses.
  bool allocate(const std::string& secName, std::uint32_t length, bool isOverlay,
                std::uint16_t alignment);

 private:
  void buildLinearHoles();
  void removeUsedPieces(const Range& used);
  void giveBack(std::list<Range> leftovers);

  std::list<Memory*> cBanks;
};

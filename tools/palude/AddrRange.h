// One inclusive range of program-memory word addresses, as given with /r.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

struct AddrRange {
  AddrRange() = default;
  AddrRange(std::uint32_t start, std::uint32_t end) : cStart(start), cEnd(end) {}

  bool contains(std::uint32_t address) const { return cStart <= address && address <= cEnd; }
  void print(std::ostream& out) const;

  std::uint32_t cStart = 0;
  std::uint32_t cEnd = 0;
};

// Some range of the list contains the address (an empty list contains
// nothing).
bool inAnyRange(std::uint32_t address, const std::vector<AddrRange>& ranges);

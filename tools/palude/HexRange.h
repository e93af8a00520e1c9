// One contiguous run of hex-image bytes and the byte address of its first byte.
#pragma once

#include <cstdint>
#include <ostream>

#include "RawData.h"

struct HexRange {
  HexRange() = default;
  HexRange(std::uint32_t start, const RawData& data) : cStart(start), cData(data) {}

  void print(std::ostream& out) const;

  std::uint32_t cStart = 0;
  RawData cData;
};

// Orders runs by their start address.
inline bool hexRangeLess(const HexRange& a, const HexRange& b) { return a.cStart < b.cStart; }

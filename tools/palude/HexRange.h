// One contiguous run of hex-image bytes and the byte address of its first byte.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>

#include "RawData.h"

struct HexRange {
  HexRange() = default;
  // A run that holds a copy of the bytes.
  HexRange(std::uint32_t start, const RawData& data);
  // A run of bytes that stay where they are (a section's contents in the
  // object's file) and must outlive the run. `padded`: one zero byte follows
  // them in the image, completing a last half program word.
  HexRange(std::uint32_t start, std::span<const std::uint8_t> bytes, bool padded = false);
  HexRange(const HexRange& other);
  HexRange& operator=(const HexRange& other);
  HexRange(HexRange&& other) noexcept;
  HexRange& operator=(HexRange&& other) noexcept;
  ~HexRange() = default;

  // The number of image bytes, the padding byte included: 2^32 for a run of
  // the whole byte address space, one more than 32 bits count.
  std::uint64_t size() const { return cBytes.size() + (cPadded ? 1 : 0); }
  // Image byte `i`, below size().
  std::uint8_t at(std::uint64_t i) const { return i < cBytes.size() ? cBytes[i] : 0; }

  // Makes the run hold a copy of its bytes, if it does not hold them
  // already; the padding byte stays implied.
  void holdBytes();

  void print(std::ostream& out) const;

  std::uint32_t cStart = 0;
  // The run's bytes, the padding byte not among them: some of a section's,
  // whose size is a 32-bit field.
  std::span<const std::uint8_t> cBytes;
  bool cPadded = false;

 private:
  RawData cOwned;  // the bytes of a run that holds its own; cBytes points into them
};

// Orders runs by their start address.
inline bool hexRangeLess(const HexRange& a, const HexRange& b) { return a.cStart < b.cStart; }

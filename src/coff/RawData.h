// An owned run of bytes with its length: section contents, the ".cinit" table
// and the hex converter's image runs. A plain value type: copies never share
// storage.
#pragma once

#include "TextStream.h"
#include <cstdint>
#include <memory>

class RawData {
 public:
  RawData() = default;
  // A copy of the first `length` bytes at `bytes`; `bytes` is not read when
  // `length` is 0.
  RawData(std::uint32_t length, const void* bytes);
  // `length` zero bytes.
  explicit RawData(std::uint32_t length);
  RawData(const RawData& other);
  RawData& operator=(const RawData& other);
  RawData(RawData&& other) noexcept;
  RawData& operator=(RawData&& other) noexcept;
  ~RawData() = default;

  // The bytes, readable and writable in place; null when the buffer is empty.
  std::uint8_t* data() { return cData.get(); }
  const std::uint8_t* data() const { return cData.get(); }
  std::uint32_t size() const { return cSize; }

  // Adds the other buffer's bytes at the end (appending a buffer to itself
  // doubles it). Pointers from data() are invalid after a non-empty append.
  void append(const RawData& other);

  // Hex dump: two lower-case digits per byte, groups of four bytes parted by
  // a blank, 32 bytes per line.
  void print(TextStream& out) const;

 private:
  std::uint32_t cSize = 0;
  std::unique_ptr<std::uint8_t[]> cData;  // null exactly when cSize is 0
};

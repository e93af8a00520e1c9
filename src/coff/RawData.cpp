/*
 * Backs the byte buffer with one heap array sized exactly to its length: constructors copy or
 * zero-fill a new array, copy assignment copies into a temporary and moves it in, moves hand the
 * array over and empty the source, and append builds a new array that holds both runs.
 */
#include "RawData.h"

#include "Platform.h"
#include "TextStream.h"

#include <cstring>
#include <utility>

RawData::RawData(std::uint32_t length, const void* bytes) {
  if (length == 0) return;
  // Left uninitialised because the memcpy below overwrites every byte.
  cData = std::make_unique_for_overwrite<std::uint8_t[]>(length);
  std::memcpy(cData.get(), bytes, length);
  cSize = length;
}

RawData::RawData(std::uint32_t length) {
  if (length == 0) return;
  cData = std::make_unique<std::uint8_t[]>(length);  // value-initialised: all 0
  cSize = length;
}

RawData::RawData(const RawData& other) : RawData(other.cSize, other.cData.get()) {}

RawData& RawData::operator=(const RawData& other) {
  // Building the copy first means a failing allocation leaves this buffer as it was.
  if (this != &other) *this = RawData(other);
  return *this;
}

RawData::RawData(RawData&& other) noexcept
    : cSize(std::exchange(other.cSize, 0)), cData(std::move(other.cData)) {}

RawData& RawData::operator=(RawData&& other) noexcept {
  if (this != &other) {
    cSize = std::exchange(other.cSize, 0);
    cData = std::move(other.cData);
  }
  return *this;
}

void RawData::append(const RawData& other) {
  if (other.cSize == 0) return;
  // Example: 0xFFFFFFF0 + 0x20 wraps to 0x10, which is not above cSize, so the check catches the
  // wrap.
  const std::uint32_t total = cSize + other.cSize;
  VV_ASSERT(total > cSize);  // a buffer never holds 4 GiB or more
  auto joined = std::make_unique_for_overwrite<std::uint8_t[]>(total);
  if (cSize != 0) std::memcpy(joined.get(), cData.get(), cSize);
  // Copied before the old array goes, so appending a buffer to itself works.
  std::memcpy(joined.get() + cSize, other.cData.get(), other.cSize);
  cData = std::move(joined);
  cSize = total;
}

void RawData::print(TextStream& out) const {
  static const char digits[] = "0123456789abcdef";
  for (std::uint32_t i = 0; i < cSize; ++i) {
    if (i != 0 && i % 4 == 0) out << ' ';
    // At i = 32 both tests hold, so every full line ends with a blank before its line end.
    if (i != 0 && i % 32 == 0) out << endLine;
    const std::uint8_t byte = cData[i];
    out << digits[byte >> 4] << digits[byte & 0xF];
  }
  out << endLine;
}

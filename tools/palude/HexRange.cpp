#include "HexRange.h"

#include <utility>

#include "StringUtil.h"
#include "TextStream.h"

HexRange::HexRange(std::uint32_t start, const RawData& data)
    : cStart(start), cOwned(data) {
  cBytes = std::span<const std::uint8_t>(cOwned.data(), cOwned.size());
}

HexRange::HexRange(std::uint32_t start, std::span<const std::uint8_t> bytes, bool padded)
    : cStart(start), cBytes(bytes), cPadded(padded) {}

// A copy of a run that holds its bytes holds a copy of them; a copy of a run
// of bytes held elsewhere points at the same bytes.
HexRange::HexRange(const HexRange& other)
    : cStart(other.cStart), cBytes(other.cBytes), cPadded(other.cPadded), cOwned(other.cOwned) {
  if (other.cOwned.size() != 0) cBytes = std::span<const std::uint8_t>(cOwned.data(), cOwned.size());
}

HexRange& HexRange::operator=(const HexRange& other) {
  if (this != &other) *this = HexRange(other);
  return *this;
}

// The bytes a run holds keep their place when it moves; the run moved from
// is left empty.
HexRange::HexRange(HexRange&& other) noexcept
    : cStart(other.cStart),
      cBytes(std::exchange(other.cBytes, {})),
      cPadded(std::exchange(other.cPadded, false)),
      cOwned(std::move(other.cOwned)) {}

HexRange& HexRange::operator=(HexRange&& other) noexcept {
  if (this != &other) {
    cStart = other.cStart;
    cBytes = std::exchange(other.cBytes, {});
    cPadded = std::exchange(other.cPadded, false);
    cOwned = std::move(other.cOwned);
  }
  return *this;
}

// The padding byte is left out of the copy: with it, the bytes of a section
// of 4 GiB less one byte would not fit a buffer's 32-bit size.
void HexRange::holdBytes() {
  if (cOwned.size() != 0 || cBytes.empty()) return;
  cOwned = RawData(static_cast<std::uint32_t>(cBytes.size()), cBytes.data());
  cBytes = std::span<const std::uint8_t>(cOwned.data(), cOwned.size());
}

void HexRange::print(std::ostream& out) const {
  out << "HexRange: cStart=" << toHexString(cStart, 2) << ", cData=" << std::endl;
  RawData bytes(static_cast<std::uint32_t>(cBytes.size()), cBytes.data());
  if (cPadded) bytes.append(RawData(1));
  TextStream dump;
  bytes.print(dump);
  out << dump.str() << std::endl;
}

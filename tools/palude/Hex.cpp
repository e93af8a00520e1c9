#include "Hex.h"

#include <algorithm>
#include <cstring>

#include "CoffFile.h"
#include "FileName.h"
#include "Platform.h"

namespace {

constexpr std::uint64_t kByteAddressLimit = std::uint64_t{1} << 32;

// A section's bytes as the image holds them: a last half word of a
// two-byte family is completed with a zero byte.
RawData paddedBytes(const RawData& bytes, std::uint32_t bytesPerWord) {
  if (bytesPerWord == 1 || bytes.size() % 2 == 0) return bytes;
  RawData padded(bytes.size() + 1);
  std::memcpy(padded.data(), bytes.data(), bytes.size());
  return padded;
}

}  // namespace

bool Hex::build(const Coff& coff, const std::vector<AddrRange>& ranges, std::string& error) {
  const std::uint32_t widthBits = coff.cOptHdr.rom_width_bits;
  if (widthBits < 8 || widthBits > 16) {
    error = "Program word width of " + std::to_string(widthBits) + " bits is not supported.";
    return false;
  }
  const std::uint32_t bytesPerWord = (widthBits + 7) / 8;

  for (const auto& [name, header] : coff.cScnHdr) {
    const CoffScnType kind = scnType(header);
    if (kind != scnCode && kind != scnRomData) continue;
    const auto raw = coff.cRawData.find(name);
    if (raw == coff.cRawData.end() || raw->second.size() == 0) continue;
    const RawData bytes = paddedBytes(raw->second, bytesPerWord);
    const std::uint64_t start = std::uint64_t{header.s_paddr} * bytesPerWord;
    if (start + bytes.size() > kByteAddressLimit) {
      error = "Section '" + name + "' lies beyond the 32-bit byte address space.";
      return false;
    }
    const std::uint32_t address = static_cast<std::uint32_t>(start);
    if (ranges.empty()) {
      cRanges.emplace_back(address, bytes);
      continue;
    }
    // Each maximal run of selected bytes within the section is one range.
    // The ranges hold word addresses and are compared with each byte's word
    // address (below 2^32 by the check above), so no range can overflow.
    std::uint32_t i = 0;
    while (i < bytes.size()) {
      while (i < bytes.size() && !inAnyRange((address + i) / bytesPerWord, ranges)) ++i;
      const std::uint32_t first = i;
      while (i < bytes.size() && inAnyRange((address + i) / bytesPerWord, ranges)) ++i;
      if (i > first)
        cRanges.emplace_back(address + first, RawData(i - first, bytes.data() + first));
    }
  }
  if (!ranges.empty() && cRanges.empty()) return false;

  // The hex files lie beside the object file and are named after it.
  const FileName object(coff.cName);
  cFileBaseName = object.path().empty() ? object.baseName()
                                        : platform::joinPath(object.path(), object.baseName());
  return true;
}

void Hex::sortRanges() { std::stable_sort(cRanges.begin(), cRanges.end(), hexRangeLess); }

void Hex::print(std::ostream& out) const {
  out << "Hex: cFileBaseName=" << cFileBaseName << ", cRanges:" << std::endl;
  for (const HexRange& range : cRanges) range.print(out);
}

#include "Hex.h"

#include <algorithm>

#include "CoffFile.h"
#include "FileName.h"
#include "Platform.h"

namespace {

constexpr std::uint64_t kByteAddressLimit = std::uint64_t{1} << 32;

// A stretch of selected byte addresses, first to end (exclusive).
struct ByteSpan {
  std::uint64_t first;
  std::uint64_t end;
};

// The bytes whose word address lies in some range: the ranges as byte
// addresses, in order, overlapping and touching ones joined, so that each
// stretch is a maximal run of selected bytes.
std::vector<ByteSpan> selectedBytes(const std::vector<AddrRange>& ranges, std::uint32_t bytesPerWord) {
  std::vector<ByteSpan> spans;
  spans.reserve(ranges.size());
  for (const AddrRange& range : ranges) {
    spans.push_back({std::uint64_t{range.cStart} * bytesPerWord, (std::uint64_t{range.cEnd} + 1) * bytesPerWord});
  }
  std::sort(spans.begin(), spans.end(), [](const ByteSpan& a, const ByteSpan& b) { return a.first < b.first; });
  std::vector<ByteSpan> joined;
  for (const ByteSpan& span : spans) {
    if (!joined.empty() && span.first <= joined.back().end) {
      joined.back().end = std::max(joined.back().end, span.end);
    } else {
      joined.push_back(span);
    }
  }
  return joined;
}

}  // namespace

bool Hex::build(const Coff& coff, const std::vector<AddrRange>& ranges, std::string& error) {
  std::vector<CoffSectionView> contents;
  contents.reserve(coff.cRawData.size());
  for (const auto& [name, data] : coff.cRawData) {
    contents.push_back({name, std::span<const std::uint8_t>(data.data(), data.size())});
  }
  const std::size_t first = cRanges.size();
  const bool built = build(coff, contents, ranges, error);
  for (std::size_t i = first; i < cRanges.size(); ++i) cRanges[i].holdBytes();
  return built;
}

bool Hex::build(const Coff& coff, const std::vector<CoffSectionView>& contents,
                const std::vector<AddrRange>& ranges, std::string& error) {
  const std::uint32_t widthBits = coff.cOptHdr.rom_width_bits;
  if (widthBits < 8 || widthBits > 16) {
    error = "Program word width of " + std::to_string(widthBits) + " bits is not supported.";
    return false;
  }
  const std::uint32_t bytesPerWord = (widthBits + 7) / 8;

  // The runs of the image, and the first in name order of the sections that
  // lie beyond the byte address space. Without ranges each section is one
  // run; with them, each maximal run of selected bytes within a section is
  // one: a stretch of selected bytes cut to the section.
  struct Run {
    std::uint32_t address;
    std::uint32_t offset;  // of its first byte in the section
    std::uint32_t length;  // of the section's bytes it takes, the padding byte not among them
    bool padded;           // the padding byte follows them
    const CoffSectionView* view;
  };
  std::vector<Run> runs;
  if (ranges.empty()) runs.reserve(contents.size());
  const std::vector<ByteSpan> selected = selectedBytes(ranges, bytesPerWord);
  const std::string* beyond = nullptr;
  for (const CoffSectionView& view : contents) {
    if (view.bytes.empty()) continue;
    const auto header = coff.cScnHdr.find(view.name);
    if (header == coff.cScnHdr.end()) continue;
    const CoffScnType kind = scnType(header->second);
    if (kind != scnCode && kind != scnRomData) continue;
    // A last half word of a two-byte family is completed with a zero byte.
    // The bytes are at most the section's size, a 32-bit field.
    const std::uint32_t held = static_cast<std::uint32_t>(view.bytes.size());
    const bool padded = bytesPerWord == 2 && held % 2 != 0;
    const std::uint64_t start = std::uint64_t{header->second.s_paddr} * bytesPerWord;
    const std::uint64_t end = start + held + (padded ? 1 : 0);
    if (end > kByteAddressLimit) {
      if (!beyond || view.name < *beyond) beyond = &view.name;
      continue;
    }
    // Every byte of the image lies below 2^32: its address and its offset in
    // the section fit 32 bits, the offset after its last byte need not.
    const std::uint32_t address = static_cast<std::uint32_t>(start);
    if (ranges.empty()) {
      runs.push_back({address, 0, held, padded, &view});
      continue;
    }
    for (const ByteSpan& span : selected) {
      if (span.first >= end) break;
      if (span.end <= start) continue;
      const std::uint64_t from = std::max(span.first, start) - start;
      const std::uint64_t to = std::min(span.end, end) - start;
      const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(to, held) - from);
      const auto offset = static_cast<std::uint32_t>(from);
      runs.push_back({address + offset, offset, length, padded && to > held, &view});
    }
  }
  if (beyond) {
    error = "Section '" + *beyond + "' lies beyond the 32-bit byte address space.";
    return false;
  }
  // The order the writer takes them in: by address, runs of the same address
  // in the order of their sections' names.
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
    if (a.address != b.address) return a.address < b.address;
    const int names = a.view->name.compare(b.view->name);
    return names != 0 ? names < 0 : a.view < b.view;
  });
  cRanges.reserve(cRanges.size() + runs.size());
  for (const Run& run : runs) {
    cRanges.emplace_back(run.address, run.view->bytes.subspan(run.offset, run.length), run.padded);
  }
  if (!ranges.empty() && cRanges.empty()) return false;

  // The hex files lie beside the object file and are named after it.
  const FileName object(coff.cName);
  cFileBaseName = object.path().empty() ? object.baseName()
                                        : platform::joinPath(object.path(), object.baseName());
  return true;
}

void Hex::sortRanges() {
  if (!std::is_sorted(cRanges.begin(), cRanges.end(), hexRangeLess)) {
    std::stable_sort(cRanges.begin(), cRanges.end(), hexRangeLess);
  }
}

void Hex::print(std::ostream& out) const {
  out << "Hex: cFileBaseName=" << cFileBaseName << ", cRanges:" << std::endl;
  for (const HexRange& range : cRanges) range.print(out);
}

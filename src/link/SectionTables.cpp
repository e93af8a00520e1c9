// The section tables: per output section (by name) its combined size, kind
// and attributes, checked to agree across the inputs that contribute to it.
#include "Linker.h"
#include "OutputTables.h"

namespace {

std::string doNotMatch(const char* what, const std::string& name) {
  return std::string("section ") + what + " types for '" + name +
         "' do not match across input files.";
}

// The size of a section of `size` bytes after one more part of `part` bytes.
// The loading begins every part at a whole address, so where an address
// holds more than one byte the parts before it are padded to whole
// addresses; an empty part adds nothing, and the last part is not padded.
std::uint32_t sizeWithPart(std::uint32_t size, std::uint32_t part, std::uint32_t unit) {
  if (part == 0 || unit <= 1) return size + part;
  const std::uint64_t padded = (std::uint64_t{size} + unit - 1) / unit * unit;
  return static_cast<std::uint32_t>(padded + part);
}

}  // namespace

bool Linker::buildScnTables(std::string& error) {
  for (const auto& input : cCoff) {
    for (const auto& [number, name] : input->cScnNum) {
      const auto header = input->cScnHdr.find(name);
      if (header == input->cScnHdr.end()) continue;  // not in a verified input
      SectionEntry* const entry = cSections.find(name);
      const bool known = entry != nullptr && entry->hasSize;
      if (!known && !addSectionEntry(*input, name, header->second, error)) return false;
      if (known && !mergeSectionEntry(name, *entry, header->second, error)) return false;
    }
  }
  return true;
}

bool Linker::addSectionEntry(const Coff& input, const std::string& name, const CoffScnHdr& hdr,
                             std::string& error) {
  const Coff::ScnType kind = scnType(hdr);
  if (kind == Coff::unknown) {
    error = "unknown section type for '" + name + "' in file '" + input.cName + "'.";
    return false;
  }
  SectionEntry& entry = cSections.row(name);
  entry.hasSize = true;
  entry.size = hdr.s_size;
  entry.hasType = true;
  entry.type = kind;
  entry.fromInput = true;
  entry.absolute = isScnAbs(hdr);
  entry.shared = isScnShared(hdr);
  entry.access = isScnAccess(hdr);
  entry.overlay = isScnOverlay(hdr);
  if (entry.absolute) {
    entry.absStart = hdr.s_paddr;
    entry.absSize = hdr.s_size;
  }
  return true;
}

bool Linker::mergeSectionEntry(const std::string& name, SectionEntry& entry,
                               const CoffScnHdr& hdr, std::string& error) {
  const bool overlay = entry.overlay;
  if (isScnOverlay(hdr) != overlay) {
    error = doNotMatch("overlay", name);
    return false;
  }
  std::uint32_t& size = entry.size;
  if (!overlay) {
    const std::uint32_t unit = isProgramKind(entry.type) ? bytesPerAddress(cRomWidthBits) : 1;
    size = sizeWithPart(size, hdr.s_size, unit);
  } else {
    if (hdr.s_size > size) size = hdr.s_size;
    if (isScnAbs(hdr) != entry.absolute) {
      error = doNotMatch("absolute", name);
      return false;
    }
    if (isScnAbs(hdr)) {
      if (hdr.s_paddr != entry.absStart) {
        error = "starting addresses for absolute overlay section '" + name +
                "' do not match across all input files.";
        return false;
      }
      entry.absSize = size;
    }
  }
  if (scnType(hdr) != entry.type) {
    error = "section types for '" + name + "' do not match across input files.";
    return false;
  }
  if (isScnShared(hdr) != entry.shared) {
    error = doNotMatch("share", name);
    return false;
  }
  if (isScnAccess(hdr) != entry.access) {
    error = doNotMatch("access", name);
    return false;
  }
  if (!overlay && (isScnAbs(hdr) || entry.absolute)) {
    error = "section '" + name +
            "' type is non-overlay and absolute but occurs in more than one input file.";
    return false;
  }
  return true;
}

// The section tables: per output section (by name) its combined size, kind
// and attributes, checked to agree across the inputs that contribute to it.
#include "Linker.h"

namespace {

std::string doNotMatch(const char* what, const std::string& name) {
  return std::string("section ") + what + " types for '" + name +
         "' do not match across input files.";
}

}  // namespace

bool Linker::buildScnTables(std::string& error) {
  for (const auto& input : cCoff) {
    for (const auto& [number, name] : input->cScnNum) {
      const auto header = input->cScnHdr.find(name);
      if (header == input->cScnHdr.end()) continue;  // not in a verified input
      const bool known = cScnSize.count(name) != 0;
      if (!known && !addSectionEntry(*input, name, header->second, error)) return false;
      if (known && !mergeSectionEntry(name, header->second, error)) return false;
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
  cScnSize[name] = hdr.s_size;
  cScnType[name] = kind;
  cScnAbs[name] = isScnAbs(hdr);
  cScnShare[name] = isScnShared(hdr);
  cScnAccess[name] = isScnAccess(hdr);
  if (isScnAbs(hdr)) {
    cScnAbsStart[name] = hdr.s_paddr;
    cScnAbsSize[name] = hdr.s_size;
  }
  cScnOverlay[name] = isScnOverlay(hdr);
  return true;
}

bool Linker::mergeSectionEntry(const std::string& name, const CoffScnHdr& hdr,
                               std::string& error) {
  const bool overlay = cScnOverlay.at(name);
  if (isScnOverlay(hdr) != overlay) {
    error = doNotMatch("overlay", name);
    return false;
  }
  std::uint32_t& size = cScnSize.at(name);
  if (!overlay) {
    size += hdr.s_size;
  } else {
    if (hdr.s_size > size) size = hdr.s_size;
    if (isScnAbs(hdr) != cScnAbs.at(name)) {
      error = doNotMatch("absolute", name);
      return false;
    }
    if (isScnAbs(hdr)) {
      if (hdr.s_paddr != cScnAbsStart.at(name)) {
        error = "starting addresses for absolute overlay section '" + name +
                "' do not match across all input files.";
        return false;
      }
      cScnAbsSize[name] = size;
    }
  }
  if (scnType(hdr) != cScnType.at(name)) {
    error = "section types for '" + name + "' do not match across input files.";
    return false;
  }
  if (isScnShared(hdr) != cScnShare.at(name)) {
    error = doNotMatch("share", name);
    return false;
  }
  if (isScnAccess(hdr) != cScnAccess.at(name)) {
    error = doNotMatch("access", name);
    return false;
  }
  if (!overlay && (isScnAbs(hdr) || cScnAbs.at(name))) {
    error = "section '" + name +
            "' type is non-overlay and absolute but occurs in more than one input file.";
    return false;
  }
  return true;
}

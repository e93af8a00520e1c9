// The output object's headers: the section header of every output section
// (name, address, kind and attribute flags), the file and optional headers
// with the stamp the converters read, and the long image names that the
// section headers point into the string table for. Also the test that tells
// the link driver whether overlaid function locals need the call graph.
#include <utility>

#include "AllocatedRanges.h"
#include "DeviceDatabase.h"
#include "Linker.h"
#include "OutputTables.h"
#include "PlacementSupport.h"
#include "Parser.h"
#include "Platform.h"
#include "SymbolWalk.h"
#include "ToolIdentity.h"

namespace {

constexpr std::uint16_t kOptionalHeaderSize = 18;
constexpr std::uint16_t kExecutableFlags = 0x0002;
constexpr std::uint16_t kStrippedFlags = 0x0086;
constexpr std::uint16_t kExtendedModeFlag = 0x4000;

// The header of a placed section with its name and address; the caller sets
// the flags. Sizes, file positions and counts are left to the layout.
CoffScnHdr& placedHeader(Coff& output, const StringTableIndex& names, AllocatedRanges& ranges,
                         const std::string& name, const Memory* memory) {
  VV_ASSERT(memory != nullptr);
  CoffScnHdr& hdr = output.cScnHdr[name];
  names.setName(hdr, name);
  hdr.s_paddr = ranges.of(*memory, name).getAddress(name);
  hdr.s_vaddr = 0;
  return hdr;
}

}  // namespace

bool Linker::addInitImageNames(std::string& error) {
  for (const auto& [name, entry] : cSections) {
    if (entry.type != scnIData) continue;
    const std::string image = initImageName(name);
    if (image.size() > 8 && !appendString(cOutput.cStringTbl, image, error)) return false;
  }
  return true;
}

bool Linker::buildOutputScnHdrs(std::string&) {
  cOutput.cScnHdr.reserve(cOutput.cScnNum.size());  // each numbered section once
  const StringTableIndex names(cOutput.cStringTbl);
  AllocatedRanges ranges;
  auto header = [&](const std::string& name, const Memory* memory) -> CoffScnHdr& {
    return placedHeader(cOutput, names, ranges, name, memory);
  };
  auto headerOf = [&](const std::string& name) -> CoffScnHdr& {
    return header(name, cSections.memoryOf(name));
  };
  for (const auto& [name, entry] : cSections) {
    if (!entry.hasType) continue;
    const Coff::ScnType kind = entry.type;
    setScnFlags(header(name, entry.memory), kind, entry.absolute, entry.shared, entry.access);
    // The stack, .cinit and the images are not placed in absolute mode.
    if (kind != scnIData || absoluteMode) continue;
    // The image is plain program data, whatever the data section's attributes.
    setScnFlags(headerOf(initImageName(name)), scnRomData, false, false, false);
  }
  if (!absoluteMode && !holdsName(cStripSection, cCinitScnName)) {
    setScnFlags(headerOf(cCinitScnName), scnRomData, false, false, false);
  }
  if (!absoluteMode && cStackGiven) {
    setScnFlags(headerOf(cStackScnName), scnUData, false, false, false);
  }
  return true;
}

bool Linker::buildOutputFileHdr(std::string&) {
  VV_ASSERT(!cCoff.empty());
  const Coff& first = *cCoff.front();
  cOutput.cFileHdr.f_magic = first.cFileHdr.f_magic;
  cOutput.cFileHdr.f_opthdr = kOptionalHeaderSize;
  cOutput.cFileHdr.f_flags = cStrip ? kStrippedFlags : kExecutableFlags;
  if (cExtendedMode) cOutput.cFileHdr.f_flags |= kExtendedModeFlag;
  cOutput.cOptHdr.magic = first.cOptHdr.magic;
  cOutput.cOptHdr.vstamp = static_cast<std::uint32_t>(linkerVersionNumber());
  cOutput.cOptHdr.proc_type = procId16();
  cOutput.cOptHdr.rom_width_bits = cRomWidthBits;
  cOutput.cOptHdr.ram_width_bits = cRamWidthBits;
  cOutput.cName = cOutputFile;
  return true;
}

bool Linker::hasOverlayFunctions() {
  for (const auto& input : cCoff) {
    for (const auto& [index, sym, aux] : symbolsOf(std::as_const(*input))) {
      if (!isFunction(sym) || isUndefinedExtern(sym) || aux.empty()) continue;
      if (auxKindOf(sym) != AuxFcn) continue;  // a function of an array type
      // The function's locals are overlaid: they live in an activation record.
      if (aux[0].fcn.x_actscnum != 0) return true;
    }
  }
  return false;
}

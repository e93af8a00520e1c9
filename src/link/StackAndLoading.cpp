// The software stack, placed like a data section of the linker's own, and the
// loading of every input's part of every section at its place inside the
// section's range.
#include "Linker.h"
#include "PlacementSupport.h"
#include "Platform.h"

namespace {

// A relocatable part begins at the section's load pointer.
bool fitsRelocatable(const Range& range, std::uint32_t length) {
  if (length == 0) return true;
  if (range.loadComplete() || range.getSize() == 0) return false;
  const std::uint64_t end = std::uint64_t{range.getStart()} + range.getSize();
  return std::uint64_t{range.getPc()} + range.locs(length) <= end;
}

// An absolute part begins at the section's start.
bool fitsAbsolute(const Range& range, std::uint32_t start, std::uint32_t length) {
  if (range.loadComplete() || start != range.getStart()) return false;
  // A part of an overlay section may be shorter than the range; any other
  // part is the whole range.
  return range.isOverlay() ? range.locs(length) <= range.getSize()
                           : range.locs(length) == range.getSize();
}

}  // namespace

bool Linker::isStackAssigned() const { return cStackGiven && !cStackDesc.getRunMemory().empty(); }

bool Linker::allocateStack(std::string& error) {
  if (!cStackGiven) return true;
  const std::uint32_t length = cStackDesc.getSize();
  const std::string memoryName = cStackDesc.getRunMemory();
  if (memoryName.empty()) {
    return allocateRelUnassigned(cDataBanks, cStackScnName, length, false, error);
  }
  // The first list that has a bank of that name is the list used.
  for (std::list<Memory>* banks : {&cDataBanks, &cShareBanks, &cAccessBanks}) {
    auto position = banks->begin();
    if (hasName(*banks, position, memoryName)) {
      return allocateRelAssigned(*banks, memoryName, cStackScnName, length, false, error);
    }
  }
  error = "undefined DATABANK/SHAREBANK '" + memoryName + "' for STACK. ";
  return false;
}

bool Linker::loadSections(std::string& error) {
  for (const std::unique_ptr<Coff>& input : cCoff) {
    for (const auto& [number, scnName] : input->cScnNum) {
      if (!loadContribution(*input, scnName, error)) return false;
    }
  }
  return true;
}

// Records the input's part of the section; refuses, rather than lets the
// memory stop the program, a section without a memory, a second part of one
// input, and a part that would not lie inside the section's range.
bool Linker::loadContribution(const Coff& input, const std::string& scnName, std::string& error) {
  const SectionEntry* entry = cSections.find(scnName);
  Memory* memory = entry == nullptr ? nullptr : entry->memory;
  if (memory == nullptr || !memory->isAllocated(scnName)) {
    error = scnName + " not allocated???";
    return false;
  }
  const auto header = input.cScnHdr.find(scnName);
  VV_ASSERT(header != input.cScnHdr.end());
  const std::uint32_t start = header->second.s_paddr;
  const std::uint32_t length = header->second.s_size;
  const std::string& file = inputKey(input);
  const Range& range = memory->getAllocated().at(scnName);
  if (range.isLoaded(file)) {
    error = "section '" + scnName + "' occurs more than once in file '" + input.cName + "'.";
    return false;
  }
  const bool absolute = entry->absolute;
  if (!(absolute ? fitsAbsolute(range, start, length) : fitsRelocatable(range, length))) {
    error = "section '" + scnName + "' of file '" + input.cName +
            "' does not fit in the range allocated to the section.";
    return false;
  }
  if (absolute) {
    memory->load(file, scnName, start, length);
  } else {
    memory->load(file, scnName, length);
  }
  return true;
}

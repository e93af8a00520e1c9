// The placement phase: which routine places each section, with which
// memories, and in which order. Sections with fixed addresses come first,
// then everything a script statement pins to a memory, then the rest largest
// first, and the overlaid activation records last; a section placed earlier
// takes its addresses before any later one is considered.
#include <algorithm>
#include <set>
#include <vector>

#include "Linker.h"
#include "Parser.h"
#include "PlacementSupport.h"
#include "Trace.h"

namespace {

std::string unknownTypeMessage(const std::string& scnName) {
  return "unknown section type for section '" + scnName + "'.";
}

std::string madeByLinkerMessage(const std::string& scnName) {
  return "section '" + scnName + "' of an input file has the name of a section that the "
         "linker makes.";
}

void countHole(void* count, const std::string&, std::uint32_t, std::uint32_t, const std::string&) {
  ++*static_cast<std::uint32_t*>(count);
}

bool isDataKind(Coff::ScnType kind) { return kind == Coff::idata || kind == Coff::udata; }

// The memory a SECTION statement names for a section of the kind.
std::string statementMemory(const SectionDesc& statement, Coff::ScnType kind) {
  return isProgramKind(kind) ? statement.getLoadMemory() : statement.getRunMemory();
}

// The names that SECTION statements give.
std::set<std::string> statementNames(const std::list<SectionDesc>& statements) {
  std::set<std::string> names;
  for (const SectionDesc& statement : statements) names.insert(statement.getName());
  return names;
}

}  // namespace

bool Linker::mapSections(std::string& error) {
  if (!placeAbsoluteSections(error)) return false;
  // Absolute objects bring every address with them: no stack, no .cinit
  // table, no images and nothing relocatable is placed.
  if (!absoluteMode && !placeRelocatableSections(error)) return false;
  // The unused program addresses are known, and with them the fill sections.
  return checkFillSectionNames(error);
}

bool Linker::placeRelocatableSections(std::string& error) {
  if (!checkLinkerSectionNames(error)) return false;
  if (isStackAssigned() && !allocateStack(error)) return false;
  const bool cinitAssigned = findCinitSectionDesc();
  if (cinitAssigned && !allocateCinit(error)) return false;
  const std::set<std::string> images = initImageNames();
  if (!placeAssignedSections(images, error)) return false;
  if (!isStackAssigned() && !allocateStack(error)) return false;
  if (!cinitAssigned && !allocateCinit(error)) return false;
  if (!placeUnassignedSections(images, error)) return false;
  if (!placeActivationRecords(error)) return false;
  // Every section, the stack, .cinit and every image has its memory.
  if (Trace::isOn(Trace::declare("Linker::mapSections"))) {
    for (const auto* memories : {&cCodePage, &cDataBanks, &cShareBanks, &cAccessBanks}) {
      for (const Memory& memory : *memories) memory.print(standardOutput());
    }
  }
  return true;
}

std::list<Memory>* Linker::memoriesOfKind(const std::string& scnName, Coff::ScnType kind) {
  if (isProgramKind(kind)) return &cCodePage;
  if (!isDataKind(kind)) return nullptr;
  if (cSections.isShared(scnName)) return &cShareBanks;
  if (cSections.isAccess(scnName)) return &cAccessBanks;
  return &cDataBanks;
}

std::set<std::string> Linker::initImageNames() const {
  std::set<std::string> images;
  for (const auto& [name, entry] : cSections) {
    if (entry.type == Coff::idata) images.insert(initImageName(name));
  }
  return images;
}

bool Linker::placeAbsoluteSections(std::string& error) {
  for (const auto& [name, entry] : cSections) {
    if (!entry.fromInput || !entry.absolute) continue;
    const std::uint32_t start = entry.absStart;
    const std::uint32_t length = entry.absSize;
    const Coff::ScnType kind = entry.type;
    const bool overlay = entry.overlay;
    std::list<Memory>* memories = memoriesOfKind(name, kind);
    if (memories == nullptr) {
      error = unknownTypeMessage(name);
      return false;
    }
    auto statement = cSectionDescs.begin();
    const bool placed =
        hasName(cSectionDescs, statement, name)
            ? allocateAbsAssigned(*memories, statementMemory(*statement, kind), name, start,
                                  length, overlay, error)
            : allocateAbsUnassigned(*memories, name, start, length, overlay, error);
    if (!placed) return false;
  }
  return true;
}

// The linker makes the stack, the .cinit table and the images itself; an
// input section of one of those names would be placed twice.
bool Linker::checkLinkerSectionNames(std::string& error) const {
  for (const auto& [name, entry] : cSections) {
    if (entry.type == Coff::idata && cSections.isFromInput(initImageName(name))) {
      error = "section '" + initImageName(name) +
              "' has the name of the ROM image of initialized data section '" + name + "'.";
      return false;
    }
  }
  std::vector<std::string> made;
  if (cStackGiven) made.push_back(cStackScnName);
  made.push_back(cCinitScnName);
  for (const std::string& name : made) {
    if (cSections.isFromInput(name)) {
      error = madeByLinkerMessage(name);
      return false;
    }
  }
  return true;
}

// Every unused range of a code page with a fill becomes a section ".fill_"
// and its number, from 1 on.
bool Linker::checkFillSectionNames(std::string& error) const {
  std::uint32_t fills = 0;
  for (const Memory& page : cCodePage) page.forEachUnallocated(&countHole, &fills);
  for (std::uint32_t k = 1; k <= fills; ++k) {
    const std::string name = ".fill_" + std::to_string(k);
    if (cSections.isFromInput(name)) {
      error = madeByLinkerMessage(name);
      return false;
    }
  }
  return true;
}

bool Linker::placeAssignedSections(const std::set<std::string>& images, std::string& error) {
  for (const SectionDesc& statement : cSectionDescs) {
    const std::string name = statement.getName();
    const bool isImage = images.count(name) != 0;
    const bool isRelocatableInput = cSections.isFromInput(name) && !cSections.isAbsolute(name);
    // Absolute sections, .cinit and names that nothing bears are passed over.
    if (!isImage && !isRelocatableInput) continue;
    if (!placeAssignedSection(statement, isImage, error)) return false;
  }
  return true;
}

bool Linker::placeAssignedSection(const SectionDesc& statement, bool isImage,
                                  std::string& error) {
  const std::string name = statement.getName();
  if (isImage) return allocateInitImage(name, error);
  const std::uint32_t length = cSections.sizeOf(name);
  const Coff::ScnType kind = cSections.typeOf(name);
  const bool overlay = cSections.isOverlay(name);
  std::list<Memory>* memories = memoriesOfKind(name, kind);
  if (memories == nullptr) {
    error = unknownTypeMessage(name);
    return false;
  }
  const std::string memoryName = statementMemory(statement, kind);
  if (isDataKind(kind) && memoryName == "linear0") {
    return allocateRelLinearAssigned(cLinearMemory, memoryName, name, length, overlay, error);
  }
  return allocateRelAssigned(*memories, memoryName, name, length, overlay, error);
}

bool Linker::placeUnassignedSections(const std::set<std::string>& images, std::string& error) {
  const std::set<std::string> assigned = statementNames(cSectionDescs);
  // Each section with its size and the order it was entered in: sorted by
  // both and walked from the back, the largest comes first and, of equal
  // sizes, the one entered last. A list, not a tree, as it is made at the
  // link's largest.
  struct Pending {
    std::uint32_t size;
    std::uint32_t entered;
    std::string name;
  };
  std::vector<Pending> order;
  std::size_t idata = 0;
  for (const auto& [name, entry] : cSections) idata += entry.type == Coff::idata ? 1 : 0;
  order.reserve(cSections.rowCount() + idata);
  const auto enter = [&order](std::uint32_t size, const std::string& name) {
    order.push_back({size, static_cast<std::uint32_t>(order.size()), name});
  };
  // The image rows made here are no input's: the walk passes over them.
  for (const auto& [name, entry] : cSections) {
    if (!entry.fromInput) continue;
    const Coff::ScnType kind = entry.type;
    if (!entry.absolute && assigned.count(name) == 0 && kind != Coff::actrec) {
      enter(entry.size, name);
    }
    const std::string image = initImageName(name);
    if (kind == Coff::idata && assigned.count(image) == 0) {
      // An image has no size of its own here: its entry of 0 is made now,
      // so it comes after every unassigned section with bytes.
      SectionEntry& imageEntry = cSections.row(image);
      imageEntry.hasSize = true;  // an unset size is 0
      enter(imageEntry.size, image);
    }
  }
  std::sort(order.begin(), order.end(), [](const Pending& a, const Pending& b) {
    return a.size != b.size ? a.size < b.size : a.entered < b.entered;
  });
  for (auto entry = order.rbegin(); entry != order.rend(); ++entry) {
    const std::uint32_t size = entry->size;
    const std::string& name = entry->name;
    if (images.count(name) != 0) {
      if (!allocateInitImage(name, error)) return false;
      continue;
    }
    std::list<Memory>* memories = memoriesOfKind(name, cSections.typeOf(name));
    if (memories == nullptr) {
      error = unknownTypeMessage(name);
      return false;
    }
    if (!allocateRelUnassigned(*memories, name, size, cSections.isOverlay(name), error)) {
      return false;
    }
  }
  return true;
}

bool Linker::placeActivationRecords(std::string& error) {
  const std::set<std::string> assigned = statementNames(cSectionDescs);
  ScnSizeOrder records;
  for (const auto& [name, function] : cActRecSym) {
    // A function whose aux entry names a section of another kind, or one
    // that a SECTION statement places, has no activation record to overlay.
    if (cSections.typeOf(name) != Coff::actrec || assigned.count(name) != 0) {
      error = unknownTypeMessage(name);
      return false;
    }
    records.emplace(cSections.sizeOf(name), name);
  }
  // Activation records go to the data banks only.
  return allocateActUnassigned(records, cDataBanks, error);
}

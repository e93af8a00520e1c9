/*
 * Binds a LinkerTestAccess to one Linker so that tests can fill and read that linker's run state
 * directly. It also answers two questions about the section table: which section names have a
 * given column set, and which memory holds a placed section. Every member reference aliases the
 * Linker's own field, so a write through the access changes the state the phases later run on. The
 * access must therefore not outlive its Linker.
 */
#include "LinkerTestAccess.h"

#include <stdexcept>

LinkerTestAccess::LinkerTestAccess(Linker& linker)
    : cLinker(linker), cCodePage(linker.cCodePage), cDataBanks(linker.cDataBanks),
      cShareBanks(linker.cShareBanks), cAccessBanks(linker.cAccessBanks),
      cLinearMemory(linker.cLinearMemory), cSectionDescs(linker.cSectionDescs),
      cSections(linker.cSections),
      cFileSymBase(linker.cFileSymBase), cInputStrings(linker.cInputStrings),
      cDefinedSymbols(linker.cDefinedSymbols),
      cActRecSym(linker.cActRecSym), cExtRefDef(linker.cExtRefDef),
      cCallGraphNodes(linker.cCallGraphNodes), cCallGraph(linker.cCallGraph),
      cInterferenceGraph(linker.cInterferenceGraph), cCoff(linker.cCoff),
      cStripSection(linker.cStripSection), cRomWidthBits(linker.cRomWidthBits),
      cRamWidthBits(linker.cRamWidthBits), cCoreFamily(linker.cCoreFamily),
      cExtendedMode(linker.cExtendedMode), cStrip(linker.cStrip),
      cStackGiven(linker.cStackGiven), cStackDesc(linker.cStackDesc),
      cCinitData(linker.cCinitData), cCinitSym(linker.cCinitSym),
      cOutputFile(linker.cOutputFile), cMapFile(linker.cMapFile), cOutput(linker.cOutput) {}

namespace {

// Maps a column to the entry flag that marks a row as having it. Attributes exist only for rows
// read from an input, and an absolute range also needs the absolute flag. The memory column counts
// only once a memory is assigned.
bool holdsColumn(const SectionEntry& entry, LinkerTestAccess::SectionColumn column) {
  using Column = LinkerTestAccess::SectionColumn;
  switch (column) {
    case Column::size:
      return entry.hasSize;
    case Column::type:
      return entry.hasType;
    case Column::attributes:
      return entry.fromInput;
    case Column::absoluteRange:
      return entry.fromInput && entry.absolute;
    case Column::memory:
      return entry.memory != nullptr;
  }
  // Reached only for a column value outside the enum, and then no row counts as holding it.
  return false;
}

}  // namespace

// Walks every row of the table; the std::set yields name order whatever order the table iterates
// in.
std::set<std::string> LinkerTestAccess::sectionNames(SectionColumn column) const {
  std::set<std::string> names;
  for (const auto& [name, entry] : cSections) {
    if (holdsColumn(entry, column)) names.insert(name);
  }
  return names;
}

Memory& LinkerTestAccess::memoryAt(const std::string& name) const {
  Memory* memory = cSections.memoryOf(name);
  // A null memory becomes an exception, so a test that asks about an unplaced section fails, as
  // map::at would, rather than dereferencing null.
  if (memory == nullptr) throw std::out_of_range("section '" + name + "' has no memory");
  return *memory;
}

// Files, sections and option settings of the command line and the scripts:
// settings given once, names that may not repeat, and the memories a SECTION
// or STACK statement may name (only those declared before it).
#include <algorithm>

#include "Linker.h"

namespace {
template <typename MemoryList>
bool hasMemoryNamed(const MemoryList& memories, const std::string& name) {
  for (const auto& memory : memories) {
    // Linear scan by exact name; the first match ends it.
    if (memory.getName() == name) return true;
  }
  return false;
}

// A second value of a setting given once; an empty stored name leaves it free.
bool setOnce(std::string& stored, const std::string& name, const char* what,
             std::string& error) {
  // For example, setting the map file to "a.map" and then to "b.map" keeps "a.map" and gives the
  // error "multiple map files declared: 'a.map', 'b.map'".
  if (!stored.empty()) {
    error = std::string("multiple ") + what + " declared: '" + stored + "', '" + name + "'";
    return false;
  }
  stored = name;
  return true;
}
}  // namespace

bool Linker::setMinHeapSize(std::uint32_t size, std::string& error) {
  // A separate flag is needed because 0 is a valid size, unlike the empty name that setOnce treats
  // as unset.
  if (cMinHeapGiven) {
    error = "multiple min heap sizes declared: '" + std::to_string(cMinHeapSize) + "', '" +
            std::to_string(size) + "'";
    return false;
  }
  cMinHeapSize = size;
  cMinHeapGiven = true;
  return true;
}

bool Linker::setMapFile(const std::string& fileName, std::string& error) {
  return setOnce(cMapFile, fileName, "map files", error);
}

bool Linker::setOutputFile(const std::string& fileName, std::string& error) {
  return setOnce(cOutputFile, fileName, "output files", error);
}

// "mutliple" below is the tool chain's own spelling of the message, which
// build scripts match: keep it as it is.
bool Linker::addObjectFile(const std::string& fileName, std::string& error) {
  // The set catches a repeated name, compared as an exact string, while the vector keeps the files
  // in the order given; a rejected name is added to neither.
  if (!cObjectFileGiven.insert(fileName).second) {
    error = "mutliple inclusion of object file '" + fileName + "' ";
    return false;
  }
  cObjectFile.push_back(fileName);
  return true;
}

bool Linker::addLibraryFile(const std::string& fileName, std::string& error) {
  if (!cLibraryFileGiven.insert(fileName).second) {
    error = "mutliple inclusion of library file '" + fileName + "' ";
    return false;
  }
  cLibraryFile.push_back(fileName);
  return true;
}

bool Linker::addSectionDesc(const SectionDesc& section, std::string& error) {
  const std::string name = section.getName();
  // std::find compares whole descriptions with SectionDesc's operator==, so this test is only as
  // strict as that operator.
  if (std::find(cSectionDescs.begin(), cSectionDescs.end(), section) != cSectionDescs.end()) {
    error = "duplicate definitions of SECTION '" + name + "' ";
    return false;
  }
  const std::string load = section.getLoadMemory();
  // An empty load memory means none was named and is not checked; one that is named must be a
  // CODEPAGE already declared.
  if (!load.empty() && !hasMemoryNamed(cCodePage, load)) {
    error = "undefined CODEPAGE '" + load + "' for SECTION '" + name + "' ";
    return false;
  }
  const std::string run = section.getRunMemory();
  // The run memory may be in any of four lists, linear memory included, which setStackDesc does
  // not accept for a STACK.
  if (!run.empty() && !hasMemoryNamed(cDataBanks, run) && !hasMemoryNamed(cShareBanks, run) &&
      !hasMemoryNamed(cAccessBanks, run) && !hasMemoryNamed(cLinearMemory, run)) {
    error = "undefined DATABANK/SHAREBANK '" + run + "' for SECTION '" + name + "' ";
    return false;
  }
  cSectionDescs.push_back(section);
  return true;
}

bool Linker::setStackDesc(const StackDesc& stack, std::string& error) {
  // A second STACK fails here, before its memory is looked at.
  if (cStackGiven) {
    error = "multiple STACK definitions ";
    return false;
  }
  const std::string run = stack.getRunMemory();
  if (!run.empty() && !hasMemoryNamed(cDataBanks, run) && !hasMemoryNamed(cShareBanks, run) &&
      !hasMemoryNamed(cAccessBanks, run)) {
    error = "undefined DATABANK/SHAREBANK '" + run + "' for STACK. ";
    return false;
  }
  cStackDesc = stack;
  cStackGiven = true;
  return true;
}

// Always succeeds: repeated directories are kept, and the error text is not touched.
bool Linker::addLibPath(const std::string& directory, std::string&) {
  cLibPath.push_back(directory);
  return true;
}

bool Linker::setStrip(bool strip, std::string&) {
  cStrip = strip;
  return true;
}

void Linker::defineSymbol(const std::string& name, std::uint32_t value) {
  // Assigning through [] replaces any value given before for the same name, so the last definition
  // wins.
  cDefinedSymbols[name] = value;
}

void Linker::addModInit(const std::string& name, std::uint32_t value) { cModInit[name] = value; }

void Linker::addStripSection(const std::string& sectionName) {
  // Names are appended without a check, so repeats stay in the list.
  cStripSection.push_back(sectionName);
}

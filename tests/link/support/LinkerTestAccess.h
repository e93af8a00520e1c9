// The Linker's run state as the unit tests of its phases fill and read it:
// placement, the call graphs and the output steps run on exactly the state
// each test sets up by hand.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Linker.h"

class LinkerTestAccess {
 public:
  explicit LinkerTestAccess(Linker& linker);

  // A column of the section tables, for the names that have it set.
  enum class SectionColumn { size, type, attributes, absoluteRange, memory };
  // The names whose row holds the column, in name order.
  std::set<std::string> sectionNames(SectionColumn column) const;
  // The memory of a placed section; throws std::out_of_range when the
  // section has none, as a map's at() does.
  Memory& memoryAt(const std::string& name) const;

  void addInput(std::unique_ptr<Coff> input) { cLinker.addInput(std::move(input)); }
  const std::string& inputKey(const Coff& input) const { return cLinker.inputKey(input); }
  // The inputs' names as the phases after the string-table merge read them.
  std::string nameOf(const Coff& input, const CoffSymbol& sym) const {
    return cLinker.nameOf(input, sym);
  }
  std::string nameOf(const Coff& input, const CoffAuxFile& file) const {
    return cLinker.nameOf(input, file);
  }
  const CoffStringTable& stringsHolding(const Coff& input, const CoffSymbol& sym) const {
    return cLinker.stringsHolding(input, sym);
  }

  Linker& cLinker;
  // Memories of the script.
  std::list<Memory>& cCodePage;
  std::list<Memory>& cDataBanks;
  std::list<Memory>& cShareBanks;
  std::list<Memory>& cAccessBanks;
  std::list<LinearMemory>& cLinearMemory;
  std::list<SectionDesc>& cSectionDescs;
  // Section tables.
  SectionTable& cSections;
  // Symbols and the call graphs.
  // In the order of cCoff.
  std::vector<std::int32_t>& cFileSymBase;
  FlatMap<const Coff*, std::vector<std::int32_t>>& cInputStrings;
  std::map<std::string, std::uint32_t>& cDefinedSymbols;
  std::map<std::string, CoffSymbol*>& cActRecSym;
  // Sorted by the reference's address.
  std::vector<std::pair<const CoffSymbol*, CoffSymbol*>>& cExtRefDef;
  std::vector<CallGraphNode>& cCallGraphNodes;
  Linker::FunctionGraph& cCallGraph;
  Linker::FunctionGraph& cInterferenceGraph;
  std::list<std::unique_ptr<Coff>>& cCoff;
  std::list<std::string>& cStripSection;
  // Device traits, options and the output.
  std::uint16_t& cRomWidthBits;
  std::uint16_t& cRamWidthBits;
  CoreFamily& cCoreFamily;
  bool& cExtendedMode;
  bool& cStrip;
  bool& cStackGiven;
  StackDesc& cStackDesc;
  RawData& cCinitData;
  CoffSymbol& cCinitSym;
  std::string& cOutputFile;
  std::string& cMapFile;
  Coff& cOutput;
};

// The one object of a link run. The script and command-line reader fills its
// settings, memories and descriptors through the ParserClient operations
// (each checks the setting, keeps it or refuses it with a message); the link
// phases read and fill the rest.
//
// The memory lists are std::list: the linear memory and the placement keep
// pointers to their elements, which must never move.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Archive.h"
#include "CallGraphNode.h"
#include "CoffFile.h"
#include "LinMemTarg.h"
#include "MemTarg.h"
#include "ParserClient.h"
#include "RawData.h"
#include "SectionDesc.h"
#include "SectionTable.h"
#include "DeviceDatabase.h"

// The patchers' view of one relocation and of the link (Patch.h).
struct PatchContext;
struct PatchSite;

// Final: the one link object is never a base, and needs no virtual destructor.
class Linker final : public ParserClient {
 public:
  Linker();
  ~Linker() = default;
  Linker(const Linker&) = delete;
  Linker& operator=(const Linker&) = delete;

  // An input's name of the symbol, read as through the input's own table
  // (after the merge of the string tables too).
  std::string nameOf(const Coff& input, const CoffSymbol& sym) const;

  // Files, sections and option settings.
  bool setMinHeapSize(std::uint32_t size, std::string& error) override;
  bool setMapFile(const std::string& fileName, std::string& error) override;
  bool setOutputFile(const std::string& fileName, std::string& error) override;
  bool addObjectFile(const std::string& fileName, std::string& error) override;
  bool addLibraryFile(const std::string& fileName, std::string& error) override;
  // Memory declarations.
  bool addCodePage(const Memory& memory, std::string& error) override;
  bool addLinearMemory(const LinearMemory& memory, std::string& error) override;
  bool addDataBank(const Memory& memory, std::string& error) override;
  bool addShareBank(const Memory& memory, std::string& error) override;
  bool addAccessBank(const Memory& memory, std::string& error) override;
  // Files, sections and option settings, continued.
  bool addSectionDesc(const SectionDesc& section, std::string& error) override;
  bool setStackDesc(const StackDesc& stack, std::string& error) override;
  bool addLibPath(const std::string& directory, std::string& error) override;
  bool setStrip(bool strip, std::string& error) override;
  void defineSymbol(const std::string& name, std::uint32_t value) override;
  void addModInit(const std::string& name, std::uint32_t value) override;
  void addStripSection(const std::string& sectionName) override;


  // The whole link after the command line and scripts were read: every phase
  // once, in order, stopping at the first that fails (the error text then
  // holds its message, or is empty when the phase reported its own errors).
  bool link(std::string& error);
  // Program-memory addresses declared by the CODEPAGE statements.
  std::uint32_t programAddressCount() const;

  // ---- Phases: inputs and library members (LinkInputs.cpp)
  bool readObjectFiles(std::string& error);
  bool openLibraryFiles(std::string& error);
  bool importLibraryMembers(std::string& error);
  // The key of an input in every table that tells inputs apart (the load
  // starts of Memory::load and Memory::getLoadStart): unique per input, so
  // that two inputs of one name ("./a.o" named twice, one member name in two
  // libraries) never share an entry. Messages name an input by its cName.
  // Gone with the input contents.
  const std::string& inputKey(const Coff& input) const;
  // ---- Phases: processor, configuration and section checks and tables
  // (LinkChecks.cpp, SectionTables.cpp, SectionChecks.cpp)
  bool checkProcessor(std::string& error);
  bool checkConfigSettings(std::string& error);
  bool buildScnTables(std::string& error);
  bool checkScnMemoryAttributes(std::string& error);
  void removeEmptySections();
  // False with a message when a /mod-init symbol lies outside its section's
  // contents.
  bool applyModInit(std::string& error);
  // ---- Phases: symbols (StringTables.cpp, ExternalSymbols.cpp, RelocateSymbols.cpp)
  bool mergeStringTbls(std::string& error);
  bool buildExtSymDef(std::string& error);
  bool buildExtRefDef(std::string& error);
  bool relocateSymbols(std::string& error);
  bool relocateLineInfo(std::string& error);
  bool resolveExternals(std::string& error);
  // ---- Phases: call graphs and activation records (CallGraph.cpp)
  // Functions as keys, each with the functions it calls or that can become
  // active while it is active.
  using FunctionGraph = std::map<CoffSymbol*, std::set<CoffSymbol*>>;
  void buildCallGraph();
  void buildInterferenceGraph();
  void mapActRecSections();
  // Adds the interrupt function to every function that `function` reaches
  // over the direct calls and that is not visited yet, `function` included.
  void visitCallGraph(std::set<CoffSymbol*>& visited, const FunctionGraph& directCalls,
                      CoffSymbol* function, CoffSymbol* interrupt);
  // ---- Phases: placement, stack, loading and .cinit (Placement.cpp,
  // StackAndLoading.cpp, CinitTable.cpp)
  bool mapSections(std::string& error);
  bool loadSections(std::string& error);
  bool buildCinitTable(std::string& error);
  // ---- Placement routines (AbsoluteAllocation.cpp, RelocatableAllocation.cpp,
  // StackAndLoading.cpp, CinitTable.cpp, RomImages.cpp, ActivationRecords.cpp).
  // Each places one section (the last all activation records) and records
  // its memory in cSections; false with the message in `error` otherwise.
  // Sections by size, ascending; an entry goes after those of equal size.
  using ScnSizeOrder = std::multimap<std::uint32_t, std::string>;
  // A STACK statement names its RAM= memory.
  bool isStackAssigned() const;
  bool allocateAbsAssigned(std::list<Memory>& memories, const std::string& memoryName,
                           const std::string& scnName, std::uint32_t start,
                           std::uint32_t length, bool overlay, std::string& error);
  bool allocateAbsUnassigned(std::list<Memory>& memories, const std::string& scnName,
                             std::uint32_t start, std::uint32_t length, bool overlay,
                             std::string& error);
  bool allocateRelAssigned(std::list<Memory>& memories, const std::string& memoryName,
                           const std::string& scnName, std::uint32_t length, bool overlay,
                           std::string& error);
  bool allocateRelUnassigned(std::list<Memory>& memories, const std::string& scnName,
                             std::uint32_t length, bool overlay, std::string& error);
  bool allocateRelLinearAssigned(std::list<LinearMemory>& memories,
                                 const std::string& memoryName, const std::string& scnName,
                                 std::uint32_t length, bool overlay, std::string& error);
  bool allocateStack(std::string& error);
  // A SECTION statement names ".cinit".
  bool findCinitSectionDesc() const;
  // Bytes that ".cinit" takes in program memory.
  std::uint32_t cinitSize() const;
  bool allocateCinit(std::string& error);
  bool allocateInitImage(const std::string& imageName, std::string& error);
  // Takes the records from the largest end; the list is empty after success.
  bool allocateActUnassigned(ScnSizeOrder& records, std::list<Memory>& dataBanks,
                             std::string& error);
  // The ROM image of idata section S is "S_i"; the base of "S_i" is S.
  static std::string initImageName(const std::string& scnName);
  static std::string baseOfInitImageName(const std::string& name);
  // ---- Phases: relocation checks, patching and stack analysis
  // (Patch*.cpp, CallPlacement.cpp, StackReport.cpp)
  bool verifyRelocations(std::string& error);
  bool patchSections(std::string& error);
  bool buildStackRecords(std::string& error);
  // Applies one relocation entry through the patcher of the core family;
  // false with the patcher's text (no file and section prefix).
  bool doPatch(const Coff& file, std::uint32_t loadStart, RawData& data, const CoffReloc& reloc,
               std::string& error);
  // The family patchers (Patch<Family>.cpp), one signature for all: apply
  // the site's entry, or false with the error text and nothing written.
  // They see the link only through the context (Patch.h).
  static bool doPatchVELMO(const PatchContext& link, const PatchSite& site, std::string& error);
  static bool doPatchQUISP(const PatchContext& link, const PatchSite& site, std::string& error);
  static bool doPatchTARNO(const PatchContext& link, const PatchSite& site, std::string& error);
  static bool doPatchBRANT(const PatchContext& link, const PatchSite& site, std::string& error);
  static bool doPatchWELKO(const PatchContext& link, const PatchSite& site, std::string& error);
  // The link's tables as the patchers see them.
  PatchContext patchContext() const;
  // Where the file's contribution to the section starts in its memory;
  // false with the error text when the section has no memory or the
  // contribution was not loaded.
  bool findLoadStart(const Coff& file, const std::string& section, std::uint32_t& start,
                     std::string& error) const;
  // ---- Phases: output object and map files (Output*.cpp, FillSections.cpp,
  // MapFile.cpp, MapFileSteps.cpp)
  bool hasOverlayFunctions();
  void writeErrorMapFile();
  bool buildOutputScnNum(std::string& error);
  bool buildOutputSymbolTbl(std::string& error);
  // A symbol's n_scnum is a signed 16-bit number.
  static constexpr std::int32_t kLargestSymbolScnNum = 32767;
  // False when a symbol would stand in an output section numbered beyond
  // what its n_scnum can hold.
  bool checkSymbolScnNums(std::string& error) const;
  bool buildOutputRawData(std::string& error);
  bool buildOutputLineInfo(std::string& error);
  bool addInitImageNames(std::string& error);
  bool buildOutputScnHdrs(std::string& error);
  bool buildOutputFileHdr(std::string& error);
  bool buildOutputHoles(std::string& error);
  // One fill section for the unused range first..last (inclusive) of a code
  // page; false when its name does not fit the output's string table.
  bool buildOutputHole(const std::string& memoryName, std::uint32_t start, std::uint32_t end,
                       const std::string& fill, std::string& error);
  // Writes the map file of the finished link (the driver's last step).
  bool writeMapFile(std::string& error);
  // ---- Releases (LinkRelease.cpp): each lets go of tables whose last
  // reader has run, so that they do not add to the link's peak at its end.
  // The definitions by name, once every reference has its definition.
  void releaseDefinitionsByName();
  // The references and the call graphs, once every value is final.
  void releaseSymbolResolution();
  // The address tables and relocation entries, once the bytes are final.
  void releasePatchTables();
  // The inputs' symbol tables, section headers and string offsets, once the
  // output's symbol table holds their symbols: the inputs' bytes and line
  // numbers are all the output still takes from them.
  void releaseInputSymbols();
  // The inputs' contents and keys, once the output holds them; each input
  // is then a new Coff holding only its name and headers.
  void releaseInputContents();

  // What the reader left, for the link phases' callers and for tests.
  bool minHeapGiven() const { return cMinHeapGiven; }
  std::uint32_t minHeapSize() const { return cMinHeapSize; }
  bool stackGiven() const { return cStackGiven; }
  const StackDesc& stackDesc() const { return cStackDesc; }
  const std::string& stackSectionName() const { return cStackScnName; }
  const std::string& cinitSectionName() const { return cCinitScnName; }
  const std::string& mapFile() const { return cMapFile; }
  const std::string& outputFile() const { return cOutputFile; }
  const std::list<std::string>& objectFiles() const { return cObjectFile; }
  const std::list<std::string>& libraryFiles() const { return cLibraryFile; }
  const std::list<Memory>& codePages() const { return cCodePage; }
  const std::list<Memory>& dataBanks() const { return cDataBanks; }
  const std::list<Memory>& shareBanks() const { return cShareBanks; }
  const std::list<Memory>& accessBanks() const { return cAccessBanks; }
  const std::list<LinearMemory>& linearMemories() const { return cLinearMemory; }
  const std::list<SectionDesc>& sectionDescs() const { return cSectionDescs; }
  const std::list<std::string>& libPaths() const { return cLibPath; }
  bool strip() const { return cStrip; }
  const std::map<std::string, std::uint32_t>& definedSymbols() const { return cDefinedSymbols; }
  const std::map<std::string, std::uint32_t>& modInits() const { return cModInit; }
  const std::list<std::string>& stripSections() const { return cStripSection; }
  // Device traits and output state of the link phases.
  std::uint16_t romWidthBits() const { return cRomWidthBits; }
  std::uint16_t ramWidthBits() const { return cRamWidthBits; }
  CoreFamily coreFamily() const { return cCoreFamily; }
  bool extendedMode() const { return cExtendedMode; }
  std::int32_t fillCount() const { return cFillCount; }
  const Coff& output() const { return cOutput; }

 private:
  // Unit tests of placement, the call graphs and the output phases fill the
  // run state directly.
  friend class LinkerTestAccess;

  // True when the name is free among the code pages, data banks, access
  // banks and (unless left out) share banks.
  bool checkDuplicateMemory(const Memory& memory, bool leaveOutShareBanks,
                            std::string& error) const;
  // True when the range meets no code page.
  bool checkCodePageOverlap(const Memory& memory, std::string& error) const;
  // True when the range meets no data bank, share bank or access bank.
  bool checkDataMemoryOverlap(const Memory& memory, std::string& error) const;
  // Appends an input to cCoff and gives it its inputKey.
  void addInput(std::unique_ptr<Coff> input);
  // Section tables: the first occurrence of a section, and every later one
  // checked against it (SectionTables.cpp).
  bool addSectionEntry(const Coff& input, const std::string& name, const CoffScnHdr& hdr,
                       std::string& error);
  bool mergeSectionEntry(const std::string& name, SectionEntry& entry, const CoffScnHdr& hdr,
                         std::string& error);
  // Removes a pruned section from the section tables, cActRecSym and the
  // SECTION statements (SectionChecks.cpp).
  void forgetSection(const std::string& name);
  // One /mod-init candidate: patched, passed over, or refused with a message.
  enum class ModInitPatch { done, passed, refused };
  static ModInitPatch patchModInit(Coff& input, const CoffSymbol& sym, const std::string& name,
                                   std::uint32_t value, std::string& error);
  // Rewrites the input's name offsets to the merged table, given the merged
  // offset of each of its strings in table order (StringTables.cpp), and lets
  // go of the input's own table; gives the merged offsets of its strings.
  static std::vector<std::int32_t> replaceStringTbl(Coff& input,
                                                    std::span<const std::int32_t> merged);
  // The table that holds the input's name of the symbol: the merged table
  // once the strings are merged and the name is one of the input's strings,
  // else the input's own (empty after the merge, so that a name the input
  // never held fails as it would have there).
  const CoffStringTable& stringsHolding(const Coff& input, const CoffSymbol& sym) const;
  const CoffStringTable& stringsAt(const Coff& input, std::uint32_t offset) const;
  std::string nameOf(const Coff& input, const CoffAuxFile& file) const;
  // Gives one of the linker's own symbols its name and class and enters it
  // as the definition of that name (ExternalSymbols.cpp).
  void setUpLinkerSymbol(CoffSymbol& sym, const std::string& name);
  // The definition that buildExtRefDef found for the reference; null when
  // it found none.
  CoffSymbol* definitionOf(const CoffSymbol& reference) const;
  // The core's patcher sets bit 15 of program-memory addresses (WELKO), so
  // the link keeps which external references point there.
  bool marksProgramMemory() const;
  // The memory that holds the placed section; null when it has no place.
  const Memory* placedMemory(const std::string& section) const;
  // How the addresses of one input section move: from its s_paddr to the
  // load start of the input's part (RelocateSymbols.cpp).
  struct SectionMove {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
  };
  // Relocatable functions and labels of all inputs (RelocateSymbols.cpp).
  std::size_t namedSymbolCount() const;
  // Appends the move of every section of the input, in section number
  // order; false with a message when a section has no place or the input's
  // part is not loaded.
  bool sectionMoves(const Coff& input, std::vector<SectionMove>& moves, std::string& error) const;
  // Steps of the placement phase (Placement.cpp).
  bool placeAbsoluteSections(std::string& error);
  bool placeRelocatableSections(std::string& error);
  bool checkLinkerSectionNames(std::string& error) const;
  // False when an input section bears the name of a fill section.
  bool checkFillSectionNames(std::string& error) const;
  bool placeAssignedSections(const std::set<std::string>& images, std::string& error);
  bool placeAssignedSection(const SectionDesc& statement, bool isImage, std::string& error);
  bool placeUnassignedSections(const std::set<std::string>& images, std::string& error);
  bool placeActivationRecords(std::string& error);
  // The memories a section of the kind may use; null for other kinds.
  std::list<Memory>* memoriesOfKind(const std::string& scnName, Coff::ScnType kind);
  // The image name of every idata section.
  std::set<std::string> initImageNames() const;
  // Alignment rules of code in byte-addressed program memory.
  bool isOddCodeStart(const std::string& scnName, std::uint32_t start) const;
  std::uint16_t relocatableAlignment(const std::string& scnName) const;
  // Records one input's part of one section (StackAndLoading.cpp).
  bool loadContribution(const Coff& input, const std::string& scnName, std::string& error);
  // Steps of the call-graph phases (CallGraph.cpp).
  void addDirectCalls(Coff& input, bool& indirectCall);
  CoffSymbol* calleeOf(Coff& input, std::uint32_t index, const std::string& caller);
  void propagateInterrupts(CoffSymbol* root);
  void propagateInterrupt(CoffSymbol* interrupt, CoffSymbol* from,
                          const FunctionGraph& directCalls);
  std::set<CoffSymbol*> reachableFrom(CoffSymbol* function) const;

  bool cMinHeapGiven = false;
  bool cStackGiven = false;
  std::uint32_t cMinHeapSize = 0x20;
  StackDesc cStackDesc{0, ""};
  std::string cStackScnName = ".stack";
  std::string cMapFile;
  std::string cOutputFile;
  std::list<std::string> cObjectFile;
  std::list<std::string> cLibraryFile;
  // The names of cObjectFile and cLibraryFile as they were given, for the
  // repeat check without a scan of the list per name.
  std::set<std::string> cObjectFileGiven;
  std::set<std::string> cLibraryFileGiven;
  std::list<Memory> cCodePage;
  std::list<Memory> cDataBanks;
  std::list<Memory> cShareBanks;
  std::list<Memory> cAccessBanks;
  std::list<LinearMemory> cLinearMemory;
  std::list<SectionDesc> cSectionDescs;
  std::list<std::string> cLibPath;
  bool cStrip = false;
  // The opened libraries, in the order of cLibraryFile.
  std::list<std::unique_ptr<Archive>> cArchives;
  // The input objects: the object files in order, then every imported
  // library member in the order imported.
  std::list<std::unique_ptr<Coff>> cCoff;
  // inputKey of every input of cCoff.
  std::map<const Coff*, std::string> cInputKey;
  Coff cOutput;
  std::uint16_t cRomWidthBits = 0;
  std::uint16_t cRamWidthBits = 0;
  CoreFamily cCoreFamily{};
  bool cExtendedMode = false;
  // Per section name its size, kind, attributes and memory.
  SectionTable cSections;
  std::map<std::uint32_t, std::uint16_t> cAddrLineNum;
  // The move of every input section, input by input in section number order,
  // from relocateSymbols to relocateLineInfo.
  std::vector<SectionMove> cSectionMoves;
  // Address -> the name of the function or label there (a sorted table).
  // The names are views into the inputs' symbol tables and into the merged
  // string table, neither of which changes from relocateSymbols until the
  // patch tables are released with this table (the output's later strings
  // come after that).
  FlatMap<std::int32_t, std::string_view> cAddrSymName;
  std::map<std::string, CoffSymbol*> cActRecSym;
  // Found by a view of the name, without a copy.
  std::map<std::string, CoffSymbol*, std::less<>> cExtSymDef;
  // The definition of every external reference, sorted by the reference's
  // address so that a look-up is a binary search.
  std::vector<std::pair<const CoffSymbol*, CoffSymbol*>> cExtRefDef;
  // On the WELKO core, whose patcher marks program-memory addresses: the
  // definitions that lie in program memory, until the references know, and
  // then the references whose definition (or section) lies there, until
  // the bytes are patched. Both sorted by address.
  std::vector<const CoffSymbol*> cProgramMemoryDefs;
  std::vector<const CoffSymbol*> cProgramMemoryRefs;
  // One record per defined function, in the order made (not by address).
  std::vector<CallGraphNode> cCallGraphNodes;
  FunctionGraph cCallGraph;
  FunctionGraph cInterferenceGraph;
  // Index of each input's first entry in the output symbol table, in the
  // order of cCoff (two inputs may share a name).
  std::vector<std::int32_t> cFileSymBase;
  // After the merge, the merged offsets of each input's strings, ascending:
  // the inputs read their names through the merged table then.
  FlatMap<const Coff*, std::vector<std::int32_t>> cInputStrings;
  std::string cCinitScnName = ".cinit";
  RawData cCinitData;
  CoffSymbol cCinitSym{};
  CoffSymbol cStackSym{};
  CoffSymbol cStkSizeSym{};
  std::int32_t cFillCount = 0;
  std::map<std::string, std::uint32_t> cDefinedSymbols;
  std::map<std::string, std::uint32_t> cModInit;
  std::list<std::string> cStripSection;
};

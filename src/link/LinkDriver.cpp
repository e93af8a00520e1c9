// The link driver: every phase once, in one fixed order. The logic lives in
// the phases; this file only orders them and says what each stage leaves.
#include "Linker.h"
#include "Parser.h"
#include "Platform.h"
#include "StackReport.h"

bool Linker::link(std::string& error) {
  if (cOutputFile.empty()) cOutputFile = "a.out";

  // Inputs: the object files, the libraries and the members they supply.
  if (!readObjectFiles(error)) return false;
  if (!openLibraryFiles(error)) return false;
  if (!importLibraryMembers(error)) return false;
  // No input is added beyond this point.
  if (!checkProcessor(error)) return false;
  if (!checkConfigSettings(error)) return false;
  if (!buildScnTables(error)) return false;
  if (!checkScnMemoryAttributes(error)) return false;
  removeEmptySections();
  if (!applyModInit(error)) return false;
  if (!checkScnMemoryAttributes(error)) return false;
  // The section tables hold every output section and agree with the script.
  if (!mergeStringTbls(error)) return false;
  if (!buildExtSymDef(error)) {
    writeErrorMapFile();
    return false;
  }
  if (!buildExtRefDef(error)) {
    writeErrorMapFile();
    return false;
  }
  // Every external reference has its one definition.
  releaseDefinitionsByName();
  if (hasOverlayFunctions()) {
    buildCallGraph();
    buildInterferenceGraph();
    mapActRecSections();
  }
  if (!mapSections(error)) {
    writeErrorMapFile();
    return false;
  }
  writeErrorMapFile();
  // Every section is placed; cSections holds the memory of each.
  if (!loadSections(error)) return false;
  if (!absoluteMode && !buildCinitTable(error)) return false;
  if (!relocateSymbols(error)) return false;
  if (!relocateLineInfo(error)) return false;
  if (!resolveExternals(error)) return false;
  // Every symbol value is final, in memory units.
  releaseSymbolResolution();
  if (!verifyRelocations(error)) return false;
  if (!patchSections(error)) return false;
  if (stackAnalysis) {
    if (!buildStackRecords(error)) return false;
    sortStackRecords();
    if (!writeStackReport(error)) return false;
  }
  // The section bytes are final.
  releasePatchTables();
  if (!buildOutputScnNum(error)) return false;
  if (!buildOutputSymbolTbl(error)) return false;
  releaseInputSymbols();
  if (!buildOutputRawData(error)) return false;
  if (!buildOutputLineInfo(error)) return false;
  // The output holds every input's symbols, bytes and line numbers.
  releaseInputContents();
  if (!absoluteMode && !addInitImageNames(error)) return false;
  if (!buildOutputScnHdrs(error)) return false;
  if (!buildOutputFileHdr(error)) return false;
  if (!buildOutputHoles(error)) return false;
  // The output object's model is complete: lay it out once, check, write.
  cOutput.preWrite();
  if (!cOutput.verify()) {
    platform::internalFault("cOutput.verify()", __FILE__, __LINE__);
    error = "Internal Coff output file is corrupt.";
    return false;
  }
  if (!cOutput.write()) return false;
  if (cMapFile.empty()) return true;
  return writeMapFile(error);
}

std::uint32_t Linker::programAddressCount() const {
  std::uint32_t count = 0;
  for (const Memory& page : cCodePage) count += page.getLength();
  return count;
}

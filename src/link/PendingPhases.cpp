// Phases not built yet. Each phase moves out of this file into the file of
// its phase group when it is built; the file goes when it is empty.
#include "Linker.h"

bool Linker::checkProcessor(std::string&) { return true; }
bool Linker::checkConfigSettings(std::string&) { return true; }
bool Linker::buildScnTables(std::string&) { return true; }
bool Linker::checkScnMemoryAttributes(std::string&) { return true; }
bool Linker::buildExtSymDef(std::string&) { return true; }
bool Linker::buildExtRefDef(std::string&) { return true; }
bool Linker::relocateSymbols(std::string&) { return true; }
bool Linker::relocateLineInfo(std::string&) { return true; }
bool Linker::resolveExternals(std::string&) { return true; }
bool Linker::mapSections(std::string&) { return true; }
bool Linker::loadSections(std::string&) { return true; }
bool Linker::buildCinitTable(std::string&) { return true; }
bool Linker::verifyRelocations(std::string&) { return true; }
bool Linker::patchSections(std::string&) { return true; }
bool Linker::buildStackRecords(std::string&) { return true; }
bool Linker::buildOutputScnNum(std::string&) { return true; }
bool Linker::buildOutputSymbolTbl(std::string&) { return true; }
bool Linker::buildOutputRawData(std::string&) { return true; }
bool Linker::buildOutputLineInfo(std::string&) { return true; }
bool Linker::addInitImageNames(std::string&) { return true; }
bool Linker::buildOutputScnHdrs(std::string&) { return true; }
bool Linker::buildOutputFileHdr(std::string&) { return true; }
bool Linker::writeMapFile(std::string&) { return true; }
bool Linker::hasOverlayFunctions() { return false; }
void Linker::removeEmptySections() {}
void Linker::applyModInit() {}
void Linker::mergeStringTbls() {}
void Linker::buildCallGraph() {}
void Linker::buildInterferenceGraph() {}
void Linker::mapActRecSections() {}
void Linker::writeErrorMapFile() {}
void Linker::buildOutputHoles() {}

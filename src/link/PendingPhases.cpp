// Phases not built yet. Each phase moves out of this file into the file of
// its phase group when it is built; the file goes when it is empty.
#include "Linker.h"

bool Linker::buildExtSymDef(std::string&) { return true; }
bool Linker::buildExtRefDef(std::string&) { return true; }
bool Linker::relocateSymbols(std::string&) { return true; }
bool Linker::relocateLineInfo(std::string&) { return true; }
bool Linker::resolveExternals(std::string&) { return true; }
bool Linker::verifyRelocations(std::string&) { return true; }
bool Linker::patchSections(std::string&) { return true; }
bool Linker::buildStackRecords(std::string&) { return true; }
void Linker::mergeStringTbls() {}

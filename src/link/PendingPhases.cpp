// Phases not built yet. Each phase moves out of this file into the file of
// its phase group when it is built; the file goes when it is empty.
#include "Linker.h"

bool Linker::verifyRelocations(std::string&) { return true; }
bool Linker::patchSections(std::string&) { return true; }
bool Linker::buildStackRecords(std::string&) { return true; }

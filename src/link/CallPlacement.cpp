// The call placement check of the TARNO core: a CALL holds only bits 0-7 of
// its target, so every called address must lie in the lower half of a
// program page. Runs before the patch phase, in the same order of entries.
#include "DeviceDatabase.h"
#include "Linker.h"
#include "Patch.h"
#include "Trace.h"

bool Linker::verifyRelocations(std::string& error) {
  if (cCoreFamily != TARNO) return true;
  const std::uint32_t pageSize = procPageSize();
  const std::uint32_t half = pageSize >> 1;
  const bool trace = Trace::isOn("Linker::verifyRelocations");
  for (const std::unique_ptr<Coff>& input : cCoff) {
    const Coff& file = *input;
    for (const auto& [number, section] : file.cScnNum) {
      const auto relocs = file.cReloc.find(section);
      if (relocs == file.cReloc.end()) continue;
      for (const CoffReloc& reloc : relocs->second) {
        if (trace) traceRelocation("Linker::verifyRelocations", file, section, reloc);
        if (reloc.r_type != RELOCT_CALL) continue;
        const CoffSymbol* symbol = relocSymbol(file, reloc, error);
        if (symbol == nullptr) {
          error = inFileSection(file, section, error);
          return false;
        }
        if (relocatedValue(*symbol, reloc) % pageSize < half) continue;
        error = inFileSection(file, section,
                              "performs a call to \n symbol '" +
                                  nameOf(file, *symbol) +
                                  "' which is not in the lower half of a page.");
        return false;
      }
    }
  }
  return true;
}

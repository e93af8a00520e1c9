// The link's two map-file steps. The error map file is written as soon as
// placement has run (or when the external symbols could not be resolved),
// so that a link that fails later still shows where every section went; a
// link that runs to its end replaces it with the full map file.
#include <ctime>

#include "Linker.h"
#include "MapFile.h"
#include "ToolIdentity.h"
#include "TextStream.h"

namespace {

void writeMemoryClass(TextStream& out, const char* label, const std::list<Memory>& memories) {
  out << label << '\n';
  bool first = true;
  for (const Memory& memory : memories) {
    memory.printAllocations(out, first);
    first = false;
  }
  out << '\n';
}

}  // namespace

void Linker::writeErrorMapFile() {
  if (cMapFile.empty()) return;
  TextStream text;
  const std::time_t now = std::time(nullptr);
  text << linkerBanner() << "\nLinker Error Map File - Created " << std::ctime(&now)
       << "\n*Warning* - This is only a partial map file due to a link "
       << "time error.\n"
       << "   Only sections which were allocated prior to the error are "
       << "shown below.\n\n";
  writeMemoryClass(text, "CODEPAGES:", cCodePage);
  writeMemoryClass(text, "SHAREBANKS:", cShareBanks);
  writeMemoryClass(text, "DATABANKS:", cDataBanks);
  writeMemoryClass(text, "ACCESSBANKS:", cAccessBanks);
  // A failure is reported and counted; the link goes on or ends as it would.
  MapFile::writeTextFile(cMapFile, text.str(), "Linker::writeErrorMapFile()");
}

bool Linker::writeMapFile(std::string&) {
  // MapFile::write reports its own errors; the text stays empty.
  return MapFile::write(cMapFile, cOutput, programAddressCount());
}

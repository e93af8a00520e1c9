// What the link lets go of once the last phase that reads it has run: the
// peak of a link comes at its end, while the output object is built and
// written, and none of these tables is read there.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Linker.h"
#include "Platform.h"
#include "StackReport.h"

namespace {

// Empties a table and frees its storage: `table = {}` would keep a vector's.
template <typename Table>
void letGo(Table& table) {
  table = Table();
}

}  // namespace

void Linker::releaseDefinitionsByName() {
  letGo(cExtSymDef);
  platform::returnFreedMemory();
}

void Linker::releaseSymbolResolution() {
  letGo(cExtRefDef);
  letGo(cProgramMemoryDefs);
  // The call graphs and the activation-record functions served placement.
  letGo(cCallGraphNodes);
  letGo(cCallGraph);
  letGo(cInterferenceGraph);
  letGo(cActRecSym);
  platform::returnFreedMemory();
}

void Linker::releasePatchTables() {
  letGo(cAddrSymName);
  letGo(cAddrLineNum);
  letGo(cProgramMemoryRefs);
  for (const std::unique_ptr<Coff>& input : cCoff) letGo(input->cReloc);
  // The patchers' stack records: written and let go under /g, never read
  // without it.
  resetStackRecords();
  platform::returnFreedMemory();
}

void Linker::releaseInputSymbols() {
  for (const std::unique_ptr<Coff>& input : cCoff) {
    letGo(input->cSymTbl);
    letGo(input->cAuxKind);
    letGo(input->cScnHdr);
  }
  letGo(cInputStrings);
  platform::returnFreedMemory();
}

void Linker::releaseInputContents() {
  // Of an input, only its name and headers are read from here on. They are
  // taken out first and given new shells once every input is gone: a shell
  // left where its input was read would keep that whole page in memory.
  struct Shell {
    std::string name;
    CoffFileHdr fileHdr;
    CoffOptHdr optHdr;
  };
  std::vector<Shell> shells;
  shells.reserve(cCoff.size());
  for (const std::unique_ptr<Coff>& input : cCoff) {
    shells.push_back({input->cName, input->cFileHdr, input->cOptHdr});
  }
  letGo(cCoff);
  letGo(cInputKey);
  letGo(cFileSymBase);
  platform::returnFreedMemory();
  for (const Shell& shell : shells) {
    auto kept = std::make_unique<Coff>();
    kept->cName = shell.name;
    kept->cFileHdr = shell.fileHdr;
    kept->cOptHdr = shell.optHdr;
    cCoff.push_back(std::move(kept));
  }
}

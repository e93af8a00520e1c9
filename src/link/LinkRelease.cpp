// What the link lets go of once the last phase that reads it has run: the
// peak of a link comes at its end, while the output object is built and
// written, and none of these tables is read there.
#include <utility>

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
  for (const std::unique_ptr<Coff>& input : cCoff) letGo(input->cReloc);
  // The patchers' stack records: written and let go under /g, never read
  // without it.
  resetStackRecords();
  platform::returnFreedMemory();
}

void Linker::releaseInputContents() {
  for (const std::unique_ptr<Coff>& input : cCoff) {
    Coff kept;
    kept.cName = std::move(input->cName);
    kept.cFileHdr = input->cFileHdr;
    kept.cOptHdr = input->cOptHdr;
    *input = std::move(kept);
  }
  letGo(cFileSymBase);
  letGo(cInputStrings);
  platform::returnFreedMemory();
}

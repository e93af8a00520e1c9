// What the link lets go of once the last phase that reads it has run: the
// peak of a link comes at its end, while the output object is built and
// written, and none of these tables is read there.
#include <utility>

#include "Linker.h"
#include "Platform.h"
#include "StackReport.h"

void Linker::releaseDefinitionsByName() {
  cExtSymDef = {};
  platform::returnFreedMemory();
}

void Linker::releaseSymbolResolution() {
  cExtRefDef = {};
  // The call graphs and the activation-record functions served placement.
  cCallGraphNodes = {};
  cCallGraph = {};
  cInterferenceGraph = {};
  cActRecSym = {};
  platform::returnFreedMemory();
}

void Linker::releasePatchTables() {
  cAddrSymName = {};
  cAddrLineNum = {};
  for (const std::unique_ptr<Coff>& input : cCoff) input->cReloc = {};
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
  cFileSymBase = {};
  cInputStrings = {};
  platform::returnFreedMemory();
}

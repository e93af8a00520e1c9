#include "LinkerTestAccess.h"

LinkerTestAccess::LinkerTestAccess(Linker& linker)
    : cLinker(linker), cCodePage(linker.cCodePage), cDataBanks(linker.cDataBanks),
      cShareBanks(linker.cShareBanks), cAccessBanks(linker.cAccessBanks),
      cLinearMemory(linker.cLinearMemory), cSectionDescs(linker.cSectionDescs),
      cScnSize(linker.cScnSize), cScnType(linker.cScnType), cScnAbs(linker.cScnAbs),
      cScnShare(linker.cScnShare), cScnOverlay(linker.cScnOverlay),
      cScnAccess(linker.cScnAccess), cScnAbsStart(linker.cScnAbsStart),
      cScnAbsSize(linker.cScnAbsSize), cScnMem(linker.cScnMem),
      cFileSymBase(linker.cFileSymBase), cDefinedSymbols(linker.cDefinedSymbols),
      cActRecSym(linker.cActRecSym), cExtRefDef(linker.cExtRefDef),
      cCallGraphNodes(linker.cCallGraphNodes), cCallGraph(linker.cCallGraph),
      cInterferenceGraph(linker.cInterferenceGraph), cCoff(linker.cCoff),
      cStripSection(linker.cStripSection), cRomWidthBits(linker.cRomWidthBits),
      cRamWidthBits(linker.cRamWidthBits), cCoreFamily(linker.cCoreFamily),
      cExtendedMode(linker.cExtendedMode), cStrip(linker.cStrip),
      cStackGiven(linker.cStackGiven), cStackDesc(linker.cStackDesc),
      cCinitData(linker.cCinitData), cCinitSym(linker.cCinitSym),
      cOutputFile(linker.cOutputFile), cMapFile(linker.cMapFile), cOutput(linker.cOutput) {}

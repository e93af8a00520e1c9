// The QUISP patcher (the older 16-bit core, word-addressed program memory).
// Data banks of 256 bytes: MOVLB selects the bank of the special registers
// (0x00-0x1F of a bank), MOVLR that of the general-purpose registers; the
// program page goes through W into PCLATH (0x03).

#include "DeviceDatabase.h"
#include "Linker.h"
#include "Patch.h"
#include "Trace.h"

namespace {

constexpr const char* kPatcher = "Linker::doPatchQUISP";
constexpr std::uint32_t kPclath = 0x03;

// MOVLR bank for a general-purpose location, else MOVLB bank; one word
// whatever the number of banks.
bool patchBankSel(const PatchSite& site, std::uint32_t v, std::string& error) {
  const std::uint16_t bank = procBankOf(v);
  const bool gpr = procIsBankedAddr(v);
  if (Trace::isOn(kPatcher)) {
    standardOutput() << kPatcher << "() -  RELOCT_BANKSEL, isgpr=" << (gpr ? 1 : 0) << "\n";
  }
  const std::uint16_t word = gpr ? operandInstruction(kInstMOVLR, bank, QUISP)
                                 : operandInstruction(kInstMOVLB, bank, QUISP);
  return writeValueField(kPatcher, site, word, 0, 0, 16, error);
}

// MOVLW high byte; MOVWF PCLATH.
bool patchPageSel(const PatchSite& site, std::uint32_t v, std::string& error) {
  return writeSelectWords(kPatcher, site,
                          {{operandInstruction(kInstMOVLW, (v >> 8) & 0xFF, QUISP)},
                           {operandInstruction(kInstMOVWF, kPclath, QUISP)}},
                          error);
}

}  // namespace

bool Linker::doPatchQUISP(const PatchContext&, const PatchSite& site, std::string& error) {
  const std::uint32_t v = relocatedValue(site);
  switch (site.reloc.r_type) {
    case RELOCT_CALL:
    case RELOCT_GOTO: return writeValueField(kPatcher, site, v, 0, 0, 13, error);
    case RELOCT_HIGH: return writeValueField(kPatcher, site, v, 8, 0, 8, error);
    case RELOCT_LOW:
    case RELOCT_F: return writeValueField(kPatcher, site, v, 0, 0, 8, error);
    case RELOCT_P: return writeValueField(kPatcher, site, v, 0, 8, 5, error);
    case RELOCT_ALL: return writeValueField(kPatcher, site, v, 0, 0, 16, error);
    case RELOCT_MOVLR: return writeValueField(kPatcher, site, procBankOf(v), 0, 4, 4, error);
    case RELOCT_MOVLB: return writeValueField(kPatcher, site, procBankOf(v), 0, 0, 4, error);
    case RELOCT_BANKSEL:
    case RELOCT_IBANKSEL: return patchBankSel(site, v, error);
    case RELOCT_PAGESEL:
    case RELOCT_PAGESEL_WREG: return patchPageSel(site, v, error);
    default: error = kUnsupportedRelocType; return false;
  }
}

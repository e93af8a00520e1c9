// The VELMO patcher (14-bit words, word-addressed program memory). Data banks
// of 128 bytes are selected by bits 5 and 6 of STATUS (0x03), indirect banks
// by its bit 7; program pages of 2048 words by PCLATH (0x0A).
#include "DeviceDatabase.h"
#include "Linker.h"
#include "Patch.h"

namespace {

constexpr const char* kPatcher = "Linker::doPatchVELMO";
constexpr std::uint32_t kStatus = 0x03;
constexpr std::uint32_t kPclath = 0x0A;

// STATUS bit 5 (rp0) from bit 7 of the address, and with more than two
// banks bit 6 (rp1) from bit 8.
bool patchBankSel(const PatchSite& site, std::uint32_t v, std::string& error) {
  const std::uint16_t banks = procNumBanks();
  if (banks <= 1) {
    traceNothingWritten(kPatcher, "RELOCT_BANKSEL encountered for a device with only one bank!");
    return true;
  }
  std::vector<SelectWord> words{
      {bitInstruction(bitOf(v, 7), kStatus, 5, VELMO), "rp0", bitOf(v, 7)}};
  if (banks > 2)
    words.push_back({bitInstruction(bitOf(v, 8), kStatus, 6, VELMO), "rp1", bitOf(v, 8)});
  return writeSelectWords(kPatcher, site, words, error);
}

// STATUS bit 7 (irp) from bit 8 of the address.
bool patchIBankSel(const PatchSite& site, std::uint32_t v, std::string& error) {
  if (procNumBanks() <= 2) {
    traceNothingWritten(kPatcher,
                        "RELOCT_IBANKSEL encountered for a device with one or two banks!");
    return true;
  }
  return writeSelectWords(kPatcher, site,
                          {{bitInstruction(bitOf(v, 8), kStatus, 7, VELMO), "irp", bitOf(v, 8)}},
                          error);
}

// MOVLW high byte; MOVWF PCLATH.
bool patchPageSel(const PatchSite& site, std::uint32_t v, std::string& error) {
  return writeSelectWords(kPatcher, site,
                          {{operandInstruction(kInstMOVLW, (v >> 8) & 0xFF, VELMO)},
                           {operandInstruction(kInstMOVWF, kPclath, VELMO)}},
                          error);
}

// PCLATH bit 3 from bit 11 of the address, and with more than two pages
// bit 4 from bit 12.
bool patchPageSelBits(const PatchSite& site, std::uint32_t v, std::string& error) {
  const std::uint16_t pages = procNumPages();
  if (pages <= 1) {
    traceNothingWritten(kPatcher,
                        "RELOCT_PAGESEL_BITS encountered for a device with only one page!");
    return true;
  }
  std::vector<SelectWord> words{
      {bitInstruction(bitOf(v, 11), kPclath, 3, VELMO), "pclath3", bitOf(v, 11)}};
  if (pages > 2) {
    words.push_back({bitInstruction(bitOf(v, 12), kPclath, 4, VELMO), "pclath4", bitOf(v, 12)});
  }
  return writeSelectWords(kPatcher, site, words, error);
}

}  // namespace

bool Linker::doPatchVELMO(const PatchContext&, const PatchSite& site, std::string& error) {
  const std::uint32_t v = relocatedValue(site);
  switch (site.reloc.r_type) {
    case RELOCT_CALL:
    case RELOCT_GOTO: return writeValueField(kPatcher, site, v, 0, 0, 11, error);
    case RELOCT_HIGH: return writeValueField(kPatcher, site, v, 8, 0, 8, error);
    case RELOCT_LOW: return writeValueField(kPatcher, site, v, 0, 0, 8, error);
    case RELOCT_ALL: return writeValueField(kPatcher, site, v, 0, 0, 16, error);
    case RELOCT_F: return writeValueField(kPatcher, site, v, 0, 0, 7, error);
    case RELOCT_BANKSEL: return patchBankSel(site, v, error);
    case RELOCT_IBANKSEL: return patchIBankSel(site, v, error);
    case RELOCT_PAGESEL:
    case RELOCT_PAGESEL_WREG: return patchPageSel(site, v, error);
    case RELOCT_PAGESEL_BITS: return patchPageSelBits(site, v, error);
    default: error = kUnsupportedRelocType; return false;
  }
}

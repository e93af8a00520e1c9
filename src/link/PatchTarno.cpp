// The TARNO patcher (12-bit words, word-addressed program memory). Data banks
// of 32 bytes are selected by bits 5 and 6 of FSR (0x04), program pages of
// 512 words by bits 5 and 6 (pa0, pa1) of STATUS (0x03).
#include <cstdio>

#include "DeviceDatabase.h"
#include "Linker.h"
#include "Patch.h"

namespace {

constexpr const char* kPatcher = "Linker::doPatchTARNO";
constexpr std::uint32_t kStatus = 0x03;
constexpr std::uint32_t kFsr = 0x04;
constexpr std::uint32_t kTrisLow = 5;
constexpr std::uint32_t kTrisHigh = 9;

// FSR bits 5 and 6 from bits 5 and 6 of the address, on every device.
bool patchBankSel(const PatchSite& site, std::uint32_t v, std::string& error) {
  return writeSelectWords(kPatcher, site,
                          {{bitInstruction(bitOf(v, 5), kFsr, 5, TARNO)},
                           {bitInstruction(bitOf(v, 6), kFsr, 6, TARNO)}},
                          error);
}

// STATUS bit 5 from bit 9 of the address, and with more than two pages bit 6
// from bit 10.
bool patchPageSel(const PatchSite& site, std::uint32_t v, std::string& error) {
  const std::uint16_t pages = procNumPages();
  if (pages <= 1) {
    traceNothingWritten(kPatcher, "RELOCT_PAGESEL encountered for a device with only one page!");
    return true;
  }
  std::vector<SelectWord> words{
      {bitInstruction(bitOf(v, 9), kStatus, 5, TARNO), "pa0", bitOf(v, 9)}};
  if (pages > 2)
    words.push_back({bitInstruction(bitOf(v, 10), kStatus, 6, TARNO), "pa1", bitOf(v, 10)});
  return writeSelectWords(kPatcher, site, words, error);
}

// The 4-bit TRIS operand names one of the ports 5 to 9.
bool patchTris4Bit(const PatchSite& site, std::uint32_t v, std::string& error) {
  if (v - kTrisLow > kTrisHigh - kTrisLow) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "TRIS argument is out of range (0x%08x not between 0x%02x and 0x%02x)",
                  static_cast<unsigned>(v), static_cast<unsigned>(kTrisLow),
                  static_cast<unsigned>(kTrisHigh));
    error = text;
    return false;
  }
  return writeValueField(kPatcher, site, v, 0, 0, 4, error);
}

}  // namespace

bool Linker::doPatchTARNO(const PatchContext&, const PatchSite& site, std::string& error) {
  const std::uint32_t v = relocatedValue(site);
  switch (site.reloc.r_type) {
    case RELOCT_CALL: return writeValueField(kPatcher, site, v, 0, 0, 8, error);
    case RELOCT_GOTO: return writeValueField(kPatcher, site, v, 0, 0, 9, error);
    case RELOCT_HIGH: return writeValueField(kPatcher, site, v, 8, 0, 8, error);
    case RELOCT_LOW: return writeValueField(kPatcher, site, v, 0, 0, 8, error);
    case RELOCT_ALL: return writeValueField(kPatcher, site, v, 0, 0, 16, error);
    case RELOCT_F: return writeValueField(kPatcher, site, v, 0, 0, 5, error);
    case RELOCT_TRIS: return writeValueField(kPatcher, site, v, 0, 0, 3, error);
    case RELOCT_TRIS_4BIT: return patchTris4Bit(site, v, error);
    case RELOCT_BANKSEL:
    case RELOCT_IBANKSEL: return patchBankSel(site, v, error);
    case RELOCT_PAGESEL:
    case RELOCT_PAGESEL_BITS: return patchPageSel(site, v, error);
    default: error = kUnsupportedRelocType; return false;
  }
}

// The WELKO patcher (enhanced 14-bit words, word-addressed program memory).
// Addresses of program-memory sections carry bit 15, so that the indirect
// registers tell them from data addresses; indirect banks are selected by
// the low bits of FSR0H (0x05), one bit instruction per bit.

#include <algorithm>
#include <functional>

#include "DeviceDatabase.h"
#include "Linker.h"
#include "Patch.h"
#include "Trace.h"

namespace {

constexpr const char* kPatcher = "Linker::doPatchWELKO";
constexpr std::uint32_t kFsr0h = 0x05;
constexpr std::uint32_t kProgramMemoryMark = 0x8000;

// V, with bit 15 set when the symbol lies in program memory: in a section of
// its own file, or, for an external reference, where its definition lies.
std::uint32_t markedValue(const PatchContext& link, const PatchSite& site, std::uint32_t v) {
  const bool inProgramMemory =
      liesInProgramMemory(link.sections, site.file, site.symbol) ||
      std::binary_search(link.programMemoryRefs.begin(), link.programMemoryRefs.end(),
                         &site.symbol, std::less<const CoffSymbol*>());
  return inProgramMemory ? (v | kProgramMemoryMark) : v;
}

// BRA reaches the instruction after it plus -256 .. 255 words.
bool patchBranch(const PatchSite& site, std::uint32_t v, std::string& error) {
  const std::uint32_t here = site.loadStart + site.reloc.r_vaddr / 2;
  const auto distance = static_cast<std::int32_t>(v - here);
  if (distance < -255 || distance > 256) {
    error = "Symbol '" + relocSymbolName(site) + "' out of range of relative branch instruction.";
    return false;
  }
  return writeValueField(kPatcher, site, static_cast<std::uint32_t>(distance - 1), 0, 0, 9, error);
}

// FSR0H bits 0 to 3 from bits 8 to 11 of the address, as many as the
// device's banks need: one word with more than 2 banks, up to four with
// more than 16.
bool patchIBankSel(const PatchSite& site, std::uint32_t v, std::string& error) {
  const std::uint16_t banks = procNumBanks();
  if (banks <= 2) {
    traceNothingWritten(kPatcher,
                        "RELOCT_IBANKSEL encountered for a device with one or two banks!");
    return true;
  }
  std::vector<BitField> fields;
  std::string trace;
  for (unsigned k = 0; k < 4 && banks > (2u << (k)); ++k) {
    const bool bit = bitOf(v, 8 + k);
    const std::uint16_t word = bitInstruction(bit, kFsr0h, k, WELKO);
    fields.push_back(wholeWord(site.reloc.r_vaddr, k, word));
    if (k == 0) trace = traceFieldHead(kPatcher, site.reloc.r_type, fields.front());
    trace += ", fsr0h" + std::to_string(k) + "=" + (bit ? "1" : "0") +
             traceHex(("opcode" + std::to_string(k + 1)).c_str(), word) + "\n\n";
  }
  if (Trace::isOn(kPatcher)) standardOutput() << trace;
  return writeFields(site.data, fields, error);
}

}  // namespace

bool Linker::doPatchWELKO(const PatchContext& link, const PatchSite& site, std::string& error) {
  const std::uint32_t v = relocatedValue(site);
  switch (site.reloc.r_type) {
    case RELOCT_CALL:
    case RELOCT_GOTO: return writeValueField(kPatcher, site, v, 0, 0, 11, error);
    case RELOCT_HIGH:
      return writeValueField(kPatcher, site, markedValue(link, site, v), 8, 0, 8, error);
    case RELOCT_LOW: return writeValueField(kPatcher, site, v, 0, 0, 8, error);
    case RELOCT_ALL:
      return writeValueField(kPatcher, site, markedValue(link, site, v), 0, 0, 16, error);
    case RELOCT_F: return writeValueField(kPatcher, site, v, 0, 0, 7, error);
    case RELOCT_MOVLB: return writeValueField(kPatcher, site, v, 7, 0, 5, error);
    case RELOCT_BRA: return patchBranch(site, v, error);
    case RELOCT_MOVLP: return writeValueField(kPatcher, site, v, 8, 0, 7, error);
    case RELOCT_IBANKSEL: return patchIBankSel(site, v, error);
    default: error = kUnsupportedRelocType; return false;
  }
}

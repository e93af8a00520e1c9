// The BRANT patcher (16-bit words, byte-addressed program memory, an access
// bank). Instructions of two words get one relocation per word; the four
// stack-analysis types write nothing and become stack records instead.
#include "Linker.h"
#include "Patch.h"
#include "StackReport.h"

namespace {

constexpr const char* kPatcher = "Linker::doPatchBRANT";

// A section symbol's name starts with a dot.
bool isScnName(const std::string& text) { return !text.empty() && text.front() == '.'; }

std::string withoutDot(std::string text) {
  if (isScnName(text)) text.erase(0, 1);
  return text;
}

// What a BRANT relocation refers to: V, P, the address of the patched
// instruction, and the symbol's name, made only when a message, a section
// look-up or a stack record needs it.
struct BrantTarget {
  const PatchSite& site;
  std::uint32_t v = 0;
  std::uint32_t p = 0;

  // The symbol's name without the dot that marks a section symbol.
  std::string name() const { return withoutDot(relocSymbolName(site)); }
};

BrantTarget targetOf(const PatchSite& site) {
  return BrantTarget{site, relocatedValue(site), site.loadStart + site.reloc.r_vaddr};
}

std::string notWordAligned(const std::string& name, const char* cannot) {
  return "Symbol '" + name + "' is not word-aligned.\nIt " + cannot +
         " be used as the target of a call or goto instruction.";
}

bool patchCallOrGoto(const PatchSite& site, const BrantTarget& target, std::string& error) {
  if ((target.v & 1) != 0) {
    error = notWordAligned(target.name(), "can not");
    return false;
  }
  return writeValueField(kPatcher, site, target.v, 1, 0, 8, error);
}

// A relative branch reaches P + 2 + 2n; the field holds n in two's
// complement (bits 1.. of B, where B is D - 2 wrapped into the field).
struct BranchShape {
  std::int32_t lowest;   // smallest distance D = V - P
  std::int32_t highest;  // largest distance
  std::uint32_t wrap;    // added to D - 2 when it is 0 or negative
  std::uint16_t width;
};
constexpr BranchShape kBra{-0x7FE, 0x800, 0x1000, 11};
constexpr BranchShape kCondBra{-0xFE, 0x100, 0x200, 8};

bool patchBranch(const PatchSite& site, const BrantTarget& target, const BranchShape& shape,
                 std::string& error) {
  const auto distance = static_cast<std::int32_t>(target.v - target.p);
  if (distance < shape.lowest || distance > shape.highest) {
    error = "Symbol '" + target.name() + "' out of range of relative branch instruction.";
    return false;
  }
  std::int64_t b = std::int64_t{distance} - 2;
  if (b <= 0) b += shape.wrap;
  if ((b & 1) != 0) {
    error = notWordAligned(target.name(), "cannot");
    return false;
  }
  return writeValueField(kPatcher, site, static_cast<std::uint32_t>(b), 1, 0, shape.width, error);
}

// PCL, TOSL, TOSH and TOSU cannot receive a MOVFF or MOVSF.
bool patchMoveDestination(const PatchSite& site, const BrantTarget& target, std::string& error) {
  static const std::map<std::uint32_t, const char*> kForbidden = {
      {0xFF9, "PCL"}, {0xFFD, "TOSL"}, {0xFFE, "TOSH"}, {0xFFF, "TOSU"}};
  if (const auto found = kForbidden.find(target.v); found != kForbidden.end()) {
    error = std::string(found->second) +
            " cannot be used as the destination of a MOVFF or MOVSF instruction.";
    return false;
  }
  return writeValueField(kPatcher, site, target.v, 0, 0, 12, error);
}

// The access bit (bit 8) is 0 for an address inside an ACCESSBANK memory.
bool patchAccessBit(const PatchContext& link, const PatchSite& site, const BrantTarget& target,
                    std::string& error) {
  std::uint32_t bit = 1;
  for (const Memory& bank : link.accessBanks) {
    if (target.v >= bank.getStart() && target.v <= bank.getEnd()) bit = 0;
  }
  return writeValueField(kPatcher, site, bit, 0, 8, 1, error);
}

// Bits of a section's size (S + r_offset) or of its last address
// (n_value + S + r_offset - 1); the symbol must be the section's own.
bool patchSectionExtent(const PatchContext& link, const PatchSite& site, bool end,
                        std::uint16_t srcBegin, std::uint16_t width, std::string& error) {
  const std::string symbolName = relocSymbolName(site);
  if (!isScnName(symbolName)) {
    error =
        "Symbol '" + symbolName + "' is not a section symbol: it gives no section size or end.";
    return false;
  }
  const std::uint32_t s = link.sections.sizeOf(withoutDot(symbolName));
  const auto offset = static_cast<std::uint32_t>(std::int32_t{site.reloc.r_offset});
  const std::uint32_t value = end ? site.symbol.n_value + s + offset - 1 : s + offset;
  return writeValueField(kPatcher, site, value, srcBegin, 0, width, error);
}

// The stack-analysis events: records at P, nothing written.
void appendStackEvents(const PatchContext& link, const PatchSite& site, const BrantTarget& target) {
  const std::int32_t offset = site.reloc.r_offset;
  switch (site.reloc.r_type) {
    case RELOCT_STKEVENT:
      if (site.reloc.r_symndx == 0) {
        StackRecord record = makeStackRecord(".stkadj", target.p, link.addrLineNum);
        record.adjust = offset;
        appendStackRecord(std::move(record));
      } else {
        StackRecord record = makeStackRecord(".call", target.p, link.addrLineNum);
        record.callee = target.name();
        record.callOffset = offset;
        appendStackRecord(std::move(record));
      }
      break;
    case RELOCT_FNEND: appendStackRecord(makeStackRecord(".ef", target.p, link.addrLineNum)); break;
    case RELOCT_FNSTART: {
      StackRecord record = makeStackRecord(".bf", target.p, link.addrLineNum);
      record.file = site.file.cName;
      const auto function = link.addrSymName.find(static_cast<std::int32_t>(target.p));
      if (function != link.addrSymName.end()) record.name = function->second;
      record.storage = "visibility";
      appendStackRecord(std::move(record));
      break;
    }
    case RELOCT_BRANCH: {
      const std::uint32_t to = site.symbol.n_value;
      StackRecord branch = makeStackRecord(".branch", target.p, link.addrLineNum);
      branch.target = to;
      appendStackRecord(std::move(branch));
      StackRecord label = makeStackRecord(".label", to, link.addrLineNum);
      label.target = to;
      appendStackRecord(std::move(label));
      break;
    }
    default: break;
  }
}

}  // namespace

bool Linker::doPatchBRANT(const PatchContext& link, const PatchSite& site, std::string& error) {
  const BrantTarget target = targetOf(site);
  const std::uint32_t v = target.v;
  switch (site.reloc.r_type) {
    case RELOCT_CALL:
    case RELOCT_GOTO: return patchCallOrGoto(site, target, error);
    case RELOCT_HIGH:
    case RELOCT_BANKSEL:
    case RELOCT_IBANKSEL:
    case RELOCT_MOVLB: return writeValueField(kPatcher, site, v, 8, 0, 8, error);
    case RELOCT_LOW:
    case RELOCT_F:
    case RELOCT_LFSR2: return writeValueField(kPatcher, site, v, 0, 0, 8, error);
    case RELOCT_ALL: return writeValueField(kPatcher, site, v, 0, 0, 16, error);
    case RELOCT_CALL2: return writeValueField(kPatcher, site, v, 9, 0, 12, error);
    case RELOCT_FF1: return writeValueField(kPatcher, site, v, 0, 0, 12, error);
    case RELOCT_FF2: return patchMoveDestination(site, target, error);
    case RELOCT_LFSR1: return writeValueField(kPatcher, site, v, 8, 0, 4, error);
    case RELOCT_BRA: return patchBranch(site, target, kBra, error);
    case RELOCT_CONDBRA: return patchBranch(site, target, kCondBra, error);
    case RELOCT_UPPER: return writeValueField(kPatcher, site, v, 16, 0, 8, error);
    case RELOCT_ACCESS: return patchAccessBit(link, site, target, error);
    case RELOCT_SCNSZ_LOW: return patchSectionExtent(link, site, false, 0, 8, error);
    case RELOCT_SCNSZ_HIGH: return patchSectionExtent(link, site, false, 8, 8, error);
    case RELOCT_SCNSZ_UPPER: return patchSectionExtent(link, site, false, 16, 8, error);
    case RELOCT_SCNEND_LOW: return patchSectionExtent(link, site, true, 0, 8, error);
    case RELOCT_SCNEND_HIGH: return patchSectionExtent(link, site, true, 8, 8, error);
    case RELOCT_SCNEND_UPPER: return patchSectionExtent(link, site, true, 16, 8, error);
    case RELOCT_SCNEND_LFSR1: return patchSectionExtent(link, site, true, 8, 4, error);
    case RELOCT_SCNEND_LFSR2: return patchSectionExtent(link, site, true, 0, 8, error);
    case RELOCT_STKEVENT:
    case RELOCT_FNEND:
    case RELOCT_FNSTART:
    case RELOCT_BRANCH: appendStackEvents(link, site, target); return true;
    default: error = kUnsupportedRelocType; return false;
  }
}

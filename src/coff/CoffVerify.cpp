// The consistency check of an object: every section number, string offset
// and symbol-table index that a record holds must point at something the
// object has. It reports every fault it finds and changes nothing.
#include "CoffFile.h"

#include "Message.h"
#include "TextStream.h"

#include <optional>

namespace {

// Runs every check in a fixed order over one object. Each fault found produces its own message,
// and cClean records whether any did.
class Verifier {
 public:
  // cEntries counts every symbol-table entry, aux entries included, and bounds all index checks.
  Verifier(const Coff& coff, MessageKind kind)
      : c(coff), cEntries(coff.cSymTbl.size()), cKind(kind) {}

  bool run() {
    checkSymbolSections();
    checkSymbolNames();
    checkSectionNames();
    checkEmptySectionNames();
    checkRelocations();
    checkAuxIndices();
    checkLineNumbers();
    checkSectionTables();
    return cClean;
  }

 private:
  bool isValidIndex(std::uint32_t index) const { return index < cEntries; }
  // Entries past the end of cAuxKind count as plain symbols.
  AuxKind kindOf(std::size_t i) const { return i < c.cAuxKind.size() ? c.cAuxKind[i] : AuxNone; }

  // A message's stream is made only when there is something to report: an
  // object that passes costs no stream.
  TextStream& start() {
    // emplace replaces the previous message's stream, so each message starts with only the
    // object's name.
    cText.emplace();
    *cText << "Coff file '" << c.cName << "'";
    return *cText;
  }

  void report() {
    *cText << '\0';
    Message::reportStream(cKind, "Coff::verify()", *cText, false);
    // Once cleared, cClean stays false for the rest of run().
    cClean = false;
  }

  void checkSymbolSections() {
    for (std::size_t i = 0; i < c.cSymTbl.size(); ++i) {
      if (kindOf(i) != AuxNone) continue;
      const std::int16_t scnum = c.cSymTbl[i].sym.n_scnum;
      // Section numbers -3 through 0 pass without lookup; any other number must be a key of
      // cScnNum.
      if ((scnum >= -3 && scnum <= 0) || c.cScnNum.count(scnum)) continue;
      start() << " symbol[" << i << "] has an invalid n_scnum.";
      report();
    }
  }

  void checkSymbolNames() {
    for (std::size_t i = 0; i < c.cSymTbl.size(); ++i) {
      if (kindOf(i) != AuxNone) continue;
      const CoffSymbol& sym = c.cSymTbl[i].sym;
      if (!isSymNameInStringTbl(sym)) continue;
      // Only offsets that are keys of cStringTbl pass.
      if (c.cStringTbl.count(static_cast<std::int32_t>(sym._n_offset))) continue;
      start() << " symbol[" << i << "] has an invalid n_offset.";
      report();
    }
  }

  void checkSectionNames() {
    // k is the position in cScnHdr's iteration order, not a section number.
    std::size_t k = 0;
    for (const auto& [name, hdr] : c.cScnHdr) {
      if (isScnNameInStringTbl(hdr) && !c.cStringTbl.count(static_cast<std::int32_t>(hdr._s_offset))) {
        start() << " section[" << k << "] has an invalid s_offset.";
        report();
      }
      ++k;
    }
  }

  // A name field that begins with a NUL byte and is no string offset names
  // nothing: the section could be neither placed nor written back.
  void checkEmptySectionNames() {
    for (const auto& [number, name] : c.cScnNum) {
      if (!name.empty()) continue;
      start() << " section number " << number << " has an empty name.";
      report();
    }
  }

  void checkRelocations() {
    for (const auto& [scn, relocs] : c.cReloc) {
      // With an empty symbol table, each section that has relocations gets one message, and its
      // per-entry index checks are skipped.
      if (!relocs.empty() && cEntries == 0) {
        start() << " has relocation entries but an empty symbol table.";
        report();
      }
      for (std::size_t j = 0; j < relocs.size(); ++j) {
        if (cEntries == 0 || isValidIndex(relocs[j].r_symndx)) continue;
        start() << ", section '" << scn << "' reloc[" << j << "] has an invalid r_symndx.";
        report();
      }
    }
  }

  bool auxIndicesValid(const CoffSymEntry& entry, AuxKind kind) const {
    switch (kind) {
      case AuxTag: return isValidIndex(entry.tag.x_endndx);
      case AuxEos: return isValidIndex(entry.eos.x_tagndx);
      case AuxFcn: return isValidIndex(entry.fcn.x_tagndx) && isValidIndex(entry.fcn.x_endndx);
      case AuxArr: return isValidIndex(entry.arr.x_tagndx);
      case AuxBobf: return isValidIndex(entry.bobf.x_endndx);
      case AuxVar: return isValidIndex(entry.var.x_tagndx);
      case AuxCalls:
        // 0xFFFFFFFF passes although it is no index, as the marker for a call through a pointer.
        return entry.calls.x_calleendx == 0xFFFFFFFF || isValidIndex(entry.calls.x_calleendx);
      default: return true;
    }
  }

  void checkAuxIndices() {
    for (std::size_t i = 0; i < c.cSymTbl.size(); ++i) {
      // Plain symbols and aux kinds without index fields fall to the default case and always pass.
      if (auxIndicesValid(c.cSymTbl[i], kindOf(i))) continue;
      start() << " symbol[" << i << "] has an invalid index.";
      report();
    }
  }

  void checkLineNumbers() {
    // An empty symbol table skips every line check; otherwise a single line can produce two
    // messages.
    if (cEntries == 0) return;
    for (const auto& [scn, lines] : c.cLineNum) {
      for (std::size_t j = 0; j < lines.size(); ++j) {
        if (!isValidIndex(lines[j].l_srcndx)) {
          start() << ", section '" << scn << "' line[" << j << "] has an invalid l_srcndx.";
          report();
        }
        if (!isValidIndex(lines[j].l_fcnndx)) {
          start() << ", section '" << scn << "' line[" << j << "] has an invalid l_fcnndx.";
          report();
        }
      }
    }
  }

  void checkSectionTables() {
    // Only the counts are compared, not which sections each table holds.
    if (c.cScnHdr.size() == c.cScnNum.size()) return;
    start() << ", cScnHdr.size() != cScnNum.size() . ";
    report();
  }

  const Coff& c;
  const std::size_t cEntries;
  const MessageKind cKind;
  std::optional<TextStream> cText;
  bool cClean = true;
};

}  // namespace

// A fresh Verifier per call, so no state carries between calls; the result is true only when no
// check reported.
bool Coff::verify(MessageKind kind) const { return Verifier(*this, kind).run(); }

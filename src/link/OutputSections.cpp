// The output object's sections and symbol table: which sections the output
// has and in which order they are numbered, and how the inputs' symbol
// tables become one, with section numbers translated, aux-entry indices
// shifted and the /z symbols added behind them.
#include <deque>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Linker.h"
#include "OutputTables.h"
#include "PlacementSupport.h"
#include "Parser.h"
#include "Platform.h"
#include "SymbolWalk.h"
#include "Trace.h"

namespace {

// Gives each name the next number once; a name met again keeps its number.
// The names met are held as views: of the inputs' and the linker's own
// names, which outlive the numbering, and of the names made for it.
class SectionNumbering {
 public:
  explicit SectionNumbering(decltype(Coff::cScnNum)& scnNum) : cScnNum(scnNum) {}
  void number(std::string_view name) {
    if (!cNumbered.insert(name).second) return;
    // Far below 2^31: one per distinct name; buildOutputScnNum refuses over 65535.
    const auto next = static_cast<std::int32_t>(cScnNum.size()) + 1;
    cScnNum[next] = std::string(name);
  }
  void numberMade(std::string name) {
    if (cNumbered.count(name) != 0) return;
    number(cMade.emplace_back(std::move(name)));
  }

 private:
  decltype(Coff::cScnNum)& cScnNum;
  std::unordered_set<std::string_view> cNumbered;
  std::deque<std::string> cMade;
};

// Shifts the symbol indices of a symbol's first aux entry by the output index
// of its file's first entry; returns the trace text of what changed.
std::string shiftAuxIndices(CoffSymEntry& aux, AuxKind kind, std::uint32_t base,
                            std::size_t auxIndex) {
  const std::string head = "symbol[" + std::to_string(auxIndex) + "]- ";
  auto shift = [base](std::uint32_t& field, const char* name) {
    const std::uint32_t before = field;
    field += base;
    return std::string(name) + " from " + std::to_string(before) + " to " + std::to_string(field);
  };
  switch (kind) {
    case AuxTag: return head + "aux_tag " + shift(aux.tag.x_endndx, "x_endndx");
    case AuxEos: return head + "aux_eos " + shift(aux.eos.x_tagndx, "x_tagndx");
    case AuxFcn: {
      const std::string tag = shift(aux.fcn.x_tagndx, "x_tagndx");
      return head + "aux_fcn " + tag + ", " + shift(aux.fcn.x_endndx, "x_endndx");
    }
    case AuxArr: return head + "aux_arr " + shift(aux.arr.x_tagndx, "x_tagndx");
    case AuxBobf: return head + "aux_bobf " + shift(aux.bobf.x_endndx, "x_endndx");
    case AuxVar: return head + "aux_var " + shift(aux.var.x_tagndx, "x_tagndx");
    default:
      return "symbol[" + std::to_string(auxIndex) + "] no x_tagndx or x_endndx to update";
  }
}

// Appends one input's symbol table to the output's; returns the number of
// entries appended.
std::uint32_t appendInputSymbols(const Coff& input, std::uint32_t base,
                                 const FlatMap<std::string_view, std::int16_t>& outputNumber,
                                 Coff& output) {
  const bool tracing = Trace::isOn("Linker::buildOutputSymbolTbl");
  const std::string traceHead =
      tracing ? "Linker::buildOutputSymbolTbl() -  file '" + input.cName + "', " : std::string();
  // The output number of each of the input's sections, in the order of its
  // numbers: a name is looked up once per section, not once per symbol.
  std::vector<std::int16_t> outNumbers;
  outNumbers.reserve(input.cScnNum.size());
  for (const auto& [number, name] : input.cScnNum) {
    const auto outNumber = outputNumber.find(name);
    VV_ASSERT(outNumber != outputNumber.end());
    outNumbers.push_back(outNumber->second);
  }
  std::uint32_t copied = 0;
  for (const auto& [index, inSym, inAux] : symbolsOf(input)) {
    CoffSymEntry entry{};
    entry.sym = inSym;
    // The count is the aux entries the walk gave the symbol: one the table
    // cannot hold is cut, so that the next input's symbols are not read as
    // this symbol's aux entries, and a symbol whose aux kind is none gets 0,
    // so that the symbols behind it read back as symbols.
    entry.sym.n_numaux = static_cast<std::uint8_t>(inAux.size());
    if (inSym.n_scnum > 0) {
      const auto inName = input.cScnNum.find(inSym.n_scnum);
      VV_ASSERT(inName != input.cScnNum.end());
      entry.sym.n_scnum = outNumbers[static_cast<std::size_t>(inName - input.cScnNum.begin())];
    }
    if (tracing) {
      standardOutput() << traceHead << "symbol[" << copied << "] n_scnum from " << inSym.n_scnum
                       << " to " << entry.sym.n_scnum << endLine;
    }
    output.cSymTbl.push_back(entry);
    output.cAuxKind.push_back(AuxNone);
    ++copied;
    for (std::size_t k = 0; k < inAux.size(); ++k) {
      CoffSymEntry aux = inAux[k];
      AuxKind kind = AuxCalls;
      if (k == 0) {
        kind = auxKindOf(inSym);
        const std::string change = shiftAuxIndices(aux, kind, base, copied);
        if (tracing) standardOutput() << traceHead << change << endLine;
      }
      output.cSymTbl.push_back(aux);
      output.cAuxKind.push_back(kind);
      ++copied;
    }
  }
  return copied;
}

}  // namespace

bool Linker::buildOutputScnNum(std::string& error) {
  // Room for every name at once: grown name by name, the table would hold
  // its old and new storage together near the link's peak.
  std::size_t names = 2;                                               // .cinit and the stack
  for (const auto& input : cCoff) names += 2 * input->cScnNum.size();  // with the images
  cOutput.cScnNum.reserve(cOutput.cScnNum.size() + names);
  SectionNumbering numbering(cOutput.cScnNum);
  for (const auto& input : cCoff) {
    for (const auto& [number, name] : input->cScnNum) {
      numbering.number(name);
      // The stack, .cinit and the images are not placed in absolute mode.
      if (!absoluteMode && cSections.typeOf(name) == scnIData) {
        numbering.numberMade(initImageName(name));
      }
    }
  }
  if (!absoluteMode && !holdsName(cStripSection, cCinitScnName)) numbering.number(cCinitScnName);
  if (!absoluteMode && cStackGiven) numbering.number(cStackScnName);

  if (Trace::isOn("Linker::buildOutputScnNum")) {
    for (const auto& [number, name] : cOutput.cScnNum) {
      standardOutput() << "Linker::buildOutputScnNum() - cOutput.cScnNum[" << number << "]='"
                       << name << "'" << endLine;
    }
  }
  if (cOutput.cScnNum.size() > Coff::kMaxSections) {
    error = "the output has " + std::to_string(cOutput.cScnNum.size()) +
            " sections, but an object file can hold at most " +
            std::to_string(Coff::kMaxSections) + ".";
    return false;
  }
  return checkSymbolScnNums(error);
}

bool Linker::checkSymbolScnNums(std::string& error) const {
  if (cStrip || cOutput.cScnNum.size() <= std::size_t{kLargestSymbolScnNum}) return true;
  // Only the sections numbered beyond what a symbol can hold are looked for.
  std::unordered_map<std::string_view, std::int32_t> beyond;
  for (const auto& [number, name] : cOutput.cScnNum) {
    if (number > kLargestSymbolScnNum) beyond.emplace(name, number);
  }
  for (const auto& input : cCoff) {
    for (const auto& [index, sym, aux] : symbolsOf(std::as_const(*input))) {
      if (sym.n_scnum <= 0) continue;
      const auto scnName = input->cScnNum.find(sym.n_scnum);
      if (scnName == input->cScnNum.end()) continue;
      const auto number = beyond.find(scnName->second);
      if (number == beyond.end()) continue;
      error = "the output has " + std::to_string(cOutput.cScnNum.size()) +
              " sections, but symbol '" + Coff::getName(sym, input->cStringTbl) +
              "' of file '" + input->cName + "' lies in section '" + scnName->second +
              "', number " + std::to_string(number->second) +
              ": a symbol's section number can hold at most " +
              std::to_string(kLargestSymbolScnNum) + ".";
      return false;
    }
  }
  return true;
}

bool Linker::buildOutputSymbolTbl(std::string&) {
  // Stripped: the output has no symbol table at all, not even the /z symbols.
  if (cStrip) return true;
  // Views of the names in cOutput.cScnNum, which does not change here.
  FlatMap<std::string_view, std::int16_t>::Items numbers;
  numbers.reserve(cOutput.cScnNum.size());
  // A number past 32767 wraps here, but checkSymbolScnNums refused every
  // symbol in such a section, so no symbol is given one.
  for (const auto& [number, name] : cOutput.cScnNum) {
    numbers.emplace_back(name, static_cast<std::int16_t>(number));
  }
  const auto outputNumber = FlatMap<std::string_view, std::int16_t>::fromUnsorted(
      std::move(numbers), [](std::int16_t&, std::int16_t) {});
  // The table is made at its full size at once: grown entry by entry, it
  // would hold its old and new storage together at the link's peak.
  std::size_t entries = cDefinedSymbols.size();
  for (const auto& input : cCoff) entries += input->cSymTbl.size();
  cOutput.cSymTbl.reserve(cOutput.cSymTbl.size() + entries);
  cOutput.cAuxKind.reserve(cOutput.cAuxKind.size() + entries);
  std::uint32_t base = 0;
  cFileSymBase.clear();
  cFileSymBase.reserve(cCoff.size());
  for (const auto& input : cCoff) {
    // Read back as unsigned; a base past 2^31 means an output over 4 GiB, never written.
    cFileSymBase.push_back(static_cast<std::int32_t>(base));
    base += appendInputSymbols(*input, base, outputNumber, cOutput);
  }
  for (const auto& [name, value] : cDefinedSymbols) {
    CoffSymEntry entry{};
    Coff::setName(entry.sym, cOutput.cStringTbl, name);
    entry.sym.n_value = value;
    entry.sym.n_scnum = -1;
    cOutput.cSymTbl.push_back(entry);
    cOutput.cAuxKind.push_back(AuxNone);
  }
  return true;
}

/*
 * Checks a linked output's symbol table against the tables of the inputs that went into it, with
 * both sides already read as Coff objects. checkOutputSymbols first requires the entry count to
 * equal the inputs' entries plus one per /z definition. It then walks each input with
 * SymbolComparison at a running base offset and compares kinds, then symbols or aux entries. Last,
 * it compares the trailing definitions in the map's name order. Every finding is appended as text
 * to the caller's problems vector and nothing is thrown. The other three functions each answer one
 * question over a single table.
 */
#include "LinkerFuzzOracle.h"

#include <cstring>
#include <optional>
#include <set>

namespace {

// An index past the end of cAuxKind reads as AuxNone, so entries beyond the kind vector count as
// plain symbols.
AuxKind kindAt(const Coff& coff, std::size_t index) {
  return index < coff.cAuxKind.size() ? coff.cAuxKind[index] : AuxNone;
}

// A name as the reader resolves it; none when it points at no string.
std::optional<std::string> symbolName(const Coff& coff, const CoffSymbol& sym) {
  // A short name fills up to eight bytes with no terminator when it is exactly eight long, so
  // strnlen stops at the first NUL or at eight.
  if (!isSymNameInStringTbl(sym)) return std::string(sym._n_name, strnlen(sym._n_name, 8));
  // A long name is looked up by its offset in the reader's map; an offset with no string gives
  // none, not an empty name.
  const auto found = coff.cStringTbl.find(static_cast<std::int32_t>(sym._n_offset));
  if (found == coff.cStringTbl.end()) return std::nullopt;
  return found->second;
}

// A file aux entry always names its file through the string table, so there is no short-name
// branch here.
std::optional<std::string> fileName(const Coff& coff, const CoffAuxFile& aux) {
  const auto found = coff.cStringTbl.find(static_cast<std::int32_t>(aux.x_offset));
  if (found == coff.cStringTbl.end()) return std::nullopt;
  return found->second;
}

// Section numbers become names through cScnNum; a number the map lacks gives none.
std::optional<std::string> sectionName(const Coff& coff, std::int16_t number) {
  const auto found = coff.cScnNum.find(number);
  if (found == coff.cScnNum.end()) return std::nullopt;
  return found->second;
}

// Keeps a missing name ("(none)") and an empty one ("''") apart in messages.
std::string shown(const std::optional<std::string>& text) {
  return text ? "'" + *text + "'" : "(none)";
}

// Holds the output and the problems vector by reference, so both must outlive it; compareInput
// runs per input at rising bases before compareDefinition fills the trailing slots.
class SymbolComparison {
 public:
  SymbolComparison(const Coff& output, std::vector<std::string>& problems)
      : cOut(output), cProblems(problems) {}

  // The input's table against the output's from `base` on.
  void compareInput(const Coff& input, std::uint32_t base) {
    for (std::size_t i = 0; i < input.cSymTbl.size(); ++i) {
      const std::size_t at = base + i;
      const AuxKind kind = kindAt(input, i);
      // On a kind mismatch the entry is reported and not compared further, since its bytes would
      // be read as the wrong layout.
      if (kindAt(cOut, at) != kind) {
        fail(input, i, at, "aux kind " + std::to_string(kind) + " became " +
                               std::to_string(kindAt(cOut, at)));
      } else if (kind == AuxNone) {
        compareSymbol(input, i, at);
      } else {
        compareAux(input, i, at, kind, base);
      }
    }
  }

  // The entry at `at` must be a plain symbol with this name and value, section -1 (absolute) and
  // storage class 0; any difference gives one message.
  void compareDefinition(const std::string& name, std::uint32_t value, std::size_t at) {
    const CoffSymbol& sym = cOut.cSymTbl[at].sym;
    if (kindAt(cOut, at) != AuxNone || symbolName(cOut, sym) != name || sym.n_value != value ||
        sym.n_scnum != -1 || sym.n_sclass != 0) {
      cProblems.push_back("output symbol[" + std::to_string(at) + "] is not the /z symbol '" +
                          name + "'");
    }
  }

 private:
  // Names both the input's index and the output's slot, so a shift by the base can be told from a
  // changed entry.
  void fail(const Coff& input, std::size_t index, std::size_t at, const std::string& what) {
    cProblems.push_back("input '" + input.cName + "' symbol[" + std::to_string(index) +
                        "] (output symbol[" + std::to_string(at) + "]): " + what);
  }

  void compareSymbol(const Coff& input, std::size_t index, std::size_t at) {
    const CoffSymbol& in = input.cSymTbl[index].sym;
    const CoffSymbol& out = cOut.cSymTbl[at].sym;
    const auto inName = symbolName(input, in);
    const auto outName = symbolName(cOut, out);
    if (inName != outName) fail(input, index, at, "name " + shown(inName) + " became " + shown(outName));
    if (in.n_sclass != out.n_sclass || in.n_type != out.n_type) {
      fail(input, index, at, "storage class or type changed");
    }
    // Positive numbers are compared by section name, since the output renumbers sections (input
    // section 2 may be the output's 5); zero and negative numbers must stay equal, and an absolute
    // (-1) symbol keeps its value too.
    if (in.n_scnum > 0) {
      compareSection(input, index, at);
    } else if (in.n_scnum != out.n_scnum) {
      fail(input, index, at, "section number " + std::to_string(in.n_scnum) + " became " +
                                 std::to_string(out.n_scnum));
    } else if (in.n_scnum == -1 && in.n_value != out.n_value) {
      fail(input, index, at, "absolute value changed");
    }
  }

  // A removed section leaves its symbol with -3.
  void compareSection(const Coff& input, std::size_t index, std::size_t at) {
    const auto inSection = sectionName(input, input.cSymTbl[index].sym.n_scnum);
    const std::int16_t number = cOut.cSymTbl[at].sym.n_scnum;
    const auto outSection = sectionName(cOut, number);
    if (inSection == outSection) return;
    // Not a fault only when the output says -3, the input's section had a name and the output has
    // no header of that name.
    const bool removed = number == -3 && inSection && !cOut.cScnHdr.count(*inSection);
    if (!removed) fail(input, index, at, "section " + shown(inSection) + " became " + shown(outSection));
  }

  void compareAux(const Coff& input, std::size_t index, std::size_t at, AuxKind kind,
                  std::uint32_t base) {
    // A copy, so the fields the link may rightly change can be overwritten before the byte
    // comparison.
    CoffSymEntry expected = input.cSymTbl[index];
    const CoffSymEntry& out = cOut.cSymTbl[at];
    // A first aux entry directly follows a plain symbol; at index 0, index - 1 wraps to the
    // largest size_t and reads AuxNone, so entry 0 counts as first.
    const bool first = kindAt(input, index - 1) == AuxNone;
    // Only a first aux entry's indices are shifted: with base 40, an x_endndx of 7 is expected as
    // 47.
    if (first) moveIndices(expected, kind, base);
    // The function's line pointer is taken from the output, so it never counts as a change.
    if (kind == AuxFcn && first) expected.fcn.x_lnnoptr = out.fcn.x_lnnoptr;
    if (kind == AuxFile && first) {
      const auto inName = fileName(input, expected.file);
      const auto outName = fileName(cOut, out.file);
      if (inName != outName) {
        fail(input, index, at, "file name " + shown(inName) + " became " + shown(outName));
      }
      // String-table offsets differ between files; once the names match, the offset is copied so
      // memcmp ignores it.
      expected.file.x_offset = out.file.x_offset;
    }
    // Compares the whole raw entry, so any field not adjusted above must match byte for byte.
    if (std::memcmp(expected.bytes, out.bytes, sizeof expected.bytes) != 0) {
      fail(input, index, at, "aux entry of kind " + std::to_string(kind) + " changed");
    }
  }

  // Adds base to each symbol-index field of the given kind; kinds without index fields are left as
  // they are.
  static void moveIndices(CoffSymEntry& aux, AuxKind kind, std::uint32_t base) {
    switch (kind) {
      case AuxTag: aux.tag.x_endndx += base; break;
      case AuxEos: aux.eos.x_tagndx += base; break;
      case AuxFcn:
        aux.fcn.x_tagndx += base;
        aux.fcn.x_endndx += base;
        break;
      case AuxArr: aux.arr.x_tagndx += base; break;
      case AuxBobf: aux.bobf.x_endndx += base; break;
      case AuxVar: aux.var.x_tagndx += base; break;
      default: break;
    }
  }

  const Coff& cOut;
  std::vector<std::string>& cProblems;
};

}  // namespace

void checkOutputSymbols(const Coff& output, const std::vector<const Coff*>& inputs,
                        const std::map<std::string, std::uint32_t>& defined,
                        std::vector<std::string>& problems) {
  // Expected count: one slot per /z definition plus every input entry.
  std::size_t entries = defined.size();
  for (const Coff* input : inputs) entries += input->cSymTbl.size();
  if (output.cSymTbl.size() != entries) {
    problems.push_back("the output has " + std::to_string(output.cSymTbl.size()) +
                       " symbol-table entries, the inputs and /z " + std::to_string(entries));
    // On a count mismatch positional comparison would pair unrelated entries, so it stops after
    // one message.
    return;
  }
  SymbolComparison comparison(output, problems);
  std::uint32_t base = 0;
  for (const Coff* input : inputs) {
    comparison.compareInput(*input, base);
    // After each input the base moves past all of its entries, aux entries included.
    base += static_cast<std::uint32_t>(input->cSymTbl.size());
  }
  // Definitions follow all inputs in map order, one slot each: inputs of 30 and 12 entries put a
  // single "zz" in slot 42.
  for (const auto& [name, value] : defined) comparison.compareDefinition(name, value, base++);
}

void checkUniqueDefinitions(const Coff& output, std::vector<std::string>& problems) {
  std::set<std::string> names;
  for (std::size_t i = 0; i < output.cSymTbl.size(); ++i) {
    const CoffSymbol& sym = output.cSymTbl[i].sym;
    // Aux entries and symbols that isDefinedExtern rejects are skipped; a symbol whose name does
    // not resolve is not counted.
    if (kindAt(output, i) != AuxNone || !isDefinedExtern(sym)) continue;
    const auto name = symbolName(output, sym);
    // insert reports false for a name already seen, so each repeat after the first adds a message.
    if (name && !names.insert(*name).second) {
      problems.push_back("the output defines '" + *name + "' more than once");
    }
  }
}

// Linear scan over plain symbols; the first external definition with this name answers true.
bool definesExternal(const Coff& input, const std::string& name) {
  for (std::size_t i = 0; i < input.cSymTbl.size(); ++i) {
    const CoffSymbol& sym = input.cSymTbl[i].sym;
    if (kindAt(input, i) == AuxNone && isDefinedExtern(sym) && symbolName(input, sym) == name) {
      return true;
    }
  }
  return false;
}

// Matches section-header names only, not section symbols.
bool hasSectionNamed(const Coff& input, const std::string& name) {
  return input.cScnHdr.count(name) != 0;
}

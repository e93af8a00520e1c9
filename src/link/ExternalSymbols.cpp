// External symbols: one definition per name (the linker's own symbols
// first), the definition of every reference, and, once every address is
// final, the value of every reference.
#include "Linker.h"

#include "Parser.h"
#include "Patch.h"
#include "SymbolWalk.h"
#include "Trace.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

// A reference whose name starts with "." names a section, not a symbol.
bool isSectionReference(std::string_view name) { return !name.empty() && name[0] == '.'; }

void sortByAddress(std::vector<const CoffSymbol*>& symbols) {
  std::sort(symbols.begin(), symbols.end(), std::less<const CoffSymbol*>());
}

}  // namespace

void Linker::setUpLinkerSymbol(CoffSymbol& sym, const std::string& name) {
  sym = CoffSymbol{};
  Coff::setName(sym, cOutput.cStringTbl, name);
  sym.n_scnum = 0;
  sym.n_type = 0;
  sym.n_sclass = 2;
  sym.n_numaux = 0;
  cExtSymDef[name] = &sym;
}

bool Linker::buildExtSymDef(std::string& error) {
  // "_cinit" always exists; in absolute mode no table is placed and it keeps
  // the value 0. Absolute mode places no stack either, so there "_stack" and
  // "_stksize" do not exist: a reference to them has no definition.
  setUpLinkerSymbol(cCinitSym, "_cinit");
  // The table lies in program memory, as a romdata section would.
  if (marksProgramMemory() && !absoluteMode) cProgramMemoryDefs.push_back(&cCinitSym);
  if (cStackGiven && !absoluteMode) {
    setUpLinkerSymbol(cStackSym, "_stack");
    setUpLinkerSymbol(cStkSizeSym, "_stksize");
  }
  for (const auto& input : cCoff) {
    for (auto [index, sym, aux] : symbolsOf(*input)) {
      if (!isDefinedExtern(sym)) continue;
      const std::string name = nameOf(*input, sym);
      if (!cExtSymDef.emplace(name, &sym).second) {
        error = "symbol '" + name + "' has multiple definitions.";
        return false;
      }
      if (marksProgramMemory() && liesInProgramMemory(cSections, *input, sym)) {
        cProgramMemoryDefs.push_back(&sym);
      }
    }
  }
  sortByAddress(cProgramMemoryDefs);
  if (Trace::isOn(Trace::declare("Linker::buildExtSymDef"))) {
    for (const auto& [name, sym] : cExtSymDef) standardOutput() << "  '" << name << "'" << endLine;
  }
  return true;
}

bool Linker::buildExtRefDef(std::string& error) {
  const bool tracing = Trace::isOn(Trace::declare("Linker::buildExtRefDef"));
  for (const auto& input : cCoff) {
    for (auto [index, sym, aux] : symbolsOf(*input)) {
      if (!isUndefinedExtern(sym)) continue;
      const std::string_view name = Coff::nameView(sym, stringsHolding(*input, sym));
      if (isSectionReference(name)) continue;
      const auto definition = cExtSymDef.find(name);
      if (definition == cExtSymDef.end()) {
        error = "could not find definition of symbol '" + std::string(name) + "' in file '" +
                input->cName + "'.";
        return false;
      }
      cExtRefDef.emplace_back(&sym, definition->second);
      if (tracing) standardOutput() << "  '" << name << "' in '" << input->cName << "'" << endLine;
    }
  }
  std::sort(cExtRefDef.begin(), cExtRefDef.end(), [](const auto& a, const auto& b) {
    return std::less<const CoffSymbol*>()(a.first, b.first);
  });
  cExtRefDef.shrink_to_fit();
  return true;
}

CoffSymbol* Linker::definitionOf(const CoffSymbol& reference) const {
  const auto entry = std::lower_bound(
      cExtRefDef.begin(), cExtRefDef.end(), &reference,
      [](const auto& known, const CoffSymbol* wanted) {
        return std::less<const CoffSymbol*>()(known.first, wanted);
      });
  return entry != cExtRefDef.end() && entry->first == &reference ? entry->second : nullptr;
}

bool Linker::resolveExternals(std::string& error) {
  const bool tracing = Trace::isOn(Trace::declare("Linker::resolveExternals"));
  for (const auto& input : cCoff) {
    for (auto [index, sym, aux] : symbolsOf(*input)) {
      if (!isUndefinedExtern(sym)) continue;
      const std::string_view name = Coff::nameView(sym, stringsHolding(*input, sym));
      if (isSectionReference(name)) {
        const std::string section(name.substr(1));
        const Memory* memory = cSections.hasSize(section) ? placedMemory(section) : nullptr;
        if (!memory) {
          error = "could not resolve section reference '" + section + "' in file '" +
                  input->cName + "'.";
          return false;
        }
        sym.n_value = memory->getAddress(section);
        if (marksProgramMemory() && isProgramKind(cSections.typeOf(section))) {
          cProgramMemoryRefs.push_back(&sym);
        }
      } else {
        // The definitions by name are gone; buildExtRefDef kept each one.
        const CoffSymbol* definition = definitionOf(sym);
        if (!definition) {
          error = "could not resolve symbol '" + std::string(name) + "' in file '" + input->cName +
                  "'.";
          return false;
        }
        sym.n_value = definition->n_value;
        if (std::binary_search(cProgramMemoryDefs.begin(), cProgramMemoryDefs.end(), definition,
                               std::less<const CoffSymbol*>())) {
          cProgramMemoryRefs.push_back(&sym);
        }
      }
      if (tracing) standardOutput() << "  '" << name << "' = " << sym.n_value << endLine;
    }
  }
  sortByAddress(cProgramMemoryRefs);
  return true;
}

bool Linker::marksProgramMemory() const { return cCoreFamily == WELKO; }

const Memory* Linker::placedMemory(const std::string& section) const {
  const Memory* memory = cSections.memoryOf(section);
  // A section of the tables without a place (a ROM image no statement
  // names) has no address to give.
  if (!memory || !memory->isAllocated(section)) return nullptr;
  return memory;
}

// Relocation of symbols and line numbers: from the addresses an input laid
// its own sections out at to the addresses where its parts were loaded.
#include "Linker.h"

#include "Parser.h"
#include "SymbolWalk.h"
#include "Trace.h"

#include <iostream>
#include <map>
#include <vector>

namespace {

bool namesAnAddress(const CoffSymbol& sym) { return sym.n_sclass == 2 || sym.n_sclass == 6; }

}  // namespace

// How many entries the address table may get: one per relocatable function
// or label. Counted first, so that the table is made once at its size.
std::size_t Linker::namedSymbolCount() const {
  std::size_t count = 0;
  for (const auto& input : cCoff) {
    for (auto [index, sym, aux] : symbolsOf(*input)) {
      if (isRelocatable(sym) && namesAnAddress(sym)) ++count;
    }
  }
  return count;
}

bool Linker::relocateSymbols(std::string& error) {
  const bool tracing = Trace::isOn(Trace::declare("Linker::relocateSymbols"));
  cAddrSymName.clear();
  // Every (address, name) in visiting order; the table keeps the last name
  // visited for an address.
  std::vector<std::pair<std::int32_t, std::string>> addressNames;
  addressNames.reserve(namedSymbolCount());
  // In absolute mode the stack is not placed; its symbols do not exist then.
  if (cStackGiven && !absoluteMode) {
    const Memory* memory = placedMemory(cStackScnName);
    if (!memory) {
      error = "section '" + cStackScnName + "' has no place in memory.";
      return false;
    }
    cStackSym.n_value = memory->getAddress(cStackScnName);
    cStkSizeSym.n_value = memory->getSize(cStackScnName);
  }
  for (const auto& input : cCoff) {
    std::map<std::int32_t, SectionMove> moves;
    if (!sectionMoves(*input, moves, error)) return false;
    // Every symbol moves once, in one walk; the address table is then filled
    // section by section in ascending number and in table order within one,
    // so that the name kept for a shared address is the one visited last in
    // that order.
    std::map<std::int32_t, std::vector<std::pair<std::uint32_t, const CoffSymbol*>>> named;
    for (auto [index, sym, aux] : symbolsOf(*input)) {
      if (!isRelocatable(sym)) continue;
      const std::int32_t number = sym.n_scnum;  // fields of packed records are read by value
      const auto move = moves.find(number);
      if (move == moves.end()) continue;
      const std::uint32_t value = sym.n_value - move->second.from + move->second.to;
      sym.n_value = value;
      if (namesAnAddress(sym)) named[number].emplace_back(value, &sym);
    }
    for (const auto& [number, symbols] : named) {
      for (const auto& [address, sym] : symbols) {
        std::string name = nameOf(*input, *sym);
        if (tracing) std::cout << "  '" << name << "' -> " << address << std::endl;
        addressNames.emplace_back(static_cast<std::int32_t>(address), std::move(name));
      }
    }
  }
  cAddrSymName = decltype(cAddrSymName)::fromUnsorted(
      std::move(addressNames), [](std::string& kept, std::string&& later) { kept = std::move(later); });
  return true;
}

bool Linker::relocateLineInfo(std::string& error) {
  const bool tracing = Trace::isOn(Trace::declare("Linker::relocateLineInfo"));
  cAddrLineNum.clear();
  for (const auto& input : cCoff) {
    std::map<std::int32_t, SectionMove> moves;
    if (!sectionMoves(*input, moves, error)) return false;
    for (const auto& [number, name] : input->cScnNum) {
      const auto lines = input->cLineNum.find(name);
      if (cSections.typeOf(name) != Coff::code) continue;
      if (lines == input->cLineNum.end()) continue;
      const SectionMove& move = moves.at(number);
      for (CoffLineNum& line : lines->second) {
        const std::uint32_t address = line.l_paddr - move.from + move.to;
        line.l_paddr = address;
        cAddrLineNum[address] = line.l_lnno;
        if (tracing) std::cout << "  line " << line.l_lnno << " -> " << line.l_paddr << std::endl;
      }
    }
  }
  return true;
}

bool Linker::sectionMoves(const Coff& input, std::map<std::int32_t, SectionMove>& moves,
                          std::string& error) const {
  for (const auto& [number, name] : input.cScnNum) {
    const auto header = input.cScnHdr.find(name);
    const Memory* memory = placedMemory(name);
    if (header == input.cScnHdr.end() || !memory || !memory->isLoaded(inputKey(input), name)) {
      error = "section '" + name + "' of file '" + input.cName + "' has no place in memory.";
      return false;
    }
    moves[number] = {header->second.s_paddr, memory->getLoadStart(inputKey(input), name)};
  }
  return true;
}

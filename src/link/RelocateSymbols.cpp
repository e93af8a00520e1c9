// Relocation of symbols and line numbers: from the addresses an input laid
// its own sections out at to the addresses where its parts were loaded.
#include "Linker.h"

#include "Parser.h"
#include "Platform.h"
#include "SymbolWalk.h"
#include "Trace.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <span>
#include <string_view>
#include <vector>

namespace {

bool namesAnAddress(const CoffSymbol& sym) { return sym.n_sclass == 2 || sym.n_sclass == 6; }

using AddressName = std::pair<std::int32_t, std::string_view>;

// Sorts by address; of one address the entries keep the order they stood in.
// The indices are sorted and the entries then moved along the cycles of that
// order, so that the only room taken is one index per entry (a stable sort
// of the entries would take half of them again).
void sortByAddress(std::vector<AddressName>& entries) {
  std::vector<std::uint32_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&entries](std::uint32_t a, std::uint32_t b) {
    const std::int32_t left = entries[a].first;
    const std::int32_t right = entries[b].first;
    return left != right ? left < right : a < b;
  });
  // order[at] is the entry that belongs at `at`; a place that holds its own
  // entry is marked by order[at] == at.
  for (std::uint32_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    AddressName held = entries[start];
    std::uint32_t at = start;
    while (order[at] != start) {
      const std::uint32_t from = order[at];
      entries[at] = entries[from];
      order[at] = at;
      at = from;
    }
    entries[at] = held;
    order[at] = at;
  }
}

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
  // visited for an address. The names are views into the symbol and string
  // tables (see cAddrSymName).
  std::vector<AddressName> addressNames;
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
  // The moves serve relocateLineInfo too, which lets them go.
  cSectionMoves.clear();
  std::size_t sections = 0;
  for (const auto& input : cCoff) sections += input->cScnNum.size();
  cSectionMoves.reserve(sections);
  for (const auto& input : cCoff) {
    const std::size_t first = cSectionMoves.size();
    if (!sectionMoves(*input, cSectionMoves, error)) return false;
    const std::span<const SectionMove> moves(cSectionMoves.begin() + first, cSectionMoves.end());
    // Every symbol moves once, in one walk; the address table is then filled
    // section by section in ascending number and in table order within one,
    // so that the name kept for a shared address is the one visited last in
    // that order.
    std::map<std::int32_t, std::vector<std::pair<std::uint32_t, const CoffSymbol*>>> named;
    for (auto [index, sym, aux] : symbolsOf(*input)) {
      if (!isRelocatable(sym)) continue;
      const std::int32_t number = sym.n_scnum;  // fields of packed records are read by value
      const auto section = input->cScnNum.find(number);
      if (section == input->cScnNum.end()) continue;
      const SectionMove& move = moves[static_cast<std::size_t>(section - input->cScnNum.begin())];
      const std::uint32_t value = sym.n_value - move.from + move.to;
      sym.n_value = value;
      if (namesAnAddress(sym)) named[number].emplace_back(value, &sym);
    }
    for (const auto& [number, symbols] : named) {
      for (const auto& [address, sym] : symbols) {
        const std::string_view name = Coff::nameView(*sym, stringsHolding(*input, *sym));
        if (tracing) standardOutput() << "  '" << name << "' -> " << address << endLine;
        addressNames.emplace_back(static_cast<std::int32_t>(address), name);
      }
    }
  }
  sortByAddress(addressNames);
  cAddrSymName = decltype(cAddrSymName)::fromUnsorted(
      std::move(addressNames), [](std::string_view& kept, std::string_view later) { kept = later; });
  return true;
}

bool Linker::relocateLineInfo(std::string&) {
  const bool tracing = Trace::isOn(Trace::declare("Linker::relocateLineInfo"));
  cAddrLineNum.clear();
  // relocateSymbols found every section's move, input by input.
  auto move = cSectionMoves.cbegin();
  for (const auto& input : cCoff) {
    for (const auto& [number, name] : input->cScnNum) {
      VV_ASSERT(move != cSectionMoves.cend());
      const SectionMove& sectionMove = *move++;
      const auto lines = input->cLineNum.find(name);
      if (cSections.typeOf(name) != Coff::code) continue;
      if (lines == input->cLineNum.end()) continue;
      for (CoffLineNum& line : lines->second) {
        const std::uint32_t address = line.l_paddr - sectionMove.from + sectionMove.to;
        line.l_paddr = address;
        cAddrLineNum[address] = line.l_lnno;
        if (tracing)
          standardOutput() << "  line " << line.l_lnno << " -> " << line.l_paddr << endLine;
      }
    }
  }
  VV_ASSERT(move == cSectionMoves.cend());
  cSectionMoves = {};
  return true;
}

bool Linker::sectionMoves(const Coff& input, std::vector<SectionMove>& moves,
                          std::string& error) const {
  const std::string& key = inputKey(input);
  for (const auto& [number, name] : input.cScnNum) {
    const auto header = input.cScnHdr.find(name);
    const Memory* memory = placedMemory(name);
    if (header == input.cScnHdr.end() || !memory || !memory->isLoaded(key, name)) {
      error = "section '" + name + "' of file '" + input.cName + "' has no place in memory.";
      return false;
    }
    moves.push_back({header->second.s_paddr, memory->getLoadStart(key, name)});
  }
  return true;
}

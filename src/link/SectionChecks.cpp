// Section checks before placement: SECTION statements against the content
// of their sections, pruning of empty sections, and the byte patches of
// /mod-init.
#include "Linker.h"

#include "Parser.h"
#include "SymbolWalk.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The message tail for a SECTION statement whose memory attribute the kind
// of its section forbids; null when the statement is acceptable.
const char* attributeConflict(Coff::ScnType kind, const SectionDesc& desc) {
  switch (kind) {
    case Coff::code:
      if (desc.getRunMemory().empty()) return nullptr;
      return "' contains code and can not have a 'RAM' memory attribute specified in the linker "
             "command file.";
    case Coff::idata:
      if (desc.getLoadMemory().empty()) return nullptr;
      return "' contains initialized data and can not have a 'ROM' memory attribute specified in "
             "the linker command file.";
    case Coff::udata:
      if (desc.getLoadMemory().empty()) return nullptr;
      return "' contains uninitialized data and can not have a 'ROM' memory attribute specified "
             "in the linker command file.";
    case Coff::romdata:
      if (desc.getRunMemory().empty()) return nullptr;
      return "' contains initialized rom data and can not have a 'RAM' memory attribute "
             "specified in the linker command file.";
    default:
      return nullptr;
  }
}

// Where the symbols of the inputs point, for the sections pruning may remove:
// per input and section number, how many symbols carry that number and the
// first of them. Built in one walk, so that pruning looks each section up
// instead of scanning every symbol; only the sections `wanted` names are
// counted, since a table of every section of the link would be the largest
// thing the link holds at this point.
class SectionRefs {
 public:
  struct Place {
    Coff* input;
    std::int32_t number;
  };
  // The symbols that name one section, over every input that has it.
  struct References {
    std::size_t count = 0;
    Coff* input = nullptr;         // of the referring symbol, when count is 1
    CoffSymbol* symbol = nullptr;
  };

  template <typename Wanted>
  SectionRefs(const std::list<std::unique_ptr<Coff>>& inputs, Wanted wanted) {
    for (const auto& input : inputs) {
      std::map<std::int32_t, Count> perNumber;
      for (const auto& [number, name] : input->cScnNum) {
        if (!wanted(name)) continue;
        cPlaces[name].push_back({input.get(), number});
        perNumber[number];
      }
      if (perNumber.empty()) continue;
      for (const auto& item : symbolsOf(*input)) {
        const std::int32_t number = item.sym.n_scnum;  // a packed field, read by value
        const auto count = perNumber.find(number);
        if (count != perNumber.end() && count->second.symbols++ == 0) count->second.first = &item.sym;
      }
      cCounts.emplace(input.get(), std::move(perNumber));
    }
  }

  References referencesTo(const std::string& name) const {
    References refs;
    for (const Place& place : placesOf(name)) {
      const auto& perNumber = cCounts.at(place.input);
      const auto count = perNumber.find(place.number);
      if (count == perNumber.end() || count->second.symbols == 0) continue;
      refs.count += count->second.symbols;
      refs.input = place.input;
      refs.symbol = count->second.first;
    }
    return refs;
  }

  const std::vector<Place>& placesOf(const std::string& name) const {
    static const std::vector<Place> none;
    const auto found = cPlaces.find(name);
    return found == cPlaces.end() ? none : found->second;
  }

 private:
  struct Count {
    std::size_t symbols = 0;
    CoffSymbol* first = nullptr;
  };
  std::map<const Coff*, std::map<std::int32_t, Count>> cCounts;
  std::map<std::string, std::vector<Place>> cPlaces;  // section name -> inputs that have it
};

bool isProtectedEmptySection(const std::string& name) {
  return name == "MATH_DATA" || name == ".tmpdata";
}

// Drops the section's tables from one input. The section symbol is marked
// by the caller: the input may hold other symbols of the same name.
void dropSection(Coff& input, std::int32_t number, const std::string& name) {
  input.cScnNum.erase(number);
  input.cScnHdr.erase(name);
  input.cRawData.erase(name);
  input.cReloc.erase(name);
  input.cLineNum.erase(name);
}

}  // namespace

bool Linker::checkScnMemoryAttributes(std::string& error) {
  for (const SectionDesc& desc : cSectionDescs) {
    const SectionEntry* entry = cSections.find(desc.getName());
    if (entry == nullptr || !entry->hasType) continue;
    if (const char* conflict = attributeConflict(entry->type, desc)) {
      error = "section '" + desc.getName() + conflict;
      return false;
    }
  }
  return true;
}

void Linker::removeEmptySections() {
  if (absoluteMode) return;
  // Only a section of size 0 is ever removed.
  const SectionRefs refs(cCoff, [this](const std::string& name) {
    const SectionEntry* entry = cSections.find(name);
    return entry != nullptr && entry->hasSize && entry->size == 0;
  });
  for (auto entry = cSections.begin(); entry != cSections.end();) {
    const std::string name = entry->first;
    const bool sized = entry->second.hasSize;
    const std::uint32_t size = entry->second.size;
    ++entry;  // the walk goes on behind a removed entry
    if (!sized || size != 0) continue;
    const SectionRefs::References references = refs.referencesTo(name);
    if (references.count != 1) continue;
    // Only the section's own symbol may be the one reference: a label in an
    // empty section keeps it.
    if (Coff::getName(*references.symbol, references.input->cStringTbl) != name) continue;
    const bool stripped =
        std::find(cStripSection.begin(), cStripSection.end(), name) != cStripSection.end();
    if (!stripped && isProtectedEmptySection(name)) continue;
    for (const SectionRefs::Place& place : refs.placesOf(name)) {
      dropSection(*place.input, place.number, name);
    }
    references.symbol->n_scnum = -3;
    forgetSection(name);
  }
}

void Linker::forgetSection(const std::string& name) {
  cSections.erase(name);
  cActRecSym.erase(name);
  const auto desc = std::find_if(cSectionDescs.begin(), cSectionDescs.end(),
                                 [&](const SectionDesc& d) { return d.getName() == name; });
  if (desc != cSectionDescs.end()) cSectionDescs.erase(desc);
}

bool Linker::applyModInit(std::string& error) {
  if (cModInit.empty()) return true;
  // The symbols defined in a section whose names /mod-init gives, per name
  // in walk order: one walk instead of one per name.
  std::map<std::string, std::vector<std::pair<Coff*, CoffSymbol*>>> candidates;
  for (const auto& input : cCoff) {
    for (auto [index, sym, aux] : symbolsOf(*input)) {
      const std::string name = Coff::getName(sym, input->cStringTbl);
      if (sym.n_scnum > 0 && cModInit.count(name)) candidates[name].emplace_back(input.get(), &sym);
    }
  }
  for (const auto& [name, value] : cModInit) {
    for (const auto& [input, sym] : candidates[name]) {
      const auto patched = patchModInit(*input, *sym, name, value, error);
      if (patched == ModInitPatch::refused) return false;
      if (patched == ModInitPatch::done) break;
    }
  }
  return true;
}

Linker::ModInitPatch Linker::patchModInit(Coff& input, const CoffSymbol& sym,
                                          const std::string& name, std::uint32_t value,
                                          std::string& error) {
  const std::int32_t number = sym.n_scnum;  // a packed field, read by value
  const auto section = input.cScnNum.find(number);
  if (section == input.cScnNum.end()) return ModInitPatch::passed;
  const auto header = input.cScnHdr.find(section->second);
  if (header == input.cScnHdr.end()) return ModInitPatch::passed;
  const std::uint32_t flags = header->second.s_flags;
  if (flags != STYP_IDATA && flags != STYP_ROMDATA) return ModInitPatch::passed;
  const auto contents = input.cRawData.find(section->second);
  if (contents == input.cRawData.end() || sym.n_sclass != 2) return ModInitPatch::passed;
  // The symbol's value is a byte offset into the section's contents, which
  // the input gives; a value beyond them would write outside the section.
  if (sym.n_value >= contents->second.size()) {
    error = "/mod-init symbol '" + name + "' lies beyond the end of section '" +
            section->second + "' in file '" + input.cName + "'.";
    return ModInitPatch::refused;
  }
  contents->second.data()[sym.n_value] = static_cast<std::uint8_t>(value & 0xFF);
  return ModInitPatch::done;
}

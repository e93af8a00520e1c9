// The merged string table: one table for the whole link, the output's, from
// the strings of every input and the long /z names; every input's name
// offsets are rewritten to it. The inputs then read their names through the
// merged table, each keeping only the merged offsets of its own strings, so
// that an offset the input never held fails as it did in the input's table.
#include "Linker.h"

#include "Platform.h"
#include "SymbolWalk.h"
#include "Trace.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

// The merged offset of an input string: the inputs' strings open the merged
// table once each, in text order, so a binary search over them finds it.
class Linker::StringOffsets {
 public:
  explicit StringOffsets(std::span<const CoffStringTable::value_type> merged) : cMerged(merged) {}

  std::int32_t at(const std::string& text) const {
    const auto found = std::lower_bound(
        cMerged.begin(), cMerged.end(), text,
        [](const CoffStringTable::value_type& entry, const std::string& t) { return entry.second < t; });
    VV_ASSERT(found != cMerged.end() && found->second == text);  // every input string is merged
    return found->first;
  }

 private:
  std::span<const CoffStringTable::value_type> cMerged;
};

namespace {

// Every text of the inputs' string tables once, in text order. The views
// point into the inputs' tables, which must not change while they are used.
std::vector<std::string_view> inputStrings(const std::list<std::unique_ptr<Coff>>& inputs) {
  std::size_t total = 0;
  for (const auto& input : inputs) total += input->cStringTbl.size();
  std::vector<std::string_view> texts;
  texts.reserve(total);
  for (const auto& input : inputs) {
    for (const auto& [offset, text] : input->cStringTbl) texts.emplace_back(text);
  }
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

}  // namespace

void Linker::mergeStringTbls() {
  CoffStringTable& merged = cOutput.cStringTbl;
  VV_ASSERT(merged.empty());  // the inputs' strings open the table (StringOffsets)
  std::int32_t next = 4;      // behind the table's length word
  {
    const std::vector<std::string_view> texts = inputStrings(cCoff);
    merged.reserve(texts.size());
    for (const std::string_view text : texts) {
      merged.emplace(next, std::string(text));
      next += static_cast<std::int32_t>(text.size() + 1);
    }
  }
  const StringOffsets offsets(std::span(merged.begin(), merged.end()));
  decltype(cInputStrings)::Items owned;
  owned.reserve(cCoff.size());
  for (const auto& input : cCoff) {
    owned.emplace_back(input.get(), replaceStringTbl(*input, offsets));
  }
  cInputStrings = decltype(cInputStrings)::fromUnsorted(std::move(owned), [](auto&, auto&&) {});
  // Long /z names go behind, even when an input already has the text.
  for (const auto& [name, value] : cDefinedSymbols) {
    if (name.size() <= 7) continue;
    merged.emplace(next, name);
    next += static_cast<std::int32_t>(name.size() + 1);
  }
  if (Trace::isOn(Trace::declare("Linker::mergeStringTbls"))) cOutput.print(standardOutput());
}

std::vector<std::int32_t> Linker::replaceStringTbl(Coff& input, const StringOffsets& offsets) {
  const bool tracing = Trace::isOn(Trace::declare("Linker::replaceStringTbl"));
  // Names are read through the input's own table, which is replaced last.
  for (auto& [name, hdr] : input.cScnHdr) {
    if (!isScnNameInStringTbl(hdr)) continue;
    hdr._s_offset = static_cast<std::uint32_t>(offsets.at(Coff::getName(hdr, input.cStringTbl)));
    if (tracing) standardOutput() << "  section '" << name << "' -> " << hdr._s_offset << endLine;
  }
  for (auto [index, sym, aux] : symbolsOf(input)) {
    const std::string name = Coff::getName(sym, input.cStringTbl);
    // A source-file symbol names its file in the aux entry behind it, when
    // that entry is a file entry by its kind (the symbol's class, not its
    // name); the empty name (offset 0, the table's length word) has no file
    // name to move.
    if (!aux.empty() && auxKindOf(sym) == AuxFile && aux.front().file.x_offset != 0) {
      CoffAuxFile& file = aux.front().file;
      const std::string source = Coff::getName(file, input.cStringTbl);
      file.x_offset = static_cast<std::uint32_t>(offsets.at(source));
      if (tracing) standardOutput() << "  file '" << source << "' -> " << file.x_offset << endLine;
    }
    // A name held in the string table moves to the merged offset, a
    // source-file symbol's own name too when it is held there.
    if (isSymNameInStringTbl(sym)) {
      sym._n_offset = static_cast<std::uint32_t>(offsets.at(name));
      if (tracing) standardOutput() << "  symbol '" << name << "' -> " << sym._n_offset << endLine;
    }
  }
  // The merged offsets follow text order, not the input's; texts held twice
  // by the input are one offset.
  std::vector<std::int32_t> own;
  own.reserve(input.cStringTbl.size());
  for (const auto& [offset, text] : input.cStringTbl) own.push_back(offsets.at(text));
  std::sort(own.begin(), own.end());
  own.erase(std::unique(own.begin(), own.end()), own.end());
  own.shrink_to_fit();
  input.cStringTbl = {};
  return own;
}

const CoffStringTable& Linker::stringsAt(const Coff& input, std::uint32_t offset) const {
  const auto owned = cInputStrings.find(&input);
  if (owned == cInputStrings.end()) return input.cStringTbl;  // not merged yet
  const std::vector<std::int32_t>& own = owned->second;
  const bool held = std::binary_search(own.begin(), own.end(), static_cast<std::int32_t>(offset));
  return held ? cOutput.cStringTbl : input.cStringTbl;
}

const CoffStringTable& Linker::stringsHolding(const Coff& input, const CoffSymbol& sym) const {
  return isSymNameInStringTbl(sym) ? stringsAt(input, sym._n_offset) : input.cStringTbl;
}

std::string Linker::nameOf(const Coff& input, const CoffSymbol& sym) const {
  return Coff::getName(sym, stringsHolding(input, sym));
}

std::string Linker::nameOf(const Coff& input, const CoffAuxFile& file) const {
  return Coff::getName(file, stringsAt(input, file.x_offset));
}

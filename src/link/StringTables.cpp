// The merged string table: one table for the whole link, the output's, from
// the strings of every input and the long /z names; every input's name
// offsets are rewritten to it. The inputs then read their names through the
// merged table, each keeping only the merged offsets of its own strings, so
// that an offset the input never held fails as it did in the input's table.
#include "Linker.h"
#include "OutputTables.h"

#include "Platform.h"
#include "SymbolWalk.h"
#include "Trace.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// One string of an input's table: its text (a view into the input's table,
// which must not change while it is used) and its place among the strings of
// all inputs, taken input by input in table order.
struct InputString {
  std::string_view text;
  std::uint32_t place;
};

// Every string of the inputs' tables, in text order (equal texts in any order).
std::vector<InputString> inputStrings(const std::list<std::unique_ptr<Coff>>& inputs) {
  std::size_t total = 0;
  for (const auto& input : inputs) total += input->cStringTbl.size();
  std::vector<InputString> strings;
  strings.reserve(total);
  for (const auto& input : inputs) {
    for (const auto& [offset, text] : input->cStringTbl) {
      // Below 2^32: that many strings held in memory would take over 160 GiB.
      strings.push_back({text, static_cast<std::uint32_t>(strings.size())});
    }
  }
  std::sort(strings.begin(), strings.end(),
            [](const InputString& a, const InputString& b) { return a.text < b.text; });
  return strings;
}

std::size_t distinctTexts(const std::vector<InputString>& strings) {
  std::size_t count = 0;
  for (std::size_t k = 0; k < strings.size(); ++k) {
    if (k == 0 || strings[k].text != strings[k - 1].text) ++count;
  }
  return count;
}

}  // namespace

bool Linker::mergeStringTbls(std::string& error) {
  CoffStringTable& merged = cOutput.cStringTbl;
  VV_ASSERT(merged.empty());  // the inputs' strings open the table
  // Offsets into the table are signed 32-bit numbers. The merged table keeps
  // to half of that, which leaves room for most of the names appended after
  // it: an image name per section (its name and "_i") and a fill name per
  // unused range. Those can still pass the offsets' limit, and appendString
  // refuses them there.
  constexpr std::int64_t kLargestMergedTable = 0x3FFFFFFF;
  std::int64_t next = 4;  // behind the table's length word
  // Puts the text at the next offset; false when the table would pass its room.
  auto place = [&](std::string_view text) {
    const std::int64_t end = next + static_cast<std::int64_t>(text.size()) + 1;
    if (end > kLargestMergedTable) {
      error = stringTableTooLarge(kLargestMergedTable);
      return false;
    }
    merged.emplace(static_cast<std::int32_t>(next), std::string(text));
    next = end;
    return true;
  };
  // The inputs' texts open the merged table once each, in text order; the
  // merged offset of every input string is kept at its place.
  std::vector<std::int32_t> mergedAt;
  {
    const std::vector<InputString> strings = inputStrings(cCoff);
    merged.reserve(distinctTexts(strings));
    mergedAt.resize(strings.size());
    for (std::size_t k = 0; k < strings.size(); ++k) {
      const std::string_view text = strings[k].text;
      if ((k == 0 || text != strings[k - 1].text) && !place(text)) return false;
      mergedAt[strings[k].place] = merged.rbegin()->first;
    }
  }
  decltype(cInputStrings)::Items owned;
  owned.reserve(cCoff.size());
  std::size_t first = 0;
  for (const auto& input : cCoff) {
    const std::size_t count = input->cStringTbl.size();
    owned.emplace_back(input.get(),
                       replaceStringTbl(*input, std::span(mergedAt).subspan(first, count)));
    first += count;
  }
  cInputStrings = decltype(cInputStrings)::fromUnsorted(std::move(owned), [](auto&, auto&&) {});
  // Long /z names go behind, even when an input already has the text.
  for (const auto& [name, value] : cDefinedSymbols) {
    if (name.size() > 7 && !place(name)) return false;
  }
  if (Trace::isOn(Trace::declare("Linker::mergeStringTbls"))) cOutput.print(standardOutput());
  return true;
}

namespace {

// The merged offset of the record's name, found by its own offset in the
// input's table; one the table does not hold fails as a read through it does.
template <typename Record>
std::int32_t movedOffset(std::uint32_t offset, const Record& record, const CoffStringTable& ownTbl,
                         std::span<const std::int32_t> merged) {
  const auto found = ownTbl.find(static_cast<std::int32_t>(offset));
  if (found == ownTbl.end()) Coff::getName(record, ownTbl);  // does not return
  return merged[static_cast<std::size_t>(found - ownTbl.begin())];
}

}  // namespace

std::vector<std::int32_t> Linker::replaceStringTbl(Coff& input,
                                                   std::span<const std::int32_t> merged) {
  const bool tracing = Trace::isOn(Trace::declare("Linker::replaceStringTbl"));
  const CoffStringTable& ownTbl = input.cStringTbl;
  // Names are read through the input's own table, which is replaced last.
  for (auto& [name, hdr] : input.cScnHdr) {
    if (!isScnNameInStringTbl(hdr)) continue;
    hdr._s_offset = static_cast<std::uint32_t>(movedOffset(hdr._s_offset, hdr, ownTbl, merged));
    if (tracing) standardOutput() << "  section '" << name << "' -> " << hdr._s_offset << endLine;
  }
  for (auto [index, sym, aux] : symbolsOf(input)) {
    // A name held in the string table moves to the merged offset, a
    // source-file symbol's own name too when it is held there.
    const bool held = isSymNameInStringTbl(sym);
    const std::int32_t nameMoved = held ? movedOffset(sym._n_offset, sym, ownTbl, merged) : 0;
    // A source-file symbol names its file in the aux entry behind it, when
    // that entry is a file entry by its kind (the symbol's class, not its
    // name); the empty name (offset 0, the table's length word) has no file
    // name to move.
    if (!aux.empty() && auxKindOf(sym) == AuxFile && aux.front().file.x_offset != 0) {
      CoffAuxFile& file = aux.front().file;
      const std::int32_t fileMoved = movedOffset(file.x_offset, file, ownTbl, merged);
      if (tracing) {
        standardOutput() << "  file '" << Coff::getName(file, ownTbl) << "' -> " << fileMoved
                         << endLine;
      }
      file.x_offset = static_cast<std::uint32_t>(fileMoved);
    }
    if (held) {
      if (tracing) {
        standardOutput() << "  symbol '" << Coff::nameView(sym, ownTbl) << "' -> " << nameMoved
                         << endLine;
      }
      sym._n_offset = static_cast<std::uint32_t>(nameMoved);
    }
  }
  // The merged offsets follow text order, not the input's; texts held twice
  // by the input are one offset.
  std::vector<std::int32_t> own(merged.begin(), merged.end());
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

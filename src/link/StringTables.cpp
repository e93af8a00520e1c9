// The merged string table: one table for the whole link, the output's, from
// the strings of every input and the long /z names; every input's name
// offsets are rewritten to it. Each input then carries its own strings at
// their merged offsets rather than a whole copy of the merged table: every
// name of the input reads the same through either, and a copy per input
// would grow with the square of the link.
#include "Linker.h"

#include "SymbolWalk.h"
#include "Trace.h"

#include <iostream>
#include <set>

void Linker::mergeStringTbls() {
  std::set<std::string> strings;
  for (const auto& input : cCoff) {
    for (const auto& [offset, text] : input->cStringTbl) strings.insert(text);
  }
  CoffStringTable& merged = cOutput.cStringTbl;
  StringOffsets offsets;
  std::int32_t next = 4;  // behind the table's length word
  for (const std::string& text : strings) {
    merged[next] = text;
    offsets[text] = next;
    next += static_cast<std::int32_t>(text.size() + 1);
  }
  // Long /z names go behind, even when an input already has the text.
  for (const auto& [name, value] : cDefinedSymbols) {
    if (name.size() <= 7) continue;
    merged[next] = name;
    next += static_cast<std::int32_t>(name.size() + 1);
  }
  for (const auto& input : cCoff) replaceStringTbl(*input, offsets);
  if (Trace::isOn(Trace::declare("Linker::mergeStringTbls"))) cOutput.print(std::cout);
}

void Linker::replaceStringTbl(Coff& input, const StringOffsets& offsets) {
  const bool tracing = Trace::isOn(Trace::declare("Linker::replaceStringTbl"));
  // Names are read through the input's own table, which is replaced last.
  for (auto& [name, hdr] : input.cScnHdr) {
    if (!isScnNameInStringTbl(hdr)) continue;
    hdr._s_offset = static_cast<std::uint32_t>(offsets.at(Coff::getName(hdr, input.cStringTbl)));
    if (tracing) std::cout << "  section '" << name << "' -> " << hdr._s_offset << std::endl;
  }
  for (auto [index, sym, aux] : symbolsOf(input)) {
    const std::string name = Coff::getName(sym, input.cStringTbl);
    // A ".file" symbol names its source file in the aux entry behind it; one
    // without an aux entry, or with the empty name (offset 0, the table's
    // length word), has no file name to move.
    if (name == ".file" && !aux.empty() && aux.front().file.x_offset != 0) {
      CoffAuxFile& file = aux.front().file;
      const std::string source = Coff::getName(file, input.cStringTbl);
      file.x_offset = static_cast<std::uint32_t>(offsets.at(source));
      if (tracing) std::cout << "  file '" << source << "' -> " << file.x_offset << std::endl;
    }
    // A name held in the string table moves to the merged offset, the
    // ".file" symbol's own name too when it is held there.
    if (isSymNameInStringTbl(sym)) {
      sym._n_offset = static_cast<std::uint32_t>(offsets.at(name));
      if (tracing) std::cout << "  symbol '" << name << "' -> " << sym._n_offset << std::endl;
    }
  }
  CoffStringTable own;
  for (const auto& [offset, text] : input.cStringTbl) own.emplace(offsets.at(text), text);
  input.cStringTbl = std::move(own);
}

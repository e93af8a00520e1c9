/*
 * Builds the index once: each entry below the last gets a kind, each index gets its nearest
 * ".file" or ".eof" at or after it, and each ".list" or ".nolist" entry is grouped under that
 * boundary and its line. The queries then cost an array read or one hash look-up.
 */
#include "ListingIndex.h"

#include <algorithm>

ListingIndex::ListingIndex(const Coff& coff) {
  // Only entries both tables hold count, and the last is left out: a table of 10 entries gives
  // cScanEnd 9 and indexes 0 to 8.
  const std::size_t entries = std::min(coff.cSymTbl.size(), coff.cAuxKind.size());
  // The table's count is a 32-bit field, so its last index fits.
  cScanEnd = entries == 0 ? 0 : static_cast<std::uint32_t>(entries - 1);
  cKind.assign(cScanEnd, Kind::Other);
  for (std::uint32_t i = 0; i < cScanEnd; ++i) {
    if (coff.cAuxKind[i] != AuxNone) {
      cKind[i] = Kind::Aux;
      continue;
    }
    const std::string name = Coff::getName(coff.cSymTbl[i].sym, coff.cStringTbl);
    if (name == ".file") cKind[i] = Kind::File;
    else if (name == ".eof") cKind[i] = Kind::Eof;
    else if (name == ".list") cKind[i] = Kind::List;
    else if (name == ".nolist") cKind[i] = Kind::NoList;
  }
  cBoundary.assign(std::size_t{cScanEnd} + 1, cScanEnd);
  // Walking backwards lets each entry take the boundary of the one after it: with a ".file" at 3
  // and other kinds before it, entries 0 to 2 get 3; cBoundary[cScanEnd] = cScanEnd ends the
  // chain.
  for (std::uint32_t i = cScanEnd; i-- > 0;) {
    const bool boundary = cKind[i] == Kind::File || cKind[i] == Kind::Eof;
    cBoundary[i] = boundary ? i : cBoundary[i + 1];
  }
  for (std::uint32_t i = 0; i < cScanEnd; ++i) {
    if (cKind[i] != Kind::List && cKind[i] != Kind::NoList) continue;
    // The symbol's value is its line; entries are pushed in rising index order, so each vector
    // stays sorted, which the lower_bound in directiveFor needs.
    cDirectives[key(cBoundary[i], coff.cSymTbl[i].sym.n_value)].push_back(i);
  }
}

std::uint32_t ListingIndex::nextBoundary(std::uint32_t start) const {
  return start < cBoundary.size() ? cBoundary[start] : cScanEnd;
}

std::optional<bool> ListingIndex::directiveFor(std::uint32_t start, std::uint32_t line) const {
  if (start >= cScanEnd) return std::nullopt;
  const auto found = cDirectives.find(key(cBoundary[start], line));
  if (found == cDirectives.end()) return std::nullopt;
  const std::vector<std::uint32_t>& positions = found->second;
  // The first directive at or after `start` in the same stretch is the one a forward scan meets
  // first.
  const auto first = std::lower_bound(positions.begin(), positions.end(), start);
  if (first == positions.end()) return std::nullopt;
  return cKind[*first] == Kind::List;
}

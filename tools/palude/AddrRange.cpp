/*
 * Prints a range's bounds as four-digit hex, and tests whether any range of a list holds an
 * address, both bounds included.
 */
#include "AddrRange.h"

#include <algorithm>

#include "StringUtil.h"

void AddrRange::print(std::ostream& out) const {
  out << "AddrRange:  cStart=" << toHexString(cStart, 4) << "cEnd=" << toHexString(cEnd, 4)
      << std::endl;
}

bool inAnyRange(std::uint32_t address, const std::vector<AddrRange>& ranges) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [address](const AddrRange& range) { return range.contains(address); });
}

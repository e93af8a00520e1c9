#include "TabExpansion.h"

#include "Platform.h"

namespace extract {

namespace {

// The column of the next tab stop after col, or -1 when none follows.
long nextStop(long col, std::span<const int> stops) {
  if (stops.size() > 1) {
    for (int stop : stops) {
      if (stop > col) return stop;
    }
    return -1;
  }
  long step = stops.size() == 1 ? stops[0] : 8;
  VV_ASSERT(step > 0);
  return (col / step + 1) * step;
}

}  // namespace

std::string expandTabs(std::string_view source, int sourceLimit, std::size_t size,
                       std::span<const int> stops, char fill) {
  std::string result;
  result.reserve(size < 256 ? size : 256);
  std::size_t taken = 0;
  while (taken < source.size() && source[taken] != '\0' &&
         (sourceLimit < 0 || taken < static_cast<std::size_t>(sourceLimit)) && result.size() < size) {
    char c = source[taken++];
    if (c != '\t') {
      result.push_back(c);
      continue;
    }
    long stop = nextStop(static_cast<long>(result.size()), stops);
    if (stop < 0) {
      result.push_back(' ');
      continue;
    }
    while (static_cast<long>(result.size()) < stop && result.size() < size) result.push_back(fill);
  }
  return result;
}

}  // namespace extract

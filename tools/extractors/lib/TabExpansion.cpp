#include "TabExpansion.h"

#include <algorithm>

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
  // At most col + step: a string length plus an int, far below LONG_MAX.
  return (col / step + 1) * step;
}

}  // namespace

std::string expandTabs(std::string_view source, int sourceLimit, std::size_t size,
                       std::span<const int> stops, char fill) {
  std::string result;
  expandTabs(source, sourceLimit, size, stops, fill, result);
  return result;
}

void expandTabs(std::string_view source, int sourceLimit, std::size_t size, std::span<const int> stops,
                char fill, std::string& result) {
  result.clear();
  source = source.substr(0, source.find('\0'));
  if (sourceLimit >= 0) source = source.substr(0, static_cast<std::size_t>(sourceLimit));
  std::size_t taken = 0;
  while (taken < source.size() && result.size() < size) {
    // The characters up to the next tab go over as one piece.
    const std::size_t tab = source.find('\t', taken);
    const std::size_t piece = std::min(std::min(tab, source.size()) - taken, size - result.size());
    result.append(source, taken, piece);
    taken += piece;
    if (taken == source.size() || result.size() >= size) break;
    ++taken;  // the tab
    // A string's length fits a long.
    long stop = nextStop(static_cast<long>(result.size()), stops);
    if (stop < 0) {
      result.push_back(' ');
      continue;
    }
    const std::size_t end = std::min(static_cast<std::size_t>(stop), size);
    if (result.size() < end) result.append(end - result.size(), fill);
  }
}

}  // namespace extract

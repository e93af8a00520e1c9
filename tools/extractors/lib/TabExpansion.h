// Tab expansion of a list line before its columns are read.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace extract {

// Copies the source up to its first NUL, at most sourceLimit characters (-1:
// no limit), with every tab replaced by fill characters up to the next tab
// stop; the copy holds at most size characters. With one stop it is the tab
// step, with none the step is 8; with more than one they are the stop columns,
// and a tab past the last stop becomes one blank.
std::string expandTabs(std::string_view source, int sourceLimit, std::size_t size,
                       std::span<const int> stops, char fill);
// The same, into `result` (its storage is reused from line to line).
void expandTabs(std::string_view source, int sourceLimit, std::size_t size, std::span<const int> stops,
                char fill, std::string& result);

}  // namespace extract

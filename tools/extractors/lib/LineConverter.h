// What the three converters share: one list line in, at most one debug-data
// line out, and the loop that feeds them a whole list file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "CharStream.h"

namespace extract {

// Lines and error lines are counted in 64 bits: a list file may hold more
// than 2^31 of them, and the summary shows the exact count.
using LineCount = long long;

// What became of one list line.
enum class LineOutcome { Written, Skipped, Stop };

// The size list lines are read with: lines of up to 4093 characters come back
// whole, longer ones in pieces of 4094.
constexpr std::size_t kLineBufferSize = 4095;

class LineConverter {
 public:
  virtual ~LineConverter() = default;
  // Handles the next list line; for a written line the debug-data line,
  // newline included, is left in record.
  virtual LineOutcome convertLine(std::string_view line, std::string& record) = 0;
};

// Feeds the list lines to the converter up to its stop line or the end of the
// input and writes the debug-data lines it gives.
void convertLines(CharStream& input, CharStream& output, LineConverter& converter);

}  // namespace extract

/*
 * Reads list lines at most kLineBufferSize - 1 characters at a time. A stop line ends the loop,
 * and a skipped line writes nothing.
 */
#include "LineConverter.h"

namespace extract {

void convertLines(CharStream& input, CharStream& output, LineConverter& converter) {
  std::string line;
  std::string record;
  while (input.getLine(line, kLineBufferSize)) {
    LineOutcome outcome = converter.convertLine(line, record);
    if (outcome == LineOutcome::Stop) break;
    if (outcome == LineOutcome::Written) output.putString(record);
  }
}

}  // namespace extract

// TORLEX: list files of the second chip family's assembler to debug data.
#pragma once

#include <string>

#include "CharStream.h"
#include "LineConverter.h"
#include "ListLine.h"

namespace extract::torlex {

class TorlexConverter : public LineConverter {
 public:
  LineOutcome convertLine(std::string_view line, std::string& record) override;
  // Lines seen before the stop line, written or not.
  LineCount lineCount() const { return cLineCount; }

 private:
  LineCount cLineCount = 0;
  // Kept from line to line, so that a line costs no allocation.
  std::string cExpanded;
  ListLine cLine;
  std::string cLabel;
};

// Converts the whole list file; returns the number of lines counted.
LineCount convertListFile(CharStream& input, CharStream& output);

}  // namespace extract::torlex

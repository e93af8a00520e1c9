// holvrank: list files of the third assembler (line number, address and code
// bytes before the source) to debug data.
#pragma once

#include <string>

#include "CharStream.h"
#include "LineConverter.h"
#include "ListLine.h"

namespace extract::holvrank {

class HolvrankConverter : public LineConverter {
 public:
  LineOutcome convertLine(std::string_view line, std::string& record) override;
  // Lines written so far.
  LineCount lineCount() const { return cLineCount; }

 private:
  LineCount cLineCount = 0;
  // Kept from line to line, so that a line costs no allocation.
  ListLine cLine;
  std::string cCode;
  std::string cLabel;
};

// The code bytes of the field: digits in blank-separated pairs ("8E0C" and
// "8E 0C" give "8E 0C"; an odd last digit joins the pair before it).
std::string codeBytes(std::string_view field);
// The same, into `code`.
void codeBytes(std::string_view field, std::string& code);

// Converts the whole list file; returns the number of lines written.
LineCount convertListFile(CharStream& input, CharStream& output);

}  // namespace extract::holvrank

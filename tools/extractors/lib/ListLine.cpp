/*
 * Holds one list line as an owned string and answers prefix tests at given columns.
 */
#include "ListLine.h"

#include "CharClass.h"
#include "Platform.h"

namespace extract {

ListLine::ListLine(std::string_view line) { assign(line); }

// Text after the first NUL is dropped, so the string matches what scanning from a char pointer
// sees.
void ListLine::assign(std::string_view line) { cText.assign(line.substr(0, line.find('\0'))); }

bool ListLine::startsWith(std::string_view prefix, std::size_t col) const {
  return col <= cText.size() && cText.size() - col >= prefix.size() &&
         std::char_traits<char>::compare(cText.data() + col, prefix.data(), prefix.size()) == 0;
}

bool ListLine::startsWithNoCase(std::string_view prefix) const {
  return cText.size() >= prefix.size() && platform::equalNoCase(std::string_view(cText).substr(0, prefix.size()), prefix);
}

void ListLine::trimTrailingSpace() {
  std::size_t end = cText.size();
  while (end > 1 && ascii::isSpace(cText[end - 1])) --end;
  cText.resize(end);
}

}  // namespace extract

// One line of a list file as the extractors see it: the text up to its first
// NUL, read by column. A column at or past the end reads as NUL and as the
// empty text, so no column of a short line reads past the line's end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace extract {

class ListLine {
 public:
  ListLine() = default;
  explicit ListLine(std::string_view line);

  // Takes the next line into the same storage.
  void assign(std::string_view line);
  // Takes the text, which holds no NUL, as the next line without copying it;
  // text is left with the storage of the line before.
  void swapIn(std::string& text) { cText.swap(text); }

  std::size_t size() const { return cText.size(); }
  const std::string& text() const { return cText; }
  char at(std::size_t col) const { return col < cText.size() ? cText[col] : '\0'; }
  // NUL-terminated text from the column on (empty past the end).
  const char* from(std::size_t col) const { return cText.c_str() + (col < cText.size() ? col : cText.size()); }
  // The same text as a view, its length known.
  std::string_view rest(std::size_t col) const {
    return std::string_view(cText).substr(col < cText.size() ? col : cText.size());
  }
  bool startsWith(std::string_view prefix, std::size_t col = 0) const;
  bool startsWithNoCase(std::string_view prefix) const;
  // Removes trailing white space; the first character always stays.
  void trimTrailingSpace();

 private:
  std::string cText;
};

}  // namespace extract

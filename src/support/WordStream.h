// The words of one line, read one after the other as the linker script's
// statements read them: >> takes the next word after white space, get and
// peek take single characters. A read that finds nothing fails, and every
// read after a failure fails too (as with an input string stream).
#pragma once

#include <cstddef>
#include <string>

class WordStream {
 public:
  explicit WordStream(std::string text) : cText(std::move(text)) {}

  // The next word: white space is skipped, the word ends at white space or
  // at the end. Nothing read leaves `word` as it was and fails the stream.
  WordStream& operator>>(std::string& word);
  // The next character; the stream fails at the end.
  WordStream& get(char& c);
  void get() {
    char c = 0;
    get(c);
  }
  // The next character without taking it; EOF at the end.
  int peek();

  // Neither at the end nor failed.
  bool good() const { return !cEnd && !cFailed; }
  explicit operator bool() const { return !cFailed; }

 private:
  std::string cText;
  std::size_t cPosition = 0;
  bool cEnd = false;     // a read reached the end of the text
  bool cFailed = false;  // a read found nothing
};

/*
 * Reads words and characters from one held text by a position. Each read returns at once when the
 * stream has failed. Reaching the end sets the end flag, and a read that finds nothing also sets
 * the failed flag.
 */
#include "WordStream.h"

#include "Platform.h"

#include <cstdio>

using platform::isSpaceAscii;

WordStream& WordStream::operator>>(std::string& word) {
  if (cFailed) return *this;
  while (cPosition < cText.size() && isSpaceAscii(cText[cPosition])) ++cPosition;
  if (cPosition == cText.size()) {
    cEnd = cFailed = true;
    return *this;
  }
  const std::size_t start = cPosition;
  while (cPosition < cText.size() && !isSpaceAscii(cText[cPosition])) ++cPosition;
  word.assign(cText, start, cPosition - start);
  // The last word still succeeds and only marks the end, so good() turns false while the stream
  // stays true; the next >> then fails.
  if (cPosition == cText.size()) cEnd = true;
  return *this;
}

WordStream& WordStream::get(char& c) {
  if (cFailed) return *this;
  if (cPosition == cText.size()) {
    cEnd = cFailed = true;
    return *this;
  }
  c = cText[cPosition++];
  return *this;
}

int WordStream::peek() {
  if (cFailed) return EOF;
  // Unlike get, peek at the end marks the end without failing the stream.
  if (cPosition == cText.size()) {
    cEnd = true;
    return EOF;
  }
  return static_cast<unsigned char>(cText[cPosition]);
}

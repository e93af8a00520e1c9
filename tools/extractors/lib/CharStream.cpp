#include "CharStream.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

namespace extract {

int CharStream::rewind() { return seek(0, 0); }

int CharStream::read(char* buffer, int count) {
  int stored = 0;
  while (stored < count) {
    int c = getChar();
    if (c < 0) break;
    buffer[stored++] = static_cast<char>(c);  // a character, 0-255
  }
  return stored;
}

int CharStream::write(const char* text, int count) {
  int written = 0;
  while (written < count && putChar(static_cast<unsigned char>(text[written])) >= 0) ++written;
  return written;
}

// A line is cut after size - 1 characters without looking further: the rest of
// the physical line comes back as the next line. A last line without a line end
// is returned like any other; false only when the input ends before a line.
bool CharStream::getLine(std::string& line, std::size_t size) {
  line.clear();
  if (size <= 1) return true;
  while (line.size() < size - 1) {
    int c = getChar();
    if (c < 0) return !line.empty();
    if (c == '\n') return true;
    if (c == '\r') {
      int next = getChar();
      if (next == '\n') return true;
      if (next >= 0) ungetChar(next);
    }
    line.push_back(static_cast<char>(c));  // a character, 0-255
  }
  return true;
}

void CharStream::putString(const std::string& text) {
  for (char c : text) putChar(static_cast<unsigned char>(c));
}

void CharStream::printf(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  va_copy(again, arguments);
  int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  if (length > 0) {
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    for (int i = 0; i < length; ++i) putChar(static_cast<unsigned char>(text[i]));
  }
  va_end(again);
}

bool CharStream::supports(unsigned) const { return false; }

void FileStream::setFile(std::FILE* file) {
  dropBuffered();
  cFile = file;
}

int FileStream::getChar() { return nextChar(); }

void FileStream::ungetChar(int c) {
  if (c < 0) return;
  if (cNext > 0) {
    cBlock[--cNext] = static_cast<char>(c);  // the character just read, 0-255
    return;
  }
  dropBuffered();
  if (cFile) std::ungetc(c, cFile);
}

int FileStream::putChar(int c) {
  if (!cFile) return -1;
  dropBuffered();
  return putc_unlocked(c, cFile);
}

int FileStream::read(char* buffer, int count) {
  if (!cFile || count <= 0) return 0;
  const std::size_t wanted = static_cast<std::size_t>(count);
  const std::size_t fromBlock = std::min(wanted, buffered());
  if (fromBlock > 0) std::memcpy(buffer, cBlock.get() + cNext, fromBlock);
  cNext += fromBlock;
  const std::size_t fromFile = wanted > fromBlock ? std::fread(buffer + fromBlock, 1, wanted - fromBlock, cFile) : 0;
  return static_cast<int>(fromBlock + fromFile);  // at most count
}

int FileStream::write(const char* text, int count) {
  if (!cFile || count <= 0) return 0;
  dropBuffered();
  return static_cast<int>(std::fwrite(text, 1, static_cast<std::size_t>(count), cFile));  // at most count
}

int FileStream::seek(long offset, int origin) {
  if (!cFile) return -1;
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < 0 || origin > 2) return -1;
  // The file stands after the buffered characters, the reader before them
  // (at most one block of them).
  if (origin == 1) offset -= static_cast<long>(buffered());
  cNext = cEnd = 0;
  return std::fseek(cFile, offset, whence[origin]);
}

void FileStream::flush() {
  if (cFile) std::fflush(cFile);
}

// The same lines as CharStream::getLine, taken from the block a run at a
// time: the run up to the newline, or up to the room left in the line.
bool FileStream::getLine(std::string& line, std::size_t size) {
  line.clear();
  if (size <= 1) return true;
  const std::size_t limit = size - 1;
  while (line.size() < limit) {
    if (cNext == cEnd && !refill()) return !line.empty();
    const char* run = cBlock.get() + cNext;
    const std::size_t length = std::min(buffered(), limit - line.size());
    const void* newline = std::memchr(run, '\n', length);
    if (newline != nullptr) {
      const std::size_t taken = static_cast<std::size_t>(static_cast<const char*>(newline) - run);
      line.append(run, taken);
      cNext += taken + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line.append(run, length);
    cNext += length;
  }
  // A full line that ends in a carriage return: with a newline after it,
  // the pair ends the line.
  if (line.back() == '\r') {
    const int next = nextChar();
    if (next == '\n') {
      line.pop_back();
    } else if (next >= 0) {
      --cNext;
    }
  }
  return true;
}

void FileStream::putString(const std::string& text) {
  if (!cFile) return;
  dropBuffered();
  fwrite_unlocked(text.data(), 1, text.size(), cFile);
}

void FileStream::printf(const char* format, ...) {
  if (!cFile) return;
  dropBuffered();
  std::va_list arguments;
  va_start(arguments, format);
  std::vfprintf(cFile, format, arguments);
  va_end(arguments);
}

bool FileStream::refill() {
  if (!cFile) return false;
  if (!cBlock) cBlock = std::make_unique_for_overwrite<char[]>(kBlockSize);
  cNext = 0;
  cEnd = std::fread(cBlock.get(), 1, kBlockSize, cFile);
  return cEnd > 0;
}

// At most one block is buffered: its size fits a long.
void FileStream::dropBuffered() {
  if (cFile && buffered() > 0) std::fseek(cFile, -static_cast<long>(buffered()), SEEK_CUR);
  cNext = cEnd = 0;
}

bool FileStream::supports(unsigned flags) const { return (flags & 1u) != 0; }

}  // namespace extract

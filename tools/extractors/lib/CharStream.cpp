#include "CharStream.h"

#include <cstdarg>
#include <vector>

namespace extract {

int CharStream::rewind() { return seek(0, 0); }

int CharStream::read(char* buffer, int count) {
  int stored = 0;
  while (stored < count) {
    int c = getChar();
    if (c < 0) break;
    buffer[stored++] = static_cast<char>(c);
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
    line.push_back(static_cast<char>(c));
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

int FileStream::getChar() { return cFile ? getc_unlocked(cFile) : -1; }

void FileStream::ungetChar(int c) {
  if (cFile) std::ungetc(c, cFile);
}

int FileStream::putChar(int c) { return cFile ? putc_unlocked(c, cFile) : -1; }

int FileStream::read(char* buffer, int count) {
  if (!cFile || count <= 0) return 0;
  return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(count), cFile));
}

int FileStream::write(const char* text, int count) {
  if (!cFile || count <= 0) return 0;
  return static_cast<int>(std::fwrite(text, 1, static_cast<std::size_t>(count), cFile));
}

int FileStream::seek(long offset, int origin) {
  if (!cFile) return -1;
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < 0 || origin > 2) return -1;
  return std::fseek(cFile, offset, whence[origin]);
}

void FileStream::flush() {
  if (cFile) std::fflush(cFile);
}

void FileStream::printf(const char* format, ...) {
  if (!cFile) return;
  std::va_list arguments;
  va_start(arguments, format);
  std::vfprintf(cFile, format, arguments);
  va_end(arguments);
}

bool FileStream::supports(unsigned flags) const { return (flags & 1u) != 0; }

}  // namespace extract

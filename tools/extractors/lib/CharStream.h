// Character streams of the list-file extractors: an abstract stream and its one
// implementation over a buffered standard file stream.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace extract {

class CharStream {
 public:
  virtual ~CharStream() = default;

  // Seeks back to the start; the result is that of seek.
  virtual int rewind();
  // The next character (0-255), or -1 at the end of the input or on error.
  virtual int getChar() = 0;
  // Gives back the character just read, so that the next getChar returns it.
  virtual void ungetChar(int c) = 0;
  // Writes one character; returns it, or -1 on failure.
  virtual int putChar(int c) = 0;
  // Reads up to count characters into buffer; returns the number stored.
  virtual int read(char* buffer, int count);
  // Writes count characters; returns the number written.
  virtual int write(const char* text, int count);
  // origin: 0 start, 1 current position, 2 end.
  virtual int seek(long offset, int origin) = 0;
  virtual void flush() = 0;
  // Reads one line without its line end ("\r\n" and "\n" alike), at most
  // size - 1 characters; see CharStream.cpp for the exact rules.
  virtual bool getLine(std::string& line, std::size_t size);
  // Writes the text, no newline added.
  virtual void putString(const std::string& text);
  virtual void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  virtual bool supports(unsigned flags) const;
};

// A stream over a standard file the caller opens and closes. Input is read
// in blocks into a buffer of the stream's own, and lines are taken from that
// buffer a run of characters at a time; output goes to the file in whole
// pieces. The file's position is kept where the stream's reader stands
// whenever the stream writes, seeks or changes file.
class FileStream : public CharStream {
 public:
  explicit FileStream(std::FILE* file = nullptr) : cFile(file) {}

  void setFile(std::FILE* file);
  std::FILE* file() const { return cFile; }

  int getChar() override;
  void ungetChar(int c) override;
  int putChar(int c) override;
  int read(char* buffer, int count) override;
  int write(const char* text, int count) override;
  int seek(long offset, int origin) override;
  void flush() override;
  bool getLine(std::string& line, std::size_t size) override;
  void putString(const std::string& text) override;
  void printf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  bool supports(unsigned flags) const override;

 private:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  std::size_t buffered() const { return cEnd - cNext; }
  // Reads the next block; false at the end of the file or on an error.
  bool refill();
  // Gives the unread buffered characters back to the file.
  void dropBuffered();
  // The next character; the stream's one per-character path.
  int nextChar() {
    if (cNext == cEnd && !refill()) return -1;
    return static_cast<unsigned char>(cBlock[cNext++]);
  }

  std::FILE* cFile;
  std::unique_ptr<char[]> cBlock;
  std::size_t cNext = 0;  // the next unread character of the block
  std::size_t cEnd = 0;   // the end of the characters read into the block
};

}  // namespace extract

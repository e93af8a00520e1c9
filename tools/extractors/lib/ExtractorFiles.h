// The list file an extractor reads and the debug-data file it writes.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace extract {

// A list file opened for reading; a directory does not open.
class InputFile {
 public:
  explicit InputFile(const std::string& name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool isOpen() const { return cFile != nullptr; }
  std::FILE* get() const { return cFile; }
  // False when a read failed (as opposed to reaching the end).
  bool readOk() const;
  void close();

 private:
  std::FILE* cFile = nullptr;
};

// A debug-data file created (or truncated) for writing.
class OutputFile {
 public:
  explicit OutputFile(const std::string& name);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool isOpen() const { return cFile != nullptr; }
  std::FILE* get() const { return cFile; }
  // Flushes; false when any write so far has failed.
  bool flush();
  // Closes; false when a write failed or the file could not be closed.
  bool close();
  // Closes and removes the file, so that no partial file is left behind.
  void discard();

 private:
  std::string cName;
  // The file's buffer: large, so that the debug data goes out in few writes.
  std::unique_ptr<char[]> cBuffer;
  std::FILE* cFile = nullptr;
};

}  // namespace extract

// The bytes of a file from a given offset to its end, taken in with one read
// into memory of their own, so that the readers of objects and libraries
// take every header, table and string from memory instead of seeking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;
  ~FileBytes();

  // The bytes of the open file from `offset` to its end. A file that cannot
  // be read, or an offset at or past its end, gives no bytes; a stream that
  // cannot tell its length (a pipe) gives none either.
  static FileBytes read(std::FILE* file, std::int64_t offset);

  std::span<const std::uint8_t> bytes() const { return {cData, cSize}; }
  // The memory of the bytes before `position` goes back to the system: a
  // library is read front to back, and its members never point backwards.
  // Reading those bytes afterwards is not allowed.
  void release(std::size_t position);

 private:
  FileBytes(std::uint8_t* data, std::size_t size, std::size_t mapped) : cData(data), cSize(size), cMapped(mapped) {}
  void unmap();

  std::uint8_t* cData = nullptr;
  std::size_t cSize = 0;
  std::size_t cMapped = 0;    // the length of the mapping that holds the bytes
  std::size_t cReleased = 0;  // the bytes already handed back, a whole number of pages
};

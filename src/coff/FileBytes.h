// The bytes of a file from a given offset to its end, taken in whole, so
// that the readers of objects and libraries take every header, table and
// string from memory instead of seeking: a read-only mapping of a regular
// file, or else one read into memory of their own. A small regular file is
// read too: an object of a few KiB costs less read than mapped, unmapped
// and faulted in, and a link opens thousands of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;
  ~FileBytes();

  // When the pages of a mapped file come into memory: all with the mapping,
  // or each when it is first touched (a reader that hands pages back as it
  // goes then never holds the whole file).
  enum class Paging { atOnce, asTouched };

  // The bytes of the open file from `offset` to its end. A file that cannot
  // be read, or an offset at or past its end, gives no bytes; a stream that
  // cannot tell its length (a pipe) gives none either.
  static FileBytes read(std::FILE* file, std::int64_t offset, Paging paging = Paging::atOnce);

  std::span<const std::uint8_t> bytes() const {
    return cMapping != nullptr ? std::span<const std::uint8_t>(cMapping + cLead, cSize) : std::span<const std::uint8_t>();
  }
  // The memory of the bytes before `position` goes back to the system: a
  // library is read front to back, and its members never point backwards.
  // Bytes of memory of our own are gone then (a small file's read into the
  // heap stay); a file's are read again from the file when touched (see
  // fromFile).
  void release(std::size_t position);
  // True when the bytes are a mapping of the file itself, whose pages come
  // back from the file after they were handed back.
  bool fromFile() const { return cFromFile; }
  // The memory of every page that holds a byte of [begin, end) goes back to
  // the system, with the pages the system brought in beside them, when the
  // bytes are a file's: a library member made again on demand hands back its
  // pages afterwards. Bytes of memory of our own stay.
  void handBack(std::size_t begin, std::size_t end) const;

 private:
  FileBytes(std::uint8_t* mapping, std::size_t mapped, std::size_t lead, std::size_t size, bool fromFile)
      : cMapping(mapping), cMapped(mapped), cLead(lead), cSize(size), cFromFile(fromFile) {}
  static FileBytes mapFile(int descriptor, std::uint64_t offset, std::size_t size, Paging paging);
  static FileBytes readFile(std::FILE* file, std::uint64_t offset, std::size_t size);
  static FileBytes readSmallFile(int descriptor, std::uint64_t offset, std::size_t size);
  void unmap();

  std::uint8_t* cMapping = nullptr;  // the start of the mapping, on a page boundary
  std::size_t cMapped = 0;           // its length
  std::size_t cLead = 0;             // the bytes before the offset's byte on its page
  std::size_t cSize = 0;             // the bytes from the offset to the end of the file
  std::size_t cReleased = 0;         // the part of the mapping handed back, whole pages
  bool cFromFile = false;            // a mapping of the file, not memory of our own
  std::unique_ptr<std::uint8_t[]> cHeap;  // the bytes of a small file, in place of a mapping
};

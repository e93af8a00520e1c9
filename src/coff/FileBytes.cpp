#include "FileBytes.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace {

std::size_t pageSize() {
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// The length of the open file; -1 when it cannot be told.
std::int64_t fileLength(std::FILE* file) {
  struct stat info {};
  const int descriptor = fileno(file);
  if (descriptor >= 0 && fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) return info.st_size;
  // Not a regular file (or a memory stream): ask the stream itself.
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  const off_t end = ftello(file);
  return end < 0 ? -1 : end;
}

// Reads `size` bytes at `offset`, through the descriptor when there is one.
bool readAll(std::FILE* file, std::int64_t offset, std::uint8_t* data, std::size_t size) {
  const int descriptor = fileno(file);
  if (descriptor < 0) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(data, 1, size, file) == size;
  }
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(descriptor, data + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

FileBytes::FileBytes(FileBytes&& other) noexcept
    : cData(std::exchange(other.cData, nullptr)),
      cSize(std::exchange(other.cSize, 0)),
      cMapped(std::exchange(other.cMapped, 0)),
      cReleased(std::exchange(other.cReleased, 0)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    unmap();
    cData = std::exchange(other.cData, nullptr);
    cSize = std::exchange(other.cSize, 0);
    cMapped = std::exchange(other.cMapped, 0);
    cReleased = std::exchange(other.cReleased, 0);
  }
  return *this;
}

FileBytes::~FileBytes() { unmap(); }

// The bytes live in an anonymous mapping rather than on the heap, so that
// the pages of a library's members already read can be handed back.
FileBytes FileBytes::read(std::FILE* file, std::int64_t offset) {
  const std::int64_t length = fileLength(file);
  if (offset < 0 || length <= offset) return {};
  const std::uint64_t size = static_cast<std::uint64_t>(length - offset);
  if (size > SIZE_MAX - pageSize()) return {};
  const std::size_t mapped = (static_cast<std::size_t>(size) + pageSize() - 1) / pageSize() * pageSize();
  void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return {};
  FileBytes bytes(static_cast<std::uint8_t*>(memory), static_cast<std::size_t>(size), mapped);
  if (!readAll(file, offset, bytes.cData, bytes.cSize)) return {};
  return bytes;
}

// Handed back a megabyte or more at a time: each call to the system costs
// more than a page is worth.
void FileBytes::release(std::size_t position) {
  constexpr std::size_t kReleaseStep = std::size_t{1} << 20;
  const std::size_t end = std::min(position, cSize) / pageSize() * pageSize();
  if (end < cReleased + kReleaseStep) return;
  madvise(cData + cReleased, end - cReleased, MADV_DONTNEED);
  cReleased = end;
}

void FileBytes::unmap() {
  if (cData != nullptr) munmap(cData, cMapped);
  cData = nullptr;
  cSize = cMapped = cReleased = 0;
}

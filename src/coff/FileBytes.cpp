#include "FileBytes.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace {

std::size_t pageSize() {
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

std::size_t roundUpToPage(std::size_t length) { return (length + pageSize() - 1) / pageSize() * pageSize(); }

// Below this size a file is read into the heap rather than mapped: no
// mapping to make and undo, no page faults, and nothing to hand back, as a
// release hands back no less than this much at a time anyway.
constexpr std::size_t kSmallFileBytes = std::size_t{64} << 10;

}  // namespace

FileBytes::FileBytes(FileBytes&& other) noexcept
    : cMapping(std::exchange(other.cMapping, nullptr)),
      cMapped(std::exchange(other.cMapped, 0)),
      cLead(std::exchange(other.cLead, 0)),
      cSize(std::exchange(other.cSize, 0)),
      cReleased(std::exchange(other.cReleased, 0)),
      cFromFile(std::exchange(other.cFromFile, false)),
      cHeap(std::move(other.cHeap)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    unmap();
    cMapping = std::exchange(other.cMapping, nullptr);
    cMapped = std::exchange(other.cMapped, 0);
    cLead = std::exchange(other.cLead, 0);
    cSize = std::exchange(other.cSize, 0);
    cReleased = std::exchange(other.cReleased, 0);
    cFromFile = std::exchange(other.cFromFile, false);
    cHeap = std::move(other.cHeap);
  }
  return *this;
}

FileBytes::~FileBytes() { unmap(); }

FileBytes FileBytes::read(std::FILE* file, std::int64_t offset, Paging paging) {
  if (offset < 0) return {};
  const int descriptor = fileno(file);
  struct stat info {};
  const bool regular = descriptor >= 0 && fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
  std::int64_t length = info.st_size;
  if (!regular) {
    // Not a regular file (or a memory stream): ask the stream itself.
    if (fseeko(file, 0, SEEK_END) != 0) return {};
    length = ftello(file);
  }
  if (length <= offset) return {};
  const std::uint64_t size = static_cast<std::uint64_t>(length - offset);
  if (size > SIZE_MAX / 2) return {};
  if (regular && size < kSmallFileBytes) {
    FileBytes small = readSmallFile(descriptor, static_cast<std::uint64_t>(offset), static_cast<std::size_t>(size));
    if (small.cMapping != nullptr) return small;
  }
  if (regular) {
    FileBytes mapped =
        mapFile(descriptor, static_cast<std::uint64_t>(offset), static_cast<std::size_t>(size), paging);
    if (mapped.cMapping != nullptr) return mapped;
  }
  return readFile(file, static_cast<std::uint64_t>(offset), static_cast<std::size_t>(size));
}

// The whole tail of the file is used, so its pages are brought in with the
// mapping at once rather than one fault at a time, unless the caller keeps
// only a few of them at a time.
FileBytes FileBytes::mapFile(int descriptor, std::uint64_t offset, std::size_t size, Paging paging) {
  const std::size_t lead = static_cast<std::size_t>(offset % pageSize());
  const std::size_t mapped = roundUpToPage(lead + size);
  const int populate = paging == Paging::atOnce ? MAP_POPULATE : 0;
  void* memory =
      mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE | populate, descriptor, static_cast<off_t>(offset - lead));
  if (memory == MAP_FAILED) return {};
  return FileBytes(static_cast<std::uint8_t*>(memory), mapped, lead, size, true);
}

// One read into an anonymous mapping of our own, whose pages can be handed
// back like those of a file's mapping.
FileBytes FileBytes::readFile(std::FILE* file, std::uint64_t offset, std::size_t size) {
  const std::size_t mapped = roundUpToPage(size);
  void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return {};
  FileBytes bytes(static_cast<std::uint8_t*>(memory), mapped, 0, size, false);
  if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0 || std::fread(memory, 1, size, file) != size) {
    return {};
  }
  return bytes;
}

// Read from the descriptor by position, past the stream's buffer: the
// stream is not read through afterwards.
FileBytes FileBytes::readSmallFile(int descriptor, std::uint64_t offset, std::size_t size) {
  auto heap = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  for (std::size_t done = 0; done < size;) {
    const ssize_t got = pread(descriptor, heap.get() + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {};
    done += static_cast<std::size_t>(got);
  }
  FileBytes bytes(heap.get(), 0, 0, size, false);
  bytes.cHeap = std::move(heap);
  return bytes;
}

// When a page of a file's mapping is touched, the system also maps pages
// around it that the file cache holds: a block of 64 KiB by default, a whole
// cached block of the file (up to a large page, 2 MiB) on some systems.
constexpr std::size_t kFaultAroundBytes = std::size_t{64} << 10;
constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;

// Handed back a block at a time: each call to the system costs more than a
// page is worth.
void FileBytes::release(std::size_t position) {
  if (cHeap) return;
  const std::size_t end = (cLead + std::min(position, cSize)) / pageSize() * pageSize();
  if (end < cReleased + kFaultAroundBytes) return;
  madvise(cMapping + cReleased, end - cReleased, MADV_DONTNEED);
  cReleased = end;
}

// The pages mapped with the range's own go back with them.
void FileBytes::handBack(std::size_t begin, std::size_t end) const {
  end = std::min(end, cSize);
  if (!cFromFile || begin >= end) return;
  const std::size_t first = (cLead + begin) / pageSize() * pageSize();
  const std::size_t from = first > kLargePageBytes ? first - kLargePageBytes : 0;
  const std::size_t to = std::min(cMapped, roundUpToPage(cLead + end) + kLargePageBytes);
  madvise(cMapping + from, to - from, MADV_DONTNEED);
}

void FileBytes::unmap() {
  if (cHeap) {
    cHeap.reset();
  } else if (cMapping != nullptr) {
    munmap(cMapping, cMapped);
  }
  cMapping = nullptr;
  cMapped = cLead = cSize = cReleased = 0;
  cFromFile = false;
}

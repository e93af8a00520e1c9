// Memory targets: the memory blocks a linker script declares (CODEPAGE,
// DATABANK, SHAREBANK, ACCESSBANK, LINEARMEM), with the ranges already given
// to sections and the holes still free.
//
// Units: addresses, sizes and alignments count locations of the block's
// memory (program words or data bytes); section lengths always count bytes.
// Bytes per location = (width bits + 7) / 8.
//
// Holding blocks: a `Memory` is a plain value (copies are deep). The linker
// keeps pointers to its blocks for the whole link (the section-to-memory map
// and `LinearMemory::cBanks`), so it must hold them in containers whose
// elements never move: std::list or std::deque, never std::vector.
//
// Overloads: `canFit` comes in two forms that differ only in the type of the
// second argument. Pass the alignment as std::uint16_t (e.g.
// `canFit (length, (unsigned short)1)`) and the start/length form with two
// std::uint32_t; an `int` literal as second argument does not compile.
//
// Misuse (a precondition broken by the caller) stops the program through an
// assertion naming the condition; these classes never report via `Message`.
#pragma once

#include "NameOrderedMap.h"
#include "TextStream.h"
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Program memory (rom) or data memory (ram).
enum MemType { rom = 0, ram = 1 };

// Activation records of one block: record (section) name to its offset from
// the block's first address, in locations.
using ActRecMap = std::map<std::string, std::uint32_t>;

// A range of locations of one block: a hole while it is free, the range of a
// section (or of a block of activation records) once allocated.
//
// Lean by design, since a large link keeps one per placed section and per
// hole: the fields every range needs sit inline, and so does the record of a
// range's only contribution (the common case); what only some ranges need (a
// name of their own, activation records, the pieces of a linear range, the
// records of a range with several contributions and their lookup index) sits
// in one optional block. A hole carries no name and no load records at all.
class Range {
 public:
  Range();
  Range(std::uint32_t start, std::uint32_t size, MemType type, std::uint16_t widthBits);
  // Copies are deep and own everything, their name included.
  Range(const Range& other);
  Range(Range&& other) noexcept;
  Range& operator=(const Range& other);
  Range& operator=(Range&& other) noexcept;
  ~Range();

  std::uint32_t getStart() const { return cStart; }
  std::uint32_t getSize() const { return cSize; }
  MemType getType() const { return static_cast<MemType>(cType); }
  // Last address; the range must not be empty.
  std::uint32_t getEnd() const;
  void setStart(std::uint32_t start) { cStart = start; }
  void setSize(std::uint32_t size) { cSize = size; }
  void setWidthBits(std::uint16_t bits) { cWidthBits = bits; }
  std::uint16_t getWidthBits() const { return cWidthBits; }

  std::uint32_t bytesPerLocation() const;
  // Locations that `length` bytes occupy (rounded up).
  std::uint32_t locs(std::uint32_t length) const;
  // Size in bytes; saturates at 0xFFFFFFFF for ranges beyond 4 GB.
  std::uint32_t sizeInBytes() const;

  bool isAllocated() const { return hasFlag(kNamed) || !getActRecs().empty(); }
  bool loadComplete() const { return hasFlag(kLoadComplete); }

  // The section's name; empty for a hole and for activation records.
  const std::string& getAllocName() const;
  // The records of the block this range belongs to (empty for a section).
  const ActRecMap& getActRecs() const;
  std::uint32_t getPc() const { return cPc; }
  bool isOverlay() const { return hasFlag(kOverlay); }
  // The contributing files in load order (a copy).
  std::list<std::string> getLoadedFiles() const;
  // The bank addresses of the pieces of a linear range (empty elsewhere).
  const std::list<std::uint32_t>& getPieceStarts() const;

  // May `length` bytes, aligned, start somewhere in this range?
  bool canFit(std::uint32_t length, std::uint16_t alignment) const;
  // May `length` bytes occupy this range from `start`?
  bool canFit(std::uint32_t start, std::uint32_t length) const;
  bool canFit(std::uint32_t, int) const = delete;  // say which form is meant

  // Turns this hole into the range of section `secName` starting at `start`;
  // the pieces before and after are appended to `leftovers`, left first.
  void allocate(const std::string& secName, std::uint32_t start, std::uint32_t length,
                std::list<Range>& leftovers, bool isOverlay);
  // The same for a block of activation records.
  void allocate(const ActRecMap& records, std::uint32_t start, std::uint32_t length,
                std::list<Range>& leftovers);

  // Records a file's contribution: relocatable form (laid end to end, or all
  // at the start for an overlay range) and absolute form.
  void load(const std::string& file, std::uint32_t length);
  void load(const std::string& file, std::uint32_t start, std::uint32_t length);
  bool isLoaded(const std::string& file) const { return findLoad(file) != nullptr; }
  std::uint32_t getLoadStart(const std::string& file, const std::string& secName) const;
  std::uint32_t getLoadSize(const std::string& file) const;
  // First address plus the record offset of `name` (0 when it is no record).
  std::uint32_t getAddress(const std::string& name) const;

  void print(TextStream& out) const;

 private:
  friend class Memory;
  friend class LinearMemory;

  // One file's contribution: its first location and its length in bytes.
  // The file's name is the one shared copy that internFile keeps, since a
  // link names each input once per section it contributes to.
  struct Load {
    const std::string* file = nullptr;
    std::uint32_t start = 0;
    std::uint32_t size = 0;
  };
  struct Extras;

  enum Flag : std::uint8_t {
    kOverlay = 1,
    kLoadComplete = 2,
    kNamed = 4,         // allocated to a section: cName is set
    kBorrowedName = 8,  // cName is the key of the Memory entry holding this range
  };
  bool hasFlag(Flag flag) const { return (cFlags & flag) != 0; }
  void setFlag(Flag flag, bool on);

  // Takes `other`'s name or hole order (see the copy and move constructors).
  void takeNameOrOrder(const Range& other);
  void forgetNameAndOrder();
  // The optional block, made on first use.
  Extras& extras();
  // Gives the range the section name `name` (none when it is empty): a copy
  // of its own, or, with `borrow`, `name` itself, which must then outlive
  // the range or be replaced before it goes (Memory::store).
  void setName(const std::string& name, bool borrow);
  // Forgets the name (and a hole's order), freeing an own copy.
  void dropName();
  // Range::allocate, with the name set as setName sets it.
  void allocateSection(const std::string& secName, bool borrowName, std::uint32_t start,
                       std::uint32_t length, std::list<Range>& leftovers, bool isOverlay);
  // getPieceStarts, to be changed (LinearMemory builds its holes' pieces).
  std::list<std::uint32_t>& pieceStarts();
  // Frees the optional block when nothing in it is used any longer.
  void trimExtras();

  // The records in load order: the inline one, or those in the optional
  // block once there are two or more.
  std::span<const Load> loads() const;
  const Load* findLoad(const std::string& file) const;
  void addLoad(const std::string& file, std::uint32_t start, std::uint32_t length);
  std::uint32_t recordOffset(const std::string& name) const;
  void shrinkTo(std::uint32_t start, std::uint32_t length, std::list<Range>& leftovers);
  // One past the last address, without 32-bit wrap.
  std::uint64_t endPlusOne() const { return std::uint64_t{cStart} + cSize; }

  std::uint32_t cStart = 0;
  std::uint32_t cSize = 0;
  std::uint32_t cPc = 0;
  std::uint16_t cWidthBits = 8;
  std::uint8_t cType = ram;
  std::uint8_t cFlags = 0;
  // A hole needs its place among holes of equal size (Memory's index), an
  // allocated range its name; no range needs both.
  union {
    std::uint64_t cOrder = 0;   // while not kNamed
    const std::string* cName;  // while kNamed: the own copy in Extras or a borrowed key
  };
  Load cLoad;  // the only contribution (file set), else empty
  std::unique_ptr<Extras> cExtras;
};

class Memory {
 public:
  // CODEPAGE, DATABANK, SHAREBANK, ACCESSBANK: one hole over the whole block.
  Memory(const std::string& name, std::uint32_t start, std::uint32_t end, MemType type,
         bool isProtected, bool isReserved, bool hasFill, const std::string& fill,
         const std::string& shadowMemory, std::uint32_t shadowOffset);
  // LINEARMEM: type ram, no fill, no shadow, and no hole at all.
  Memory(const std::string& name, std::uint32_t start, std::uint32_t end, bool isProtected,
         bool isReserved);
  Memory();
  Memory(const Memory&) = default;
  Memory& operator=(const Memory&) = default;
  // Virtual, since the class has a virtual operation and the lists of the
  // linker destroy blocks of both classes.
  virtual ~Memory() = default;

  std::string getName() const { return cName; }
  std::uint32_t getStart() const { return cStart; }
  std::uint32_t getEnd() const { return cEnd; }
  // cEnd - cStart + 1 in locations (32-bit arithmetic).
  std::uint32_t getLength() const { return cEnd - cStart + 1; }
  MemType getType() const { return cType; }
  void setType(MemType type) { cType = type; }
  bool isProtected() const { return cProtected; }
  bool isReserved() const { return cReserved; }
  bool hasFill() const { return cHasFill; }
  std::string getFill() const { return cFill; }
  std::string getShadowMemory() const { return cShadowMemory; }
  std::uint32_t getShadowOffset() const { return cShadowOffset; }

  // Allocated ranges by section name, and the holes in their current order.
  const std::map<std::string, Range>& getAllocated() const { return cAllocated.byName(); }
  const std::list<Range>& getUnallocated() const { return cUnallocated; }

  // Do the two inclusive address ranges share at least one address?
  bool overlaps(const Memory& other) const;
  // Width of every hole; allocated ranges keep theirs.
  void setWidthBits(std::uint16_t bits);

  virtual bool canFit(std::uint32_t length, std::uint16_t alignment) const;
  bool canFit(std::uint32_t start, std::uint32_t length) const;
  bool canFit(std::uint32_t, int) const = delete;  // say which form is meant

  void allocate(const std::string& secName, std::uint32_t length, bool isOverlay,
                std::uint16_t alignment);
  // Places one block of activation records of `length` bytes; every record
  // gets its own copy of the block's range, all sharing one record map.
  void allocateActRec(const ActRecMap& records, std::uint32_t length);
  void allocateAbsolute(const std::string& secName, std::uint32_t start, std::uint32_t length,
                        bool isOverlay);
  // Largest hole in bytes; 0 when there is none. Asked of every block for
  // every unnamed section, so the answer an up-to-date size index holds is
  // given without a call.
  std::uint32_t largestHole() const {
    if (!cHoleIndex.valid && cHoleIndex.walkedLargest) return *cHoleIndex.walkedLargest;
    if (!cHoleIndex.valid || cHoleIndex.tail != 0) return largestHoleByWalk();
    return cHoleIndex.bySize.empty() ? 0 : cHoleIndex.bySize.rbegin()->first.first;
  }

  // Calls back once per hole (only for a block with FILL).
  using HoleCallback = void (*)(void* userData, const std::string& name, std::uint32_t first,
                                std::uint32_t last, const std::string& fill);
  void forEachUnallocated(HoleCallback callback, void* userData) const;

  // Stable ascending sort of the holes by size in bytes.
  void sortUnallocatedBySize();

  bool isAllocated(const std::string& secName) const;
  bool isLoaded(const std::string& file, const std::string& secName) const;
  void load(const std::string& file, const std::string& secName, std::uint32_t length);
  void load(const std::string& file, const std::string& secName, std::uint32_t start,
            std::uint32_t length);
  std::uint32_t getAddress(const std::string& secName) const;
  std::uint32_t getSize(const std::string& secName) const;
  std::uint32_t getLoadStart(const std::string& file, const std::string& secName) const;
  // Length in bytes of one file's contribution to a section (a length, not
  // an end address).
  std::uint32_t getLoadSize(const std::string& file, const std::string& secName) const;
  bool loadComplete() const;

  // Rows of the error map's memory table; `header` asks for the column titles.
  void printAllocations(TextStream& out, bool header) const;
  // Debug dump of the whole block.
  void print(TextStream& out) const;

 protected:
  friend class LinearMemory;

  // The holes in size order, so that a placement finds its hole without
  // rescanning the list. It mirrors the list exactly: after a sort the list
  // is in index order; holes appended since then form a tail that the next
  // sort merges in. A copy starts invalid (its iterators would point into
  // the other block); an invalid index is rebuilt by the next sort.
  struct HoleIndex {
    using Key = std::pair<std::uint32_t, std::uint64_t>;  // size in bytes, order
    std::map<Key, std::list<Range>::iterator> bySize;
    // The holes of bySize that start at an even address: at alignment 2 a
    // hole of exactly the section's length fits only when it is one of them.
    std::map<Key, std::list<Range>::iterator> evenBySize;
    std::size_t tail = 0;  // trailing holes not yet in bySize
    std::uint64_t nextOrder = 0;
    bool valid = false;
    // Before the first placement (no index yet) the holes change only
    // through holesChanged(): the largest, once walked, is kept until then.
    // Most blocks of a large script are never placed in.
    mutable std::optional<std::uint32_t> walkedLargest;

    HoleIndex() = default;
    HoleIndex(const HoleIndex&) {}
    HoleIndex& operator=(const HoleIndex&) {
      invalidate();
      return *this;
    }
    void insert(std::list<Range>::iterator hole, std::uint32_t size);
    void erase(const Range& hole);
    void invalidate() {
      bySize.clear();
      evenBySize.clear();
      tail = 0;
      valid = false;
      walkedLargest.reset();
    }
  };

  // The largest hole, from the index as far as it goes and from the holes
  // behind it.
  std::uint32_t largestHoleByWalk() const;
  // Tells the index that holes were changed behind its back.
  void holesChanged() { cHoleIndex.invalidate(); }
  std::list<Range>::iterator tailBegin();
  std::list<Range>::const_iterator tailBegin() const;
  // The first hole in size order that can take `length` bytes at the
  // alignment; end() when none. Looks at the sorted holes only (the index
  // must be valid).
  std::list<Range>::iterator findSorted(std::uint32_t length, std::uint16_t alignment) const;
  void eraseHole(std::list<Range>::iterator hole);
  void appendHoles(std::list<Range>& leftovers);
  // Stores `range` under `secName`, replacing what was there. A section's
  // range (named `secName`) takes its name from that key rather than keep a
  // copy.
  Range& store(const std::string& secName, Range range);
  // Stores `range` under `secName`, removes the used hole (when there is
  // one) and appends the leftovers as holes.
  void takeHole(std::list<Range>::iterator hole, const std::string& secName, Range range,
                std::list<Range>& leftovers);
  // The record of `file`'s contribution to `secName`, and the section's range.
  const Range::Load& loadOf(const std::string& file, const std::string& secName,
                            const Range*& range) const;
  // A zero-length range when the block has no hole left to attach it to.
  Range emptyRangeAt(std::uint32_t start) const;

  std::string cName;
  MemType cType = ram;
  bool cProtected = false;
  bool cReserved = false;
  bool cHasFill = false;
  std::string cFill;
  std::uint32_t cStart = 0;
  std::string cShadowMemory;
  std::uint32_t cShadowOffset = 0;
  std::uint32_t cEnd = 0;
  NameOrderedMap<Range> cAllocated;
  std::list<Range> cUnallocated;
  std::uint16_t cWidthBits = 0;  // as last given to setWidthBits; 0 before
  HoleIndex cHoleIndex;
};

// A candidate block for a relocatable section and its largest hole in bytes.
using MemoryCandidate = std::pair<Memory*, std::uint32_t>;
// Smaller largest hole first; sort candidates with std::stable_sort.
bool holeSizeLess(const MemoryCandidate& a, const MemoryCandidate& b);

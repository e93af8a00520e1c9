#include "MemTarg.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <unordered_set>
#include <vector>

#include "Platform.h"
#include "StringUtil.h"
#include "TextStream.h"

// For conditions whose printed text is the plain form while the test itself is
// made without 32-bit wrap-around.
#define MEM_CHECK(condition, text) \
  ((condition) ? static_cast<void>(0) : ::platform::checkFailed(text, __FILE__, __LINE__))

namespace {

constexpr std::uint32_t kMax32 = std::numeric_limits<std::uint32_t>::max();

std::uint32_t saturate32(std::uint64_t value) {
  return value > kMax32 ? kMax32 : static_cast<std::uint32_t>(value);
}

// An alignment of 0 would divide by zero; it means "no alignment".
std::uint16_t effectiveAlignment(std::uint16_t alignment) { return alignment == 0 ? 1 : alignment; }

const char* typeName(MemType type) { return type == rom ? "rom" : "ram"; }

// Hole covering first..last; a block spanning all 2^32 addresses keeps its
// last address out, since a size of 2^32 locations has no 32-bit form.
std::uint32_t holeSize(std::uint32_t first, std::uint32_t last) {
  const std::uint32_t size = last - first + 1;
  return size == 0 ? kMax32 : size;
}

// Load records are found by a scan up to this many; beyond it, through an
// index, since a section shared by thousands of inputs is looked up once per
// relocation.
constexpr std::size_t kLoadScanLimit = 8;

// The one copy of a file name that every load record of the file refers to.
// Names are never dropped: a link has one per input, and a record may be
// copied into any range or block for as long as the program runs.
const std::string* internFile(const std::string& file) {
  static std::unordered_set<std::string> names;
  auto known = names.find(file);
  if (known == names.end()) known = names.insert(file).first;
  return &*known;
}

}  // namespace

// ---------------------------------------------------------------------------
// Range

// What only some ranges need.
struct Range::Extras {
  std::string ownName;                       // the name of a named range not held by a Memory
  // Shared by the ranges of all records of one block, and never changed once
  // set, so a copy of a range still behaves as a deep copy; a map per record
  // would make a block of n records cost n * n.
  std::shared_ptr<const ActRecMap> actRecs;
  std::list<std::uint32_t> pieceStarts;      // a linear range's pieces, in bank addresses
  // The records of a range with two or more loads, in load order (a range
  // with one keeps it inline).
  std::vector<Load> loads;
  // Open addressing over positions in loads (kNoLoad when free): the index
  // of a range with more than kLoadScanLimit loads; its size is a power of
  // two at least twice the number of loads.
  std::vector<std::uint32_t> loadIndex;

  static constexpr std::uint32_t kNoLoad = std::numeric_limits<std::uint32_t>::max();

  bool unused() const {
    return ownName.empty() && !actRecs && pieceStarts.empty() && loads.empty() &&
           loadIndex.empty();
  }
  static std::size_t slotOf(const std::string& file, std::size_t slots) {
    return std::hash<std::string>{}(file) & (slots - 1);
  }
  void indexLoad(std::uint32_t position) {
    std::size_t slot = slotOf(*loads[position].file, loadIndex.size());
    while (loadIndex[slot] != kNoLoad) slot = (slot + 1) & (loadIndex.size() - 1);
    loadIndex[slot] = position;
  }
  void reindex(std::size_t slots) {
    loadIndex.assign(slots, kNoLoad);
    for (std::size_t position = 0; position < loads.size(); ++position) {
      indexLoad(static_cast<std::uint32_t>(position));
    }
  }
  const Load* findIndexed(const std::string& file) const {
    for (std::size_t slot = slotOf(file, loadIndex.size());; slot = (slot + 1) & (loadIndex.size() - 1)) {
      const std::uint32_t position = loadIndex[slot];
      if (position == kNoLoad) return nullptr;
      if (*loads[position].file == file) return &loads[position];
    }
  }
};

// A record is a pointer and two 32-bit values, so the inline one keeps a
// range at 48 bytes, less than the vector of records it replaces.
static_assert(sizeof(void*) != 8 || sizeof(Range) <= 48);

Range::Range() = default;

Range::Range(std::uint32_t start, std::uint32_t size, MemType type, std::uint16_t widthBits)
    : cStart(start),
      cSize(size),
      cPc(start),
      cWidthBits(widthBits),
      cType(static_cast<std::uint8_t>(type)) {}

Range::Range(const Range& other)
    : cStart(other.cStart),
      cSize(other.cSize),
      cPc(other.cPc),
      cWidthBits(other.cWidthBits),
      cType(other.cType),
      cFlags(other.cFlags & (kOverlay | kLoadComplete)),
      cLoad(other.cLoad),
      cExtras(other.cExtras ? std::make_unique<Extras>(*other.cExtras) : nullptr) {
  takeNameOrOrder(other);
}

Range::Range(Range&& other) noexcept
    : cStart(other.cStart),
      cSize(other.cSize),
      cPc(other.cPc),
      cWidthBits(other.cWidthBits),
      cType(other.cType),
      cFlags(other.cFlags & (kOverlay | kLoadComplete)),
      cLoad(std::exchange(other.cLoad, {})),
      cExtras(std::move(other.cExtras)) {
  takeNameOrOrder(other);
  other.forgetNameAndOrder();
}

Range& Range::operator=(const Range& other) {
  if (this != &other) *this = Range(other);
  return *this;
}

Range& Range::operator=(Range&& other) noexcept {
  if (this == &other) return *this;
  cStart = other.cStart;
  cSize = other.cSize;
  cPc = other.cPc;
  cWidthBits = other.cWidthBits;
  cType = other.cType;
  cFlags = other.cFlags & (kOverlay | kLoadComplete);
  cLoad = std::exchange(other.cLoad, {});
  cExtras = std::move(other.cExtras);
  takeNameOrOrder(other);
  other.forgetNameAndOrder();
  return *this;
}

// The optional block has already been copied or moved here: an own name is
// in it; a borrowed one is copied into it, so that the range still has its
// name once out of its Memory entry.
void Range::takeNameOrOrder(const Range& other) {
  if (!other.hasFlag(kNamed)) {
    cOrder = other.cOrder;
  } else if (other.hasFlag(kBorrowedName)) {
    setName(*other.cName, false);
  } else {
    cName = &cExtras->ownName;
    setFlag(kNamed, true);
  }
}

void Range::forgetNameAndOrder() {
  setFlag(kNamed, false);
  setFlag(kBorrowedName, false);
  cOrder = 0;
}

Range::~Range() = default;

void Range::setFlag(Flag flag, bool on) {
  if (on) {
    cFlags |= flag;
  } else {
    cFlags &= static_cast<std::uint8_t>(~flag);
  }
}

Range::Extras& Range::extras() {
  if (!cExtras) cExtras = std::make_unique<Extras>();
  return *cExtras;
}

void Range::trimExtras() {
  if (cExtras && cExtras->unused()) cExtras.reset();
}

void Range::setName(const std::string& name, bool borrow) {
  if (name.empty()) return;
  dropName();
  if (borrow) {
    cName = &name;
  } else {
    Extras& own = extras();
    own.ownName = name;
    cName = &own.ownName;
  }
  setFlag(kNamed, true);
  setFlag(kBorrowedName, borrow);
}

void Range::dropName() {
  if (hasFlag(kNamed) && !hasFlag(kBorrowedName)) {
    std::string().swap(cExtras->ownName);
    trimExtras();
  }
  forgetNameAndOrder();
}

const std::string& Range::getAllocName() const {
  static const std::string kNone;
  return hasFlag(kNamed) ? *cName : kNone;
}

const std::list<std::uint32_t>& Range::getPieceStarts() const {
  static const std::list<std::uint32_t> kNone;
  return cExtras ? cExtras->pieceStarts : kNone;
}

std::list<std::uint32_t>& Range::pieceStarts() { return extras().pieceStarts; }

std::list<std::string> Range::getLoadedFiles() const {
  std::list<std::string> files;
  for (const Load& load : loads()) files.push_back(*load.file);
  return files;
}

std::uint32_t Range::getEnd() const {
  VV_ASSERT(cSize > 0);
  return cStart + cSize - 1;
}

std::uint32_t Range::bytesPerLocation() const {
  VV_ASSERT(cWidthBits);
  return (cWidthBits + 7u) / 8u;
}

std::uint32_t Range::locs(std::uint32_t length) const {
  const std::uint32_t perLocation = bytesPerLocation();
  return length / perLocation + (length % perLocation != 0 ? 1 : 0);
}

std::uint32_t Range::sizeInBytes() const {
  return saturate32(std::uint64_t{bytesPerLocation()} * cSize);
}

bool Range::canFit(std::uint32_t length, std::uint16_t alignment) const {
  std::uint64_t capacity = std::uint64_t{cSize} * bytesPerLocation();
  if (length == 0) return true;
  if (capacity == 0) return false;
  alignment = effectiveAlignment(alignment);
  const std::uint32_t remainder = cStart % alignment;
  if (remainder != 0) {
    // The locations skipped to reach the first aligned start, in bytes.
    const std::uint64_t skipped = std::uint64_t{alignment - remainder} * bytesPerLocation();
    if (skipped >= capacity) return false;
    capacity -= skipped;
  }
  return length <= capacity;
}

bool Range::canFit(std::uint32_t start, std::uint32_t length) const {
  const std::uint32_t n = locs(length);
  if (length == 0) return true;
  if (cSize == 0) return false;
  if (start < cStart) return false;
  return std::uint64_t{start} + n <= endPlusOne();
}

// Narrows the hole to the placed locations; what is left before and after
// them goes to `leftovers`. A zero-length placement keeps an empty range at
// `start` and hands the whole hole on.
void Range::shrinkTo(std::uint32_t start, std::uint32_t length, std::list<Range>& leftovers) {
  const MemType type = getType();
  if (length == 0) {
    leftovers.emplace_back(cStart, cSize, type, cWidthBits);
    cSize = 0;
    cStart = cPc = start;
    return;
  }
  const std::uint32_t n = locs(length);
  const std::uint32_t oldStart = cStart;
  const std::uint32_t oldLast = getEnd();
  const std::uint32_t last = start + n - 1;
  if (start != oldStart) leftovers.emplace_back(oldStart, start - oldStart, type, cWidthBits);
  if (last != oldLast) leftovers.emplace_back(last + 1, oldLast - last, type, cWidthBits);
  cStart = cPc = start;
  cSize = n;
}

void Range::allocate(const std::string& secName, std::uint32_t start, std::uint32_t length,
                     std::list<Range>& leftovers, bool isOverlay) {
  allocateSection(secName, false, start, length, leftovers, isOverlay);
}

void Range::allocateSection(const std::string& secName, bool borrowName, std::uint32_t start,
                            std::uint32_t length, std::list<Range>& leftovers, bool isOverlay) {
  VV_ASSERT(!isAllocated ());
  VV_ASSERT(canFit (start, length));
  setName(secName, borrowName);
  setFlag(kOverlay, isOverlay);
  shrinkTo(start, length, leftovers);
}

void Range::allocate(const ActRecMap& records, std::uint32_t start, std::uint32_t length,
                     std::list<Range>& leftovers) {
  VV_ASSERT(!isAllocated ());
  VV_ASSERT(canFit (start, length));
  extras().actRecs = std::make_shared<const ActRecMap>(records);
  shrinkTo(start, length, leftovers);
}

std::span<const Range::Load> Range::loads() const {
  if (cLoad.file != nullptr) return {&cLoad, 1};
  if (cExtras) return cExtras->loads;
  return {};
}

const Range::Load* Range::findLoad(const std::string& file) const {
  if (cExtras && !cExtras->loadIndex.empty()) return cExtras->findIndexed(file);
  for (const Load& load : loads()) {
    if (*load.file == file) return &load;
  }
  return nullptr;
}

// The first record stays inline; the second moves both to the optional block.
void Range::addLoad(const std::string& file, std::uint32_t start, std::uint32_t length) {
  const Load load{internFile(file), start, length};
  if (loads().empty()) {
    cLoad = load;
    return;
  }
  Extras& own = extras();
  if (cLoad.file != nullptr) {
    own.loads = {std::exchange(cLoad, {}), load};
  } else {
    own.loads.push_back(load);
  }
  const std::size_t count = own.loads.size();
  if (count <= kLoadScanLimit) return;
  if (2 * count > own.loadIndex.size()) {
    own.reindex(std::max<std::size_t>(4 * kLoadScanLimit, 2 * own.loadIndex.size()));
  } else {
    own.indexLoad(static_cast<std::uint32_t>(count - 1));
  }
}

void Range::load(const std::string& file, std::uint32_t length) {
  VV_ASSERT(isAllocated ());
  VV_ASSERT(!isLoaded (file));
  if (length > 0) VV_ASSERT(!loadComplete ());
  addLoad(file, cPc, length);
  if (cSize == 0) {
    if (!isOverlay()) setFlag(kLoadComplete, true);
    return;
  }
  const std::uint64_t newPc = std::uint64_t{cPc} + locs(length);
  MEM_CHECK(newPc <= endPlusOne(), "newPc <= (getEnd () + 1)");
  if (!isOverlay()) {
    cPc = static_cast<std::uint32_t>(newPc);  // wraps only for a range ending at 0xFFFFFFFF
    if (newPc >= endPlusOne()) setFlag(kLoadComplete, true);
  }
}

void Range::load(const std::string& file, std::uint32_t start, std::uint32_t length) {
  VV_ASSERT(isAllocated ());
  VV_ASSERT(!isLoaded (file));
  VV_ASSERT(!loadComplete ());
  VV_ASSERT(start == cStart);
  if (!isOverlay()) VV_ASSERT(locs (length) == cSize);
  addLoad(file, cStart, length);
  if (!isOverlay()) {
    setFlag(kLoadComplete, true);
    if (cSize != 0) cPc = cStart + cSize;
  }
}

const ActRecMap& Range::getActRecs() const {
  static const ActRecMap kNone;
  return cExtras && cExtras->actRecs ? *cExtras->actRecs : kNone;
}

std::uint32_t Range::recordOffset(const std::string& name) const {
  if (!cExtras || !cExtras->actRecs) return 0;
  const ActRecMap& records = *cExtras->actRecs;
  const auto record = records.find(name);
  return record == records.end() ? 0 : record->second;
}

std::uint32_t Range::getLoadStart(const std::string& file, const std::string& secName) const {
  const Load* load = findLoad(file);
  MEM_CHECK(load != nullptr, "isLoaded (file)");
  return load->start + recordOffset(secName);
}

std::uint32_t Range::getLoadSize(const std::string& file) const {
  const Load* load = findLoad(file);
  MEM_CHECK(load != nullptr, "isLoaded (file)");
  return load->size;
}

std::uint32_t Range::getAddress(const std::string& name) const { return cStart + recordOffset(name); }

void Range::print(TextStream& out) const {
  if (hasFlag(kNamed)) {
    out << "Range:   allocName=" << *cName << " start=" << toHexString(cStart, 4)
        << " size=" << toHexString(sizeInBytes(), 4);
  } else {
    out << "Range:    actRecs=";
    const char* separator = "";
    for (const auto& record : getActRecs()) {
      out << separator << record.first;
      separator = ", ";
    }
  }
  if (cSize != 0) out << " end=" << toHexString(getEnd(), 4);
  out << " pc=" << toHexString(cPc, 4) << " type=" << typeName(getType())
      << " isOverlay=" << (isOverlay() ? 1 : 0) << endLine;
  for (const Load& load : loads()) {
    out << std::string(20, ' ') << "Loaded Section: file=" << *load.file
        << " start=" << toHexString(load.start, 4) << " size=" << toHexString(load.size, 4);
    if (cSize != 0 && load.size != 0) out << " end=" << toHexString(load.start + locs(load.size) - 1, 4);
    out << endLine;
  }
}

// ---------------------------------------------------------------------------
// Memory

Memory::Memory(const std::string& name, std::uint32_t start, std::uint32_t end, MemType type,
               bool isProtected, bool isReserved, bool hasFill, const std::string& fill,
               const std::string& shadowMemory, std::uint32_t shadowOffset)
    : cName(name),
      cType(type),
      cProtected(isProtected),
      cReserved(isReserved),
      cHasFill(hasFill),
      cFill(fill),
      cStart(start),
      cShadowMemory(shadowMemory),
      cShadowOffset(shadowOffset),
      cEnd(end) {
  cUnallocated.emplace_back(start, holeSize(start, end), type, 0);
}

Memory::Memory(const std::string& name, std::uint32_t start, std::uint32_t end, bool isProtected,
               bool isReserved)
    : cName(name), cType(ram), cProtected(isProtected), cReserved(isReserved), cStart(start), cEnd(end) {}

Memory::Memory() { cUnallocated.emplace_back(0, 1, ram, 0); }

bool Memory::overlaps(const Memory& other) const {
  return std::max(cStart, other.cStart) <= std::min(cEnd, other.cEnd);
}

void Memory::setWidthBits(std::uint16_t bits) {
  cWidthBits = bits;
  for (Range& hole : cUnallocated) hole.setWidthBits(bits);
  holesChanged();  // sizes in bytes have changed
}

std::list<Range>::iterator Memory::tailBegin() {
  return std::prev(cUnallocated.end(), static_cast<std::ptrdiff_t>(cHoleIndex.tail));
}

std::list<Range>::const_iterator Memory::tailBegin() const {
  return std::prev(cUnallocated.end(), static_cast<std::ptrdiff_t>(cHoleIndex.tail));
}

bool Memory::canFit(std::uint32_t length, std::uint16_t alignment) const {
  if (length == 0) return true;
  const auto fits = [&](const Range& hole) { return hole.canFit(length, alignment); };
  if (!cHoleIndex.valid) return std::any_of(cUnallocated.begin(), cUnallocated.end(), fits);
  return findSorted(length, alignment) != cUnallocated.end() ||
         std::any_of(tailBegin(), cUnallocated.end(), fits);
}

bool Memory::canFit(std::uint32_t start, std::uint32_t length) const {
  if (length == 0) return true;
  return std::any_of(cUnallocated.begin(), cUnallocated.end(),
                     [&](const Range& hole) { return hole.canFit(start, length); });
}

// Stable: holes of equal size keep their order. With a valid index only the
// holes appended since the last sort move, each to just after the holes of
// its own size, which is where a full stable sort would put it.
void Memory::sortUnallocatedBySize() {
  HoleIndex& index = cHoleIndex;
  if (!index.valid) {
    cUnallocated.sort(
        [](const Range& a, const Range& b) { return a.sizeInBytes() < b.sizeInBytes(); });
    index.invalidate();
    for (auto hole = cUnallocated.begin(); hole != cUnallocated.end(); ++hole) {
      index.insert(hole, hole->sizeInBytes());
    }
    index.valid = true;
    return;
  }
  auto hole = tailBegin();
  while (hole != cUnallocated.end()) {
    const auto next = std::next(hole);
    const std::uint32_t size = hole->sizeInBytes();
    const auto larger = index.bySize.upper_bound({size, std::numeric_limits<std::uint64_t>::max()});
    if (larger != index.bySize.end()) cUnallocated.splice(larger->second, cUnallocated, hole);
    index.insert(hole, size);
    hole = next;
  }
  index.tail = 0;
}

void Memory::HoleIndex::insert(std::list<Range>::iterator hole, std::uint32_t size) {
  hole->cOrder = nextOrder++;
  const Key key{size, hole->cOrder};
  bySize.emplace_hint(bySize.end(), key, hole);
  if (hole->cStart % 2 == 0) evenBySize.emplace_hint(evenBySize.end(), key, hole);
}

void Memory::HoleIndex::erase(const Range& hole) {
  const Key key{hole.sizeInBytes(), hole.cOrder};
  bySize.erase(key);
  evenBySize.erase(key);
}

// At alignment 2 a hole of exactly `length` bytes fits only from an even
// start, and a larger one (nearly) always fits: look the first up in the
// even-start index and scan only from the larger sizes, instead of walking
// every hole of the section's size.
std::list<Range>::iterator Memory::findSorted(std::uint32_t length,
                                              std::uint16_t alignment) const {
  const auto& bySize = cHoleIndex.bySize;
  const auto none = const_cast<std::list<Range>&>(cUnallocated).end();
  alignment = effectiveAlignment(alignment);
  auto from = bySize.lower_bound({length, 0});
  if (alignment == 2 && length > 0) {
    const auto& even = cHoleIndex.evenBySize;
    const auto exact = even.lower_bound({length, 0});
    if (exact != even.end() && exact->first.first == length) return exact->second;
    if (length == std::numeric_limits<std::uint32_t>::max()) return none;
    from = bySize.lower_bound({length + 1, 0});
  }
  for (auto entry = from; entry != bySize.end(); ++entry) {
    if (entry->second->canFit(length, alignment)) return entry->second;
  }
  return none;
}

void Memory::eraseHole(std::list<Range>::iterator hole) {
  cHoleIndex.walkedLargest.reset();
  if (cHoleIndex.valid) {
    if (cHoleIndex.tail == 0) {
      cHoleIndex.erase(*hole);
    } else {
      holesChanged();
    }
  }
  cUnallocated.erase(hole);
}

void Memory::appendHoles(std::list<Range>& leftovers) {
  cHoleIndex.walkedLargest.reset();
  if (cHoleIndex.valid) cHoleIndex.tail += leftovers.size();
  cUnallocated.splice(cUnallocated.end(), leftovers);
}

Range& Memory::store(const std::string& secName, Range range) {
  const bool named = range.hasFlag(Range::kNamed);
  range.dropName();  // a borrowed name need not be copied by the move
  const auto entry = cAllocated.insertOrAssign(secName, std::move(range));
  if (named) entry->second.setName(entry->first, true);
  return entry->second;
}

void Memory::takeHole(std::list<Range>::iterator hole, const std::string& secName, Range range,
                      std::list<Range>& leftovers) {
  if (hole != cUnallocated.end()) eraseHole(hole);
  store(secName, std::move(range));
  appendHoles(leftovers);
}

Range Memory::emptyRangeAt(std::uint32_t start) const {
  return Range(start, 0, cType, cWidthBits != 0 ? cWidthBits : 8);
}

void Memory::allocate(const std::string& secName, std::uint32_t length, bool isOverlay,
                      std::uint16_t alignment) {
  VV_ASSERT(!isAllocated (secName));
  VV_ASSERT(canFit (length, alignment));
  alignment = effectiveAlignment(alignment);
  std::list<Range> leftovers;
  if (length == 0 && cUnallocated.empty()) {
    // A zero-length section in a full block takes no space: give it an empty
    // range at the block's start rather than fail.
    Range range = emptyRangeAt(cStart);
    range.setName(secName, true);
    range.setFlag(Range::kOverlay, isOverlay);
    takeHole(cUnallocated.end(), secName, std::move(range), leftovers);
    return;
  }
  sortUnallocatedBySize();
  const auto hole = findSorted(length, alignment);
  const bool found = hole != cUnallocated.end();
  VV_ASSERT(found);
  const std::uint32_t remainder = hole->cStart % alignment;
  const std::uint32_t start = remainder == 0 ? hole->cStart : hole->cStart + (alignment - remainder);
  Range range = *hole;
  range.allocateSection(secName, true, start, length, leftovers, isOverlay);
  takeHole(hole, secName, std::move(range), leftovers);
}

void Memory::allocateActRec(const ActRecMap& records, std::uint32_t length) {
  VV_ASSERT(canFit (length, (unsigned short)1));
  std::list<Range> leftovers;
  Range range;
  if (length == 0 && cUnallocated.empty()) {
    range = emptyRangeAt(cStart);
    range.extras().actRecs = std::make_shared<const ActRecMap>(records);
  } else {
    sortUnallocatedBySize();
    const auto hole = findSorted(length, 1);
    const bool found = hole != cUnallocated.end();
    VV_ASSERT(found);
    range = *hole;
    range.allocate(records, hole->cStart, length, leftovers);
    eraseHole(hole);
  }
  for (const auto& record : records) cAllocated[record.first] = range;
  appendHoles(leftovers);
}

void Memory::allocateAbsolute(const std::string& secName, std::uint32_t start, std::uint32_t length,
                              bool isOverlay) {
  VV_ASSERT(!isAllocated (secName));
  VV_ASSERT(canFit (start, length));
  std::list<Range> leftovers;
  if (length == 0 && cUnallocated.empty()) {
    Range range = emptyRangeAt(start);
    range.setName(secName, true);
    range.setFlag(Range::kOverlay, isOverlay);
    takeHole(cUnallocated.end(), secName, std::move(range), leftovers);
    return;
  }
  sortUnallocatedBySize();
  const auto hole = std::find_if(cUnallocated.begin(), cUnallocated.end(),
                                 [&](const Range& r) { return r.canFit(start, length); });
  const bool found = hole != cUnallocated.end();
  VV_ASSERT(found);
  Range range = *hole;
  range.allocateSection(secName, true, start, length, leftovers, isOverlay);
  takeHole(hole, secName, std::move(range), leftovers);
}

std::uint32_t Memory::largestHoleByWalk() const {
  std::uint32_t largest = 0;
  auto from = cUnallocated.begin();
  if (cHoleIndex.valid) {
    if (!cHoleIndex.bySize.empty()) largest = cHoleIndex.bySize.rbegin()->first.first;
    from = tailBegin();
  }
  for (auto hole = from; hole != cUnallocated.end(); ++hole) {
    largest = std::max(largest, hole->sizeInBytes());
  }
  if (!cHoleIndex.valid) cHoleIndex.walkedLargest = largest;
  return largest;
}

void Memory::forEachUnallocated(HoleCallback callback, void* userData) const {
  if (!cHasFill) return;
  for (const Range& hole : cUnallocated) {
    callback(userData, cName, hole.getStart(), hole.getEnd(), cFill);
  }
}

bool Memory::isAllocated(const std::string& secName) const {
  const Range* range = cAllocated.find(secName);
  return range != nullptr && range->isAllocated();
}

bool Memory::isLoaded(const std::string& file, const std::string& secName) const {
  const Range* range = cAllocated.find(secName);
  return range != nullptr && range->isLoaded(file);
}

void Memory::load(const std::string& file, const std::string& secName, std::uint32_t length) {
  VV_ASSERT(isAllocated (secName));
  VV_ASSERT(!isLoaded (file, secName));
  cAllocated.at(secName).load(file, length);
}

void Memory::load(const std::string& file, const std::string& secName, std::uint32_t start,
                  std::uint32_t length) {
  VV_ASSERT(isAllocated (secName));
  VV_ASSERT(!isLoaded (file, secName));
  cAllocated.at(secName).load(file, start, length);
}

std::uint32_t Memory::getAddress(const std::string& secName) const {
  VV_ASSERT(isAllocated (secName));
  return cAllocated.at(secName).getAddress(secName);
}

std::uint32_t Memory::getSize(const std::string& secName) const {
  VV_ASSERT(isAllocated (secName));
  return cAllocated.at(secName).sizeInBytes();
}

// One look-up of the section and one of the file, since the relocations ask
// for every load start.
const Range::Load& Memory::loadOf(const std::string& file, const std::string& secName,
                                  const Range*& range) const {
  const Range* entry = cAllocated.find(secName);
  const Range::Load* load = entry == nullptr ? nullptr : entry->findLoad(file);
  MEM_CHECK(load != nullptr, "isLoaded (file, secName)");
  range = entry;
  return *load;
}

std::uint32_t Memory::getLoadStart(const std::string& file, const std::string& secName) const {
  const Range* range = nullptr;
  const Range::Load& load = loadOf(file, secName, range);
  return load.start + range->recordOffset(secName);
}

std::uint32_t Memory::getLoadSize(const std::string& file, const std::string& secName) const {
  const Range* range = nullptr;
  return loadOf(file, secName, range).size;
}

bool Memory::loadComplete() const {
  return std::all_of(cAllocated.begin(), cAllocated.end(),
                     [](const auto& entry) { return entry.second.loadComplete(); });
}

namespace {

// One line of the memory table: six right-aligned fields, a longer value
// written whole.
void writeTableLine(TextStream& out, const std::string& memory, const std::string& start,
                    const std::string& end, const std::string& section, const std::string& address,
                    const std::string& size) {
  const auto field = [&out](const std::string& text, std::size_t width) {
    out << rightAligned(text, width);
  };
  field(memory, 10);
  out << ' ';
  field(start, 10);
  out << ' ';
  field(end, 10);
  out << ' ';
  field(section, 20);
  out << ' ';
  field(address, 10);
  out << ' ';
  field(size, 10);
  out << '\n';
}

}  // namespace

void Memory::printAllocations(TextStream& out, bool header) const {
  std::vector<NameValue> rows;
  rows.reserve(cAllocated.size());
  for (const auto& entry : cAllocated) rows.emplace_back(entry.first, entry.second.getStart());
  // Stable, so rows sharing a start stay in name order.
  std::stable_sort(rows.begin(), rows.end(), NameValue::lessByValue);

  if (header) {
    writeTableLine(out, "Memory", "Start", "End", "Section", "Address", "Size(Bytes)");
    const std::string rule = "---------";
    writeTableLine(out, rule, rule, rule, rule, rule, rule);
  }
  const std::string start = toHexString(cStart, 2);
  const std::string end = toHexString(cEnd, 2);
  if (rows.empty()) {
    writeTableLine(out, cName, start, end, "", "", "");
  }
  bool first = true;
  for (const NameValue& row : rows) {
    const Range& range = cAllocated.at(row.cName);
    writeTableLine(out, first ? cName : "", first ? start : "", first ? end : "", row.cName,
                   toHexString(range.getStart(), 2), toHexString(range.sizeInBytes(), 2));
    first = false;
  }
  out << '\n';
}

void Memory::print(TextStream& out) const {
  const std::string indent(10, ' ');
  out << "Memory: name=" << cName << " start=" << toHexString(cStart, 4)
      << " end=" << toHexString(cEnd, 4) << " type=" << typeName(cType)
      << " protected=" << (cProtected ? 1 : 0) << " reserved=" << (cReserved ? 1 : 0)
      << " hasFill=" << (cHasFill ? 1 : 0) << " fill=" << cFill << endLine;
  out << indent << "---Allocated Ranges--- " << endLine;
  for (const auto& entry : cAllocated) {
    out << indent;
    entry.second.print(out);
  }
  out << indent << "---Unallocated Ranges--- " << endLine;
  for (const Range& hole : cUnallocated) {
    out << indent;
    hole.print(out);
  }
}

bool holeSizeLess(const MemoryCandidate& a, const MemoryCandidate& b) { return a.second < b.second; }

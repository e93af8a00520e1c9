#include "MemTarg.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

#include "Platform.h"
#include "StringUtil.h"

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

}  // namespace

// ---------------------------------------------------------------------------
// Range

Range::Range() = default;

Range::Range(std::uint32_t start, std::uint32_t size, MemType type, std::uint16_t widthBits)
    : cStart(start), cSize(size), cPc(start), cType(type), cWidthBits(widthBits) {}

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
  if (length == 0) {
    leftovers.emplace_back(cStart, cSize, cType, cWidthBits);
    cSize = 0;
    cStart = cPc = start;
    return;
  }
  const std::uint32_t n = locs(length);
  const std::uint32_t oldStart = cStart;
  const std::uint32_t oldLast = getEnd();
  const std::uint32_t last = start + n - 1;
  if (start != oldStart) leftovers.emplace_back(oldStart, start - oldStart, cType, cWidthBits);
  if (last != oldLast) leftovers.emplace_back(last + 1, oldLast - last, cType, cWidthBits);
  cStart = cPc = start;
  cSize = n;
}

void Range::allocate(const std::string& secName, std::uint32_t start, std::uint32_t length,
                     std::list<Range>& leftovers, bool isOverlay) {
  VV_ASSERT(!isAllocated ());
  VV_ASSERT(canFit (start, length));
  cAllocName = secName;
  cIsOverlay = isOverlay;
  shrinkTo(start, length, leftovers);
}

void Range::allocate(const ActRecMap& records, std::uint32_t start, std::uint32_t length,
                     std::list<Range>& leftovers) {
  VV_ASSERT(!isAllocated ());
  VV_ASSERT(canFit (start, length));
  cActRecs = std::make_shared<const ActRecMap>(records);
  shrinkTo(start, length, leftovers);
}

void Range::load(const std::string& file, std::uint32_t length) {
  VV_ASSERT(isAllocated ());
  VV_ASSERT(!isLoaded (file));
  if (length > 0) VV_ASSERT(!loadComplete ());
  cLoadedFiles.push_back(file);
  cLoadStart[file] = cPc;
  cLoadSize[file] = length;
  if (cSize == 0) {
    if (!cIsOverlay) cLoadComplete = true;
    return;
  }
  const std::uint64_t newPc = std::uint64_t{cPc} + locs(length);
  MEM_CHECK(newPc <= endPlusOne(), "newPc <= (getEnd () + 1)");
  if (!cIsOverlay) {
    cPc = static_cast<std::uint32_t>(newPc);  // wraps only for a range ending at 0xFFFFFFFF
    if (newPc >= endPlusOne()) cLoadComplete = true;
  }
}

void Range::load(const std::string& file, std::uint32_t start, std::uint32_t length) {
  VV_ASSERT(isAllocated ());
  VV_ASSERT(!isLoaded (file));
  VV_ASSERT(!loadComplete ());
  VV_ASSERT(start == cStart);
  if (!cIsOverlay) VV_ASSERT(locs (length) == cSize);
  cLoadedFiles.push_back(file);
  cLoadStart[file] = cStart;
  cLoadSize[file] = length;
  if (!cIsOverlay) {
    cLoadComplete = true;
    if (cSize != 0) cPc = cStart + cSize;
  }
}

const ActRecMap& Range::getActRecs() const {
  static const ActRecMap kNone;
  return cActRecs ? *cActRecs : kNone;
}

std::uint32_t Range::recordOffset(const std::string& name) const {
  const ActRecMap& records = getActRecs();
  const auto record = records.find(name);
  return record == records.end() ? 0 : record->second;
}

std::uint32_t Range::getLoadStart(const std::string& file, const std::string& secName) const {
  VV_ASSERT(isLoaded (file));
  return cLoadStart.at(file) + recordOffset(secName);
}

std::uint32_t Range::getLoadSize(const std::string& file) const {
  VV_ASSERT(isLoaded (file));
  return cLoadSize.at(file);
}

std::uint32_t Range::getAddress(const std::string& name) const { return cStart + recordOffset(name); }

void Range::print(std::ostream& out) const {
  if (!cAllocName.empty()) {
    out << "Range:   allocName=" << cAllocName << " start=" << toHexString(cStart, 4)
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
  out << " pc=" << toHexString(cPc, 4) << " type=" << typeName(cType)
      << " isOverlay=" << (cIsOverlay ? 1 : 0) << std::endl;
  for (const std::string& file : cLoadedFiles) {
    const std::uint32_t start = cLoadStart.at(file);
    const std::uint32_t length = cLoadSize.at(file);
    out << std::string(20, ' ') << "Loaded Section: file=" << file
        << " start=" << toHexString(start, 4) << " size=" << toHexString(length, 4);
    if (cSize != 0 && length != 0) out << " end=" << toHexString(start + locs(length) - 1, 4);
    out << std::endl;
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
  if (cHoleIndex.valid) cHoleIndex.tail += leftovers.size();
  cUnallocated.splice(cUnallocated.end(), leftovers);
}

void Memory::takeHole(std::list<Range>::iterator hole, const std::string& secName, Range range,
                      std::list<Range>& leftovers) {
  if (hole != cUnallocated.end()) eraseHole(hole);
  cAllocated[secName] = std::move(range);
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
    range.cAllocName = secName;
    range.cIsOverlay = isOverlay;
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
  range.allocate(secName, start, length, leftovers, isOverlay);
  takeHole(hole, secName, std::move(range), leftovers);
}

void Memory::allocateActRec(const ActRecMap& records, std::uint32_t length) {
  VV_ASSERT(canFit (length, (unsigned short)1));
  std::list<Range> leftovers;
  Range range;
  if (length == 0 && cUnallocated.empty()) {
    range = emptyRangeAt(cStart);
    range.cActRecs = std::make_shared<const ActRecMap>(records);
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
    range.cAllocName = secName;
    range.cIsOverlay = isOverlay;
    takeHole(cUnallocated.end(), secName, std::move(range), leftovers);
    return;
  }
  sortUnallocatedBySize();
  const auto hole = std::find_if(cUnallocated.begin(), cUnallocated.end(),
                                 [&](const Range& r) { return r.canFit(start, length); });
  const bool found = hole != cUnallocated.end();
  VV_ASSERT(found);
  Range range = *hole;
  range.allocate(secName, start, length, leftovers, isOverlay);
  takeHole(hole, secName, std::move(range), leftovers);
}

std::uint32_t Memory::largestHole() const {
  std::uint32_t largest = 0;
  auto from = cUnallocated.begin();
  if (cHoleIndex.valid) {
    if (!cHoleIndex.bySize.empty()) largest = cHoleIndex.bySize.rbegin()->first.first;
    from = tailBegin();
  }
  for (auto hole = from; hole != cUnallocated.end(); ++hole) {
    largest = std::max(largest, hole->sizeInBytes());
  }
  return largest;
}

void Memory::forEachUnallocated(HoleCallback callback, void* userData) const {
  if (!cHasFill) return;
  for (const Range& hole : cUnallocated) {
    callback(userData, cName, hole.getStart(), hole.getEnd(), cFill);
  }
}

bool Memory::isAllocated(const std::string& secName) const {
  const auto range = cAllocated.find(secName);
  return range != cAllocated.end() && range->second.isAllocated();
}

bool Memory::isLoaded(const std::string& file, const std::string& secName) const {
  const auto range = cAllocated.find(secName);
  return range != cAllocated.end() && range->second.isLoaded(file);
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

std::uint32_t Memory::getLoadStart(const std::string& file, const std::string& secName) const {
  VV_ASSERT(isLoaded (file, secName));
  return cAllocated.at(secName).getLoadStart(file, secName);
}

std::uint32_t Memory::getLoadSize(const std::string& file, const std::string& secName) const {
  VV_ASSERT(isLoaded (file, secName));
  return cAllocated.at(secName).getLoadSize(file);
}

bool Memory::loadComplete() const {
  return std::all_of(cAllocated.begin(), cAllocated.end(),
                     [](const auto& entry) { return entry.second.loadComplete(); });
}

namespace {

// One line of the memory table: six right-aligned fields, a longer value
// written whole.
void writeTableLine(std::ostream& out, const std::string& memory, const std::string& start,
                    const std::string& end, const std::string& section,
                    const std::string& address, const std::string& size) {
  const auto field = [&out](const std::string& text, std::size_t width) {
    if (text.size() < width) out << std::string(width - text.size(), ' ');
    out << text;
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

void Memory::printAllocations(std::ostream& out, bool header) const {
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

void Memory::print(std::ostream& out) const {
  const std::string indent(10, ' ');
  out << "Memory: name=" << cName << " start=" << toHexString(cStart, 4)
      << " end=" << toHexString(cEnd, 4) << " type=" << typeName(cType)
      << " protected=" << (cProtected ? 1 : 0) << " reserved=" << (cReserved ? 1 : 0)
      << " hasFill=" << (cHasFill ? 1 : 0) << " fill=" << cFill << std::endl;
  out << indent << "---Allocated Ranges--- " << std::endl;
  for (const auto& entry : cAllocated) {
    out << indent;
    entry.second.print(out);
  }
  out << indent << "---Unallocated Ranges--- " << std::endl;
  for (const Range& hole : cUnallocated) {
    out << indent;
    hole.print(out);
  }
}

bool holeSizeLess(const MemoryCandidate& a, const MemoryCandidate& b) { return a.second < b.second; }

/*
 * Keeps section entries by name in rows that are only ever appended. A name is found through an
 * open-addressing hash index of row numbers, and erasing a name only flags its row. A name-sorted
 * order of row numbers is brought up to date when a walk begins: erased rows leave the order and
 * the index, and new rows are sorted and merged in. A generation count then tells walks already
 * under way that positions have moved. Readers get default values for names without a live row,
 * while setters create the row.
 */
#include "SectionTable.h"

#include <algorithm>
#include <functional>

namespace {

std::size_t hashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }

}  // namespace

const SectionEntry* SectionTable::find(const std::string& name) const {
  const std::uint32_t row = rowNumberOf(name);
  // A row that the index still holds but that is flagged erased reads as absent.
  return row == kNoRow || cErased[row] ? nullptr : &cRows[row].second;
}

SectionEntry* SectionTable::find(const std::string& name) {
  const std::uint32_t row = rowNumberOf(name);
  return row == kNoRow || cErased[row] ? nullptr : &cRows[row].second;
}

SectionEntry& SectionTable::row(const std::string& name) {
  const std::uint32_t found = rowNumberOf(name);
  if (found != kNoRow) {
    // An erased row that the index still holds is made anew in its place.
    if (cErased[found]) {
      cErased[found] = false;
      // The revived row loses its old columns and counts as live again.
      cRows[found].second = SectionEntry{};
      ++cLiveRows;
    }
    return cRows[found].second;
  }
  // A new name takes the next row number, and the three flag vectors grow with the rows so that
  // one number indexes each of them.
  const auto number = static_cast<std::uint32_t>(cRows.size());
  cRows.emplace_back(name, SectionEntry{});
  cErased.push_back(false);
  cDropped.push_back(false);
  ++cLiveRows;
  addSlot(number);
  return cRows.back().second;
}

void SectionTable::erase(const std::string& name) {
  const std::uint32_t row = rowNumberOf(name);
  // Only the flag changes; the index and the name order keep the row until orderRows drops it.
  // Erasing an absent or already erased name does nothing.
  if (row == kNoRow || cErased[row]) return;
  cErased[row] = true;
  --cLiveRows;
}

SectionTable::const_iterator SectionTable::begin() const {
  // Ordering is done here, so the first walk after any additions pays for it; the walk records the
  // generation so that it can notice a later reorder.
  orderRows();
  const_iterator walk;
  walk.cTable = this;
  walk.cGeneration = cGeneration;
  settle(walk, 0);
  return walk;
}

SectionTable::const_iterator SectionTable::end() const {
  const_iterator walk;
  walk.cTable = this;
  return walk;
}

std::size_t SectionTable::orderPositionOf(std::string_view name) const {
  const auto at = std::lower_bound(cOrder.begin(), cOrder.end(), name,
                                   [this](std::uint32_t row, std::string_view wanted) {
                                     return cRows[row].first < wanted;
                                   });
  return static_cast<std::size_t>(at - cOrder.begin());
}

std::uint32_t SectionTable::rowNumberOf(std::string_view name) const {
  // The slot count is zero or a power of two, so masking the hash picks a slot. Slots hold row+1,
  // so 0 marks an empty slot and ends the probe, which steps forward and wraps.
  if (cSlots.empty()) return kNoRow;
  const std::size_t mask = cSlots.size() - 1;
  for (std::size_t slot = hashOf(name) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = cSlots[slot];
    if (held == 0) return kNoRow;
    if (cRows[held - 1].first == name) return held - 1;
  }
}

void SectionTable::addSlot(std::uint32_t row) {
  ++cIndexedRows;
  // The index is kept at most half full, so every probe reaches an empty slot. The first row meets
  // no slots and grows them to 16; the ninth gives 18 > 16 and doubles them to 32.
  if (2 * cIndexedRows > cSlots.size()) {
    rebuildSlots(std::max<std::size_t>(16, 2 * cSlots.size()));
  } else {
    placeSlot(row);
  }
}

void SectionTable::rebuildSlots(std::size_t size) const {
  cSlots.assign(size, 0);
  for (std::uint32_t row = 0; row < cRows.size(); ++row) {
    // Rows that are erased but not yet dropped are placed again, so row() can still revive them.
    if (!cDropped[row]) placeSlot(row);
  }
}

void SectionTable::placeSlot(std::uint32_t row) const {
  const std::size_t mask = cSlots.size() - 1;
  std::size_t slot = hashOf(cRows[row].first) & mask;
  while (cSlots[slot] != 0) slot = (slot + 1) & mask;
  cSlots[slot] = row + 1;
}

void SectionTable::orderRows() const {
  // With no rows appended since the last ordering, the order stands; rows erased since then stay
  // in it, and settle skips them.
  if (cOrderedRows == cRows.size()) return;
  const auto byName = [this](std::uint32_t a, std::uint32_t b) {
    return cRows[a].first < cRows[b].first;
  };
  const auto erased = [this](std::uint32_t row) { return static_cast<bool>(cErased[row]); };
  cOrder.erase(std::remove_if(cOrder.begin(), cOrder.end(), erased), cOrder.end());
  const std::size_t ordered = cOrder.size();
  cOrder.reserve(ordered + (cRows.size() - cOrderedRows));  // no room beyond the rows
  for (std::uint32_t row = cOrderedRows; row < cRows.size(); ++row) {
    if (!cErased[row]) cOrder.push_back(row);
  }
  dropErasedRows();
  // Only the new rows are sorted, then merged with the old sorted ones: old [a, c] plus new [d, b]
  // gives [b, d], then [a, b, c, d].
  std::sort(cOrder.begin() + static_cast<std::ptrdiff_t>(ordered), cOrder.end(), byName);
  std::inplace_merge(cOrder.begin(), cOrder.begin() + static_cast<std::ptrdiff_t>(ordered),
                     cOrder.end(), byName);
  cOrderedRows = static_cast<std::uint32_t>(cRows.size());
  ++cGeneration;
}

// An erased row leaves the name order here, and with it the name index: the
// name gets a new row when it is made again.
void SectionTable::dropErasedRows() const {
  bool dropped = false;
  for (std::uint32_t row = 0; row < cRows.size(); ++row) {
    // cDropped keeps a row from being dropped, and counted down, twice.
    if (!cErased[row] || cDropped[row]) continue;
    cDropped[row] = true;
    --cIndexedRows;
    dropped = true;
  }
  if (dropped) rebuildSlots(cSlots.size());
}

void SectionTable::settle(const_iterator& walk, std::size_t position) const {
  while (position < cOrder.size() && cErased[cOrder[position]]) ++position;
  walk.cPosition = position;
  walk.cRow = position < cOrder.size() ? cOrder[position] : kNoRow;
}

void SectionTable::advance(const_iterator& walk) const {
  std::size_t next = walk.cPosition + 1;
  if (walk.cGeneration != cGeneration) {
    // The order was made anew since the walk stood on its row: the walk
    // goes on behind the row's name.
    next = orderPositionOf(cRows[walk.cRow].first);
    if (next < cOrder.size() && cOrder[next] == walk.cRow) ++next;
    walk.cGeneration = cGeneration;
  }
  settle(walk, next);
}

// A name without a row reads as an empty row: its columns hold their defaults.
template <typename Read>
auto SectionTable::column(const std::string& name, Read read) const {
  const SectionEntry* row = find(name);
  return read(row != nullptr ? *row : SectionEntry{});
}

bool SectionTable::hasSize(const std::string& name) const {
  return column(name, [](const SectionEntry& row) { return row.hasSize; });
}

std::uint32_t SectionTable::sizeOf(const std::string& name) const {
  // A size of 0 is returned whether or not one was set; hasSize tells the two cases apart.
  return column(name, [](const SectionEntry& row) { return row.hasSize ? row.size : 0; });
}

bool SectionTable::hasType(const std::string& name) const {
  return column(name, [](const SectionEntry& row) { return row.hasType; });
}

Coff::ScnType SectionTable::typeOf(const std::string& name) const {
  return column(name, [](const SectionEntry& row) { return row.hasType ? row.type : Coff::unknown; });
}

bool SectionTable::isFromInput(const std::string& name) const {
  return column(name, [](const SectionEntry& row) { return row.fromInput; });
}

bool SectionTable::isAbsolute(const std::string& name) const {
  return column(name, [](const SectionEntry& row) { return row.absolute; });
}

bool SectionTable::isShared(const std::string& name) const {
  return column(name, [](const SectionEntry& row) { return row.shared; });
}

bool SectionTable::isOverlay(const std::string& name) const {
  return column(name, [](const SectionEntry& row) { return row.overlay; });
}

bool SectionTable::isAccess(const std::string& name) const {
  return column(name, [](const SectionEntry& row) { return row.access; });
}

Memory* SectionTable::memoryOf(const std::string& name) const {
  return column(name, [](const SectionEntry& row) { return row.memory; });
}

void SectionTable::setSize(const std::string& name, std::uint32_t size) {
  SectionEntry& entry = row(name);
  entry.hasSize = true;
  entry.size = size;
}

void SectionTable::setType(const std::string& name, Coff::ScnType type) {
  SectionEntry& entry = row(name);
  entry.hasType = true;
  entry.type = type;
}

// Static overlaying of activation records: records are taken largest first
// and put into the data bank with the largest hole, at the lowest byte offset
// of that hole's block where they meet no record of a function that can be
// active at the same time.
#include <algorithm>
#include <iterator>
#include <vector>

#include "Linker.h"
#include "PlacementSupport.h"
#include "StringUtil.h"

namespace {

std::string cannotFitMessage(const std::string& scnName, std::uint32_t size) {
  return "section '" + scnName + "' can not fit the section. " + "Section '" + scnName +
         "' length=" + toHexString(size, 4);
}

// For each function with a record, the functions with records it interferes
// with, in either direction of the interference graph.
class InterferenceIndex {
 public:
  InterferenceIndex(const std::map<std::string, CoffSymbol*>& owners,
                    const Linker::FunctionGraph& interference) {
    std::set<CoffSymbol*> withRecords;
    for (const auto& owner : owners) withRecords.insert(owner.second);
    for (CoffSymbol* function : withRecords) {
      const auto active = interference.find(function);
      if (active == interference.end()) continue;
      for (CoffSymbol* other : active->second) {
        if (withRecords.count(other) == 0) continue;
        cNeighbours[function].push_back(other);
        cNeighbours[other].push_back(function);
      }
    }
  }

  const std::vector<CoffSymbol*>& of(CoffSymbol* function) const {
    static const std::vector<CoffSymbol*> none;
    const auto found = cNeighbours.find(function);
    return found == cNeighbours.end() ? none : found->second;
  }

 private:
  std::map<CoffSymbol*, std::vector<CoffSymbol*>> cNeighbours;
};

// The block being filled in one hole: its records by offset and by function.
class ActRecBlock {
 public:
  struct Extent {
    std::uint64_t offset;
    std::uint64_t end;
  };

  // The lowest offset at which `size` bytes meet no record of the functions
  // in `neighbours`: 0 or the end of one of their records. Equal to rescanning
  // the block from its start after every conflict, since every record already
  // in the block is at least `size` bytes long.
  std::uint64_t firstFreeOffset(const std::vector<CoffSymbol*>& neighbours,
                                std::uint64_t size) const {
    if (size == 0) return 0;
    std::vector<Extent> busy;
    for (CoffSymbol* function : neighbours) {
      const auto placed = cByFunction.find(function);
      if (placed == cByFunction.end()) continue;
      for (const Extent& extent : placed->second) busy.push_back(extent);
    }
    std::sort(busy.begin(), busy.end(),
              [](const Extent& a, const Extent& b) { return a.offset < b.offset; });
    std::vector<std::uint64_t> candidates{0};
    for (const Extent& extent : busy) candidates.push_back(extent.end);
    std::sort(candidates.begin(), candidates.end());
    // Sweep: the records that start before candidate + size form a growing
    // prefix of `busy`; the candidate is free when none of them ends after it.
    std::size_t prefix = 0;
    std::uint64_t furthestEnd = 0;
    for (std::uint64_t candidate : candidates) {
      for (; prefix < busy.size() && busy[prefix].offset < candidate + size; ++prefix) {
        furthestEnd = std::max(furthestEnd, busy[prefix].end);
      }
      if (furthestEnd <= candidate) return candidate;
    }
    return candidates.back();  // not reached: the last end is always free
  }

  void add(const std::string& scnName, CoffSymbol* function, std::uint64_t offset,
           std::uint64_t size) {
    cRecords[scnName] = static_cast<std::uint32_t>(offset);
    // Records without bytes never stand in another's way.
    if (size != 0) cByFunction[function].push_back({offset, offset + size});
    cLength = std::max(cLength, offset + size);
  }

  const ActRecMap& records() const { return cRecords; }
  std::uint64_t length() const { return cLength; }

 private:
  ActRecMap cRecords;
  std::map<CoffSymbol*, std::vector<Extent>> cByFunction;
  std::uint64_t cLength = 0;
};

}  // namespace

bool Linker::allocateActUnassigned(ScnSizeOrder& records, std::list<Memory>& dataBanks,
                                   std::string& error) {
  // Holes by size; among equal sizes the one entered last is taken first.
  std::multimap<std::uint32_t, Memory*> holes;
  for (Memory& bank : dataBanks) {
    const std::uint32_t hole = bank.largestHole();
    if (!bank.isProtected() && hole != 0) holes.emplace(hole, &bank);
  }
  const InterferenceIndex interference(cActRecSym, cInterferenceGraph);
  while (!records.empty() && !holes.empty()) {
    const auto largest = std::prev(holes.end());
    Memory& memory = *largest->second;
    const std::uint64_t holeSize = largest->first;
    holes.erase(largest);
    ActRecBlock block;
    while (!records.empty()) {
      const auto record = std::prev(records.end());
      const std::uint32_t size = record->first;
      const std::string name = record->second;
      CoffSymbol* function = lookupOr(cActRecSym, name, static_cast<CoffSymbol*>(nullptr));
      const std::uint64_t offset = block.firstFreeOffset(interference.of(function), size);
      if (offset + size > holeSize) {
        if (block.length() != 0) break;  // the record starts the next block
        error = cannotFitMessage(name, size);
        return false;
      }
      block.add(name, function, offset, size);
      cSections.setMemory(name, &memory);
      records.erase(record);
    }
    memory.allocateActRec(block.records(), static_cast<std::uint32_t>(block.length()));
    const std::uint32_t left = memory.largestHole();
    if (left != 0) holes.emplace(left, &memory);
  }
  if (records.empty()) return true;
  // No hole is left: name the smallest record.
  error = cannotFitMessage(records.begin()->second, records.begin()->first);
  return false;
}

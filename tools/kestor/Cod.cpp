/*
 * Counts the blocks each table of a Cod fills and numbers them in file order: directories from
 * block 0, each directory's code blocks, then symbols, source names, line info per directory,
 * local groups, memory maps per directory, long symbols and debug messages. blockCounts gives the
 * counts. preWrite writes the numbers into the directories, with file-wide table pointers in the
 * first directory and per-directory ones in each, then stamps date and time.
 */
#include "Cod.h"

#include <cstdlib>
#include <iostream>

#include "Platform.h"
#include "Trace.h"

namespace {

// 170 line records at 85 a block give 2 blocks, 171 give 3, and 0 give 0.
std::uint64_t ceilDiv(std::uint64_t count, std::uint64_t perBlock) {
  return (count + perBlock - 1) / perBlock;
}

// write() refuses a file of more than kMaxBlocks blocks, so every number
// that reaches a file fits the 16 bits.
std::int16_t blockNumber(std::uint64_t block) {
  // Numbers above 32767 land in the int16 field as negatives; the reader turns each field back to
  // unsigned.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(block));
}

// The first and last block of a table of `count` blocks starting at `next`
// (both 0 when the table is empty); `next` moves past it. (The directory's
// fields are unaligned, so they are assigned, never bound to references.)
struct TablePlace {
  std::int16_t first = 0;
  std::int16_t last = 0;
};

// Count 3 with next at 10 gives blocks 10 to 12 and moves next to 13. An empty table leaves next
// alone and both fields 0, which the reader takes as an absent table.
TablePlace placeTable(std::uint64_t count, std::uint64_t& next) {
  if (count == 0) return {};
  const TablePlace place{blockNumber(next), blockNumber(next + count - 1)};
  next += count;
  return place;
}

std::vector<std::size_t> longSymbolSizes(const std::list<LongSymbol>& symbols) {
  std::vector<std::size_t> sizes;
  for (const LongSymbol& symbol : symbols) sizes.push_back(symbol.bytes().size());
  return sizes;
}

std::vector<std::size_t> debugMsgSizes(const std::list<DebugMsg>& messages) {
  std::vector<std::size_t> sizes;
  for (const DebugMsg& message : messages) sizes.push_back(message.bytes().size());
  return sizes;
}

void printBlockCounts(const Cod::BlockCounts& counts) {
  std::cout << "Cod::preWrite()- dump of block mappings:" << '\n'
            << "  numDirectoryBlock=" << counts.directories << '\n'
            << "  numRawDataBlock=" << counts.rawData << '\n'
            << "  numSymbolBlock=" << counts.symbols << '\n'
            << "  numSourceNameBlock=" << counts.sourceNames << '\n'
            << "  numLineInfoBlock=" << counts.lineInfo << '\n'
            << "  numLocalGroupBlock=" << counts.localGroups << '\n'
            << "  numMemMapBlock=" << counts.memMaps << '\n'
            << "  numLongBlock=" << counts.longSymbols << '\n'
            << "  numDebugBlock=" << counts.debugMsgs << '\n'
            << '\n';
  std::cout.flush();
}

}  // namespace

// The first record opens a block, and any record that would push the fill past kCodBlockSize opens
// the next one: records of 60%, 30% and 20% of a block give 2 blocks. No records give 0.
std::uint64_t packedBlockCount(const std::vector<std::size_t>& recordSizes) {
  std::uint64_t blocks = 0;
  std::size_t used = 0;
  for (std::size_t size : recordSizes) {
    if (blocks == 0 || used + size > kCodBlockSize) {
      ++blocks;
      used = 0;
    }
    used += size;
  }
  return blocks;
}

std::uint64_t Cod::BlockCounts::total() const {
  return directories + rawData + symbols + sourceNames + lineInfo + localGroups + memMaps +
         longSymbols + debugMsgs;
}

// Line and memory-map tables are rounded up per directory, so two directories with one line record
// each need 2 blocks. Each local group takes a header record plus one per symbol, 32 to a block:
// groups of 3 and 5 symbols make 10 records, which fit in one block.
Cod::BlockCounts Cod::blockCounts() const {
  BlockCounts counts;
  counts.directories = cDirectory.size();
  for (const auto& blocks : cRawDataBlock) counts.rawData += blocks.size();
  counts.symbols = ceilDiv(cSymbol.size(), kCodBlockSize / sizeof(Symbol));
  counts.sourceNames = cSourceName.size();
  for (const auto& lines : cLineInfo) counts.lineInfo += ceilDiv(lines.size(), 85);
  std::uint64_t localRecords = 0;
  for (const LocalGroup& group : cLocalGroup) localRecords += 1 + group.cSymbol.size();
  counts.localGroups = ceilDiv(localRecords, 32);
  for (const auto& maps : cMemoryMap) counts.memMaps += ceilDiv(maps.size(), 128);
  counts.longSymbols = packedBlockCount(longSymbolSizes(cLongSymbol));
  counts.debugMsgs = packedBlockCount(debugMsgSizes(cDebugMsg));
  return counts;
}

std::time_t Cod::now() const { return cClock ? *cClock : std::time(nullptr); }

void Cod::preWrite() {
  const BlockCounts counts = blockCounts();
  if (Trace::isOn("Cod::preWrite")) printBlockCounts(counts);
  // The first directory is needed to carry the file-wide table pointers.
  if (cDirectory.empty()) cDirectory.emplace_back();
  Directory& first = cDirectory.front();

  // Code blocks follow the directories, ordered by directory and then by Index slot: with 2
  // directories, slots 0 and 5 in the first and slot 1 in the second get blocks 2, 3 and 4.
  std::uint64_t next = counts.directories;
  for (std::size_t d = 0; d < cDirectory.size(); ++d) {
    if (d >= cRawDataBlock.size()) break;
    for (const auto& entry : cRawDataBlock[d]) {
      // The map key is the Index slot, so it must lie in 0 to 127.
      VV_ASSERT(entry.first >= 0 && entry.first < 128);
      cDirectory[d].Index[entry.first] = blockNumber(next++);
    }
  }
  // Directory d sits at block d, so its successor is block d + 1; the last directory's NextDir is
  // not touched here, and the reader ends the chain at 0.
  for (std::size_t d = 0; d + 1 < cDirectory.size(); ++d) cDirectory[d].NextDir = blockNumber(d + 1);

  TablePlace place = placeTable(counts.symbols, next);
  first.SymTab = place.first;
  first.SymEnd = place.last;
  place = placeTable(counts.sourceNames, next);
  first.NamTab = place.first;
  first.NamEnd = place.last;
  for (std::size_t d = 0; d < cDirectory.size(); ++d) {
    // 85 records to a block, the same rounding blockCounts uses.
    place = placeTable(d < cLineInfo.size() ? ceilDiv(cLineInfo[d].size(), 85) : 0, next);
    cDirectory[d].LineTab = place.first;
    cDirectory[d].LineEnd = place.last;
  }
  place = placeTable(counts.localGroups, next);
  first.LocalVars = place.first;
  first.LocalEnd = place.last;
  for (std::size_t d = 0; d < cDirectory.size(); ++d) {
    place = placeTable(d < cMemoryMap.size() ? ceilDiv(cMemoryMap[d].size(), 128) : 0, next);
    cDirectory[d].MemMapOfs = place.first;
    cDirectory[d].MemMapEnd = place.last;
  }
  place = placeTable(counts.longSymbols, next);
  first.LSymTab = place.first;
  first.LSymEnd = place.last;
  place = placeTable(counts.debugMsgs, next);
  first.MessTab = place.first;
  first.MessEnd = place.last;

  const std::time_t stamp = now();
  const std::tm* local = std::localtime(&stamp);
  char text[80] = {0};
  // A failed conversion or an empty strftime result leaves the field as it was; the date reads as
  // day, abbreviated month and two-digit year.
  if (local && std::strftime(text, sizeof text, "%d%b%y", local) > 0) {
    storeLengthText(first.DateLen, first.Date, sizeof first.Date, text);
  }
  if (local && std::strftime(text, sizeof text, "%H%M", local) > 0) {
    // The text "0930" gives 930, that is hours times 100 plus minutes.
    first.Time = static_cast<std::int16_t>(std::atoi(text));  // "%H%M" is at most 2359
  }
}

std::string Cod::outputName() const {
  // An empty cFileName falls back to the first directory's Source text; a model with no directory
  // gives the empty name.
  if (!cFileName.empty()) return cFileName;
  if (cDirectory.empty()) return std::string();
  const Directory& first = cDirectory.front();
  return lengthText(first.SourceLen, first.Source, sizeof first.Source);
}

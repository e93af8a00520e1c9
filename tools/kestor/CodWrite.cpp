// Packing the tables into blocks and writing the numbered file.
#include <cstring>
#include <sstream>

#include "Cod.h"
#include "FileHandle.h"
#include "Message.h"
#include "Platform.h"

namespace {

// Fills blocks by the one rule of every table: a record goes where the
// current block still has room for all of it, else into a new block.
class BlockPacker {
 public:
  // Clearing the destination list lets one list be reused for every table, with each table
  // starting on a fresh block. cOpen starts false, so the first add always opens a block.
  explicit BlockPacker(std::list<Block>& blocks) : cBlocks(blocks) { cBlocks.clear(); }

  void add(const void* bytes, std::size_t size) {
    // Precondition: every record must fit in one block. The largest records are a SourceName of
    // 301 bytes and a LongSymbol of up to 262 bytes.
    VV_ASSERT(size <= kCodBlockSize);
    // Records never straddle blocks. Thirty-two 16-byte Symbols fill a block, so the 33rd opens a
    // new one. A 301-byte SourceName leaves no room for a second, so each gets its own block. The
    // unused tail stays zero because Block() zeroes cData.
    if (!cOpen || cUsed + size > kCodBlockSize) {
      cBlocks.emplace_back();
      cOpen = true;
      cUsed = 0;
    }
    std::memcpy(cBlocks.back().cData + cUsed, bytes, size);
    cUsed += size;
  }
  void add(const std::string& bytes) { add(bytes.data(), bytes.size()); }

 private:
  std::list<Block>& cBlocks;
  bool cOpen = false;
  std::size_t cUsed = 0;
};

// Always returns false, so callers can report and fail in one return statement.
bool reportWriteFailure(const std::string& where, const std::string& text) {
  Message::report(msgError, where, text, false);
  return false;
}

}  // namespace

// Copies each fixed-size record's in-memory bytes whole. The four explicit instantiations below
// are the record types packed this way.
template <typename Record>
void packBlocks(const std::list<Record>& records, std::list<Block>& blocks) {
  BlockPacker packer(blocks);
  for (const Record& record : records) packer.add(&record, sizeof record);
}
template void packBlocks(const std::list<Symbol>&, std::list<Block>&);
template void packBlocks(const std::list<SourceName>&, std::list<Block>&);
template void packBlocks(const std::list<LineInfo>&, std::list<Block>&);
template void packBlocks(const std::list<MemoryMap>&, std::list<Block>&);

// Copies a directory's code blocks in ascending key order, since std::map iterates sorted. Only
// blocks present in the map are written.
void packRawData(const std::map<int, Block>& codeBlocks, std::list<Block>& blocks) {
  blocks.clear();
  for (const auto& entry : codeBlocks) blocks.push_back(entry.second);
}

// Writes each group's 16-byte header and then its 16-byte symbols, so a group may continue into
// the next block.
void packLocalGroups(const std::list<LocalGroup>& groups, std::list<Block>& blocks) {
  BlockPacker packer(blocks);
  for (const LocalGroup& group : groups) {
    packer.add(group.headerBytes());
    for (const Symbol& symbol : group.cSymbol) packer.add(&symbol, sizeof symbol);
  }
}

void packLongSymbols(const std::list<LongSymbol>& symbols, std::list<Block>& blocks) {
  BlockPacker packer(blocks);
  for (const LongSymbol& symbol : symbols) packer.add(symbol.bytes());
}

void packDebugMsgs(const std::list<DebugMsg>& messages, std::list<Block>& blocks) {
  BlockPacker packer(blocks);
  for (const DebugMsg& message : messages) packer.add(message.bytes());
}

// Once a write fails, the && short-circuits the rest, so no further blocks are attempted.
bool Cod::writeBlockList(std::FILE* file, const std::string& fileName,
                         const std::list<Block>& blocks, const std::string& kind) {
  bool written = true;
  for (const Block& block : blocks) {
    written = written && platform::writeAll(file, block.cData, sizeof block.cData);
  }
  // A full disk may show only when the buffer goes out.
  if (!written || std::fflush(file) != 0) {
    return reportWriteFailure("Cod::writeBlockList()",
                              "Could not write " + kind + " block in Cod file '" + fileName + "'.");
  }
  return true;
}

bool Cod::write() {
  const std::string name = outputName();
  // Every pointer is a 16-bit block number: a file that needs more blocks
  // cannot be written correctly, so none is written.
  const std::uint64_t total = blockCounts().total();
  // The check runs before fopen, so an oversized model leaves no partial file behind.
  if (total > kMaxBlocks) {
    std::ostringstream text;
    text << "Cod file '" << name << "' would need " << total
         << " blocks, more than its 16-bit block numbers can address.";
    return reportWriteFailure("Cod::write()", text.str());
  }
  FileHandle file(std::fopen(name.c_str(), "wb"));
  if (!file) return reportWriteFailure("Cod::write()", "Could not open Cod file '" + name + "' for writing.");

  bool written = true;
  for (const Directory& directory : cDirectory) {
    // Writes kCodBlockSize bytes rather than sizeof, so each directory takes exactly one block.
    written = written && platform::writeAll(file.get(), &directory, kCodBlockSize);
  }
  if (!written || std::fflush(file.get()) != 0) {
    return reportWriteFailure("Cod::write()", "Could not write directory in Cod file '" + name + "'.");
  }
  std::list<Block> blocks;
  // Tables go out in this fixed order. Code blocks and line info come one list per directory, in
  // directory order.
  for (const auto& codeBlocks : cRawDataBlock) {
    packRawData(codeBlocks, blocks);
    if (!writeBlockList(file.get(), name, blocks, "code")) return false;
  }
  packBlocks(cSymbol, blocks);
  if (!writeBlockList(file.get(), name, blocks, "symbol")) return false;
  packBlocks(cSourceName, blocks);
  if (!writeBlockList(file.get(), name, blocks, "source name")) return false;
  for (const auto& lines : cLineInfo) {
    packBlocks(lines, blocks);
    if (!writeBlockList(file.get(), name, blocks, "line info")) return false;
  }
  packLocalGroups(cLocalGroup, blocks);
  if (!writeBlockList(file.get(), name, blocks, "local group")) return false;
  for (const auto& maps : cMemoryMap) {
    packBlocks(maps, blocks);
    if (!writeBlockList(file.get(), name, blocks, "memory map")) return false;
  }
  packLongSymbols(cLongSymbol, blocks);
  if (!writeBlockList(file.get(), name, blocks, "long symbol")) return false;
  packDebugMsgs(cDebugMsg, blocks);
  if (!writeBlockList(file.get(), name, blocks, "debug msg")) return false;

  // release() hands the handle over so FileHandle does not close it again. fclose can still fail
  // while flushing buffered data, which is reported as a write failure.
  if (std::fclose(file.release()) != 0) {
    return reportWriteFailure("Cod::write()", "Could not write Cod file '" + name + "'.");
  }
  return true;
}

// Reading a COD file back into the model: the directory chain from block 0,
// then every table through the directories' pointers.
#include <algorithm>
#include <cstring>
#include <set>

#include "Cod.h"
#include "FileHandle.h"
#include "Message.h"

namespace {

// Block pointers sit in signed 16-bit fields; read as unsigned they cover 0 to 65535, which undoes
// how blockNumber stores them.
std::uint16_t pointer(std::int16_t field) { return static_cast<std::uint16_t>(field); }

bool allZero(const std::uint8_t* bytes, std::size_t size) {
  return std::all_of(bytes, bytes + size, [](std::uint8_t b) { return b == 0; });
}

// Least significant byte first; the top byte is widened before the shift by 24, because as an int
// that shift could overflow.
std::uint32_t le32(const std::uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

class CodReader {
 public:
  CodReader(std::string name, std::string bytes) : cName(std::move(name)), cBytes(std::move(bytes)) {}

  // Directories come first because they size the per-directory vectors that later steps fill by
  // index; any failing step returns null after its report. cCod is moved out, so one reader yields
  // one model.
  std::unique_ptr<Cod> read() {
    if (!readDirectories()) return nullptr;
    for (std::size_t d = 0; d < cCod->cDirectory.size(); ++d) {
      if (!readDirectoryTables(d)) return nullptr;
    }
    if (!readFirstDirectoryTables()) return nullptr;
    return std::move(cCod);
  }

 private:
  // Only whole blocks count: a file of two and a half blocks has 2.
  std::size_t blockCount() const { return cBytes.size() / kCodBlockSize; }
  const std::uint8_t* block(std::uint64_t number) const {
    if (number >= blockCount()) return nullptr;
    return reinterpret_cast<const std::uint8_t*>(cBytes.data()) + number * kCodBlockSize;
  }

  // The text passed in starts with the quote that closes the file name; returning false lets
  // callers write return fail(...).
  bool fail(const char* what) {
    Message::report(msgError, "Cod::make()", "Cod file '" + cName + what, false);
    return false;
  }

  // Follows NextDir from block 0 until it is 0. The seen set turns a chain that loops back to an
  // earlier block into an error instead of an endless read.
  bool readDirectories() {
    std::set<std::uint64_t> seen;
    std::uint64_t number = 0;
    do {
      const std::uint8_t* bytes = block(number);
      if (!bytes || !seen.insert(number).second) {
        return fail(number == 0 ? "' does not have a properly formed first directory."
                                : "' does not have a properly formed linked directory.");
      }
      Directory directory;
      // The whole block is taken as the directory's bytes, as they lie in the file.
      std::memcpy(static_cast<void*>(&directory), bytes, kCodBlockSize);
      cCod->cDirectory.push_back(directory);
      number = pointer(directory.NextDir);
    } while (number != 0);
    const std::size_t count = cCod->cDirectory.size();
    // Every per-directory table gets a slot for each directory, so readDirectoryTables can index
    // by d.
    cCod->cRawDataBlock.resize(count);
    cCod->cLineInfo.resize(count);
    cCod->cMemoryMap.resize(count);
    return true;
  }

  // The blocks first..last of a table; an empty list for a table that is
  // absent (first 0). False when the pointers name no blocks of the file.
  bool tableBlocks(std::int16_t firstField, std::int16_t lastField,
                   std::vector<const std::uint8_t*>& blocks) const {
    blocks.clear();
    const std::uint64_t first = pointer(firstField), last = pointer(lastField);
    // A first pointer of 0 marks an absent table and is valid only when last is also 0: first 0
    // with last 3 fails.
    if (first == 0) return last == 0;
    // Checking the last block is enough because first is at most last: first 10 and last 12 give
    // three blocks.
    if (last < first || !block(last)) return false;
    for (std::uint64_t b = first; b <= last; ++b) blocks.push_back(block(b));
    return true;
  }

  // Fixed-size records of a table; zero records that end a block are its
  // filling. (A record of all zero bytes at the end of a block is therefore
  // not told apart from filling.)
  template <typename Record>
  void readRecords(const std::vector<const std::uint8_t*>& blocks, std::list<Record>& out) {
    const std::size_t perBlock = kCodBlockSize / sizeof(Record);
    for (const std::uint8_t* bytes : blocks) {
      std::size_t used = perBlock;
      while (used > 0 && allZero(bytes + (used - 1) * sizeof(Record), sizeof(Record))) --used;
      for (std::size_t i = 0; i < used; ++i) {
        Record record;
        std::memcpy(static_cast<void*>(&record), bytes + i * sizeof(Record), sizeof(Record));
        out.push_back(record);
      }
    }
  }

  bool readDirectoryTables(std::size_t d) {
    const Directory& directory = cCod->cDirectory[d];
    for (int k = 0; k < 128; ++k) {
      // A zero Index slot holds no code block, because block 0 is the first directory.
      if (directory.Index[k] == 0) continue;
      const std::uint8_t* bytes = block(pointer(directory.Index[k]));
      if (!bytes) return fail("' does not have a proper Index.");
      std::memcpy(cCod->cRawDataBlock[d][k].cData, bytes, kCodBlockSize);
    }
    std::vector<const std::uint8_t*> blocks;
    if (!tableBlocks(directory.LineTab, directory.LineEnd, blocks)) {
      return fail("' does not have a proper line info table.");
    }
    readRecords(blocks, cCod->cLineInfo[d]);
    if (!tableBlocks(directory.MemMapOfs, directory.MemMapEnd, blocks)) {
      return fail("' does not have a proper memory map table.");
    }
    readRecords(blocks, cCod->cMemoryMap[d]);
    return true;
  }

  bool readFirstDirectoryTables() {
    const Directory& first = cCod->cDirectory.front();
    std::vector<const std::uint8_t*> blocks;
    if (!tableBlocks(first.SymTab, first.SymEnd, blocks)) return fail("' does not have a proper symbol table.");
    readRecords(blocks, cCod->cSymbol);
    if (!tableBlocks(first.NamTab, first.NamEnd, blocks)) return fail("' does not have a proper name table.");
    // Each name block holds one SourceName at its start; the rest of the block is not read.
    for (const std::uint8_t* bytes : blocks) {
      SourceName name;
      std::memcpy(static_cast<void*>(&name), bytes, sizeof name);
      cCod->cSourceName.push_back(name);
    }
    if (!tableBlocks(first.LocalVars, first.LocalEnd, blocks) || !readLocalGroups(blocks)) {
      return fail("' does not have a proper local vars table.");
    }
    if (!tableBlocks(first.LSymTab, first.LSymEnd, blocks) || !readLongSymbols(blocks)) {
      return fail("' does not have a proper long symbol table.");
    }
    if (!tableBlocks(first.MessTab, first.MessEnd, blocks) || !readDebugMsgs(blocks)) {
      return fail("' does not have a proper debug message table.");
    }
    return true;
  }

  bool readLocalGroups(const std::vector<const std::uint8_t*>& blocks) {
    std::list<Symbol> records;
    for (const std::uint8_t* bytes : blocks) {
      // Records are 16 bytes; zero records are skipped anywhere in the block, not only at its end.
      for (std::size_t at = 0; at + 16 <= kCodBlockSize; at += 16) {
        const std::uint8_t* record = bytes + at;
        if (allZero(record, 16)) continue;
        // A record whose length byte is 7, followed by "__LOCAL", opens a group with its two
        // 32-bit values at offsets 8 and 12. Every other record is a symbol of the latest group,
        // and a symbol before any group fails.
        if (record[0] == 7 && std::memcmp(record + 1, "__LOCAL", 7) == 0) {
          cCod->cLocalGroup.emplace_back(le32(record + 8), le32(record + 12), std::list<Symbol>());
          continue;
        }
        if (cCod->cLocalGroup.empty()) return false;
        Symbol symbol;
        std::memcpy(static_cast<void*>(&symbol), record, sizeof symbol);
        cCod->cLocalGroup.back().cSymbol.push_back(symbol);
      }
    }
    return true;
  }

  bool readLongSymbols(const std::vector<const std::uint8_t*>& blocks) {
    for (const std::uint8_t* bytes : blocks) {
      std::size_t at = 0;
      // Each record is a length byte, the name, a 2-byte type low byte first and a 4-byte value,
      // so length + 7 bytes in all: a name of 5 takes 12. A zero length byte ends the block.
      while (at + 7 <= kCodBlockSize && bytes[at] != 0) {
        const std::size_t length = bytes[at];
        if (at + length + 7 > kCodBlockSize) return false;
        LongSymbol symbol;
        symbol.NameLen = static_cast<std::uint8_t>(length);
        symbol.Name.assign(reinterpret_cast<const char*>(bytes + at + 1), length);
        symbol.Type = static_cast<std::uint16_t>(bytes[at + 1 + length] | bytes[at + 2 + length] << 8);
        const std::uint8_t* value = bytes + at + 3 + length;
        // The value is read most significant byte first, unlike the type.
        symbol.Value = static_cast<std::uint32_t>(value[0]) << 24 | value[1] << 16 | value[2] << 8 | value[3];
        cCod->cLongSymbol.push_back(symbol);
        at += length + 7;
      }
    }
    return true;
  }

  bool readDebugMsgs(const std::vector<const std::uint8_t*>& blocks) {
    for (const std::uint8_t* bytes : blocks) {
      std::size_t at = 0;
      // Each message is a 32-bit value low byte first, one character, a length byte and the text,
      // so length + 6 bytes; six zero bytes end the block.
      while (at + 6 <= kCodBlockSize && !allZero(bytes + at, 6)) {
        const std::size_t length = bytes[at + 5];
        // A length that runs past the block fails the whole table.
        if (at + length + 6 > kCodBlockSize) return false;
        const std::string text(reinterpret_cast<const char*>(bytes + at + 6), length);
        cCod->cDebugMsg.emplace_back(le32(bytes + at), static_cast<char>(bytes[at + 4]),
                                     static_cast<std::uint8_t>(length), text);
        at += length + 6;
      }
    }
    return true;
  }

  std::string cName;
  std::string cBytes;
  std::unique_ptr<Cod> cCod = std::make_unique<Cod>();
};

}  // namespace

std::unique_ptr<Cod> Cod::make(const std::string& fileName) {
  FileHandle file(std::fopen(fileName.c_str(), "rb"));
  if (!file) {
    Message::report(msgError, "Cod::make()", "Could not open Cod file '" + fileName + "' for reading.", false);
    return nullptr;
  }
  std::string bytes;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
  return CodReader(fileName, std::move(bytes)).read();
}

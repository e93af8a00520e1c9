// One COD debug file in memory: directories, code blocks and tables, filled by
// the converter, then numbered (preWrite) and written (write). make() reads a
// written file back into the same model.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CodRecords.h"

class Cod {
 public:
  // Block numbers are 16-bit: a file holds blocks 0 to 65535 at most.
  static constexpr std::uint64_t kMaxBlocks = 65536;

  Cod() = default;
  virtual ~Cod() = default;
  Cod(const Cod&) = default;
  Cod& operator=(const Cod&) = default;

  // Numbers every block of the file: the code blocks in each directory's
  // Index, the table pointers, the directory chain; stamps date and time.
  void preWrite();
  // Writes the numbered model; false after an error report.
  bool write();
  // Reads a COD file; null after an error report.
  static std::unique_ptr<Cod> make(const std::string& fileName);

  // The nine block counts, in file order of their tables.
  struct BlockCounts {
    std::uint64_t directories = 0, rawData = 0, symbols = 0, sourceNames = 0, lineInfo = 0,
                  localGroups = 0, memMaps = 0, longSymbols = 0, debugMsgs = 0;
    std::uint64_t total() const;
  };
  BlockCounts blockCounts() const;

  // The time of writing: the wall clock unless a fixed time is set.
  std::time_t now() const;

  std::vector<Directory> cDirectory;
  std::list<Symbol> cSymbol;
  std::list<SourceName> cSourceName;
  std::vector<std::list<LineInfo>> cLineInfo;
  std::vector<std::list<MemoryMap>> cMemoryMap;
  std::list<LongSymbol> cLongSymbol;
  std::list<LocalGroup> cLocalGroup;
  std::list<DebugMsg> cDebugMsg;
  std::vector<std::map<int, Block>> cRawDataBlock;

  // The name the file is written under. The directory's Source field can
  // hold only 63 characters of it; when empty, that field's text is used.
  std::string cFileName;
  // A fixed clock for reproducible output; the wall clock when empty.
  std::optional<std::time_t> cClock;

 protected:
  bool writeBlockList(std::FILE* file, const std::string& fileName,
                      const std::list<Block>& blocks, const std::string& kind);
  std::string outputName() const;
};

// The packers: each empties its output list and fills it. A record never
// spans two blocks; a table without records gives no block.
template <typename Record>
void packBlocks(const std::list<Record>& records, std::list<Block>& blocks);
void packRawData(const std::map<int, Block>& codeBlocks, std::list<Block>& blocks);
void packLocalGroups(const std::list<LocalGroup>& groups, std::list<Block>& blocks);
void packLongSymbols(const std::list<LongSymbol>& symbols, std::list<Block>& blocks);
void packDebugMsgs(const std::list<DebugMsg>& messages, std::list<Block>& blocks);

// The number of blocks the packing rule fills with records of these sizes.
std::uint64_t packedBlockCount(const std::vector<std::size_t>& recordSizes);

// Loading a part from a large device database reads the index and that
// part's block only: the first and the last indexed part of 5,000 and of
// 10,000 parts, against reading the whole file once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "DeviceDatabase.h"

namespace {

// Seven characters for every n below 100,000, e.g. XB00042, so every index line has the same
// length.
std::string partName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "XB%05d", n);
  return name;
}

// A block like those of the example database: four registers of three
// switches of four settings.
std::string partBlock(int n) {
  // Sixty-five lines: the part line, then four register lines, each followed by three switch
  // lines, each followed by four setting lines.
  std::string block = "<PART_INFO_TYPE><" + std::to_string(1000 + n) + "><" + partName(n) +
                      "><fimbra><0><1><0><10><0><0><0><0><4>\n";
  for (int r = 0; r < 4; ++r) {
    block += "<CONFIGREG_INFO_TYPE><30000" + std::to_string(r) + "><FF><FF><3>\n";
    for (int s = 0; s < 3; ++s) {
      block += "<SWITCH_INFO_TYPE><SW" + std::to_string(s) + "><Switch description><F><4>\n";
      for (int v = 0; v < 4; ++v) {
        block += "<SETTING_VALUE_TYPE><V" + std::to_string(v) + "><Setting description><" +
                 std::to_string(v) + ">\n";
      }
    }
  }
  return block;
}

// The database in a directory of its own; offsets as eight hex digits.
struct LargeDatabase {
  // dir is the first member declared, so it is constructed before this body writes into it.
  explicit LargeDatabase(int parts) : count(parts) {
    std::string header = "<RES_FILE_VERSION_INFO_TYPE><01.00>\n";
    std::vector<std::string> blocks;
    for (int n = 0; n < parts; ++n) blocks.push_back(partBlock(n));
    // Every index line is as long as this template, since names have seven characters and offsets
    // eight hex digits. The index size is therefore known before any offset, and the first block
    // starts right after the header and the index.
    std::size_t indexLine = std::string("<PARTS_INDEX_TYPE><XB00000><00000000>\n").size();
    std::size_t offset = header.size() + indexLine * static_cast<std::size_t>(parts);
    std::string index, body;
    for (int n = 0; n < parts; ++n) {
      char line[64];
      std::snprintf(line, sizeof line, "<PARTS_INDEX_TYPE><%s><%08zX>\n", partName(n).c_str(),
                    offset);
      index += line;
      // Offsets count from the start of the file; each block starts where the previous one ended.
      offset += blocks[static_cast<std::size_t>(n)].size();
      body += blocks[static_cast<std::size_t>(n)];
    }
    size = header.size() + index.size() + body.size();
    testsupport::writeFile(dir.file("8bit_device.info"), header + index + body);
    // Only the path is formed; no file of this name is written here.
    program = dir.file("_varnel");
  }
  testsupport::TempDir dir;
  int count;
  std::size_t size = 0;
  std::string program;
};

LargeDatabase& database(int parts) {
  static std::map<int, std::unique_ptr<LargeDatabase>> databases;
  // operator[] inserts a null entry for a new size, which is then filled. Callers call this before
  // their timed loop, so building the file is never timed.
  std::unique_ptr<LargeDatabase>& db = databases[parts];
  if (!db) db = std::make_unique<LargeDatabase>(parts);
  return *db;
}

void loadPart(benchmark::State& state, bool last) {
  LargeDatabase& db = database(static_cast<int>(state.range(0)));
  // The first part's block starts right after the index; the last part's block lies at the end of
  // the file.
  std::string name = partName(last ? db.count - 1 : 0);
  for (auto _ : state) {
    if (resLoadPart(name.c_str(), db.program.c_str()) != 0) state.SkipWithError("load failed");
  }
  state.counters["file_bytes"] = static_cast<double>(db.size);
}

void BM_LoadFirstPart(benchmark::State& state) { loadPart(state, false); }
void BM_LoadLastPart(benchmark::State& state) { loadPart(state, true); }

void BM_ReadWholeFile(benchmark::State& state) {
  LargeDatabase& db = database(static_cast<int>(state.range(0)));
  std::string path = db.dir.file("8bit_device.info");
  // Reads in 64 KiB pieces until fread returns zero. The total goes through DoNotOptimize so that
  // the reads are kept.
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::size_t total = 0;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) {
      total += got;
    }
    std::fclose(file);
    benchmark::DoNotOptimize(total);
  }
  state.counters["file_bytes"] = static_cast<double>(db.size);
}

BENCHMARK(BM_LoadFirstPart)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadLastPart)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadWholeFile)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

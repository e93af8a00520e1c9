// Reading and writing libraries of many small members (about 1 KB each: a
// few sections, ~20 symbols, ~10 relocations): the cost per member must stay
// flat from 1,000 to 10,000 members.
//
//   bench_archive                               the timed benchmarks
//   bench_archive --make-library N FILE         writes a library of N members
//   bench_archive --read-library FILE           reads it once and prints the
//                                               peak resident size in KB
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Archive.h"

namespace {

// Fills one symbol table entry. The name goes through Coff::setName with the member's string
// table, so strings added before this call are already in that table.
CoffSymEntry symbol(const std::string& name, std::uint32_t value, std::int16_t scnum,
                    std::uint32_t type, std::int8_t sclass, std::uint8_t numaux,
                    const CoffStringTable& strings) {
  CoffSymEntry entry{};
  Coff::setName(entry.sym, strings, name);
  entry.sym.n_value = value;
  entry.sym.n_scnum = scnum;
  entry.sym.n_type = type;
  entry.sym.n_sclass = sclass;
  entry.sym.n_numaux = numaux;
  return entry;
}

// Enters the section under its number and its name in maps keyed alike. Its raw bytes follow
// i*7+number, so the sections differ: section 2 starts 2, 9, 16.
void addSection(Coff& coff, std::int32_t number, const std::string& name, std::uint32_t flags,
                std::uint32_t size) {
  CoffScnHdr hdr{};
  Coff::setName(hdr, coff.cStringTbl, name);
  hdr.s_flags = flags;
  coff.cScnNum[number] = name;
  coff.cScnHdr[name] = hdr;
  RawData data(size);
  for (std::uint32_t i = 0; i < size; ++i) data.data()[i] = static_cast<std::uint8_t>(i * 7 + number);
  coff.cRawData[name] = std::move(data);
}

// prefix + number (built by appending, which keeps a spurious compiler
// warning about "literal" + string away).
std::string numbered(const char* prefix, int number) {
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

// The symbol table and cAuxKind grow together, one kind per entry. Each aux entry is pushed right
// after the symbol that owns it.
void add(Coff& coff, const CoffSymEntry& entry, AuxKind kind = AuxNone) {
  coff.cSymTbl.push_back(entry);
  coff.cAuxKind.push_back(kind);
}

// Member m: code, initialised and uninitialised data; a ".file" symbol, three
// section symbols, four defined functions, four variables and four
// undefined externals (20 symbols with their aux entries); ten relocations.
std::unique_ptr<Coff> makeMember(int m) {
  auto coff = std::make_unique<Coff>();
  coff->cName = "module" + std::to_string(m) + ".o";
  coff->cFileHdr.f_opthdr = 18;
  coff->cFileHdr.f_timdat = 1700000000;
  coff->cOptHdr = CoffOptHdr{0x5678, 44200, 0x2550, 14, 8};
  // String offsets start at 4, after the length word that opens a COFF string table. Each string
  // takes its length plus a terminating zero, so "module0.c" at 4 moves the next string to 14.
  std::int32_t offset = 4;
  auto addString = [&](const std::string& text) {
    coff->cStringTbl[offset] = text;
    offset += static_cast<std::int32_t>(text.size()) + 1;
  };
  const std::string tag = std::to_string(m);
  // The module name is the first string, at offset 4, which the .file aux entry below points to.
  addString("module" + tag + ".c");
  for (int f = 0; f < 4; ++f) addString("function_" + tag + "_" + std::to_string(f));
  addSection(*coff, 1, ".code", 0x20, 256);
  addSection(*coff, 2, ".idata", 0x40, 32);
  addSection(*coff, 3, ".udata", 0x80, 64);
  const CoffStringTable& strings = coff->cStringTbl;

  add(*coff, symbol(".file", 0, -2, 0, 103, 1, strings));
  CoffSymEntry file{};
  file.file.x_offset = 4;
  add(*coff, file, AuxFile);
  for (const char* name : {".code", ".idata", ".udata"}) {
    add(*coff, symbol(name, 0, static_cast<std::int16_t>(coff->cSymTbl.size() / 2 % 3 + 1), 0, 3,
                      1, strings));
    add(*coff, CoffSymEntry{}, AuxScn);
  }
  // Four functions 64 bytes apart, each of size 64, fill the 256-byte .code section exactly.
  for (int f = 0; f < 4; ++f) {
    add(*coff, symbol("function_" + tag + "_" + std::to_string(f), 64 * f, 1, 0x40, 2, 1, strings));
    CoffSymEntry aux{};
    aux.fcn.x_size = 64;
    add(*coff, aux, AuxFcn);
  }
  for (int v = 0; v < 4; ++v) {
    // m % 100000 keeps every variable name to at most eight characters, e.g. v99999_3. The section
    // number alternates between 2 and 3.
    add(*coff, symbol(numbered("v", m % 100000) + "_" + std::to_string(v), 8 * v,
                      static_cast<std::int16_t>(2 + v % 2), 0, 2, 0, strings));
  }
  for (int u = 0; u < 4; ++u) {
    // Section 0 leaves these undefined. Because of the % 1000, the same external names recur in
    // many members once m passes 1000.
    add(*coff, symbol(numbered("ext_", (m + u + 1) % 1000), 0, 0, 0, 2, 0, strings));
  }
  // L0 to L3 have the same names in every member.
  for (int l = 0; l < 4; ++l) add(*coff, symbol(numbered("L", l), 40 * l, 1, 0, 6, 0, strings));
  auto& relocs = coff->cReloc[".code"];
  // Ten relocations 24 bytes apart (offsets 0 to 216, inside .code) refer to symbol indexes 17 to
  // 24. The .file, section and function entries with their aux entries take 0 to 15, so these are
  // v1 to v3, the four externals and L0.
  for (int r = 0; r < 10; ++r) {
    relocs.push_back(CoffReloc{static_cast<std::uint32_t>(r * 24), static_cast<std::uint32_t>(17 + r % 8), 0, 4});
  }
  auto& lines = coff->cLineNum[".code"];
  for (int l = 0; l < 4; ++l) {
    lines.push_back(CoffLineNum{0, static_cast<std::uint16_t>(10 + l), static_cast<std::uint32_t>(32 * l),
                                static_cast<std::uint16_t>(l == 0 ? 1 : 0), 9});
  }
  coff->layOut();
  return coff;
}

std::string libraryPath(int members) {
  // The process id keeps concurrent runs apart; the member count keeps the sizes apart within one
  // run.
  return "/tmp/bench_archive_" + std::to_string(getpid()) + "_" + std::to_string(members) + ".lib";
}

bool writeLibrary(int members, const std::string& path) {
  Archive archive;
  archive.cName = path;
  archive.cMembers.reserve(members);
  for (int m = 0; m < members; ++m) archive.cMembers.push_back(makeMember(m));
  archive.makeSymbols();
  return archive.write();
}

// A library of the size, written once per run.
const std::string& library(int members) {
  // Kept for the whole process, so each size is written once, outside any timed loop, and shared
  // by the three reading benchmarks; main deletes the files at exit.
  static std::map<int, std::string> made;
  auto found = made.find(members);
  if (found == made.end()) {
    const std::string path = libraryPath(members);
    // No reading benchmark can run without the library, so a failed write stops the process.
    if (!writeLibrary(members, path)) std::abort();
    found = made.emplace(members, path).first;
  }
  return found->second;
}

long fileSize(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened reports size 0 rather than an error.
  if (!file) return 0;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fclose(file);
  return size;
}

void BM_WriteLibrary(benchmark::State& state) {
  const int members = static_cast<int>(state.range(0));
  Archive archive;
  archive.cName = libraryPath(members) + ".out";
  // Members and symbols are made once, before the loop, so only write() is timed; every iteration
  // overwrites the same ".out" file.
  for (int m = 0; m < members; ++m) archive.cMembers.push_back(makeMember(m));
  archive.makeSymbols();
  for (auto _ : state) {
    if (!archive.write()) state.SkipWithError("write failed");
  }
  state.SetItemsProcessed(state.iterations() * members);
  // The size of the last file written goes out as a counter, and then the file is removed.
  state.counters["bytes"] = static_cast<double>(fileSize(archive.cName));
  std::remove(archive.cName.c_str());
}

void BM_ReadLibrary(benchmark::State& state) {
  const int members = static_cast<int>(state.range(0));
  const std::string& path = library(members);
  for (auto _ : state) {
    // Each iteration reads the whole library anew. The result is dropped at the end of the
    // iteration, so freeing it is timed too.
    std::unique_ptr<Archive> archive = Archive::make(path);
    // A null result or a wrong member count marks the run as failed instead of reporting a partial
    // read as a time.
    if (!archive || archive->cMembers.size() != static_cast<std::size_t>(members)) {
      state.SkipWithError("read failed");
    }
    benchmark::DoNotOptimize(archive.get());
  }
  state.SetItemsProcessed(state.iterations() * members);
}

// Finding the defining member of every external, as the linker's import does.
void BM_FindMembers(benchmark::State& state) {
  const int members = static_cast<int>(state.range(0));
  std::unique_ptr<Archive> archive = Archive::make(library(members));
  if (!archive) {
    state.SkipWithError("read failed");
    return;
  }
  for (auto _ : state) {
    for (int m = 0; m < members; ++m) {
      // function_<m>_2 is defined only in member m, so the look-ups land on every member in turn,
      // from the first to the last.
      const std::string name = "function_" + std::to_string(m) + "_2";
      if (!archive->hasSymbol(name)) state.SkipWithError("symbol missing");
      // The unique_ptr from getMember is released at the end of each step, so that release is in
      // the measured time.
      std::unique_ptr<Coff> copy = archive->getMember(name);
      benchmark::DoNotOptimize(copy.get());
    }
  }
  state.SetItemsProcessed(state.iterations() * members);
}

// The index look-up alone.
void BM_HasSymbol(benchmark::State& state) {
  const int members = static_cast<int>(state.range(0));
  std::unique_ptr<Archive> archive = Archive::make(library(members));
  if (!archive) {
    state.SkipWithError("read failed");
    return;
  }
  std::vector<std::string> names;
  // The names are built before the loop, so only hasSymbol is timed; BM_FindMembers builds each
  // name inside its loop.
  for (int m = 0; m < members; ++m) names.push_back("function_" + std::to_string(m) + "_2");
  for (auto _ : state) {
    for (const std::string& name : names) {
      if (!archive->hasSymbol(name)) state.SkipWithError("symbol missing");
    }
  }
  state.SetItemsProcessed(state.iterations() * members);
}

BENCHMARK(BM_WriteLibrary)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLibrary)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindMembers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HasSymbol)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

long peakResidentKb() {
  // ru_maxrss is a peak in kilobytes on Linux, so after - before shows only growth beyond the
  // highest use so far.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--make-library") == 0) {
    // N goes through atoi. Exit status is 1 when the write fails.
    return writeLibrary(std::atoi(argv[2]), argv[3]) ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--read-library") == 0) {
    // The peak is sampled around make() alone; the library size is printed in whole KB by integer
    // division.
    const long before = peakResidentKb();
    std::unique_ptr<Archive> archive = Archive::make(argv[2]);
    const long after = peakResidentKb();
    std::printf("members %zu, library %ld KB, peak resident before %ld KB, after %ld KB, delta %ld KB\n",
                archive ? archive->cMembers.size() : 0, fileSize(argv[2]) / 1024, before, after,
                after - before);
    return archive ? 0 : 1;
  }
  // Benchmark flags are parsed only when neither tool mode matched.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // These are the files that library() wrote; BM_WriteLibrary removes its own ".out" files.
  for (int members : {1000, 10000}) std::remove(libraryPath(members).c_str());
  return 0;
}

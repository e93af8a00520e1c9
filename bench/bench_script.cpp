// Substitution of script symbols grows with the lines and the symbols that
// stand in them, not with every symbol defined: a script of N #DEFINE lines
// and N lines that each use one symbol, for N and 2N (and 4N). Reading it
// once per defined symbol and line would take four times as long per
// doubling; the reader takes about twice as long.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "MemTarg.h"
#include "LinMemTarg.h"
#include "Parser.h"
#include "ParserClient.h"
#include "SectionDesc.h"
#include "TestSupport.h"

namespace {

// Accepts every setting and keeps nothing.
class NullClient : public ParserClient {
 public:
  bool setMinHeapSize(std::uint32_t, std::string&) override { return true; }
  bool setMapFile(const std::string&, std::string&) override { return true; }
  bool setOutputFile(const std::string&, std::string&) override { return true; }
  bool addObjectFile(const std::string&, std::string&) override { return true; }
  bool addLibraryFile(const std::string&, std::string&) override { return true; }
  bool addCodePage(const Memory&, std::string&) override { return true; }
  bool addLinearMemory(const LinearMemory&, std::string&) override { return true; }
  bool addDataBank(const Memory&, std::string&) override { return true; }
  bool addShareBank(const Memory&, std::string&) override { return true; }
  bool addAccessBank(const Memory&, std::string&) override { return true; }
  bool addSectionDesc(const SectionDesc&, std::string&) override { return true; }
  bool setStackDesc(const StackDesc&, std::string&) override { return true; }
  bool addLibPath(const std::string&, std::string&) override { return true; }
  bool setStrip(bool, std::string&) override { return true; }
  void defineSymbol(const std::string&, std::uint32_t) override {}
  void addModInit(const std::string&, std::uint32_t) override {}
  void addStripSection(const std::string&) override {}
};

void BM_DefinesAndUses(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  testsupport::TempDir dir;
  std::string script;
  for (int i = 0; i < count; ++i) {
    script += "#DEFINE SYM" + std::to_string(i) + " " + std::to_string(i) + " + 1\n";
  }
  for (int i = 0; i < count; ++i) script += "LIBPATH SYM" + std::to_string(i) + "\n";
  const std::string path = dir.file("defines.lkr");
  testsupport::writeFile(path, script);
  for (auto _ : state) {
    Parser parser;
    NullClient client;
    parser.parseFile(path, client);
  }
  state.SetComplexityN(count);
}

}  // namespace

BENCHMARK(BM_DefinesAndUses)
    ->Arg(3300)
    ->Arg(6600)
    ->Arg(13200)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

BENCHMARK_MAIN();

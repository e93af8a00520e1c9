// Growth of kestor run as a user runs it: a VELMO object of 20,000 listed
// source lines with one code word each, 5,000 symbols and 10 source files,
// and the same doubled, converted into the listing and the COD file. The
// symbols stand between each file's ".file" and ".eof" entries, where the
// listing's look-ups for ".list", ".nolist" and includes meet them on every
// line. Doubling the input should at most double the time (2.2x allowed).
// Times are the processor time of the child process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ObjectBuilder.h"
#include "TestSupport.h"

namespace {

using testsupport::ObjectBuilder;

constexpr std::size_t kFiles = 10;
constexpr std::size_t kLinesPerFile = 2000;    // times the scale
constexpr std::size_t kSymbolsPerFile = 500;   // times the scale

struct Input {
  std::unique_ptr<testsupport::TempDir> dir;
  std::string object;
};

// The object and its sources, in a directory of their own.
Input makeInput(std::size_t scale) {
  Input input{std::make_unique<testsupport::TempDir>(), {}};
  ObjectBuilder object;
  object.fileHeader(0x1240, 0x0002, 1600000000).optionalHeader(0x1240, 44200, 0x1110, 14, 8);
  const std::size_t lines = kLinesPerFile * scale, symbols = kSymbolsPerFile * scale;
  std::vector<std::uint8_t> words;
  for (std::size_t i = 0; i < kFiles * lines; ++i) {
    words.push_back(static_cast<std::uint8_t>(i));
    words.push_back(0x30);  // MOVLW
  }
  auto& code = object.section(".code", 0x20, 0).data(words);
  std::uint32_t address = 0;
  for (std::size_t f = 0; f < kFiles; ++f) {
    std::string name = "src";  // built in steps: gcc 12 misreads "src" + to_string(f) (-Wrestrict)
    name += std::to_string(f) + ".asm";
    const std::uint32_t file = object.symbol(".file", 0, -2, 0, 103).auxFile(name).index();
    for (std::size_t s = 0; s < symbols; ++s) {
      std::string label = "L";
      label += std::to_string(f * symbols + s);
      object.symbol(label, address + static_cast<std::uint32_t>(s), code,
                    0, 6);
    }
    object.symbol(".nolist", static_cast<std::uint32_t>(lines - 2), -2, 0, 0);
    object.symbol(".list", static_cast<std::uint32_t>(lines), -2, 0, 0);
    object.symbol(".eof", 0, -2, 0, 103);
    std::string text;
    for (std::size_t l = 1; l <= lines; ++l) {
      code.line(file, static_cast<std::uint16_t>(l), address++, 0, 0);
      text += "        movlw   " + std::to_string(l % 256) + "      ; line " + std::to_string(l) + "\n";
    }
    testsupport::writeFile(input.dir->file(name), text);
  }
  object.symbol("_end", 0, -1, 0, 2);
  input.object = input.dir->file("app.out");
  testsupport::writeFile(input.object, object.bytes());
  return input;
}

const Input& inputFor(std::size_t scale) {
  static std::map<std::size_t, Input> inputs;
  if (!inputs.count(scale)) inputs.emplace(scale, makeInput(scale));
  return inputs.at(scale);
}

// Processor time (user and system) of the finished child processes so far.
double childSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_KestorListingAndCod(benchmark::State& state) {
  const Input& input = inputFor(static_cast<std::size_t>(state.range(0)));
  const std::string dir = input.object.substr(0, input.object.rfind('/'));
  for (auto _ : state) {
    const double before = childSeconds();
    const auto result =
        testsupport::runProgram(testsupport::programPath("kestor"), {"/q", "/p", "XT1110", "app.out"}, dir);
    state.SetIterationTime(childSeconds() - before);
    if (result.status != 0) state.SkipWithError("kestor failed");
  }
  state.counters["lines"] = static_cast<double>(kFiles * kLinesPerFile * state.range(0));
  state.counters["symbols"] = static_cast<double>(kFiles * kSymbolsPerFile * state.range(0));
}

BENCHMARK(BM_KestorListingAndCod)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

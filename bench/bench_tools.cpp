// Growth of the two file tools run as a user runs them: palude on an object
// whose program memory is 1, 2 and 4 MiB of code in 1,000, 2,000 and 4,000
// sections, and tobar /t on libraries of 5,000, 10,000 and 20,000 members.
// Each is set against a plain `cat` of the same input bytes, so that the
// cost of starting a process and reading the file shows apart from the
// tool's own work. Doubling the input should at most double the time
// (2.2x allowed). Times are the processor time of the child process.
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

using testsupport::LibraryBuilder;
using testsupport::ObjectBuilder;

constexpr std::uint32_t kSectionBytes = 1024;

// A 14-bit-family linked object with `count` code sections of 1 KiB, one
// after the other in program memory.
std::string codeObject(std::size_t count) {
  ObjectBuilder object;
  object.fileHeader(0x1240, 0x0002, 1600000000).optionalHeader(0x1240, 44200, 0x2550, 14, 8);
  std::string bytes(kSectionBytes, '\0');
  for (std::size_t i = 0; i < count; ++i) {
    for (std::uint32_t j = 0; j < kSectionBytes; ++j) bytes[j] = static_cast<char>(i * 7 + j);
    object
        .section("code" + std::to_string(i), 0x20,
                 static_cast<std::uint32_t>(i * kSectionBytes / 2))
        .data(bytes);
  }
  return object.bytes();
}

// A library of `count` small members, each defining a symbol of its own.
std::string library(std::size_t count) {
  LibraryBuilder lib;
  for (std::size_t i = 0; i < count; ++i) {
    ObjectBuilder object;
    object.fileHeader(0x1240, 0, 1600000000).optionalHeader(0x1240, 44200, 0x2550, 14, 8);
    auto& code = object.section(".code", 0x20, 0);
    code.data({1, 2, 3, 4, 5, 6, 7, 8});
    object.symbol("_f" + std::to_string(i), 0, code, 0x20, 2);
    std::string member = "m";  // built in steps: gcc 12 misreads "m" + to_string(i) (-Wrestrict)
    member += std::to_string(i) + ".o";
    lib.member(member, object);
  }
  return lib.bytes();
}

// One temporary directory per input, kept for the whole run.
const std::string& inputFile(const std::string& name, std::size_t count) {
  static std::map<std::string, std::unique_ptr<testsupport::TempDir>> dirs;
  static std::map<std::string, std::string> paths;
  const std::string key = name + std::to_string(count);
  if (!paths.count(key)) {
    dirs[key] = std::make_unique<testsupport::TempDir>();
    const std::string path = dirs[key]->file(name);
    testsupport::writeFile(path, name == "app.out" ? codeObject(count) : library(count));
    paths[key] = path;
  }
  return paths[key];
}

// Processor time (user and system) of the finished child processes so far.
double childSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The time of an iteration is the processor time of the program run, which
// the load of a shared machine disturbs far less than the wall clock.
void run(benchmark::State& state, const std::string& program, std::vector<std::string> arguments,
         const std::string& input) {
  const std::string dir = input.substr(0, input.rfind('/'));
  for (auto _ : state) {
    const double before = childSeconds();
    const auto result = testsupport::runProgram(program, arguments, dir);
    state.SetIterationTime(childSeconds() - before);
    if (result.status != 0) state.SkipWithError("the program failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(testsupport::readFile(input).size()));
}

void BM_Palude(benchmark::State& state) {
  const std::string& input = inputFile("app.out", static_cast<std::size_t>(state.range(0)));
  run(state, testsupport::programPath("palude"), {"/q", "app.out"}, input);
}

void BM_PaludeInputCat(benchmark::State& state) {
  const std::string& input = inputFile("app.out", static_cast<std::size_t>(state.range(0)));
  run(state, "/bin/cat", {"app.out"}, input);
}

void BM_TobarList(benchmark::State& state) {
  const std::string& input = inputFile("app.lib", static_cast<std::size_t>(state.range(0)));
  run(state, testsupport::programPath("tobar"), {"/t", "app.lib"}, input);
}

void BM_TobarInputCat(benchmark::State& state) {
  const std::string& input = inputFile("app.lib", static_cast<std::size_t>(state.range(0)));
  run(state, "/bin/cat", {"app.lib"}, input);
}

// Each size runs for at least two seconds of measured time.
void objectSizes(benchmark::internal::Benchmark* bench) {
  bench->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
  bench->UseManualTime()->MinTime(2.0);
}

void librarySizes(benchmark::internal::Benchmark* bench) {
  bench->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
  bench->UseManualTime()->MinTime(2.0);
}

BENCHMARK(BM_Palude)->Apply(objectSizes);
BENCHMARK(BM_PaludeInputCat)->Apply(objectSizes);
BENCHMARK(BM_TobarList)->Apply(librarySizes);
BENCHMARK(BM_TobarInputCat)->Apply(librarySizes);

}  // namespace

BENCHMARK_MAIN();

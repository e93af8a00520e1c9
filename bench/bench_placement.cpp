// Growth of relocatable placement: 100, 1,000 and 10,000 sections of mixed
// sizes placed into the code pages of a large byte-addressed part, each time
// choosing the memory as the linker does: the unprotected blocks that still
// have a hole, ordered by their largest hole (smallest first, stable), the
// first one that can take the section. Code sections are aligned to 2, so
// odd lengths leave one-byte holes behind.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "MemTarg.h"

namespace {

// 32 pages of 64 KB: the whole 2 MB program space, as a generic script
// declares it, the last page protected.
std::list<Memory> scriptMemories() {
  std::list<Memory> pages;
  for (std::uint32_t page = 0; page < 32; ++page) {
    const std::uint32_t start = page * 0x10000;
    pages.emplace_back("page" + std::to_string(page), start, start + 0xFFFF, rom, page == 31,
                       false, false, "", "", 0);
    pages.back().setWidthBits(8);
  }
  return pages;
}

// Mixed lengths from 1 to 200 bytes, the same sequence for every run.
std::vector<std::uint32_t> sectionLengths(std::size_t count) {
  std::vector<std::uint32_t> lengths(count);
  std::uint32_t seed = 12345;
  for (auto& length : lengths) {
    seed = seed * 1103515245u + 12345u;
    length = 1 + (seed >> 16) % 200;
  }
  return lengths;
}

bool placeOne(std::list<Memory>& memories, const std::string& name, std::uint32_t length) {
  const std::uint16_t alignment = 2;
  std::vector<MemoryCandidate> candidates;
  for (Memory& memory : memories) {
    if (memory.isProtected() || memory.getUnallocated().empty()) continue;
    candidates.emplace_back(&memory, memory.largestHole());
  }
  std::stable_sort(candidates.begin(), candidates.end(), holeSizeLess);
  for (const MemoryCandidate& candidate : candidates) {
    if (candidate.first->canFit(length, alignment)) {
      candidate.first->allocate(name, length, false, alignment);
      return true;
    }
  }
  return false;
}

void BM_PlaceRelocatableSections(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::vector<std::uint32_t> lengths = sectionLengths(count);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) names.push_back(".code_" + std::to_string(i));
  std::list<Memory> memories;
  for (auto _ : state) {
    state.PauseTiming();
    memories = scriptMemories();  // the previous run's blocks go while paused
    state.ResumeTiming();
    std::size_t placed = 0;
    for (std::size_t i = 0; i < count; ++i) placed += placeOne(memories, names[i], lengths[i]);
    if (placed != count) state.SkipWithError("a section did not fit");
    benchmark::DoNotOptimize(memories);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

BENCHMARK(BM_PlaceRelocatableSections)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Growth of placing one block of activation records: 1,000 to 8,000 records
// of four bytes, as the records of functions that never call one another
// share one block. Each record gets a range of its own in the bank; the time
// per record should stay flat as the block doubles.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "MemTarg.h"

namespace {

void BM_PlaceActivationRecordBlock(benchmark::State& state) {
  const auto count = static_cast<std::uint32_t>(state.range(0));
  ActRecMap records;
  for (std::uint32_t r = 0; r < count; ++r) records["rec_" + std::to_string(r)] = 4 * r;
  for (auto _ : state) {
    state.PauseTiming();
    auto bank = std::make_unique<Memory>("gpr", 0x100, 0x100 + 4 * count + 0xFF, ram, false, false,
                                         false, "", "", 0);
    bank->setWidthBits(8);
    state.ResumeTiming();
    bank->allocateActRec(records, 4 * count);
    benchmark::DoNotOptimize(bank->getAllocated().size());
    state.PauseTiming();
    bank.reset();  // the block goes while paused
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

BENCHMARK(BM_PlaceActivationRecordBlock)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Whole links of fuzzer-made inputs: the part of any core family, a script
// that fits it, the switches, one or two objects and a library member
// (LinkerFuzzInput.h; seeds of complete links come from LinkerSeeds.cpp).
// Every file a link writes is read back and checked, the output is
// converted as palude and kestor convert it, and its symbol table is held
// against the inputs (LinkerFuzzRun.h). A fault found aborts, so that the
// fuzzer keeps the input; so do an end of the process while written files
// are read back, an internal check and every sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzExit.h"
#include "LinkerFuzzRun.h"

namespace {

bool takeExit(const std::function<void()>& work) { return fuzzexit::takeExit(work).has_value(); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The linker's messages are its normal output; keep the fuzzer's log readable.
  if (!std::freopen("/dev/null", "w", stdout)) __builtin_trap();
  // The runs' directory goes with the process.
  std::atexit(removeLinkerFuzzWorkspace);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LinkerFuzzInput input;
  if (!LinkerFuzzInput::decode(data, size, input)) return 0;
  const LinkerFuzzResult result = runLinkerFuzzInput(input, takeExit);
  if (result.problems.empty()) return 0;
  for (const std::string& problem : result.problems) std::fprintf(stderr, "%s\n", problem.c_str());
  std::abort();
}

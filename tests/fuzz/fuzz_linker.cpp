// Whole links of fuzzer-made inputs: the part of any core family, a script
// that fits it, the switches, one or two objects and a library member
// (LinkerFuzzInput.h; seeds of complete links come from LinkerSeeds.cpp).
// Every file a link writes is read back and checked, the output is
// converted as palude and kestor convert it, and its symbol table is held
// against the inputs (LinkerFuzzRun.h). A fault found aborts, so that the
// fuzzer keeps the input; so do an internal check and every sanitizer
// report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "LinkerFuzzRun.h"

// The process ends only through here: during a run the end returns to the
// run's start (LinkerFuzzRun.h); at the fuzzer's end the runs' directory goes.
extern "C" void exit(int status) noexcept {
  linkerFuzzExit();
  removeLinkerFuzzWorkspace();
  std::fflush(nullptr);
  ::_exit(status);
}

// Frames that an end skips keep what they held.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The linker's messages are its normal output; keep the fuzzer's log readable.
  if (!std::freopen("/dev/null", "w", stdout)) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LinkerFuzzInput input;
  if (!LinkerFuzzInput::decode(data, size, input)) return 0;
  const LinkerFuzzResult result = runLinkerFuzzInput(input);
  if (result.problems.empty()) return 0;
  for (const std::string& problem : result.problems) std::fprintf(stderr, "%s\n", problem.c_str());
  std::abort();
}

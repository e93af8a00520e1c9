// Taking back the ends of a run. The tools end the process on some bad
// input (a fatal report, Message::exit); those ends are part of their
// behaviour, not faults. A fuzz target that includes this header (in its one
// source file: it defines exit()) runs such work through takeExit: an exit()
// made meanwhile returns there with its status instead of ending the process.
//
// What the frames skipped that way held is lost: their memory leaks (leak
// detection is off for such a target), and the files they held open are
// closed here. Whatever must be released every time belongs to the caller's
// frame. An internal check (platform::checkFailed aborts in fuzz builds) and
// every sanitizer report still count as crashes.
#pragma once

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>

namespace fuzzexit {

inline std::jmp_buf gExitPoint;
inline bool gTaking = false;
inline int gStatus = 0;

// The descriptors open now.
inline std::set<int> openDescriptors() {
  std::set<int> open;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (const dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] != '.') open.insert(std::atoi(entry->d_name));
    }
    ::closedir(dir);
  }
  return open;
}

// Closes what a skipped frame left open: every descriptor not open before
// the work began. Nothing the tools open outlives a run.
inline void closeDescriptorsSince(const std::set<int>& before) {
  for (const int descriptor : openDescriptors()) {
    if (!before.count(descriptor)) ::close(descriptor);
  }
}

// Runs `work`: nothing when it returns, the status when it called exit().
template <typename Work>
std::optional<int> takeExit(Work&& work) {
  const std::set<int> before = openDescriptors();
  gTaking = true;
  if (setjmp(gExitPoint) == 0) {
    work();
    gTaking = false;
    return std::nullopt;
  }
  gTaking = false;
  closeDescriptorsSince(before);
  return gStatus;
}

}  // namespace fuzzexit

// Outside takeExit the process ends as usual, through the C library's own
// exit (the fuzzer's end of a run and the coverage runtime's profile rely on
// its handlers).
extern "C" void exit(int status) noexcept {
  if (fuzzexit::gTaking) {
    fuzzexit::gStatus = status;
    std::longjmp(fuzzexit::gExitPoint, 1);
  }
  using Exit = void (*)(int);
  if (const auto real = reinterpret_cast<Exit>(::dlsym(RTLD_NEXT, "exit"))) real(status);
  std::fflush(nullptr);
  ::_exit(status);
}

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

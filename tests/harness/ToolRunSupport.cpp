/*
 * Lists a directory's entry names in sorted order. It also runs a callback with the process's soft
 * file-size limit lowered and SIGXFSZ ignored, then restores both; a child started inside the
 * callback inherits the limit and the ignored signal.
 */
#include "ToolRunSupport.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

namespace testsupport {

std::vector<std::string> directoryNames(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

RunResult withFileSizeLimit(unsigned long limit, const std::function<RunResult()>& run) {
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit lowered = saved;
  lowered.rlim_cur = limit;
  const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &lowered);
  RunResult result = run();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedHandler);
  return result;
}

}  // namespace testsupport

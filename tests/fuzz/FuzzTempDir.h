// The working directory of a fuzz target's process: a fresh directory under
// the system's temporary directory, removed with everything in it at exit,
// which ends libFuzzer's normal runs. A crash or an interrupt ends the
// process without it and leaves the directory, with the files of the input
// that ended it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace fuzztemp {

class TemporaryDirectory {
 public:
  explicit TemporaryDirectory(const std::string& prefix) {
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::temp_directory_path(error);
    if (error) __builtin_trap();
    std::string pattern = (parent / (prefix + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) __builtin_trap();
    cPath = std::move(pattern);
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(cPath, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::string& path() const { return cPath; }

 private:
  std::string cPath;
};

}  // namespace fuzztemp

// Helpers of the end-to-end tests of the file tools: the names a run left in
// a directory, and a run whose writes fail once a file grows past a limit
// (the tests run as root, so a read-only directory would not stop a write).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace testsupport {

// The names in the directory, sorted.
std::vector<std::string> directoryNames(const std::string& path);

// Runs `run` with the file-size limit of the process (and so of the child it
// starts) lowered to `limit` bytes; SIGXFSZ is ignored meanwhile, so that a
// write past the limit fails instead of ending the child.
RunResult withFileSizeLimit(unsigned long limit, const std::function<RunResult()>& run);

}  // namespace testsupport

// Fixtures of the librarian tests: small object files made by the test-side
// object writer, and running the built tobar in a temporary directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ObjectBuilder.h"
#include "TestSupport.h"
#include "ToolRunSupport.h"

namespace tobartest {

inline constexpr std::uint32_t kTimeA = 1600000000;  // Sun Sep 13 12:26:40 2020 UTC
inline constexpr std::uint32_t kTimeB = 1000000000;  // Sun Sep  9 01:46:40 2001 UTC

// A 14-bit-family object with one code section and one defined external
// symbol; `extra` adds a ".file" entry, a relocation and line numbers.
testsupport::ObjectBuilder object(const std::string& symbol, std::vector<std::uint8_t> code,
                                  std::uint32_t timdat, bool extra = false);

// The banner lines and the summary that every normal run prints.
std::string banner();
std::string summary(int errors);

// Runs tobar with the arguments in the directory, with TZ=UTC.
testsupport::RunResult tobar(const std::string& cwd, const std::vector<std::string>& arguments);
// The same, with the file-size limit of the run lowered to `limit` bytes
// (a write past it fails instead of ending the program).
testsupport::RunResult tobarWithFileSizeLimit(const std::string& cwd,
                                              const std::vector<std::string>& arguments,
                                              unsigned long limit);

using testsupport::directoryNames;

// The help screen, byte for byte.
std::string helpScreen();

}  // namespace tobartest

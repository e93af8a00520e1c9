// Running the parser's test driver as a user runs the linker: files in a
// temporary directory (with a small device database of its own), the driver
// started there, its standard output and exit status compared exactly.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"

namespace parsertest {

using Files = std::vector<std::pair<std::string, std::string>>;

// One run of the driver: the files to write, the arguments after the
// program name, and what must come out. In `output`, $T stands for the
// temporary directory.
struct DriverCase {
  const char* title;
  Files files;
  std::vector<std::string> args;
  std::string output;
  int status = 0;
};

// The devices of the test database: "xt4420" and "qz880" are parts; the
// generic core name "tarno" loads the part "VV_TN100", device name "tn100".
std::string deviceDatabase();

// The first three lines of every successful dump, for device xt4420 and the
// test database.
std::string header(const std::string& device = "xt4420", const std::string& flags = "");
// A successful dump: header, the given lines, the default library directory.
std::string dump(const std::string& lines, const std::string& device = "xt4420",
                 const std::string& flags = "");
// An error that ends the run: the message and the summary.
std::string error(const std::string& message);

// A 20-byte object file header with the given f_flags.
std::string objectHeader(unsigned flags);

// Writes the files (and db/8bit_device.info) into a fresh directory, runs
// the driver there with "/b $T/db/x" in front of the arguments (unless
// `useDatabase` is false), and returns the result with $T put back.
testsupport::RunResult runDriver(const Files& files, const std::vector<std::string>& args,
                                 bool useDatabase = true);

// Runs every case and compares output and status.
void runCases(const std::vector<DriverCase>& cases, bool useDatabase = true);

}  // namespace parsertest

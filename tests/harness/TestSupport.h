// Helpers shared by the test programs: a temporary directory that removes
// itself, file reading and writing, and running a built program of the tool
// chain as a user does, with its standard output and exit status.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return cPath; }
  std::string file(const std::string& name) const { return cPath + "/" + name; }

 private:
  std::string cPath;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
// A map or error map file with the time of its "Created" line replaced by
// "<time>", so that it can be compared whole.
std::string maskCreatedLine(const std::string& text);

struct RunResult {
  int status = -1;       // exit status; -1 when not started or killed
  std::string output;    // standard output
  std::string errors;    // standard error
};

// Path of a built program of the tool chain (in the build's bin/).
std::string programPath(const std::string& name);

// Runs the program with the arguments (argv[0] is the program's path) in the
// directory `cwd`, with `input` on standard input; no shell is involved.
RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& cwd = ".", const std::string& input = "");

}  // namespace testsupport

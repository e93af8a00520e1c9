/*
 * Gives tests a scratch directory that removes itself, whole-file byte reads and writes, and a way
 * to run a built program. runProgram passes input and collects output through three temporary
 * files that it creates itself. It forks, points the child's standard input, output and error at
 * those files, and waits for the child. Each call removes its three files afterwards.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "varnel-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place and creates the directory, so cPath is set only once a
  // real directory exists.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  cPath = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports failure in `ignored` instead of throwing, so a removal failure
  // never escapes the destructor.
  std::filesystem::remove_all(cPath, ignored);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

// Only the first " - Created " is masked. The text up to and including the mark is kept,
// everything up to the next newline becomes "<time>", and the newline and the rest stay: "Map -
// Created 12:00\nX" becomes "Map - Created <time>\nX".
std::string maskCreatedLine(const std::string& text) {
  const std::string mark = " - Created ";
  const std::size_t at = text.find(mark);
  if (at == std::string::npos) return text;
  const std::size_t end = text.find('\n', at);
  return text.substr(0, at + mark.size()) + "<time>" + text.substr(end);
}

// VARNEL_BIN_DIR is a compile-time macro naming the build's program directory.
std::string programPath(const std::string& name) { return std::string(VARNEL_BIN_DIR) + "/" + name; }

namespace {

std::string tempFileName(const char* tag) {
  std::string pattern = (std::filesystem::temp_directory_path() / "varnel-run-").string() + tag + "-XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::close(fd);
  return pattern;
}

}  // namespace

RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& cwd, const std::string& input) {
  std::string inName = tempFileName("in");
  std::string outName = tempFileName("out");
  std::string errName = tempFileName("err");
  writeFile(inName, input);
  RunResult result;
  pid_t child = ::fork();
  if (child == 0) {
    int in = ::open(inName.c_str(), O_RDONLY);
    // Output and error files are opened without O_CREAT, so they must already exist, which
    // tempFileName ensures.
    int out = ::open(outName.c_str(), O_WRONLY | O_TRUNC);
    int err = ::open(errName.c_str(), O_WRONLY | O_TRUNC);
    // The files are opened before chdir, so a failed open or a bad cwd ends the child with 127
    // before exec.
    if (in < 0 || out < 0 || err < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  // status stays -1 unless the child exits normally, as when it is killed by a signal; a failed
  // exec shows as 127.
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  }
  result.output = readFile(outName);
  result.errors = readFile(errName);
  std::filesystem::remove(inName);
  std::filesystem::remove(outName);
  std::filesystem::remove(errName);
  return result;
}

}  // namespace testsupport

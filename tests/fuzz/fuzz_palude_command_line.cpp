// palude's command line as a user gives it: the built program is run on
// fuzzer-made arguments and a fuzzer-made object "app.out". The input holds
// the arguments separated by NUL bytes, then two NUL bytes and the object.
// The run must end with status 0 or 1 (a sanitizer finding in the child
// ends it with a status of its own), never with 0 after an error message,
// and nothing but the hex files of app.out may appear beside it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ToolRunSupport.h"

namespace {

// The directory palude runs in, inside a directory of its own that also
// takes its standard output.
const testsupport::TempDir& outerDirectory() {
  static const testsupport::TempDir dir;
  return dir;
}

const std::string& workDirectory() {
  static const std::string path = [] {
    // Findings of the child's sanitizers must not look like its own status 1.
    ::setenv("ASAN_OPTIONS", "exitcode=86:detect_leaks=0", 1);
    ::setenv("UBSAN_OPTIONS", "halt_on_error=1:exitcode=87", 1);
    const std::string work = outerDirectory().file("work");
    std::filesystem::create_directory(work);
    return work;
  }();
  return path;
}

struct Run {
  int status = -1;  // -1 when a signal ended the child
  std::string output;
};

// Runs palude in the directory with its standard output in a file there.
// The wait is repeated when a signal interrupts it: libFuzzer's timer
// interrupts waits many times a second.
Run runPalude(const std::string& directory, const std::vector<std::string>& words) {
  const std::string outputName = directory + "/../palude-output.txt";
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(outputName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || ::chdir(directory.c_str()) != 0) ::_exit(127);
    ::dup2(out, 1);
    std::vector<char*> argv;
    const std::string program = testsupport::programPath("palude");
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  Run run;
  int status = 0;
  pid_t waited = -1;
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.output = testsupport::readFile(outputName);
  return run;
}

bool isExpectedFile(const std::string& name) {
  return name == "app.out" || name == "app.hex" || name == "app.hxl" || name == "app.hxh";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& dir = workDirectory();
  for (const std::string& name : testsupport::directoryNames(dir)) {
    std::filesystem::remove_all(dir + "/" + name);
  }
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find(std::string(2, '\0'));
  const std::string arguments = input.substr(0, end);
  testsupport::writeFile(dir + "/app.out", end == std::string::npos ? "" : input.substr(end + 2));

  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= arguments.size() && words.size() < 16) {
    const std::size_t stop = std::min(arguments.find('\0', start), arguments.size());
    words.push_back(arguments.substr(start, stop - start));
    start = stop + 1;
  }
  const Run result = runPalude(dir, words);
  if (result.status != 0 && result.status != 1) __builtin_trap();
  if (result.status == 0 && result.output.find("Error - ") != std::string::npos) __builtin_trap();
  for (const std::string& name : testsupport::directoryNames(dir)) {
    if (!isExpectedFile(name)) __builtin_trap();
  }
  return 0;
}

// The linker's command line on fuzzer-made arguments, read by the Parser
// into a real Linker: /u symbols and their substitution, /p with the generic
// scripts of the build, /k and LKRPATH searches, /z, /mod-init and every
// other switch. The input holds the arguments separated by NUL bytes, then
// two NUL bytes and the text of a script "s.lkr" that the arguments may
// name; an object "a.o" stands beside it. The run's process-ending reports
// become an exception through the reader's test hook.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DeviceDatabase.h"
#include "Linker.h"
#include "Message.h"
#include "Parser.h"
#include "TestSupport.h"

namespace {

struct FatalReport {};

[[noreturn]] void throwFatal(const std::string&) { throw FatalReport{}; }

// The working directory of every run, with an object file whose header the
// first pass reads.
const testsupport::TempDir& workDirectory() {
  static const testsupport::TempDir dir;
  static const bool ready = [] {
    std::string header(20, '\0');
    header[0] = 0x40;
    header[1] = 0x12;
    header[18] = 0x10;  // absolute
    testsupport::writeFile(dir.file("a.o"), header);
    return ::chdir(dir.path().c_str()) == 0;
  }();
  if (!ready) std::abort();
  return dir;
}

// /b would point the database anywhere, and a database that cannot be found
// ends the process by design: the run always uses the build's database.
bool isDatabaseSwitch(const std::string& argument) {
  return argument.size() >= 2 && (argument[0] == '/' || argument[0] == '-') &&
         (argument[1] == 'b' || argument[1] == 'B');
}

void resetProcessState() {
  Message::resetForTests();
  Message::setQuiet(true);
  deviceName.reset();
  absoluteMode = false;
  stackAnalysis = false;
  evenFillStart = false;
  exePath.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* const silenced = std::freopen("/dev/null", "w", stdout);
  (void)silenced;
  const testsupport::TempDir& dir = workDirectory();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find(std::string(2, '\0'));
  const std::string arguments = input.substr(0, end);
  testsupport::writeFile(dir.file("s.lkr"), end == std::string::npos ? "" : input.substr(end + 2));

  std::vector<std::string> words = {"_varnel", "/b", std::string(VARNEL_BIN_DIR) + "/x"};
  std::size_t start = 0;
  while (start <= arguments.size() && words.size() < 64) {
    const std::size_t stop = std::min(arguments.find('\0', start), arguments.size());
    const std::string word = arguments.substr(start, stop - start);
    if (!isDatabaseSwitch(word)) words.push_back(word);
    start = stop + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);

  resetProcessState();
  Parser::setFatalHookForTests(throwFatal);
  try {
    Parser parser;
    Linker linker;
    parser.parseCommandLine(static_cast<int>(words.size()), argv.data(), linker);
  } catch (const FatalReport&) {
    // The run would have ended here with the report's message.
  }
  return 0;
}

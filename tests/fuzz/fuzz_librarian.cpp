// The librarian's commands on a fuzzer-made library: list, delete, replace
// and extract, run in-process through the Archiver. The first byte chooses
// the command and which member it names; the rest is the library file.
// Every member that extraction writes must read back as an object that
// passes the object check, and every library it rewrites must read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Archive.h"
#include "Archiver.h"
#include "CoffFile.h"
#include "Message.h"
#include "ObjectBuilder.h"
#include "TestSupport.h"

namespace {

constexpr const char* kLibrary = "fuzz.lib";
constexpr const char* kReplacement = "r.o";

// The working directory, entered once; every run starts from it empty but
// for the replacement object.
const testsupport::TempDir& workDirectory() {
  static const testsupport::TempDir dir;
  static const bool ready = ::chdir(dir.path().c_str()) == 0;
  if (!ready) std::abort();
  return dir;
}

std::string replacementObject() {
  testsupport::ObjectBuilder object;
  object.fileHeader(0x1240, 0, 1).optionalHeader(0x5678, 44200, 0x2550, 14, 8);
  auto& code = object.section(".code", 0x20);
  code.data({1, 2, 3, 4});
  object.symbol("_replaced", 0, code, 0x20, 2);
  return object.bytes();
}

void emptyDirectory(const std::string& path) {
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    std::filesystem::remove_all(entry.path());
  }
}

// The members' names as the librarian sees them (none when the library
// does not read).
std::vector<std::string> memberNames() {
  std::vector<std::string> names;
  const std::unique_ptr<Archive> archive =
      Archive::make(kLibrary, Archive::MemberCheck::leaveToCaller);
  if (archive) {
    for (const auto& member : archive->cMembers) names.push_back(member->cName);
  }
  return names;
}

// Every file extraction left beside the library reads back and passes the
// object check.
void checkExtractedFiles(const std::string& directory) {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name == kLibrary || name == kReplacement) continue;
    const std::unique_ptr<Coff> back = Coff::make(name);
    if (!back || !back->verify()) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static std::FILE* const silenced = std::freopen("/dev/null", "w", stdout);
  (void)silenced;
  const testsupport::TempDir& dir = workDirectory();
  emptyDirectory(dir.path());
  const std::uint8_t control = data[0];
  testsupport::writeFile(dir.file(kLibrary),
                         std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  static const std::string replacement = replacementObject();
  testsupport::writeFile(dir.file(kReplacement), replacement);

  Message::setQuiet(true);
  const std::vector<std::string> names = memberNames();
  std::vector<std::string> chosen;
  if (!names.empty() && (control & 0x10)) chosen.push_back(names[(control >> 5) % names.size()]);
  int command = cmdList;
  switch (control & 3) {
    case 0:
      command = cmdList;
      break;
    case 1:
      command = cmdDelete;
      break;
    case 2:
      command = cmdReplace;
      chosen = {kReplacement};
      break;
    default:
      command = cmdExtract;
      break;
  }
  Message::resetForTests();
  Message::setQuiet(true);
  Archiver archiver;
  std::string error;
  archiver.setCommand(command, kLibrary, chosen, error);
  const bool done = archiver.execute();
  if (command == cmdExtract) checkExtractedFiles(dir.path());
  // A library the librarian rewrote reads back.
  if (done && command != cmdList && command != cmdExtract) {
    if (!Archive::make(kLibrary, Archive::MemberCheck::leaveToCaller)) __builtin_trap();
  }
  return 0;
}

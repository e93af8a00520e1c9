// The librarian's commands run in-process through the Archiver, on a
// fuzzer-made library or on one it creates from fuzzer-made objects. The
// first byte chooses: bits 0-1 the command on a given library (list, delete,
// replace, extract), bit 2 the creation, bit 4 whether a member is named and
// bits 5-7 which one.
//   bit 2 clear   the rest is the library file; the command runs on it.
//   bit 2 set     the rest holds up to four objects, each after its length
//                 (two bytes, little-endian; the last takes what is left).
//                 /c makes a library of them; then /t, /x, /r and /d run on
//                 it in turn.
// Every member that extraction writes must read back as an object that
// passes the object check, and every library written must read back. A
// created library holds the objects in order, each as the writer lays the
// object out; extraction gives each of them back so, and replacing or
// deleting a member leaves the others as they were.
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
constexpr std::size_t kMaxObjects = 4;
// Sections without bytes in the file are held as zeros of their size, up to
// the reader's limit; every command of a creation reads and copies them
// again. Objects are taken up to what keeps a run short.
constexpr std::size_t kMaxHeldBytes = std::size_t{1} << 20;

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

std::unique_ptr<Archive> readBack() {
  return Archive::make(kLibrary, Archive::MemberCheck::leaveToCaller);
}

// The members' names as the librarian sees them (none when the library
// does not read).
std::vector<std::string> memberNames() {
  std::vector<std::string> names;
  if (const std::unique_ptr<Archive> archive = readBack()) {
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

bool run(int command, const std::vector<std::string>& members) {
  Message::resetForTests();
  // Not quiet: the listing prints only then (standard output goes nowhere).
  Archiver archiver;
  std::string error;
  archiver.setCommand(command, kLibrary, members, error);
  return archiver.execute();
}

// The given library and one command on it.
void commandOnLibrary(std::uint8_t control, const std::string& library) {
  const testsupport::TempDir& dir = workDirectory();
  testsupport::writeFile(dir.file(kLibrary), library);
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
  const bool done = run(command, chosen);
  if (command == cmdExtract) checkExtractedFiles(dir.path());
  // A library the librarian rewrote reads back.
  if (done && command != cmdList && command != cmdExtract && !readBack()) __builtin_trap();
}

// The objects of a creation input: each after its two-byte length, the last
// taking what is left.
std::vector<std::string> objectsOf(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> objects;
  while (size > 0 && objects.size() < kMaxObjects) {
    std::size_t length = size;
    if (size >= 2 && objects.size() + 1 < kMaxObjects) {
      length = std::min<std::size_t>(size - 2, data[0] | data[1] << 8);
      data += 2;
      size -= 2;
    }
    objects.emplace_back(reinterpret_cast<const char*>(data), length);
    data += length;
    size -= length;
  }
  return objects;
}

// The image of an object as the writer lays it out (its time stamp kept):
// what a library holds of it and what extraction gives back.
std::string laidOut(const Coff& object) {
  Coff copy(object);
  copy.layOut();
  std::FILE* file = std::tmpfile();
  if (!file) __builtin_trap();
  if (!copy.write(file, 0)) __builtin_trap();
  std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) __builtin_trap();
  std::fclose(file);
  return bytes;
}

std::size_t heldBytes(const Coff& object) {
  std::size_t held = 0;
  for (const auto& [name, data] : object.cRawData) held += data.size();
  return held;
}

// The library reads back with exactly these members, in this order, each
// as the writer lays out the object it was made from.
void expectMembers(const std::vector<std::string>& names, const std::vector<std::string>& images) {
  const std::unique_ptr<Archive> archive = readBack();
  if (!archive || archive->cMembers.size() != names.size()) __builtin_trap();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Coff& member = *archive->cMembers[i];
    if (member.cName != names[i] || !member.verify() || laidOut(member) != images[i]) __builtin_trap();
  }
}

// /c of the objects, then /t, /x, /r and /d on the library it made.
void createAndUse(std::uint8_t control, const std::vector<std::string>& objects) {
  const testsupport::TempDir& dir = workDirectory();
  std::vector<std::string> names;
  std::vector<std::string> images;  // as the library must hold them
  if (objects.empty()) return;
  bool valid = true;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    names.push_back("m" + std::to_string(i) + ".o");
    testsupport::writeFile(dir.file(names.back()), objects[i]);
    Message::resetForTests();
    Message::setQuiet(true);
    const std::unique_ptr<Coff> object = Coff::make(names.back());
    if (object && heldBytes(*object) > kMaxHeldBytes) return;
    valid = valid && object && object->verify(msgNone);
    images.push_back(valid ? laidOut(*object) : std::string());
  }
  // Only valid objects make a library; a creation that fails leaves none.
  if (!run(cmdCreate, names)) {
    if (std::filesystem::exists(kLibrary)) __builtin_trap();
    return;
  }
  if (!valid) __builtin_trap();
  expectMembers(names, images);
  if (!run(cmdList, {})) __builtin_trap();
  // Extraction gives every object back as the library holds it.
  for (const std::string& name : names) std::filesystem::remove(name);
  if (!run(cmdExtract, {})) __builtin_trap();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (testsupport::readFile(dir.file(names[i])) != images[i]) __builtin_trap();
  }
  // A member replaced by another object; the others stay as they were.
  const std::size_t replaced = (control >> 5) % names.size();
  testsupport::writeFile(dir.file(names[replaced]), replacementObject());
  if (run(cmdReplace, {names[replaced]})) {
    images[replaced] = laidOut(*Coff::make(names[replaced]));
    expectMembers(names, images);
  }
  // One deleted.
  const std::size_t deleted = (control >> 3 & 3) % names.size();
  if (!run(cmdDelete, {names[deleted]})) __builtin_trap();
  names.erase(names.begin() + static_cast<std::ptrdiff_t>(deleted));
  images.erase(images.begin() + static_cast<std::ptrdiff_t>(deleted));
  expectMembers(names, images);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static std::FILE* const silenced = std::freopen("/dev/null", "w", stdout);
  (void)silenced;
  const testsupport::TempDir& dir = workDirectory();
  emptyDirectory(dir.path());
  static const std::string replacement = replacementObject();
  testsupport::writeFile(dir.file(kReplacement), replacement);
  const std::uint8_t control = data[0];
  Message::resetForTests();
  Message::setQuiet(true);
  if (control & 4) {
    createAndUse(control, objectsOf(data + 1, size - 1));
  } else {
    commandOnLibrary(control, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  }
  return 0;
}

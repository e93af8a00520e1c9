// A whole link on a fuzzer-made object and a one-member library made from
// fuzzer bytes, against a fixed script and the part XT1220 of the example
// database. Layout of an input:
//   byte 0      options: 1 absolute mode, 2 STACK statement, 4 /mod-init,
//               8 /strip-section, 16 /s
//   bytes 1-2   length L of the object (little-endian)
//   L bytes     the object file
//   the rest    the library member's image
//
// Runs of the linker end the process on some bad input (a fatal report of
// the object reader or a failure of the call graph); those ends are part of
// the program's behaviour, not faults. This target takes them back: its own
// exit() returns to the input's start while a link runs. What the frames
// skipped that way held leaks, so leak detection is off for this target; the
// Linker itself is released every time. An internal check
// (platform::checkFailed, _Exit) and every sanitizer report still count as
// crashes.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "DeviceDatabase.h"
#include "Linker.h"
#include "Message.h"
#include "Parser.h"

namespace {

std::jmp_buf gLinkExit;
bool gLinking = false;

const char* const kScript =
    "CODEPAGE   NAME=vectors START=0x0   END=0x4    PROTECTED\n"
    "CODEPAGE   NAME=page0   START=0x5   END=0x7FF\n"
    "CODEPAGE   NAME=page1   START=0x800 END=0xFFF  FILL=0x3FFF\n"
    "DATABANK   NAME=gpr0    START=0x20  END=0x6F\n"
    "DATABANK   NAME=gpr1    START=0xA0  END=0xEF\n"
    "SHAREBANK  NAME=shr     START=0x70  END=0x7F\n"
    "SECTION    NAME=vars    RAM=gpr1\n";

struct Workspace {
  std::string dir;
  std::string file(const char* name) const { return dir + "/" + name; }
};

const Workspace& workspace() {
  static const Workspace space = [] {
    char pattern[] = "/tmp/fuzz-linker-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (!dir) __builtin_trap();
    // The linker's messages are its normal output; keep the log readable.
    if (!std::freopen("/dev/null", "w", stdout)) __builtin_trap();
    if (resLoadPart("XT1220", VARNEL_BIN_DIR "/_varnel") != 0) __builtin_trap();
    return Workspace{dir};
  }();
  return space;
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) __builtin_trap();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// A library of one member "m.o": the magic, the 280-byte header, the image.
std::string libraryOf(const std::string& image) {
  std::string header(280, ' ');
  header.replace(0, 4, "m.o/");
  const std::string size = std::to_string(image.size()) + "l";
  header.replace(256, 12, std::string(12, '\0'));
  header.replace(268, 10, std::string(10, '\0'));
  header.replace(268, size.size(), size);
  header[278] = 0x60;
  header[279] = 0x0A;
  return std::string("!<arch>\n", 8) + header + image;
}

std::string scriptText(std::uint8_t options) {
  std::string text = kScript;
  // In absolute mode the reader merges the unprotected code pages into ones
  // of its own naming, so a statement cannot name page0 there.
  if (!(options & 1)) text += "SECTION    NAME=PROG    ROM=page0\n";
  if (options & 2) text += "STACK      SIZE=0x10 RAM=gpr0\n";
  return text;
}

void link(std::uint8_t options, const Workspace& space, Parser& parser, Linker& linker) {
  std::string error;
  parser.parseFile(space.file("link.lkr"), linker);
  if (!linker.addObjectFile(space.file("a.o"), error)) return;
  if (!linker.addLibraryFile(space.file("m.lib"), error)) return;
  if (!linker.setOutputFile(space.file("out.o"), error)) return;
  if (options & 4) linker.addModInit("data", 0x1234);
  if (options & 8) linker.addStripSection("empty");
  if (options & 16) linker.setStrip(true, error);
  linker.link(error);
}

[[noreturn]] void throwFatal(const std::string&) { std::longjmp(gLinkExit, 1); }

}  // namespace

// The process ends only through here: during a link it returns to the
// input's start instead.
extern "C" void exit(int status) noexcept {
  if (gLinking) std::longjmp(gLinkExit, 1);
  std::fflush(nullptr);
  ::_exit(status);
}

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const Workspace& space = workspace();
  const std::uint8_t options = data[0];
  const std::size_t objectSize = std::min<std::size_t>(size - 3, data[1] | (data[2] << 8));
  const char* bytes = reinterpret_cast<const char*>(data + 3);
  writeBytes(space.file("a.o"), std::string(bytes, objectSize));
  writeBytes(space.file("m.lib"), libraryOf(std::string(bytes + objectSize, size - 3 - objectSize)));
  writeBytes(space.file("link.lkr"), scriptText(options));

  Message::resetForTests();
  Message::setQuiet(true);
  Parser::setFatalHookForTests(throwFatal);
  absoluteMode = (options & 1) != 0;
  // The linker and the reader live outside the frames an exit skips, so
  // that they are released whichever way the link ends.
  const auto parser = std::make_unique<Parser>();
  const auto linker = std::make_unique<Linker>();
  gLinking = true;
  if (setjmp(gLinkExit) == 0) link(options, space, *parser, *linker);
  gLinking = false;
  return 0;
}

// Linker-script reading on arbitrary file contents. The first byte chooses
// the client (a recording client that accepts everything, or the real Linker
// with its refusals) and absolute mode; the rest is the script. The reader's
// process-ending reports are turned into an exception by the test hook, so
// one process runs every input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzTempDir.h"
#include "Linker.h"
#include "Parser.h"

namespace {

struct FatalReport {
  std::string text;
};

[[noreturn]] void throwFatal(const std::string& text) { throw FatalReport{text}; }

// Records every setting; never refuses.
class RecordingClient : public ParserClient {
 public:
  std::vector<std::string> calls;

  bool setMinHeapSize(std::uint32_t size, std::string&) override { return note("heap", size); }
  bool setMapFile(const std::string& name, std::string&) override { return note("map " + name); }
  bool setOutputFile(const std::string& name, std::string&) override { return note("out " + name); }
  bool addObjectFile(const std::string& name, std::string&) override { return note("obj " + name); }
  bool addLibraryFile(const std::string& name, std::string&) override { return note("lib " + name); }
  bool addCodePage(const Memory& m, std::string&) override { return memory("code", m); }
  bool addLinearMemory(const LinearMemory& m, std::string&) override { return memory("linear", m); }
  bool addDataBank(const Memory& m, std::string&) override { return memory("data", m); }
  bool addShareBank(const Memory& m, std::string&) override { return memory("share", m); }
  bool addAccessBank(const Memory& m, std::string&) override { return memory("access", m); }
  bool addSectionDesc(const SectionDesc& s, std::string&) override {
    return note("section " + s.getName() + s.getLoadMemory() + s.getRunMemory());
  }
  bool setStackDesc(const StackDesc& s, std::string&) override {
    return note("stack " + s.getRunMemory(), s.getSize());
  }
  bool addLibPath(const std::string& dir, std::string&) override { return note("libpath " + dir); }
  bool setStrip(bool, std::string&) override { return note("strip"); }
  void defineSymbol(const std::string& name, std::uint32_t value) override { note(name, value); }
  void addModInit(const std::string& name, std::uint32_t value) override { note(name, value); }
  void addStripSection(const std::string& name) override { note(name); }

 private:
  bool note(const std::string& text, std::uint32_t value = 0) {
    calls.push_back(text + std::to_string(value));
    return true;
  }
  bool memory(const char* kind, const Memory& m) {
    // Every memory handed on starts at or below its end.
    if (m.getStart() > m.getEnd()) __builtin_trap();
    return note(kind + m.getName() + m.getFill() + m.getShadowMemory(), m.getLength());
  }
};

std::string scriptPath() {
  static const fuzztemp::TemporaryDirectory directory("fuzz-script-");
  return directory.path() + "/input.lkr";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string path = scriptPath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  std::fwrite(data + 1, 1, size - 1, file);
  std::fclose(file);

  Parser::setFatalHookForTests(throwFatal);
  absoluteMode = (mode & 2) != 0;
  Parser parser;
  try {
    if (mode & 1) {
      Linker linker;
      parser.parseFile(path, linker);
    } else {
      RecordingClient client;
      parser.parseFile(path, client);
    }
  } catch (const FatalReport&) {
    // The run would have ended here with the report's message.
  }
  return 0;
}

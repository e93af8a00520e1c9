#include "LinkerFuzzRun.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>

#include "Coff2Cod.h"
#include "CoffFile.h"
#include "DeviceDatabase.h"
#include "FileBytes.h"
#include "Hex.h"
#include "LinkerFuzzOracle.h"
#include "Linker.h"
#include "Message.h"
#include "ObjectBuilder.h"
#include "Parser.h"
#include "Platform.h"
#include "StackReport.h"
#include "TestSupport.h"

namespace {

// The family's script of a few small memories: a protected reset page with
// a SECTION statement for "reset", a code page with a fill value, data banks
// and, where the family has them, share or access banks.
const char* compactScript(int family) {
  switch (family) {
    case VELMO:
      return "LIBPATH .\n"
             "CODEPAGE   NAME=vectors START=0x0   END=0x3    PROTECTED\n"
             "CODEPAGE   NAME=page0   START=0x4   END=0x7FF  FILL=0x3FFF\n"
             "CODEPAGE   NAME=page1   START=0x800 END=0xFFF\n"
             "DATABANK   NAME=gpr0    START=0x20  END=0x6F\n"
             "DATABANK   NAME=gpr1    START=0xA0  END=0xEF\n"
             "SHAREBANK  NAME=shr     START=0x70  END=0x7F\n"
             "SECTION    NAME=reset   ROM=vectors\n";
    case QUISP:
      return "LIBPATH .\n"
             "CODEPAGE   NAME=vectors START=0x0   END=0x3    PROTECTED\n"
             "CODEPAGE   NAME=page0   START=0x4   END=0x1FFF FILL=0xFFFF\n"
             "SHAREBANK  NAME=shr     START=0x1A  END=0x1F\n"
             "DATABANK   NAME=gpr0    START=0x20  END=0xFF\n"
             "DATABANK   NAME=gpr1    START=0x120 END=0x1FF\n"
             "SECTION    NAME=reset   ROM=vectors\n";
    case TARNO:
      return "LIBPATH .\n"
             "CODEPAGE   NAME=vectors START=0x0   END=0x3    PROTECTED\n"
             "CODEPAGE   NAME=page0   START=0x4   END=0x1FF  FILL=0xFFF\n"
             "CODEPAGE   NAME=page1   START=0x200 END=0x3FF\n"
             "SHAREBANK  NAME=shr     START=0x8   END=0xF\n"
             "DATABANK   NAME=gpr0    START=0x10  END=0x1F\n"
             "DATABANK   NAME=gpr1    START=0x30  END=0x3F\n"
             "SECTION    NAME=reset   ROM=vectors\n";
    case BRANT:
      return "LIBPATH .\n"
             "CODEPAGE   NAME=vectors START=0x0   END=0x7    PROTECTED\n"
             "CODEPAGE   NAME=page0   START=0x8   END=0x7FF  FILL=0xFFFF\n"
             "ACCESSBANK NAME=access  START=0x0   END=0x5F\n"
             "DATABANK   NAME=gpr0    START=0x60  END=0xFF\n"
             "DATABANK   NAME=gpr1    START=0x100 END=0x1FF\n"
             "ACCESSBANK NAME=sfr     START=0xF60 END=0xFFF  PROTECTED\n"
             "SECTION    NAME=reset   ROM=vectors\n";
    default:
      return "LIBPATH .\n"
             "CODEPAGE   NAME=vectors START=0x0   END=0x3    PROTECTED\n"
             "CODEPAGE   NAME=page0   START=0x4   END=0x7FF  FILL=0x3FFF\n"
             "CODEPAGE   NAME=page1   START=0x800 END=0xFFF\n"
             "LINEARMEM  NAME=linear0 START=0x2000 END=0x209F PROTECTED\n"
             "DATABANK   NAME=gpr0    START=0x20  END=0x6F   SHADOW=linear0:0x2000\n"
             "DATABANK   NAME=gpr1    START=0xA0  END=0xEF   SHADOW=linear0:0x2050\n"
             "SHAREBANK  NAME=shr     START=0x70  END=0x7F\n"
             "SECTION    NAME=reset   ROM=vectors\n";
  }
}

const char* compactStackBank(int family) { return family == BRANT ? "gpr1" : "gpr0"; }

void writeBytes(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) __builtin_trap();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

bool exists(const char* path) { return ::access(path, F_OK) == 0; }

// A temporary directory that holds every file of the runs, with copies of
// the generic scripts so that a script includes them by name.
std::string gWorkspace;

const std::string& workspace() {
  if (!gWorkspace.empty()) return gWorkspace;
  gWorkspace = [] {
    char pattern[] = "/tmp/fuzz-linker-XXXXXX";
    if (!::mkdtemp(pattern)) __builtin_trap();
    const std::string dir = pattern;
    for (const LinkerFuzzPart& part : kLinkerFuzzParts) {
      const std::string text = testsupport::readFile(std::string(VARNEL_BIN_DIR "/../lkr/") + part.scriptName);
      if (text.empty()) __builtin_trap();
      writeBytes(dir + "/" + part.scriptName, text);
    }
    // The sources that the seeds' objects name, for the listing.
    for (const char* source : {"main.asm", "f.asm", "library_g.asm", "abs.asm"}) {
      writeBytes(dir + "/" + source, " movlw 1\n call f\n goto $\n\n end\n");
    }
    return dir;
  }();
  return gWorkspace;
}

// The run works in the workspace and gives the process its directory back,
// so that the fuzzer's relative paths stay valid.
class InWorkspace {
 public:
  InWorkspace() : cOld(::open(".", O_RDONLY | O_DIRECTORY)) {
    if (cOld < 0 || ::chdir(workspace().c_str()) != 0) __builtin_trap();
  }
  ~InWorkspace() {
    if (::fchdir(cOld) != 0) __builtin_trap();
    ::close(cOld);
  }
  InWorkspace(const InWorkspace&) = delete;
  InWorkspace& operator=(const InWorkspace&) = delete;

 private:
  int cOld;
};

const char* const kOutputs[] = {"out.o", "out.map", "report.txt", "out.hex", "out.cod", "out.lst"};

// The last object of the command line decides absolute mode; its header
// says so when the input asks for it.
std::string markedAbsolute(std::string image) {
  if (image.size() >= 20) image[18] = static_cast<char>(image[18] | 0x10);
  return image;
}

void writeInputs(const LinkerFuzzInput& input) {
  for (const char* name : kOutputs) std::remove(name);
  const bool second = input.has(kSecondObject);
  const bool absolute = input.has(kAbsolute);
  writeBytes("a.o", absolute && !second ? markedAbsolute(input.objectA) : input.objectA);
  writeBytes("b.o", absolute && second ? markedAbsolute(input.objectB) : input.objectB);
  const std::string header = testsupport::LibraryBuilder::memberHeader(
      "m.o", 0, static_cast<std::uint32_t>(input.member.size()));
  writeBytes("m.lib", std::string("!<arch>\n", 8) + header + input.member);
}

// As the command line's reader decides it, from the file header of the last
// object named.
bool lastObjectIsAbsolute(const LinkerFuzzInput& input) {
  const std::string header = testsupport::readFile(input.has(kSecondObject) ? "b.o" : "a.o").substr(0, 20);
  return header.size() == 20 && (header[18] & 0x10) != 0;
}

std::string scriptOf(const LinkerFuzzInput& input) {
  const LinkerFuzzPart& part = input.partInfo();
  std::string text;
  switch (input.scriptBase()) {
    case LinkerFuzzScript::genericDebug:
      text += "#DEFINE _DEBUG\n";
      [[fallthrough]];
    case LinkerFuzzScript::generic:
      if (input.withStack()) text += "#DEFINE _CRUNTIME\n";
      text += "INCLUDE " + std::string(part.scriptName) + "\n";
      break;
    case LinkerFuzzScript::compact:
      text += compactScript(part.family);
      if (input.withStack()) {
        text += "STACK      SIZE=0x10 RAM=" + std::string(compactStackBank(part.family)) + "\n";
      }
      break;
    case LinkerFuzzScript::none:
      break;
  }
  return text + input.scriptText;
}

// "name=value" of /z and /mod-init, the value in the base its prefix says.
bool symbolValue(const std::string& text, std::string& name, std::uint32_t& value) {
  const std::size_t equals = text.find('=');
  if (equals == 0 || equals == std::string::npos || equals + 1 == text.size()) return false;
  name = text.substr(0, equals);
  if (name.find(' ') != std::string::npos || name.find('\0') != std::string::npos) return false;
  value = platform::parseUnsigned32(text.substr(equals + 1), 0);
  return true;
}

std::map<std::string, std::uint32_t> definitionsOf(const LinkerFuzzInput& input) {
  std::map<std::string, std::uint32_t> defined;
  std::string name;
  std::uint32_t value = 0;
  if (input.has(kDefine) && symbolValue(input.define, name, value)) defined[name] = value;
  return defined;
}

bool addLibrary(const LinkerFuzzInput& input, Linker& linker, std::string& error) {
  return !input.has(kLibrary) || linker.addLibraryFile("m.lib", error);
}

bool addFilesAndSwitches(const LinkerFuzzInput& input, Linker& linker, std::string& error) {
  if (!linker.addLibPath(".", error)) return false;
  if (input.has(kLibraryFirst) && !addLibrary(input, linker, error)) return false;
  if (!linker.addObjectFile("a.o", error)) return false;
  if (input.has(kSecondObject) && !linker.addObjectFile("b.o", error)) return false;
  if (!input.has(kLibraryFirst) && !addLibrary(input, linker, error)) return false;
  if (!linker.setOutputFile("out.o", error)) return false;
  if (input.has(kMapFile) && !linker.setMapFile("out.map", error)) return false;
  for (const auto& [name, value] : definitionsOf(input)) linker.defineSymbol(name, value);
  std::string name;
  std::uint32_t value = 0;
  if (input.has(kModInit) && symbolValue(input.modInit, name, value)) linker.addModInit(name, value);
  if (input.has(kStripSection) && !input.stripSection.empty()) {
    linker.addStripSection(input.stripSection);
  }
  return !input.has(kStrip) || linker.setStrip(true, error);
}

// The part's record, loaded again only when the part changes; the device
// name as the command line leaves it for the converters.
void loadPart(const LinkerFuzzPart& part) {
  static const LinkerFuzzPart* loaded = nullptr;
  if (loaded == &part) return;
  if (resLoadPart(part.name, VARNEL_BIN_DIR "/_varnel") != 0) __builtin_trap();
  deviceName = platform::toLowerAscii(part.name);
  loaded = &part;
}

// The state a run's phases share; outside the frames that an end skips.
struct RunState {
  LinkerFuzzResult result;
  std::unique_ptr<Parser> parser;
  std::unique_ptr<Linker> linker;
};

void linkInput(const LinkerFuzzInput& input, RunState& run) {
  writeBytes("link.lkr", scriptOf(input));
  run.parser->parseFile("link.lkr", *run.linker);
  if (!addFilesAndSwitches(input, *run.linker, run.result.error)) return;
  run.result.linked = run.linker->link(run.result.error);
}

// The inputs as the reader reads them; null for one it refuses.
std::unique_ptr<Coff> readInput(const std::string& image, const std::string& name) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.data());
  return Coff::make(std::span<const std::uint8_t>(bytes, image.size()), name);
}

struct ReadInputs {
  std::vector<std::unique_ptr<Coff>> objects;  // a.o and, when linked, b.o
  std::unique_ptr<Coff> member;                // when m.lib is linked
};

ReadInputs readInputs(const LinkerFuzzInput& input) {
  ReadInputs read;
  read.objects.push_back(readInput(testsupport::readFile("a.o"), "a.o"));
  if (input.has(kSecondObject)) read.objects.push_back(readInput(testsupport::readFile("b.o"), "b.o"));
  if (input.has(kLibrary)) read.member = readInput(input.member, "m.o");
  return read;
}

// A failed link that says a symbol has no definition: no input defines it.
void checkMissingDefinition(const LinkerFuzzInput& input, LinkerFuzzResult& result) {
  const std::string head = "could not find definition of symbol '";
  const std::string& error = result.error;
  const std::size_t end = error.rfind("' in file '");
  if (error.rfind(head, 0) != 0 || end == std::string::npos || end < head.size()) return;
  const std::string name = error.substr(head.size(), end - head.size());
  const ReadInputs read = readInputs(input);
  std::vector<const Coff*> inputs;
  for (const auto& object : read.objects) inputs.push_back(object.get());
  if (read.member && read.member->verify(msgNone)) inputs.push_back(read.member.get());
  for (const Coff* coff : inputs) {
    if (coff && hasSectionNamed(*coff, name)) return;
  }
  for (const Coff* coff : inputs) {
    if (coff && definesExternal(*coff, name)) {
      result.problems.push_back("'" + name + "' is defined in '" + coff->cName + "' but " + error);
    }
  }
}

void checkFailedLink(const LinkerFuzzInput& input, LinkerFuzzResult& result) {
  if (result.error == "Internal Coff output file is corrupt.") {
    result.problems.push_back("the link built a corrupt output");
  }
  checkMissingDefinition(input, result);
}

// Names in the report are written as they are, line ends included: only
// that the report is there can be checked.
void checkReport(LinkerFuzzResult& result) {
  if (!exists("report.txt")) result.problems.push_back("/g wrote no report.txt");
}

// The output read back: it reads, passes the object check and keeps the
// inputs' symbols.
void checkOutput(const LinkerFuzzInput& input, const Coff& output, LinkerFuzzResult& result) {
  if (!output.verify(msgNone)) result.problems.push_back("the output fails the object check");
  if (input.has(kStrip)) {
    if (!output.cSymTbl.empty()) result.problems.push_back("/s left symbols in the output");
    return;
  }
  const ReadInputs read = readInputs(input);
  std::vector<const Coff*> inputs;
  for (const auto& object : read.objects) {
    if (!object) {
      result.problems.push_back("an object that linked does not read");
      return;
    }
    inputs.push_back(object.get());
  }
  const std::map<std::string, std::uint32_t> defined = definitionsOf(input);
  // The member is in the link when the output holds its entries.
  std::size_t withoutMember = defined.size();
  for (const Coff* coff : inputs) withoutMember += coff->cSymTbl.size();
  if (read.member && output.cSymTbl.size() != withoutMember) inputs.push_back(read.member.get());
  checkOutputSymbols(output, inputs, defined, result.problems);
  checkUniqueDefinitions(output, result.problems);
}

void checkWrittenFiles(const LinkerFuzzInput& input, LinkerFuzzResult& result) {
  if (input.has(kMapFile) && testsupport::readFile("out.map").empty()) {
    result.problems.push_back("/m wrote no map file");
  }
  if (stackAnalysis) checkReport(result);
  const std::unique_ptr<Coff> output = Coff::make("out.o");
  if (!output) {
    result.problems.push_back("the output does not read back");
    return;
  }
  checkOutput(input, *output, result);
}

// palude's and kestor's conversions of the output, as those programs run
// them; their own refusals are not the linker's faults. The COD file
// written reads back.
void convertOutput(const LinkerFuzzInput& input, LinkerFuzzResult& result) {
  FileBytes file;
  std::vector<CoffSectionView> contents;
  const std::unique_ptr<Coff> forHex = Coff::make("out.o", file, contents);
  if (!forHex) return;
  Hex hex;
  std::string error;
  if (hex.build(*forHex, contents, {}, error)) hex.write(input.has(kHex8M) ? INHX8M : INHX32);
  std::unique_ptr<Coff> forCod = Coff::make("out.o");
  if (!forCod) return;
  Coff2Cod converter;
  if (!converter.convert(*forCod, 0, input.has(kNoListing))) return;
  converter.preWrite();
  if (!converter.write()) return;
  const std::unique_ptr<Cod> back = Cod::make("out.cod");
  if (!back || back->cDirectory.size() != converter.cDirectory.size()) {
    result.problems.push_back("the COD file of the output does not read back");
  }
}

void runPhases(const LinkerFuzzInput& input, RunState& run, const TakeExit& takeExit) {
  run.result.ended = takeExit([&] { linkInput(input, run); });
  if (run.result.ended) return;
  if (!run.result.linked) {
    checkFailedLink(input, run.result);
    return;
  }
  checkWrittenFiles(input, run.result);
  takeExit([&] { convertOutput(input, run.result); });
}

}  // namespace

const std::string& linkerFuzzWorkspace() { return workspace(); }

void removeLinkerFuzzWorkspace() {
  if (gWorkspace.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(gWorkspace, ignored);
  gWorkspace.clear();
}

LinkerFuzzResult runLinkerFuzzInput(const LinkerFuzzInput& input, const TakeExit& takeExit) {
  const InWorkspace here;
  writeInputs(input);
  Message::resetForTests();
  Message::setQuiet(true);
  resetStackRecords();
  loadPart(input.partInfo());
  absoluteMode = lastObjectIsAbsolute(input);
  stackAnalysis = input.has(kStackReport);
  evenFillStart = input.has(kEvenFill);

  RunState run;
  run.parser = std::make_unique<Parser>();
  run.linker = std::make_unique<Linker>();
  runPhases(input, run, takeExit);
  return std::move(run.result);
}

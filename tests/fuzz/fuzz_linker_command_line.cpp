// The linker's command line on fuzzer-made arguments, read by the Parser
// into a real Linker, and the link it asks for: /u symbols and their
// substitution, /p with the generic scripts of the build, /k and LKRPATH
// searches, /z, /mod-init, /m, /g, /s and every other switch. The input holds
// the arguments separated by NUL bytes, then two NUL bytes and the text of a
// script "s.lkr" that the arguments may name. Objects made by the test-side
// writer stand beside it:
//   a.o, b.o, x.lib   a VELMO program (XT1220): a.o calls f of b.o and g of
//                     the library's member, with idata and call records
//   q.o, t.o, r.o, w.o  one small module each for QUISP, TARNO, BRANT, WELKO
// A link that succeeds must have written an output object that reads back and
// passes the object check, and a map file when it was asked for one.
//
// Output names are taken as given, so no word may lead the run to write
// outside its directory: a word with a "/" after its first character or
// with ".." is left out, and a leading "/" becomes "-" (the switch stays a
// switch, an absolute path cannot be formed).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CoffFile.h"
#include "DeviceDatabase.h"
#include "FuzzExit.h"
#include "LinkSetUp.h"
#include "Linker.h"
#include "Message.h"
#include "ObjectBuilder.h"
#include "Parser.h"
#include "TestSupport.h"

namespace {

using testsupport::addFixes;
using testsupport::addMainSymbols;
using testsupport::codeSection;
using testsupport::functionObject;
using testsupport::kActRec;
using testsupport::kCode;
using testsupport::kExternal;
using testsupport::kFunctionType;
using testsupport::kIData;
using testsupport::LibraryBuilder;
using testsupport::linkObject;
using testsupport::ObjectBuilder;
using testsupport::ProgramCode;

struct FatalReport {};

[[noreturn]] void throwFatal(const std::string&) { throw FatalReport{}; }

// VELMO relocation types: CALL, GOTO, MOVWF.
constexpr std::uint16_t kCall = 1;
constexpr std::uint16_t kGoto = 2;
constexpr std::uint16_t kMovwf = 10;

// main: CALL f, CALL g, MOVWF v, GOTO main; main's record calls f and g.
std::string mainObject() {
  const ProgramCode code = {{0x2000, 0x2000, 0x0080, 0x2800},
                            {{0, "f", 0, kCall}, {1, "g", 0, kCall}, {2, "v", 0, kMovwf},
                             {3, "main", 0, kGoto}}};
  ObjectBuilder obj = linkObject(0x1220);
  auto& text = codeSection(obj, "text", code);
  auto& vars = obj.section("vars", kIData).data({0x11, 0x22});
  auto& record = obj.section("main_ar", kActRec).size(3);
  addMainSymbols(obj, text, record);
  obj.symbol("v", 0, vars, 0, kExternal);
  addFixes(obj, text, code);
  return obj.bytes();
}

// A function with its record and a local in it.
ObjectBuilder velmoFunction(const std::string& name, const std::string& source) {
  const ProgramCode code = {{0x0080, 0x0008}, {{0, name + "l", 0, kMovwf}}};
  return functionObject(
      {.procId = 0x1220, .name = name, .source = source, .code = code, .recordSize = 2});
}

// One code section that jumps to itself and a little idata.
std::string moduleObject(std::uint32_t processor) {
  ObjectBuilder obj = linkObject(processor);
  auto& text = obj.section("code", kCode).data({0x00, 0x28, 0x00, 0x00});
  obj.section("data", kIData).data({0x01});
  obj.symbol("start", 0, text, kFunctionType, kExternal);
  obj.sectionNumber(text.number()).reloc(0, obj.indexOf("start"), 0, kGoto);
  return obj.bytes();
}

// The inputs every run finds in its directory.
const std::set<std::string>& inputFiles() {
  static const std::set<std::string> names = {"a.o", "b.o", "x.lib", "q.o", "t.o",
                                              "r.o", "w.o", "s.lkr"};
  return names;
}

// The working directory of every run, with the inputs in it.
const testsupport::TempDir& workDirectory() {
  static const testsupport::TempDir dir;
  static const bool ready = [] {
    testsupport::writeFile(dir.file("a.o"), mainObject());
    testsupport::writeFile(dir.file("b.o"), velmoFunction("f", "f.asm").bytes());
    LibraryBuilder library;
    library.member("g.o", velmoFunction("g", "g.asm"));
    testsupport::writeFile(dir.file("x.lib"), library.bytes());
    testsupport::writeFile(dir.file("q.o"), moduleObject(0x2440));
    testsupport::writeFile(dir.file("t.o"), moduleObject(0x3220));
    testsupport::writeFile(dir.file("r.o"), moduleObject(0x4200));
    testsupport::writeFile(dir.file("w.o"), moduleObject(0x5220));
    return ::chdir(dir.path().c_str()) == 0;
  }();
  if (!ready) std::abort();
  return dir;
}

// What the last run left beside the inputs goes.
void removeOutputs(const testsupport::TempDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (!inputFiles().count(entry.path().filename().string())) std::filesystem::remove_all(entry.path());
  }
}

// The word as the run gets it; none when it is left out. /b would point the
// database anywhere, and a database that cannot be found ends the process by
// design: the run always uses the build's database.
std::optional<std::string> safeWord(std::string word) {
  if (!word.empty() && word[0] == '/') word[0] = '-';
  if (word.find('/') != std::string::npos || word.find("..") != std::string::npos) return std::nullopt;
  if (word.size() >= 2 && word[0] == '-' && (word[1] == 'b' || word[1] == 'B')) return std::nullopt;
  return word;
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

// The files a successful link wrote: the output object reads back and
// passes the object check; the map file is there when one was named.
void checkOutputs(const Linker& linker) {
  std::unique_ptr<Coff> output = Coff::make(linker.outputFile());
  if (!output || !output->verify()) __builtin_trap();
  if (!linker.mapFile().empty() && !std::filesystem::exists(linker.mapFile())) __builtin_trap();
}

// Reads the command line and links; true when the link succeeded.
bool parseAndLink(const std::vector<std::string>& words, Parser& parser, Linker& linker) {
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  try {
    parser.parseCommandLine(static_cast<int>(words.size()), argv.data(), linker);
  } catch (const FatalReport&) {
    return false;  // the run would have ended here with the report's message
  }
  std::string error;
  return linker.link(error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* const silenced = std::freopen("/dev/null", "w", stdout);
  (void)silenced;
  const testsupport::TempDir& dir = workDirectory();
  removeOutputs(dir);
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find(std::string(2, '\0'));
  const std::string arguments = input.substr(0, end);
  testsupport::writeFile(dir.file("s.lkr"), end == std::string::npos ? "" : input.substr(end + 2));

  std::vector<std::string> words = {"_varnel", "-b", std::string(VARNEL_BIN_DIR) + "/x"};
  std::size_t start = 0;
  while (start <= arguments.size() && words.size() < 64) {
    const std::size_t stop = std::min(arguments.find('\0', start), arguments.size());
    if (const auto word = safeWord(arguments.substr(start, stop - start))) words.push_back(*word);
    start = stop + 1;
  }

  resetProcessState();
  Parser::setFatalHookForTests(throwFatal);
  // The reader and the linker live outside the frames an exit skips, so that
  // they are released whichever way the run ends.
  const auto parser = std::make_unique<Parser>();
  const auto linker = std::make_unique<Linker>();
  bool linked = false;
  const std::optional<int> exited = fuzzexit::takeExit([&] { linked = parseAndLink(words, *parser, *linker); });
  // A link that reported an error ends with status 1 whatever it returned.
  if (!exited && linked && Message::errorCount() == 0) checkOutputs(*linker);
  return 0;
}

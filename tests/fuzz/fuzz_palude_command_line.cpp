// palude's command line and conversion, run in-process as palude's main runs
// them: fuzzer-made arguments read by palude's own reader, then the object
// "app.out" (fuzzer-made too) read, its hex image built and written. The
// input holds the arguments separated by NUL bytes, then two NUL bytes and
// the object.
//
// A wrong command line gives a message; an object that cannot be read or
// converted gives an error report. A conversion that succeeds must have
// written hex files that the tests' own Intel-hex reader accepts (record
// syntax, checksums, blocks, one end record), holding exactly the bytes of
// the object's code and romdata sections at their addresses, cut to the /r
// ranges; nothing but the hex files of app.out may appear beside it.
//
// Two ends of the program are by design and are not run here: INHX8S for a
// family of 8-bit words, and INHX8M or INHX8S beyond their 64 K, both end
// the process with their message. An object named with a directory part is
// not read (the files would be written beside it).
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoffFile.h"
#include "FileBytes.h"
#include "Hex.h"
#include "IntelHexReader.h"
#include "Message.h"
#include "PaludeOptions.h"
#include "TestSupport.h"
#include "ToolRunSupport.h"

namespace {

using Memory = std::map<std::uint32_t, std::uint8_t>;

// Sections without bytes in the file are held as zeros of their size: a
// few header bytes can ask for megabytes of image, which would only make
// each run slow. Objects are converted up to what a target's memory holds.
constexpr std::size_t kMaxImageBytes = std::size_t{1} << 16;

// The directory the conversion runs in, entered once.
const testsupport::TempDir& workDirectory() {
  static const testsupport::TempDir dir;
  static const bool ready = ::chdir(dir.path().c_str()) == 0;
  if (!ready) std::abort();
  return dir;
}

bool isExpectedFile(const std::string& name) {
  return name == "app.out" || name == "app.hex" || name == "app.hxl" || name == "app.hxh";
}

bool selected(std::uint32_t byteAddress, std::uint32_t bytesPerWord, const std::vector<AddrRange>& ranges) {
  return ranges.empty() || inAnyRange(byteAddress / bytesPerWord, ranges);
}

// The bytes the hex files must hold: those of each code and romdata section
// from its byte address on (a last half word of a two-byte family completed
// with a zero byte), the ones whose word lies in a range. Sections may
// overlap: the files then write such an address once per section, in an
// order left open, so only the addresses are known.
struct Expected {
  Memory memory;
  bool overlapping = false;
};

Expected expectedMemory(const Coff& coff, const std::vector<CoffSectionView>& contents,
                        const std::vector<AddrRange>& ranges) {
  const std::uint32_t bytesPerWord = (coff.cOptHdr.rom_width_bits + 7) / 8;
  Expected expected;
  for (const CoffSectionView& view : contents) {
    const auto header = coff.cScnHdr.find(view.name);
    if (header == coff.cScnHdr.end()) continue;
    const CoffScnType kind = scnType(header->second);
    if (kind != scnCode && kind != scnRomData) continue;
    std::vector<std::uint8_t> bytes(view.bytes.begin(), view.bytes.end());
    if (bytesPerWord == 2 && bytes.size() % 2 != 0) bytes.push_back(0);
    const std::uint32_t start = header->second.s_paddr * bytesPerWord;
    for (std::uint32_t i = 0; i < bytes.size(); ++i) {
      if (!selected(start + i, bytesPerWord, ranges)) continue;
      if (!expected.memory.emplace(start + i, bytes[i]).second) expected.overlapping = true;
    }
  }
  return expected;
}

bool sameAddresses(const Memory& a, const Memory& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) { return x.first == y.first; });
}

// The program memory the written files hold; trap when a file is malformed.
// With overlapping sections an address may be written more than once.
Memory writtenMemory(int format, bool repeatsAllowed) {
  if (format != INHX8S) {
    const palude_test::HexFileImage image =
        palude_test::readIntelHex(testsupport::readFile("app.hex"), format == INHX32, repeatsAllowed);
    if (!image.valid) __builtin_trap();
    return image.memory;
  }
  const palude_test::HexFileImage low =
      palude_test::readIntelHex(testsupport::readFile("app.hxl"), false, repeatsAllowed);
  const palude_test::HexFileImage high =
      palude_test::readIntelHex(testsupport::readFile("app.hxh"), false, repeatsAllowed);
  Memory memory;
  if (!low.valid || !high.valid || !palude_test::joinSplitImages(low, high, memory)) __builtin_trap();
  return memory;
}

// INHX8M counts bytes and INHX8S words below 64 K; a record beyond ends the
// process.
bool beyondFormat(const Hex& hex, int format) {
  if (format == INHX32) return false;
  for (const HexRange& range : hex.cRanges) {
    if (range.size() == 0) continue;
    const std::uint64_t last = std::uint64_t{range.cStart} + range.size() - 1;
    if ((format == INHX8S ? last / 2 : last) >= 0x10000) return true;
  }
  return false;
}

// palude's run after its command line was read.
void convert(const PaludeOptions& options) {
  FileBytes file;
  std::vector<CoffSectionView> contents;
  const std::unique_ptr<Coff> coff = Coff::make(options.objectName, file, contents);
  if (!coff) {
    if (Message::errorCount() == 0) __builtin_trap();
    return;
  }
  if (options.format == INHX8S && coff->cOptHdr.rom_width_bits == 8) return;
  std::size_t imageBytes = 0;
  for (const CoffSectionView& view : contents) imageBytes += view.bytes.size();
  if (imageBytes > kMaxImageBytes) return;
  Hex hex;
  std::string error;
  if (!hex.build(*coff, contents, options.ranges, error)) return;
  if (beyondFormat(hex, options.format)) return;
  if (!hex.write(options.format)) {
    if (Message::errorCount() == 0) __builtin_trap();
    return;
  }
  const Expected expected = expectedMemory(*coff, contents, options.ranges);
  const Memory written = writtenMemory(options.format, expected.overlapping);
  if (expected.overlapping ? !sameAddresses(written, expected.memory) : written != expected.memory) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* const silenced = std::freopen("/dev/null", "w", stdout);
  (void)silenced;
  const std::string dir = workDirectory().path();
  for (const std::string& name : testsupport::directoryNames(dir)) {
    std::filesystem::remove_all(dir + "/" + name);
  }
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find(std::string(2, '\0'));
  const std::string arguments = input.substr(0, end);
  testsupport::writeFile(dir + "/app.out", end == std::string::npos ? "" : input.substr(end + 2));

  std::vector<std::string> words = {"palude"};
  std::size_t start = 0;
  while (start <= arguments.size() && words.size() < 17) {
    const std::size_t stop = std::min(arguments.find('\0', start), arguments.size());
    words.push_back(arguments.substr(start, stop - start));
    start = stop + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);

  Message::resetForTests();
  Message::takeQuietSwitches(static_cast<int>(words.size()), argv.data());
  PaludeOptions options;
  std::string message;
  if (!readPaludeCommandLine(static_cast<int>(words.size()), argv.data(), options, message)) {
    if (message.empty()) __builtin_trap();
    return 0;
  }
  Message::setVerbose(options.verbose);
  if (options.objectName.find('/') != std::string::npos) return 0;
  convert(options);
  for (const std::string& name : testsupport::directoryNames(dir)) {
    if (!isExpectedFile(name)) __builtin_trap();
  }
  return 0;
}

// The hex converter's image builder and Intel-hex writer on arbitrary
// objects: the first bytes choose the format and up to three /r ranges, the
// rest is the object file. Whatever the object holds, the run ends without a
// fault, and every INHX32 file written reads back as valid records. The
// object is read both ways, with the sections' contents copied and left in
// the file's bytes (as palude reads it): both give the same image and the
// same files.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AddrRange.h"
#include "CoffFile.h"
#include "FileBytes.h"
#include "FuzzTempDir.h"
#include "Hex.h"
#include "Message.h"
#include "TestSupport.h"

namespace {

constexpr std::uint64_t kMaxImageBytes = std::uint64_t{1} << 16;

const std::string& outputDirectory() {
  static const fuzztemp::TemporaryDirectory directory("fuzz-hex-");
  return directory.path();
}

std::uint32_t take32(const std::uint8_t*& data, std::size_t& size) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4 && size > 0; ++i, ++data, --size) value = value << 8 | *data;
  return value;
}

// The files of the last write, by extension.
std::vector<std::string> writtenFiles(int format) {
  std::vector<std::string> texts;
  for (const char* extension : format == INHX8S ? std::vector<const char*>{".hxl", ".hxh"}
                                                : std::vector<const char*>{".hex"}) {
    const std::string path = outputDirectory() + "/app" + extension;
    texts.push_back(testsupport::readFile(path));
    std::remove(path.c_str());
  }
  return texts;
}

bool sameImage(const Hex& a, const Hex& b) {
  if (a.cFileBaseName != b.cFileBaseName || a.cRanges.size() != b.cRanges.size()) return false;
  for (std::size_t i = 0; i < a.cRanges.size(); ++i) {
    const HexRange& x = a.cRanges[i];
    const HexRange& y = b.cRanges[i];
    if (x.cStart != y.cStart || x.size() != y.size()) return false;
    for (std::uint32_t k = 0; k < x.size(); ++k) {
      if (x.at(k) != y.at(k)) return false;
    }
  }
  return true;
}

// The INHX32 text is well formed: every line a record with a valid checksum.
void checkRecords(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "r");
  if (!in) __builtin_trap();
  char line[128];
  bool ended = false;
  while (std::fgets(line, sizeof line, in)) {
    const std::string text(line);
    if (ended || text.size() < 12 || text[0] != ':' || text.back() != '\n') __builtin_trap();
    unsigned sum = 0;
    for (std::size_t i = 1; i + 1 < text.size(); i += 2) {
      sum += static_cast<unsigned>(std::stoul(text.substr(i, 2), nullptr, 16));
    }
    if (sum % 256 != 0) __builtin_trap();
    ended = text == ":00000001FF\n";
  }
  std::fclose(in);
  if (!ended) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Error lines are printed also when quiet; they are not what is checked.
  static std::FILE* const silenced = std::freopen("/dev/null", "w", stdout);
  (void)silenced;
  Message::setQuiet(true);
  const std::uint8_t control = *data++;
  --size;
  std::vector<AddrRange> ranges;
  for (int i = 0; i < (control & 3); ++i) {
    const std::uint32_t start = take32(data, size);
    const std::uint32_t end = take32(data, size);
    if (end >= start) ranges.emplace_back(start, end);
  }
  std::string image(reinterpret_cast<const char*>(data), size);
  std::FILE* file = fmemopen(image.data(), image.size(), "rb");
  if (!file) return 0;
  std::unique_ptr<Coff> coff = Coff::make(file, 0, outputDirectory() + "/app.out");
  const FileBytes bytes = FileBytes::read(file, 0);
  std::fclose(file);
  std::vector<CoffSectionView> contents;
  std::unique_ptr<Coff> borrowed = Coff::make(bytes.bytes(), outputDirectory() + "/app.out", contents);
  if (!coff != !borrowed) __builtin_trap();
  if (!coff) return 0;
  // Sections without bytes in the file are held as zeros of their size: a
  // few header bytes can ask for megabytes of image, which would only make
  // each run slow. The image is capped at what a target's memory holds.
  std::uint64_t imageBytes = 0;
  for (const auto& [name, data] : coff->cRawData) imageBytes += data.size();
  if (imageBytes > kMaxImageBytes) return 0;
  Hex hex;
  std::string error;
  Hex direct;
  std::string directError;
  const bool built = hex.build(*coff, ranges, error);
  const bool builtDirect = direct.build(*borrowed, contents, ranges, directError);
  if (built != builtDirect || error != directError) __builtin_trap();
  if (!built) return 0;
  if (!sameImage(hex, direct)) __builtin_trap();
  // INHX8M and INHX8S end the process at 64 K, which is their documented
  // behaviour; they are fuzzed only on images below it.
  int format = INHX32;
  if (control & 4) {
    bool low = true;
    for (const HexRange& range : hex.cRanges) {
      low = low && std::uint64_t{range.cStart} + range.size() <= 0x10000;
    }
    if (low) format = (control & 8) ? INHX8S : INHX8M;
    if (format == INHX8S && coff->cOptHdr.rom_width_bits == 8) format = INHX8M;
  }
  if (!direct.write(format)) __builtin_trap();
  if (format == INHX32) checkRecords(outputDirectory() + "/app.hex");
  const std::vector<std::string> directFiles = writtenFiles(format);
  if (!hex.write(format)) __builtin_trap();
  if (writtenFiles(format) != directFiles) __builtin_trap();
  return 0;
}

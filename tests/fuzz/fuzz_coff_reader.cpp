// The object reader on arbitrary bytes; an object it accepts is checked,
// printed, laid out, written and read back, and must come back the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "CoffFile.h"
#include "TextStream.h"

namespace {

std::string imageOf(const Coff& coff) {
  char* buffer = nullptr;
  std::size_t length = 0;
  std::FILE* out = open_memstream(&buffer, &length);
  if (!out) __builtin_trap();
  if (!coff.write(out, 0)) __builtin_trap();
  std::fclose(out);
  std::string bytes(buffer, length);
  std::free(buffer);
  return bytes;
}

std::unique_ptr<Coff> readImage(const std::string& bytes) {
  std::FILE* in = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  if (!in) return nullptr;
  std::unique_ptr<Coff> coff = Coff::make(in, 0, "fuzz.o");
  std::fclose(in);
  return coff;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The reader's messages go to standard output; keep the fuzzer's log clean.
  if (!std::freopen("/dev/null", "w", stdout)) return 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;  // a memory stream needs at least one byte
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<Coff> coff = readImage(input);
  if (!coff) return 0;
  // Sections without file contents may be large; their dumps and images
  // cost time without telling more.
  std::uint64_t heldBytes = 0;
  for (const auto& [name, contents] : coff->cRawData) heldBytes += contents.size();
  if (heldBytes > (1u << 16)) return 0;
  TextStream dump;
  coff->print(dump);
  coff->size();
  if (!coff->verify()) return 0;
  for (std::size_t i = 0; i < coff->cSymTbl.size(); ++i) {
    if (coff->cAuxKind[i] == AuxNone) Coff::getName(coff->cSymTbl[i].sym, coff->cStringTbl);
  }
  // Laid out, the object writes exactly size() bytes and reads back as an
  // object that writes the same bytes again.
  coff->layOut();
  const std::string image = imageOf(*coff);
  if (image.size() != coff->size()) __builtin_trap();
  std::unique_ptr<Coff> back = readImage(image);
  if (!back) __builtin_trap();
  if (back->size() != image.size()) __builtin_trap();
  if (imageOf(*back) != image) __builtin_trap();
  return 0;
}

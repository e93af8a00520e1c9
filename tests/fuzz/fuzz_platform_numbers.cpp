// Number reading of the platform layer on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Platform.h"

// For each base, parseUnsigned32 and parseSigned32 report in `used` how many characters they read,
// and that count must never exceed the input's length.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t used = 0;
  for (int base : {0, 10, 16}) {
    platform::parseUnsigned32(text, base, &used);
    if (used > size) __builtin_trap();
    platform::parseSigned32(text, base, &used);
    if (used > size) __builtin_trap();
  }
  return 0;
}

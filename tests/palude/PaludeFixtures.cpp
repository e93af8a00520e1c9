/*
 * Builds the objects, expected hex text and program runs that the converter tests share. Objects
 * come from testsupport::ObjectBuilder with fixed header values and a chosen ROM width.
 * expectedImage reads an object's bytes and layout back to predict which bytes, at which byte
 * addresses, a conversion should produce for given word ranges. record, dataRecord and
 * extendedAddress format Intel-hex lines independently of the converter, and banner and summary
 * give the console text expected around a run.
 */
#include "PaludeFixtures.h"

#include <algorithm>

#include "ToolIdentity.h"

namespace palude_test {

using testsupport::ObjectBuilder;

// Only widthBits varies, and every other header value is the same for all test objects.
ObjectBuilder linkedObject(std::uint32_t widthBits) {
  ObjectBuilder object;
  object.fileHeader(0x1240, 0x0002, 1600000000).optionalHeader(0x1240, 44200, 0x2550, widthBits, 8);
  return object;
}

void addCode(ObjectBuilder& object, const std::string& name, std::uint32_t address,
             const std::vector<std::uint8_t>& bytes, std::uint32_t flags) {
  object.section(name, flags, address).data(bytes);
}

// The smallest program: a 14-bit object holding bytes 1 and 2 at address 0. twoByteHex is the
// INHX32 text expected from it.
std::string twoByteObject() {
  ObjectBuilder object = linkedObject(14);
  addCode(object, ".code", 0, {1, 2});
  return object.bytes();
}

std::string twoByteHex() { return extendedAddress(0) + dataRecord(0, {1, 2}) + kEndRecord; }

// Values wrap modulo 256, so counting(0x300) repeats the 256 byte values three times, starting
// from first.
std::vector<std::uint8_t> counting(std::size_t count, std::uint8_t first) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

std::map<std::uint32_t, std::uint8_t> expectedImage(const ObjectBuilder& object,
                                                    std::uint32_t widthBits, const Ranges& ranges) {
  // Widths up to 8 bits give one byte per word, and wider widths give two.
  const std::uint32_t bytesPerWord = widthBits <= 8 ? 1 : 2;
  std::map<std::uint32_t, std::uint8_t> memory;
  const std::string image = object.bytes();
  const testsupport::ObjectLayout layout = object.layout();
  for (const auto& section : object.sections()) {
    const std::uint32_t flags = section.flags();
    // A section counts as program memory if bit 0x20 is set, or if none of 0xE0 is set and 0x100
    // is.
    const bool program = (flags & 0x20) != 0 || ((flags & 0xE0) == 0 && (flags & 0x100) != 0);
    if (!program || section.isUData()) continue;
    const std::string bytes =
        image.substr(layout.sections[section.number() - 1].scnptr, section.contentSize());
    std::string padded = bytes;
    // With two-byte words, an odd-length section gets a zero byte so its last word is whole.
    if (bytesPerWord == 2 && padded.size() % 2 != 0) padded += '\0';
    // The section's word address is its s_paddr, which the builder sets
    // from the address given: read it back from the header bytes.
    const std::uint32_t header = layout.sections[section.number() - 1].header;
    // Reads the four header bytes at offset 8 as a little-endian value. The top byte is widened to
    // 32 bits before the 24-bit shift so a set top bit does not shift into the sign of int.
    const std::uint32_t paddr =
        static_cast<std::uint8_t>(image[header + 8]) |
        static_cast<std::uint8_t>(image[header + 9]) << 8 |
        static_cast<std::uint8_t>(image[header + 10]) << 16 |
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(image[header + 11])) << 24;
    for (std::size_t i = 0; i < padded.size(); ++i) {
      // With paddr 0x10 and two-byte words, byte i goes to 0x20 + i and is selected by word 0x10 +
      // i / 2.
      const std::uint32_t address = paddr * bytesPerWord + static_cast<std::uint32_t>(i);
      const std::uint32_t word = address / bytesPerWord;
      // An empty range list keeps every byte; otherwise a word is kept if any inclusive range
      // holds it.
      const bool selected =
          ranges.empty() || std::any_of(ranges.begin(), ranges.end(), [&](const auto& range) {
            return range.first <= word && word <= range.second;
          });
      if (selected) memory[address] = static_cast<std::uint8_t>(padded[i]);
    }
  }
  return memory;
}

std::string record(std::uint8_t type, std::uint16_t address,
                   const std::vector<std::uint8_t>& data) {
  static const char* digits = "0123456789ABCDEF";
  std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(data.size()),
                                     static_cast<std::uint8_t>(address >> 8),
                                     static_cast<std::uint8_t>(address & 0xFF), type};
  bytes.insert(bytes.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  // The checksum is the two's complement of the byte sum. For the end record the bytes 00 00 00 01
  // sum to 1, which gives FF.
  bytes.push_back(static_cast<std::uint8_t>((256 - sum % 256) % 256));
  std::string line = ":";
  for (std::uint8_t b : bytes) {
    line += digits[b >> 4];
    line += digits[b & 15];
  }
  return line + "\n";
}

std::string dataRecord(std::uint16_t address, const std::vector<std::uint8_t>& data) {
  return record(0, address, data);
}

std::string extendedAddress(std::uint16_t upper) {
  return record(4, 0, {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)});
}

std::string banner() {
  return "PALUDE 4.42, COFF to HEX File Converter\n" + copyrightLine() + "\n";
}

std::string summary(int errors) { return "Errors    : " + std::to_string(errors) + "\n\n"; }

// Runs the built palude program with cwd as its working directory, so relative object names
// resolve there.
testsupport::RunResult palude(const std::string& cwd, const std::vector<std::string>& arguments) {
  return testsupport::runProgram(testsupport::programPath("palude"), arguments, cwd);
}

testsupport::RunResult paludeWithFileSizeLimit(const std::string& cwd,
                                               const std::vector<std::string>& arguments,
                                               unsigned long limit) {
  // Runs palude through withFileSizeLimit with the limit given.
  return testsupport::withFileSizeLimit(limit, [&] { return palude(cwd, arguments); });
}

}  // namespace palude_test

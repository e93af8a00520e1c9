// The test side's own Intel-hex reader: checks every record of a hex file
// (syntax, length, checksum, the record types and boundaries the tool chain
// writes) and turns the file back into a memory image.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace palude_test {

struct HexRecord {
  std::uint8_t type = 0;
  std::uint16_t address = 0;
  std::vector<std::uint8_t> data;
};

struct HexFileImage {
  bool valid = false;
  std::string problem;                           // why it is not valid
  std::vector<HexRecord> records;                // in file order
  std::map<std::uint32_t, std::uint8_t> memory;  // address -> byte
};

// Reads the text of a hex file. `extended` allows type 04 records; data
// records then have the upper address bits of the last one. Every data
// record must hold 1 to 16 bytes and stay within one 16-address block; the
// file must end with exactly one end record. An address written twice makes
// the file invalid unless `repeatsAllowed`; the image then keeps the first
// byte written there.
HexFileImage readIntelHex(const std::string& text, bool extended, bool repeatsAllowed = false);

// Joins the ".hxl" and ".hxh" images of INHX8S into byte addresses: word w
// gives bytes 2w (low file) and 2w + 1 (high file). Both must have the same
// addresses.
bool joinSplitImages(const HexFileImage& low, const HexFileImage& high,
                     std::map<std::uint32_t, std::uint8_t>& memory);

}  // namespace palude_test

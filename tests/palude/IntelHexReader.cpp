/*
 * Parses Intel-hex text line by line, checking each record's syntax, length, checksum and type,
 * and collects every data byte into a map from 32-bit address to byte. A type 04 record sets the
 * upper 16 bits that later data records add to their own 16-bit address, so records must be
 * handled in file order and that value carries from line to line. The first check that fails stops
 * reading and returns the image with valid false and a problem text, keeping the records and bytes
 * gathered so far. joinSplitImages interleaves two such images read from the split low and high
 * files.
 */
#include "IntelHexReader.h"

#include <sstream>

namespace palude_test {

namespace {

// Lower-case hex digits return -1, which makes the whole line invalid.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;  // the writer uses upper case only
  return -1;
}

bool parseBytes(const std::string& line, std::vector<std::uint8_t>& bytes) {
  // Eleven characters is the shortest record: the colon plus two digits each for count, two
  // address bytes, type and checksum. An odd number of digits after the colon cannot form whole
  // bytes.
  if (line.size() < 11 || line[0] != ':' || (line.size() - 1) % 2 != 0) return false;
  for (std::size_t i = 1; i < line.size(); i += 2) {
    const int high = digitValue(line[i]);
    const int low = digitValue(line[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return true;
}

HexFileImage fail(HexFileImage image, const std::string& problem) {
  image.valid = false;
  image.problem = problem;
  return image;
}

}  // namespace

HexFileImage readIntelHex(const std::string& text, bool extended, bool repeatsAllowed) {
  HexFileImage image;
  if (text.find('\r') != std::string::npos) return fail(image, "carriage return in file");
  if (!text.empty() && text.back() != '\n') return fail(image, "last line without line end");
  std::istringstream in(text);
  std::string line;
  std::uint32_t upper = 0;
  bool ended = false;
  while (std::getline(in, line)) {
    if (ended) return fail(image, "record after the end record: " + line);
    std::vector<std::uint8_t> bytes;
    if (!parseBytes(line, bytes)) return fail(image, "bad record syntax: " + line);
    const std::size_t count = bytes[0];
    // Five bytes besides the data: count, two address bytes, type and checksum. A count of 2
    // therefore needs 7 bytes.
    if (bytes.size() != count + 5) return fail(image, "length does not match: " + line);
    std::uint8_t sum = 0;
    // The sum of all bytes, checksum included, wraps to zero modulo 256 for a correct record.
    for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
    if (sum != 0) return fail(image, "bad checksum: " + line);
    HexRecord record;
    record.address = static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]);
    record.type = bytes[3];
    record.data.assign(bytes.begin() + 4, bytes.end() - 1);
    image.records.push_back(record);
    switch (record.type) {
      case 0x00: {
        if (count == 0 || count > 16) return fail(image, "data record length: " + line);
        // Address 0x0E with count 3 ends at 0x10, which is in the next 16-address block, so it
        // fails; 0x0E with count 2 passes.
        if (record.address / 16 != (record.address + count - 1) / 16) {
          return fail(image, "data record crosses a 16-address block: " + line);
        }
        for (std::size_t i = 0; i < count; ++i) {
          const std::uint32_t address = (upper << 16) + record.address + i;
          // emplace never overwrites an existing entry, so when repeats are allowed the first byte
          // written at an address stays.
          if (!image.memory.emplace(address, record.data[i]).second && !repeatsAllowed) {
            return fail(image, "address written twice: " + line);
          }
        }
        break;
      }
      case 0x01:
        // The end record is compared as text, so only this exact form is accepted.
        if (line != ":00000001FF") return fail(image, "unexpected end record: " + line);
        ended = true;
        break;
      case 0x04:
        if (!extended) return fail(image, "extended address record in a 16-bit file: " + line);
        if (count != 2 || record.address != 0) return fail(image, "bad type 04 record: " + line);
        upper = static_cast<std::uint32_t>(record.data[0] << 8 | record.data[1]);
        break;
      default:
        return fail(image, "unexpected record type: " + line);
    }
  }
  if (!ended) return fail(image, "no end record");
  image.valid = true;
  return image;
}

bool joinSplitImages(const HexFileImage& low, const HexFileImage& high,
                     std::map<std::uint32_t, std::uint8_t>& memory) {
  // Both sorted maps are walked in step. Equal sizes and equal keys at each step mean both files
  // hold the same word addresses; word 0x10 then gives bytes 0x20 (low) and 0x21 (high).
  if (low.memory.size() != high.memory.size()) return false;
  for (auto l = low.memory.begin(), h = high.memory.begin(); l != low.memory.end(); ++l, ++h) {
    if (l->first != h->first) return false;
    memory[2 * l->first] = l->second;
    memory[2 * l->first + 1] = h->second;
  }
  return true;
}

}  // namespace palude_test

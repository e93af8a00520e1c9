/*
 * Decodes and encodes the linker fuzz input: four leading bytes, then seven fields, each a
 * two-byte little-endian length and its bytes. fieldsOf lists the fields in one order, which
 * decode and encode both walk, so each reads what the other writes.
 */
#include "LinkerFuzzInput.h"

#include <algorithm>
#include <array>

namespace {

// The fields after the leading bytes, in their order.
std::array<std::string*, 7> fieldsOf(LinkerFuzzInput& input) {
  // The order must match the layout in LinkerFuzzInput.h.
  return {&input.scriptText, &input.objectA, &input.objectB,     &input.member,
          &input.define,     &input.modInit, &input.stripSection};
}

}  // namespace

bool LinkerFuzzInput::decode(const std::uint8_t* data, std::size_t size, LinkerFuzzInput& input) {
  if (size < 4) return false;
  // Resetting first leaves every field the data does not reach empty.
  input = LinkerFuzzInput{};
  input.part = data[0];
  input.script = data[1];
  input.switches = static_cast<std::uint16_t>(data[2] | (data[3] << 8));
  std::size_t at = 4;
  for (std::string* field : fieldsOf(input)) {
    // Fewer than two bytes left cannot hold a length, so the remaining fields stay empty.
    if (size - at < 2) break;
    // A length beyond the data is clamped: 10 with 4 bytes left takes those 4.
    const std::size_t length = std::min<std::size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
    at += 2;
    field->assign(reinterpret_cast<const char*>(data + at), length);
    at += length;
  }
  return true;
}

std::string LinkerFuzzInput::encode() const {
  std::string bytes;
  bytes += static_cast<char>(part);
  bytes += static_cast<char>(script);
  bytes += static_cast<char>(switches & 0xFF);
  bytes += static_cast<char>(switches >> 8);
  // The copy exists because fieldsOf takes a non-const reference.
  LinkerFuzzInput copy = *this;
  for (const std::string* field : fieldsOf(copy)) {
    // Longer fields are cut at 0xFFFF so the length fits in two bytes.
    const std::size_t length = std::min<std::size_t>(field->size(), 0xFFFF);
    bytes += static_cast<char>(length & 0xFF);
    bytes += static_cast<char>(length >> 8);
    bytes.append(*field, 0, length);
  }
  return bytes;
}

// The lines of a debug-data file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace extract {

// The value in hexadecimal, capitals, at least `width` digits (at most 8),
// held in place: a field of every debug-data line, so it costs no string.
class HexDigits {
 public:
  HexDigits(std::uint32_t value, int width);
  std::string_view view() const { return {cDigits.data() + cStart, cDigits.size() - cStart}; }

 private:
  static constexpr std::size_t kRoom = 8;

  std::array<char, kRoom> cDigits;
  std::size_t cStart = kRoom;
};

// Sets record to one debug-data line: "address,code,label,source" and a
// newline. An empty address or code field is the comma alone.
void formatRecord(std::string& record, std::string_view address, std::string_view code, std::string_view label,
                  std::string_view source);

}  // namespace extract

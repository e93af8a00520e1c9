// The lines of a debug-data file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace extract {

// The value in hexadecimal, capitals, at least width digits.
std::string hexDigits(std::uint32_t value, int width);

// Sets record to one debug-data line: "address,code,label,source" and a
// newline. An empty address or code field is the comma alone.
void formatRecord(std::string& record, std::string_view address, std::string_view code, std::string_view label,
                  std::string_view source);

}  // namespace extract

#include "DebugRecord.h"

#include <cstdio>

namespace extract {

std::string hexDigits(std::uint32_t value, int width) {
  char digits[16];
  int length = std::snprintf(digits, sizeof digits, "%0*X", width, static_cast<unsigned>(value));
  return std::string(digits, static_cast<std::size_t>(length));
}

void formatRecord(std::string& record, std::string_view address, std::string_view code, std::string_view label,
                  std::string_view source) {
  record.clear();
  record.reserve(address.size() + code.size() + label.size() + source.size() + 4);
  record.append(address).append(1, ',');
  record.append(code).append(1, ',');
  record.append(label).append(1, ',');
  record.append(source).append(1, '\n');
}

}  // namespace extract

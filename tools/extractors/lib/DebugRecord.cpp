#include "DebugRecord.h"

namespace extract {

std::string hexDigits(std::uint32_t value, int width) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char digits[8];
  int count = 0;
  do {
    digits[count++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  std::string text(width > count ? static_cast<std::size_t>(width - count) : 0, '0');
  while (count > 0) text.push_back(digits[--count]);
  return text;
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

#include "DebugRecord.h"

#include <algorithm>

namespace extract {

HexDigits::HexDigits(std::uint32_t value, int width) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const std::size_t least = kRoom - static_cast<std::size_t>(std::clamp(width, 1, static_cast<int>(kRoom)));
  do {
    cDigits[--cStart] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (cStart > least) cDigits[--cStart] = '0';
}

void formatRecord(std::string& record, std::string_view address, std::string_view code, std::string_view label,
                  std::string_view source) {
  // One piece of storage written field by field: the record is rebuilt for
  // every line, and its storage is kept from line to line.
  const std::size_t length = address.size() + code.size() + label.size() + source.size() + 4;
  record.resize(length);
  char* out = record.data();
  for (std::string_view field : {address, code, label}) {
    out = std::copy(field.begin(), field.end(), out);
    *out++ = ',';
  }
  out = std::copy(source.begin(), source.end(), out);
  *out = '\n';
}

}  // namespace extract

// The three list-file extractors on arbitrary list files: whole files through
// the character stream, single lines of any length straight into each
// converter, and the scanners on the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "CharStream.h"
#include "DremoltConverter.h"
#include "FileExtension.h"
#include "HolvrankConverter.h"
#include "Scanners.h"
#include "TabExpansion.h"
#include "TorlexConverter.h"

namespace {

std::FILE* nullSink() {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  return sink;
}

// A record is one line: it ends in its only newline.
void checkRecord(const std::string& record) {
  if (record.empty() || record.back() != '\n' || record.find('\n') != record.size() - 1) __builtin_trap();
}

// The value of the hexadecimal digits that start the text, worked out apart
// from the scanners; none when they hold more than 40 bits.
std::optional<std::uint64_t> leadingHex(std::string_view text) {
  std::uint64_t value = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) break;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value >> 40 != 0) return std::nullopt;
  }
  return value;
}

// A written address field is exactly factor times the number listed, and no
// more than the field's largest value; an empty field is no address.
void checkAddress(const std::string& record, std::string_view listed, std::uint64_t factor, std::uint64_t largest) {
  const std::string_view field = std::string_view(record).substr(0, record.find(','));
  if (field.empty()) return;
  const std::optional<std::uint64_t> written = leadingHex(field);
  const std::optional<std::uint64_t> number = leadingHex(listed);
  if (!written || !number || *written != *number * factor || *written > largest) __builtin_trap();
}

// The list line as the converters see it: up to its first NUL.
std::string_view upToNul(std::string_view line) { return line.substr(0, line.find('\0')); }

// holvrank's address field, from column 6 after white space.
std::string_view holvrankAddress(std::string_view line) {
  line = upToNul(line);
  std::size_t start = std::min<std::size_t>(6, line.size());
  while (start < line.size() && std::string_view(" \t\n\v\f\r").find(line[start]) != std::string_view::npos) ++start;
  return line.substr(start);
}

void convertWholeFiles(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  auto convert = [&](auto&& run) {
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
    if (!file) return;
    extract::FileStream input(file);
    extract::FileStream output(nullSink());
    run(input, output);
    std::fclose(file);
  };
  convert([](extract::CharStream& in, extract::CharStream& out) { extract::torlex::convertListFile(in, out); });
  convert([](extract::CharStream& in, extract::CharStream& out) { extract::holvrank::convertListFile(in, out); });
  convert([](extract::CharStream& in, extract::CharStream& out) {
    extract::LineCount errors = 0;
    extract::dremolt::DremoltOptions options{"<<", ">>"};
    extract::dremolt::convertListFile(in, out, out, options, errors);
  });
}

void convertLines(std::string_view text) {
  extract::FileStream console(nullSink());
  extract::torlex::TorlexConverter torlex;
  extract::dremolt::DremoltConverter dremolt({}, console);
  extract::holvrank::HolvrankConverter holvrank;
  std::string record;
  bool torlexStopped = false, dremoltStopped = false, holvrankStopped = false;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!torlexStopped) {
      auto outcome = torlex.convertLine(line, record);
      torlexStopped = outcome == extract::LineOutcome::Stop;
      if (outcome == extract::LineOutcome::Written) {
        checkRecord(record);
        // Twice the list address, read from the line cut to its expanded size.
        checkAddress(record, upToNul(line).substr(0, 4095), 2, 0xFFFFFFFF);
      }
    }
    if (!dremoltStopped) {
      auto outcome = dremolt.convertLine(line, record);
      dremoltStopped = outcome == extract::LineOutcome::Stop;
      if (outcome == extract::LineOutcome::Written) {
        checkRecord(record);
        checkAddress(record, upToNul(line), 1, 0xFFFFFFFF);
      }
    }
    if (!holvrankStopped) {
      auto outcome = holvrank.convertLine(line, record);
      holvrankStopped = outcome == extract::LineOutcome::Stop;
      if (outcome == extract::LineOutcome::Written) {
        checkRecord(record);
        checkAddress(record, holvrankAddress(line), 1, 0xFFFF);
      }
    }
  }
}

void scanText(const std::string& text) {
  const char* end = text.c_str() + text.size();
  auto inside = [&](const char* cursor) {
    if (cursor < text.c_str() || cursor > end) __builtin_trap();
  };
  const char* cursor = text.c_str();
  int value = 0;
  std::string token;
  extract::matchKeyword(cursor, "LIST");
  inside(cursor);
  extract::scanHex(cursor, value);
  extract::scanDecimal(cursor, value);
  inside(cursor);
  extract::scanToken(cursor, token, " \t", 5);
  if (token.size() > 5) __builtin_trap();
  inside(cursor);
  extract::scanIdentifier(cursor, token);
  inside(cursor);
  for (int divisor : {1, 3, -7}) {
    cursor = text.c_str();
    extract::parseLength(cursor, value, 100000.0, divisor);
    inside(cursor);
  }
  int stops[] = {3, 7, 20};
  for (std::size_t count : {0, 1, 3}) {
    std::string expanded = extract::expandTabs(text, 50, 300, std::span<const int>(stops, count), '.');
    if (expanded.size() > 300) __builtin_trap();
  }
  std::size_t dot = extract::findExtension(text);
  if (dot > text.size()) __builtin_trap();
  extract::forceExtension(text, "SDI");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  convertWholeFiles(data, size);
  std::string text(reinterpret_cast<const char*>(data), size);
  convertLines(text);
  scanText(text);
  return 0;
}

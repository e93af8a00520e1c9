// An independent check of a COD file, written from the format's tables: the
// 512-byte blocks, the directory fields at their offsets, the order of the
// blocks, and every table's records against what the object should give.
// It shares no code with the converter's writer or reader.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestor_test {

struct CodSymbol {
  std::string name;  // the whole name; the short table holds its first 12 characters
  std::uint8_t type = 0;
  std::uint32_t value = 0;
};

struct CodLine {
  std::uint8_t fileNum = 0;
  std::uint8_t flags = 0;
  std::uint16_t line = 0;
  std::uint16_t address = 0;
  bool operator==(const CodLine&) const = default;
};

struct CodRange {
  std::uint16_t start = 0;
  std::uint16_t last = 0;
  bool operator==(const CodRange&) const = default;
};

// What the file must hold.
struct ExpectedCod {
  std::string source;     // the Source field (already cut to 63 characters)
  std::string processor;  // the part name as typed
  bool extended = false;
  std::size_t directories = 1;
  std::map<std::uint64_t, std::uint8_t> code;  // byte address -> byte; blocks without one are absent
  std::vector<CodSymbol> symbols;              // both symbol tables, in table order
  std::vector<std::string> sourceNames;
  std::vector<std::vector<CodLine>> lines;     // per directory (missing ones: empty)
  std::vector<std::vector<CodRange>> maps;     // per directory (missing ones: empty)
  std::optional<std::string> date;             // "%d%b%y"; else only its form is checked
  std::optional<int> time;                     // HHMM
};

// Every difference found, one text each; empty when the file is as expected.
std::vector<std::string> checkCod(const std::string& file, const ExpectedCod& expected);

// The header line records that one listing page header adds to directory 0.
std::vector<CodLine> headerLines();

// The COD file "app.cod" of an XT1110 object whose code bytes (at least
// one) stand from address 0, listed from the sources; no line records.
ExpectedCod xt1110Cod(const std::vector<std::uint8_t>& code, const std::vector<std::string>& sources);

// The COD file "app.cod" of an XT1110 object of one word, MOVLW 0x12 at
// address 0, listed from "main.asm": the page header's line records, then
// `lines`.
ExpectedCod oneWordCod(const std::vector<CodLine>& lines);

}  // namespace kestor_test

// What the listing writer asks of the object's symbol table, line after
// line: the ".file", ".eof", ".list" and ".nolist" entries. The index is
// built once, so that each question costs a look-up instead of a scan of
// every symbol between the current position and the end of the source file.
//
// Every answer equals that of a forward scan over the symbol entries (aux
// entries passed over) from a start index up to, not including, the last
// entry of the table.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "CoffFile.h"

class ListingIndex {
 public:
  ListingIndex() = default;
  explicit ListingIndex(const Coff& coff);

  // Index where every scan ends.
  std::uint32_t scanEnd() const { return cScanEnd; }
  bool isFile(std::uint32_t index) const { return kindAt(index) == Kind::File; }
  bool isEof(std::uint32_t index) const { return kindAt(index) == Kind::Eof; }

  // The first ".file" or ".eof" entry at or after `start`; scanEnd() when none.
  std::uint32_t nextBoundary(std::uint32_t start) const;
  // The ".list" (true) or ".nolist" (false) entry for `line` that a scan from
  // `start` meets before the next ".file" or ".eof"; none when there is none.
  std::optional<bool> directiveFor(std::uint32_t start, std::uint32_t line) const;

 private:
  enum class Kind : std::uint8_t { Other, Aux, File, Eof, List, NoList };

  Kind kindAt(std::uint32_t index) const {
    return index < cKind.size() ? cKind[index] : Kind::Other;
  }
  static std::uint64_t key(std::uint32_t boundary, std::uint32_t line) {
    return std::uint64_t{boundary} << 32 | line;
  }

  std::uint32_t cScanEnd = 0;
  std::vector<Kind> cKind;                // per entry below cScanEnd
  std::vector<std::uint32_t> cBoundary;   // per entry up to cScanEnd: nextBoundary
  // (boundary, line) -> the ".list"/".nolist" entries of that stretch for
  // that line, in table order.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cDirectives;
};

// The instruction table of one core family, shared by the per-family table
// files and the instruction-set module. A row is written as its bit pattern,
// highest instruction bit first: 0 and 1 are fixed opcode bits, x an ignored
// bit, and every other letter a bit of an operand field (each field one run of
// adjacent bits). The pattern is parsed at compile time, so a malformed row
// does not build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "InstructionSet.h"

namespace qzinst {

// Relocation type numbers that the property queries answer.
inline constexpr int kRelocCall = 1;
inline constexpr int kRelocGoto = 2;
inline constexpr int kRelocLow = 4;
inline constexpr int kRelocF = 10;
inline constexpr int kRelocMovlb = 13;
inline constexpr int kRelocCall2 = 14;
inline constexpr int kRelocFf1 = 15;
inline constexpr int kRelocFf2 = 16;
inline constexpr int kRelocLfsr1 = 17;
inline constexpr int kRelocLfsr2 = 18;
inline constexpr int kRelocBra = 19;
inline constexpr int kRelocCondBra = 20;
inline constexpr int kRelocMovlp = 34;

// One operand field: `width` bits from bit `shift` up; width 0 is no field.
struct InstField {
  char letter = 0;
  std::uint8_t shift = 0;
  std::uint8_t width = 0;

  constexpr bool present() const { return width != 0; }
  constexpr std::uint16_t mask() const {
    return static_cast<std::uint16_t>(((1u << width) - 1u) << shift);
  }
};

struct InstRow {
  InstructionId id = 0;
  std::uint8_t bits = 0;  // instruction bits the pattern spans
  std::uint16_t mask = 0;
  std::uint16_t value = 0;
  InstField operand[3] = {};
  // Where the fixed bits of two rows both match a word, the lower rank wins;
  // rows that overlap no other row keep the middle rank.
  std::uint8_t rank = 1;
  bool extended = false;             // family 4 extended instruction set
  bool twoWord = false;              // followed by a second (WORD2) word
  bool operand2InSecondWord = false;  // operand 2 lies in the second word
  std::int8_t relocType[3] = {-1, -1, -1};
  std::int8_t word2RelocType = -1;
  std::int8_t groupCode = -1;

  // Modifiers for the table files, each returning the changed row.
  constexpr InstRow winsOverlap() const { InstRow c = *this; c.rank = 0; return c; }
  constexpr InstRow losesOverlap() const { InstRow c = *this; c.rank = 2; return c; }
  constexpr InstRow extendedSet() const { InstRow c = *this; c.extended = true; return c; }
  constexpr InstRow secondWord(bool holdsOperand2) const {
    InstRow c = *this;
    c.twoWord = true;
    c.operand2InSecondWord = holdsOperand2;
    return c;
  }
  constexpr InstRow reloc(int operandNumber, int type) const {
    InstRow c = *this;
    c.relocType[operandNumber - 1] = static_cast<std::int8_t>(type);
    return c;
  }
  constexpr InstRow word2Reloc(int type) const { InstRow c = *this; c.word2RelocType = static_cast<std::int8_t>(type); return c; }
  constexpr InstRow group(int code) const { InstRow c = *this; c.groupCode = static_cast<std::int8_t>(code); return c; }

  constexpr bool matches(std::uint16_t word) const { return (word & mask) == value; }
};

namespace detail {
// Reaching this in a constant evaluation makes the table fail to build.
inline void badPattern() {}
}  // namespace detail

// Parses a row: `pattern` like "11 00xx kkkk kkkk", `operands` the letters of
// operands 1, 2, 3 in order ("fd", "k", "" for none).
consteval InstRow row(InstructionId id, const char* pattern, const char* operands) {
  InstRow r;
  r.id = id;
  int bits = 0;
  for (const char* p = pattern; *p != 0; ++p) {
    if (*p != ' ') ++bits;
  }
  if (bits > 16) detail::badPattern();
  r.bits = static_cast<std::uint8_t>(bits);
  int position = bits;
  for (const char* p = pattern; *p != 0; ++p) {
    if (*p == ' ') continue;
    --position;
    const auto bit = static_cast<std::uint16_t>(1u << position);
    if (*p == '0' || *p == '1') {
      r.mask = static_cast<std::uint16_t>(r.mask | bit);
      if (*p == '1') r.value = static_cast<std::uint16_t>(r.value | bit);
    }
  }
  int count = 0;
  for (const char* o = operands; *o != 0; ++o, ++count) {
    if (count == 3) detail::badPattern();
    InstField field{*o, 0, 0};
    int lowest = -1;
    int highest = -1;
    position = bits;
    for (const char* p = pattern; *p != 0; ++p) {
      if (*p == ' ') continue;
      --position;
      if (*p != *o) continue;
      if (highest < 0) highest = position;
      else if (position != lowest - 1) detail::badPattern();  // not one run
      lowest = position;
    }
    if (highest < 0) detail::badPattern();  // letter not in the pattern
    field.shift = static_cast<std::uint8_t>(lowest);
    field.width = static_cast<std::uint8_t>(highest - lowest + 1);
    r.operand[count] = field;
  }
  return r;
}

// One family's table: its width in bits and its rows in id order.
struct InstFamilyTable {
  int family = 0;
  int width = 0;
  std::span<const InstRow> rows;
};

// Builds a family's table at compile time; a row that does not span the
// family's width does not build.
consteval InstFamilyTable checkedTable(int family, int width, std::span<const InstRow> rows) {
  for (const InstRow& r : rows) {
    if (r.bits != width) detail::badPattern();
  }
  return InstFamilyTable{family, width, rows};
}

// The five tables, one per table file.
const InstFamilyTable& velmoTable();
const InstFamilyTable& quispTable();
const InstFamilyTable& tarnoTable();
const InstFamilyTable& brantTable();
const InstFamilyTable& welkoTable();

// The table of a core family 1..5; any other family is a broken contract.
const InstFamilyTable& tableOfFamily(int family);

}  // namespace qzinst

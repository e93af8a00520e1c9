// What the five patchers share: the bit-field writer, the all-or-none field
// writes, the check of the relocation's symbol index and the message forms.
#include <gtest/gtest.h>

#include <cstring>

#include "Patch.h"

namespace {

// One row of the patchBits table: the section bytes before the call, the call's arguments, and the
// bytes the call must leave.
struct BitsCase {
  const char* title;
  std::vector<std::uint8_t> before;
  std::uint32_t rawOffset;
  std::uint32_t value;
  std::uint16_t srcBegin, dstBegin, width;
  std::vector<std::uint8_t> after;
};

// Copies the data's bytes into a vector so that EXPECT_EQ compares whole contents and prints both
// sides on a mismatch.
std::vector<std::uint8_t> bytesOf(const RawData& d) {
  return std::vector<std::uint8_t>(d.data(), d.data() + d.size());
}

// Bytes are read as a little-endian word from rawOffset. In the boundary row, bits 4-11 of 0xAAAA
// are set, giving 0xAFFA, which is stored as {0xFA, 0xAF}. In the four-byte row, bits 15-30 of
// 0xFFFFFFFF are cleared, giving 0x80007FFF.
TEST(PatchBits, CopiesExactlyTheFieldsBits) {
  const std::vector<BitsCase> cases = {
      {"low byte", {0xFF, 0xFF}, 0, 0x1234, 0, 0, 8, {0x34, 0xFF}},
      {"sets and clears", {0x0F, 0xF0}, 0, 0x00F0, 0, 0, 8, {0xF0, 0xF0}},
      {"high source bits", {0x00, 0x00}, 0, 0x1234, 8, 0, 8, {0x12, 0x00}},
      {"field across a byte boundary", {0xAA, 0xAA}, 0, 0xFF, 0, 4, 8, {0xFA, 0xAF}},
      {"one bit up in the word", {0x25, 0x6F}, 0, 0, 0, 8, 1, {0x25, 0x6E}},
      {"whole word", {0x00, 0x00, 0x99}, 1, 0xBEEF, 0, 0, 16, {0x00, 0xEF, 0xBE}},
      {"source bits above the field dropped", {0x00, 0x00}, 0, 0xFFFF, 0, 0, 11, {0xFF, 0x07}},
      {"source from bit 30", {0x00}, 0, 0x40000000, 30, 0, 1, {0x01}},
      {"width 0 changes nothing", {0x5A}, 1, 0xFF, 0, 0, 0, {0x5A}},
      {"field over four bytes", {0xFF, 0xFF, 0xFF, 0xFF}, 0, 0x0, 0, 15, 16, {0xFF, 0x7F, 0x00, 0x80}},
      {"field over four bytes from a high source", {0x00, 0x00, 0x00, 0x00, 0x00}, 1, 0x7FFF8000, 15, 15, 16,
       {0x00, 0x00, 0x80, 0xFF, 0x7F}},
  };
  for (const BitsCase& c : cases) {
    SCOPED_TRACE(c.title);
    RawData d(static_cast<std::uint32_t>(c.before.size()), c.before.data());
    patchBits(d, c.rawOffset, c.value, c.srcBegin, c.dstBegin, c.width);
    EXPECT_EQ(bytesOf(d), c.after);
  }
}

// The message puts the second field at byte 0 + 2 * 1 = 2, and its two bytes overrun the 3 bytes
// of data. The first field fits but is not written either, so every field is checked before any is
// written.
TEST(WriteFields, AllOrNone) {
  const std::uint8_t bytes[] = {0x11, 0x22, 0x33};
  RawData d(3, bytes);
  std::string error;
  EXPECT_FALSE(writeFields(d, {wholeWord(0, 0, 0xAAAA), wholeWord(0, 1, 0xBBBB)}, error));
  EXPECT_EQ(error, "relocation at byte offset 2 lies outside the section's 3 bytes of data.");
  EXPECT_EQ(bytesOf(d), (std::vector<std::uint8_t>{0x11, 0x22, 0x33}));

  error.clear();
  // Bits 0-3 of 0x5 go to bits 4-7 of byte 2, turning 0x33 into 0x53; on success the error string
  // stays empty.
  EXPECT_TRUE(writeFields(d, {BitField{2, 0x5, 0, 4, 4}}, error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(bytesOf(d), (std::vector<std::uint8_t>{0x11, 0x22, 0x53}));
}

// The offset 0xFFFFFFFE + 2 is reported as 4294967296, so the sum is taken wider than 32 bits and
// cannot wrap to a small offset that would pass the bounds check.
TEST(WriteFields, OffsetsNearTheTopOfTheAddressRangeDoNotWrap) {
  const std::uint8_t bytes[] = {0x11, 0x22, 0x33, 0x44};
  RawData d(4, bytes);
  std::string error;
  EXPECT_FALSE(writeFields(d, {wholeWord(0xFFFFFFFE, 1, 0)}, error));
  EXPECT_EQ(error,
            "relocation at byte offset 4294967296 lies outside the section's 4 bytes of data.");
  // A one-bit field at the last 32-bit offset is refused as well, and neither refusal touches the
  // data.
  EXPECT_FALSE(writeFields(d, {BitField{0xFFFFFFFF, 0, 0, 0, 1}}, error));
  EXPECT_EQ(bytesOf(d), (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x44}));
}

// Builds a symbol table entry with the given name, value and auxiliary count and every other field
// zero. strncpy pads a short name with zeros and leaves a name that fills the array unterminated.
CoffSymEntry symbolEntry(const char* name, std::uint32_t value, std::uint8_t numaux = 0) {
  CoffSymEntry entry{};
  std::strncpy(entry.sym._n_name, name, sizeof entry.sym._n_name);
  entry.sym.n_value = value;
  entry.sym.n_numaux = numaux;
  return entry;
}

// Entry 0 declares one auxiliary entry, so index 1 is that auxiliary record and is refused, like
// the indices past the table's end.
TEST(RelocSymbol, OnlyIndicesOfSymbolsAreTaken) {
  Coff file;
  file.cSymTbl = {symbolEntry("_main", 0x10, 1), CoffSymEntry{}, symbolEntry("_x", 0x20)};
  file.cAuxKind = {AuxNone, AuxFcn, AuxNone};
  struct Case {
    std::uint32_t index;
    const char* name;  // null: refused
  };
  const std::vector<Case> cases = {{0, "_main"}, {2, "_x"}, {1, nullptr}, {3, nullptr},
                                   {0xFFFFFFFF, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    std::string error;
    const CoffSymbol* symbol = relocSymbol(file, CoffReloc{0, c.index, 0, 4}, error);
    if (c.name != nullptr) {
      ASSERT_NE(symbol, nullptr);
      EXPECT_STREQ(symbol->_n_name, c.name);
    } else {
      EXPECT_EQ(symbol, nullptr);
      EXPECT_EQ(error, "relocation symbol index " + std::to_string(c.index) +
                           " is not a symbol of the file.");
    }
  }
}

// The 16-bit addend is sign-extended and added in 32-bit unsigned arithmetic: 0x100 - 2 = 0xFE,
// 0x100 + 0x7FFF = 0x80FF, 0 - 1 wraps to 0xFFFFFFFF, and 0xFFFFFFFF + 1 wraps to 0.
TEST(RelocatedValue, AddsTheSignExtendedAddendWithWrapAround) {
  Coff file;
  file.cSymTbl = {symbolEntry("s", 0x100)};
  file.cAuxKind = {AuxNone};
  RawData data;
  const struct {
    std::uint32_t value;
    std::int16_t addend;
    std::uint32_t expected;
  } cases[] = {{0x100, -2, 0xFE}, {0x100, 0x7FFF, 0x80FF}, {0, -1, 0xFFFFFFFF},
               {0xFFFFFFFF, 1, 0}};
  for (const auto& c : cases) {
    file.cSymTbl[0].sym.n_value = c.value;
    const CoffReloc reloc{0, 0, c.addend, 4};
    const PatchSite site{file, 0, data, reloc, file.cSymTbl[0].sym};
    EXPECT_EQ(relocatedValue(site), c.expected);
  }
}

// inFileSection puts the file's cName and the section name before the message. The names checked
// are at 1, 24 and 38; 0 and 39, just outside that span, both give RELOCT_UNKNOWN.
TEST(PatchMessages, NameTheFileAndSection) {
  Coff file;
  file.cName = "lib/util.o";
  EXPECT_EQ(inFileSection(file, ".code", "unsupported relocation type."),
            "file 'lib/util.o', section '.code', unsupported relocation type.");
  EXPECT_STREQ(relocTypeName(1), "RELOCT_CALL");
  EXPECT_STREQ(relocTypeName(24), "RELOCT_PAGESEL_BITS");
  EXPECT_STREQ(relocTypeName(38), "RELOCT_BRANCH");
  EXPECT_STREQ(relocTypeName(0), "RELOCT_UNKNOWN");
  EXPECT_STREQ(relocTypeName(39), "RELOCT_UNKNOWN");
}

}  // namespace

// The VELMO patcher: one row per rule, words worked out from the 14-bit
// encodings (BCF f,b = 0x1000 | b<<7 | f, BSF f,b = 0x1400 | b<<7 | f,
// MOVLW k = 0x3000 | k, MOVWF f = 0x0080 | f). XT1440 has 4 pages and 4
// banks, XT1220 2 and 2, XT1110 1 and 1.
#include <gtest/gtest.h>

#include "PatchBench.h"

namespace {

using patchtest::PatchBench;
using patchtest::PatchRow;

const std::string kUnsupported = "unsupported relocation type.";

const std::vector<PatchRow> kRows = {
    // Bit fields: the rest of the word keeps its bits.
    {"CALL keeps bits 11-15, drops bit 11 of V", "XT1440", 1, 0x0FFF, 0, {0x2000}, {0x27FF}},
    {"CALL replaces an old target", "XT1440", 1, 0x0123, 0, {0x2555}, {0x2123}},
    {"GOTO", "XT1440", 2, 0x0123, 0, {0x2800}, {0x2923}},
    {"HIGH", "XT1440", 3, 0x1234, 0, {0x3000}, {0x3012}},
    {"LOW", "XT1440", 4, 0x1234, 0, {0x3000}, {0x3034}},
    {"LOW with a negative addend", "XT1440", 4, 0x0100, -1, {0x3000}, {0x30FF}},
    {"ALL", "XT1440", 8, 0x1234, 0, {0xFFFF}, {0x1234}},
    {"F takes the bank offset", "XT1440", 10, 0x01A5, 0, {0x0080}, {0x00A5}},
    // Bank select: STATUS bits 5 and 6.
    {"BANKSEL, four banks", "XT1440", 6, 0x01A5, 0, {0, 0}, {0x1683, 0x1703}},
    {"BANKSEL bank 0, four banks", "XT1440", 6, 0x0020, 0, {0, 0}, {0x1283, 0x1303}},
    {"BANKSEL, two banks: one word", "XT1220", 6, 0x01A5, 0, {0, 0xBEEF}, {0x1683, 0xBEEF}},
    {"BANKSEL, one bank: nothing", "XT1110", 6, 0x01A5, 0, {0x1111, 0x2222}, {0x1111, 0x2222}},
    // Indirect bank select: STATUS bit 7.
    {"IBANKSEL high bank", "XT1440", 9, 0x01A5, 0, {0, 0x2222}, {0x1783, 0x2222}},
    {"IBANKSEL low bank", "XT1440", 9, 0x00A5, 0, {0}, {0x1383}},
    {"IBANKSEL, two banks: nothing", "XT1220", 9, 0x01A5, 0, {0x1111}, {0x1111}},
    // Page select through W.
    {"PAGESEL", "XT1440", 7, 0x1234, 0, {0, 0}, {0x3012, 0x008A}},
    {"PAGESEL, one page too", "XT1110", 7, 0x1234, 0, {0, 0}, {0x3012, 0x008A}},
    {"PAGESEL_WREG", "XT1440", 23, 0x1234, 0, {0, 0}, {0x3012, 0x008A}},
    // Page select by PCLATH bits 3 and 4.
    {"PAGESEL_BITS, four pages", "XT1440", 24, 0x1800, 0, {0, 0}, {0x158A, 0x160A}},
    {"PAGESEL_BITS page 1", "XT1440", 24, 0x0800, 0, {0, 0}, {0x158A, 0x120A}},
    {"PAGESEL_BITS page 0", "XT1440", 24, 0x0000, 0, {0, 0}, {0x118A, 0x120A}},
    {"PAGESEL_BITS, two pages: one word", "XT1220", 24, 0x1800, 0, {0, 0x2222}, {0x158A, 0x2222}},
    {"PAGESEL_BITS, one page: nothing", "XT1110", 24, 0x1800, 0, {0x1111, 0x2222},
     {0x1111, 0x2222}},
    // Types of other families.
    {"type 0", "XT1440", 0, 0, 0, {0x1111}, {}, kUnsupported},
    {"P", "XT1440", 5, 0, 0, {0x1111}, {}, kUnsupported},
    {"TRIS", "XT1440", 11, 0, 0, {0x1111}, {}, kUnsupported},
    {"MOVLB", "XT1440", 13, 0, 0, {0x1111}, {}, kUnsupported},
    {"BRA", "XT1440", 19, 0, 0, {0x1111}, {}, kUnsupported},
    {"MOVLP", "XT1440", 34, 0, 0, {0x1111}, {}, kUnsupported},
    {"past the table", "XT1440", 39, 0, 0, {0x1111}, {}, kUnsupported},
    // The place: every word is checked before any is written.
    {"ALL from the last byte", "XT1440", 8, 0x12, 0, {0x1111}, {},
     "relocation at byte offset 1 lies outside the section's 2 bytes of data.", 0, 1},
    {"LOW in the last byte", "XT1440", 4, 0x12, 0, {0x1111}, {0x1211}, "", 0, 1},
    {"BANKSEL with room for one word", "XT1440", 6, 0x01A5, 0, {0x1111}, {},
     "relocation at byte offset 2 lies outside the section's 2 bytes of data."},
    {"PAGESEL past the end", "XT1440", 7, 0x1234, 0, {0x1111, 0x2222}, {},
     "relocation at byte offset 4 lies outside the section's 4 bytes of data.", 0, 4},
    {"place at the top of the address range", "XT1440", 7, 0x1234, 0, {0x1111}, {},
     "relocation at byte offset 4294967294 lies outside the section's 2 bytes of data.", 0,
     0xFFFFFFFE},
};

TEST(VelmoPatcher, EveryRule) {
  PatchBench bench;
  for (const PatchRow& row : kRows) bench.check(Linker::doPatchVELMO, row);
}

TEST(VelmoPatcher, WritesAtTheEntrysPlace) {
  ASSERT_TRUE(patchtest::loadPart("XT1440"));
  PatchBench bench;
  bench.setSymbol("target", 0x1234);
  const auto result =
      bench.run(Linker::doPatchVELMO, CoffReloc{2, 0, 0, 7}, {0x1111, 0, 0, 0x4444});
  EXPECT_TRUE(result.applied);
  EXPECT_EQ(result.words, (std::vector<std::uint16_t>{0x1111, 0x3012, 0x008A, 0x4444}));
}

}  // namespace

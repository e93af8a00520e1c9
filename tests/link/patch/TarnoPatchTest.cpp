// The TARNO patcher: words worked out from the 12-bit encodings
// BCF f,b = 0x400 | b<<5 | f and BSF f,b = 0x500 | b<<5 | f. Banks select
// through FSR (0x04) bits 5 and 6, pages through STATUS (0x03) bits 5 and 6.
// XT3440 has 4 pages and 4 banks, XT3220 2 and 2, XT3110 1 and 1.
#include <gtest/gtest.h>

#include "PatchBench.h"

namespace {

using patchtest::PatchBench;
using patchtest::PatchRow;

// Expected message for every row whose relocation type the TARNO patcher does not handle (type 0,
// P, MOVLB, PAGESEL_WREG, SCNSZ_LOW, MOVLP), so all of those rows compare against one text.
const std::string kUnsupported = "unsupported relocation type.";

// Rows give a title, the part, the relocation type, the symbol value, the addend, the words before
// and the words expected, and for failing rows the message. For BANKSEL bank 2, 0x45 has bit 6 set
// and bit 5 clear, so the words are BCF 0x04,5 = 0x400|0xA0|4 = 0x04A4 and BSF 0x04,6 = 0x05C4.
// The negative TRIS_4BIT row shows 0xffffffff, value 0 plus addend -1, so the range check sees the
// sum.
const std::vector<PatchRow> kRows = {
    {"CALL drops bit 8 and the page", "XT3440", 1, 0x02FF, 0, {0x0900}, {0x09FF}},
    {"GOTO keeps bits 9-15", "XT3440", 2, 0x03FF, 0, {0x0A00}, {0x0BFF}},
    {"HIGH", "XT3440", 3, 0x1234, 0, {0x0C00}, {0x0C12}},
    {"LOW", "XT3440", 4, 0x1234, 0, {0x0C00}, {0x0C34}},
    {"ALL", "XT3440", 8, 0x0ABC, 0, {0}, {0x0ABC}},
    {"F takes 5 bits", "XT3440", 10, 0x003F, 0, {0x0020}, {0x003F}},
    {"TRIS", "XT3440", 11, 6, 0, {0}, {0x0006}},
    {"TRIS drops bit 3", "XT3440", 11, 9, 0, {0}, {0x0001}},
    {"TRIS_4BIT lowest port", "XT3440", 33, 5, 0, {0}, {0x0005}},
    {"TRIS_4BIT highest port", "XT3440", 33, 9, 0, {0}, {0x0009}},
    {"TRIS_4BIT below", "XT3440", 33, 4, 0, {0x0111}, {},
     "TRIS argument is out of range (0x00000004 not between 0x05 and 0x09)"},
    {"TRIS_4BIT above", "XT3440", 33, 10, 0, {0x0111}, {},
     "TRIS argument is out of range (0x0000000a not between 0x05 and 0x09)"},
    {"TRIS_4BIT negative", "XT3440", 33, 0, -1, {0x0111}, {},
     "TRIS argument is out of range (0xffffffff not between 0x05 and 0x09)"},
    {"BANKSEL bank 2", "XT3440", 6, 0x0045, 0, {0, 0}, {0x04A4, 0x05C4}},
    {"BANKSEL bank 1", "XT3440", 6, 0x0025, 0, {0, 0}, {0x05A4, 0x04C4}},
    {"BANKSEL, one bank: both words", "XT3110", 6, 0x0045, 0, {0, 0}, {0x04A4, 0x05C4}},
    {"IBANKSEL like BANKSEL", "XT3440", 9, 0x0045, 0, {0, 0}, {0x04A4, 0x05C4}},
    {"PAGESEL page 3", "XT3440", 7, 0x0600, 0, {0, 0}, {0x05A3, 0x05C3}},
    {"PAGESEL page 1", "XT3440", 7, 0x0200, 0, {0, 0}, {0x05A3, 0x04C3}},
    {"PAGESEL, two pages: one word", "XT3220", 7, 0x0600, 0, {0, 0x0222}, {0x05A3, 0x0222}},
    {"PAGESEL, one page: nothing", "XT3110", 7, 0x0600, 0, {0x0111, 0x0222}, {0x0111, 0x0222}},
    {"PAGESEL_BITS like PAGESEL", "XT3440", 24, 0x0600, 0, {0, 0}, {0x05A3, 0x05C3}},
    {"type 0", "XT3440", 0, 0, 0, {0x0111}, {}, kUnsupported},
    {"P", "XT3440", 5, 0, 0, {0x0111}, {}, kUnsupported},
    {"MOVLB", "XT3440", 13, 0, 0, {0x0111}, {}, kUnsupported},
    {"PAGESEL_WREG", "XT3440", 23, 0, 0, {0x0111}, {}, kUnsupported},
    {"SCNSZ_LOW", "XT3440", 25, 0, 0, {0x0111}, {}, kUnsupported},
    {"MOVLP", "XT3440", 34, 0, 0, {0x0111}, {}, kUnsupported},
    {"BANKSEL with room for one word", "XT3440", 6, 0x0045, 0, {0x0111}, {},
     "relocation at byte offset 2 lies outside the section's 2 bytes of data."},
    {"empty section", "XT3440", 4, 0x0045, 0, {}, {},
     "relocation at byte offset 0 lies outside the section's 0 bytes of data."},
};

// Each row names its own part, so one test walks all three parts.
TEST(TarnoPatcher, EveryRule) {
  PatchBench bench;
  // Each row goes to bench.check with the TARNO patcher passed as a function.
  for (const PatchRow& row : kRows) bench.check(Linker::doPatchTARNO, row);
}

}  // namespace

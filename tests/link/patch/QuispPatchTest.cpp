// The QUISP patcher: words worked out from the encodings MOVLB k = 0xB800 | k,
// MOVLR k = 0xBA00 | k<<4, MOVLW k = 0xB000 | k, MOVWF f = 0x0100 | f. Banks
// are 256 bytes; locations 0x00-0x1F of a bank are selected with MOVLB, the
// others with MOVLR. XT2440 has 4 pages and 4 banks.
#include <gtest/gtest.h>

#include "PatchBench.h"

namespace {

using patchtest::PatchBench;
using patchtest::PatchRow;

const std::string kUnsupported = "unsupported relocation type.";

const std::vector<PatchRow> kRows = {
    {"CALL writes bits 0-12 only", "XT2440", 1, 0x3FFF, 0, {0xC000}, {0xDFFF}},
    {"GOTO", "XT2440", 2, 0x0123, 0, {0xC000}, {0xC123}},
    {"HIGH", "XT2440", 3, 0x1234, 0, {0xB000}, {0xB012}},
    {"LOW", "XT2440", 4, 0x1234, 0, {0xB000}, {0xB034}},
    {"F like LOW", "XT2440", 10, 0x0325, 0, {0x6A00}, {0x6A25}},
    {"P into bits 8-12", "XT2440", 5, 0x15, 0, {0xE0FF}, {0xF5FF}},
    {"P drops bit 5 of V", "XT2440", 5, 0x35, 0, {0xE0FF}, {0xF5FF}},
    {"ALL", "XT2440", 8, 0xBEEF, 0, {0}, {0xBEEF}},
    {"MOVLR bank into bits 4-7", "XT2440", 12, 0x0325, 0, {0xBAF0}, {0xBA30}},
    {"MOVLB bank into bits 0-3", "XT2440", 13, 0x0325, 0, {0xB80F}, {0xB803}},
    {"BANKSEL general-purpose location", "XT2440", 6, 0x0325, 0, {0, 0x2222}, {0xBA30, 0x2222}},
    {"BANKSEL special register", "XT2440", 6, 0x0115, 0, {0}, {0xB801}},
    {"BANKSEL at 0x1F of a bank", "XT2440", 6, 0x021F, 0, {0}, {0xB802}},
    {"BANKSEL at 0x20 of a bank", "XT2440", 6, 0x0220, 0, {0}, {0xBA20}},
    {"IBANKSEL general-purpose location", "XT2440", 9, 0x0325, 0, {0}, {0xBA30}},
    {"IBANKSEL special register", "XT2440", 9, 0x0115, 0, {0}, {0xB801}},
    {"BANKSEL, one bank: still written", "XT2110", 6, 0x0025, 0, {0}, {0xBA00}},
    {"PAGESEL", "XT2440", 7, 0x1A00, 0, {0, 0}, {0xB01A, 0x0103}},
    {"PAGESEL_WREG", "XT2440", 23, 0x1A00, 0, {0, 0}, {0xB01A, 0x0103}},
    {"PAGESEL, one page: still written", "XT2110", 7, 0x1A00, 0, {0, 0}, {0xB01A, 0x0103}},
    {"type 0", "XT2440", 0, 0, 0, {0x1111}, {}, kUnsupported},
    {"TRIS", "XT2440", 11, 0, 0, {0x1111}, {}, kUnsupported},
    {"CALL2", "XT2440", 14, 0, 0, {0x1111}, {}, kUnsupported},
    {"BRA", "XT2440", 19, 0, 0, {0x1111}, {}, kUnsupported},
    {"PAGESEL_BITS", "XT2440", 24, 0, 0, {0x1111}, {}, kUnsupported},
    {"TRIS_4BIT", "XT2440", 33, 0, 0, {0x1111}, {}, kUnsupported},
    {"PAGESEL with room for one word", "XT2440", 7, 0x1A00, 0, {0x1111}, {},
     "relocation at byte offset 2 lies outside the section's 2 bytes of data."},
};

TEST(QuispPatcher, EveryRule) {
  PatchBench bench;
  for (const PatchRow& row : kRows) bench.check(Linker::doPatchQUISP, row);
}

}  // namespace

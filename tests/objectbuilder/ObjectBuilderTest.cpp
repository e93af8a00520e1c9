// The test-side object writer checked against images worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ObjectBuilder.h"

namespace {

using testsupport::AuxArr;
using testsupport::le32;
using testsupport::ObjectBuilder;

// Bytes from a text of hex pairs; blanks are ignored.
std::string hex(const std::string& text) {
  // Digits are taken two at a time, so a lone trailing digit is dropped.
  std::string bytes;
  std::string digits;
  for (char c : text) {
    if (c == ' ' || c == '\n') continue;
    digits += c;
    if (digits.size() == 2) {
      bytes += static_cast<char>(std::stoul(digits, nullptr, 16));
      digits.clear();
    }
  }
  return bytes;
}

// Reads four bytes little-endian, building from the highest byte down.
uint32_t u32At(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes.at(offset + i));
  return value;
}

uint16_t u16At(const std::string& bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(offset)) |
                               static_cast<uint8_t>(bytes.at(offset + 1)) << 8);
}

// The object is 62 bytes. The 20-byte file header points the symbol table at 38, past the 18-byte
// optional header. Then comes one 20-byte symbol whose short name is padded to 8 bytes, followed
// by a string table that is only its 4-byte length.
TEST(ObjectBuilder, SmallestObjectByteForByte) {
  ObjectBuilder obj;
  obj.fileHeader(0x1240, 0x0010, 0x01020304).optionalHeader(0x5678, 44200, 0x2550, 14, 8);
  obj.symbol("_main", 0x10, 1, 0x40, 2);
  EXPECT_EQ(obj.bytes(), hex("4012 0000 04030201 26000000 01000000 1200 1000"
                             "7856 a8ac0000 50250000 0e000000 08000000"
                             "5f6d61696e000000 10000000 0100 40000000 02 00"
                             "04000000"));
}

// Section headers are 40 bytes, relocations 12 and line records 16. The section's pointers follow
// from that: 78 for raw data, 80 for relocations and 92 for lines. A symbol given the section by
// reference gets section number 1.
TEST(ObjectBuilder, SectionRelocationAndLineRecordsByteForByte) {
  ObjectBuilder obj;
  auto& code = obj.section(".code", 0x20, 0x100);
  code.data({0xAA, 0xBB}).reloc(1, 2, -2, 4).line(3, 12, 0x100, 1, 2);
  obj.symbol(".code", 0, code, 0, 3);
  obj.symbol("_f", 0, code, 0x40, 2);
  const std::string image = obj.bytes();
  // header 38, raw data 78, relocation 80, line 92, symbols 108, strings 148
  ASSERT_EQ(image.size(), 152u);
  EXPECT_EQ(image.substr(0, 20), hex("4012 0100 00000000 6c000000 02000000 1200 0000"));
  EXPECT_EQ(image.substr(20, 18), std::string(18, '\0'));
  EXPECT_EQ(image.substr(38, 40), hex("2e636f6465000000 00010000 00010000 02000000"
                                      "4e000000 50000000 5c000000 0100 0100 20000000"));
  EXPECT_EQ(image.substr(78, 2), hex("aabb"));
  EXPECT_EQ(image.substr(80, 12), hex("01000000 02000000 feff 0400"));
  EXPECT_EQ(image.substr(92, 16), hex("03000000 0c00 00010000 0100 02000000"));
  EXPECT_EQ(image.substr(108, 20), hex("2e636f6465000000 00000000 0100 00000000 03 00"));
  EXPECT_EQ(image.substr(148), hex("04000000"));
}

// The layout example the tool chain's writer is checked with: two sections,
// ten symbol-table entries and the strings abcdefghij and k give 535 bytes.
TEST(ObjectBuilder, ReproducesTheFiveHundredThirtyFiveByteLayout) {
  ObjectBuilder obj;
  auto& code = obj.section(".code", 0x20);
  code.data(std::string(100, '\x5A'));
  for (uint32_t i = 0; i < 3; ++i) code.reloc(2 * i, 0, 0, 1);
  for (uint16_t i = 0; i < 4; ++i) code.line(0, 10 + i, i, 0, 0);
  obj.section(".udata", 0x80).size(16);
  obj.symbol("abcdefghij", 0, 1, 0, 2);
  obj.symbol(".file", 0, -2, 0, 103).auxFile("k");
  // Ten entries: one long-named symbol, .file with its aux entry, and seven short-named symbols.
  for (int i = 0; i < 7; ++i) obj.symbol("s" + std::to_string(i), i, 1, 0, 3);
  ASSERT_EQ(obj.symbolTableEntries(), 10u);

  const auto layout = obj.layout();
  EXPECT_EQ(layout.sectionHeaders, 38u);
  EXPECT_EQ(layout.rawData, 118u);
  EXPECT_EQ(layout.relocations, 218u);
  EXPECT_EQ(layout.lineNumbers, 254u);
  EXPECT_EQ(layout.symbolTable, 318u);
  EXPECT_EQ(layout.stringTable, 518u);
  const std::string image = obj.bytes();
  ASSERT_EQ(image.size(), 535u);
  EXPECT_EQ(u32At(image, 8), 318u);   // f_symptr
  EXPECT_EQ(u32At(image, 12), 10u);   // f_nsyms
  EXPECT_EQ(u32At(image, 38 + 20), 118u);
  EXPECT_EQ(u32At(image, 38 + 24), 218u);
  EXPECT_EQ(u32At(image, 38 + 28), 254u);
  EXPECT_EQ(u16At(image, 38 + 32), 3u);
  EXPECT_EQ(u16At(image, 38 + 34), 4u);
  // The second header starts at 78; .udata carries its size but no file pointers, since it has no
  // bytes in the file.
  EXPECT_EQ(u32At(image, 78 + 16), 16u);  // udata: size, no pointers
  EXPECT_EQ(u32At(image, 78 + 20), 0u);
  EXPECT_EQ(u32At(image, 78 + 24), 0u);
  EXPECT_EQ(u32At(image, 78 + 28), 0u);
  EXPECT_EQ(image.substr(318, 8), hex("00000000 04000000"));  // long name at offset 4
  // The .file aux entry is entry 2, at 318 + 40. Its first four bytes hold the string offset of k,
  // which is 4 + 11 = 15.
  EXPECT_EQ(u32At(image, 318 + 40), 15u);                      // .file name k at 15
  EXPECT_EQ(image.substr(518), hex("11000000") + "abcdefghij" + '\0' + "k" + '\0');
}

// The short form has no optional header. Relocations are 10 bytes, the fourth argument of reloc is
// absent, and line records are 6 bytes. A .file name of up to 20 bytes stays inside its aux entry
// at 86 + 20 = 106.
TEST(ObjectBuilder, ShortFormHasNoOptionalHeaderAndShortRecords) {
  ObjectBuilder obj;
  obj.shortForm();
  auto& text = obj.section(".text", 0x20, 0);
  text.data({1, 2, 3, 4}).reloc(2, 5, 7, 6).shortLine(1, 0).shortLine(0x10, 12);
  obj.symbol(".file", 0, -2, 0, 103).auxFile("main.c");
  const std::string image = obj.bytes();
  // header 20, raw data 60, relocation 64, lines 74, symbols 86, strings 126
  ASSERT_EQ(image.size(), 130u);
  EXPECT_EQ(u16At(image, 16), 0u);  // f_opthdr
  EXPECT_EQ(u32At(image, 8), 86u);
  EXPECT_EQ(image.substr(20, 8), ".text" + std::string(3, '\0'));
  EXPECT_EQ(u32At(image, 20 + 20), 60u);
  EXPECT_EQ(u32At(image, 20 + 24), 64u);
  EXPECT_EQ(u32At(image, 20 + 28), 74u);
  EXPECT_EQ(image.substr(64, 10), hex("02000000 05000000 0600"));
  EXPECT_EQ(image.substr(74, 12), hex("01000000 0000 10000000 0c00"));
  EXPECT_EQ(image.substr(106, 20), "main.c" + std::string(14, '\0'));
  EXPECT_EQ(image.substr(126), hex("04000000"));
}

// The 28 zero bytes stand where the optional header would be, so the section header starts at 48
// and its raw data at 48 + 40 = 88.
TEST(ObjectBuilder, ShortFormWithALongerOptionalHeaderLeavesFillerBytes) {
  ObjectBuilder obj;
  obj.shortForm(28);
  obj.section(".text", 0x20).data({9});
  const std::string image = obj.bytes();
  EXPECT_EQ(u16At(image, 16), 28u);
  EXPECT_EQ(image.substr(20, 28), std::string(28, '\0'));
  EXPECT_EQ(image.substr(48, 5), ".text");
  EXPECT_EQ(u32At(image, 48 + 20), 88u);
}

// An 8-character name fills the name field with no NUL. The section and the symbol named
// .longsectionname share string offset 4, and the next long name follows at 4 + 17 = 21 (0x15).
TEST(ObjectBuilder, LongNamesGoToTheStringTableOnce) {
  ObjectBuilder obj;
  obj.section(".longsectionname", 0x40);
  obj.symbol("exactly8", 0, 1, 0, 2);
  obj.symbol(".longsectionname", 0, 1, 0, 3);
  obj.symbol("another_long_one", 0, 1, 0, 2);
  const std::string image = obj.bytes();
  const auto layout = obj.layout();
  EXPECT_EQ(image.substr(38, 8), hex("00000000 04000000"));
  const size_t symbols = layout.symbolTable;
  EXPECT_EQ(image.substr(symbols, 8), "exactly8");
  EXPECT_EQ(image.substr(symbols + 20, 8), hex("00000000 04000000"));
  EXPECT_EQ(image.substr(symbols + 40, 8), hex("00000000 15000000"));
  EXPECT_EQ(image.substr(layout.stringTable),
            le32(4 + 17 + 17) + ".longsectionname" + '\0' + "another_long_one" + '\0');
}

// Each aux kind puts its fields at the offsets of its record.
TEST(ObjectBuilder, AuxEntriesHaveTheirFieldsInPlace) {
  // With no sections, the one symbol is at 38, its aux-count byte at 38 + 19 and its 20-byte aux
  // entry at 58.
  struct Case {
    const char* what;
    void (*add)(testsupport::SymbolBuilder&);
    const char* expected;
  };
  // Signed fields are written two's complement, so actscnum -1 becomes ffff. Raw aux bytes are
  // copied as given and zero-filled to 20.
  const Case cases[] = {
      {"file", [](auto& s) { s.auxFileOffset(0x11, 0x22, 0x33); },
       "11000000 22000000 33 000000 00000000 00000000"},
      {"scn", [](auto& s) { s.auxScn({.scnlen = 0x101, .nreloc = 2, .nlinno = 3}); },
       "01010000 0200 0300 00000000 00000000 00000000"},
      {"tag", [](auto& s) { s.auxTag({.size = 6, .endndx = 0x44}); },
       "00000000 0000 0600 00000000 44000000 00000000"},
      {"eos", [](auto& s) { s.auxEos({.tagndx = 5, .size = 7}); },
       "05000000 0000 0700 00000000 00000000 00000000"},
      {"fcn",
       [](auto& s) {
         s.auxFcn({.tagndx = 1, .size = 2, .lnnoptr = 3, .endndx = 4, .actscnum = -1});
       },
       "01000000 02000000 03000000 04000000 ffff 0000"},
      {"arr",
       [](auto& s) {
         s.auxArr(AuxArr{.tagndx = 1, .lnno = 2, .size = 3, .dimen = {4, 5, 6, 7}});
       },
       "01000000 0200 0300 0400 0500 0600 0700 00000000"},
      {"eobf", [](auto& s) { s.auxEobf({.srcndx = 8, .lnno = 9}); },
       "08000000 0900 0000 00000000 00000000 00000000"},
      {"bobf", [](auto& s) { s.auxBobf({.srcndx = 8, .lnno = 9, .endndx = 10}); },
       "08000000 0900 0000 00000000 0a000000 00000000"},
      {"var", [](auto& s) { s.auxVar({.tagndx = 3, .size = 12}); },
       "03000000 0000 0c00 00000000 00000000 00000000"},
      {"calls", [](auto& s) { s.auxCalls({.calleendx = 0xFFFFFFFF, .isInterrupt = 1}); },
       "ffffffff 01000000 00000000 00000000 00000000"},
      {"field", [](auto& s) { s.auxField({.size = 3}); },
       "00000000 0000 0300 00000000 00000000 00000000"},
      {"raw", [](auto& s) { s.auxRaw("abc"); },
       "616263 00 00000000 00000000 00000000 00000000"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh builder, so its symbol and aux entry always sit at the same offsets.
    ObjectBuilder obj;
    auto& symbol = obj.symbol("x", 0, 0, 0, 2);
    c.add(symbol);
    const std::string image = obj.bytes();
    EXPECT_EQ(static_cast<uint8_t>(image.at(38 + 19)), 1u) << c.what;
    EXPECT_EQ(image.substr(38 + 20, 20), hex(c.expected)) << c.what;
  }
}

// Entries run as follows: .file 0 with aux 1, .code 2 with aux 3, _f 4 with aux 5, and _g 6 with
// aux 7.
TEST(ObjectBuilder, FunctionAuxPointsAtTheLastStartLineOfTheFunction) {
  ObjectBuilder obj;
  auto& code = obj.section(".code", 0x20);
  code.data({0, 0, 0, 0});
  obj.symbol(".file", 0, -2, 0, 103).auxFile("a.c");  // index 0, aux 1
  obj.symbol(".code", 0, code, 0, 3).auxScn({});       // index 2, aux 3
  auto& fn = obj.symbol("_f", 0, code, 0x40, 2);       // index 4
  fn.auxFcn({});
  auto& other = obj.symbol("_g", 0, code, 0x40, 2);
  other.auxFcn({.lnnoptr = 77});
  ASSERT_EQ(fn.index(), 4u);
  ASSERT_EQ(other.index(), 6u);
  // Of the records naming symbol 4 with the start flag set, the last is the third. Its offset is
  // lineNumbers + 2 × 16, and that is what _f's empty lnnoptr receives.
  code.line(0, 1, 0, 1, 4).line(0, 2, 1, 0, 4).line(0, 3, 2, 1, 4).line(0, 4, 3, 1, 6);
  const auto layout = obj.layout();
  const std::string image = obj.bytes();
  // The aux entry is at index 5; lnnoptr sits 8 bytes into a function aux entry.
  EXPECT_EQ(u32At(image, layout.symbolTable + 5 * 20 + 8), layout.lineNumbers + 32);
  EXPECT_EQ(u32At(image, layout.symbolTable + 7 * 20 + 8), 77u);  // given, kept
}

// The only line record names symbol 0 without the start flag, so _f gets no start line.
TEST(ObjectBuilder, FunctionAuxWithoutAStartLineGetsZero) {
  ObjectBuilder obj;
  auto& code = obj.section(".code", 0x20);
  code.data({0, 0}).line(0, 1, 0, 0, 0);
  obj.symbol("_f", 0, code, 0x40, 2).auxFcn({});
  const std::string image = obj.bytes();
  EXPECT_EQ(u32At(image, obj.layout().symbolTable + 20 + 8), 0u);
}

TEST(ObjectBuilder, RawControlReplacesComputedValues) {
  ObjectBuilder obj;
  auto& code = obj.section(".code", 0x20);
  code.data({1, 2}).reloc(0, 0, 0, 1).line(0, 1, 0, 1, 0);
  // Every set value replaces the computed one, even where it no longer matches the image. The name
  // offset 99 shows up as 0x63 after four zero bytes.
  code.setSize(0xFFFFFFF0).setScnPtr(0x1000).setRelPtr(0x2000).setLnnoPtr(0x3000);
  code.setNReloc(0xFFFF).setNLnno(7).setNameOffset(99);
  // The name field keeps only 8 characters, and the aux count says 3 although no aux entries are
  // written.
  obj.symbol("x", 0, code, 0, 2).setNumAux(3).setNameField("0123456789");
  obj.setNscns(9).setSymPtr(0xABCDEF).setNsyms(0x7FFFFFFF).setOptHdr(18);
  // The length field says 1000 (0x3e8) while the table written is only those 4 bytes, yet the
  // image size still equals layout.end.
  obj.setStringTableLength(1000);
  const std::string image = obj.bytes();
  const auto layout = obj.layout();
  EXPECT_EQ(u16At(image, 2), 9u);
  EXPECT_EQ(u32At(image, 8), 0xABCDEFu);
  EXPECT_EQ(u32At(image, 12), 0x7FFFFFFFu);
  EXPECT_EQ(image.substr(38, 40), hex("00000000 63000000 00000000 00000000 f0ffffff"
                                      "00100000 00200000 00300000 ffff 0700 20000000"));
  EXPECT_EQ(image.substr(layout.symbolTable, 8), "01234567");
  EXPECT_EQ(static_cast<uint8_t>(image.at(layout.symbolTable + 19)), 3u);
  EXPECT_EQ(image.substr(layout.stringTable), hex("e8030000"));
  EXPECT_EQ(image.size(), layout.end);
}

TEST(ObjectBuilder, StringTableCanBeReplacedOrLeftOut) {
  ObjectBuilder obj;
  // The given bytes replace the string contents, and the length field becomes 4 + 9 = 13.
  obj.setStringBytes(std::string("abc\0\0def\0", 9));
  EXPECT_EQ(obj.bytes().substr(38), hex("0d000000") + std::string("abc\0\0def\0", 9));
  // With the table left out, the appended bytes follow the 38 header bytes directly, making 40.
  obj.omitStringTable().append("xy");
  EXPECT_EQ(obj.bytes().size(), 40u);
  EXPECT_EQ(obj.bytes().substr(38), "xy");
}

// Flag 0x80 marks .bss as having no file bytes: its size stays 8 but its data pointer is 0. The
// .data bytes start right after both headers, at 38 + 80 = 118.
TEST(ObjectBuilder, UDataContentsAreNeverWritten) {
  ObjectBuilder obj;
  obj.section(".bss", 0x80).data(std::string(8, '\x11'));
  obj.section(".data", 0x40).data({7});
  const std::string image = obj.bytes();
  EXPECT_EQ(u32At(image, 38 + 16), 8u);
  EXPECT_EQ(u32At(image, 38 + 20), 0u);
  EXPECT_EQ(u32At(image, 78 + 20), 118u);
  EXPECT_EQ(image.substr(118, 1), "\x07");
  EXPECT_EQ(image.size(), 118u + 1 + 4);
}

// An empty section gets no data pointer, so the next section's data still starts at 118.
TEST(ObjectBuilder, EmptySectionHasNoRawDataPointer) {
  ObjectBuilder obj;
  obj.section(".empty", 0x20);
  obj.section(".code", 0x20).data({1, 2});
  const std::string image = obj.bytes();
  EXPECT_EQ(u32At(image, 38 + 16), 0u);
  EXPECT_EQ(u32At(image, 38 + 20), 0u);
  EXPECT_EQ(u32At(image, 78 + 20), 118u);
}

// With no symbols, the symbol pointer still names 38, where the string table begins, unless it is
// set to 0.
TEST(ObjectBuilder, ObjectWithoutSymbolsPointsAtItsStringTable) {
  ObjectBuilder obj;
  EXPECT_EQ(obj.bytes(), hex("4012 0000 00000000 26000000 00000000 1200 0000") +
                             std::string(18, '\0') + hex("04000000"));
  obj.setSymPtr(0);
  EXPECT_EQ(u32At(obj.bytes(), 8), 0u);
}

// The copy carries on numbering after the original's one symbol; the original keeps one entry and
// no strings.
TEST(ObjectBuilder, CopiesAreIndependent) {
  ObjectBuilder original;
  original.symbol("a", 0, 0, 0, 2);
  ObjectBuilder copy = original;
  copy.symbol(".file", 0, -2, 0, 103).auxFile("copy.c");
  EXPECT_EQ(copy.symbols().back().index(), 1u);
  EXPECT_EQ(original.symbolTableEntries(), 1u);
  EXPECT_TRUE(original.strings().empty());
  EXPECT_EQ(copy.strings().size(), 1u);
  EXPECT_EQ(copy.indexOf("a"), 0u);
  EXPECT_EQ(copy.indexOf(".file"), 1u);
}

}  // namespace

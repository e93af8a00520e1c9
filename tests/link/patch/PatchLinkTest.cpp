// Relocations patched in whole links, run as a user runs _varnel: per core
// family one object whose absolute code section carries one relocation of
// every type the family accepts, against labels of absolute sections (so
// every address is known), and the patched words read back from the output
// object. The words are worked out by hand from the instruction encodings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "CoffFile.h"
#include "LinkCase.h"

namespace linktest {
namespace {

// Parts with more pages and banks than those of the core's cases.
constexpr std::uint32_t kXT1440 = 0x1440;
constexpr std::uint32_t kXT3440 = 0x3440;
constexpr std::uint32_t kXT5F32 = 0x5F32;

// One relocated word (or run of words) of the code section.
struct Fix {
  std::uint16_t type;
  std::string symbol;  // empty: r_symndx 0
  std::int16_t addend;
  std::vector<std::uint16_t> before;
  std::vector<std::uint16_t> after;
};

struct Section {
  std::string name;
  std::uint32_t flags;
  std::uint32_t address;
  std::uint32_t size;  // bytes
};

struct Label {
  std::string name;
  std::string section;  // empty: an absolute symbol
  std::uint32_t value;
  std::int8_t sclass = kExternal;
};

struct FamilyLink {
  std::string title;
  std::string part;
  std::uint32_t procId;
  std::string script;
  std::uint32_t codeAddress;  // of the absolute section ".code"
  std::vector<Section> sections;
  std::vector<Label> labels;
  std::vector<Fix> fixes;
};

// The object: ".code" of the fixes' words with their relocations, the other
// sections and the labels. Symbol 0 is ".file", the target of r_symndx 0.
ObjectBuilder objectOf(const FamilyLink& link) {
  ObjectBuilder obj = object(link.procId);
  std::vector<std::uint16_t> words;
  for (const Fix& fix : link.fixes) words.insert(words.end(), fix.before.begin(), fix.before.end());
  auto& code = obj.section(".code", kCode | kAbs, link.codeAddress);
  code.data(bytesOf(words));
  for (const Section& s : link.sections) {
    auto& section = obj.section(s.name, s.flags, s.address);
    if ((s.flags & kUData) != 0) {
      section.size(s.size);
    } else {
      section.data(std::string(s.size, '\0'));
    }
  }
  obj.symbol(".file", 0, -2, 0, kFileClass).auxFile("patch.c");
  for (const Label& label : link.labels) {
    std::int16_t number = -1;
    for (const auto& section : obj.sections()) {
      if (section.name() == label.section) number = section.number();
    }
    obj.symbol(label.name, label.value, number, 0, label.sclass);
  }
  std::uint32_t word = 0;
  for (const Fix& fix : link.fixes) {
    const std::uint32_t index = fix.symbol.empty() ? 0 : obj.indexOf(fix.symbol);
    obj.sectionNumber(code.number()).reloc(2 * word, index, fix.addend, fix.type);
    word += static_cast<std::uint32_t>(fix.before.size());
  }
  return obj;
}

std::vector<std::uint16_t> expectedWords(const FamilyLink& link) {
  std::vector<std::uint16_t> words;
  for (const Fix& fix : link.fixes) words.insert(words.end(), fix.after.begin(), fix.after.end());
  return words;
}

std::vector<std::uint16_t> outputWords(const std::string& path, const std::string& section) {
  std::unique_ptr<Coff> out = Coff::make(path);
  if (!out) return {};
  const auto data = out->cRawData.find(section);
  if (data == out->cRawData.end()) return {};
  std::vector<std::uint16_t> words;
  for (std::uint32_t k = 0; k + 1 < data->second.size(); k += 2) {
    words.push_back(
        static_cast<std::uint16_t>(data->second.data()[k] | (data->second.data()[k + 1] << 8)));
  }
  return words;
}

LinkRun linkFamily(const FamilyLink& link, std::vector<std::string> extra = {}) {
  std::vector<std::string> arguments = {"/q", "/p", link.part, "link.lkr", "a.o", "/o", "out.o"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return runLink({objectFile("a.o", objectOf(link)), scriptFile(link.script)}, arguments);
}

void expectPatched(const FamilyLink& link) {
  SCOPED_TRACE(link.title);
  const LinkRun run = linkFamily(link);
  EXPECT_EQ(run.result.output, "");
  ASSERT_EQ(run.result.status, 0);
  EXPECT_EQ(outputWords(run.file("out.o"), ".code"), expectedWords(link));
}

// XT1440: 4 pages of 0x800 words, 4 banks of 0x80 bytes.
FamilyLink velmo() {
  return {"VELMO",
          "xt1440",
          kXT1440,
          "CODEPAGE NAME=page0 START=0x5 END=0x7FF\n"
          "CODEPAGE NAME=page1 START=0x800 END=0xFFF\n"
          "CODEPAGE NAME=page2 START=0x1000 END=0x17FF\n"
          "CODEPAGE NAME=page3 START=0x1800 END=0x1FFF\n"
          "DATABANK NAME=gpr0 START=0x20 END=0x6F\n"
          "DATABANK NAME=gpr3 START=0x1A0 END=0x1EF\n",
          0x10,
          {{".far", kCode | kAbs, 0x1230, 16}, {".vars", kUData | kAbs, 0x1A0, 16}},
          {{"far", ".far", 0x1234}, {"var", ".vars", 0x1A5}},
          {
              {1, "far", 0, {0x2000}, {0x2234}},          // CALL: bits 0-10
              {2, "far", 0, {0x2800}, {0x2A34}},          // GOTO
              {3, "far", 0, {0x3000}, {0x3012}},          // HIGH
              {4, "far", 0, {0x3000}, {0x3034}},          // LOW
              {8, "far", 1, {0x0000}, {0x1235}},          // ALL, with an addend
              {10, "var", 0, {0x0080}, {0x00A5}},         // F: MOVWF 0x25
              {6, "var", 0, {0, 0}, {0x1683, 0x1703}},    // BANKSEL bank 3: BSF 3,5; BSF 3,6
              {9, "var", 0, {0}, {0x1783}},               // IBANKSEL: BSF 3,7
              {7, "far", 0, {0, 0}, {0x3012, 0x008A}},    // PAGESEL: MOVLW 0x12; MOVWF PCLATH
              {23, "far", 0, {0, 0}, {0x3012, 0x008A}},   // PAGESEL_WREG
              {24, "far", 0, {0, 0}, {0x118A, 0x160A}},   // PAGESEL_BITS: BCF 0xA,3; BSF 0xA,4
          }};
}

// XT2440: pages of 0x2000 words, banks of 0x100 bytes.
FamilyLink quisp() {
  return {"QUISP",
          "xt2440",
          kXT2440,
          "CODEPAGE NAME=page0 START=0x0 END=0x1FFF\n"
          "DATABANK NAME=gpr0 START=0x20 END=0xFF\n"
          "DATABANK NAME=gpr3 START=0x320 END=0x3FF\n",
          0x10,
          {{".far", kCode | kAbs, 0x1A30, 16}, {".vars", kUData | kAbs, 0x320, 16}},
          {{"far", ".far", 0x1A34}, {"var", ".vars", 0x325}},
          {
              {1, "far", 0, {0xE000}, {0xFA34}},          // CALL: bits 0-12
              {2, "far", 0, {0xC000}, {0xDA34}},          // GOTO
              {3, "far", 0, {0xB000}, {0xB01A}},          // HIGH
              {4, "far", 0, {0xB000}, {0xB034}},          // LOW
              {5, "var", 0, {0x6000}, {0x6500}},          // P: bits 0-4 into 8-12
              {8, "far", 0, {0x0000}, {0x1A34}},          // ALL
              {10, "var", 0, {0x6A00}, {0x6A25}},         // F
              {12, "var", 0, {0xBA00}, {0xBA30}},         // MOVLR bank 3
              {13, "var", 0, {0xB800}, {0xB803}},         // MOVLB bank 3
              {6, "var", 0, {0}, {0xBA30}},               // BANKSEL gpr: MOVLR 3
              {9, "var", -0x210, {0}, {0xB801}},          // IBANKSEL 0x115: MOVLB 1
              {7, "far", 0, {0, 0}, {0xB01A, 0x0103}},    // PAGESEL: MOVLW 0x1A; MOVWF 3
              {23, "far", 0, {0, 0}, {0xB01A, 0x0103}},   // PAGESEL_WREG
          }};
}

// XT3440: 4 pages of 0x200 words, banks of 0x20 bytes.
FamilyLink tarno() {
  return {"TARNO",
          "xt3440",
          kXT3440,
          "CODEPAGE NAME=page0 START=0x0 END=0x1FF\n"
          "CODEPAGE NAME=page3 START=0x600 END=0x7FF\n"
          "DATABANK NAME=gpr0 START=0x10 END=0x1F\n"
          "DATABANK NAME=gpr2 START=0x50 END=0x5F\n",
          0x10,
          {{".far", kCode | kAbs, 0x6F0, 8}, {".vars", kUData | kAbs, 0x50, 8}},
          {{"sub", ".far", 0x6F0}, {"var", ".vars", 0x55}, {"port", "", 6}},
          {
              {1, "sub", 0, {0x900}, {0x9F0}},            // CALL: bits 0-7
              {2, "sub", 0, {0xA00}, {0xAF0}},            // GOTO: bits 0-8
              {3, "sub", 0, {0xC00}, {0xC06}},            // HIGH
              {4, "sub", 0, {0xC00}, {0xCF0}},            // LOW
              {8, "sub", 0, {0x000}, {0x6F0}},            // ALL
              {10, "var", 0, {0x020}, {0x035}},           // F: bits 0-4
              {11, "port", 0, {0x000}, {0x006}},          // TRIS
              {33, "port", 0, {0x000}, {0x006}},          // TRIS_4BIT
              {6, "var", 0, {0, 0}, {0x4A4, 0x5C4}},      // BANKSEL bank 2: BCF 4,5; BSF 4,6
              {9, "var", 0, {0, 0}, {0x4A4, 0x5C4}},      // IBANKSEL
              {7, "sub", 0, {0, 0}, {0x5A3, 0x5C3}},      // PAGESEL page 3: BSF 3,5; BSF 3,6
              {24, "sub", 0, {0, 0}, {0x5A3, 0x5C3}},     // PAGESEL_BITS
          }};
}

// XT4200: byte addresses, banks of 0x100 bytes, an access bank.
FamilyLink brant() {
  return {"BRANT",
          "xt4200",
          kXT4200,
          "CODEPAGE NAME=page START=0x0 END=0x7FFF\n"
          "ACCESSBANK NAME=accessram START=0x0 END=0x5F\n"
          "DATABANK NAME=gpr3 START=0x300 END=0x3FF\n",
          0x100,
          {{"tbl", kCode | kAbs, 0x1230, 8}, {".vars", kUData | kAbs, 0x320, 16}},
          {{"loop", ".code", 0x100}, {".tbl", "tbl", 0x1230, kStatic}, {"far", "tbl", 0x1234},
           {"var", ".vars", 0x325}, {"acc", "", 0x10}},
          {
              {1, "far", 0, {0xEC00}, {0xEC1A}},          // CALL: word address bits 0-7
              {14, "far", 0, {0xF000}, {0xF009}},         // CALL2: word address bits 8-19
              {2, "far", 0, {0xEF00}, {0xEF1A}},          // GOTO
              {3, "far", 0, {0x0E00}, {0x0E12}},          // HIGH
              {4, "far", 0, {0x0E00}, {0x0E34}},          // LOW
              {21, "far", 0, {0x0E00}, {0x0E00}},         // UPPER
              {6, "var", 0, {0x0100}, {0x0103}},          // BANKSEL: the bank
              {9, "var", 0, {0x0100}, {0x0103}},          // IBANKSEL
              {13, "var", 0, {0x0100}, {0x0103}},         // MOVLB
              {8, "far", 0, {0x0000}, {0x1234}},          // ALL
              {10, "var", 0, {0x6E00}, {0x6E25}},         // F
              {15, "var", 0, {0xC000}, {0xC325}},         // FF1
              {16, "var", 0, {0xF000}, {0xF325}},         // FF2
              {17, "var", 0, {0xEE00}, {0xEE03}},         // LFSR1
              {18, "var", 0, {0xF000}, {0xF025}},         // LFSR2
              {19, "loop", 0, {0xD000}, {0xD7F0}},        // BRA from 0x11E to 0x100: n = -16
              {20, "loop", 0, {0xE000}, {0xE0EF}},        // CONDBRA from 0x120: n = -17
              {22, "acc", 0, {0x6F00}, {0x6E00}},         // ACCESS inside the access bank
              {22, "var", 0, {0x6E00}, {0x6F00}},         // ACCESS outside it
              {25, ".tbl", 0, {0x0E00}, {0x0E08}},        // SCNSZ_LOW of "tbl" (8 bytes)
              {26, ".tbl", 0, {0x0E00}, {0x0E00}},        // SCNSZ_HIGH
              {27, ".tbl", 0, {0x0E00}, {0x0E00}},        // SCNSZ_UPPER
              {28, ".tbl", 0, {0x0E00}, {0x0E37}},        // SCNEND_LOW: 0x1237
              {29, ".tbl", 0, {0x0E00}, {0x0E12}},        // SCNEND_HIGH
              {30, ".tbl", 0, {0x0E00}, {0x0E00}},        // SCNEND_UPPER
              {31, ".tbl", 0, {0xEE00}, {0xEE02}},        // SCNEND_LFSR1
              {32, ".tbl", 0, {0xF000}, {0xF037}},        // SCNEND_LFSR2
              {35, "", -2, {0x1111}, {0x1111}},           // stack adjustment at 0x136
              {35, "far", 3, {0x2222}, {0x2222}},         // call at 0x138
              {38, "loop", 0, {0x3333}, {0x3333}},        // branch at 0x13A to 0x100
              {37, "loop", 0, {0x4444}, {0x4444}},        // function start at 0x13C
              {36, "loop", 0, {0x5555}, {0x5555}},        // function end at 0x13E
          }};
}

// XT5F32: pages of 0x800 words, 32 banks of 0x80 bytes.
FamilyLink welko() {
  return {"WELKO",
          "xt5f32",
          kXT5F32,
          "CODEPAGE NAME=page0 START=0x0 END=0x7FF\n"
          "CODEPAGE NAME=page2 START=0x1000 END=0x17FF\n"
          "DATABANK NAME=gpr0 START=0x20 END=0x6F\n"
          "DATABANK NAME=gpr23 START=0xBA0 END=0xBEF\n",
          0x10,
          {{".far", kCode | kAbs, 0x1230, 16},
           {".rtab", kRomData | kAbs, 0x1300, 4},
           {".vars", kUData | kAbs, 0xBA0, 16}},
          {{"loop", ".code", 0x10}, {"far", ".far", 0x1234}, {"rt", ".rtab", 0x1300},
           {"var", ".vars", 0xBA5}},
          {
              {1, "far", 0, {0x2000}, {0x2234}},          // CALL
              {2, "far", 0, {0x2800}, {0x2A34}},          // GOTO
              {3, "far", 0, {0x3000}, {0x3092}},          // HIGH of code: bit 15 set
              {3, "var", 0, {0x3000}, {0x300B}},          // HIGH of data
              {3, "rt", 0, {0x3000}, {0x3093}},           // HIGH of romdata: bit 15 set
              {4, "far", 0, {0x3000}, {0x3034}},          // LOW
              {8, "far", 0, {0x0000}, {0x9234}},          // ALL of code
              {8, "var", 0, {0x0000}, {0x0BA5}},          // ALL of data
              {10, "var", 0, {0x0080}, {0x00A5}},         // F: bits 0-6
              {13, "var", 0, {0x0020}, {0x0037}},         // MOVLB bank 23
              {34, "far", 0, {0x3180}, {0x3192}},         // MOVLP page bits
              {19, "loop", 0, {0x3200}, {0x33F4}},        // BRA from 0x1B back to 0x10: -12
              {9, "var", 0, {0, 0, 0, 0}, {0x1405, 0x1485, 0x1105, 0x1585}},  // IBANKSEL 0xB
          }};
}

TEST(PatchLink, VelmoAcceptsEveryTypeOfItsFamily) { expectPatched(velmo()); }
TEST(PatchLink, QuispAcceptsEveryTypeOfItsFamily) { expectPatched(quisp()); }
TEST(PatchLink, TarnoAcceptsEveryTypeOfItsFamily) { expectPatched(tarno()); }
TEST(PatchLink, BrantAcceptsEveryTypeOfItsFamily) { expectPatched(brant()); }
TEST(PatchLink, WelkoAcceptsEveryTypeOfItsFamily) { expectPatched(welko()); }

// A reference to a label of another object is marked as the label is where
// it is defined: a code or romdata address carries bit 15 (bit 7 of its high
// byte), and so do the address of a code section named by a section
// reference and the .cinit table's "_cinit"; data addresses and absolute
// symbols (which only the object itself can hold) carry none.
TEST(PatchLink, WelkoMarksProgramMemoryAddressesDefinedInAnotherObject) {
  ObjectBuilder definer = object(kXT5F32);
  auto& far = definer.section("farcode", kCode | kAbs, 0x1230);
  far.data(std::string(16, '\0'));
  auto& rtab = definer.section(".rtab", kRomData | kAbs, 0x1300);
  rtab.data(std::string(4, '\0'));
  auto& vars = definer.section("vardata", kUData | kAbs, 0xBA0);
  vars.size(16);
  definer.symbol("far", 0x1234, far, 0, kExternal);
  definer.symbol("rt", 0x1300, rtab, 0, kExternal);
  definer.symbol("var", 0xBA5, vars, 0, kExternal);

  const std::vector<Fix> fixes = {
      {3, "far", 0, {0x3000}, {0x3092}},   // HIGH of code
      {8, "far", 0, {0x0000}, {0x9234}},   // ALL of code
      {4, "far", 0, {0x3000}, {0x3034}},   // LOW: no mark to take
      {3, "rt", 0, {0x3000}, {0x3093}},    // HIGH of romdata
      {8, "rt", 2, {0x0000}, {0x9302}},    // ALL of romdata, with an addend
      {3, "var", 0, {0x3000}, {0x300B}},   // HIGH of data
      {8, "var", 0, {0x0000}, {0x0BA5}},   // ALL of data
      {3, "k", 0, {0x3000}, {0x3012}},     // HIGH of an absolute symbol
      {8, "k", 0, {0x0000}, {0x1234}},     // ALL of an absolute symbol
      {3, ".farcode", 0, {0x3000}, {0x3092}},  // HIGH of the code section's address
      {8, ".vardata", 0, {0x0000}, {0x0BA0}}, // ALL of the data section's address
      {3, "_cinit", 0, {0x3000}, {}},      // HIGH of the table: worked out below
      {8, "_cinit", 0, {0x0000}, {}},      // ALL of the table
  };
  ObjectBuilder user = object(kXT5F32);
  std::vector<std::uint16_t> before;
  std::vector<std::uint16_t> after;
  for (const Fix& fix : fixes) {
    before.insert(before.end(), fix.before.begin(), fix.before.end());
    after.insert(after.end(), fix.after.begin(), fix.after.end());
  }
  auto& code = user.section(".code", kCode | kAbs, 0x10);
  code.data(bytesOf(before));
  for (const char* name : {"far", "rt", "var", ".farcode", ".vardata", "_cinit"}) {
    user.symbol(name, 0, 0, 0, kExternal);
  }
  user.symbol("k", 0x1234, -1, 0, kExternal);
  for (std::uint32_t k = 0; k < fixes.size(); ++k) {
    code.reloc(2 * k, user.indexOf(fixes[k].symbol), fixes[k].addend, fixes[k].type);
  }
  const LinkRun run =
      runLink({objectFile("a.o", user), objectFile("b.o", definer), scriptFile(welko().script)},
              {"/q", "/p", "xt5f32", "link.lkr", "a.o", "b.o", "/o", "out.o"});
  EXPECT_EQ(run.result.output, "");
  ASSERT_EQ(run.result.status, 0);
  std::unique_ptr<Coff> out = Coff::make(run.file("out.o"));
  ASSERT_TRUE(out);
  const std::uint32_t cinit = out->cScnHdr.at(".cinit").s_paddr | 0x8000;
  after.push_back(static_cast<std::uint16_t>(0x3000 | (cinit >> 8)));
  after.push_back(static_cast<std::uint16_t>(cinit));
  EXPECT_EQ(outputWords(run.file("out.o"), ".code"), after);
}

// In absolute mode no .cinit table is placed: "_cinit" is 0 and unmarked.
TEST(PatchLink, WelkoLeavesCinitUnmarkedInAbsoluteMode) {
  ObjectBuilder obj = object(kXT5F32, kAbsoluteObject);
  auto& code = obj.section(".code", kCode | kAbs, 0x10);
  code.data(bytesOf({0x3000, 0x0000}));
  obj.symbol("_cinit", 0, 0, 0, kExternal);
  code.reloc(0, obj.indexOf("_cinit"), 0, 3).reloc(2, obj.indexOf("_cinit"), 0, 8);
  const LinkRun run = runLink({objectFile("a.o", obj), scriptFile(welko().script)},
                              {"/q", "/p", "xt5f32", "link.lkr", "a.o", "/o", "out.o"});
  EXPECT_EQ(run.result.output, "");
  ASSERT_EQ(run.result.status, 0);
  EXPECT_EQ(outputWords(run.file("out.o"), ".code"), (std::vector<std::uint16_t>{0x3000, 0x0000}));
}

TEST(PatchLink, BrantStackAnalysisReport) {
  const LinkRun run = linkFamily(brant(), {"/g"});
  ASSERT_EQ(run.result.status, 0) << run.result.output;
  EXPECT_EQ(testsupport::readFile(run.file("report.txt")),
            "LABEL\t0x100\t0\t0x100\n"
            "ADJUST\t\t0x136\t0\t-2\n"
            "CALL\t\t0x138\t0\t\"\"\t\"far\"\t3\n"
            "BRANCH\t0x13a\t0\t0x100\n"
            "FILE\t\t0x0\t0\t\"./a.o\"\n"
            "FN_START\t0x13c\t0\t\"./a.o\"\t\"\"\t\"visibility\"\t\n"
            "FN_END\t\t0x13e\t0\t\n");
}

// An ordinary link with /g: each function has a ".bf" record from its
// FNSTART relocation and one from its ".bf" symbol, equal in address and
// kind. The relocations list the later function first; the sort's exchanges
// leave the symbol's record of "_main" before the relocation's.
TEST(PatchLink, BrantReportOrdersTheTwoStartsOfAFunctionAsTheSortLeavesThem) {
  ObjectBuilder obj = object(kXT4200);
  auto& code = obj.section(".code", kCode | kAbs, 0x110);
  code.data(std::string(0x20, '\0'));
  obj.symbol(".file", 0, -2, 0, kFileClass).auxFile("f.c");
  obj.symbol("_main", 0x120, code, 0, kExternal);
  obj.symbol(".bf", 0x120, code, 0, 101).auxBobf({});
  obj.symbol(".ef", 0x128, code, 0, 101).auxEobf({});
  obj.symbol("_helper", 0x110, code, 0, kExternal);
  obj.symbol(".bf", 0x110, code, 0, 101).auxBobf({});
  obj.symbol(".ef", 0x118, code, 0, 101).auxEobf({});
  code.reloc(0x10, 0, 0, 37);  // FNSTART of _main
  code.reloc(0x18, 0, 0, 36);  // FNEND
  code.reloc(0x00, 0, 0, 37);  // FNSTART of _helper
  code.reloc(0x08, 0, 0, 36);
  const LinkRun run = runLink({objectFile("a.o", obj), scriptFile(brant().script)},
                              {"/q", "/p", "xt4200", "link.lkr", "a.o", "/o", "out.o", "/g"});
  EXPECT_EQ(run.result.output, "");
  ASSERT_EQ(run.result.status, 0);
  EXPECT_EQ(testsupport::readFile(run.file("report.txt")),
            "FILE\t\t0x0\t0\t\"./a.o\"\n"
            "FN_START\t0x110\t0\t\"./a.o\"\t\"_helper\"\t\"visibility\"\t\n"
            "FILE\t\t0x0\t0\t\"f.c\"\n"
            "FN_START\t0x110\t0\t\"f.c\"\t\"_helper\"\t\"external\"\t\n"
            "FN_END\t\t0x118\t0\t\n"
            "FN_END\t\t0x118\t0\t\n"
            "FN_START\t0x120\t0\t\"f.c\"\t\"_main\"\t\"external\"\t\n"
            "FILE\t\t0x0\t0\t\"./a.o\"\n"
            "FN_START\t0x120\t0\t\"./a.o\"\t\"_main\"\t\"visibility\"\t\n"
            "FN_END\t\t0x128\t0\t\n"
            "FN_END\t\t0x128\t0\t\n");
}

// A function start names the function or label at its address: of several,
// the one last in the symbol table; a static symbol names none. The names
// stand inline (up to eight characters) or in the string table, and the
// table lists the addresses out of order.
TEST(PatchLink, FunctionStartsNameTheLastSymbolAtTheirAddress) {
  struct Name {
    std::string name;
    std::uint32_t offset;  // in the section "text"
    std::int8_t sclass;
  };
  const std::vector<Name> names = {
      {"one", 0, kExternal},
      {"first", 6, kExternal},
      {"long_function_name", 4, kExternal},
      {"two", 0, kLabel},
      {"hidden", 2, kStatic},
      {"a_label_in_the_table", 6, kLabel},
      {"eightchr", 4, kLabel},
      {"three", 0, kExternal},
      {"lone", 8, kLabel},
  };
  ObjectBuilder obj = object(kXT4200);
  auto& text = obj.section("text", kCode);
  text.data(bytesOf({0, 0, 0, 0, 0}));
  obj.symbol(".file", 0, -2, 0, kFileClass).auxFile("names.c");
  for (const Name& n : names) obj.symbol(n.name, n.offset, text, 0, n.sclass);
  for (std::uint32_t offset = 0; offset <= 8; offset += 2) text.reloc(offset, 0, 0, 37);
  const LinkRun run = runLink({objectFile("a.o", obj), scriptFile(brant().script)},
                              {"/q", "/p", "xt4200", "link.lkr", "a.o", "/o", "out.o", "/g"});
  ASSERT_EQ(run.result.status, 0) << run.result.output;
  std::unique_ptr<Coff> out = Coff::make(run.file("out.o"));
  ASSERT_NE(out, nullptr);
  const std::uint32_t start = out->cScnHdr.at("text").s_paddr;
  const std::string report = testsupport::readFile(run.file("report.txt"));
  const std::vector<std::pair<std::uint32_t, std::string>> expected = {
      {0, "three"}, {2, ""}, {4, "eightchr"}, {6, "a_label_in_the_table"}, {8, "lone"}};
  for (const auto& [offset, name] : expected) {
    char line[96];
    std::snprintf(line, sizeof line, "FN_START\t0x%x\t0\t\"./a.o\"\t\"%s\"\t\"visibility\"\t\n",
                  start + offset, name.c_str());
    EXPECT_NE(report.find(line), std::string::npos) << line << "in\n" << report;
  }
}

TEST(PatchLink, NoReportWithoutStackAnalysis) {
  const LinkRun run = linkFamily(brant());
  ASSERT_EQ(run.result.status, 0) << run.result.output;
  EXPECT_FALSE(testsupport::fileExists(run.file("report.txt")));
}

TEST(PatchLink, AReportThatCannotBeWrittenFailsTheLink) {
  TempDir dir;
  testsupport::writeFile(dir.file("a.o"), objectOf(brant()).bytes());
  testsupport::writeFile(dir.file("link.lkr"), brant().script);
  std::filesystem::create_directory(dir.file("report.txt"));
  const RunResult result = testsupport::runProgram(
      testsupport::programPath("_varnel"),
      {"/q", "/p", "xt4200", "link.lkr", "a.o", "/o", "out.o", "/g"}, dir.path());
  EXPECT_EQ(result.output, "Error - Could not open stack report file 'report.txt' for writing.\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(testsupport::fileExists(dir.file("out.o")));
}

// Links and checks that the link ends with the patcher's one error message.
LinkRun linkWithPatchError(const FamilyLink& link, const std::string& message) {
  SCOPED_TRACE(link.title);
  LinkRun run = linkFamily(link);
  EXPECT_EQ(run.result.output, "Error - file './a.o', section '.code', " + message + "\n");
  EXPECT_EQ(run.result.status, 1);
  return run;
}

// A failing relocation ends the link with the file and section named.
TEST(PatchLink, FailuresNameTheFileAndSection) {
  struct Failure {
    FamilyLink link;
    Fix fix;
    std::string message;
  };
  const std::vector<Failure> failures = {
      {velmo(), {11, "far", 0, {0}, {}}, "unsupported relocation type."},
      {tarno(), {33, "var", 0, {0}, {}},
       "TRIS argument is out of range (0x00000055 not between 0x05 and 0x09)"},
      {brant(), {1, "far", 1, {0}, {}},
       "Symbol 'far' is not word-aligned.\nIt can not be used as the target of a call or goto "
       "instruction."},
      {brant(), {16, "acc", 0xFED, {0}, {}},
       "TOSL cannot be used as the destination of a MOVFF or MOVSF instruction."},
      {welko(), {19, "far", 0, {0}, {}},
       "Symbol 'far' out of range of relative branch instruction."},
  };
  for (const Failure& failure : failures) {
    FamilyLink link = failure.link;
    link.fixes = {failure.fix};
    const LinkRun run = linkWithPatchError(link, failure.message);
    EXPECT_FALSE(testsupport::fileExists(run.file("out.o")));
  }
}

// A long symbol name in a patcher's message reads through the merged string
// table, where its offset differs from the input's.
TEST(PatchLink, FailuresNameALongSymbol) {
  struct Failure {
    FamilyLink link;
    Fix fix;
    std::string message;
  };
  const std::vector<Failure> failures = {
      {brant(), {1, "far_away_target", 1, {0}, {}},
       "Symbol 'far_away_target' is not word-aligned.\nIt can not be used as the target of a "
       "call or goto instruction."},
      {welko(), {19, "far_away_target", 0, {0}, {}},
       "Symbol 'far_away_target' out of range of relative branch instruction."},
  };
  for (const Failure& failure : failures) {
    FamilyLink link = failure.link;
    const auto far = std::find_if(link.labels.begin(), link.labels.end(),
                                  [](const Label& label) { return label.name == "far"; });
    ASSERT_NE(far, link.labels.end());
    Label renamed = *far;
    renamed.name = "far_away_target";
    link.labels.push_back(renamed);
    link.fixes = {failure.fix};
    linkWithPatchError(link, failure.message);
  }
}

// Sections are patched in the order of their numbers, not of their names;
// the first failure ends the phase.
TEST(PatchLink, OnlyTheFirstFailureInSectionOrderIsReported) {
  ObjectBuilder obj = object(kXT1440);
  auto& zz = obj.section("zz", kCode | kAbs, 0x10);
  zz.data(bytesOf({0, 0}));
  auto& aa = obj.section("aa", kCode | kAbs, 0x20);
  aa.data(bytesOf({0}));
  obj.symbol("t", 0x40, -1, 0, kExternal);
  zz.reloc(0, 0, 0, 4).reloc(2, 0, 0, 5);  // LOW, then P: not a VELMO type
  aa.reloc(0, 0, 0, 11);                   // TRIS: not a VELMO type
  const LinkRun run = runLink({objectFile("a.o", obj), scriptFile(velmo().script)},
                              {"/q", "/p", "xt1440", "link.lkr", "a.o", "/o", "out.o"});
  EXPECT_EQ(run.result.output,
            "Error - file './a.o', section 'zz', unsupported relocation type.\n");
  EXPECT_EQ(run.result.status, 1);
}

TEST(PatchLink, TarnoCallIntoTheUpperHalfOfAPage) {
  FamilyLink link = tarno();
  link.fixes = {{1, "sub", 0x100, {0}, {}}};                // 0x7F0: upper half
  const LinkRun run = linkFamily(link);
  EXPECT_EQ(run.result.output,
            "Error - file './a.o', section '.code', performs a call to \n symbol 'sub' which is "
            "not in the lower half of a page.\n");
  EXPECT_EQ(run.result.status, 1);
}

// Two library members of one name ("m.o" in two libraries) contribute one
// word each to the relocatable section "text": each BRA is patched from its
// own member's load start.
TEST(PatchLink, MembersOfOneNameKeepTheirOwnLoadStarts) {
  auto member = [](const std::string& function) {
    ObjectBuilder obj = object(kXT5F32);
    auto& text = obj.section("text", kCode);
    text.data(bytesOf({0x3200}));
    obj.symbol(function, 0, text, kFunctionType, kExternal);
    obj.symbol("T", 0x100, -1, 0, kStatic);
    text.reloc(0, obj.indexOf("T"), 0, 19);
    return obj;
  };
  LibraryBuilder lib1;
  lib1.member("m.o", member("f1"));
  LibraryBuilder lib2;
  lib2.member("m.o", member("f2"));
  ObjectBuilder main = object(kXT5F32);
  auto& code = main.section(".code", kCode | kAbs, 0x10);
  code.data(bytesOf({0x2000, 0x2000}));
  main.symbol("f1", 0, 0, kFunctionType, kExternal);
  main.symbol("f2", 0, 0, kFunctionType, kExternal);
  code.reloc(0, main.indexOf("f1"), 0, 1).reloc(2, main.indexOf("f2"), 0, 1);

  const LinkRun run = runLink(
      {objectFile("a.o", main), libraryFile("one.lib", lib1), libraryFile("two.lib", lib2),
       scriptFile("LIBPATH .\nCODEPAGE NAME=page0 START=0x0 END=0x7FF\n"
                  "DATABANK NAME=gpr0 START=0x20 END=0x6F\n")},
      {"/q", "/p", "xt5f32", "link.lkr", "a.o", "one.lib", "two.lib", "/o", "out.o"});
  ASSERT_EQ(run.result.status, 0) << run.result.output;
  std::unique_ptr<Coff> out = Coff::make(run.file("out.o"));
  ASSERT_NE(out, nullptr);
  const std::uint32_t start = out->cScnHdr.at("text").s_paddr;
  // Each word: BRA to 0x100 from its own address, offset (0x100 - address - 1).
  const auto bra = [](std::uint32_t from) {
    return static_cast<std::uint16_t>(0x3200 | ((0x100 - from - 1) & 0x1FF));
  };
  EXPECT_EQ(outputWords(run.file("out.o"), "text"),
            (std::vector<std::uint16_t>{bra(start), bra(start + 1)}));
  // The calls reach the two members.
  EXPECT_EQ(outputWords(run.file("out.o"), ".code"),
            (std::vector<std::uint16_t>{static_cast<std::uint16_t>(0x2000 | start),
                                        static_cast<std::uint16_t>(0x2000 | (start + 1))}));
}

}  // namespace
}  // namespace linktest

// Complete links, one per core family, run as a user runs _varnel: two
// objects and a library member, a SECTION statement for the reset code, a
// STACK, initialised data in two objects (the .cinit table and the ROM
// images), a FILL page, three overlay functions whose activation records
// share bytes, and relocations of the family. The output goes through palude
// and the hex file is read back into program memory, which must hold exactly
// the words worked out by hand below from the placement rules and the
// instruction encodings.
//
// The modules of every case:
//   a.o    "reset" (placed by the SECTION statement), "text" with main,
//          idata "vars" (v), main's record "main_ar"; main calls f and g
//   b.o    "ftext" with f, idata "bvars", f's record "f_ar" (local fl)
//   m.lib  member g.o: "gtext" with g, g's record "g_ar" (local gl)
// f and g never run together, so their records start at the same address
// right after main's.
#include <gtest/gtest.h>

#include <map>

#include "IntelHexReader.h"
#include "LinkCase.h"
#include "ObjectImage.h"

namespace linktest {
namespace {

using testsupport::addFixes;
using testsupport::addMainSymbols;
using testsupport::codeSection;
using testsupport::functionObject;
using testsupport::maskCreatedLine;
using testsupport::ProgramCode;
using testsupport::readFile;

// Parts with more pages and banks than those of the core's cases.
constexpr std::uint32_t kXT1440 = 0x1440;
constexpr std::uint32_t kXT3440 = 0x3440;
constexpr std::uint32_t kXT5F32 = 0x5F32;

// A run of program memory: words from an address in memory units.
struct Run {
  std::uint32_t address;
  std::vector<std::uint16_t> words;
};

struct FamilyCase {
  std::string title;
  std::string part;
  std::uint32_t procId;
  bool byteAddressed;  // program addresses count bytes
  std::string script;
  ProgramCode reset, text, ftext, gtext;
  std::vector<std::uint8_t> vars, bvars;
  std::uint32_t mainAr, fAr, gAr;  // record sizes in bytes
  std::vector<Run> program;        // all of program memory the hex holds
  std::map<std::string, std::uint32_t> dataAddresses;
  std::vector<std::string> externs;  // more references of a.o
  std::string emptySection;          // an empty udata section of a.o, with its symbol
};

void PrintTo(const FamilyCase& c, std::ostream* out) { *out << c.title; }

ObjectBuilder objectA(const FamilyCase& c) {
  ObjectBuilder obj = object(c.procId);
  auto& reset = codeSection(obj, "reset", c.reset);
  auto& text = codeSection(obj, "text", c.text);
  auto& vars = obj.section("vars", kIData).data(c.vars);
  auto& record = obj.section("main_ar", kActRec).size(c.mainAr);
  addMainSymbols(obj, text, record);
  obj.symbol("v", 0, vars, 0, kExternal);
  for (const std::string& name : c.externs) obj.symbol(name, 0, 0, 0, kExternal);
  if (!c.emptySection.empty()) {
    obj.symbol(c.emptySection, 0, obj.section(c.emptySection, kUData).size(0), 0, kStatic);
  }
  addFixes(obj, reset, c.reset);
  addFixes(obj, text, c.text);
  return obj;
}

ObjectBuilder objectB(const FamilyCase& c) {
  return functionObject({.procId = c.procId, .name = "f", .source = "f.asm", .code = c.ftext,
                         .recordSize = c.fAr, .dataSection = "bvars", .data = c.bvars});
}

LibraryBuilder libraryOf(const FamilyCase& c) {
  LibraryBuilder lib;
  lib.member("g.o", functionObject({.procId = c.procId, .name = "g", .source = "g.asm",
                                    .code = c.gtext, .recordSize = c.gAr}));
  return lib;
}

LinkRun linkCase(const FamilyCase& c, std::vector<std::string> extra = {}) {
  std::vector<std::string> arguments = {"/q", "/p", c.part, "link.lkr", "a.o", "b.o", "m.lib",
                                        "/o", "app.o"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return runLink({objectFile("a.o", objectA(c)), objectFile("b.o", objectB(c)),
                  libraryFile("m.lib", libraryOf(c)), scriptFile(c.script)},
                 arguments);
}

std::map<std::uint32_t, std::uint8_t> expectedMemory(const FamilyCase& c) {
  std::map<std::uint32_t, std::uint8_t> memory;
  for (const Run& run : c.program) {
    std::uint32_t address = c.byteAddressed ? run.address : 2 * run.address;
    for (std::uint8_t byte : bytesOf(run.words)) memory[address++] = byte;
  }
  return memory;
}

// palude converts the output; the hex file read back holds exactly the
// program memory of the case.
void expectHex(const LinkRun& run, const FamilyCase& c) {
  const testsupport::RunResult hex = testsupport::runProgram(
      testsupport::programPath("palude"), {"/q", "app.o"}, run.dir->path());
  EXPECT_EQ(hex.output, "");
  ASSERT_EQ(hex.status, 0);
  const palude_test::HexFileImage image =
      palude_test::readIntelHex(readFile(run.file("app.hex")), true);
  ASSERT_TRUE(image.valid) << image.problem;
  EXPECT_EQ(image.memory, expectedMemory(c));
}

// Table and images on a 12- or 14-bit core: every byte a RETLW word.
std::vector<std::uint16_t> retlw(const std::vector<std::uint8_t>& bytes,
                                 std::uint16_t opcode = 0x3400) {
  std::vector<std::uint16_t> words;
  for (std::uint8_t byte : bytes) words.push_back(static_cast<std::uint16_t>(opcode | byte));
  return words;
}

std::vector<std::uint16_t> repeat(std::uint16_t word, std::size_t count) {
  return std::vector<std::uint16_t>(count, word);
}

// VELMO (XT1440), 14-bit words. Program memory:
//   vectors 0x0-0x3 (PROTECTED): "reset" by the SECTION statement at 0.
//   page0 0x4-0x23 FILL 0x3FFF: .cinit (2 + 6 * 2 bytes, one RETLW word
//   each) at 0x4-0x11; then the unassigned code, largest first and of
//   equal sizes the later name first: text (7) 0x12-0x18, gtext (2)
//   0x19-0x1A, ftext (2) 0x1B-0x1C; then the images, vars_i (2) 0x1D-0x1E
//   and bvars_i (1) 0x1F; fill 0x20-0x23.
// gpr0 0x20-0x3F: the stack 0x20-0x23 (assigned first), vars 0x24-0x25,
// bvars 0x26, then the records: main_ar 0x27-0x29, f_ar and gl's g_ar at 0x2A.
// The table lists the idata sections by name: bvars, then vars.
FamilyCase velmo() {
  FamilyCase c;
  c.title = "VELMO";
  c.part = "xt1440";
  c.procId = kXT1440;
  c.byteAddressed = false;
  c.script =
      "LIBPATH .\n"
      "CODEPAGE NAME=vectors START=0x0 END=0x3 PROTECTED\n"
      "CODEPAGE NAME=page0 START=0x4 END=0x23 FILL=0x3FFF\n"
      "DATABANK NAME=gpr0 START=0x20 END=0x3F\n"
      "STACK SIZE=0x4 RAM=gpr0\n"
      "SECTION NAME=reset ROM=vectors\n";
  c.reset = {{0x2800}, {{0, "main", 0, 2}}};                    // GOTO main
  c.text = {{0x2000, 0x2000, 0x3000, 0, 0, 0x0080, 0x2800},
            {{0, "f", 0, 1},                                   // CALL f
             {1, "g", 0, 1},                                   // CALL g
             {2, "v", 0, 4},                                   // MOVLW low v
             {3, "v", 0, 6},                                   // BANKSEL v
             {5, "v", 0, 10},                                  // MOVWF v
             {6, "main", 6, 2}}};                              // GOTO $
  c.ftext = {{0x0080, 0x0008}, {{0, "fl", 0, 10}}};            // MOVWF fl; RETURN
  c.gtext = {{0x0A80, 0x0008}, {{0, "gl", 0, 10}}};            // INCF gl,f; RETURN
  c.vars = {0x11, 0x22};
  c.bvars = {0x33};
  c.mainAr = 3;
  c.fAr = 2;
  c.gAr = 1;
  c.program = {
      {0x00, {0x2812}},                                        // GOTO 0x12
      {0x04, retlw({0x02, 0x00,                                // two entries
                    0x1F, 0x00, 0x26, 0x00, 0x01, 0x00,        // bvars_i -> bvars, 1
                    0x1D, 0x00, 0x24, 0x00, 0x02, 0x00})},     // vars_i -> vars, 2
      {0x12, {0x201B,                                          // CALL f (0x1B)
              0x2019,                                          // CALL g (0x19)
              0x3024,                                          // MOVLW 0x24
              0x1283, 0x1303,                                  // BCF 3,5; BCF 3,6: bank 0
              0x00A4,                                          // MOVWF 0x24
              0x2818}},                                        // GOTO 0x18
      {0x19, {0x0AAA, 0x0008}},                                // INCF 0x2A,f; RETURN
      {0x1B, {0x00AA, 0x0008}},                                // MOVWF 0x2A; RETURN
      {0x1D, {0x3411, 0x3422, 0x3433}},                        // vars_i, bvars_i
      {0x20, repeat(0x3FFF, 4)},                               // fill
  };
  c.dataAddresses = {{".stack", 0x20}, {"vars", 0x24},   {"bvars", 0x26},
                     {"main_ar", 0x27}, {"f_ar", 0x2A}, {"g_ar", 0x2A}};
  return c;
}

// QUISP (XT2440), 16-bit words, the table and images packed two bytes to a
// word (low byte first). vectors 0x0-0x3: "reset" at 0. page0 0x4-0x1A:
// .cinit (14 bytes) 0x4-0xA, text (6) 0xB-0x10, gtext 0x11-0x12, ftext
// 0x13-0x14, vars_i 0x15, bvars_i 0x16, fill 0x17-0x1A. gpr0 0x20-0x3F:
// the stack 0x20-0x23, vars 0x24-0x25, bvars 0x26-0x27 (equal sizes: the
// later name first), main_ar 0x28-0x2A, f_ar and g_ar at 0x2B.
FamilyCase quisp() {
  FamilyCase c;
  c.title = "QUISP";
  c.part = "xt2440";
  c.procId = kXT2440;
  c.byteAddressed = false;
  c.script =
      "LIBPATH .\n"
      "CODEPAGE NAME=vectors START=0x0 END=0x3 PROTECTED\n"
      "CODEPAGE NAME=page0 START=0x4 END=0x1A FILL=0xFFFF\n"
      "DATABANK NAME=gpr0 START=0x20 END=0x3F\n"
      "STACK SIZE=0x4 RAM=gpr0\n"
      "SECTION NAME=reset ROM=vectors\n";
  c.reset = {{0xC000}, {{0, "main", 0, 2}}};                    // GOTO main
  c.text = {{0xE000, 0xE000, 0xB000, 0, 0x0100, 0xC000},
            {{0, "f", 0, 1},                                   // CALL f
             {1, "g", 0, 1},                                   // CALL g
             {2, "v", 0, 4},                                   // MOVLW low v
             {3, "v", 0, 6},                                   // BANKSEL v
             {4, "v", 0, 10},                                  // MOVWF v
             {5, "main", 5, 2}}};                              // GOTO $
  c.ftext = {{0x0100, 0x0002}, {{0, "fl", 0, 10}}};            // MOVWF fl; RETURN
  c.gtext = {{0x1500, 0x0002}, {{0, "gl", 0, 10}}};            // INCF gl,f; RETURN
  c.vars = {0x11, 0x22};
  c.bvars = {0x33, 0x44};
  c.mainAr = 3;
  c.fAr = 2;
  c.gAr = 1;
  c.program = {
      {0x00, {0xC00B}},                                        // GOTO 0xB
      {0x04, {0x0002,                                          // two entries
              0x0016, 0x0026, 0x0002,                          // bvars_i -> bvars, 2
              0x0015, 0x0024, 0x0002}},                        // vars_i -> vars, 2
      {0x0B, {0xE013,                                          // CALL f (0x13)
              0xE011,                                          // CALL g (0x11)
              0xB024,                                          // MOVLW 0x24
              0xBA00,                                          // MOVLR 0
              0x0124,                                          // MOVWF 0x24
              0xC010}},                                        // GOTO 0x10
      {0x11, {0x152B, 0x0002}},                                // INCF 0x2B,f; RETURN
      {0x13, {0x012B, 0x0002}},                                // MOVWF 0x2B; RETURN
      {0x15, {0x2211, 0x4433}},                                // vars_i, bvars_i
      {0x17, repeat(0xFFFF, 4)},                               // fill
  };
  c.dataAddresses = {{".stack", 0x20}, {"vars", 0x24},   {"bvars", 0x26},
                     {"main_ar", 0x28}, {"f_ar", 0x2B}, {"g_ar", 0x2B}};
  return c;
}

// TARNO (XT3440), 12-bit words, RETLW 0x8kk. The code placement is VELMO's;
// gpr0 0x10-0x1F: the stack 0x10-0x13, vars 0x14-0x15, bvars 0x16, main_ar
// 0x17-0x19, f_ar and g_ar at 0x1A. The calls reach the lower half of page 0.
FamilyCase tarno() {
  FamilyCase c;
  c.title = "TARNO";
  c.part = "xt3440";
  c.procId = kXT3440;
  c.byteAddressed = false;
  c.script =
      "LIBPATH .\n"
      "CODEPAGE NAME=vectors START=0x0 END=0x3 PROTECTED\n"
      "CODEPAGE NAME=page0 START=0x4 END=0x23 FILL=0xFFF\n"
      "DATABANK NAME=gpr0 START=0x10 END=0x1F\n"
      "STACK SIZE=0x4 RAM=gpr0\n"
      "SECTION NAME=reset ROM=vectors\n";
  c.reset = {{0xA00}, {{0, "main", 0, 2}}};                     // GOTO main
  c.text = {{0x900, 0x900, 0xC00, 0, 0, 0x020, 0xA00},
            {{0, "f", 0, 1},                                   // CALL f
             {1, "g", 0, 1},                                   // CALL g
             {2, "v", 0, 4},                                   // MOVLW low v
             {3, "v", 0, 6},                                   // BANKSEL v
             {5, "v", 0, 10},                                  // MOVWF v
             {6, "main", 6, 2}}};                              // GOTO $
  c.ftext = {{0x020, 0x800}, {{0, "fl", 0, 10}}};              // MOVWF fl; RETLW 0
  c.gtext = {{0x2A0, 0x800}, {{0, "gl", 0, 10}}};              // INCF gl,f; RETLW 0
  c.vars = {0x11, 0x22};
  c.bvars = {0x33};
  c.mainAr = 3;
  c.fAr = 2;
  c.gAr = 1;
  c.program = {
      {0x00, {0xA12}},                                         // GOTO 0x12
      {0x04, retlw({0x02, 0x00,                                // two entries
                    0x1F, 0x00, 0x16, 0x00, 0x01, 0x00,        // bvars_i -> bvars, 1
                    0x1D, 0x00, 0x14, 0x00, 0x02, 0x00},       // vars_i -> vars, 2
                   0x800)},
      {0x12, {0x91B,                                           // CALL f (0x1B)
              0x919,                                           // CALL g (0x19)
              0xC14,                                           // MOVLW 0x14
              0x4A4, 0x4C4,                                    // BCF 4,5; BCF 4,6: bank 0
              0x034,                                           // MOVWF 0x14
              0xA18}},                                         // GOTO 0x18
      {0x19, {0x2BA, 0x800}},                                  // INCF 0x1A,f; RETLW 0
      {0x1B, {0x03A, 0x800}},                                  // MOVWF 0x1A; RETLW 0
      {0x1D, {0x811, 0x822, 0x833}},                           // vars_i, bvars_i
      {0x20, repeat(0xFFF, 4)},                                // fill
  };
  c.dataAddresses = {{".stack", 0x10}, {"vars", 0x14},   {"bvars", 0x16},
                     {"main_ar", 0x17}, {"f_ar", 0x1A}, {"g_ar", 0x1A}};
  return c;
}

// BRANT (XT4200): byte addresses, code at even ones, 2-word CALL and GOTO,
// the table's fields 4 bytes wide (program addresses need more than 16
// bits). vectors 0x0-0x7: "reset" at 0. page0 0x8-0x47: .cinit (2 + 12 * 2
// bytes) 0x8-0x21, text (16) 0x22-0x31, gtext 0x32-0x35, ftext 0x36-0x39,
// vars_i 0x3A-0x3B, bvars_i 0x3C-0x3D, fill 0x3E-0x47. gpr1 0x100-0x11F:
// the stack 0x100-0x103, vars 0x104-0x105, bvars 0x106-0x107, main_ar
// 0x108-0x10A, f_ar and g_ar at 0x10B.
FamilyCase brant() {
  FamilyCase c;
  c.title = "BRANT";
  c.part = "xt4200";
  c.procId = kXT4200;
  c.byteAddressed = true;
  c.script =
      "LIBPATH .\n"
      "CODEPAGE NAME=vectors START=0x0 END=0x7 PROTECTED\n"
      "CODEPAGE NAME=page0 START=0x8 END=0x47 FILL=0xFFFF\n"
      "DATABANK NAME=gpr1 START=0x100 END=0x11F\n"
      "STACK SIZE=0x4 RAM=gpr1\n"
      "SECTION NAME=reset ROM=vectors\n";
  c.reset = {{0xEF00, 0xF000}, {{0, "main", 0, 2}, {1, "main", 0, 14}}};  // GOTO main
  c.text = {{0xEC00, 0xF000, 0xEC00, 0xF000, 0x0E00, 0x0100, 0x6F00, 0xD000},
            {{0, "f", 0, 1}, {1, "f", 0, 14},                  // CALL f
             {2, "g", 0, 1}, {3, "g", 0, 14},                  // CALL g
             {4, "v", 0, 4},                                   // MOVLW low v
             {5, "v", 0, 13},                                  // MOVLB v
             {6, "v", 0, 10},                                  // MOVWF v, BANKED
             {7, "main", 14, 19}}};                            // BRA $
  c.ftext = {{0x6F00, 0x0012}, {{0, "fl", 0, 10}}};            // MOVWF fl,BANKED; RETURN
  c.gtext = {{0x2B00, 0x0012}, {{0, "gl", 0, 10}}};            // INCF gl,f,BANKED; RETURN
  c.vars = {0x11, 0x22};
  c.bvars = {0x33, 0x44};
  c.mainAr = 3;
  c.fAr = 2;
  c.gAr = 1;
  c.program = {
      {0x00, {0xEF11, 0xF000}},                                // GOTO 0x22
      {0x08, {0x0002,                                          // two entries
              0x003C, 0x0000, 0x0106, 0x0000, 0x0002, 0x0000,  // bvars_i -> bvars, 2
              0x003A, 0x0000, 0x0104, 0x0000, 0x0002, 0x0000}},  // vars_i -> vars, 2
      {0x22, {0xEC1B, 0xF000,                                  // CALL 0x36 (f)
              0xEC19, 0xF000,                                  // CALL 0x32 (g)
              0x0E04,                                          // MOVLW 0x04
              0x0101,                                          // MOVLB 1
              0x6F04,                                          // MOVWF 0x04,BANKED
              0xD7FF}},                                        // BRA $: n = -1
      {0x32, {0x2B0B, 0x0012}},                                // INCF 0x0B,f,BANKED; RETURN
      {0x36, {0x6F0B, 0x0012}},                                // MOVWF 0x0B,BANKED; RETURN
      {0x3A, {0x2211, 0x4433}},                                // vars_i, bvars_i
      {0x3E, repeat(0xFFFF, 5)},                               // fill
  };
  c.dataAddresses = {{".stack", 0x100}, {"vars", 0x104},   {"bvars", 0x106},
                     {"main_ar", 0x108}, {"f_ar", 0x10B}, {"g_ar", 0x10B}};
  return c;
}

// WELKO (XT5F32), 14-bit words: VELMO's placement and data, with MOVLP for
// the page, MOVLB for the bank and a relative BRA.
FamilyCase welko() {
  FamilyCase c = velmo();
  c.title = "WELKO";
  c.part = "xt5f32";
  c.procId = kXT5F32;
  c.text = {{0x3180, 0x2000, 0x2000, 0x3000, 0x0020, 0x0080, 0x3200},
            {{0, "f", 0, 34},                                  // MOVLP f
             {1, "f", 0, 1},                                   // CALL f
             {2, "g", 0, 1},                                   // CALL g
             {3, "v", 0, 4},                                   // MOVLW low v
             {4, "v", 0, 13},                                  // MOVLB v
             {5, "v", 0, 10},                                  // MOVWF v
             {6, "main", 6, 19}}};                             // BRA $
  c.program[2] = {0x12, {0x3180,                               // MOVLP 0 (page bits of 0x1B)
                         0x201B,                               // CALL f (0x1B)
                         0x2019,                               // CALL g (0x19)
                         0x3024,                               // MOVLW 0x24
                         0x0020,                               // MOVLB 0
                         0x00A4,                               // MOVWF 0x24
                         0x33FF}};                             // BRA $: -1
  return c;
}

class CompleteLink : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(CompleteLink, HexHoldsTheProgramWorkedOutFromTheInputs) {
  const FamilyCase& c = GetParam();
  const LinkRun run = linkCase(c);
  EXPECT_EQ(run.result.output, "");
  ASSERT_EQ(run.result.status, 0);
  const ObjectImage out = readObjectImage(readFile(run.file("app.o")));
  for (const auto& [name, address] : c.dataAddresses) {
    EXPECT_EQ(out.section(name).paddr, address) << name;
  }
  expectHex(run, c);
}

// VELMO's link once more with the output options together: /s (no symbols,
// even /z's), /z, /mod-init (the low byte 0x34 over the first byte of v, in
// the data and its image), /strip-section (the empty ".tmpdata" goes), /g
// (no stack events on this core: an empty report), /m and /f (the fill
// starts at an even address). page0 starts at 0x5 this time, so every code
// address is one more than in VELMO's case and the page's hole, 0x21-0x24,
// starts odd: /f fills 0x22-0x24 and leaves 0x21 out of the hex.
TEST(CompleteLink, StrippedLinkWithEveryOutputOption) {
  FamilyCase c = velmo();
  c.script =
      "LIBPATH .\n"
      "CODEPAGE NAME=vectors START=0x0 END=0x4 PROTECTED\n"
      "CODEPAGE NAME=page0 START=0x5 END=0x24 FILL=0x3FFF\n"
      "DATABANK NAME=gpr0 START=0x20 END=0x3F\n"
      "STACK SIZE=0x4 RAM=gpr0\n"
      "SECTION NAME=reset ROM=vectors\n";
  c.emptySection = ".tmpdata";
  c.program = {
      {0x00, {0x2813}},                                        // GOTO 0x13
      {0x05, retlw({0x02, 0x00,
                    0x20, 0x00, 0x26, 0x00, 0x01, 0x00,        // bvars_i -> bvars, 1
                    0x1E, 0x00, 0x24, 0x00, 0x02, 0x00})},     // vars_i -> vars, 2
      {0x13, {0x201C,                                          // CALL f (0x1C)
              0x201A,                                          // CALL g (0x1A)
              0x3024, 0x1283, 0x1303, 0x00A4,                  // data addresses as before
              0x2819}},                                        // GOTO 0x19
      {0x1A, {0x0AAA, 0x0008}},                                // gtext
      {0x1C, {0x00AA, 0x0008}},                                // ftext
      {0x1E, {0x3434, 0x3422, 0x3433}},                        // vars_i after /mod-init, bvars_i
      {0x22, repeat(0x3FFF, 3)},                               // fill from the even address
  };
  const LinkRun run = linkCase(c, {"/s", "/z", "zz=5", "/mod-init", "v=0x1234", "/strip-section",
                                   ".tmpdata", "/g", "/m", "app.map", "/f"});
  EXPECT_EQ(run.result.output, "");
  ASSERT_EQ(run.result.status, 0);

  const ObjectImage out = readObjectImage(readFile(run.file("app.o")));
  EXPECT_TRUE(out.symbols.empty());
  EXPECT_FALSE(out.hasSection(".tmpdata"));
  EXPECT_EQ(out.section("vars").data, std::string("\x34\x22", 2));
  EXPECT_EQ(readFile(run.file("report.txt")), "");
  // 32 of the 37 addresses 0x0-0x24 hold something: 0x0, 0x5-0x20, 0x22-0x24.
  EXPECT_EQ(maskCreatedLine(readFile(run.file("app.map"))),
            "VARNEL 4.42, Linker\n"
            "Linker Map File - Created <time>\n"
            "\n"
            "                                 Section Info\n"
            "                  Section       Type    Address   Location Size(Bytes)\n"
            "                ---------  ---------  ---------  ---------  ---------\n"
            "                    reset       code   0x000000    program   0x000002\n"
            "                   .cinit    romdata   0x000005    program   0x00001c\n"
            "                     text       code   0x000013    program   0x00000e\n"
            "                    gtext       code   0x00001a    program   0x000004\n"
            "                    ftext       code   0x00001c    program   0x000004\n"
            "                   vars_i    romdata   0x00001e    program   0x000004\n"
            "                  bvars_i    romdata   0x000020    program   0x000002\n"
            "                  .fill_1       code   0x000022    program   0x000006\n"
            "                   .stack      udata   0x000020       data   0x000004\n"
            "                     vars      idata   0x000024       data   0x000002\n"
            "                    bvars      idata   0x000026       data   0x000001\n"
            "                  main_ar     actrec   0x000027       data   0x000003\n"
            "                     f_ar     actrec   0x00002a       data   0x000002\n"
            "                     g_ar     actrec   0x00002a       data   0x000001\n"
            "\n\n\n"
            "                              Program Memory Usage \n"
            "                               Start         End      \n"
            "                           ---------   ---------      \n"
            "                            0x000000    0x000000      \n"
            "                            0x000005    0x000020      \n"
            "                            0x000022    0x000024      \n"
            "            32 out of 37 program addresses used, program memory utilization is 86%\n"
            "\n\n\n"
            "                              Symbols - Sorted by Name\n"
            "                     Name    Address   Location    Storage File                     \n"
            "                ---------  ---------  ---------  --------- ---------                \n"
            "\n\n\n"
            "                              Symbols - Sorted by Address\n"
            "                     Name    Address   Location    Storage File                     \n"
            "                ---------  ---------  ---------  --------- ---------                \n"
            "\n\n");

  expectHex(run, c);
}

std::string familyName(const ::testing::TestParamInfo<FamilyCase>& info) {
  return info.param.title;
}

INSTANTIATE_TEST_SUITE_P(Family, CompleteLink,
                         ::testing::Values(velmo(), quisp(), tarno(), brant(), welko()),
                         familyName);

}  // namespace
}  // namespace linktest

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

using testsupport::readFile;

constexpr std::uint32_t kXT1440 = 0x1440;

struct Fix {
  std::uint32_t word;  // in the section
  std::string symbol;
  std::int16_t addend;
  std::uint16_t type;
};

struct Code {
  std::vector<std::uint16_t> words;  // as the assembler leaves them
  std::vector<Fix> fixes;
};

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
  Code reset, text, ftext, gtext;
  std::vector<std::uint8_t> vars, bvars;
  std::uint32_t mainAr, fAr, gAr;  // record sizes in bytes
  std::vector<Run> program;        // all of program memory the hex holds
  std::map<std::string, std::uint32_t> dataAddresses;
};

std::vector<std::uint8_t> bytesOf(const std::vector<std::uint16_t>& words) {
  std::vector<std::uint8_t> bytes;
  for (std::uint16_t word : words) {
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
  }
  return bytes;
}

SectionBuilder& codeSection(ObjectBuilder& obj, const std::string& name, const Code& code) {
  return obj.section(name, kCode).data(bytesOf(code.words));
}

void addFixes(ObjectBuilder& obj, const std::string& section, const Code& code) {
  for (const SectionBuilder& s : obj.sections()) {
    if (s.name() != section) continue;
    SectionBuilder& target = obj.sectionNumber(s.number());
    for (const Fix& fix : code.fixes) {
      target.reloc(2 * fix.word, obj.indexOf(fix.symbol), fix.addend, fix.type);
    }
  }
}

ObjectBuilder objectA(const FamilyCase& c) {
  ObjectBuilder obj = object(c.procId);
  codeSection(obj, "reset", c.reset);
  auto& text = codeSection(obj, "text", c.text);
  auto& vars = obj.section("vars", kIData).data(c.vars);
  auto& record = obj.section("main_ar", kActRec).size(c.mainAr);
  obj.symbol(".file", 0, -2, 0, kFileClass).auxFile("main.asm");
  obj.symbol("f", 0, 0, kFunctionType, kExternal);
  obj.symbol("g", 0, 0, kFunctionType, kExternal);
  obj.symbol("main", 0, text, kFunctionType, kExternal)
      .auxFcn({.actscnum = record.number()})
      .auxCalls({.calleendx = obj.indexOf("f")})
      .auxCalls({.calleendx = obj.indexOf("g")});
  obj.symbol("v", 0, vars, 0, kExternal);
  addFixes(obj, "reset", c.reset);
  addFixes(obj, "text", c.text);
  return obj;
}

ObjectBuilder objectB(const FamilyCase& c) {
  ObjectBuilder obj = object(c.procId);
  auto& ftext = codeSection(obj, "ftext", c.ftext);
  obj.section("bvars", kIData).data(c.bvars);
  auto& record = obj.section("f_ar", kActRec).size(c.fAr);
  obj.symbol(".file", 0, -2, 0, kFileClass).auxFile("f.asm");
  obj.symbol("f", 0, ftext, kFunctionType, kExternal).auxFcn({.actscnum = record.number()});
  obj.symbol("fl", 0, record, 0, kStatic);
  addFixes(obj, "ftext", c.ftext);
  return obj;
}

LibraryBuilder libraryOf(const FamilyCase& c) {
  ObjectBuilder obj = object(c.procId);
  auto& gtext = codeSection(obj, "gtext", c.gtext);
  auto& record = obj.section("g_ar", kActRec).size(c.gAr);
  obj.symbol(".file", 0, -2, 0, kFileClass).auxFile("g.asm");
  obj.symbol("g", 0, gtext, kFunctionType, kExternal).auxFcn({.actscnum = record.number()});
  obj.symbol("gl", 0, record, 0, kStatic);
  addFixes(obj, "gtext", c.gtext);
  LibraryBuilder lib;
  lib.member("g.o", obj);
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

// The .cinit table on a 12- or 14-bit core: every byte a RETLW word.
std::vector<std::uint16_t> retlw(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint16_t> words;
  for (std::uint8_t byte : bytes) words.push_back(static_cast<std::uint16_t>(0x3400 | byte));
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
  const testsupport::RunResult hex = testsupport::runProgram(
      testsupport::programPath("palude"), {"/q", "app.o"}, run.dir->path());
  EXPECT_EQ(hex.output, "");
  ASSERT_EQ(hex.status, 0);
  const palude_test::HexFileImage image = palude_test::readIntelHex(readFile(run.file("app.hex")), true);
  ASSERT_TRUE(image.valid) << image.problem;
  EXPECT_EQ(image.memory, expectedMemory(c));
}

std::string familyName(const ::testing::TestParamInfo<FamilyCase>& info) {
  return info.param.title;
}

INSTANTIATE_TEST_SUITE_P(Family, CompleteLink, ::testing::Values(velmo()), familyName);

}  // namespace
}  // namespace linktest

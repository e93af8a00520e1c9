/*
 * Builds the linker fuzz target's seed inputs from ObjectBuilder objects. For each of five
 * families a Family holds the words and relocations of the reset code, main's code, f's code and
 * g's code, plus a list of runs that cover one relocation type each. textOf appends those runs to
 * main's code before objectA builds a.o; objectB and member build b.o and the library member.
 * wholeLink turns the three objects into one LinkerFuzzInput. linkerSeeds adds switch and
 * placement variants and the absolute-mode single-object links of absoluteLink.
 */
#include "LinkerSeeds.h"

#include <cstdint>

#include "LinkSetUp.h"
#include "ObjectBuilder.h"

namespace {

using testsupport::addFixes;
using testsupport::addMainSymbols;
using testsupport::bytesOf;
using testsupport::codeSection;
using testsupport::functionObject;
using testsupport::kAbs;
using testsupport::kAbsoluteObject;
using testsupport::kActRec;
using testsupport::kCode;
using testsupport::kExternal;
using testsupport::kFileClass;
using testsupport::kFunctionClass;
using testsupport::kFunctionType;
using testsupport::kIData;
using testsupport::kRomData;
using testsupport::kStatic;
using testsupport::kUData;
using testsupport::linkObject;
using testsupport::ObjectBuilder;
using testsupport::ProgramCode;

// One relocated run of words: the type, the symbol (empty: entry 0), the
// addend and the words as an assembler leaves them.
struct Fix {
  // The relocation type the linker applies to the run.
  std::uint16_t type;
  std::string symbol;
  // Added to the symbol's value when the run is relocated.
  std::int16_t addend;
  // The run's raw words, inserted into the code unchanged.
  std::vector<std::uint16_t> words;
};

struct Family {
  std::string title;
  // The same index goes into LinkerFuzzInput::part.
  std::uint8_t part;  // index into kLinkerFuzzParts
  std::uint32_t procId;
  // Each ProgramCode pairs code words with fixes read as {word, symbol, addend, type}.
  ProgramCode reset, text, ftext, gtext;
  // After main's code in "text": one run per type the patcher accepts.
  std::vector<Fix> everyType;
};

// main's code followed by the runs of every type, with their relocations.
ProgramCode textOf(const Family& f) {
  // A copy, so the family's own text stays as main's code alone for the other builders.
  ProgramCode code = f.text;
  for (const Fix& fix : f.everyType) {
    // The run's first word index is taken before its words are inserted: velmo's text has 7 words,
    // so its first run is fixed at word 7 and its second at word 8.
    const auto word = static_cast<std::uint32_t>(code.words.size());
    code.fixes.push_back({word, fix.symbol, fix.addend, fix.type});
    code.words.insert(code.words.end(), fix.words.begin(), fix.words.end());
  }
  return code;
}

// a.o: "reset" (placed by the script's SECTION statement) jumps to main;
// main in "text" calls f (b.o) and g (the library), with its record, its
// ".bf"/".ef" symbols and line numbers; idata "vars" with v, udata "buf",
// romdata "tbl", an absolute symbol "port" and a section reference.
ObjectBuilder objectA(const Family& f) {
  ObjectBuilder obj = linkObject(f.procId);
  const ProgramCode text = textOf(f);
  auto& reset = codeSection(obj, "reset", f.reset);
  auto& code = codeSection(obj, "text", text);
  auto& vars = obj.section("vars", kIData).data({0x11, 0x22});
  auto& buf = obj.section("buf", kUData).size(4);
  auto& tbl = obj.section("tbl", kRomData).data({0x01, 0x02, 0x03, 0x04});
  auto& record = obj.section("main_ar", kActRec).size(3);
  // The size passed is in bytes, two per word: velmo's 7 text words plus 16 run words give 46.
  addMainSymbols(obj, code, record, static_cast<std::uint32_t>(2 * text.words.size()));
  // main's index is the function that the line entries below refer to.
  const std::uint32_t main = obj.indexOf("main");
  obj.symbol(".bf", 0, code, 0, kFunctionClass).auxBobf({.srcndx = 0, .lnno = 10});
  obj.symbol(".ef", 2, code, 0, kFunctionClass).auxEobf({.srcndx = 0, .lnno = 12});
  obj.symbol("v", 0, vars, 0, kExternal);
  obj.symbol("buf", 0, buf, 0, kExternal);
  // A static section symbol for "tbl" with a section aux entry of length 4, matching tbl's four
  // data bytes.
  obj.symbol(".tbl", 0, tbl, 0, kStatic).auxScn({.scnlen = 4});
  obj.symbol("rt", 0, tbl, 0, kExternal);
  // Section -1 makes port an absolute symbol with value 6; acc below is a static absolute one with
  // value 0x10.
  obj.symbol("port", 6, -1, 0, kExternal);
  obj.symbol(".ftext", 0, 0, 0, kExternal);  // a reference to the start of b.o's section
  obj.symbol("acc", 0x10, -1, 0, kStatic);
  code.line(0, 10, 0, 1, main).line(0, 11, 2, 0, main).line(0, 12, 4, 0, main);
  addFixes(obj, reset, f.reset);
  addFixes(obj, code, text);
  return obj;
}

// b.o: f in "ftext" calls g and stores into v; idata "bvars"; f's record.
ObjectBuilder objectB(const Family& f) {
  // f's record is 2 bytes and its data section holds two bytes; it calls g and references v, both
  // defined elsewhere.
  return functionObject({.procId = f.procId, .name = "f", .source = "f.asm", .code = f.ftext,
                         .recordSize = 2, .dataSection = "bvars", .data = {0x33, 0x44},
                         .callees = {"g"}, .dataReferences = {"v"}});
}

// The member g.o: g in "gtext" with its record; a name longer than eight
// characters goes to the string table.
ObjectBuilder member(const Family& f) {
  ObjectBuilder obj = functionObject({.procId = f.procId, .name = "g", .source = "library_g.asm",
                                      .code = f.gtext, .recordSize = 1});
  // A second external at offset 0 of the member's first section; at twelve characters its name
  // cannot fit the eight-byte short form.
  obj.symbol("g_long_entry", 0, obj.sections().front(), 0, kExternal);
  return obj;
}

Family velmo() {
  Family f;
  f.title = "velmo";
  f.part = 2;  // XT1440
  f.procId = 0x1440;
  // Reset has one word, fixed at word 0 by type 2 against main with addend 0.
  f.reset = {{0x2800}, {{0, "main", 0, 2}}};
  f.text = {{0x2000, 0x2000, 0x3000, 0, 0, 0x0080, 0x2800},
            {{0, "f", 0, 1}, {1, "g", 0, 1}, {2, "v", 0, 4},
             {3, "v", 0, 6}, {5, "v", 0, 10}, {6, "main", 6, 2}}};
  f.ftext = {{0x2000, 0x0080, 0x0008}, {{0, "g", 0, 1}, {1, "v", 0, 10}}};
  f.gtext = {{0x0A80, 0x0008}, {{0, "gl", 0, 10}}};
  // Each entry is {type, symbol, addend, words}; the type-8 run alone carries an addend of 1.
  f.everyType = {{1, "main", 0, {0x2000}},   {2, "main", 0, {0x2800}},  {3, "main", 0, {0x3000}},
                 {4, "main", 0, {0x3000}},   {8, "main", 1, {0x0000}},  {10, "v", 0, {0x0080}},
                 {6, "buf", 0, {0, 0}},      {9, "buf", 0, {0}},        {7, "main", 0, {0, 0}},
                 {23, "main", 0, {0, 0}},    {24, "main", 0, {0, 0}},   {4, "rt", 0, {0x3400}}};
  return f;
}

Family quisp() {
  Family f;
  f.title = "quisp";
  f.part = 5;  // XT2440
  f.procId = 0x2440;
  f.reset = {{0xC000}, {{0, "main", 0, 2}}};
  f.text = {{0xE000, 0xE000, 0xB000, 0, 0x0100, 0xC000},
            {{0, "f", 0, 1}, {1, "g", 0, 1}, {2, "v", 0, 4},
             {3, "v", 0, 6}, {4, "v", 0, 10}, {5, "main", 5, 2}}};
  f.ftext = {{0xE000, 0x0100, 0x0002}, {{0, "g", 0, 1}, {1, "v", 0, 10}}};
  f.gtext = {{0x1500, 0x0002}, {{0, "gl", 0, 10}}};
  // Unlike velmo, every run here is one word except the two-word type-7 run.
  f.everyType = {{1, "main", 0, {0xE000}}, {2, "main", 0, {0xC000}}, {3, "main", 0, {0xB000}},
                 {4, "main", 0, {0xB000}}, {5, "buf", 0, {0x6000}},  {8, "main", 0, {0x0000}},
                 {10, "buf", 0, {0x6A00}}, {12, "buf", 0, {0xBA00}}, {13, "buf", 0, {0xB800}},
                 {6, "buf", 0, {0}},       {9, "buf", 0, {0}},       {7, "main", 0, {0, 0}},
                 {23, "main", 0, {0, 0}},  {8, "rt", 0, {0}}};
  return f;
}

Family tarno() {
  Family f;
  f.title = "tarno";
  f.part = 10;  // XT3440
  f.procId = 0x3440;
  f.reset = {{0xA00}, {{0, "main", 0, 2}}};
  f.text = {{0x900, 0x900, 0xC00, 0, 0, 0x020, 0xA00},
            {{0, "f", 0, 1}, {1, "g", 0, 1}, {2, "v", 0, 4},
             {3, "v", 0, 6}, {5, "v", 0, 10}, {6, "main", 6, 2}}};
  f.ftext = {{0x900, 0x020, 0x800}, {{0, "g", 0, 1}, {1, "v", 0, 10}}};
  f.gtext = {{0x2A0, 0x800}, {{0, "gl", 0, 10}}};
  // Types 11 and 33 are relocated against the absolute symbol port.
  f.everyType = {{1, "main", 0, {0x900}},  {2, "main", 0, {0xA00}},  {3, "main", 0, {0xC00}},
                 {4, "main", 0, {0xC00}},  {8, "main", 0, {0x000}},  {10, "buf", 0, {0x020}},
                 {11, "port", 0, {0x000}}, {33, "port", 0, {0x000}}, {6, "buf", 0, {0, 0}},
                 {9, "buf", 0, {0, 0}},    {7, "main", 0, {0, 0}},   {24, "main", 0, {0, 0}}};
  return f;
}

Family brant() {
  Family f;
  f.title = "brant";
  f.part = 13;  // XT4200
  f.procId = 0x4200;
  // Reset is two words with two fixes, type 2 on word 0 and type 14 on word 1, both against main.
  f.reset = {{0xEF00, 0xF000}, {{0, "main", 0, 2}, {1, "main", 0, 14}}};
  f.text = {{0xEC00, 0xF000, 0xEC00, 0xF000, 0x0E00, 0x0100, 0x6F00, 0xD000},
            {{0, "f", 0, 1}, {1, "f", 0, 14}, {2, "g", 0, 1},
             {3, "g", 0, 14}, {4, "v", 0, 4}, {5, "v", 0, 13},
             {6, "v", 0, 10}, {7, "main", 14, 19}}};
  // Word 0 carries two relocations, type 1 against g and type 37 against f.
  f.ftext = {{0xEC00, 0xF000, 0x6F00, 0x0012},
             {{0, "g", 0, 1}, {1, "g", 0, 14}, {2, "v", 0, 10},
              {0, "f", 0, 37}, {3, "f", 0, 36}}};
  f.gtext = {{0x2B00, 0x0012}, {{0, "gl", 0, 10}}};
  f.everyType = {
      {1, "main", 0, {0xEC00}},  {14, "main", 0, {0xF000}}, {2, "main", 0, {0xEF00}},
      {3, "main", 0, {0x0E00}},  {4, "main", 0, {0x0E00}},  {21, "main", 0, {0x0E00}},
      {6, "buf", 0, {0x0100}},   {9, "buf", 0, {0x0100}},   {13, "buf", 0, {0x0100}},
      {8, "main", 0, {0x0000}},  {10, "buf", 0, {0x6E00}},  {15, "buf", 0, {0xC000}},
      {16, "buf", 0, {0xF000}},  {17, "buf", 0, {0xEE00}},  {18, "buf", 0, {0xF000}},
      {19, "main", 0, {0xD000}}, {20, "main", 0, {0xE000}}, {22, "acc", 0, {0x6F00}},
      {22, "buf", 0, {0x6E00}},  {25, ".tbl", 0, {0x0E00}}, {26, ".tbl", 0, {0x0E00}},
      {27, ".tbl", 0, {0x0E00}}, {28, ".tbl", 0, {0x0E00}}, {29, ".tbl", 0, {0x0E00}},
      {30, ".tbl", 0, {0x0E00}}, {31, ".tbl", 0, {0xEE00}}, {32, ".tbl", 0, {0xF000}},
      {35, "", -2, {0x0000}},    {35, "f", 3, {0x0000}},    {38, "main", 0, {0x0000}},
      {37, "main", 0, {0x0000}}, {36, "main", 0, {0x0000}}, {8, "rt", 0, {0x0000}}};
  return f;
}

Family welko() {
  Family f;
  f.title = "welko";
  f.part = 20;  // XT5F32
  f.procId = 0x5F32;
  f.reset = {{0x2800}, {{0, "main", 0, 2}}};
  // Word 0 takes type 34 against f, before the type-1 fix on word 1.
  f.text = {{0x3180, 0x2000, 0x2000, 0x3000, 0x0020, 0x0080, 0x3200},
            {{0, "f", 0, 34}, {1, "f", 0, 1}, {2, "g", 0, 1},
             {3, "v", 0, 4}, {4, "v", 0, 13}, {5, "v", 0, 10},
             {6, "main", 6, 19}}};
  f.ftext = {{0x2000, 0x0080, 0x0008}, {{0, "g", 0, 1}, {1, "v", 0, 10}}};
  f.gtext = {{0x0A80, 0x0008}, {{0, "gl", 0, 10}}};
  f.everyType = {{1, "main", 0, {0x2000}},  {2, "main", 0, {0x2800}},   {3, "main", 0, {0x3000}},
                 {3, "buf", 0, {0x3000}},   {3, "rt", 0, {0x3000}},     {4, "main", 0, {0x3000}},
                 {8, "main", 0, {0x0000}},  {8, "buf", 0, {0x0000}},    {10, "buf", 0, {0x0080}},
                 {13, "buf", 0, {0x0020}},  {34, "main", 0, {0x3180}},  {19, "main", 0, {0x3200}},
                 {9, "buf", 0, {0, 0, 0, 0}},
                 // Code labels of the other objects: marked where they are defined.
                 {3, "f", 0, {0x3000}},     {8, "g", 0, {0x0000}},      {3, ".ftext", 0, {0x3000}}};
  return f;
}

// Map file plus both objects and the library, the switches every whole-link seed starts from.
constexpr std::uint16_t kWholeLink = kMapFile | kSecondObject | kLibrary;

// Each object is built again from the family and serialised; define, modInit, stripSection and
// scriptText stay empty until a caller sets them.
LinkerFuzzInput wholeLink(const Family& f, std::uint8_t script, std::uint16_t switches) {
  LinkerFuzzInput input;
  input.part = f.part;
  input.script = script;
  input.switches = switches;
  input.objectA = objectA(f).bytes();
  input.objectB = objectB(f).bytes();
  input.member = member(f).bytes();
  return input;
}

// Absolute mode: absolute sections only, every address known, no library.
struct AbsolutePlaces {
  // Index into kLinkerFuzzParts, as in Family.
  std::uint8_t part;
  std::uint32_t procId;
  // Start addresses of .code, .far and .vars in absolute mode.
  std::uint32_t code, far, vars;  // addresses of the sections
  std::vector<std::uint16_t> words;
  // The type of the fourth relocation against far, beside types 1, 2 and 4.
  std::uint16_t familyType;  // one more type of the family, against "far"
};

LinkerFuzzInput absoluteLink(const AbsolutePlaces& p) {
  // The object header is flagged absolute and every section below is given a fixed address.
  ObjectBuilder obj = linkObject(p.procId, kAbsoluteObject);
  auto& code = obj.section(".code", kCode | kAbs, p.code).data(bytesOf(p.words));
  obj.section(".far", kCode | kAbs, p.far).data(bytesOf({0x0000, 0x0000}));
  obj.section(".vars", kUData | kAbs, p.vars).size(8);
  obj.symbol(".file", 0, -2, 0, kFileClass).auxFile("abs.asm");
  // far sits at the start of section 2 (.far) with a function aux entry; var lies at vars + 2 in
  // section 3 (.vars).
  obj.symbol("far", p.far, 2, kFunctionType, kExternal).auxFcn({});
  obj.symbol("var", p.vars + 2, 3, 0, kExternal);
  // Four relocations: types 1 and 2 against far, type 4 against var, then the family's own type
  // against far.
  code.reloc(0, obj.indexOf("far"), 0, 1).reloc(2, obj.indexOf("far"), 0, 2);
  code.reloc(4, obj.indexOf("var"), 0, 4).reloc(6, obj.indexOf("far"), 0, p.familyType);
  LinkerFuzzInput input;
  input.part = p.part;
  input.script = static_cast<std::uint8_t>(LinkerFuzzScript::generic);
  // With no second object, the run marks a.o's header as absolute, which makes the link absolute;
  // even fill start is also set.
  input.switches = kMapFile | kAbsolute | kEvenFill;
  input.objectA = obj.bytes();
  return input;
}

// Arguments are part, procId, code, far and vars addresses, the code words, then the family type.
std::vector<LinkerSeed> absoluteLinks() {
  return {
      {"velmo-absolute",
       absoluteLink({2, 0x1440, 0x10, 0x830, 0x20, {0x2000, 0x2800, 0x3000, 0, 0}, 7})},
      {"quisp-absolute",
       absoluteLink({5, 0x2440, 0x100, 0x2030, 0x20, {0xE000, 0xC000, 0xB000, 0, 0}, 7})},
      {"tarno-absolute",
       absoluteLink({10, 0x3440, 0x10, 0x210, 0x10, {0x900, 0xA00, 0xC00, 0, 0}, 7})},
      {"brant-absolute",
       absoluteLink({13, 0x4200, 0x100, 0x1230, 0x100, {0xEC00, 0xEF00, 0x0E00, 0xF000}, 14})},
      {"welko-absolute",
       absoluteLink({20, 0x5F32, 0x10, 0x830, 0x20, {0x2000, 0x2800, 0x3000, 0x3180}, 34})},
  };
}

}  // namespace

std::vector<LinkerSeed> linkerSeeds() {
  // The script byte holds the script base; kWithStack (4) is or-ed into it to ask for a stack.
  const auto compact = static_cast<std::uint8_t>(LinkerFuzzScript::compact);
  const auto generic = static_cast<std::uint8_t>(LinkerFuzzScript::generic);
  constexpr std::uint8_t kWithStack = 4;
  std::vector<LinkerSeed> seeds;
  for (const Family& f : {velmo(), quisp(), tarno(), brant(), welko()}) {
    // Only brant's compact seed also asks for the stack report.
    const std::uint16_t report = f.title == "brant" ? kStackReport : 0;
    // Two seeds per family, ten in all: compact with a stack, then generic with the library named
    // before the objects.
    seeds.push_back({f.title + "-compact", wholeLink(f, compact | kWithStack, kWholeLink | report)});
    seeds.push_back({f.title + "-generic", wholeLink(f, generic, kWholeLink | kLibraryFirst)});
  }
  // The output switches together: no symbols, /z, /mod-init of v, the
  // empty section "buf" of a stripped link, an even fill start.
  LinkerFuzzInput stripped = wholeLink(velmo(), compact, kWholeLink | kStrip | kDefine | kModInit |
                                                             kStripSection | kEvenFill | kHex8M);
  stripped.define = "zz=5";
  stripped.modInit = "v=0x1234";
  stripped.stripSection = "buf";
  seeds.push_back({"velmo-switches", stripped});
  LinkerFuzzInput defined = wholeLink(brant(), compact | kWithStack,
                                      kWholeLink | kStackReport | kDefine | kNoListing);
  // A name longer than eight characters, unlike zz, for the appended /z symbol; 0x40 is read with
  // a base prefix.
  defined.define = "a_long_defined_name=0x40";
  seeds.push_back({"brant-define", defined});
  // Sections that SECTION statements place: data in named banks, code and
  // the .cinit table on named pages.
  LinkerFuzzInput placed = wholeLink(velmo(), compact | kWithStack, kWholeLink);
  // Lines appended after the compact script to place data in named banks, and code and .cinit on
  // named pages.
  placed.scriptText =
      "SECTION    NAME=vars    RAM=gpr1\n"
      "SECTION    NAME=buf     RAM=gpr0\n"
      "SECTION    NAME=text    ROM=page1\n"
      "SECTION    NAME=.cinit  ROM=page0\n";
  seeds.push_back({"velmo-placed", placed});
  // Brant's compact script without a stack, with buf and vars placed in its two data banks.
  LinkerFuzzInput access = wholeLink(brant(), compact, kWholeLink);
  access.scriptText = "SECTION    NAME=buf     RAM=gpr0\nSECTION    NAME=vars    RAM=gpr1\n";
  seeds.push_back({"brant-placed", access});
  // Five absolute seeds come last, for nineteen seeds in all.
  for (const LinkerSeed& seed : absoluteLinks()) seeds.push_back(seed);
  return seeds;
}

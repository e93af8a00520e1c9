// Whole links run as a user runs _varnel: the map file and the error map
// file the run leaves, /s, /f, and failed writes of the output object and
// the map files.
#include <gtest/gtest.h>

#include "CoffFile.h"
#include "LinkCase.h"
#include "Message.h"
#include "ObjectImage.h"
#include "OutputTestSupport.h"
#include "ToolRunSupport.h"

namespace linktest {
namespace {

using outputtest::field;
using testsupport::maskCreatedLine;
using testsupport::readFile;

// An absolute-mode link on the VELMO part (both objects carry the absolute
// flag): every address is the one the objects give.
ObjectBuilder mainObject(std::uint16_t flags = kAbsoluteObject) {
  ObjectBuilder obj = object(kXT1220, flags);
  auto& code = obj.section("main_code", kCode | kAbs, 0x10);
  code.data({0x01, 0x30, 0x02, 0x30, 0x03, 0x30});
  auto& table = obj.section("table", kRomData | kAbs, 0x20);
  table.data({0x07, 0x08, 0x09});
  auto& vars = obj.section("vars", kUData | kAbs, 0x20);
  vars.size(4);
  obj.symbol(".file", 0, -2, 0, kFileClass).auxFile("main.asm");
  obj.symbol("main", 0x10, code, kFunctionType, kExternal);
  obj.symbol("loop", 0x11, code, 0, kLabel);
  obj.symbol("count", 0x20, vars, 0, kExternal);
  obj.symbol("tbl", 0x20, table, 0, kStatic);
  return obj;
}

ObjectBuilder libObject(bool referToMissing = false) {
  ObjectBuilder obj = object(kXT1220, kAbsoluteObject);
  auto& code = obj.section("lib_code", kCode | kAbs, 0x13);
  code.data({0x04, 0x30});
  obj.symbol(".file", 0, -2, 0, kFileClass).auxFile("lib.asm");
  obj.symbol("helper", 0x13, code, kFunctionType, kExternal);
  if (referToMissing) obj.symbol("missing", 0, 0, 0, kExternal);
  return obj;
}

std::vector<InputFile> absoluteFiles(const std::string& script = kVelmoScript,
                                     bool referToMissing = false) {
  return {objectFile("a.o", mainObject()), objectFile("b.o", libObject(referToMissing)),
          scriptFile(script)};
}

std::vector<std::string> linkArguments(std::vector<std::string> extra) {
  std::vector<std::string> arguments = {"/q", "/p", "xt1220", "link.lkr", "a.o", "b.o"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

const char* const kAbsoluteMap =
    "VARNEL 4.42, Linker\n"
    "Linker Map File - Created <time>\n"
    "\n"
    "                                 Section Info\n"
    "                  Section       Type    Address   Location Size(Bytes)\n"
    "                ---------  ---------  ---------  ---------  ---------\n"
    "                main_code       code   0x000010    program   0x000006\n"
    "                 lib_code       code   0x000013    program   0x000002\n"
    "                    table    romdata   0x000020    program   0x000003\n"
    "                     vars      udata   0x000020       data   0x000004\n"
    "\n"
    "\n"
    "\n"
    "                              Program Memory Usage \n"
    "                               Start         End      \n"
    "                           ---------   ---------      \n"
    "                            0x000010    0x000013      \n"
    "                            0x000020    0x000021      \n"
    "            6 out of 2048 program addresses used, program memory utilization is 0%\n"
    "\n"
    "\n"
    "\n"
    "                              Symbols - Sorted by Name\n"
    "                     Name    Address   Location    Storage File                     \n"
    "                ---------  ---------  ---------  --------- ---------                \n"
    "                   helper   0x000013    program     extern lib.asm                  \n"
    "                     loop   0x000011    program     static main.asm                 \n"
    "                     main   0x000010    program     extern main.asm                 \n"
    "                      tbl   0x000020    program     static main.asm                 \n"
    "                    count   0x000020       data     extern main.asm                 \n"
    "\n"
    "\n"
    "\n"
    "                              Symbols - Sorted by Address\n"
    "                     Name    Address   Location    Storage File                     \n"
    "                ---------  ---------  ---------  --------- ---------                \n"
    "                     main   0x000010    program     extern main.asm                 \n"
    "                     loop   0x000011    program     static main.asm                 \n"
    "                   helper   0x000013    program     extern lib.asm                  \n"
    "                      tbl   0x000020    program     static main.asm                 \n"
    "                    count   0x000020       data     extern main.asm                 \n"
    "\n"
    "\n";

TEST(LinkOutput, MapFileOfASuccessfulLinkReplacesTheErrorMap) {
  const LinkRun run = expectLink({"map file", absoluteFiles(),
                                  linkArguments({"/m", "app.map", "/o", "app.o"}), "", 0});
  EXPECT_EQ(maskCreatedLine(readFile(run.file("app.map"))), kAbsoluteMap);
}

TEST(LinkOutput, OutputObjectOfTheLink) {
  const LinkRun run = expectLink({"output object", absoluteFiles(), linkArguments({}), "", 0});
  std::unique_ptr<Coff> out = Coff::make(run.file("a.out"));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->cScnNum, (std::map<std::int32_t, std::string>{
                              {1, "main_code"}, {2, "table"}, {3, "vars"}, {4, "lib_code"}}));
  EXPECT_EQ(field(out->cFileHdr.f_flags), 0x0002);
  EXPECT_EQ(field(out->cFileHdr.f_nsyms), 9u);
  EXPECT_EQ(field(out->cOptHdr.proc_type), kXT1220);
  EXPECT_EQ(field(out->cScnHdr.at("table").s_flags), kRomData | kAbs);
  EXPECT_EQ(field(out->cScnHdr.at("vars").s_size), 4u);
}

TEST(LinkOutput, StrippedLinkWritesNoSymbolsAndConverts) {
  const LinkRun run =
      expectLink({"stripped", absoluteFiles(), linkArguments({"/s", "/z", "zz=5"}), "", 0});
  std::unique_ptr<Coff> out = Coff::make(run.file("a.out"));
  ASSERT_TRUE(out);
  EXPECT_EQ(field(out->cFileHdr.f_nsyms), 0u);
  EXPECT_EQ(field(out->cFileHdr.f_flags), 0x0086);
  EXPECT_TRUE(out->cLineNum.empty());
  const testsupport::RunResult hex =
      testsupport::runProgram(testsupport::programPath("palude"), {"/q", "a.out"}, run.dir->path());
  EXPECT_EQ(hex.status, 0);
  EXPECT_EQ(readFile(run.file("a.hex")),
            ":020000040000FA\n"
            ":0600200001300230033044\n"
            ":020026000430A4\n"
            ":0400400007080900A4\n"
            ":00000001FF\n");
}

TEST(LinkOutput, FillSectionsAndSlashF) {
  // Absolute sections of a relocatable object (absolute mode hands the
  // script's pages over merged, without FILL), and an empty .cinit left out.
  // main_code takes 0x10..0x12 and table 0x20..0x21 of the FILL page; the
  // holes in the page's order: 0x00..0x0F, 0x13..0x1F, 0x22..0x2F.
  const std::string script =
      "CODEPAGE   NAME=page0   START=0x0   END=0x2F  FILL=0x3FFF\n"
      "DATABANK   NAME=gpr0    START=0x20  END=0x6F\n";
  for (bool even : {false, true}) {
    SCOPED_TRACE(even ? "/f" : "without /f");
    std::vector<std::string> arguments = {"/q", "/p", "xt1220", "link.lkr", "a.o",
                                          "/strip-section", ".cinit"};
    if (even) arguments.push_back("/f");
    const LinkRun run = expectLink(
        {"fill", {objectFile("a.o", mainObject(0)), scriptFile(script)}, arguments, "", 0});
    std::unique_ptr<Coff> out = Coff::make(run.file("a.out"));
    ASSERT_TRUE(out);
    // Fill sections follow the inputs' sections, one per hole, numbered in
    // the page's order of holes (which the placement decides).
    std::map<std::uint32_t, std::uint32_t> fills;  // address -> size in bytes
    std::int32_t expectedNumber = 4;
    for (const auto& [number, name] : out->cScnNum) {
      if (number <= 3) continue;
      EXPECT_EQ(number, expectedNumber);
      EXPECT_EQ(name, ".fill_" + std::to_string(expectedNumber++ - 3));
      const CoffScnHdr& hdr = out->cScnHdr.at(name);
      EXPECT_EQ(field(hdr.s_flags), kCode) << name;
      fills[hdr.s_paddr] = hdr.s_size;
      const RawData& data = out->cRawData.at(name);
      for (std::uint32_t k = 0; k + 1 < data.size(); k += 2) {
        EXPECT_EQ(data.data()[k] | data.data()[k + 1] << 8, 0x3FFF) << name << " " << k;
      }
    }
    const std::map<std::uint32_t, std::uint32_t> expected =
        even ? std::map<std::uint32_t, std::uint32_t>{{0x00, 32}, {0x14, 24}, {0x22, 28}}
             : std::map<std::uint32_t, std::uint32_t>{{0x00, 32}, {0x13, 26}, {0x22, 28}};
    EXPECT_EQ(fills, expected);
  }
}

TEST(LinkOutput, InitializedDataImageCinitAndStack) {
  ObjectBuilder obj = object(kXT1220);
  auto& text = obj.section("text", kCode);
  text.data({0x01, 0x30, 0x02, 0x30});
  auto& vars = obj.section("vars", kIData);
  vars.data({0x11, 0x22, 0x33});
  obj.symbol("main", 0, text, kFunctionType, kExternal);
  obj.symbol("v", 0, vars, 0, kExternal);
  const std::string script = std::string(kVelmoScript) + "STACK SIZE=0x4 RAM=gpr1\n";
  const LinkRun run =
      expectLink({"idata", {objectFile("a.o", obj), scriptFile(script)},
                  {"/q", "/p", "xt1220", "link.lkr", "a.o"}, "", 0});
  std::unique_ptr<Coff> out = Coff::make(run.file("a.out"));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->cScnNum, (std::map<std::int32_t, std::string>{
                              {1, "text"}, {2, "vars"}, {3, "vars_i"}, {4, ".cinit"},
                              {5, ".stack"}}));
  auto bytes = [&](const std::string& name) {
    const RawData& data = out->cRawData.at(name);
    return std::vector<std::uint8_t>(data.data(), data.data() + data.size());
  };
  EXPECT_EQ(bytes("vars"), (std::vector<std::uint8_t>{0x11, 0x22, 0x33}));
  // One RETLW word (0x34kk) per data byte on the 14-bit core.
  EXPECT_EQ(bytes("vars_i"), (std::vector<std::uint8_t>{0x11, 0x34, 0x22, 0x34, 0x33, 0x34}));
  // The table: one entry of the image's address, the data's address and the
  // size, each 16 bits, every byte again a RETLW word.
  const std::uint32_t image = out->cScnHdr.at("vars_i").s_paddr;
  const std::uint32_t data = out->cScnHdr.at("vars").s_paddr;
  const std::uint8_t table[] = {1,
                                0,
                                static_cast<std::uint8_t>(image),
                                static_cast<std::uint8_t>(image >> 8),
                                static_cast<std::uint8_t>(data),
                                static_cast<std::uint8_t>(data >> 8),
                                3,
                                0};
  std::vector<std::uint8_t> words;
  for (std::uint8_t byte : table) words.insert(words.end(), {byte, 0x34});
  EXPECT_EQ(bytes(".cinit"), words);
  struct Header {
    const char* name;
    std::uint32_t flags;
    std::uint32_t size;
  };
  for (const Header& h : {Header{"text", kCode, 4}, Header{"vars", kIData, 3},
                          Header{"vars_i", kRomData, 6}, Header{".cinit", kRomData, 16},
                          Header{".stack", kUData, 4}}) {
    SCOPED_TRACE(h.name);
    EXPECT_EQ(field(out->cScnHdr.at(h.name).s_flags), h.flags);
    EXPECT_EQ(field(out->cScnHdr.at(h.name).s_size), h.size);
  }
  EXPECT_EQ(field(out->cScnHdr.at(".stack").s_scnptr), 0u);
}

TEST(LinkOutput, AbsoluteModeWithAStackStatement) {
  // Absolute mode places the inputs' sections only: no stack, no .cinit.
  const std::string script = std::string(kVelmoScript) + "STACK SIZE=0x4 RAM=gpr1\n";
  const LinkRun run =
      expectLink({"absolute with STACK", absoluteFiles(script), linkArguments({}), "", 0});
  std::unique_ptr<Coff> out = Coff::make(run.file("a.out"));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->cScnNum, (std::map<std::int32_t, std::string>{
                              {1, "main_code"}, {2, "table"}, {3, "vars"}, {4, "lib_code"}}));
}

TEST(LinkOutput, UnresolvedSymbolLeavesTheErrorMap) {
  const LinkRun run = expectLink(
      {"unresolved", absoluteFiles(kVelmoScript, true), linkArguments({"/m", "app.map"}),
       "Error - could not find definition of symbol 'missing' in file './b.o'.\n", 1});
  EXPECT_EQ(maskCreatedLine(readFile(run.file("app.map"))),
            "VARNEL 4.42, Linker\n"
            "Linker Error Map File - Created <time>\n"
            "\n"
            "*Warning* - This is only a partial map file due to a link time error.\n"
            "   Only sections which were allocated prior to the error are shown below.\n"
            "\n"
            "CODEPAGES:\n"
            "    Memory      Start        End              Section    Address Size(Bytes)\n"
            " ---------  ---------  ---------            ---------  ---------  ---------\n"
            "   vectors     0x0000     0x0004                                           \n"
            "\n"
            "     page0     0x0005     0x07ff                                           \n"
            "\n"
            "\n"
            "SHAREBANKS:\n"
            "    Memory      Start        End              Section    Address Size(Bytes)\n"
            " ---------  ---------  ---------            ---------  ---------  ---------\n"
            "       shr     0x0070     0x007f                                           \n"
            "\n"
            "\n"
            "DATABANKS:\n"
            "    Memory      Start        End              Section    Address Size(Bytes)\n"
            " ---------  ---------  ---------            ---------  ---------  ---------\n"
            "      gpr0     0x0020     0x006f                                           \n"
            "\n"
            "      gpr1     0x00a0     0x00ef                                           \n"
            "\n"
            "\n"
            "ACCESSBANKS:\n"
            "\n");
  EXPECT_FALSE(testsupport::fileExists(run.file("a.out")));
}

TEST(LinkOutput, NoMapFileWithoutSlashM) {
  const LinkRun run = expectLink(
      {"unresolved without /m", absoluteFiles(kVelmoScript, true), linkArguments({}),
       "Error - could not find definition of symbol 'missing' in file './b.o'.\n", 1});
  EXPECT_EQ(testsupport::directoryNames(run.dir->path()),
            (std::vector<std::string>{"a.o", "b.o", "link.lkr"}));
}

TEST(LinkOutput, FailedWritesAreErrors) {
  const LinkCase cases[] = {
      {"output object in a missing directory", absoluteFiles(),
       linkArguments({"/o", "nodir/app.o"}),
       "Error - Could not open Coff file 'nodir/app.o' for writing.\n", 1},
      {"map files in a missing directory", absoluteFiles(),
       linkArguments({"/m", "nodir/app.map"}),
       "Error - Could not open map file 'nodir/app.map' for writing.\n"
       "Error - Could not open map file 'nodir/app.map' for writing.\n",
       1},
  };
  for (const LinkCase& c : cases) expectLink(c);
}

TEST(LinkOutput, OutputObjectCutShortByAFullDiskIsAnError) {
  // The inputs (300 bytes and less) can be read; the output (410 bytes)
  // cannot be written whole.
  const testsupport::RunResult result = testsupport::withFileSizeLimit(350, [] {
    return runLink(absoluteFiles(), linkArguments({})).result;
  });
  EXPECT_EQ(result.output, "Error - Coff file 'a.out' could not be written.\n");
  EXPECT_EQ(result.status, 1);
}

TEST(LinkOutput, MapFileCutShortByAFullDiskIsAnError) {
  // The output object and the error map (under 2000 bytes each) fit; the
  // map file does not.
  const testsupport::RunResult result = testsupport::withFileSizeLimit(2000, [] {
    return runLink(absoluteFiles(), linkArguments({"/m", "app.map"})).result;
  });
  EXPECT_EQ(result.output, "Error - Map file 'app.map' could not be written.\n");
  EXPECT_EQ(result.status, 1);
}

// A symbol's section number is a signed 16-bit number. a.o's 32767 empty
// data sections, b.o's "v" and .cinit make 32769 output sections: b.o's
// symbol in "v" is refused, once, when b.o follows a.o ("v" is number
// 32768), and links when b.o comes first ("v" is number 1).
TEST(LinkOutput, SymbolSectionNumbersBeyondWhatTheFieldHolds) {
  ObjectBuilder a = object();
  for (int k = 1; k <= 32767; ++k) a.section("u" + std::to_string(k), kUData).size(0);
  ObjectBuilder b = object();
  auto& v = b.section("v", kUData);
  v.size(2);
  b.symbol("last", 0, v, 0, kExternal);
  const std::vector<InputFile> files = {objectFile("a.o", a), objectFile("b.o", b),
                                        scriptFile(kVelmoScript)};
  expectLink({"symbol beyond",
              files,
              {"/q", "/p", "xt1220", "link.lkr", "a.o", "b.o"},
              "Error - the output has 32769 sections, but symbol 'last' of file './b.o' lies in "
              "section 'v', number 32768: a symbol's section number can hold at most 32767.\n",
              1});
  const LinkRun run =
      expectLink({"symbol within", files, {"/q", "/p", "xt1220", "link.lkr", "b.o", "a.o"}, "", 0});
  std::unique_ptr<Coff> out = Coff::make(run.file("a.out"));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->cScnNum.size(), 32769u);
  EXPECT_EQ(out->cScnNum.at(1), "v");
}

// An object of `count` empty data sections named prefix1, prefix2, ...
ObjectBuilder emptySections(const std::string& prefix, int count) {
  ObjectBuilder obj = object();
  for (int k = 1; k <= count; ++k) obj.section(prefix + std::to_string(k), kUData).size(0);
  return obj;
}

// The section count of an object is 16 bits. Two objects' sections and
// .cinit make the output's: 65535 link and read back whole; 65537 are
// refused, with /s as without it (no symbol lies in a section).
TEST(LinkOutput, SectionCountBeyondWhatTheHeaderHolds) {
  const std::vector<InputFile> fitting = {objectFile("a.o", emptySections("u", 32767)),
                                          objectFile("b.o", emptySections("w", 32767)),
                                          scriptFile(kVelmoScript)};
  const LinkRun run = expectLink({"65535 sections", fitting, linkArguments({"/s"}), "", 0});
  std::unique_ptr<Coff> out = Coff::make(run.file("a.out"));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->cFileHdr.f_nscns, 65535u);
  EXPECT_EQ(out->cScnNum.size(), 65535u);

  const std::vector<InputFile> tooMany = {objectFile("a.o", emptySections("u", 32768)),
                                          objectFile("b.o", emptySections("w", 32768)),
                                          scriptFile(kVelmoScript)};
  const std::string refused =
      "Error - the output has 65537 sections, but an object file can hold at most 65535.\n";
  for (const auto& arguments : {linkArguments({"/s"}), linkArguments({})}) {
    const LinkRun failed = expectLink({"65537 sections", tooMany, arguments, refused, 1});
    EXPECT_FALSE(testsupport::fileExists(failed.file("a.out")));
  }

  // The fill sections of unused program memory come after the numbering:
  // the object writer refuses the count they make.
  std::vector<InputFile> filled = fitting;
  filled.back() = scriptFile(
      "CODEPAGE   NAME=page0   START=0x0   END=0x7FF  FILL=0x3FFF\n"
      "DATABANK   NAME=gpr0    START=0x20  END=0x6F\n");
  const LinkRun failed =
      expectLink({"65535 sections and a fill section", filled, linkArguments({"/s"}),
                  "Error - Coff file 'a.out' has 65536 sections, but an object file holds at "
                  "most 65535.\n",
                  1});
  EXPECT_FALSE(testsupport::fileExists(failed.file("a.out")));
}

// An object whose section "code" holds `lines` line numbers, each of its one
// word: the first is the start of the function "f<n>" when `startAt` is 0,
// else the line `startAt` is.
ObjectBuilder numberedLines(int n, std::uint32_t lines, std::uint32_t startAt) {
  ObjectBuilder obj = object();
  auto& code = obj.section("code", kCode);
  code.data({0x00, 0x30});
  obj.symbol(".file", 0, -2, 0, kFileClass).auxFile("f" + std::to_string(n) + ".asm");
  const std::string function = "f" + std::to_string(n);
  obj.symbol(function, 0, code, kFunctionType, kExternal).auxFcn({});
  const std::uint32_t index = obj.indexOf(function);
  for (std::uint32_t k = 0; k < lines; ++k) {
    obj.sectionNumber(code.number())
        .line(0, static_cast<std::uint16_t>(k + 1), 0, k == startAt ? 1 : 0, index);
  }
  return obj;
}

// The line-number count of a section is 16 bits. Three objects give "code"
// 66000 line numbers: the link keeps the first 65535, warns once, and the
// function whose first line was left out points at no line.
TEST(LinkOutput, LineNumbersBeyondWhatASectionHolds) {
  const std::vector<InputFile> files = {
      objectFile("a.o", numberedLines(1, 22000, 0)), objectFile("b.o", numberedLines(2, 22000, 0)),
      objectFile("c.o", numberedLines(3, 22000, 21999)), scriptFile(kVelmoScript)};
  // The warning shows unless /q is given; the banner comes before it.
  const std::string banner = runLink({}, {"/v"}).result.output;
  const LinkRun run = expectLink(
      {"66000 line numbers",
       files,
       {"/p", "xt1220", "link.lkr", "a.o", "b.o", "c.o"},
       banner +
           "Warning - Section 'code' has 66000 line numbers, but a section can hold at most "
           "65535: the last 465 are left out of the output.\n"
       "Errors    : 0\n\n",
       0});
  std::unique_ptr<Coff> out = Coff::make(run.file("a.out"));
  ASSERT_TRUE(out);
  const CoffScnHdr& code = out->cScnHdr.at("code");
  EXPECT_EQ(code.s_nlnno, 65535u);
  const std::vector<CoffLineNum>& lines = out->cLineNum.at("code");
  ASSERT_EQ(lines.size(), 65535u);
  EXPECT_EQ(lines[21999].l_lnno, 22000u);
  EXPECT_EQ(lines[22000].l_lnno, 1u);
  EXPECT_EQ(lines[65534].l_lnno, 21535u);
  // Each function's aux entry follows its symbol, the third of each file.
  auto linePointer = [&](int n) {
    const std::size_t file = static_cast<std::size_t>(n - 1);
    return out->cSymTbl.at(file * 4 + 3).fcn.x_lnnoptr;
  };
  EXPECT_EQ(linePointer(1), code.s_lnnoptr);
  EXPECT_EQ(linePointer(2), code.s_lnnoptr + 16 * 22000);
  EXPECT_EQ(linePointer(3), 0u);
}

// The .cinit table's count is 16 bits: a table of more entries is refused
// when it is placed, before it could be written with its count cut.
TEST(LinkOutput, CinitEntriesBeyondWhatItsCountHolds) {
  // An object holds at most 65535 sections: two make the 65537.
  auto idata = [](const std::string& prefix, int count) {
    ObjectBuilder obj = object();
    for (int k = 1; k <= count; ++k) obj.section(prefix + std::to_string(k), kIData).data({0x01});
    return obj;
  };
  const std::string script = std::string(kVelmoScript) + "SECTION NAME=.cinit ROM=page0\n";
  const LinkRun run = expectLink(
      {"65537 entries",
       {objectFile("a.o", idata("d", 32768)), objectFile("b.o", idata("e", 32769)),
        scriptFile(script)},
       {"/q", "/p", "xt1220", "link.lkr", "a.o", "b.o"},
       "Error - section '.cinit' would have 65537 entries, but its count can hold at most 65535.\n",
       1});
  EXPECT_FALSE(testsupport::fileExists(run.file("a.out")));
}

// A short .cinit entry holds the image address, data address and size of
// its section in 16 bits each: a value that needs more stops the link, where
// it was once written cut. The rows that fit show the entry at its limits.
struct ShortCinitCase {
  std::string title;
  std::string script;                     // behind the QUISP pages and banks below
  std::vector<std::uint32_t> sizes;       // idata sections "d1", "d2", ... of these sizes
  std::string output;
  std::vector<std::uint8_t> cinit;        // the table, when the link succeeds
};

void PrintTo(const ShortCinitCase& c, std::ostream* out) { *out << c.title; }

class ShortCinitEntry : public ::testing::TestWithParam<ShortCinitCase> {};

TEST_P(ShortCinitEntry, HoldsItsValuesInSixteenBitsOrStopsTheLink) {
  const ShortCinitCase& c = GetParam();
  ObjectBuilder obj = object(kXT2440);
  for (std::size_t k = 0; k < c.sizes.size(); ++k) {
    obj.section("d" + std::to_string(k + 1), kIData).data(std::vector<std::uint8_t>(c.sizes[k], 0x5A));
  }
  const std::string script =
      "CODEPAGE NAME=page0 START=0x0 END=0x8FFF\n"
      "SECTION  NAME=.cinit ROM=page0\n" + c.script;
  const LinkRun run = expectLink({c.title, {objectFile("a.o", obj), scriptFile(script)},
                                  {"/q", "/p", "xt2440", "link.lkr", "a.o"}, c.output,
                                  c.cinit.empty() ? 1 : 0});
  if (c.cinit.empty()) {
    EXPECT_FALSE(testsupport::fileExists(run.file("a.out")));
    return;
  }
  const ObjectImage image = readObjectImage(readFile(run.file("a.out")));
  const std::string& table = image.section(".cinit").data;
  EXPECT_EQ(std::vector<std::uint8_t>(table.begin(), table.end()), c.cinit);
}

const std::string kHighImage =
    "CODEPAGE NAME=high START=0x10000 END=0x100FF\n"
    "DATABANK NAME=gpr0 START=0x20 END=0xFF\n"
    "SECTION  NAME=d1_i ROM=high\n";
const std::string kHighestImage =
    "CODEPAGE NAME=high START=0xFFFF END=0x100FF\n"
    "DATABANK NAME=gpr0 START=0x20 END=0xFF\n"
    "SECTION  NAME=d1_i ROM=high\n";
const std::string kWholeBank =
    "DATABANK NAME=low START=0x0 END=0xFFFF\n"
    "DATABANK NAME=high START=0x10000 END=0x100FF\n"
    "SECTION  NAME=d1 RAM=low\n"
    "SECTION  NAME=d2 RAM=high\n";
const std::string kBankToItsLastByte =
    "DATABANK NAME=low START=0x0 END=0xFFFE\n"
    "DATABANK NAME=high START=0xFFFF END=0x100FF\n"
    "SECTION  NAME=d1 RAM=low\n"
    "SECTION  NAME=d2 RAM=high\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortCinitEntry,
    ::testing::Values(
        ShortCinitCase{"ImageAt0x10000", kHighImage, {1},
                       "Error - the .cinit entry of section 'd1' cannot hold its image address "
                       "0x00010000 in 16 bits.\n",
                       {}},
        ShortCinitCase{"ImageAt0xFFFF", kHighestImage, {1}, "",
                       {0x01, 0x00, 0xFF, 0xFF, 0x20, 0x00, 0x01, 0x00}},
        ShortCinitCase{"SizeOf65536BytesThenDataAt0x10000", kWholeBank, {0x10000, 1},
                       "Error - the .cinit entry of section 'd1' cannot hold its size "
                       "0x00010000 in 16 bits.\n",
                       {}},
        ShortCinitCase{"DataAt0x10000", kWholeBank, {0xFFFF, 1},
                       "Error - the .cinit entry of section 'd2' cannot hold its data address "
                       "0x00010000 in 16 bits.\n",
                       {}},
        // .cinit takes words 0 to 6, d2's image word 7 and d1's image the
        // 0x8000 words from 8.
        ShortCinitCase{"SizeOf65535BytesThenDataAt0xFFFF", kBankToItsLastByte, {0xFFFF, 1}, "",
                       {0x02, 0x00, 0x08, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x07, 0x00, 0xFF, 0xFF,
                        0x01, 0x00}}),
    [](const ::testing::TestParamInfo<ShortCinitCase>& info) { return info.param.title; });

}  // namespace
}  // namespace linktest

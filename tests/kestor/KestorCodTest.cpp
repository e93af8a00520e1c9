// The COD file of end-to-end runs through the independent checker: code in
// several 64 KB directories with an empty one between, /i and /d, symbols
// and long symbols, the Source field of a long path; then the errors: no
// code, a source name too long, code beyond the format's block numbers, and
// files that cannot be opened or written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "KestorFixtures.h"

namespace {

using namespace kestor_test;
using testsupport::ObjectBuilder;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Each byte is first plus its index, cut to 8 bits by the cast, so counting(64, 1) yields 1, 2, …,
// 64 and a run past 255 wraps to 0.
std::vector<std::uint8_t> counting(std::size_t count, std::uint8_t first) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

// VELMO code at word 0 (directory 0), a section across the first 64 KB
// boundary of byte addresses (directories 0 and 1), and code at byte address
// 0x30000 (directory 3), with directory 2 left empty.
ObjectBuilder spreadObject() {
  // VELMO sections are placed by word address, and the COD checker sees each word as two bytes. So
  // the .span word 0x7FF0 is byte 0xFFE0, and the .far word 0x18000 is byte 0x30000.
  ObjectBuilder object = linkedObject(kVelmo);
  auto& code = object.section(".code", 0x20, 0).data({0x12, 0x30, 0x34, 0x30});
  // The 64 bytes start at byte 0xFFE0 and run to 0x1001F. The first 32 fill the top of directory 0
  // and the other 32 open directory 1.
  object.section(".span", 0x20, 0x7FF0).data(counting(64, 1));
  object.section(".far", 0x100, 0x18000).data({0xAA, 0xBB, 0xCC, 0xDD});
  const std::uint32_t file = addFile(object, "main.asm").index();
  // far_label is defined in section 3 (.far) at word 0x18000. In spreadExpectation it appears
  // under type 46 with that word value, not with its byte address.
  object.symbol("far_label", 0x18000, 3, 0, 6);
  addEof(object);
  addEnd(object);
  code.line(file, 1, 0, 0, 0).line(file, 2, 0x7FF0, 0, 0).line(file, 3, 0x8000, 0, 0).line(file, 4, 0x18000, 0, 0);
  return object;
}

// withLines is the listing flag of the switch case, because line records are expected only in runs
// that also write the listing.
ExpectedCod spreadExpectation(bool withLines) {
  ExpectedCod expected;
  expected.source = "app.cod";
  expected.processor = "XT1110";
  expected.directories = 4;
  // The first four code bytes are the .code data, word 0x3012 then 0x3034, stored low byte first.
  for (std::uint8_t i = 0; i < 4; ++i) expected.code[i] = std::vector<std::uint8_t>{0x12, 0x30, 0x34, 0x30}[i];
  for (std::uint32_t i = 0; i < 64; ++i) expected.code[0xFFE0 + i] = static_cast<std::uint8_t>(1 + i);
  // 0xAA + 0x11 * i gives 0xAA, 0xBB, 0xCC, 0xDD, the .far data at byte 0x30000.
  for (std::uint32_t i = 0; i < 4; ++i) expected.code[0x30000 + i] = static_cast<std::uint8_t>(0xAA + 0x11 * i);
  expected.symbols = {{"far_label", 46, 0x18000}};
  expected.sourceNames = {"main.asm"};
  // There is one map per directory, each a list of inclusive byte ranges. Directory 0 holds .code
  // (0–3) and the first half of .span (0xFFE0–0xFFFF). Directory 1 holds the rest of .span (0–31),
  // directory 2 is empty, and directory 3 holds .far.
  expected.maps = {{{0, 3}, {0xFFE0, 0xFFFF}}, {{0, 31}}, {}, {{0, 3}}};
  if (withLines) {
    std::vector<CodLine> first = headerLines();
    first.push_back({0, 0x80, 1, 0});
    first.push_back({0, 0x80, 2, 0x7FF0});
    expected.lines = {first, {{0, 0x80, 3, 0x8000}}, {}, {{0, 0x80, 4, 0x8000}}};
  }
  return expected;
}

// listing and cod tell whether app.lst and app.cod should exist after a run with these switches.
struct SwitchCase {
  std::vector<std::string> switches;
  bool listing;
  bool cod;
};

// gtest calls this to name each parameter in its output. The test title therefore shows only the
// switches, and shows nothing for the empty set.
void PrintTo(const SwitchCase& c, std::ostream* out) {
  for (const auto& s : c.switches) *out << s << " ";
}

class KestorSpreadCode : public ::testing::TestWithParam<SwitchCase> {};

// The same linked object is converted under every switch combination. /i suppresses the COD and /d
// suppresses the listing.
TEST_P(KestorSpreadCode, FillsOneDirectoryPer64KAndTheRequestedFiles) {
  TempDir dir;
  writeFile(dir.file("app.out"), spreadObject().bytes());
  writeFile(dir.file("main.asm"), "a\nb\nc\nd\n");
  std::vector<std::string> arguments = GetParam().switches;
  for (const char* a : {"/p", "XT1110", "app.out"}) arguments.push_back(a);
  const auto result = kestor(dir.path(), arguments);
  EXPECT_EQ(result.output, banner() + summary(0));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(testsupport::fileExists(dir.file("app.lst")), GetParam().listing);
  EXPECT_EQ(testsupport::fileExists(dir.file("app.cod")), GetParam().cod);
  if (GetParam().cod) {
    EXPECT_EQ(checkCod(readFile(dir.file("app.cod")), spreadExpectation(GetParam().listing)),
              std::vector<std::string>{});
  }
}

// The four rows cover no switch, /i, /d and both. With both switches the run still succeeds but
// writes neither file.
INSTANTIATE_TEST_SUITE_P(Switches, KestorSpreadCode,
                         ::testing::Values(SwitchCase{{}, true, true}, SwitchCase{{"/i"}, true, false},
                                           SwitchCase{{"/d"}, false, true},
                                           SwitchCase{{"/i", "/d"}, false, false}));

// Ten symbols are kept. In the expected tables, storage classes 2 and 6 appear as 46 and class 3
// as 47, whichever section the symbol is in.
TEST(KestorCod, SymbolsAndLongSymbolsListTheSameSymbolsWithTheirNamesCut) {
  ObjectBuilder object = linkedObject(kWelko);
  object.section(".code", 0x20, 0).data({0x12, 0x30});
  object.section(".rom", 0x100, 0x40).data({1, 2});
  object.section(".idata", 0x40, 0x20).data({3});
  object.section(".udata", 0x80, 0x30).size(2);
  // Names of 300 and 80 characters are passed whole into the expectation. The checker is given the
  // full names, so whatever shortening each table applies is the checker's concern.
  const std::string name300(300, 'n');
  const std::vector<CodSymbol> symbols = {
      {"twenty_three_characters", 46, 0x12345}, {name300, 46, 0x40},      {"in_idata", 47, 0x20},
      {"static_udata", 47, 0x31},                {std::string(80, 'a'), 46, 1}, {std::string(80, 'b'), 46, 2},
      {std::string(80, 'c'), 46, 3},             {std::string(80, 'd'), 46, 4}, {std::string(80, 'e'), 46, 5},
      {std::string(80, 'f'), 46, 258}};
  // sections and classes run parallel to symbols. Entry i gives the section number and storage
  // class for symbols[i].
  const std::vector<int> sections = {1, 2, 3, 4, 1, 1, 1, 1, 1, 1};
  const std::vector<int> classes = {2, 6, 3, 3, 2, 2, 2, 2, 2, 2};
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    object.symbol(symbols[i].name, symbols[i].value, static_cast<std::int16_t>(sections[i]), 0,
                  static_cast<std::int8_t>(classes[i]));
  }
  // Left out: undefined, absolute and debug symbols, other storage classes.
  object.symbol("undefined", 0, 0, 0, 2);
  // Section number 0 marks the undefined symbol and -1 the absolute one. a_member is defined in
  // section 1, and only its class 8 keeps it out.
  object.symbol("absolute", 5, -1, 0, 2);
  object.symbol("a_member", 5, 1, 0, 8);
  addEnd(object);
  TempDir dir;
  writeFile(dir.file("app.out"), object.bytes());
  const auto result = kestor(dir.path(), {"/p", "XT5220", "/d", "app.out"});
  EXPECT_EQ(result.output, banner() + summary(0));
  ExpectedCod expected;
  expected.source = "app.cod";
  expected.processor = "XT5220";
  // WELKO is also placed by word address. The .rom word 0x40 lands at bytes 0x80–0x81, while the
  // .idata and .udata sections add nothing to the code or the map.
  expected.code = {{0, 0x12}, {1, 0x30}, {0x80, 1}, {0x81, 2}};
  expected.symbols = symbols;
  expected.maps = {{{0, 1}, {0x80, 0x81}}};
  EXPECT_EQ(checkCod(readFile(dir.file("app.cod")), expected), std::vector<std::string>{});
}

TEST(KestorCod, ExtendedObjectsAndLongPartNamesFillTheirFields) {
  // The second argument is passed straight to linkedObject, and this test expects the extended
  // flag set in the COD.
  ObjectBuilder object = linkedObject(kBrant, 0x4002);
  object.section(".code", 0x20, 0x1001).data({0x55});  // BRANT: byte addresses
  TempDir dir;
  writeFile(dir.file("app.out"), object.bytes());
  const auto result = kestor(dir.path(), {"/p", "xt4420", "/d", "app.out"});
  EXPECT_EQ(result.status, 0);
  ExpectedCod expected;
  expected.source = "app.cod";
  // The part name is written to the processor field as given, lower case included.
  expected.processor = "xt4420";
  expected.extended = true;
  expected.code = {{0x1001, 0x55}};
  expected.maps = {{{0x1001, 0x1001}}};
  EXPECT_EQ(checkCod(readFile(dir.file("app.cod")), expected), std::vector<std::string>{});
}

// The object sits in a subdirectory with a 70-character name. The relative output path
// "sss…s/app.cod" is 78 characters long, so Source keeps only its first 63, which here are all
// 's'.
TEST(KestorCod, IsWrittenUnderItsFullNameWhileSourceHoldsItsFirst63Characters) {
  TempDir dir;
  const std::string sub(70, 's');
  std::filesystem::create_directory(dir.file(sub));
  ObjectBuilder object = linkedObject(kVelmo);
  object.section(".code", 0x20, 0).data({0x12, 0x30});
  writeFile(dir.file(sub + "/app.out"), object.bytes());
  const auto result = kestor(dir.path(), {"/p", "XT1110", sub + "/app.out"});
  EXPECT_EQ(result.output, banner() + summary(0));
  // Both outputs are written next to the input, in the subdirectory, under their full names.
  EXPECT_EQ(directoryNames(dir.file(sub)), (std::vector<std::string>{"app.cod", "app.lst", "app.out"}));
  ExpectedCod expected;
  expected.source = (sub + "/app.cod").substr(0, 63);
  expected.processor = "XT1110";
  expected.code = {{0, 0x12}, {1, 0x30}};
  expected.maps = {{{0, 1}}};
  expected.lines = {headerLines()};
  EXPECT_EQ(checkCod(readFile(dir.file(sub + "/app.cod")), expected), std::vector<std::string>{});
}

// 299 characters is the longest source name accepted. The SourceName300 case below shows that 300
// is refused.
TEST(KestorCod, SourceNamesOf299CharactersAreKeptWhole) {
  ObjectBuilder object = linkedObject(kVelmo);
  object.section(".code", 0x20, 0).data({0x12, 0x30});
  const std::string name(299, 'f');
  addFile(object, name);
  addEof(object);
  addEnd(object);
  TempDir dir;
  writeFile(dir.file("app.out"), object.bytes());
  const auto result = kestor(dir.path(), {"/p", "XT1110", "/d", "app.out"});
  EXPECT_EQ(result.status, 0);
  ExpectedCod expected;
  expected.source = "app.cod";
  expected.processor = "XT1110";
  expected.code = {{0, 0x12}, {1, 0x30}};
  expected.maps = {{{0, 1}}};
  expected.sourceNames = {name};
  EXPECT_EQ(checkCod(readFile(dir.file("app.cod")), expected), std::vector<std::string>{});
}

// Objects the converter refuses: the message, the summary, status 1, and no
// file written.
struct RefusedCase {
  // title names the gtest case, object builds the input, part is the processor passed with /p, and
  // message is the exact error line expected between banner and summary.
  std::string title;
  std::function<ObjectBuilder()> object;
  std::string part;
  std::string message;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.title; }

class KestorRefusedObject : public ::testing::TestWithParam<RefusedCase> {};

// Every refusal must leave the directory holding only the input. Neither app.lst nor app.cod may
// be created, even partly.
TEST_P(KestorRefusedObject, IsReportedAndNothingIsWritten) {
  TempDir dir;
  writeFile(dir.file("app.out"), GetParam().object().bytes());
  const auto result = kestor(dir.path(), {"/p", GetParam().part, "app.out"});
  EXPECT_EQ(result.output, banner() + GetParam().message + summary(1));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"app.out"});
}

// Both an object with only data sections and one whose .code section has no bytes produce this
// same message.
const std::string kNoCode = "Error - Coff file 'app.out' must contain at least one 'code' or 'romdata' section.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, KestorRefusedObject,
    ::testing::Values(
        RefusedCase{"OnlyData",
                    [] {
                      ObjectBuilder o = linkedObject(kVelmo);
                      o.section(".idata", 0x40, 0).data({1, 2});
                      o.section(".udata", 0x80, 0).size(2);
                      return o;
                    },
                    "XT1110", kNoCode},
        RefusedCase{"EmptyCode",
                    [] {
                      // The section is declared but given no data, so it counts as no code.
                      ObjectBuilder o = linkedObject(kVelmo);
                      o.section(".code", 0x20, 0);
                      return o;
                    },
                    "XT1110", kNoCode},
        RefusedCase{"SourceName300",
                    [] {
                      ObjectBuilder o = linkedObject(kVelmo);
                      o.section(".code", 0x20, 0).data({1, 2});
                      addFile(o, std::string(300, 'f'));
                      addEnd(o);
                      return o;
                    },
                    "XT1110",
                    "Error - Source file '" + std::string(300, 'f') +
                        "' name exceeds file format maximum of 299 characters.\n"},
        // One directory per 64 KB, each a block: code at the top of the
        // 32-bit word range would need more blocks than 16 bits can number.
        RefusedCase{"CodeBeyondTheBlockNumbers",
                    [] {
                      // Word 0x7FFFFFF0 is byte 0xFFFFFFE0. The message names the address of the
                      // last byte, 0xFFFFFFE1, whose directory is 0xFFFF.
                      ObjectBuilder o = linkedObject(kVelmo);
                      o.section(".code", 0x20, 0x7FFFFFF0).data({1, 2});
                      return o;
                    },
                    "XT1110",
                    "Error - Coff file 'app.out' has code at byte address 0xffffffe1, beyond what a COD "
                    "file can address.\n"},
        RefusedCase{"ByteAddressesBeyondTheBlockNumbers",
                    [] {
                      // BRANT addresses are already bytes, so the two bytes end at 0xFFFF0001,
                      // also in directory 0xFFFF. Directory 65534 in the next test passes this
                      // check.
                      ObjectBuilder o = linkedObject(kBrant);
                      o.section(".code", 0x20, 0xFFFF0000).data({1, 2});
                      return o;
                    },
                    "XT4200",
                    "Error - Coff file 'app.out' has code at byte address 0xffff0001, beyond what a COD "
                    "file can address.\n"}));

TEST(KestorCod, FileNeedingMoreBlocksThanItsPointersReachIsNotWritten) {
  ObjectBuilder object = linkedObject(kVelmo);
  // Word 0x7FFF0000 is byte 0xFFFE0000, and shifting right by 16 gives directory 65534.
  // Directories 0 to 65534 make 65535 blocks.
  object.section(".code", 0x20, 0x7FFF0000).data({1, 2});  // directory 65534
  // The symbol is in section 1 with class 2, so it is kept and the symbol tables it fills are
  // counted in the total.
  object.symbol("top", 0x7FFF0000, 1, 0, 2);
  TempDir dir;
  writeFile(dir.file("app.out"), object.bytes());
  const auto result = kestor(dir.path(), {"/p", "XT1110", "/d", "app.out"});
  // 65535 directories, a code block, the two symbol tables and a memory map.
  EXPECT_EQ(result.output, banner() +
                               "Error - Cod file 'app.cod' would need 65539 blocks, more than its 16-bit "
                               "block numbers can address.\n" +
                               summary(1));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"app.out"});
}

// The object has code and a main.asm file entry but no line entries, so only its header and code
// reach the outputs.
std::string fiveLineObject() {
  ObjectBuilder object = linkedObject(kVelmo);
  object.section(".code", 0x20, 0).data({0x12, 0x30});
  addFile(object, "main.asm");
  addEof(object);
  addEnd(object);
  return object.bytes();
}

TEST(KestorCod, FailedListingWriteIsAnError) {
  TempDir dir;
  writeFile(dir.file("app.out"), fiveLineObject());
  writeFile(dir.file("main.asm"), "1\n2\n3\n4\n5\n");
  // The listing is written before the COD. When the listing exceeds the 700-byte limit the run
  // stops, and no COD is created.
  const auto result = kestorWithFileSizeLimit(dir.path(), {"/p", "XT1110", "app.out"}, 700);
  EXPECT_EQ(result.output, banner() + "Error - Could not write list file 'app.lst'.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(testsupport::fileExists(dir.file("app.cod")));
}

TEST(KestorCod, FailedCodWriteIsAnError) {
  TempDir dir;
  writeFile(dir.file("app.out"), fiveLineObject());
  // With /d there is no listing, so the 600-byte limit is first hit while the code block of the
  // COD is being written.
  const auto result = kestorWithFileSizeLimit(dir.path(), {"/p", "XT1110", "/d", "app.out"}, 600);
  EXPECT_EQ(result.output, banner() + "Error - Could not write code block in Cod file 'app.cod'.\n" + summary(1));
  // The run only has to fail. Whether a partial app.cod remains is not checked.
  EXPECT_EQ(result.status, 1);
}

TEST(KestorCod, OutputsThatCannotBeOpenedAreErrors) {
  TempDir dir;
  writeFile(dir.file("app.out"), fiveLineObject());
  // A directory named app.lst makes opening the listing fail.
  std::filesystem::create_directory(dir.file("app.lst"));
  auto result = kestor(dir.path(), {"/p", "XT1110", "app.out"});
  EXPECT_EQ(result.output, banner() + "Error - Could not open list file 'app.lst' for writing.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(testsupport::fileExists(dir.file("app.cod")));

  std::filesystem::remove(dir.file("app.lst"));
  // Next a directory takes the COD's name instead. The listing opens and is written before the COD
  // open fails.
  std::filesystem::create_directory(dir.file("app.cod"));
  result = kestor(dir.path(), {"/p", "XT1110", "app.out"});
  EXPECT_EQ(result.output, banner() + "Error - Could not open Cod file 'app.cod' for writing.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("app.lst")));  // the listing stays
}

}  // namespace

namespace {

using namespace kestor_test;
using testsupport::ObjectBuilder;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

TEST(KestorCod, OddSectionEndsItsLastWordInTheMemoryMap) {
  // QUISP data is checked at plain byte addresses, so three bytes fill bytes 0–2.
  ObjectBuilder object = linkedObject(kQuisp);
  object.section(".code", 0x20, 0).data({1, 2, 3});
  TempDir dir;
  writeFile(dir.file("app.out"), object.bytes());
  EXPECT_EQ(kestor(dir.path(), {"/p", "XT2110", "/d", "app.out"}).status, 0);
  ExpectedCod expected;
  expected.source = "app.cod";
  expected.processor = "XT2110";
  expected.code = {{0, 1}, {1, 2}, {2, 3}};
  // The map rounds the end up to the last byte of the final two-byte word, 3, although only three
  // bytes hold code.
  expected.maps = {{{0, 3}}};
  EXPECT_EQ(checkCod(readFile(dir.file("app.cod")), expected), std::vector<std::string>{});
}

// Two .file entries name the same source. Each gets its own index, and records at words 0 and 1
// carry source numbers 0 and 1.
TEST(KestorCod, TheSameSourceTwiceGetsTwoFileNumbers) {
  ObjectBuilder object = linkedObject(kVelmo);
  auto& code = object.section(".code", 0x20, 0).data({0x12, 0x30, 0x13, 0x30});
  const std::uint32_t first = addFile(object, "main.asm").index();
  addEof(object);
  const std::uint32_t second = addFile(object, "main.asm").index();
  addEof(object);
  addEnd(object);
  code.line(first, 1, 0, 0, 0).line(second, 1, 1, 0, 0);
  TempDir dir;
  writeFile(dir.file("app.out"), object.bytes());
  writeFile(dir.file("main.asm"), "m\n");
  EXPECT_EQ(kestor(dir.path(), {"/p", "XT1110", "app.out"}).status, 0);
  EXPECT_EQ(maskedListing(readFile(dir.file("app.lst"))),
            firstHeader() + row("000000", "3012", "MOVLW     0x12", "m", "main.asm") +
                row("000001", "3013", "MOVLW     0x13", "m", "main.asm"));
  ExpectedCod expected;
  expected.source = "app.cod";
  expected.processor = "XT1110";
  expected.code = {{0, 0x12}, {1, 0x30}, {2, 0x13}, {3, 0x30}};
  expected.sourceNames = {"main.asm", "main.asm"};
  std::vector<CodLine> lines = headerLines();
  lines.push_back({0, 0x80, 1, 0});
  lines.push_back({1, 0x80, 1, 1});
  expected.lines = {lines};
  expected.maps = {{{0, 3}}};
  EXPECT_EQ(checkCod(readFile(dir.file("app.cod")), expected), std::vector<std::string>{});
}

TEST(KestorCod, SourceBehindASymbolWithoutAuxKindIsListed) {
  // "flag" claims one aux entry but has no aux kind: the ".file" entry
  // behind it is a symbol of its own and its source is listed.
  ObjectBuilder object = linkedObject(kVelmo);
  auto& code = object.section(".code", 0x20, 0).data({0x12, 0x30});
  // setNumAux(1) declares one aux entry with no aux kind. The .file entry added next must still be
  // read as a symbol of its own.
  object.symbol("flag", 0, -1, 0, 2).setNumAux(1);
  const std::uint32_t file = addFile(object, "main.asm").index();
  addEof(object);
  addEnd(object);
  code.line(file, 1, 0, 0, 0);
  TempDir dir;
  writeFile(dir.file("app.out"), object.bytes());
  writeFile(dir.file("main.asm"), "m\n");
  EXPECT_EQ(kestor(dir.path(), {"/p", "XT1110", "app.out"}).status, 0);
  EXPECT_EQ(maskedListing(readFile(dir.file("app.lst"))),
            firstHeader() + row("000000", "3012", "MOVLW     0x12", "m", "main.asm"));
  // oneWordCod builds the expected COD for the one code word; only the line records passed to it
  // are given here.
  EXPECT_EQ(checkCod(readFile(dir.file("app.cod")), oneWordCod({{0, 0x80, 1, 0}})),
            std::vector<std::string>{});
}

// A line record names its source in one byte. A link of many sources, each
// one line with one code word: the records of sources 256 and above are
// left out (never credited to sources 0 to 43), with one warning; the
// listing and the source-name table keep every source.
std::string sourceName(std::size_t i) { return "s" + std::to_string(i) + ".asm"; }

// count is text such as "1 source file" or "44 source files", spliced into the message as it
// stands.
std::string leftOutWarning(const std::string& count) {
  return "Warning - Cod file 'app.cod' has no line records for " + count +
         ": its line records can name only the first 256 source files. The listing shows all lines.\n";
}

class KestorManySources : public ::testing::TestWithParam<WarningCase> {};

// Source i holds one line, "m", credited to word i. The source number in each record is i itself,
// which fits in one byte only below 256.
TEST_P(KestorManySources, LeavesOutTheLineRecordsOfSourcesPast255) {
  const WarningCase& c = GetParam();
  ObjectBuilder object = linkedObject(kVelmo);
  std::vector<std::uint8_t> words;
  for (std::size_t i = 0; i < c.size; ++i) words.insert(words.end(), {0x12, 0x30});
  auto& code = object.section(".code", 0x20, 0).data(words);
  TempDir dir;
  std::vector<std::string> sources;
  std::vector<CodLine> lines = headerLines();
  std::string listing = firstHeader();
  for (std::size_t i = 0; i < c.size; ++i) {
    // At most 300 words are used here, so the 16-bit cast keeps every address whole.
    const auto address = static_cast<std::uint16_t>(i);
    code.line(addFile(object, sourceName(i)).index(), 1, address, 0, 0);
    addEof(object);
    writeFile(dir.file(sourceName(i)), "m\n");
    sources.push_back(sourceName(i));
    // Sources 256 and above get a listing row and a source-name entry but no line record.
    if (i < 256) lines.push_back({static_cast<std::uint8_t>(i), 0x80, 1, address});
    listing += row(hexText(address, 6), "3012", "MOVLW     0x12", "m", sourceName(i));
  }
  addEnd(object);
  writeFile(dir.file("app.out"), object.bytes());
  const SwitchRun run = kestorWithSwitches(dir.path(), c.switches);
  EXPECT_EQ(run.result.output, c.output);
  EXPECT_EQ(run.result.status, 0);
  // xt1110Cod is given every source name, 257 or 300 of them, since the source-name table keeps
  // them all.
  ExpectedCod expected = xt1110Cod(words, sources);
  // The expected line records are attached only when the run writes a listing, as in the spread
  // test.
  if (run.withListing) {
    expected.lines = {lines};
    EXPECT_EQ(maskedListing(readFile(dir.file("app.lst"))), listing);
  }
  EXPECT_EQ(testsupport::fileExists(dir.file("app.cod")), run.withCod);
  if (run.withCod) {
    EXPECT_EQ(checkCod(readFile(dir.file("app.cod")), expected), std::vector<std::string>{});
  }
}

std::vector<WarningCase> manySourcesCases() {
  std::vector<WarningCase> rows = {
      {"Exactly256", 256, {}, banner() + summary(0)},
      {"OneMore", 257, {}, banner() + leftOutWarning("1 source file") + summary(0)},
      {"ThreeHundred", 300, {}, banner() + leftOutWarning("44 source files") + summary(0)}};
  // switchRows is given the 300-source count and the same warning, and its rows follow the three
  // above.
  const std::vector<WarningCase> more = switchRows(300, leftOutWarning("44 source files"));
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Cases, KestorManySources, ::testing::ValuesIn(manySourcesCases()),
                         warningCaseTitle);

// The record keeps the low 16 bits of a code word's address and its
// directory gives the rest: a word beyond every directory gets no record,
// rather than one that names an address of the first 64 KB.
TEST(KestorCod, CodeWordBeyondEveryDirectoryGetsNoLineRecord) {
  ObjectBuilder object = linkedObject(kVelmo);
  auto& code = object.section(".code", 0x20, 0).data({0x12, 0x30});
  const std::uint32_t file = addFile(object, "main.asm").index();
  addEof(object);
  addEnd(object);
  // Word 0x8000 is byte 0x10000 (directory 1) and word 0x10001 is byte 0x20002 (directory 2). Only
  // directory 0 holds code, so neither word has a directory to carry its record.
  code.line(file, 1, 0, 0, 0).line(file, 2, 0x8000, 0, 0).line(file, 3, 0x10001, 0, 0);
  TempDir dir;
  writeFile(dir.file("app.out"), object.bytes());
  writeFile(dir.file("main.asm"), "a\nb\nc\n");
  const auto result = kestor(dir.path(), {"/p", "XT1110", "app.out"});
  EXPECT_EQ(result.output, banner() + summary(0));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(maskedListing(readFile(dir.file("app.lst"))),
            firstHeader() + row("000000", "3012", "MOVLW     0x12", "a", "main.asm") +
                row("008000", "", "", "b", "main.asm") + row("010001", "", "", "c", "main.asm"));
  EXPECT_EQ(checkCod(readFile(dir.file("app.cod")), oneWordCod({{0, 0x80, 1, 0}})),
            std::vector<std::string>{});
}

}  // namespace

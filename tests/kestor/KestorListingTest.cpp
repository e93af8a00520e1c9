// The listing of each core family compared whole (the creation-time line
// masked), with the line records of the COD file through the checker; then
// the listing's special lines: includes, .nolist/.list, missing sources,
// page breaks, long source lines, code words outside their section.
#include <gtest/gtest.h>

#include "KestorFixtures.h"
#include "LinkSetUp.h"

namespace {

using namespace kestor_test;
using testsupport::bytesOf;
using testsupport::ObjectBuilder;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string kMainSource =
    "; program start\n"
    " movlw 0x12\n"
    " goto 5\n"
    " dw bad, next\n"
    " end\n";

// Each family's words for source lines 2, 3 and 4 and their disassembly: a
// one-word instruction, a jump (two words on BRANT), an illegal word and the
// instruction after it.
struct FamilyCase {
  FamilyPart part;
  std::uint32_t base;  // section address in the object's units
  // lineWords[l] holds the words of source line l + 2, and lineTexts[l] the disassembly of each of
  // them, empty where a word shows no text.
  std::vector<std::vector<std::uint16_t>> lineWords;
  std::vector<std::vector<std::string>> lineTexts;
};

void PrintTo(const FamilyCase& c, std::ostream* out) { *out << c.part.family; }

class KestorFamilyListing : public ::testing::TestWithParam<FamilyCase> {};

// Builds the object, the expected listing and the expected COD line records together in one walk
// over the words, so all three agree on each word's address.
TEST_P(KestorFamilyListing, ListsEveryLineWithItsCodeAndRecordsTheLines) {
  const FamilyCase& c = GetParam();
  // Bytes per address unit: 2 for most families, 1 for BRANT.
  const std::uint32_t b = c.part.bytesPerUnit;
  ObjectBuilder object = linkedObject(c.part);
  std::vector<std::uint16_t> words;
  for (const auto& line : c.lineWords) words.insert(words.end(), line.begin(), line.end());
  auto& code = object.section(".code", 0x20, c.base).data(bytesOf(words));
  // A data section and the count symbol at 0x21, which reach the COD's symbol table but add no
  // listing lines.
  object.section(".udata", 0x80, 0x20).size(4);
  addFile(object, "main.asm");
  object.symbol("start", c.base, 1, 0, 2);
  object.symbol("count", 0x21, 2, 0, 3);
  addEof(object);
  addEnd(object);

  // Line entries refer to their source by the index of its .file symbol.
  const std::uint32_t fileIndex = object.indexOf(".file");
  std::vector<CodLine> lines = headerLines();
  lines.push_back({0, 0x90, 1, 0});
  std::string listing = firstHeader() + row("", "", "", "; program start", "main.asm");
  const std::vector<std::string> sources = {" movlw 0x12", " goto 5", " dw bad, next"};
  std::uint32_t address = c.base;
  std::size_t word = 0;
  // The first word of a line is recorded with 0x80 and shows the source text and file; further
  // words of the same line are recorded with 0 and leave the source columns blank.
  for (std::size_t l = 0; l < c.lineWords.size(); ++l) {
    for (std::size_t k = 0; k < c.lineWords[l].size(); ++k, ++word) {
      const std::uint16_t lnno = static_cast<std::uint16_t>(l + 2);
      code.line(fileIndex, lnno, address, 0, 0);
      lines.push_back({0, static_cast<std::uint8_t>(k == 0 ? 0x80 : 0), lnno,
                       static_cast<std::uint16_t>(address)});
      listing += row(hexText(address, 6), hexText(words[word], 4), c.lineTexts[l][k],
                     k == 0 ? sources[l] : "", k == 0 ? "main.asm" : "");
      // A word is 2 bytes, so the address advances by 1 on families with 2 bytes per unit and by 2
      // on BRANT: BRANT's five words from 0x20 sit at 0x20, 0x22, 0x24, 0x26 and 0x28.
      address += 2 / b;
    }
  }
  lines.push_back({0, 0x90, 5, 0});
  listing += row("", "", "", " end", "main.asm");

  TempDir dir;
  writeFile(dir.file("app.out"), object.bytes());
  writeFile(dir.file("main.asm"), kMainSource);
  const auto result = kestor(dir.path(), {"/p", c.part.part, "app.out"});
  EXPECT_EQ(result.output, banner() + summary(0));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(maskedListing(readFile(dir.file("app.lst"))), listing);

  ExpectedCod expected;
  expected.source = "app.cod";
  expected.processor = c.part.part;
  // The COD holds code by byte address, the base times the bytes per unit: VELMO's base 0x10 puts
  // its 8 bytes at 0x20 to 0x27.
  for (std::size_t i = 0; i < words.size() * 2; ++i) {
    expected.code[c.base * b + i] = bytesOf(words)[i];
  }
  expected.symbols = {{"start", 46, c.base}, {"count", 47, 0x21}};
  expected.sourceNames = {"main.asm"};
  expected.lines = {lines};
  // One inclusive map range over all code bytes: BRANT gives 0x20 to 0x29 for its five words.
  const std::uint32_t first = c.base * b, last = first + 2 * static_cast<std::uint32_t>(words.size()) - 1;
  expected.maps = {{{static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last)}}};
  EXPECT_EQ(checkCod(readFile(dir.file("app.cod")), expected), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Families, KestorFamilyListing,
    ::testing::Values(
        FamilyCase{kVelmo, 0x10, {{0x3012}, {0x2805}, {0x0001, 0x3013}},
                   {{"MOVLW     0x12"}, {"GOTO      0x5"}, {"??? Illegal Opcode", "MOVLW     0x13"}}},
        FamilyCase{kQuisp, 0x10, {{0xB012}, {0xC005}, {0x0006, 0xB013}},
                   {{"MOVLW     0x12"}, {"GOTO      0x5"}, {"??? Illegal Opcode", "MOVLW     0x13"}}},
        FamilyCase{kTarno, 0x10, {{0x0C12}, {0x0A05}, {0x0010, 0x0C13}},
                   {{"MOVLW     0x12"}, {"GOTO      0x5"}, {"??? Illegal Opcode", "MOVLW     0x13"}}},
        FamilyCase{kWelko, 0x10, {{0x3012}, {0x2805}, {0x0007, 0x3013}},
                   {{"MOVLW     0x12"}, {"GOTO      0x5"}, {"??? Illegal Opcode", "MOVLW     0x13"}}},
        // The two-word GOTO shows its text on its first word only.
        FamilyCase{kBrant, 0x20, {{0x0E55}, {0xEF10, 0xF002}, {0x0002, 0x0E56}},
                   {{"MOVLW     0x55"}, {"GOTO      0x420", ""}, {"??? Illegal Opcode", "MOVLW     0x56"}}}));

// A VELMO object whose one code section holds `words` at word address 0,
// with line entries (line, address) for the source "main.asm".
struct Velmo {
  // code is set by the constructor and used by lines() to add line entries to that section.
  ObjectBuilder object = linkedObject(kVelmo);
  testsupport::SectionBuilder* code = nullptr;

  explicit Velmo(const std::vector<std::uint16_t>& words) {
    code = &object.section(".code", 0x20, 0).data(bytesOf(words));
  }
  // Each entry is a source line number and the word address it gives code to.
  void lines(std::uint32_t fileIndex, const std::vector<std::pair<std::uint16_t, std::uint32_t>>& entries) {
    for (const auto& [lnno, address] : entries) code->line(fileIndex, lnno, address, 0, 0);
  }
};

// listing already has its time line masked; listing or cod stays empty when the run wrote no such
// file.
struct ListingRun {
  testsupport::RunResult result;
  std::string listing;
  std::string cod;
};

// Extra switches go between "/p XT1110" and the object name. The files are read here, within the
// TempDir's scope.
ListingRun runListing(const ObjectBuilder& object, const std::vector<std::pair<std::string, std::string>>& sources,
                      std::vector<std::string> extra = {}) {
  TempDir dir;
  writeFile(dir.file("app.out"), object.bytes());
  for (const auto& [name, text] : sources) writeFile(dir.file(name), text);
  std::vector<std::string> arguments = {"/p", "XT1110"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  arguments.push_back("app.out");
  ListingRun run;
  run.result = kestor(dir.path(), arguments);
  if (testsupport::fileExists(dir.file("app.lst"))) run.listing = maskedListing(readFile(dir.file("app.lst")));
  if (testsupport::fileExists(dir.file("app.cod"))) run.cod = readFile(dir.file("app.cod"));
  return run;
}

std::string noCode(const std::string& source, const std::string& file) { return row("", "", "", source, file); }

TEST(KestorListing, ListsAnIncludedFileAfterItsIncludingLine) {
  Velmo v({0x3012, 0x3034});
  const std::uint32_t mainIndex = addFile(v.object, "main.asm").index();
  const std::uint32_t incIndex = addFile(v.object, "defs.inc", 2).index();
  addEof(v.object);
  addEof(v.object);
  addEnd(v.object);
  v.lines(mainIndex, {{3, 0}});
  v.lines(incIndex, {{1, 1}});
  const ListingRun run = runListing(v.object, {{"main.asm", "a\n include defs.inc\nb\n"}, {"defs.inc", "x\ny\n"}});
  EXPECT_EQ(run.result.output, banner() + summary(0));
  EXPECT_EQ(run.listing, firstHeader() + noCode("a", "main.asm") + noCode(" include defs.inc", "main.asm") +
                             row("000001", "3034", "MOVLW     0x34", "x", "defs.inc") +
                             noCode("y", "defs.inc") +
                             row("000000", "3012", "MOVLW     0x12", "b", "main.asm"));
  ExpectedCod expected;
  expected.source = "app.cod";
  expected.processor = "XT1110";
  // Two words make four bytes and one map range, 0 to 3.
  expected.code = {{0, 0x12}, {1, 0x30}, {2, 0x34}, {3, 0x30}};
  expected.sourceNames = {"main.asm", "defs.inc"};
  std::vector<CodLine> lines = headerLines();
  for (const CodLine& l : std::vector<CodLine>{{0, 0x90, 1, 0}, {0, 0x90, 2, 0}, {1, 0x80, 1, 1},
                                               {1, 0x90, 2, 0}, {0, 0x80, 3, 0}}) {
    lines.push_back(l);
  }
  expected.lines = {lines};
  expected.maps = {{{0, 3}}};
  EXPECT_EQ(checkCod(run.cod, expected), std::vector<std::string>{});
}

TEST(KestorListing, NolistLeavesLinesOutOfTheListingAndTheLineRecords) {
  Velmo v({0x3012});
  const std::uint32_t mainIndex = addFile(v.object, "main.asm").index();
  v.object.symbol(".nolist", 2, -2, 0, 0);
  v.object.symbol(".list", 9, -2, 0, 0);  // another line: passed over
  v.object.symbol(".list", 4, -2, 0, 0);
  addEof(v.object);
  addEnd(v.object);
  v.lines(mainIndex, {{3, 0}});
  const ListingRun run = runListing(v.object, {{"main.asm", "l1\nl2\nl3\nl4\nl5\n"}});
  EXPECT_EQ(run.listing, firstHeader() + noCode("l1", "main.asm") + noCode("l4", "main.asm") +
                             noCode("l5", "main.asm"));
  EXPECT_EQ(checkCod(run.cod, oneWordCod({{0, 0x90, 1, 0}, {0, 0x90, 4, 0}, {0, 0x90, 5, 0}})),
            std::vector<std::string>{});
}

TEST(KestorListing, NolistInAnIncludedFileStaysInForceUntilAList) {
  Velmo v({0x3012});
  addFile(v.object, "main.asm");
  addFile(v.object, "defs.inc", 1);
  v.object.symbol(".nolist", 2, -2, 0, 0);
  addEof(v.object);
  v.object.symbol(".list", 3, -2, 0, 0);
  addEof(v.object);
  addEnd(v.object);
  const ListingRun run =
      runListing(v.object, {{"main.asm", "m1\nm2\nm3\n"}, {"defs.inc", "i1\ni2\ni3\n"}});
  EXPECT_EQ(run.listing, firstHeader() + noCode("m1", "main.asm") + noCode("i1", "defs.inc") +
                             noCode("m3", "main.asm"));
}

// Without /v the output is only the banner and summary. The listing is the same either way, and
// the warning, shown only under /v, is counted in the Warnings line.
TEST(KestorListing, MissingSourceIsLeftOutAndWarnedOnlyWhenVerbose) {
  Velmo v({0x3012});
  addFile(v.object, "gone.asm");
  addFile(v.object, "defs.inc", 1);
  addEof(v.object);
  addEof(v.object);
  addEnd(v.object);
  // The included file of a missing file is then listed as a file of its own.
  const std::string listing = firstHeader() + noCode("i1", "defs.inc");
  const ListingRun quiet = runListing(v.object, {{"defs.inc", "i1\n"}});
  EXPECT_EQ(quiet.result.output, banner() + summary(0));
  EXPECT_EQ(quiet.result.status, 0);
  EXPECT_EQ(quiet.listing, listing);
  const ListingRun verbose = runListing(v.object, {{"defs.inc", "i1\n"}}, {"/v"});
  EXPECT_EQ(verbose.result.output,
            banner() +
                "Warning - Could not open source file 'gone.asm'.\nThis file will not be present in the list file.\n" +
                verboseSummary(0, 1));
  EXPECT_EQ(verbose.result.status, 0);
  EXPECT_EQ(verbose.listing, listing);
}

// The last argument of addFile, 1 here, sets bit zero of the aux entry's flags; hidden.asm is
// present on disk yet left out.
TEST(KestorListing, SourcesWithFlagBitZeroAreNeverListed) {
  Velmo v({0x3012});
  addFile(v.object, "hidden.asm", 0, 1);
  addEof(v.object);
  addFile(v.object, "main.asm");
  addEof(v.object);
  addEnd(v.object);
  const ListingRun run = runListing(v.object, {{"hidden.asm", "h\n"}, {"main.asm", "m\n"}});
  EXPECT_EQ(run.listing, firstHeader() + noCode("m", "main.asm"));
}

// Page length n: a later-page header after every n-th body line.
struct PageCase {
  // The value as typed after /n, passed even when it is no number.
  std::string length;
  std::string listing;
};

class KestorPages : public ::testing::TestWithParam<PageCase> {};

// The body has four lines: a, b's two words as two rows, and c.
TEST_P(KestorPages, RepeatTheHeaderAfterEveryPage) {
  Velmo v({0x3012, 0x3013});
  const std::uint32_t mainIndex = addFile(v.object, "main.asm").index();
  addEof(v.object);
  addEnd(v.object);
  v.lines(mainIndex, {{2, 0}, {2, 1}});
  const ListingRun run = runListing(v.object, {{"main.asm", "a\nb\nc\n"}}, {"/n", GetParam().length});
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.listing, GetParam().listing);
}

const std::string kLineA = noCode("a", "main.asm");
const std::string kLineB1 = row("000000", "3012", "MOVLW     0x12", "b", "main.asm");
const std::string kLineB2 = row("000001", "3013", "MOVLW     0x13", "", "");
const std::string kLineC = noCode("c", "main.asm");

// "0" and "abc" give no page breaks. With 2, a header follows the 2nd and 4th body lines, so one
// ends the file, and -2 lists as 2 does. With 3, the header comes after the 3rd line only.
INSTANTIATE_TEST_SUITE_P(
    Lengths, KestorPages,
    ::testing::Values(
        PageCase{"0", firstHeader() + kLineA + kLineB1 + kLineB2 + kLineC},
        PageCase{"abc", firstHeader() + kLineA + kLineB1 + kLineB2 + kLineC},
        PageCase{"2", firstHeader() + kLineA + kLineB1 + laterHeader() + kLineB2 + kLineC + laterHeader()},
        PageCase{"-2", firstHeader() + kLineA + kLineB1 + laterHeader() + kLineB2 + kLineC + laterHeader()},
        PageCase{"3", firstHeader() + kLineA + kLineB1 + kLineB2 + laterHeader() + kLineC}));

TEST(KestorListing, PageHeadersAddEightLineRecordsEach) {
  Velmo v({0x3012});
  addFile(v.object, "main.asm");
  addEof(v.object);
  addEnd(v.object);
  const ListingRun run = runListing(v.object, {{"main.asm", "a\nb\n"}}, {"/n", "1"});
  std::vector<CodLine> lines;
  for (int line = 1; line <= 2; ++line) {
    lines.push_back({0, 0x90, static_cast<std::uint16_t>(line), 0});
    for (const CodLine& h : headerLines()) lines.push_back(h);
  }
  EXPECT_EQ(checkCod(run.cod, oneWordCod(lines)), std::vector<std::string>{});
}

TEST(KestorListing, SourceLineOverTheBufferIsListedAsTwoLines) {
  Velmo v({0x3012});
  const std::uint32_t mainIndex = addFile(v.object, "main.asm").index();
  addEof(v.object);
  addEnd(v.object);
  v.lines(mainIndex, {{2, 0}});
  const std::string longLine(1500, 'x');
  const ListingRun run = runListing(v.object, {{"main.asm", longLine + "\n movlw\n"}});
  // The rest of the long line counts as line 2 and shows line 2's code.
  EXPECT_EQ(run.listing, firstHeader() + noCode(std::string(1023, 'x'), "main.asm") +
                             row("000000", "3012", "MOVLW     0x12", std::string(477, 'x'), "main.asm") +
                             noCode(" movlw", "main.asm"));
}

// Lines ending in CR LF are listed without the CR.
TEST(KestorListing, CarriageReturnsOfSourceLinesAreNoPartOfTheText) {
  Velmo v({0x3012});
  addFile(v.object, "main.asm");
  addEof(v.object);
  addEnd(v.object);
  const ListingRun run = runListing(v.object, {{"main.asm", "a\r\nb\r\n"}});
  EXPECT_EQ(run.listing, firstHeader() + noCode("a", "main.asm") + noCode("b", "main.asm"));
}

TEST(KestorListing, CodeWordsOutsideTheirSectionShowNoValue) {
  ObjectBuilder object = linkedObject(kVelmo);
  auto& code = object.section(".code", 0x20, 0x10).data({0x12, 0x30, 0x34});  // one whole word
  const std::uint32_t mainIndex = addFile(object, "main.asm").index();
  addEof(object);
  addEnd(object);
  code.line(mainIndex, 1, 0x0F, 0, 0);        // before the section
  code.line(mainIndex, 1, 0x10, 0, 0);
  code.line(mainIndex, 1, 0x11, 0, 0);        // only one byte of it in the section
  code.line(mainIndex, 1, 0x80000000, 0, 0);  // far past the end
  const ListingRun run = runListing(object, {{"main.asm", "a\n"}});
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.listing, firstHeader() + row("00000f", "", "", "a", "main.asm") +
                             row("000010", "3012", "MOVLW     0x12", "", "") + row("000011", "", "", "", "") +
                             row("80000000", "", "", "", ""));
}

TEST(KestorListing, TwoWordInstructionAtTheSectionEndHasNoSecondWord) {
  ObjectBuilder object = linkedObject(kBrant);
  auto& code = object.section(".code", 0x20, 0).data({0x10, 0xEF});
  const std::uint32_t mainIndex = addFile(object, "main.asm").index();
  addEof(object);
  addEnd(object);
  code.line(mainIndex, 1, 0, 0, 0);
  TempDir dir;
  writeFile(dir.file("app.out"), object.bytes());
  writeFile(dir.file("main.asm"), " goto far\n");
  const auto result = kestor(dir.path(), {"/p", "XT4200", "app.out"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(maskedListing(readFile(dir.file("app.lst"))),
            firstHeader() + row("000000", "ef10", "GOTO      ???", " goto far", "main.asm"));
}

// A link with /s leaves no symbol table, or a table of one entry: the
// listing is the header alone.
class KestorShortSymbolTable : public ::testing::TestWithParam<int> {};

// Built with flags 0x0086; with parameter 1 the table holds just one .file entry, with no .eof or
// _end. main.asm is on disk yet is not listed.
TEST_P(KestorShortSymbolTable, ListsTheHeaderOnly) {
  ObjectBuilder object = linkedObject(kVelmo, 0x0086);
  object.section(".code", 0x20, 0).data({0x12, 0x30});
  if (GetParam() == 1) object.symbol(".file", 0, -2, 0, 103);
  const ListingRun run = runListing(object, {{"main.asm", "a\n"}});
  EXPECT_EQ(run.result.output, banner() + summary(0));
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.listing, firstHeader());
}

INSTANTIATE_TEST_SUITE_P(Entries, KestorShortSymbolTable, ::testing::Values(0, 1));

}  // namespace

namespace {

using namespace kestor_test;

// A line record numbers its line in 16 bits, and so do the object's line
// entries: lines past 65535 of a source are listed without code and get no
// line record, with one warning per source (a record of the line's low 16
// bits would tell that lines 1, 2, ... have no code).
std::string longSourceWarning(const std::string& count) {
  return "Warning - Cod file 'app.cod' has no line records for " + count +
         " of source file 'table.asm': its line records can number only lines 1 to 65535. "
         "The listing shows all lines.\n";
}

class KestorLongSource : public ::testing::TestWithParam<WarningCase> {};

TEST_P(KestorLongSource, LinesPast65535HaveNoLineRecord) {
  const WarningCase& c = GetParam();
  ObjectBuilder object = linkedObject(kVelmo);
  const std::vector<std::uint8_t> bytes = {0x12, 0x30, 0x34, 0x30, 0x56, 0x30};
  auto& code = object.section(".code", 0x20, 0).data(bytes);
  const std::uint32_t file = addFile(object, "table.asm").index();
  addEof(object);
  addEnd(object);
  code.line(file, 1, 0, 0, 0).line(file, 2, 1, 0, 0).line(file, 3, 2, 0, 0);
  std::string source;
  for (std::uint32_t line = 1; line <= c.size; ++line) source += "x" + std::to_string(line) + "\n";
  TempDir dir;
  writeFile(dir.file("app.out"), object.bytes());
  writeFile(dir.file("table.asm"), source);
  const SwitchRun run = kestorWithSwitches(dir.path(), c.switches);
  EXPECT_EQ(run.result.output, c.output);
  EXPECT_EQ(run.result.status, 0);

  std::string listing = firstHeader();
  std::vector<CodLine> lines = headerLines();
  const char* const texts[] = {"MOVLW     0x12", "MOVLW     0x34", "MOVLW     0x56"};
  const std::uint16_t words[] = {0x3012, 0x3034, 0x3056};
  for (std::uint32_t line = 1; line <= c.size; ++line) {
    const std::string text = "x" + std::to_string(line);
    if (line <= 3) {
      listing += row(hexText(line - 1, 6), hexText(words[line - 1], 4), texts[line - 1], text,
                     "table.asm");
      const auto address = static_cast<std::uint16_t>(line - 1);
      lines.push_back({0, 0x80, static_cast<std::uint16_t>(line), address});
      continue;
    }
    listing += row("", "", "", text, "table.asm");
    if (line <= 65535) lines.push_back({0, 0x90, static_cast<std::uint16_t>(line), 0});
  }
  // Under /d there is no listing to compare and under /i no COD file; run tells which applies.
  if (run.withListing) {
    EXPECT_EQ(maskedListing(readFile(dir.file("app.lst"))), listing);
  }
  EXPECT_EQ(testsupport::fileExists(dir.file("app.cod")), run.withCod);
  if (!run.withCod) return;
  ExpectedCod expected = xt1110Cod(bytes, {"table.asm"});
  // With /d no line records are set here, so the expectation keeps those of xt1110Cod.
  if (run.withListing) expected.lines = {lines};
  EXPECT_EQ(checkCod(readFile(dir.file("app.cod")), expected), std::vector<std::string>{});
}

// The count is the lines past 65535: a 65536-line source lacks 1 record and a 65600-line one lacks
// 65. The switch rows reuse the 65600-line source.
std::vector<WarningCase> longSourceCases() {
  std::vector<WarningCase> rows = {
      {"Longest", 65535, {}, banner() + summary(0)},
      {"OneLineMore", 65536, {}, banner() + longSourceWarning("1 line") + summary(0)},
      {"SixtyFiveMore", 65600, {}, banner() + longSourceWarning("65 lines") + summary(0)}};
  const std::vector<WarningCase> more = switchRows(65600, longSourceWarning("65 lines"));
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Cases, KestorLongSource, ::testing::ValuesIn(longSourceCases()),
                         warningCaseTitle);

// A long source listed twice (included at two lines) lacks the records of
// the same 2 lines each time: the warning names it once and counts them
// once. Two long sources get a warning each.
TEST(KestorLongSource, WarnsOncePerSourceWithTheLinesItLacks) {
  ObjectBuilder object = linkedObject(kVelmo);
  object.section(".code", 0x20, 0).data({0x12, 0x30});
  addFile(object, "main.asm");
  addFile(object, "table.asm", 1);
  addEof(object);
  addFile(object, "table.asm", 2);
  addEof(object);
  addFile(object, "other.asm", 3);
  addEof(object);
  addEof(object);
  addEnd(object);
  auto lines = [](std::uint32_t count) {
    std::string text;
    for (std::uint32_t line = 1; line <= count; ++line) text += "y\n";
    return text;
  };
  TempDir dir;
  writeFile(dir.file("app.out"), object.bytes());
  writeFile(dir.file("main.asm"), "a\nb\nc\n");
  writeFile(dir.file("table.asm"), lines(65537));
  writeFile(dir.file("other.asm"), lines(65538));
  const auto result = kestor(dir.path(), {"/p", "XT1110", "app.out"});
  EXPECT_EQ(result.output,
            banner() + longSourceWarning("2 lines") +
                "Warning - Cod file 'app.cod' has no line records for 3 lines of source file "
                "'other.asm': its line records can number only lines 1 to 65535. The listing "
                "shows all lines.\n" +
                summary(0));
  EXPECT_EQ(result.status, 0);
}

}  // namespace

namespace {

using namespace kestor_test;

// A source that is no plain file (a device that never ends), or the listing
// itself (which grows while it is read), is left out as a source that cannot
// be opened.
class KestorEndlessSource : public ::testing::TestWithParam<std::string> {};

// Under /v the source that was left out is warned of and counted, and main.asm is still listed as
// usual.
TEST_P(KestorEndlessSource, IsLeftOut) {
  ObjectBuilder object = linkedObject(kVelmo);
  object.section(".code", 0x20, 0).data({0x12, 0x30});
  addFile(object, GetParam());
  addEof(object);
  addFile(object, "main.asm");
  addEof(object);
  addEnd(object);
  TempDir dir;
  writeFile(dir.file("app.out"), object.bytes());
  writeFile(dir.file("main.asm"), "m\n");
  const auto result = kestor(dir.path(), {"/v", "/p", "XT1110", "app.out"});
  EXPECT_EQ(result.output, banner() + "Warning - Could not open source file '" + GetParam() +
                               "'.\nThis file will not be present in the list file.\n" +
                               verboseSummary(0, 1));
  EXPECT_EQ(maskedListing(readFile(dir.file("app.lst"))), firstHeader() + row("", "", "", "m", "main.asm"));
}

// "./app.lst" names the listing being written by another spelling and is still left out.
INSTANTIATE_TEST_SUITE_P(Names, KestorEndlessSource, ::testing::Values("/dev/zero", "app.lst", "./app.lst"));

}  // namespace

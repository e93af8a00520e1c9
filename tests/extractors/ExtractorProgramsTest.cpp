// The three extractors run as a user runs them: the debug-data file byte for
// byte, standard output and exit status exactly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ExtractorTestSupport.h"
#include "TestSupport.h"

namespace {

using extracttest::at;
using extracttest::fixture;
using extracttest::runExtractor;
using testsupport::runProgram;
using testsupport::TempDir;

// One shipped list file converted by one program. The expected standard output and exit status are
// given here, and the debug-data file must equal the stem's .SDI fixture byte for byte.
struct FixtureCase {
  const char* program;
  const char* stem;            // of the .LST and .SDI fixtures
  std::string output;          // standard output
  int status;
  // nullptr means the converted lines run to the end of the file, so the whole fixture is kept
  // when the final newline is dropped.
  const char* firstUnwritten;  // the text of the first line after the last written one
};

const std::vector<FixtureCase>& fixtureCases() {
  // Built once and shared by four tests. The dremolt fixture holds one error line, so DREMOLT
  // echoes it with the line before it and exits with 1. dremolt_v2 needs no stop line.
  static const std::vector<FixtureCase> cases = {
      {"TORLEX", "torlex", "Processed 18 lines.\n", 0, "RESOURCE USE INFORMATION\n"},
      {"DREMOLT", "dremolt",
       "0006   0186           00010         clrf    6\n"
       "Error[113]  : Symbol not previously defined (xyz)\n"
       "Processed 19 lines, 1 errors encountered.\n",
       1, "SYMBOL TABLE\n"},
      {"DREMOLT", "dremolt_v2",
       "Assuming QORSK v2.xx list file.\nAssuming QORSK v2.xx list file.\n"
       "Processed 6 lines, no errors encountered\n",
       0, nullptr},
      {"holvrank", "holvrank", "Processed 12 lines.\n", 0, "  abc  not a line number"},
  };
  return cases;
}

// The run gave the standard output, exit status and debug-data file of the
// fixture's conversion.
void expectFixtureResult(const FixtureCase& c, const extracttest::ExtractorRun& run, const std::string& what) {
  // The stem and the variant name tell which loop pass failed.
  EXPECT_EQ(run.status, c.status) << c.stem << " " << what;
  EXPECT_EQ(run.output, c.output) << c.stem << " " << what;
  EXPECT_EQ(run.sdi, fixture(std::string(c.stem) + ".SDI")) << c.stem << " " << what;
}

TEST(ExtractorPrograms, FixturesByteForByte) {
  for (const FixtureCase& c : fixtureCases()) {
    const std::string list = fixture(std::string(c.stem) + ".LST");
    // 'prog', 'prog.asm' and 'prog.lst' all name prog.LST.
    for (const char* argument : {"prog", "prog.asm", "prog.lst", "prog.LST"}) {
      expectFixtureResult(c, runExtractor(c.program, "prog.LST", list, {argument}, "prog.SDI"), argument);
    }
  }
}

TEST(ExtractorPrograms, ListFileExtensionInAnotherCase) {
  for (const FixtureCase& c : fixtureCases()) {
    // Only the file on disk varies in case. The argument "prog.asm" still finds it, and the output
    // keeps the upper-case name prog.SDI.
    for (const char* listName : {"prog.lst", "prog.Lst"}) {
      expectFixtureResult(
          c, runExtractor(c.program, listName, fixture(std::string(c.stem) + ".LST"), {"prog.asm"}, "prog.SDI"),
          listName);
    }
  }
}

TEST(ExtractorPrograms, CrLfLinesReadAsLfLines) {
  for (const FixtureCase& c : fixtureCases()) {
    // The output must match the LF fixture exactly, so each CR is dropped before a line is
    // converted and never reaches a record or the line count.
    const std::string list = extracttest::withCrLf(fixture(std::string(c.stem) + ".LST"));
    expectFixtureResult(c, runExtractor(c.program, "prog.LST", list, {"prog"}, "prog.SDI"), "CR LF");
  }
}

TEST(ExtractorPrograms, LastLineWithoutNewlineIsConverted) {
  for (const FixtureCase& c : fixtureCases()) {
    std::string list = fixture(std::string(c.stem) + ".LST");
    // For torlex this finds "\nRESOURCE USE INFORMATION\n" and keeps everything through the
    // newline before it. The stop line and all that follows go, yet the line count and the .SDI
    // stay those of the full fixture.
    if (c.firstUnwritten) list.resize(list.find(std::string("\n") + c.firstUnwritten) + 1);
    ASSERT_EQ(list.back(), '\n');
    // The last line is then the last written one, with no newline after it, and it must still be
    // converted.
    list.pop_back();
    expectFixtureResult(c, runExtractor(c.program, "prog.LST", list, {"prog"}, "prog.SDI"), "no final newline");
  }
}

TEST(ExtractorPrograms, StopLinesEndTheConversion) {
  // The four header lines and "  first" make 5 counted lines. The stop line and "later" are not
  // counted, and only "  first" is written, with empty address, code and label fields.
  auto torlex = runExtractor("TORLEX", "p.LST", "1\n2\n3\n4\n  first\nRESOURCE USE INFORMATION\n  later\n", {"p"},
                             "p.SDI");
  EXPECT_EQ(torlex.output, "Processed 5 lines.\n");
  EXPECT_EQ(torlex.sdi, ",,,  first\n");
  // DREMOLT counts nothing once SYMBOL TABLE is seen, not even the well-formed code line after it,
  // and still exits with 0.
  auto dremolt = runExtractor("DREMOLT", "p.LST",
                              "SYMBOL TABLE\n" + at({{0, "0000"}, {7, "2805"}, {22, "00001"}, {28, "x"}}) + "\n",
                              {"p"}, "p.SDI");
  EXPECT_EQ(dremolt.output, "Processed 0 lines, no errors encountered\n");
  EXPECT_EQ(dremolt.status, 0);
  EXPECT_EQ(dremolt.sdi, "");
  // holvrank stops at the twenty dashes before the line that would be written, but still creates
  // an empty debug-data file.
  auto holvrank = runExtractor("holvrank", "p.LST",
                               std::string(20, '-') + "\n" + at({{2, "1"}, {6, "0000"}, {11, "00"}, {31, " x"}}) + "\n",
                               {"p"}, "p.SDI");
  EXPECT_EQ(holvrank.output, "Processed 0 lines.\n");
  EXPECT_TRUE(holvrank.sdiWritten);
  EXPECT_EQ(holvrank.sdi, "");
}

TEST(ExtractorPrograms, EmptyListFile) {
  const struct {
    const char* program;
    const char* output;
  } cases[] = {
      {"TORLEX", "Processed 0 lines.\n"},
      {"DREMOLT", "Processed 0 lines, no errors encountered\n"},
      {"holvrank", "Processed 0 lines.\n"},
  };
  // An empty list file still gives the summary line, status 0 and an empty but existing .SDI.
  for (const auto& c : cases) {
    auto run = runExtractor(c.program, "e.LST", "", {"e"}, "e.SDI");
    EXPECT_EQ(run.status, 0) << c.program;
    EXPECT_EQ(run.output, c.output) << c.program;
    EXPECT_TRUE(run.sdiWritten) << c.program;
    EXPECT_EQ(run.sdi, "") << c.program;
  }
}

struct UsageCase {
  const char* program;
  std::vector<std::string> arguments;
  const char* output;
};

TEST(ExtractorPrograms, UsageLines) {
  // A missing argument, and for TORLEX a second one, prints the usage text and exits with 1. The
  // holvrank text has no final newline.
  const UsageCase cases[] = {
      {"TORLEX", {}, "Usage: TORLEX <lstfile>\n"},
      {"TORLEX", {"prog", "more"}, "Usage: TORLEX <lstfile>\n"},
      {"DREMOLT", {}, "Use QORSKWIN <list_file_name>\n"},
      {"holvrank", {}, "Usage: holvrank <filename>"},
  };
  for (const UsageCase& c : cases) {
    TempDir dir;
    // A valid prog.LST is present, so the absent prog.SDI shows that the usage error stops the
    // program before any conversion.
    testsupport::writeFile(dir.file("prog.LST"), fixture("torlex.LST"));
    auto run = runProgram(testsupport::programPath(c.program), c.arguments, dir.path());
    EXPECT_EQ(run.status, 1) << c.program;
    EXPECT_EQ(run.output, c.output) << c.program;
    EXPECT_FALSE(testsupport::fileExists(dir.file("prog.SDI"))) << c.program;
  }
}

TEST(ExtractorPrograms, FurtherArgumentsOfHolvrankAreIgnored) {
  // holvrank reads only its first argument. The option-like and extra words change neither the
  // output nor the file.
  auto run = runExtractor("holvrank", "prog.LST", fixture("holvrank.LST"), {"prog", "/x", "other"}, "prog.SDI");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "Processed 12 lines.\n");
  EXPECT_EQ(run.sdi, fixture("holvrank.SDI"));
}

struct FailureCase {
  const char* program;
  const char* missingInput;   // output for a list file that does not open
  const char* outputFailure;  // output when prog.SDI cannot be created
  const char* writeFailure;   // output when writing prog.SDI fails
  const char* readFailure;    // output when reading prog.LST fails
};

// The order is TORLEX, DREMOLT, holvrank. WriteFailureIsReported pairs entries by index with its
// stems array, so that order must hold.
const FailureCase kFailures[] = {
    {"TORLEX", "Cannot open prog.LST\n", "Cannot open prog.SDI\n", "Cannot write prog.SDI\n",
     "Cannot read prog.LST\n"},
    {"DREMOLT", "Cannot open prog.LST\n", "Cannot open prog.SDI\n", "Cannot write prog.SDI\n",
     "Cannot read prog.LST\n"},
    {"holvrank", "List file 'prog.LST' not found\nSkipping list file processing\n", "Cannot open 'prog.SDI'\n",
     "Cannot write 'prog.SDI'\n", "Cannot read 'prog.LST'\n"},
};

TEST(ExtractorPrograms, ListFileThatDoesNotOpen) {
  for (const FailureCase& c : kFailures) {
    TempDir dir;
    // The argument "prog.asm" is reported as prog.LST, so the name is forced before the open is
    // tried.
    auto run = runProgram(testsupport::programPath(c.program), {"prog.asm"}, dir.path());
    EXPECT_EQ(run.status, 1) << c.program;
    EXPECT_EQ(run.output, c.missingInput) << c.program;
    EXPECT_FALSE(testsupport::fileExists(dir.file("prog.SDI"))) << c.program;

    // A directory named prog.LST exists but cannot be read as a list file, and it must give the
    // same message as a missing file.
    std::filesystem::create_directory(dir.file("prog.LST"));
    run = runProgram(testsupport::programPath(c.program), {"prog"}, dir.path());
    EXPECT_EQ(run.status, 1) << c.program;
    EXPECT_EQ(run.output, c.missingInput) << c.program;
    EXPECT_FALSE(testsupport::fileExists(dir.file("prog.SDI"))) << c.program;
  }
}

TEST(ExtractorPrograms, DebugDataFileThatCannotBeCreated) {
  for (const FailureCase& c : kFailures) {
    TempDir dir;
    // The list file is empty so that no reading or conversion comes before the failed creation of
    // the output.
    testsupport::writeFile(dir.file("prog.LST"), "");
    std::filesystem::create_directory(dir.file("prog.SDI"));
    auto run = runProgram(testsupport::programPath(c.program), {"prog"}, dir.path());
    EXPECT_EQ(run.status, 1) << c.program;
    EXPECT_EQ(run.output, c.outputFailure) << c.program;
  }
}

TEST(ExtractorPrograms, WriteFailureIsReported) {
  const char* stems[] = {"torlex", "dremolt", "holvrank"};
  // 3 is the number of entries in kFailures and stems.
  for (std::size_t i = 0; i < 3; ++i) {
    const FailureCase& c = kFailures[i];
    TempDir dir;
    testsupport::writeFile(dir.file("prog.LST"), fixture(std::string(stems[i]) + ".LST"));
    // On Linux /dev/full opens, but every write to it fails with ENOSPC, so prog.SDI is created
    // and then cannot be written.
    std::filesystem::create_symlink("/dev/full", dir.file("prog.SDI"));
    auto run = runProgram(testsupport::programPath(c.program), {"prog"}, dir.path());
    EXPECT_EQ(run.status, 1) << c.program;
    // DREMOLT has reported the error lines it met before the write failed.
    std::string expected = c.writeFailure;
    if (std::string(c.program) == "DREMOLT") {
      expected = "0006   0186           00010         clrf    6\n"
                 "Error[113]  : Symbol not previously defined (xyz)\n" + expected;
    }
    EXPECT_EQ(run.output, expected) << c.program;
    // No partial file stays behind (here the link to the full device goes).
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("prog.SDI"))) << c.program;
  }
}

TEST(ExtractorPrograms, ReadFailureIsReported) {
  // Reading a process's own memory from offset 0 fails with an I/O error.
  for (const FailureCase& c : kFailures) {
    TempDir dir;
    // Opening the link succeeds. The self in the path resolves to the extractor's own process,
    // whose first read then fails.
    std::filesystem::create_symlink("/proc/self/mem", dir.file("prog.LST"));
    auto run = runProgram(testsupport::programPath(c.program), {"prog"}, dir.path());
    EXPECT_EQ(run.status, 1) << c.program;
    EXPECT_EQ(run.output, c.readFailure) << c.program;
    EXPECT_FALSE(testsupport::fileExists(dir.file("prog.SDI"))) << c.program;
  }
}

TEST(ExtractorPrograms, FileNamesOfAnyLength) {
  for (const FixtureCase& c : fixtureCases()) {
    TempDir dir;
    std::string relative;
    for (char part : {'a', 'b', 'c'}) {
      relative += std::string(200, part) + ".d/";
      std::filesystem::create_directory(dir.file(relative));
    }
    relative += std::string(200, 'n');
    ASSERT_GT(relative.size(), 800u);
    testsupport::writeFile(dir.file(relative + ".LST"), fixture(std::string(c.stem) + ".LST"));
    auto run = runProgram(testsupport::programPath(c.program), {relative + ".asm"}, dir.path());
    EXPECT_EQ(run.status, c.status) << c.stem;
    EXPECT_EQ(run.output, c.output) << c.stem;
    EXPECT_EQ(testsupport::readFile(dir.file(relative + ".SDI")), fixture(std::string(c.stem) + ".SDI")) << c.stem;

    // No file "…x.LST" exists, and the error message must hold the full long name with its forced
    // extension.
    run = runProgram(testsupport::programPath(c.program), {relative + "x"}, dir.path());
    EXPECT_EQ(run.status, 1) << c.stem;
    EXPECT_NE(run.output.find(relative + "x.LST"), std::string::npos) << c.stem;
  }
}

TEST(ExtractorPrograms, DremoltOptionsAndStatus) {
  const std::string macro = at({{0, "0005"}, {7, "1283"}, {26, "M"}, {36, "bsf 3,5"}}) + "\n";
  // Options are taken after the list-file name. Both the "/" and "-" forms and both letter cases
  // apply. In the record, ">" goes after the source's eight leading blanks and "<" goes at its
  // end. The unknown word "ignored" changes nothing.
  auto run = runExtractor("DREMOLT", "m.LST", macro, {"m", "/mp=>", "-MS=<", "ignored"}, "m.SDI");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "Processed 1 lines, no errors encountered\n");
  EXPECT_EQ(run.sdi, "00000005,1283,,        >bsf 3,5<\n");

  // An option in the first place is the list-file name.
  run = runExtractor("DREMOLT", "m.LST", macro, {"-MP=x", "m"}, "m.SDI");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "Cannot open -MP=x.LST\n");
  // The failed open leaves no debug-data file.
  EXPECT_FALSE(run.sdiWritten);

  const std::string errors = "1\n2\nError[1] a\nError[2] b\n";
  // Each line starting "Error[" counts as an error and sets status 1. Each one is echoed after the
  // line before it, so "Error[1] a" appears twice. No line is a code line, so the .SDI is empty.
  run = runExtractor("DREMOLT", "e.LST", errors, {"e"}, "e.SDI");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "2\nError[1] a\nError[1] a\nError[2] b\nProcessed 4 lines, 2 errors encountered.\n");
  EXPECT_EQ(run.sdi, "");
}

// A list address that cannot be written as it is listed (doubled, for TORLEX)
// leaves its line out; the lines around it and the summary stay as they are.
TEST(ExtractorPrograms, AddressesThatDoNotFitTheirFieldAreNotWritten) {
  const struct {
    const char* program;
    std::string list;
    const char* output;
    const char* sdi;
  } cases[] = {
      {"TORLEX",
       "h1\nh2\nh3\nh4\n" + at({{0, "0010"}, {5, "2805"}, {17, "nop"}}) + "\n" +
           at({{0, "80000010"}, {9, "2805"}, {17, "nop"}}) + "\n" + at({{0, "0FFFFFFFF"}, {10, "2805"}, {17, "nop"}}) +
           "\n" + at({{0, "100000010"}, {10, "2805"}, {17, "nop"}}) + "\n" +
           at({{0, "7FFFFFFF"}, {9, "2806"}, {17, "nop"}}) + "\n",
       "Processed 9 lines.\n", "000020,2805,nop,nop\nFFFFFFFE,2806,nop,nop\n"},
      {"DREMOLT",
       at({{0, "0005"}, {7, "2805"}, {22, "00001"}, {28, "  nop"}}) + "\n" +
           at({{0, "123456789"}, {22, "00002"}, {28, "  nop"}}) + "\n" +
           at({{0, "FFFFFFFF"}, {22, "00003"}, {28, "  nop"}}) + "\n",
       "Processed 3 lines, no errors encountered\n", "00000005,2805,,  nop\nFFFFFFFF,F,,  nop\n"},
      {"holvrank",
       at({{2, "1"}, {6, "FFFF"}, {11, "EA"}, {31, " nop"}}) + "\n" + at({{2, "2"}, {6, "10000"}, {31, " nop"}}) +
           "\n" + at({{2, "3"}, {6, "100000010"}, {31, " nop"}}) + "\n" +
           at({{2, "4"}, {6, "0010"}, {11, "00"}, {31, " nop"}}) + "\n",
       "Processed 2 lines.\n", "FFFF,EA,nop, nop\n0010,00,nop, nop\n"},
  };
  for (const auto& c : cases) {
    auto run = runExtractor(c.program, "a.LST", c.list, {"a"}, "a.SDI");
    EXPECT_EQ(run.status, 0) << c.program;
    EXPECT_EQ(run.output, c.output) << c.program;
    EXPECT_EQ(run.sdi, c.sdi) << c.program;
  }
}

// Bad input never crashes: every program ends normally with nothing on
// standard error (the sanitizers would write there).
void expectCleanRun(const std::string& program, const std::string& list, const std::string& what) {
  TempDir dir;
  testsupport::writeFile(dir.file("bad.LST"), list);
  auto run = runProgram(testsupport::programPath(program), {"bad"}, dir.path());
  EXPECT_TRUE(run.status == 0 || (program == "DREMOLT" && run.status == 1)) << program << " " << what;
  EXPECT_EQ(run.errors, "") << program << " " << what;
  EXPECT_NE(run.output.find("Processed "), std::string::npos) << program << " " << what;
}

TEST(ExtractorPrograms, BadInputNeverCrashes) {
  std::string binary;
  for (int round = 0; round < 64; ++round) {
    // 37 is odd, so each 256-byte round holds every byte value once, in an order shifted by the
    // round number.
    for (int byte = 0; byte < 256; ++byte) binary += static_cast<char>((byte * 37 + round * 11) & 0xFF);
  }
  std::string shortColumns;
  // Lines of every length from 0 to 39 end before, at or after each fixed column the converters
  // read. The "Error[1" lines take DREMOLT's error path.
  for (std::size_t length = 0; length < 40; ++length) {
    shortColumns += std::string(length, '1') + "\n" + std::string(length, 'E') + "\n" +
                    std::string(length, ' ') + "\n" + std::string(length, '\t') + "\n";
    shortColumns += "Error[1" + std::string(length, ' ') + "\n";
  }
  const std::vector<std::pair<std::string, std::string>> inputs = {
      {"binary", binary},
      {"line of 100000 characters", std::string(100000, '7') + "\n"},
      {"line of 100000 tabs", std::string(100000, '\t')},
      {"lines full of tabs", std::string(5000, '\t') + "\n" + "0\t1\t\t\t\t\t\t\tx\n"},
      {"short columns", shortColumns},
      {"NUL bytes", std::string(5000, '\0') + "\n0000" + std::string(30, '\0') + "\n"},
  };
  for (const char* program : {"TORLEX", "DREMOLT", "holvrank"}) {
    for (const auto& [what, list] : inputs) expectCleanRun(program, list, what);
  }
}

TEST(ExtractorPrograms, LongLinesComeBackInPieces) {
  // One physical line of 100000 characters: the first 4094 are one list line,
  // the rest follow as further lines.
  auto torlex = runExtractor("TORLEX", "l.LST",
                             "h1\nh2\nh3\nh4\n" + at({{0, "0001"}, {5, "0000"}, {17, std::string(99983, 'A')}}) + "\n",
                             {"l"}, "l.SDI");
  EXPECT_EQ(torlex.output, "Processed 29 lines.\n");
  // Only the first piece is written. Its label is cut to 127 characters and its source runs from
  // column 17 to the piece's end.
  EXPECT_EQ(torlex.sdi, "000002,0000," + std::string(127, 'A') + "," + std::string(4094 - 17, 'A') + "\n");

  auto dremolt = runExtractor(
      "DREMOLT", "l.LST", at({{0, "0000"}, {7, "2805"}, {22, "00004"}, {28, std::string(99972, 'S')}}) + "\n",
      {"l"}, "l.SDI");
  // DREMOLT counts 1 + 24 = 25 lines, with the label cut to 99 characters and the source taken
  // from column 28.
  EXPECT_EQ(dremolt.output, "Processed 25 lines, no errors encountered\n");
  EXPECT_EQ(dremolt.sdi, "00000000,2805," + std::string(99, 'S') + "," + std::string(4094 - 28, 'S') + "\n");

  auto holvrank = runExtractor(
      "holvrank", "l.LST", at({{2, "1"}, {6, "0000"}, {11, "8E0C"}, {32, std::string(99968, 'L')}}) + "\n", {"l"},
      "l.SDI");
  // holvrank counts written lines only. Just the first piece is written, so the count is 1 and the
  // pieces that follow are skipped.
  EXPECT_EQ(holvrank.output, "Processed 1 lines.\n");
  EXPECT_EQ(holvrank.sdi, "0000,8E 0C," + std::string(99, 'L') + ", " + std::string(4094 - 32, 'L') + "\n");
}

}  // namespace

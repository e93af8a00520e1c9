// The hex converter's command line as a user types it: options and their
// values, the usage and option messages, quiet and verbose runs, the exit
// status.
#include <gtest/gtest.h>

#include <filesystem>

#include "PaludeFixtures.h"

namespace {

using namespace palude_test;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// The whole output is compared exactly, so any change to this text, including the trailing space
// after the format list, breaks every case that expects it.
const std::string kUsage =
    "Usage: palude [/a <hexformat>] [/r 0xBBBB-0xEEEE]... [/q] <coffFile>\n"
    "   where, <hexformat> is {INHX32, INHX8S, INHX8M} \n"
    "          0xBBBB is the beginning program memory address of a range to include\n"
    "          0xEEEE is the ending program memory address of a range to include\n"
    "   If no /r option is present, all rom sections will be included.\n"
    "\n";
const std::string kRangeMessage = "/r requires 0xBBBB-0xEEEE where 0xEEEE >= 0xBBBB\n";
const std::string kFormatMessage = "/a switch requires {INHX32, INHX8S, INHX8M}\n";

// Each case gives the arguments and the text expected after the banner. quiet marks runs where the
// banner is missing too.
struct ArgumentCase {
  std::vector<std::string> arguments;
  std::string output;  // after the banner unless quiet
  bool quiet = false;
};

// Prints the case as the command line a user would type, which gtest uses to name a failing case.
void PrintTo(const ArgumentCase& c, std::ostream* out) {
  std::string text;
  for (const auto& a : c.arguments) text += (text.empty() ? "" : " ") + a;
  *out << "palude " << text;
}

class PaludeArguments : public ::testing::TestWithParam<ArgumentCase> {};

// Every case must exit with status 1, print nothing on standard error and leave app.out as the
// only file, so no hex file is written.
TEST_P(PaludeArguments, PrintTheirMessageAndWriteNothing) {
  TempDir dir;
  writeFile(dir.file("app.out"), twoByteObject());
  const auto result = palude(dir.path(), GetParam().arguments);
  EXPECT_EQ(result.output, (GetParam().quiet ? "" : banner()) + GetParam().output);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"app.out"});
}

// No arguments, /v, a missing value or a second object name give the usage text. A reversed range,
// a missing end, a double dash or an empty value give the range message, and the decimal case 5-4
// shows decimal values are read the same way. Format names must match exactly: lower case, an
// unknown name or a trailing space give the format message. /q or -q silences the message as well
// as the banner, even when it comes after the faulty option.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaludeArguments,
    ::testing::Values(
        ArgumentCase{{}, kUsage}, ArgumentCase{{"/q"}, "", true}, ArgumentCase{{"-Q"}, "", true},
        ArgumentCase{{"/v"}, kUsage}, ArgumentCase{{"/r"}, kUsage},
        ArgumentCase{{"app.out", "/r"}, kUsage}, ArgumentCase{{"app.out", "-R"}, kUsage},
        ArgumentCase{{"app.out", "b.out"}, kUsage}, ArgumentCase{{"app.out", "/x"}, kUsage},
        ArgumentCase{{"/r", "0x200-0x1FF", "app.out"}, kRangeMessage},
        ArgumentCase{{"/r", "0x200", "app.out"}, kRangeMessage},
        ArgumentCase{{"/r", "0x10--0x20", "app.out"}, kRangeMessage},
        ArgumentCase{{"/r", "", "app.out"}, kRangeMessage},
        ArgumentCase{{"/r", "5-4", "app.out"}, kRangeMessage},
        ArgumentCase{{"app.out", "/a"}, kFormatMessage},
        ArgumentCase{{"/a", "", "app.out"}, kFormatMessage},
        ArgumentCase{{"/a", "inhx8m", "app.out"}, kFormatMessage},
        ArgumentCase{{"/a", "INHX16", "app.out"}, kFormatMessage},
        ArgumentCase{{"/a", "INHX32 ", "app.out"}, kFormatMessage},
        ArgumentCase{{"/q", "/r"}, "", true}, ArgumentCase{{"/q", "/a", "x", "app.out"}, "", true},
        ArgumentCase{{"app.out", "/r", "1-0", "-q"}, "", true}));

// Spellings that mean the same: each run writes the same hex file as the
// reference arguments.
struct SameMeaningCase {
  // The object name is appended to both lists, so a case gives only the options.
  std::vector<std::string> arguments;
  std::vector<std::string> reference;
};

void PrintTo(const SameMeaningCase& c, std::ostream* out) {
  for (const auto& a : c.arguments) *out << a << " ";
}

class PaludeSameMeaning : public ::testing::TestWithParam<SameMeaningCase> {};

// The reference run goes first and its hex file is removed, so the later readFile only succeeds if
// the second run writes the file again.
TEST_P(PaludeSameMeaning, WritesTheSameFile) {
  TempDir dir;
  auto object = linkedObject(14);
  addCode(object, ".code", 0, counting(0x300));
  writeFile(dir.file("app.out"), object.bytes());
  std::vector<std::string> reference = GetParam().reference;
  reference.push_back("app.out");
  const auto expected = palude(dir.path(), reference);
  ASSERT_EQ(expected.status, 0) << expected.output;
  const std::string expectedHex = readFile(dir.file("app.hex"));
  std::filesystem::remove(dir.file("app.hex"));
  std::vector<std::string> arguments = GetParam().arguments;
  arguments.push_back("app.out");
  const auto result = palude(dir.path(), arguments);
  EXPECT_EQ(result.output, banner() + summary(0));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("app.hex")), expectedHex);
}

// Option letters work in either case and with / or -, ranges accept decimal, the 0X prefix and
// lower-case hex digits, a trailing dash is ignored, and a missing start means 0. The last /a
// wins, and the empty references show INHX32 is the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaludeSameMeaning,
    ::testing::Values(SameMeaningCase{{"/R", "0x100-0x1FF"}, {"/r", "0x100-0x1FF"}},
                      SameMeaningCase{{"-r", "0x100-0x1FF"}, {"/r", "0x100-0x1FF"}},
                      SameMeaningCase{{"/r", "256-511"}, {"/r", "0x100-0x1FF"}},
                      SameMeaningCase{{"/r", "0X100-0x1ff"}, {"/r", "0x100-0x1FF"}},
                      SameMeaningCase{{"/r", "0x10-0x20-"}, {"/r", "0x10-0x20"}},
                      SameMeaningCase{{"/r", "-0x20"}, {"/r", "0-0x20"}},
                      SameMeaningCase{{"/A", "INHX8M"}, {"/a", "INHX8M"}},
                      SameMeaningCase{{"-a", "INHX8M"}, {"/a", "INHX8M"}},
                      SameMeaningCase{{"/a", "INHX8M", "/a", "INHX32"}, {}},
                      SameMeaningCase{{"/a", "INHX32"}, {}}));

TEST(PaludeCommandLine, QuietRunPrintsNothing) {
  TempDir dir;
  writeFile(dir.file("app.out"), twoByteObject());
  const auto result = palude(dir.path(), {"/q", "app.out"});
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(testsupport::fileExists(dir.file("app.hex")));
}

// -V adds a warnings count to the summary the default run prints.
TEST(PaludeCommandLine, VerboseSummaryCountsWarnings) {
  TempDir dir;
  writeFile(dir.file("app.out"), twoByteObject());
  const auto result = palude(dir.path(), {"-V", "app.out"});
  EXPECT_EQ(result.output, banner() + "Errors    : 0\nWarnings  : 0\n\n");
  EXPECT_EQ(result.status, 0);
}

// Ranges are word addresses and all of them apply, even with the object name between them. At 14
// bits each word is two bytes, so words 1 to 2 give bytes 2 to 5 at byte address 2, and word 0x10
// gives bytes 0x20 and 0x21.
TEST(PaludeCommandLine, SeveralRangesAllApply) {
  TempDir dir;
  auto object = linkedObject(14);
  addCode(object, ".code", 0, counting(0x40));
  writeFile(dir.file("app.out"), object.bytes());
  const auto result = palude(dir.path(), {"/r", "0x1-0x2", "app.out", "/r", "0x10-0x10"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("app.hex")), extendedAddress(0) + dataRecord(0x02, {2, 3, 4, 5}) +
                                               dataRecord(0x20, {0x20, 0x21}) + kEndRecord);
}

// The run is started from the current directory with an absolute object path, and the hex file
// still lands next to the object.
TEST(PaludeCommandLine, AbsoluteObjectPathIsAName) {
  TempDir dir;
  writeFile(dir.file("app.out"), twoByteObject());
  const auto result = palude(".", {dir.file("app.out")});
  EXPECT_EQ(result.output, banner() + summary(0));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("app.hex")), twoByteHex());
}

}  // namespace

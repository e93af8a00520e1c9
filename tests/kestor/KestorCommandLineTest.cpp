// kestor's command line as a user types it: switches in either case and
// with "/" or "-", the order of the checks, quiet and verbose runs, the files
// each run writes and its exit status.
#include <gtest/gtest.h>

#include "KestorFixtures.h"

namespace {

using namespace kestor_test;
using testsupport::TempDir;
using testsupport::writeFile;

// Printed after the banner for each argument error below: no arguments, an unknown switch, /p or
// /n with no value after it, and a missing or second object name.
const std::string kUsage =
    "Usage: kestor /p <partname> [/n <listingPageLength>] [/d] [/q] [/i] <coffFile>\n";
// Printed when the object name is present but no /p was given, even if /n was.
const std::string kNoDevice = "Device not specified. Use /p option to specify a device.\n";

// The input of every case: a VELMO object with one code section of a single word at address 0 and
// no symbols.
std::string simpleObject() {
  testsupport::ObjectBuilder object = linkedObject(kVelmo);
  object.section(".code", 0x20, 0).data({0x12, 0x30});
  return object.bytes();
}

// One failing command line. With quiet set, neither banner nor summary is expected, but error
// messages such as the failed open are still printed.
struct FailingCase {
  std::vector<std::string> arguments;
  std::string output;  // after the banner unless quiet
  bool quiet = false;
};

// Lets gtest name a failing case by the command line it stands for, for example "kestor /p NOPE
// app.out".
void PrintTo(const FailingCase& c, std::ostream* out) {
  *out << "kestor";
  for (const auto& a : c.arguments) *out << " " << a;
}

class KestorFailingArguments : public ::testing::TestWithParam<FailingCase> {};

// Besides the message and status 1, the directory must still hold app.out alone: no failing run
// leaves a listing or COD file behind, not even an empty one.
TEST_P(KestorFailingArguments, PrintTheirMessageWriteNothingAndEndWithOne) {
  TempDir dir;
  writeFile(dir.file("app.out"), simpleObject());
  const auto result = kestor(dir.path(), GetParam().arguments);
  EXPECT_EQ(result.output, (GetParam().quiet ? "" : banner()) + GetParam().output);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"app.out"});
}

// The checks run in this order: the usage check (switches and object name), then whether /p was
// given, then the device lookup, then opening the object, and each case stops at the first that
// fails. A failed open counts as one error in the summary, while usage and device errors print no
// summary.
INSTANTIATE_TEST_SUITE_P(
    Cases, KestorFailingArguments,
    ::testing::Values(
        FailingCase{{}, kUsage}, FailingCase{{"/q"}, "", true}, FailingCase{{"-Q"}, "", true},
        FailingCase{{"/v"}, kUsage}, FailingCase{{"/p"}, kUsage},
        FailingCase{{"app.out", "/p"}, kUsage}, FailingCase{{"app.out", "-N"}, kUsage},
        FailingCase{{"/p", "XT1110"}, kUsage},
        // A glued value is no switch: the second name ends the run.
        FailingCase{{"/pXT1110", "app.out"}, kUsage},
        FailingCase{{"/p", "XT1110", "app.out", "/x"}, kUsage},
        FailingCase{{"/p", "XT1110", "app.out", "b.out"}, kUsage},
        // The object name is checked before the device.
        FailingCase{{"/p", "NOPE"}, kUsage},
        FailingCase{{"app.out"}, kNoDevice}, FailingCase{{"app.out", "/n", "5"}, kNoDevice},
        FailingCase{{"/q", "app.out"}, "", true},
        // /p takes the next argument whatever it is.
        FailingCase{{"/p", "/i", "app.out"}, "Device '/i' is not recognized\n"},
        FailingCase{{"/p", "NOPE", "app.out"}, "Device 'NOPE' is not recognized\n"},
        FailingCase{{"/q", "/p", "NOPE", "app.out"}, "Device 'NOPE' is not recognized\n", true},
        // The device is looked up before any file is read.
        FailingCase{{"/p", "NOPE", "missing.out"}, "Device 'NOPE' is not recognized\n"},
        FailingCase{{"/p", "XT1110", "missing.out"},
                    "Error - Could not open Coff file 'missing.out' for reading.\n" + summary(1)},
        FailingCase{{"/q", "/p", "XT1110", "missing.out"},
                    "Error - Could not open Coff file 'missing.out' for reading.\n", true}));

// One run that succeeds: output is the whole standard output, banner included, and files are the
// names the directory must hold afterwards, in the order directoryNames gives them.
struct RunCase {
  std::vector<std::string> arguments;
  std::string output;
  std::vector<std::string> files;
};

void PrintTo(const RunCase& c, std::ostream* out) {
  *out << "kestor";
  for (const auto& a : c.arguments) *out << " " << a;
}

class KestorRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(KestorRuns, WriteTheRequestedFilesAndEndWithZero) {
  TempDir dir;
  writeFile(dir.file("app.out"), simpleObject());
  const auto result = kestor(dir.path(), GetParam().arguments);
  EXPECT_EQ(result.output, GetParam().output);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(directoryNames(dir.path()), GetParam().files);
}

// /i drops the COD file and /d drops the listing; with both, only the input is left.
const std::vector<std::string> kBoth = {"app.cod", "app.lst", "app.out"};
const std::vector<std::string> kListingOnly = {"app.lst", "app.out"};
const std::vector<std::string> kCodOnly = {"app.cod", "app.out"};
const std::vector<std::string> kNone = {"app.out"};
// Printed only under /v, when /n is given but /d suppresses the listing; it counts as a warning,
// and a run without /v says nothing of it.
const std::string kNListWarning = "Warning - no listing file generated: /n switch ignored\n";

// Switches and the part name match in either case and with "/" or "-". A later /p replaces an
// earlier one before the lookup, so NOPE is never reported. /q silences even the /n warning, and
// an /n value that is no number or is too large is accepted and the run succeeds.
INSTANTIATE_TEST_SUITE_P(
    Cases, KestorRuns,
    ::testing::Values(
        RunCase{{"/p", "XT1110", "app.out"}, banner() + summary(0), kBoth},
        RunCase{{"app.out", "-P", "XT1110"}, banner() + summary(0), kBoth},
        RunCase{{"/P", "xt1110", "app.out"}, banner() + summary(0), kBoth},
        RunCase{{"/p", "NOPE", "/p", "XT1110", "app.out"}, banner() + summary(0), kBoth},
        RunCase{{"/p", "XT1110", "/i", "app.out"}, banner() + summary(0), kListingOnly},
        RunCase{{"/p", "XT1110", "-D", "app.out"}, banner() + summary(0), kCodOnly},
        RunCase{{"/p", "XT1110", "/i", "/d", "app.out"}, banner() + summary(0), kNone},
        RunCase{{"/q", "/p", "XT1110", "app.out"}, "", kBoth},
        RunCase{{"/v", "/p", "XT1110", "app.out"}, banner() + verboseSummary(0, 0), kBoth},
        RunCase{{"/n", "60", "/d", "/p", "XT1110", "app.out"}, banner() + summary(0), kCodOnly},
        RunCase{{"/n", "60", "/d", "/v", "/p", "XT1110", "app.out"},
                banner() + kNListWarning + verboseSummary(0, 1), kCodOnly},
        RunCase{{"/n", "60", "/d", "/v", "/q", "/p", "XT1110", "app.out"}, "", kCodOnly},
        RunCase{{"/n", "abc", "/p", "XT1110", "app.out"}, banner() + summary(0), kBoth},
        RunCase{{"/n", "99999999999", "/p", "XT1110", "app.out"}, banner() + summary(0), kBoth}));

}  // namespace

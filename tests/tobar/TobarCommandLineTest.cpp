// The librarian's command line as a user types it: every switch, the
// library and member name rules, quiet runs, the help and usage screens and
// the exit status.
#include <gtest/gtest.h>

#include "TobarFixtures.h"

namespace {

using namespace tobartest;
using testsupport::TempDir;

// One run: its arguments, the expected output, the exit status, and whether the run is quiet so
// that no banner precedes the output.
struct CommandLineCase {
  std::vector<std::string> arguments;
  std::string output;  // after the banner unless the run is quiet
  int status;
  bool quiet = false;
};

// Lets gtest show a failing case as the command line a user would type.
void PrintTo(const CommandLineCase& c, std::ostream* out) {
  std::string text;
  for (const auto& a : c.arguments) text += (text.empty() ? "" : " ") + a;
  *out << "tobar " << text;
}

class TobarCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

// Every case gets a fresh directory with an object x.O and an app.lib holding only the archive
// magic, so commands on app.lib succeed with no members; nothing may reach the error stream.
TEST_P(TobarCommandLine, PrintsAndEnds) {
  const CommandLineCase& c = GetParam();
  TempDir dir;
  testsupport::writeFile(dir.file("x.O"), object("_x", {1, 2}, kTimeA).bytes());
  testsupport::writeFile(dir.file("app.lib"), "!<arch>\n");
  const auto result = tobar(dir.path(), c.arguments);
  EXPECT_EQ(result.output, (c.quiet ? "" : banner()) + c.output);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.errors, "");
}

// Shared messages; runs that are not quiet follow them with summary(1).
const std::string kLibraryRequired = "Error - library filename is required\n";
const std::string kBadObject = "Error - invalid object filename\n";

// A run with no command prints help with status 1, and a quiet one prints nothing. The library
// needs a stem and a .lib suffix in any letter case, a member a stem and an .o suffix; a switch
// after the library, such as /q or /h, is taken as a member name and fails that rule, though /q
// still silences the run.
INSTANTIATE_TEST_SUITE_P(
    Cases, TobarCommandLine,
    ::testing::Values(
        CommandLineCase{{}, helpScreen(), 1}, CommandLineCase{{"/q"}, "", 1, true},
        CommandLineCase{{"-q"}, "", 1, true}, CommandLineCase{{"/Q"}, "", 1, true},
        CommandLineCase{{"/h"}, helpScreen(), 1}, CommandLineCase{{"/?"}, helpScreen(), 1},
        CommandLineCase{{"-H"}, helpScreen(), 1}, CommandLineCase{{"-?"}, helpScreen(), 1},
        // The help screen of a help switch is printed also when quiet.
        CommandLineCase{{"/q", "/h"}, helpScreen(), 1, true},
        CommandLineCase{{"/h", "/c", "app.lib", "x.O"}, helpScreen(), 1},
        // Anything before the command switch that is no switch of the table.
        CommandLineCase{{"app.lib", "/c", "x.O"}, helpScreen(), 1},
        CommandLineCase{{"/z", "/t", "app.lib"}, helpScreen(), 1},
        CommandLineCase{{"/tt", "app.lib"}, helpScreen(), 1},
        CommandLineCase{{"-", "/t", "app.lib"}, helpScreen(), 1},
        // The library name.
        CommandLineCase{{"/c"}, kLibraryRequired + summary(1), 1},
        CommandLineCase{{"/c", ""}, kLibraryRequired + summary(1), 1},
        CommandLineCase{{"/c", ".lib"}, kLibraryRequired + summary(1), 1},
        CommandLineCase{{"/c", "dir/.lib"}, kLibraryRequired + summary(1), 1},
        CommandLineCase{{"/c", "app.lb", "x.O"}, kLibraryRequired + summary(1), 1},
        CommandLineCase{{"/c", "app.libx"}, kLibraryRequired + summary(1), 1},
        CommandLineCase{{"/t", "/q"}, kLibraryRequired, 1, true},
        // Member names: never switches after the command switch.
        CommandLineCase{{"/c", "new.lib", ".o"}, kBadObject + summary(1), 1},
        CommandLineCase{{"/c", "new.lib", "a.obj"}, kBadObject + summary(1), 1},
        CommandLineCase{{"/c", "new.lib", ""}, kBadObject + summary(1), 1},
        CommandLineCase{{"/c", "new.lib", "x.O", "dir/.o"}, kBadObject + summary(1), 1},
        CommandLineCase{{"/t", "app.lib", "/q"}, kBadObject, 1, true},
        CommandLineCase{{"/t", "app.lib", "/h"}, kBadObject + summary(1), 1},
        // Accepted forms.
        CommandLineCase{{"/c", "a.lib"}, summary(0), 0},
        CommandLineCase{{"/c", "app.LIB", "x.O"}, summary(0), 0},
        CommandLineCase{{"/t", "app.lib"}, summary(0), 0},
        CommandLineCase{{"/T", "app.lib"}, summary(0), 0},
        CommandLineCase{{"-t", "app.lib"}, summary(0), 0},
        CommandLineCase{{"-T", "app.lib"}, summary(0), 0},
        CommandLineCase{{"/q", "/t", "app.lib"}, "", 0, true},
        CommandLineCase{{"/q", "-q", "/t", "app.lib"}, "", 0, true},
        CommandLineCase{{"/x", "app.lib"}, summary(0), 0},
        CommandLineCase{{"/d", "app.lib"}, summary(0), 0},
        CommandLineCase{{"/r", "app.lib"}, summary(0), 0}));

// With no member names the library holds only the archive magic, the same bytes the parameterized
// fixture writes by hand.
TEST(TobarCommandLine, CreateWithoutMembersWritesTheMagicOnly) {
  TempDir dir;
  const auto result = tobar(dir.path(), {"/c", "a.lib"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(testsupport::readFile(dir.file("a.lib")), "!<arch>\n");
}

// Absolute paths are accepted for both the library and its members, and the library lands at the
// path given.
TEST(TobarCommandLine, AbsoluteLibraryAndMemberPathsAreNames) {
  TempDir dir;
  testsupport::writeFile(dir.file("x.o"), object("_x", {1, 2}, kTimeA).bytes());
  const auto result = tobar(dir.path(), {"/c", dir.file("abs.lib"), dir.file("x.o")});
  EXPECT_EQ(result.output, banner() + summary(0));
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(testsupport::fileExists(dir.file("abs.lib")));
}

}  // namespace

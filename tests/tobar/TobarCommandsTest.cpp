// The librarian's commands run as a user runs them: the exact library bytes
// written, the listing, the extracted files, the messages and the exit
// status, on fixtures made by the test-side object and library writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "TobarFixtures.h"

namespace {

using namespace tobartest;
using testsupport::LibraryBuilder;
using testsupport::ObjectBuilder;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

using Members = std::vector<std::pair<std::string, const ObjectBuilder*>>;

// Builds the expected library bytes with the test-side writer, members in the given order; tests
// compare the tool's file to it byte for byte. The object pointers must outlive the call, which
// the fixture's objects do.
std::string libraryOf(const Members& members) {
  LibraryBuilder lib;
  for (const auto& [name, object] : members) lib.member(name, *object);
  return lib.bytes();
}

// Pads on the right to the width and never cuts: the quoted "'b.o'" of 5 characters gets 20 spaces
// at width 25.
std::string padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// The expected listing line: quoted name padded to 25, two spaces, the object's byte count padded
// to 6, then the date and one trailing space.
std::string listingLine(const std::string& name, const ObjectBuilder& object,
                        const std::string& date) {
  return "Member: " + padded("'" + name + "'", 25) +
         "  Size: " + padded(std::to_string(object.bytes().size()), 6) + " Date: " + date + " \n";
}

// Each test gets a fresh temporary directory and four objects: b and newB define the same symbol
// _b with different code and stamps, for replace, and the stamps kTimeA and kTimeB list as the
// 2020 and 2001 dates the tests expect.
class TobarCommands : public ::testing::Test {
 protected:
  void put(const std::string& name, const ObjectBuilder& object) {
    writeFile(dir.file(name), object.bytes());
  }
  void putLibrary(const Members& members) { writeFile(dir.file("app.lib"), libraryOf(members)); }
  testsupport::RunResult run(const std::vector<std::string>& arguments) {
    return tobar(dir.path(), arguments);
  }

  TempDir dir;
  const ObjectBuilder a = object("_a", {1, 2, 3, 4}, kTimeA, true);
  const ObjectBuilder b = object("_b", {5, 6}, kTimeB);
  const ObjectBuilder newB = object("_b", {7, 8, 9, 10, 11, 12}, kTimeA);
  const ObjectBuilder c = object("_c", {13, 14}, kTimeB);
};

// Create

TEST_F(TobarCommands, CreateWritesTheMembersInCommandLineOrder) {
  // Members follow the command-line order, not name order, and the directory holds no file besides
  // the inputs and the library.
  put("a.o", a);
  put("b.o", b);
  const auto result = run({"/c", "app.lib", "b.o", "a.o"});
  EXPECT_EQ(result.output, banner() + summary(0));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("app.lib")), libraryOf({{"b.o", &b}, {"a.o", &a}}));
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"a.o", "app.lib", "b.o"}));
}

// The longer old file leaves no tail behind the new library.
TEST_F(TobarCommands, CreateReplacesAnExistingLibrary) {
  put("a.o", a);
  writeFile(dir.file("app.lib"), "old contents that are much longer than the new library");
  EXPECT_EQ(run({"/c", "app.lib", "a.o"}).status, 0);
  EXPECT_EQ(readFile(dir.file("app.lib")), libraryOf({{"a.o", &a}}));
}

// The slash of the path given is stored as a backslash in the member name.
TEST_F(TobarCommands, CreateStoresDirectoryPartsWithBackslashes) {
  std::filesystem::create_directory(dir.file("obj"));
  put("obj/a.o", a);
  EXPECT_EQ(run({"/c", "app.lib", "obj/a.o"}).status, 0);
  EXPECT_EQ(readFile(dir.file("app.lib")), libraryOf({{"obj\\a.o", &a}}));
}

// The same object twice defines _a twice; the error comes before any write, so the old library
// stays as it was.
TEST_F(TobarCommands, CreateWithTwoDefinitionsOfASymbolWritesNothing) {
  put("a.o", a);
  writeFile(dir.file("app.lib"), "the old library");
  const auto result = run({"/c", "app.lib", "a.o", "a.o"});
  EXPECT_EQ(result.output,
            banner() + "Error - Symbol '_a' has multiple external definitions.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(readFile(dir.file("app.lib")), "the old library");
}

// An object that cannot be opened stops the run before a library file is made.
TEST_F(TobarCommands, CreateWithAMissingObjectWritesNothing) {
  put("a.o", a);
  const auto result = run({"/c", "app.lib", "a.o", "zz.o"});
  EXPECT_EQ(result.output,
            banner() + "Error - Could not open Coff file 'zz.o' for reading.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(testsupport::fileExists(dir.file("app.lib")));
}

// Thirty bytes cover the 20-byte file header but not the 18-byte optional header after it, hence
// the message.
TEST_F(TobarCommands, CreateWithATruncatedObjectWritesNothing) {
  writeFile(dir.file("bad.o"), a.bytes().substr(0, 30));
  const auto result = run({"/c", "app.lib", "bad.o"});
  EXPECT_EQ(
      result.output,
      banner() + "Error - Coff file 'bad.o' could not read optional file header.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(testsupport::fileExists(dir.file("app.lib")));
}

TEST_F(TobarCommands, CreateRefusesAnObjectTheLibraryReaderWouldRefuse) {
  // Readable, but a symbol names section 9 of an object with one section.
  ObjectBuilder bad = object("_bad", {1, 2}, kTimeA);
  bad.symbol("_lost", 0, 9, 0, 2);
  put("bad.o", bad);
  put("a.o", a);
  const auto result = run({"/c", "app.lib", "a.o", "bad.o"});
  EXPECT_EQ(result.status, 1);
  const std::string tail = "Error - Coff file 'bad.o' is not a valid object file.\n";
  // Only the last message is fixed; others may come before it.
  EXPECT_NE(result.output.find(tail), std::string::npos) << result.output;
  EXPECT_FALSE(testsupport::fileExists(dir.file("app.lib")));
  // Replace refuses it the same way.
  putLibrary({{"a.o", &a}});
  const std::string before = readFile(dir.file("app.lib"));
  EXPECT_EQ(run({"/r", "app.lib", "bad.o"}).status, 1);
  EXPECT_EQ(readFile(dir.file("app.lib")), before);
}

// List

TEST_F(TobarCommands, ListShowsNameSizeAndDateOfEachMemberInOrder) {
  // The date column follows each member's own stamp, here two different ones.
  putLibrary({{"a.o", &a}, {"b.o", &b}});
  const auto result = run({"/t", "app.lib"});
  EXPECT_EQ(result.output, banner() + listingLine("a.o", a, "Sun Sep 13 12:26:40 2020") +
                               listingLine("b.o", b, "Sun Sep  9 01:46:40 2001") + summary(0));
  EXPECT_EQ(result.status, 0);
  // The same with the values written out once by hand.
  EXPECT_NE(result.output.find("Member: 'b.o'                      Size: " +
                               std::to_string(b.bytes().size())),
            std::string::npos);
}

TEST_F(TobarCommands, CreateThenListShowsTheMembersWrittenOut) {
  // Each member: file header 20, optional header 18, one section header 40,
  // 2 code bytes, one symbol 20 and the string table length 4: 104 bytes.
  put("b.o", b);
  put("c.o", c);
  // ASSERT stops the test if create fails, since the listing would then read a missing library.
  ASSERT_EQ(run({"/c", "app.lib", "b.o", "c.o"}).status, 0);
  const auto result = run({"/t", "app.lib"});
  // The 104 bytes fill three of the six size columns, and the quoted name of 5 characters is
  // padded to 25.
  EXPECT_EQ(result.output,
            banner() +
                "Member: 'b.o'                      Size: 104    Date: Sun Sep  9 01:46:40 2001 \n"
                "Member: 'c.o'                      Size: 104    Date: Sun Sep  9 01:46:40 2001 \n" +
                summary(0));
  EXPECT_EQ(result.status, 0);
}

TEST_F(TobarCommands, ListOfALongNamePushesTheSizeColumnRight) {
  // Quoted, the name exceeds the 25-column field, so it gets no padding and the two spaces before
  // Size follow it directly.
  const std::string name = "a_very_long_member_name.o";  // 27 characters quoted
  putLibrary({{name, &b}});
  const auto result = run({"/t", "app.lib"});
  EXPECT_EQ(result.output, banner() + "Member: 'a_very_long_member_name.o'  Size: " +
                               padded(std::to_string(b.bytes().size()), 6) +
                               " Date: Sun Sep  9 01:46:40 2001 \n" + summary(0));
}

// Two definitions of a symbol are reported before the listing, which still
// shows every member; the dates follow each member's own stamp.
TEST_F(TobarCommands, ListOfALibraryWithTwoDefinitionsReportsThemFirst) {
  putLibrary({{"a.o", &a}, {"b.o", &b}, {"again.o", &a}, {"c.o", &c}});
  const auto result = run({"/t", "app.lib"});
  EXPECT_EQ(result.output, banner() + "Error - Symbol '_a' has multiple external definitions.\n" +
                               listingLine("a.o", a, "Sun Sep 13 12:26:40 2020") +
                               listingLine("b.o", b, "Sun Sep  9 01:46:40 2001") +
                               listingLine("again.o", a, "Sun Sep 13 12:26:40 2020") +
                               listingLine("c.o", c, "Sun Sep  9 01:46:40 2001") + summary(1));
  // The duplicate alone makes the status 1 although the listing completes.
  EXPECT_EQ(result.status, 1);
}

TEST_F(TobarCommands, QuietListPrintsNothingAndSucceeds) {
  putLibrary({{"a.o", &a}});
  // Quiet drops the banner, the listing and the summary alike.
  const auto result = run({"/q", "/t", "app.lib"});
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.status, 0);
}

// Replace

TEST_F(TobarCommands, ReplaceKeepsThePositionAndAppendsNewMembersInOrder) {
  // b.o is replaced at its second place, and c.o, not yet a member, is appended after it.
  putLibrary({{"a.o", &a}, {"b.o", &b}});
  put("b.o", newB);
  put("c.o", c);
  const auto result = run({"/r", "app.lib", "b.o", "c.o"});
  EXPECT_EQ(result.output, banner() + summary(0));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("app.lib")), libraryOf({{"a.o", &a}, {"b.o", &newB}, {"c.o", &c}}));
}

// Replace reads the library first, so a missing one is an error and is not created.
TEST_F(TobarCommands, ReplaceNeedsAnExistingLibrary) {
  put("a.o", a);
  const auto result = run({"/r", "new.lib", "a.o"});
  EXPECT_EQ(result.output,
            banner() + "Error - Could not open library file 'new.lib' for reading.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(testsupport::fileExists(dir.file("new.lib")));
}

TEST_F(TobarCommands, ReplaceWithAnUnreadableObjectWritesNothing) {
  putLibrary({{"a.o", &a}, {"b.o", &b}});
  put("c.o", c);
  const std::string before = readFile(dir.file("app.lib"));
  // c.o is readable but zz.o is not; the whole replace is abandoned, c.o included.
  const auto result = run({"/r", "app.lib", "c.o", "zz.o"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(readFile(dir.file("app.lib")), before);
}

TEST_F(TobarCommands, ReplaceComparesNamesExactly) {
  // Stored as obj\a.o, so obj/a.o is a further member with the same symbol.
  putLibrary({{"obj\\a.o", &a}});
  std::filesystem::create_directory(dir.file("obj"));
  put("obj/a.o", a);
  const std::string before = readFile(dir.file("app.lib"));
  const auto result = run({"/r", "app.lib", "obj/a.o"});
  EXPECT_EQ(result.output,
            banner() + "Error - Symbol '_a' has multiple external definitions.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(readFile(dir.file("app.lib")), before);
}

// Delete

TEST_F(TobarCommands, DeleteKeepsTheOrderOfTheOthers) {
  // Removing the middle member keeps a.o before c.o.
  putLibrary({{"a.o", &a}, {"b.o", &b}, {"c.o", &c}});
  const auto result = run({"/d", "app.lib", "b.o"});
  EXPECT_EQ(result.output, banner() + summary(0));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("app.lib")), libraryOf({{"a.o", &a}, {"c.o", &c}}));
}

// The names given to delete, the expected error lines and the error count the summary reports.
struct MissingMemberCase {
  std::vector<std::string> names;
  std::string missing;
  int errors = 1;
};

// Names the case by its arguments in failure messages.
void PrintTo(const MissingMemberCase& c, std::ostream* out) {
  for (const auto& n : c.names) *out << n << " ";
}

class TobarDeleteMissing : public TobarCommands,
                           public ::testing::WithParamInterface<MissingMemberCase> {};

// The library stores c.o as obj\c.o, so bare c.o and obj/c.o are not members. Every missing name
// is reported before anything is written, and the library stays byte for byte the same.
TEST_P(TobarDeleteMissing, ReportsEveryMissingNameAndWritesNothing) {
  putLibrary({{"a.o", &a}, {"b.o", &b}, {"obj\\c.o", &c}});
  const std::string before = readFile(dir.file("app.lib"));
  std::vector<std::string> arguments = {"/d", "app.lib"};
  arguments.insert(arguments.end(), GetParam().names.begin(), GetParam().names.end());
  const auto result = run(arguments);
  EXPECT_EQ(result.output, banner() + GetParam().missing + summary(GetParam().errors));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(readFile(dir.file("app.lib")), before);
}

// Naming b.o twice reports it missing once, as the library holds it only once; names are
// case-sensitive, so A.O does not find a.o.
INSTANTIATE_TEST_SUITE_P(
    Cases, TobarDeleteMissing,
    ::testing::Values(
        MissingMemberCase{{"b.o", "zz.o"},
                          "Error - 'zz.o' is not a member of library 'app.lib'.\n"},
        MissingMemberCase{{"b.o", "b.o"}, "Error - 'b.o' is not a member of library 'app.lib'.\n"},
        MissingMemberCase{{"y.o", "b.o", "z.o"},
                          "Error - 'y.o' is not a member of library 'app.lib'.\n"
                          "Error - 'z.o' is not a member of library 'app.lib'.\n",
                          2},
        MissingMemberCase{{"A.O"}, "Error - 'A.O' is not a member of library 'app.lib'.\n"},
        MissingMemberCase{{"c.o"}, "Error - 'c.o' is not a member of library 'app.lib'.\n"},
        MissingMemberCase{{"obj/c.o"},
                          "Error - 'obj/c.o' is not a member of library 'app.lib'.\n"}));

// Given with its backslash, the stored name matches exactly and that member alone is removed.
TEST_F(TobarCommands, DeleteFindsAStoredNameWithItsBackslash) {
  putLibrary({{"a.o", &a}, {"obj\\c.o", &c}});
  EXPECT_EQ(run({"/d", "app.lib", "obj\\c.o"}).status, 0);
  EXPECT_EQ(readFile(dir.file("app.lib")), libraryOf({{"a.o", &a}}));
}

// Extract

TEST_F(TobarCommands, ExtractAllWritesEveryMemberInLibraryOrder) {
  // Members come out in library order, and an existing a.o is overwritten with the member's bytes.
  putLibrary({{"b.o", &b}, {"a.o", &a}});
  writeFile(dir.file("a.o"), "an older file that is replaced");
  const auto result = run({"/x", "app.lib"});
  EXPECT_EQ(result.output,
            banner() + "Extracting member 'b.o'.\nExtracting member 'a.o'.\n" + summary(0));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("a.o")), a.bytes());
  EXPECT_EQ(readFile(dir.file("b.o")), b.bytes());
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"a.o", "app.lib", "b.o"}));
}

TEST_F(TobarCommands, ExtractNamedWritesOnlyThoseMembers) {
  putLibrary({{"a.o", &a}, {"b.o", &b}, {"c.o", &c}});
  // Progress lines follow the argument order, c.o before a.o; b.o, not named, is not written.
  const auto result = run({"/x", "app.lib", "c.o", "a.o"});
  EXPECT_EQ(result.output,
            banner() + "Extracting member 'c.o'.\nExtracting member 'a.o'.\n" + summary(0));
  EXPECT_EQ(readFile(dir.file("a.o")), a.bytes());
  EXPECT_EQ(readFile(dir.file("c.o")), c.bytes());
  EXPECT_FALSE(testsupport::fileExists(dir.file("b.o")));
}

TEST_F(TobarCommands, ExtractTakesTheFirstOfTwoMembersOfOneName) {
  const ObjectBuilder other = object("_other", {7, 8, 9, 10, 11, 12}, kTimeA);
  // Two members share the name b.o; extracting that name takes the first, with b's bytes.
  putLibrary({{"b.o", &b}, {"b.o", &other}});
  EXPECT_EQ(run({"/x", "app.lib", "b.o"}).status, 0);
  EXPECT_EQ(readFile(dir.file("b.o")), b.bytes());
}

TEST_F(TobarCommands, ExtractWithAMissingNameWritesNothing) {
  putLibrary({{"a.o", &a}, {"b.o", &b}});
  // zz.o is missing, so not even a.o, named first, is written: all names are checked before any
  // file is made.
  const auto result = run({"/x", "app.lib", "a.o", "zz.o"});
  EXPECT_EQ(result.output,
            banner() + "Error - 'zz.o' is not a member of library 'app.lib'.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"app.lib"});
}

TEST_F(TobarCommands, QuietExtractWritesWithoutProgressLines) {
  putLibrary({{"a.o", &a}});
  const auto result = run({"/q", "/x", "app.lib"});
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.status, 0);
  // The member file is still written when the run is quiet.
  EXPECT_EQ(readFile(dir.file("a.o")), a.bytes());
}

// The name stored in the library and the plain file name extraction must produce from it.
struct StoredNameCase {
  std::string stored;  // as the library holds it
  std::string written;
};

void PrintTo(const StoredNameCase& c, std::ostream* out) { *out << c.stored; }

class TobarExtractPlainName : public TobarCommands,
                              public ::testing::WithParamInterface<StoredNameCase> {};

TEST_P(TobarExtractPlainName, WritesOnlyInTheCurrentDirectory) {
  // The run happens two levels down so that a name climbing out would land
  // in a directory the test looks at.
  std::filesystem::create_directories(dir.file("up/cwd"));
  LibraryBuilder lib;
  lib.member(GetParam().stored, a);
  writeFile(dir.file("up/cwd/app.lib"), lib.bytes());
  // The run's working directory is up/cwd; the checks after it show that no file appears above it.
  const auto result = tobar(dir.file("up/cwd"), {"/x", "app.lib"});
  EXPECT_EQ(result.output,
            banner() + "Extracting member '" + GetParam().stored + "'.\n" + summary(0));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("up/cwd/" + GetParam().written)), a.bytes());
  std::vector<std::string> expected = {"app.lib", GetParam().written};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(directoryNames(dir.file("up/cwd")), expected);
  EXPECT_EQ(directoryNames(dir.file("up")), std::vector<std::string>{"cwd"});
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"up"});
}

// Each stored name keeps only its part after the last backslash or drive colon: "..\..\b.o" gives
// b.o and "D:e.o" gives e.o.
INSTANTIATE_TEST_SUITE_P(
    Cases, TobarExtractPlainName,
    ::testing::Values(StoredNameCase{"a.o", "a.o"}, StoredNameCase{"obj\\a.o", "a.o"},
                      StoredNameCase{"..\\..\\b.o", "b.o"},
                      StoredNameCase{"..\\..\\up\\c.o", "c.o"},
                      StoredNameCase{"C:\\work\\d.o", "d.o"}, StoredNameCase{"D:e.o", "e.o"},
                      StoredNameCase{"\\abs\\f.o", "f.o"}, StoredNameCase{"x\\..\\g.o", "g.o"}));

// Extraction by the stored name with its directory writes a.o, while the bare a.o is not a member
// name and fails.
TEST_F(TobarCommands, ExtractByTheStoredNameWithItsDirectory) {
  putLibrary({{"obj\\a.o", &a}});
  const auto result = run({"/x", "app.lib", "obj\\a.o"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("a.o")), a.bytes());
  EXPECT_EQ(run({"/x", "app.lib", "a.o"}).output,
            banner() + "Error - 'a.o' is not a member of library 'app.lib'.\n" + summary(1));
}

TEST_F(TobarCommands, ExtractOfANameWithoutFileNameFails) {
  // Names whose last part is ".." or ".": b.o, earlier in the library, is still written, the
  // progress line for the bad member is printed, then the error.
  for (const std::string stored : {"obj\\..", "..", "."}) {
    SCOPED_TRACE(stored);
    LibraryBuilder lib;
    lib.member("b.o", b);
    lib.member(stored, a);
    writeFile(dir.file("app.lib"), lib.bytes());
    const auto result = run({"/x", "app.lib"});
    EXPECT_EQ(result.output, banner() + "Extracting member 'b.o'.\nExtracting member '" + stored +
                                 "'.\nError - Member '" + stored +
                                 "' has no file name to extract to.\n" + summary(1));
    EXPECT_EQ(result.status, 1);
    // Each round rewrites app.lib and b.o, so only those two files may exist.
    EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"app.lib", "b.o"}));
  }
}

// Failed writes never leave a broken library or member behind.

TEST_F(TobarCommands, LibraryThatCannotBeRenamedIntoPlaceFails) {
  put("a.o", a);
  // A directory named app.lib stands where the library would go; the error is reported, and the
  // directory list shows nothing else was left behind.
  std::filesystem::create_directory(dir.file("app.lib"));
  const auto result = run({"/c", "app.lib", "a.o"});
  EXPECT_EQ(result.output,
            banner() + "Error - Could not write library file 'app.lib'.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"a.o", "app.lib"}));
}

TEST_F(TobarCommands, LibraryInAMissingDirectoryFails) {
  put("a.o", a);
  // The parent directory does not exist, so the library cannot even be opened for writing.
  const auto result = run({"/c", "none/app.lib", "a.o"});
  EXPECT_EQ(
      result.output,
      banner() + "Error - Could not open library file 'none/app.lib' for writing.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
}

TEST_F(TobarCommands, MemberThatCannotBeWrittenLeavesTheOldLibrary) {
  putLibrary({{"a.o", &a}});
  const std::string before = readFile(dir.file("app.lib"));
  // A 6000-byte member makes the new library larger than the size limit, old size plus 2000, so
  // writing it fails.
  put("big.o", object("_big", std::vector<std::uint8_t>(6000, 0x5A), kTimeA));
  const auto result =
      tobarWithFileSizeLimit(dir.path(), {"/r", "app.lib", "big.o"}, before.size() + 2000);
  EXPECT_EQ(result.status, 1);
  // Only the start and end of the output are fixed; the error text in between is not.
  EXPECT_EQ(result.output.rfind(banner() + "Error - ", 0), 0u) << result.output;
  EXPECT_EQ(result.output.substr(result.output.size() - summary(1).size()), summary(1));
  // The old library survives and, by the directory list, no partial file remains.
  EXPECT_EQ(readFile(dir.file("app.lib")), before);
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"app.lib", "big.o"}));
}

TEST_F(TobarCommands, ExtractOntoADirectoryFailsAfterTheMembersBefore) {
  putLibrary({{"b.o", &b}, {"a.o", &a}, {"c.o", &c}});
  std::filesystem::create_directory(dir.file("a.o"));
  // a.o is a directory: b.o is written, a.o fails, and c.o after it is never tried, as its
  // progress line is missing.
  const auto result = run({"/x", "app.lib"});
  EXPECT_EQ(result.output, banner() + "Extracting member 'b.o'.\nExtracting member 'a.o'.\n" +
                               "Error - Coff file 'a.o' could not be written.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(readFile(dir.file("b.o")), b.bytes());
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"a.o", "app.lib", "b.o"}));
}

TEST_F(TobarCommands, ExtractThatCannotBeWrittenLeavesNoPartialMember) {
  const ObjectBuilder big = object("_big", std::vector<std::uint8_t>(6000, 0x5A), kTimeA);
  LibraryBuilder lib;
  lib.member("big.o", big);
  writeFile(dir.file("app.lib"), lib.bytes());
  // A 3000-byte limit is below the member's size, so its write fails and no partial big.o remains.
  const auto result = tobarWithFileSizeLimit(dir.path(), {"/x", "app.lib"}, 3000);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output.rfind(banner() + "Extracting member 'big.o'.\nError - ", 0), 0u)
      << result.output;
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"app.lib"});
}

// Bad libraries: the reader's message and status 1, never a crash.

struct BadLibraryCase {
  std::string bytes;
  std::string message;  // the last error line
  int errors = 1;       // the reader's messages before it count too
};

// Prints the length rather than the bytes, which may be binary.
void PrintTo(const BadLibraryCase& c, std::ostream* out) {
  *out << c.bytes.size() << " bytes: " << c.message;
}

class TobarBadLibrary : public TobarCommands,
                        public ::testing::WithParamInterface<BadLibraryCase> {};

TEST_P(TobarBadLibrary, IsReportedForEveryCommand) {
  writeFile(dir.file("bad.lib"), GetParam().bytes);
  put("a.o", a);
  // Every command must end with the reader's message and the error count; the bad file is never
  // changed and nothing reaches the error stream.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"/t", "bad.lib"},
                                                    {"/x", "bad.lib"},
                                                    {"/d", "bad.lib", "a.o"},
                                                    {"/r", "bad.lib", "a.o"}}) {
    const auto result = run(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "");
    // Only the tail is fixed, as earlier reader messages may precede it.
    const std::string tail = "Error - " + GetParam().message + "\n" + summary(GetParam().errors);
    // Guards substr, which throws if the output is shorter than the tail.
    ASSERT_GE(result.output.size(), tail.size()) << result.output;
    EXPECT_EQ(result.output.substr(result.output.size() - tail.size()), tail) << result.output;
    EXPECT_EQ(readFile(dir.file("bad.lib")), GetParam().bytes);
  }
}

// One member a.o whose image is cut to `keep` bytes by truncateImage.
std::string truncatedMemberLibrary(std::size_t keep) {
  LibraryBuilder lib;
  lib.member("a.o", object("_a", {1, 2, 3, 4}, kTimeA, true)).truncateImage(keep);
  return lib.bytes();
}

// Text shorter than the magic cannot be read, eight wrong bytes are not a library, and a cut
// member yields two errors, the reader's own and the build failure whose text ends with a space.
INSTANTIATE_TEST_SUITE_P(
    Cases, TobarBadLibrary,
    ::testing::Values(
        BadLibraryCase{"", "Could not read archive magic string in library file 'bad.lib'."},
        BadLibraryCase{"!<arch", "Could not read archive magic string in library file 'bad.lib'."},
        BadLibraryCase{"!<arch>!", "File 'bad.lib' is not a valid library file."},
        BadLibraryCase{std::string(8, '\0'), "File 'bad.lib' is not a valid library file."},
        BadLibraryCase{truncatedMemberLibrary(0),
                       "Could not build member 'a.o' in library file 'bad.lib'. ", 2},
        BadLibraryCase{truncatedMemberLibrary(25),
                       "Could not build member 'a.o' in library file 'bad.lib'. ", 2},
        BadLibraryCase{truncatedMemberLibrary(100),
                       "Could not build member 'a.o' in library file 'bad.lib'. ", 2}));

TEST_F(TobarCommands, EveryTruncationOfALibraryEndsCleanly) {
  LibraryBuilder lib;
  lib.member("a.o", a);
  lib.member("b.o", b);
  const std::string bytes = lib.bytes();
  // Every 29th prefix length from 0 is tried; each run must end with status 0 or 1 and nothing on
  // the error stream.
  for (std::size_t length = 0; length < bytes.size(); length += 29) {
    SCOPED_TRACE(length);
    writeFile(dir.file("cut.lib"), bytes.substr(0, length));
    const auto result = run({"/t", "cut.lib"});
    EXPECT_TRUE(result.status == 0 || result.status == 1) << result.status;
    EXPECT_EQ(result.errors, "");
  }
}

// Extracted members read back: each is laid out in the writer's own
// arrangement before it is written, whatever form it was stored in.

// `a` with its relocations stored before its raw data.
std::string reorderedImage(const ObjectBuilder& object) {
  // Moves the 12 bytes at the relocation offset in front of the raw data and points the section
  // header at the new places: with raw data at offset R, the relocations now start at R and the
  // data at R + 12.
  const testsupport::ObjectLayout layout = object.layout();
  std::string image = object.bytes();
  const std::string data = image.substr(layout.rawData, layout.relocations - layout.rawData);
  const std::string relocs = image.substr(layout.relocations, 12);
  // Replaces the data-plus-relocations span with the same bytes in the other order, so the image
  // length is unchanged.
  image.replace(layout.rawData, data.size() + relocs.size(), relocs + data);
  // In the COFF section header the raw-data pointer sits at offset 20 and the relocation pointer
  // at 24.
  testsupport::patch32(image, layout.sections[0].header + 20, layout.rawData + 12);
  testsupport::patch32(image, layout.sections[0].header + 24, layout.rawData);
  return image;
}

TEST_F(TobarCommands, ExtractedMembersReadBack) {
  // A short-form member and what it becomes in the full form: the optional
  // header zeroed, relocations of type 4, the ".file" name in the string
  // table, line entries with their flag.
  ObjectBuilder shortForm;
  shortForm.fileHeader(0x1240, 0, kTimeB).shortForm(0);
  auto& code = shortForm.section(".code", 0x20, 0);
  code.data({1, 2, 3, 4}).reloc(2, 2, 0, 6).shortLine(0, 0).shortLine(0x10, 12);
  shortForm.symbol(".file", 0, -2, 0, 103).auxFile("s.c");
  shortForm.symbol("_s", 0, code, 0x20, 2);
  ObjectBuilder full;
  full.fileHeader(0x1240, 0, kTimeB).optionalHeader(0, 0, 0, 0, 0);
  auto& fullCode = full.section(".code", 0x20, 0);
  fullCode.data({1, 2, 3, 4}).reloc(2, 2, 0, 4).line(0, 12, 0x10, 1, 0);
  full.symbol(".file", 0, -2, 0, 103).auxFile("s.c");
  full.symbol("_s", 0, fullCode, 0x20, 2);

  LibraryBuilder lib;
  lib.member("a.o", reorderedImage(a), kTimeA);
  lib.member("obj\\s.o", shortForm);  // last: its image is shorter than it reads
  writeFile(dir.file("app.lib"), lib.bytes());
  const auto result = run({"/x", "app.lib"});
  // The short-form error comes first, when the library is read, before any progress line; both
  // files are still written.
  EXPECT_EQ(result.output, banner() + "Error - Coff file 'obj\\s.o' missing optional file header.\n" +
                               "Extracting member 'a.o'.\nExtracting member 'obj\\s.o'.\n" +
                               summary(1));
  EXPECT_EQ(result.status, 1);  // the short form is reported as an error when read
  // The reordered member comes out in the writer's own layout, equal to a's normal bytes.
  EXPECT_EQ(readFile(dir.file("a.o")), a.bytes());
  EXPECT_EQ(readFile(dir.file("s.o")), full.bytes());

  // Both read back as they are, also through the librarian.
  const auto created = run({"/c", "again.lib", "a.o", "s.o"});
  EXPECT_EQ(created.output, banner() + summary(0));
  // The new library matches the one the test-side writer makes from a and the full form.
  EXPECT_EQ(readFile(dir.file("again.lib")), libraryOf({{"a.o", &a}, {"s.o", &full}}));
}

// Two members whose stored names reduce to one plain file name: nothing is
// written, and the message names both.
TEST_F(TobarCommands, ExtractRefusesTwoMembersForOneFile) {
  // obj\a.o and lib\a.o both reduce to the plain name a.o.
  putLibrary({{"obj\\a.o", &a}, {"b.o", &b}, {"lib\\a.o", &c}});
  const std::string message =
      "Error - Members 'obj\\a.o' and 'lib\\a.o' would both be extracted to 'a.o'.\n";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"/x", "app.lib"}, {"/x", "app.lib", "lib\\a.o", "obj\\a.o"}}) {
    const auto result = run(arguments);
    EXPECT_EQ(result.status, 1);
    // Extracting everything names the pair in library order; naming them lists them in argument
    // order, lib first.
    if (arguments.size() == 2) {
      EXPECT_EQ(result.output, banner() + message + summary(1));
    } else {
      EXPECT_EQ(result.output, banner() +
                                   "Error - Members 'lib\\a.o' and 'obj\\a.o' would both be "
                                   "extracted to 'a.o'.\n" +
                                   summary(1));
    }
    // The clash is found before writing, so no member at all is extracted, b.o included.
    EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"app.lib"});
  }
  // One of them alone, or the same one twice, is fine.
  EXPECT_EQ(run({"/x", "app.lib", "lib\\a.o", "lib\\a.o"}).status, 0);
  EXPECT_EQ(readFile(dir.file("a.o")), c.bytes());
}

// Library and member names up to the file system's limit of 255 bytes: the
// temporary files beside them fit too.
TEST_F(TobarCommands, NamesUpToTheLengthLimit) {
  for (const std::size_t length : {std::size_t{249}, std::size_t{255}}) {
    SCOPED_TRACE(length);
    TempDir work;
    // For 255 the library name is 251 letters plus ".lib" and the member 253 letters plus ".o",
    // both exactly at the limit.
    const std::string library = std::string(length - 4, 'l') + ".lib";
    const std::string member = std::string(length - 2, 'm') + ".o";
    writeFile(work.file(member), a.bytes());
    EXPECT_EQ(tobar(work.path(), {"/c", library, member}).output, banner() + summary(0));
    EXPECT_EQ(readFile(work.file(library)), libraryOf({{member, &a}}));
    writeFile(work.file(member), newB.bytes());
    // Create, replace, extract and delete must each succeed, so any temporary file name they build
    // beside these fits the limit.
    EXPECT_EQ(tobar(work.path(), {"/r", library, member}).status, 0);
    EXPECT_EQ(readFile(work.file(library)), libraryOf({{member, &newB}}));
    std::filesystem::remove(work.file(member));
    EXPECT_EQ(tobar(work.path(), {"/q", "/x", library}).output, "");
    EXPECT_EQ(readFile(work.file(member)), newB.bytes());
    EXPECT_EQ(tobar(work.path(), {"/d", library, member}).status, 0);
    EXPECT_EQ(readFile(work.file(library)), libraryOf({}));
    // Afterwards only the library and the member remain; no temporary file is left.
    EXPECT_EQ(directoryNames(work.path()), (std::vector<std::string>{library, member}));
  }
}

// A member that fails the object check no longer makes the library
// unusable for the librarian: listing shows it with a warning, and it can be
// deleted or replaced. A library that would keep it is not written, and it
// is not extracted (errors: the writer lays out only objects whose tables
// agree, and the tools would refuse the files); the other members can still
// be extracted.
TEST_F(TobarCommands, MemberThatFailsTheObjectCheck) {
  ObjectBuilder bad = object("_bad", {1, 2}, kTimeA);
  bad.symbol("_lost", 0, 9, 0, 2);  // section 9 of an object with one
  // The check message as both the warning and the errors print it.
  const std::string check = "Coff file 'bad.o' symbol[1] has an invalid n_scnum.\n";
  const std::string library = libraryOf({{"a.o", &a}, {"bad.o", &bad}});
  // One command: its arguments, the output after the banner, the status, the library bytes
  // afterwards and the sorted directory listing.
  struct Case {
    std::vector<std::string> arguments;
    std::string output;  // after the banner
    int status;
    std::string libraryAfter;
    std::vector<std::string> files;
  } cases[] = {
      {{"/t", "app.lib"},
       listingLine("a.o", a, "Sun Sep 13 12:26:40 2020") + "Warning - " + check +
           listingLine("bad.o", bad, "Sun Sep 13 12:26:40 2020") + summary(0),
       0, library, {"app.lib", "good.o"}},
      {{"/d", "app.lib", "bad.o"}, summary(0), 0, libraryOf({{"a.o", &a}}), {"app.lib", "good.o"}},
      {{"/d", "app.lib", "a.o"}, "Error - " + check + summary(1), 1, library,
       {"app.lib", "good.o"}},
      {{"/r", "app.lib", "a.o"}, "Error - " + check + summary(1), 1, library,
       {"a.o", "app.lib", "good.o"}},
      {{"/x", "app.lib"}, "Error - " + check + summary(1), 1, library, {"app.lib", "good.o"}},
      {{"/x", "app.lib", "a.o"}, "Extracting member 'a.o'.\n" + summary(0), 0, library,
       {"a.o", "app.lib", "good.o"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + (c.arguments.size() > 2 ? c.arguments[2] : ""));
    TempDir work;
    // Each case gets its own directory with the same library and an unrelated good.o, so the
    // listing shows nothing was removed or added.
    writeFile(work.file("app.lib"), library);
    writeFile(work.file("good.o"), b.bytes());
    // Replace needs a.o on disk to read.
    if (c.arguments[0] == "/r") writeFile(work.file("a.o"), a.bytes());
    const auto result = tobar(work.path(), c.arguments);
    EXPECT_EQ(result.output, banner() + c.output);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(readFile(work.file("app.lib")), c.libraryAfter);
    EXPECT_EQ(directoryNames(work.path()), c.files);
  }
  // Replacing the bad member mends the library.
  writeFile(dir.file("app.lib"), library);
  // b's bytes under the name bad.o take the bad member's place.
  put("bad.o", b);
  const auto mended = run({"/r", "app.lib", "bad.o"});
  EXPECT_EQ(mended.output, banner() + summary(0));
  EXPECT_EQ(readFile(dir.file("app.lib")), libraryOf({{"a.o", &a}, {"bad.o", &b}}));
}

// Found by fuzzing: a member with two sections of one name reads (as the
// last member, its surplus bytes are left over), but written it would be
// longer than the size its header and the reader step by, so that a member
// appended after it would be lost. It is never written back.
TEST_F(TobarCommands, MemberWhoseTablesDisagreeIsNeverRewritten) {
  ObjectBuilder twin = object("_twin", {1, 2}, kTimeA);
  // A second section named .code gives the member two sections of one name.
  twin.section(".code", 0x20, 0x10).data({3, 4});
  const std::string library = libraryOf({{"a.o", &a}, {"twin.o", &twin}});
  writeFile(dir.file("app.lib"), library);
  put("c.o", c);
  // Replacing c.o would rewrite twin.o, so the run is refused with the table message and the
  // library stays as it was.
  const auto kept = run({"/r", "app.lib", "c.o"});
  EXPECT_EQ(kept.output, banner() +
                             "Error - Coff file 'twin.o', cScnHdr.size() != cScnNum.size() . \n" +
                             summary(1));
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(readFile(dir.file("app.lib")), library);
  // Deleting twin.o drops it without rewriting it, and that succeeds.
  const auto removed = run({"/d", "app.lib", "twin.o"});
  EXPECT_EQ(removed.output, banner() + summary(0));
  EXPECT_EQ(readFile(dir.file("app.lib")), libraryOf({{"a.o", &a}}));
}

}  // namespace

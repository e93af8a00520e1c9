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

std::string libraryOf(const Members& members) {
  LibraryBuilder lib;
  for (const auto& [name, object] : members) lib.member(name, *object);
  return lib.bytes();
}

std::string padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string listingLine(const std::string& name, const ObjectBuilder& object,
                        const std::string& date) {
  return "Member: " + padded("'" + name + "'", 25) +
         "  Size: " + padded(std::to_string(object.bytes().size()), 6) + " Date: " + date + " \n";
}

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
  put("a.o", a);
  put("b.o", b);
  const auto result = run({"/c", "app.lib", "b.o", "a.o"});
  EXPECT_EQ(result.output, banner() + summary(0));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("app.lib")), libraryOf({{"b.o", &b}, {"a.o", &a}}));
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"a.o", "app.lib", "b.o"}));
}

TEST_F(TobarCommands, CreateReplacesAnExistingLibrary) {
  put("a.o", a);
  writeFile(dir.file("app.lib"), "old contents that are much longer than the new library");
  EXPECT_EQ(run({"/c", "app.lib", "a.o"}).status, 0);
  EXPECT_EQ(readFile(dir.file("app.lib")), libraryOf({{"a.o", &a}}));
}

TEST_F(TobarCommands, CreateStoresDirectoryPartsWithBackslashes) {
  std::filesystem::create_directory(dir.file("obj"));
  put("obj/a.o", a);
  EXPECT_EQ(run({"/c", "app.lib", "obj/a.o"}).status, 0);
  EXPECT_EQ(readFile(dir.file("app.lib")), libraryOf({{"obj\\a.o", &a}}));
}

TEST_F(TobarCommands, CreateWithTwoDefinitionsOfASymbolWritesNothing) {
  put("a.o", a);
  writeFile(dir.file("app.lib"), "the old library");
  const auto result = run({"/c", "app.lib", "a.o", "a.o"});
  EXPECT_EQ(result.output,
            banner() + "Error - Symbol '_a' has multiple external definitions.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(readFile(dir.file("app.lib")), "the old library");
}

TEST_F(TobarCommands, CreateWithAMissingObjectWritesNothing) {
  put("a.o", a);
  const auto result = run({"/c", "app.lib", "a.o", "zz.o"});
  EXPECT_EQ(result.output,
            banner() + "Error - Could not open Coff file 'zz.o' for reading.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(testsupport::fileExists(dir.file("app.lib")));
}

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
  ASSERT_EQ(run({"/c", "app.lib", "b.o", "c.o"}).status, 0);
  const auto result = run({"/t", "app.lib"});
  EXPECT_EQ(result.output,
            banner() +
                "Member: 'b.o'                      Size: 104    Date: Sun Sep  9 01:46:40 2001 \n"
                "Member: 'c.o'                      Size: 104    Date: Sun Sep  9 01:46:40 2001 \n" +
                summary(0));
  EXPECT_EQ(result.status, 0);
}

TEST_F(TobarCommands, ListOfALongNamePushesTheSizeColumnRight) {
  const std::string name = "a_very_long_member_name.o";  // 27 characters quoted
  putLibrary({{name, &b}});
  const auto result = run({"/t", "app.lib"});
  EXPECT_EQ(result.output, banner() + "Member: 'a_very_long_member_name.o'  Size: " +
                               padded(std::to_string(b.bytes().size()), 6) +
                               " Date: Sun Sep  9 01:46:40 2001 \n" + summary(0));
}

TEST_F(TobarCommands, QuietListPrintsNothingAndSucceeds) {
  putLibrary({{"a.o", &a}});
  const auto result = run({"/q", "/t", "app.lib"});
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.status, 0);
}

// Replace

TEST_F(TobarCommands, ReplaceKeepsThePositionAndAppendsNewMembersInOrder) {
  putLibrary({{"a.o", &a}, {"b.o", &b}});
  put("b.o", newB);
  put("c.o", c);
  const auto result = run({"/r", "app.lib", "b.o", "c.o"});
  EXPECT_EQ(result.output, banner() + summary(0));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("app.lib")), libraryOf({{"a.o", &a}, {"b.o", &newB}, {"c.o", &c}}));
}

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
  putLibrary({{"a.o", &a}, {"b.o", &b}, {"c.o", &c}});
  const auto result = run({"/d", "app.lib", "b.o"});
  EXPECT_EQ(result.output, banner() + summary(0));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("app.lib")), libraryOf({{"a.o", &a}, {"c.o", &c}}));
}

struct MissingMemberCase {
  std::vector<std::string> names;
  std::string missing;
  int errors = 1;
};

void PrintTo(const MissingMemberCase& c, std::ostream* out) {
  for (const auto& n : c.names) *out << n << " ";
}

class TobarDeleteMissing : public TobarCommands,
                           public ::testing::WithParamInterface<MissingMemberCase> {};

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

TEST_F(TobarCommands, DeleteFindsAStoredNameWithItsBackslash) {
  putLibrary({{"a.o", &a}, {"obj\\c.o", &c}});
  EXPECT_EQ(run({"/d", "app.lib", "obj\\c.o"}).status, 0);
  EXPECT_EQ(readFile(dir.file("app.lib")), libraryOf({{"a.o", &a}}));
}

// Extract

TEST_F(TobarCommands, ExtractAllWritesEveryMemberInLibraryOrder) {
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
  const auto result = run({"/x", "app.lib", "c.o", "a.o"});
  EXPECT_EQ(result.output,
            banner() + "Extracting member 'c.o'.\nExtracting member 'a.o'.\n" + summary(0));
  EXPECT_EQ(readFile(dir.file("a.o")), a.bytes());
  EXPECT_EQ(readFile(dir.file("c.o")), c.bytes());
  EXPECT_FALSE(testsupport::fileExists(dir.file("b.o")));
}

TEST_F(TobarCommands, ExtractTakesTheFirstOfTwoMembersOfOneName) {
  const ObjectBuilder other = object("_other", {7, 8, 9, 10, 11, 12}, kTimeA);
  putLibrary({{"b.o", &b}, {"b.o", &other}});
  EXPECT_EQ(run({"/x", "app.lib", "b.o"}).status, 0);
  EXPECT_EQ(readFile(dir.file("b.o")), b.bytes());
}

TEST_F(TobarCommands, ExtractWithAMissingNameWritesNothing) {
  putLibrary({{"a.o", &a}, {"b.o", &b}});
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
  EXPECT_EQ(readFile(dir.file("a.o")), a.bytes());
}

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

INSTANTIATE_TEST_SUITE_P(
    Cases, TobarExtractPlainName,
    ::testing::Values(StoredNameCase{"a.o", "a.o"}, StoredNameCase{"obj\\a.o", "a.o"},
                      StoredNameCase{"..\\..\\b.o", "b.o"},
                      StoredNameCase{"..\\..\\up\\c.o", "c.o"},
                      StoredNameCase{"C:\\work\\d.o", "d.o"}, StoredNameCase{"D:e.o", "e.o"},
                      StoredNameCase{"\\abs\\f.o", "f.o"}, StoredNameCase{"x\\..\\g.o", "g.o"}));

TEST_F(TobarCommands, ExtractByTheStoredNameWithItsDirectory) {
  putLibrary({{"obj\\a.o", &a}});
  const auto result = run({"/x", "app.lib", "obj\\a.o"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir.file("a.o")), a.bytes());
  EXPECT_EQ(run({"/x", "app.lib", "a.o"}).output,
            banner() + "Error - 'a.o' is not a member of library 'app.lib'.\n" + summary(1));
}

TEST_F(TobarCommands, ExtractOfANameWithoutFileNameFails) {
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
    EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"app.lib", "b.o"}));
  }
}

// Failed writes never leave a broken library or member behind.

TEST_F(TobarCommands, LibraryThatCannotBeRenamedIntoPlaceFails) {
  put("a.o", a);
  std::filesystem::create_directory(dir.file("app.lib"));
  const auto result = run({"/c", "app.lib", "a.o"});
  EXPECT_EQ(result.output,
            banner() + "Error - Could not write library file 'app.lib'.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"a.o", "app.lib"}));
}

TEST_F(TobarCommands, LibraryInAMissingDirectoryFails) {
  put("a.o", a);
  const auto result = run({"/c", "none/app.lib", "a.o"});
  EXPECT_EQ(
      result.output,
      banner() + "Error - Could not open library file 'none/app.lib' for writing.\n" + summary(1));
  EXPECT_EQ(result.status, 1);
}

TEST_F(TobarCommands, MemberThatCannotBeWrittenLeavesTheOldLibrary) {
  putLibrary({{"a.o", &a}});
  const std::string before = readFile(dir.file("app.lib"));
  put("big.o", object("_big", std::vector<std::uint8_t>(6000, 0x5A), kTimeA));
  const auto result =
      tobarWithFileSizeLimit(dir.path(), {"/r", "app.lib", "big.o"}, before.size() + 2000);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output.rfind(banner() + "Error - ", 0), 0u) << result.output;
  EXPECT_EQ(result.output.substr(result.output.size() - summary(1).size()), summary(1));
  EXPECT_EQ(readFile(dir.file("app.lib")), before);
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"app.lib", "big.o"}));
}

TEST_F(TobarCommands, ExtractOntoADirectoryFailsAfterTheMembersBefore) {
  putLibrary({{"b.o", &b}, {"a.o", &a}, {"c.o", &c}});
  std::filesystem::create_directory(dir.file("a.o"));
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

void PrintTo(const BadLibraryCase& c, std::ostream* out) {
  *out << c.bytes.size() << " bytes: " << c.message;
}

class TobarBadLibrary : public TobarCommands,
                        public ::testing::WithParamInterface<BadLibraryCase> {};

TEST_P(TobarBadLibrary, IsReportedForEveryCommand) {
  writeFile(dir.file("bad.lib"), GetParam().bytes);
  put("a.o", a);
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"/t", "bad.lib"},
                                                    {"/x", "bad.lib"},
                                                    {"/d", "bad.lib", "a.o"},
                                                    {"/r", "bad.lib", "a.o"}}) {
    const auto result = run(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "");
    const std::string tail = "Error - " + GetParam().message + "\n" + summary(GetParam().errors);
    ASSERT_GE(result.output.size(), tail.size()) << result.output;
    EXPECT_EQ(result.output.substr(result.output.size() - tail.size()), tail) << result.output;
    EXPECT_EQ(readFile(dir.file("bad.lib")), GetParam().bytes);
  }
}

std::string truncatedMemberLibrary(std::size_t keep) {
  LibraryBuilder lib;
  lib.member("a.o", object("_a", {1, 2, 3, 4}, kTimeA, true)).truncateImage(keep);
  return lib.bytes();
}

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
  for (std::size_t length = 0; length < bytes.size(); length += 29) {
    SCOPED_TRACE(length);
    writeFile(dir.file("cut.lib"), bytes.substr(0, length));
    const auto result = run({"/t", "cut.lib"});
    EXPECT_TRUE(result.status == 0 || result.status == 1) << result.status;
    EXPECT_EQ(result.errors, "");
  }
}

}  // namespace

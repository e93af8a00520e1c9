// The reader's messages, versions, part listing and the two conditions that
// end the process: no directory in the program path, no database.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DatabaseFiles.h"
#include "DeviceDatabase.h"

namespace {

using restest::DatabaseDir;
using restest::layoutDatabase;
using restest::probeBlock;

// Captures stdout only while resPrintError runs and returns exactly what it wrote, trailing
// newline included, so each case below compares the whole printed text.
std::string printed(int code) {
  testing::internal::CaptureStdout();
  resPrintError(code);
  return testing::internal::GetCapturedStdout();
}

// Every code with a message of its own (10, 11 and 13 to 26) is checked, and so are its
// neighbours: 1, 5, 9, 12, 27, 99 and -1 all fall back to the unknown-code line, while 0 prints
// nothing at all.
TEST(PrintError, OneLinePerCode) {
  const std::string unknown = "Error: Unknown Error Code.\n";
  const std::pair<int, std::string> cases[] = {
      {0, ""},
      {1, unknown},
      {5, unknown},
      {9, unknown},
      {10, "Error: Part Name is not specified on command line.\n"},
      {11, "Error: First Record in Resource File is not RES_FILE_VERSION_INFO_TYPE.\n"},
      {12, unknown},
      {13, "Error: Records of type PARTS_INDEX_TYPE are missing in Resource File.\n"},
      {14, "Error: Information for the desired part is not found in Resource file.\n"},
      {15, "Error: Information for the desired part is not complete in Resource file.\n"},
      {16, "Error: First Record is not PART_INFO_TYPE.\n"},
      {17, "Error: Information in PART_INFO_TYPE record for desired part is incorrrect.\n"},
      {18, "Error: Configuration Information missing for the desired part.\n"},
      {19, "Error: First Record in Config Info is not CONFIGREG_INFO_TYPE.\n"},
      {20, "Error: Information in CONFIGREG_INFO_TYPE record for desired part is incorrrect.\n"},
      {21, "Error: Config Switch Information missing for the desired part.\n"},
      {22, "Error: First Record in Config Switch Info is not SWITCH_INFO_TYPE.\n"},
      {23, "Error: Information in SWITCH_INFO_TYPE record for desired part is incorrrect.\n"},
      {24, "Error: Config Switch Value Information missing for the desired part.\n"},
      {25, "Error: First Record in Config Switch Value Info is not SETTING_VALUE_TYPE.\n"},
      {26, "Error: Information in SETTING_VALUE_TYPE record for desired part is incorrrect.\n"},
      {27, unknown},
      {99, unknown},
      {-1, unknown},
  };
  for (const auto& [code, line] : cases) EXPECT_EQ(printed(code), line) << "code " << code;
}

// A version line with no value field makes the load return 12, but 12 has no message of its own,
// so a caller that reports the code prints the unknown-code line.
TEST(PrintError, VersionFieldMissingGivesTwelveAndTheUnknownLine) {
  DatabaseDir db;
  int code = db.load("<RES_FILE_VERSION_INFO_TYPE>\n<PARTS_INDEX_TYPE><XT1><0>\n", "XT1");
  EXPECT_EQ(code, 12);
  EXPECT_EQ(printed(code), "Error: Unknown Error Code.\n");
}

TEST(ReaderVersion, Constants) {
  EXPECT_STREQ(resReaderVersion(), "v1.1");
  EXPECT_EQ(resReaderVersionNumber(), 101);
}

// Worked cases: the part before the first dot is multiplied by 100 and the part after it is added,
// so "12.34" gives 1234, "1.5" gives 105 and "7" gives 700. A third field is ignored ("1.2.3"
// gives 102), letters count as 0, an empty leading part leaves only the fraction (".5" gives 5),
// and a long integer is simply multiplied ("99999" gives 9999900).
TEST(DatabaseVersion, NumberFromTheVersionText) {
  const std::pair<std::string, int> cases[] = {
      {"12.34", 1234}, {"00.00", 0}, {"1.5", 105}, {"7", 700},
      {"1.2.3", 102},  {"x.y", 0},   {".5", 5},    {"99999", 9999900},
  };
  for (const auto& [text, number] : cases) {
    DatabaseDir db;
    // The version is taken from the first line even though the index is missing.
    ASSERT_EQ(db.load("<RES_FILE_VERSION_INFO_TYPE><" + text + ">\n", "XT1"), 13);
    // The version text is kept exactly as written, so "1.5" stays "1.5" and is not widened to
    // "01.05".
    EXPECT_EQ(resDatabaseVersion(), text);
    EXPECT_EQ(resVersionNumber(), number) << text;
  }
}

// The names come back in the order of the index lines, not sorted, and resPartCount reports how
// many were listed.
TEST(ListParts, EveryIndexNameInFileOrder) {
  DatabaseDir db;
  db.write(layoutDatabase("<RES_FILE_VERSION_INFO_TYPE><01.00>",
                          {{"XT4420", 0}, {"ZZ1", 0}, {"AA2", 0}}, {probeBlock()}));
  std::optional<std::vector<std::string>> names = resListParts(db.programPath().c_str());
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (std::vector<std::string>{"XT4420", "ZZ1", "AA2"}));
  EXPECT_EQ(resPartCount(), 3);
}

// An index line with no name is skipped, and a line that has a name but no offset ("B") still
// counts. "C" follows a PART_INFO_TYPE line and is not listed, so the count is 2.
TEST(ListParts, IndexLineWithoutNameIsLeftOut) {
  DatabaseDir db;
  db.write("<RES_FILE_VERSION_INFO_TYPE><01.00>\n<PARTS_INDEX_TYPE><A><0>\n<PARTS_INDEX_TYPE>\n"
           "<PARTS_INDEX_TYPE><B>\n<PART_INFO_TYPE><1>\n<PARTS_INDEX_TYPE><C><0>\n");
  std::optional<std::vector<std::string>> names = resListParts(db.programPath().c_str());
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(resPartCount(), 2);
}

// Sets up a known state first, a listing that counted one part and a load that recorded version
// 04.04; each bad file below must leave both untouched.
TEST(ListParts, BadFirstLinesGiveNothingAndKeepCountAndVersion) {
  DatabaseDir db;
  db.write("<RES_FILE_VERSION_INFO_TYPE><01.00>\n<PARTS_INDEX_TYPE><A><0>\n");
  ASSERT_TRUE(resListParts(db.programPath().c_str()));
  ASSERT_EQ(resPartCount(), 1);
  ASSERT_EQ(db.load("<RES_FILE_VERSION_INFO_TYPE><04.04>\n", "A"), 13);
  // The rejected files: an empty one, an index line before the version line, a version line with
  // nothing after it, a version line followed by a blank line, and a version line followed by a
  // part record instead of an index line.
  for (const char* contents :
       {"", "<PARTS_INDEX_TYPE><A><0>\n<RES_FILE_VERSION_INFO_TYPE><01.00>\n",
        "<RES_FILE_VERSION_INFO_TYPE><09.09>\n", "<RES_FILE_VERSION_INFO_TYPE><09.09>\n\n",
        "<RES_FILE_VERSION_INFO_TYPE><09.09>\n<PART_INFO_TYPE><A>\n"}) {
    db.write(contents);
    // A failed listing returns an empty optional, not an empty vector.
    EXPECT_FALSE(resListParts(db.programPath().c_str())) << contents;
    EXPECT_EQ(resPartCount(), 1);
    EXPECT_EQ(resDatabaseVersion(), "04.04");
  }
}

// ------------------------------------------------------------ the path

TEST(DatabasePath, BackslashAlsoSeparatesTheProgramDirectory) {
  DatabaseDir db;
  db.write(layoutDatabase("<RES_FILE_VERSION_INFO_TYPE><01.00>", {{"XT4420", 0}}, {probeBlock()}));
  // The file name is joined with a backslash, yet the load still finds the database in db.path(),
  // so the directory is cut off at a backslash as well as at a slash.
  std::string windowsStyle = db.path() + "\\_varnel.exe";
  EXPECT_EQ(resLoadPart("XT4420", windowsStyle.c_str()), 0);
}

// With a null program path, both the load and the listing open the database by its bare file name.
// The child therefore changes into the database directory first; exit 99 marks a failed chdir and
// 98 a failed look-up, kept apart from the success code 0.
TEST(DatabasePath, NullProgramPathOpensTheDatabaseInTheCurrentDirectory) {
  DatabaseDir db;
  db.write(layoutDatabase("<RES_FILE_VERSION_INFO_TYPE><01.00>", {{"XT4420", 0}}, {probeBlock()}));
  EXPECT_EXIT(
      {
        if (::chdir(db.path().c_str()) != 0) std::exit(99);
        std::exit(resLoadPart("XT4420", nullptr) == 0 && resListParts(nullptr) ? 0 : 98);
      },
      testing::ExitedWithCode(0), "");
}

// A path with no separator ("_varnel") or an empty path leaves no directory to put the database
// in. stdoutToStderr is needed because death tests match only the child's stderr, and the string
// matcher needs the text exactly, with a leading newline and no trailing one.
TEST(DatabasePathDeathTest, ProgramPathWithoutDirectoryEndsTheProcess) {
  EXPECT_EXIT(
      {
        restest::stdoutToStderr();
        resLoadPart("XT4420", "_varnel");
      },
      testing::ExitedWithCode(1),
      testing::Matcher<const std::string&>("\nError: Unable to determine resource file path."));
  EXPECT_EXIT(
      {
        restest::stdoutToStderr();
        resListParts("");
      },
      testing::ExitedWithCode(1),
      testing::Matcher<const std::string&>("\nError: Unable to determine resource file path."));
}

// For a file that is absent, both entry points print the full database path after "File not found
// - " and exit with 1.
TEST(DatabasePathDeathTest, MissingDatabaseEndsTheProcess) {
  DatabaseDir db;  // nothing written
  std::string expected = "\nError: File not found - " + db.databasePath() + "\n";
  EXPECT_EXIT(
      {
        restest::stdoutToStderr();
        resLoadPart("XT4420", db.programPath().c_str());
      },
      testing::ExitedWithCode(1), testing::Matcher<const std::string&>(expected));
  EXPECT_EXIT(
      {
        restest::stdoutToStderr();
        resListParts(db.programPath().c_str());
      },
      testing::ExitedWithCode(1), testing::Matcher<const std::string&>(expected));
}

// A directory named like the database is no database: it is not found.
TEST(DatabasePathDeathTest, DirectoryNamedLikeTheDatabase) {
  DatabaseDir db;
  // Puts a directory at the very path where the database file is looked for.
  std::filesystem::create_directory(db.databasePath());
  std::string expected = "\nError: File not found - " + db.databasePath() + "\n";
  EXPECT_EXIT(
      {
        restest::stdoutToStderr();
        resLoadPart("XT4420", db.programPath().c_str());
      },
      testing::ExitedWithCode(1), testing::Matcher<const std::string&>(expected));
}

// With a null program path the message names the bare file name, since the database is looked for
// in the current directory.
TEST(DatabasePathDeathTest, MissingDatabaseInTheCurrentDirectory) {
  DatabaseDir db;
  EXPECT_EXIT(
      {
        if (::chdir(db.path().c_str()) != 0) std::exit(99);
        restest::stdoutToStderr();
        resLoadPart("XT4420", nullptr);
      },
      testing::ExitedWithCode(1),
      testing::Matcher<const std::string&>("\nError: File not found - 8bit_device.info\n"));
}

}  // namespace

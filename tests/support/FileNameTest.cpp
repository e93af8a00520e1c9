/*
 * Checks how FileName splits a name into directory, base name and extension, how it tests the file
 * and its directory on disk, and what it prints; DirName, existingFileName and openInputFile are
 * covered too. The split table runs each input through every accessor at once. The disk tests
 * build files in a testsupport::TempDir, and some switch the current directory with inDirectory so
 * that relative names resolve inside the temporary directory.
 */
#include "FileName.h"
#include "FileHandle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "TextStream.h"

namespace {

// One row of the split table: the input text and the expected path(), baseName(), ext() and
// fullName(); name() is checked as baseName followed by ext.
struct SplitCase {
  const char* text;
  const char* path;
  const char* baseName;
  const char* ext;
  const char* fullName;
};

TEST(FileName, SplitsAtTheLastSlashOrBackslashAndTheLastDot) {
  // fullName() joins path and name with '/', even after a backslash path, so "app" gives "/app"
  // and "" gives "/". A trailing separator leaves the name empty, and a dot is the extension only
  // after the last separator, as "lib.d/x" shows. A leading backslash leaves the path empty, while
  // a leading '/' keeps "/".
  const SplitCase cases[] = {
      {"c:\\work\\app.lkr", "c:\\work", "app", ".lkr", "c:\\work/app.lkr"},
      {"/work/src/app.lkr", "/work/src", "app", ".lkr", "/work/src/app.lkr"},
      {"app", "", "app", "", "/app"},
      {"a.b.c", "", "a.b", ".c", "/a.b.c"},
      {"x.", "", "x", ".", "/x."},
      {".lkr", "", "", ".lkr", "/.lkr"},
      {"dir\\", "dir", "", "", "dir/"},
      {"dir/", "dir", "", "", "dir/"},
      {"\\x.o", "", "x", ".o", "/x.o"},
      {"lib/x.o", "lib", "x", ".o", "lib/x.o"},
      {"lib\\sub/x.o", "lib\\sub", "x", ".o", "lib\\sub/x.o"},
      {"lib/sub\\x.o", "lib/sub", "x", ".o", "lib/sub/x.o"},
      {"lib.d/x", "lib.d", "x", "", "lib.d/x"},
      {"a.d\\x", "a.d", "x", "", "a.d/x"},
      {"c:\\x.o", "c:", "x", ".o", "c:/x.o"},
      {"/x.o", "/", "x", ".o", "/x.o"},
      {"", "", "", "", "/"},
  };
  for (const SplitCase& c : cases) {
    const FileName name(c.text);
    EXPECT_EQ(name.path(), c.path) << c.text;
    EXPECT_EQ(name.baseName(), c.baseName) << c.text;
    EXPECT_EQ(name.ext(), c.ext) << c.text;
    EXPECT_EQ(name.name(), std::string(c.baseName) + c.ext) << c.text;
    EXPECT_EQ(name.fullName(), c.fullName) << c.text;
    // hasPath() and hasName() must match whether the expected path and base name are non-empty, so
    // ".lkr" counts as having no name.
    EXPECT_EQ(name.hasPath(), *c.path != '\0') << c.text;
    EXPECT_EQ(name.hasName(), *c.baseName != '\0') << c.text;
  }
}

TEST(FileName, ExistenceTests) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("app.lkr"), "x");
  testsupport::writeFile(dir.file(".lkr"), "x");

  EXPECT_TRUE(FileName(dir.file("app.lkr")).fileExists());
  EXPECT_TRUE(FileName(dir.file("app.lkr")).pathExists());
  EXPECT_FALSE(FileName(dir.file("missing.o")).fileExists());
  // pathExists() tests only the directory part, so a missing file in an existing directory still
  // passes.
  EXPECT_TRUE(FileName(dir.file("missing.o")).pathExists());
  // A name without a base name is never found, even when the file exists.
  EXPECT_FALSE(FileName(dir.file(".lkr")).fileExists());
  // The directory of a backslash name is tested as written, joined with "/".
  EXPECT_TRUE(FileName(dir.path() + "\\app.lkr").fileExists());
  EXPECT_FALSE(FileName(dir.file("nodir/app.lkr")).pathExists());

  const FileName empty("");
  EXPECT_FALSE(empty.fileExists());
  EXPECT_FALSE(empty.pathExists());
  // No directory part: not even the current directory counts.
  EXPECT_FALSE(FileName("app.lkr").pathExists());
}

// Runs `body` with the current directory changed to `directory`.
template <typename Body>
void inDirectory(const std::string& directory, Body body) {
  // The current directory is shared by the whole process, so it is put back after body; otherwise
  // later tests would resolve relative names inside the temporary directory.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  body();
  std::filesystem::current_path(previous);
}

TEST(FileName, NameWithoutDirectoryIsTestedInTheCurrentDirectory) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("app.o"), "x");
  std::filesystem::create_directory(dir.file("lib"));
  testsupport::writeFile(dir.file("lib/x.o"), "x");
  inDirectory(dir.path(), [] {
    EXPECT_TRUE(FileName("app.o").fileExists());
    EXPECT_FALSE(FileName("other.o").fileExists());
    EXPECT_TRUE(FileName("lib/x.o").fileExists());
    EXPECT_TRUE(FileName("lib/x.o").pathExists());
    // The backslash directory part is tested as "lib/x.o", which is why this name is found on a
    // system that uses '/'.
    EXPECT_TRUE(FileName("lib\\x.o").fileExists());
    EXPECT_TRUE(DirName("lib").dirExists());
  });
}

TEST(FileName, NameInTheRootDirectoryKeepsItsDirectory) {
  // "/" splits into the path "/" and an empty name, so the directory test passes while the file
  // test fails.
  const FileName root("/");
  EXPECT_TRUE(root.hasPath());
  EXPECT_FALSE(root.hasName());
  EXPECT_TRUE(root.pathExists());
  EXPECT_FALSE(root.fileExists());
}

TEST(FileName, Print) {
  TextStream out;
  FileName("dir\\app.lkr").print(out);
  // Each quoted field is followed by a space before its newline, and booleans print as 1 or 0.
  EXPECT_EQ(out.str(),
            "path()='dir' \nname()='app.lkr' \next()='.lkr' \nfullName()='dir/app.lkr' \n"
            "hasName()=1\nhasPath()=1\npathExists()=0\nfileExists()=0\n");
}

TEST(DirName, DirExists) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("plain"), "x");
  EXPECT_TRUE(DirName(".").dirExists());
  EXPECT_TRUE(DirName(dir.path()).dirExists());
  EXPECT_FALSE(DirName("").dirExists());
  // A path that exists but names a regular file does not count as a directory.
  EXPECT_FALSE(DirName(dir.file("plain")).dirExists());
  EXPECT_FALSE(DirName(dir.file("missing")).dirExists());
  // DirName keeps its text as given, with backslashes unchanged.
  EXPECT_EQ(DirName("some\\dir").name(), "some\\dir");

  TextStream out;
  DirName(".").print(out);
  EXPECT_EQ(out.str(), "name()='.' \ndirExists()=1\n");
}

}  // namespace

namespace {

// Every search opens the name it tested: a directory part written with "\"
// is tested and opened as the directory joined by "/".
TEST(FileName, ExistingFileNameIsTheNameThatWasTested) {
  testsupport::TempDir dir;
  std::filesystem::create_directory(dir.file("sub"));
  testsupport::writeFile(dir.file("sub/inc.lkr"), "x");
  testsupport::writeFile(dir.file("app.o"), "x");
  // In each row, found is what existingFileName returns, empty when nothing is found, and
  // fileExists() must agree with it; "\\app.o" is found as "app.o" because its path part is empty.
  inDirectory(dir.path(), [] {
    struct Case {
      const char* text;
      const char* found;
    } cases[] = {
        {"sub\\inc.lkr", "sub/inc.lkr"},
        {"sub/inc.lkr", "sub/inc.lkr"},
        {"./sub\\inc.lkr", "./sub/inc.lkr"},
        {"app.o", "app.o"},
        {"\\app.o", "app.o"},
        {"sub\\missing.lkr", ""},
        {"sub\\", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(existingFileName(c.text), c.found) << c.text;
      EXPECT_EQ(FileName(c.text).fileExists(), *c.found != '\0') << c.text;
    }
    // testedName() gives the converted name whether or not the file is there.
    EXPECT_EQ(FileName("sub\\inc.lkr").testedName(), "sub/inc.lkr");
    EXPECT_EQ(FileName("none.o").testedName(), "none.o");
    EXPECT_EQ(FileName("/x.o").testedName(), "/x.o");
  });
}

// A directory is found by the search like a file, but never opens as one.
TEST(FileHandle, OpenInputFileRefusesADirectory) {
  testsupport::TempDir dir;
  std::filesystem::create_directory(dir.file("dir.lkr"));
  testsupport::writeFile(dir.file("file.lkr"), "abc");
  // The directory exists, yet opening it gives nullptr, as a missing file does; only the regular
  // file returns a handle, and its first byte is read back.
  EXPECT_EQ(openInputFile(dir.file("dir.lkr"), "r"), nullptr);
  EXPECT_EQ(openInputFile(dir.file("missing.lkr"), "rb"), nullptr);
  const FileHandle file = openInputFile(dir.file("file.lkr"), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fgetc(file.get()), 'a');
}

}  // namespace

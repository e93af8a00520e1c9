/*
 * Checks the helpers that turn a command-line name into list and debug-data file names.
 * findExtension gives the index of the extension's dot, or the name's length when its last part
 * has none. forceExtension keeps the name up to that index and adds a dot and the given extension.
 * findInputFile then looks on disk for the forced name, trying other cases of the extension only.
 */
#include "FileExtension.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace {

struct ExtensionCase {
  const char* path;
  std::size_t dot;  // findExtension
  const char* extension;
  const char* forced;
};

// Only the last dot before any '/', '\\' or ':' counts. For "a.b.c" that dot is at index 3, so
// "a.b" plus ".SDI" gives "a.b.SDI". For "C:.x" the colon ends the search just before the dot at
// 2, which is still found, giving "C:.LST".
TEST(FileExtension, FindAndForce) {
  const ExtensionCase cases[] = {
      {"prog", 4, "LST", "prog.LST"},
      {"prog.asm", 4, "LST", "prog.LST"},
      {"prog.", 4, "LST", "prog.LST"},
      {"prog.lst", 4, "LST", "prog.LST"},
      {"prog.lst", 4, "SDI", "prog.SDI"},
      {"a.b.c", 3, "SDI", "a.b.SDI"},
      {".lst", 0, "LST", ".LST"},
      {"", 0, "LST", ".LST"},
      {"D:\\old.dir\\prog", 15, "SDI", "D:\\old.dir\\prog.SDI"},
      // Both separators end the search: the dot of a directory is no extension.
      {"dir.x/file", 10, "LST", "dir.x/file.LST"},
      {"../up/prog", 10, "LST", "../up/prog.LST"},
      {"C:prog", 6, "LST", "C:prog.LST"},
      {"C:.x", 2, "LST", "C:.LST"},
  };
  for (const ExtensionCase& c : cases) {
    EXPECT_EQ(extract::findExtension(c.path), c.dot) << c.path;
    EXPECT_EQ(extract::forceExtension(c.path, c.extension), c.forced) << c.path;
  }
}

// Each part of the name is hundreds of characters long, and the directory name holds a dot that
// the extension search must not reach.
TEST(FileExtension, NamesOfAnyLength) {
  std::string directory(600, 'd');
  std::string path = directory + ".x/" + std::string(700, 'n') + ".asm";
  EXPECT_EQ(extract::forceExtension(path, "SDI"), directory + ".x/" + std::string(700, 'n') + ".SDI");
}

// Lookup order: the exact forced name, then the all-lower extension, then other mixings such as
// ".Lst". With none present the forced name comes back unchanged.
TEST(FileExtension, InputFileFallsBackToTheExtensionInAnotherCase) {
  testsupport::TempDir dir;
  const std::string forced = dir.file("p.LST");
  EXPECT_EQ(extract::findInputFile(forced), forced);  // none: the name itself

  testsupport::writeFile(dir.file("p.Lst"), "");
  EXPECT_EQ(extract::findInputFile(forced), dir.file("p.Lst"));
  testsupport::writeFile(dir.file("p.lst"), "");
  EXPECT_EQ(extract::findInputFile(forced), dir.file("p.lst"));  // all lower first
  testsupport::writeFile(forced, "");
  EXPECT_EQ(extract::findInputFile(forced), forced);  // the exact name first

  // Only the extension's case varies, never the name's.
  testsupport::writeFile(dir.file("Q.lst"), "");
  EXPECT_EQ(extract::findInputFile(dir.file("q.LST")), dir.file("q.LST"));
}

}  // namespace

/*
 * Checks the fixed tool banners, the linker version number and the one-line notice, then runs a
 * probe program beside a written device database and compares the version line it prints and its
 * exit status. runBesideDatabase copies the probe from IDENTITY_PROBE into a fresh temporary
 * directory and runs it there, so each test controls which database file it sees.
 */
#include "ToolIdentity.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace {

TEST(ToolIdentity, BannerLines) {
  EXPECT_EQ(linkerBanner(), "VARNEL 4.42, Linker");
  EXPECT_EQ(librarianBanner(), "TOBAR 4.42, Librarian");
  EXPECT_EQ(debugConverterShortBanner(), "KESTOR 4.42");
  EXPECT_EQ(debugConverterBanner(), "KESTOR 4.42, COFF to COD File Converter");
  EXPECT_EQ(hexConverterBanner(), "PALUDE 4.42, COFF to HEX File Converter");
  EXPECT_EQ(coffDumpBanner(), "GRENOT 4.42, COFF Dump Utility");
  EXPECT_EQ(codDumpBanner(), "FIRAM 4.42, COD Dump Utility");
  EXPECT_EQ(coffDisassemblerBanner(), "LUVRA 4.42, COFF Disassembler");
  EXPECT_EQ(databaseReaderBanner(), "Database Reader v1.1");
}

TEST(ToolIdentity, VersionNumber) { EXPECT_EQ(linkerVersionNumber(), 44200); }

TEST(ToolIdentity, NoticeLineIsOneLine) {
  const std::string line = copyrightLine();
  EXPECT_FALSE(line.empty());
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line.find('\r'), std::string::npos);
}

}  // namespace

namespace {

// Runs a copy of the identity probe in a directory of its own, beside the
// given database text (none when `database` is null).
testsupport::RunResult runBesideDatabase(const testsupport::TempDir& dir, const char* database) {
  const std::string probe = dir.file("identity_probe");
  std::filesystem::copy_file(IDENTITY_PROBE, probe);
  // A null database leaves the directory without the file, for the missing-file run.
  if (database != nullptr) testsupport::writeFile(dir.file("8bit_device.info"), database);
  return testsupport::runProgram(probe, {}, dir.path());
}

TEST(ToolIdentity, DatabaseVersionWithoutTheProbePart) {
  testsupport::TempDir dir;
  const testsupport::RunResult run = runBesideDatabase(
      dir, "<RES_FILE_VERSION_INFO_TYPE><12.34>\n<PARTS_INDEX_TYPE><OTHER><0>\n");
  EXPECT_EQ(run.output, "Device Database Version 12.34\nafter\n");
  EXPECT_EQ(run.status, 0);
}

TEST(ToolIdentity, DatabaseVersionWithTheProbePart) {
  testsupport::TempDir dir;
  const std::string index = "<RES_FILE_VERSION_INFO_TYPE><03.07>\r\n<PARTS_INDEX_TYPE><XT4420><";
  const std::string part =
      "<PART_INFO_TYPE><4420><XT4420><velmo><0><1><0><1><0><0><0><0><0>\n";
  // The offset field is hexadecimal; the part line follows the index line.
  std::string text = index + "00>\n";
  // The index line is first built with the two-digit placeholder "00" to measure its length; the
  // real offset, printed as two hex digits, has the same width, so it names the exact start of the
  // part line.
  char offset[8];
  std::snprintf(offset, sizeof offset, "%02zx", text.size());
  text = index + offset + ">\n" + part;
  const testsupport::RunResult run = runBesideDatabase(dir, text.c_str());
  EXPECT_EQ(run.output, "Device Database Version 03.07\nafter\n");
  EXPECT_EQ(run.status, 0);
}

TEST(ToolIdentity, MissingDatabaseEndsTheRun) {
  testsupport::TempDir dir;
  const testsupport::RunResult run = runBesideDatabase(dir, nullptr);
  // The error names the database path inside the probe's own directory, after an empty line, and
  // the run ends with status 1.
  EXPECT_EQ(run.output, "\nError: File not found - " + dir.file("8bit_device.info") + "\n");
  EXPECT_EQ(run.status, 1);
}

}  // namespace

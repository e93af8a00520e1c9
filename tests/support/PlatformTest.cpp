/*
 * Checks the platform layer: 32-bit number parsing, switch detection, path separators and joining,
 * and ASCII-only case folding. It also covers reading text lines, starting child processes, the
 * program's own path, giving freed memory back, and how a failed check and an internal fault
 * behave in a normal build. The disk cases use a testsupport::TempDir, and the memory test reads
 * this process's RssAnon line from /proc.
 */
#include "Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

struct NumberCase {
  const char* text;
  int base;
  std::uint32_t value;
  std::size_t used;
};

TEST(Platform, UnsignedNumbersReadAsOn32Bits) {
  // used counts the characters consumed, including leading spaces and a "0x" prefix. Values past
  // 32 bits, and negatives, saturate to 0xFFFFFFFF, and "0x" with no digits consumes only the 0.
  const NumberCase cases[] = {
      {"0", 0, 0, 1},
      {"123abc", 10, 123, 3},
      {"0x1F", 0, 0x1F, 4},
      {"0x1F", 16, 0x1F, 4},
      {"1F", 16, 0x1F, 2},
      {"017", 0, 017, 3},
      {"  42", 10, 42, 4},
      {"4294967295", 10, 0xFFFFFFFFu, 10},
      {"4294967296", 10, 0xFFFFFFFFu, 10},
      {"99999999999999999999999", 10, 0xFFFFFFFFu, 23},
      {"0x100000000", 0, 0xFFFFFFFFu, 11},
      {"-1", 10, 0xFFFFFFFFu, 2},
      {"", 10, 0, 0},
      {"x", 10, 0, 0},
      {"0x", 0, 0, 1},
  };
  for (const NumberCase& c : cases) {
    // used starts at 99, so the check fails if a call does not set it.
    std::size_t used = 99;
    EXPECT_EQ(platform::parseUnsigned32(c.text, c.base, &used), c.value) << c.text;
    EXPECT_EQ(used, c.used) << c.text;
  }
}

TEST(Platform, SignedNumbersSaturateAt32Bits) {
  EXPECT_EQ(platform::parseSigned32("2147483647", 10), 2147483647);
  EXPECT_EQ(platform::parseSigned32("2147483648", 10), 2147483647);
  EXPECT_EQ(platform::parseSigned32("-2147483648", 10), INT32_MIN);
  EXPECT_EQ(platform::parseSigned32("-99999999999", 10), INT32_MIN);
  EXPECT_EQ(platform::parseSigned32("-12", 10), -12);
}

TEST(Platform, SwitchesAndAbsolutePaths) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("a.o"), "x");
  // A leading '-' or '/' marks a switch unless the text names an existing file or directory, so an
  // absolute path that does not exist counts as a switch.
  EXPECT_TRUE(platform::isSwitch("/p"));
  EXPECT_TRUE(platform::isSwitch("-p"));
  EXPECT_TRUE(platform::isSwitch("/nonexistent-varnel-path/x.o"));
  EXPECT_FALSE(platform::isSwitch(dir.file("a.o")));
  EXPECT_FALSE(platform::isSwitch(dir.path()));
  EXPECT_FALSE(platform::isSwitch("a.o"));
  EXPECT_FALSE(platform::isSwitch(""));
}

TEST(Platform, SeparatorsAndJoining) {
  // Either separator counts, and the index returned is that of the later one.
  EXPECT_EQ(platform::lastSeparator("a/b\\c"), 3u);
  EXPECT_EQ(platform::lastSeparator("a\\b/c"), 3u);
  EXPECT_EQ(platform::lastSeparator("abc"), std::string::npos);
  EXPECT_EQ(platform::joinPath("dir", "x"), "dir/x");
  // No second '/' is added after a trailing one, and an empty directory gives the name alone.
  EXPECT_EQ(platform::joinPath("dir/", "x"), "dir/x");
  EXPECT_EQ(platform::joinPath("", "x"), "x");
}

TEST(Platform, CaseFoldingIsAsciiOnly) {
  EXPECT_EQ(platform::toLowerAscii("AbC\xC4"), "abc\xC4");
  EXPECT_EQ(platform::toUpperAscii("aBc\xE4"), "ABC\xE4");
  EXPECT_TRUE(platform::equalNoCase("HeLLo", "hello"));
  EXPECT_LT(platform::compareNoCase("abc", "ABD"), 0);
  EXPECT_GT(platform::compareNoCase("abcd", "ABC"), 0);
  EXPECT_FALSE(platform::isAlphaAscii('\xE4'));
}

TEST(Platform, TextLinesAcceptBothLineEnds) {
  testsupport::TempDir dir;
  // The text holds both a CRLF and an LF line end, and a last line with no end at all.
  testsupport::writeFile(dir.file("t"), std::string("one\r\ntwo\n\x1A three\r\nlast", 22));
  std::FILE* f = std::fopen(dir.file("t").c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string line;
  ASSERT_TRUE(platform::readTextLine(f, line));
  EXPECT_EQ(line, "one");
  ASSERT_TRUE(platform::readTextLine(f, line));
  EXPECT_EQ(line, "two");
  ASSERT_TRUE(platform::readTextLine(f, line));
  // The byte 0x1A stays in the line, and reading goes on after it.
  EXPECT_EQ(line, "\x1A three");
  ASSERT_TRUE(platform::readTextLine(f, line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(platform::readTextLine(f, line));
  std::fclose(f);
}

TEST(Platform, SpawnWaitsAndReportsStatus) {
  // A program that cannot start and a child killed by a signal both give -1; only runChild below
  // tells the two apart.
  EXPECT_EQ(platform::spawnAndWait("/bin/sh", {"sh", "-c", "exit 5"}), 5);
  EXPECT_EQ(platform::spawnAndWait("/bin/true", {"true"}), 0);
  EXPECT_EQ(platform::spawnAndWait("/nonexistent/program", {"program"}), -1);
  EXPECT_EQ(platform::spawnAndWait("/bin/sh", {"sh", "-c", "kill -9 $$"}), -1);
}

TEST(Platform, RunChildTellsNotStartedFromKilled) {
  platform::ChildEnd exited = platform::runChild("/bin/sh", {"sh", "-c", "exit 5"});
  EXPECT_TRUE(exited.started);
  EXPECT_EQ(exited.status, 5);
  EXPECT_FALSE(platform::runChild("/nonexistent/program", {"program"}).started);
  platform::ChildEnd killed = platform::runChild("/bin/sh", {"sh", "-c", "kill -9 $$"});
  EXPECT_TRUE(killed.started);
  EXPECT_EQ(killed.status, -1);
}

TEST(Platform, ProgramPathIsThisExecutable) {
  std::string path = platform::programPath();
  // The test binary is expected to be named platform_tests and to sit in programDirectory().
  EXPECT_NE(path.find("platform_tests"), std::string::npos);
  EXPECT_EQ(platform::programDirectory() + "/platform_tests", path);
}

// Anonymous resident memory of this process, in KiB.
[[maybe_unused]] long residentAnonymousKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The text after the 8-character prefix goes to stol, which skips the leading spaces and stops
    // at the unit.
    if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8));
  }
  // -1 when the line is missing, which makes the ASSERT_GT below fail.
  return -1;
}

TEST(Platform, FreedMemoryLeavesTheResidentSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own pages";
#else
  // Many small blocks, most of them freed: the heap keeps its pages until
  // they are handed back, since a few blocks still live between them.
  std::vector<std::unique_ptr<char[]>> blocks(1 << 17);
  for (auto& block : blocks) {
    block = std::make_unique<char[]>(480);
    std::fill_n(block.get(), 480, 'x');
  }
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    if (k % 64 != 0) blocks[k].reset();
  }
  const long before = residentAnonymousKiB();
  platform::returnFreedMemory();
  const long after = residentAnonymousKiB();
  ASSERT_GT(before, 0);
  EXPECT_LT(after, before - 32 * 1024) << before << " KiB before, " << after << " KiB after";
#endif
}

TEST(PlatformDeathTest, FailedCheckNamesConditionFileAndLine) {
  // In a normal build a failed check exits with status 3 rather than aborting.
  EXPECT_EXIT(VV_ASSERT(1 == 2), testing::ExitedWithCode(3),
              "Assertion failed: 1 == 2, file .*PlatformTest.cpp, line [0-9]+");
}

TEST(Platform, InternalFaultReturnsInANormalBuild) {
  // The caller goes on to report the fault as an error of its own.
  platform::internalFault("output check", __FILE__, __LINE__);
  SUCCEED();
}

}  // namespace

// The file stream reads in blocks of 64 KiB: lines, carriage returns and the
// end of the input that fall on a block's edge must read as they do one
// character at a time through the base stream.
#include "CharStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

constexpr std::size_t kBlock = 64 * 1024;

// The base class's getLine, over getChar and ungetChar of a string.
class StringStream : public extract::CharStream {
 public:
  explicit StringStream(std::string input) : cInput(std::move(input)) {}
  int getChar() override { return cPosition < cInput.size() ? static_cast<unsigned char>(cInput[cPosition++]) : -1; }
  void ungetChar(int) override { --cPosition; }
  int putChar(int c) override { return c; }
  int seek(long, int) override { return -1; }
  void flush() override {}

 private:
  std::string cInput;
  std::size_t cPosition = 0;
};

std::vector<std::string> referenceLines(const std::string& bytes, std::size_t size) {
  StringStream stream(bytes);
  std::vector<std::string> lines;
  std::string line;
  while (stream.getLine(line, size)) lines.push_back(line);
  return lines;
}

std::vector<std::string> fileLines(const std::string& bytes, std::size_t size) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("in"), bytes);
  std::FILE* file = std::fopen(dir.file("in").c_str(), "r");
  extract::FileStream stream(file);
  std::vector<std::string> lines;
  std::string line;
  while (stream.getLine(line, size)) lines.push_back(line);
  std::fclose(file);
  return lines;
}

// `before` characters of filler, then the tail, so that the tail's first
// character is the first of the second block when before is 64 KiB.
std::string atEdge(std::size_t before, const std::string& tail) {
  std::string bytes;
  while (bytes.size() < before) bytes += std::string(std::min<std::size_t>(99, before - bytes.size()), 'f') + "\n";
  bytes.resize(before, 'f');
  return bytes + tail;
}

TEST(FileStreamBlocks, LinesAtTheBlockEdgeReadAsOneCharacterAtATime) {
  const std::vector<std::string> tails = {"\n",       "\r\n",      "x\n",     "\rx\n",     "\r",
                                          "x",        "\r\r\n",    "",        "\n\n",      "abc\r\ndef",
                                          "\r\n\r\n", "x\ry\r\nz", "\0\n"};
  for (std::size_t before : {kBlock - 3, kBlock - 2, kBlock - 1, kBlock, kBlock + 1, 2 * kBlock - 1}) {
    for (const std::string& tail : tails) {
      const std::string bytes = atEdge(before, tail);
      for (std::size_t size : {std::size_t{2}, std::size_t{3}, std::size_t{4095}, kBlock + 10}) {
        EXPECT_EQ(fileLines(bytes, size), referenceLines(bytes, size))
            << "before " << before << ", size " << size << ", tail of " << tail.size();
      }
    }
  }
}

TEST(FileStreamBlocks, LongLinesAcrossBlocks) {
  // One line longer than a block, read whole and in pieces.
  const std::string longLine(kBlock + 500, 'q');
  for (const std::string& bytes : {longLine + "\n", longLine + "\r\n", longLine, "a\n" + longLine + "\r"}) {
    for (std::size_t size : {std::size_t{4095}, kBlock, kBlock + 1, 3 * kBlock}) {
      EXPECT_EQ(fileLines(bytes, size), referenceLines(bytes, size)) << "size " << size;
    }
  }
}

TEST(FileStreamBlocks, CarriageReturnThatFillsAPieceOnTheEdge) {
  // The piece is full after the carriage return, whose newline is the first
  // character of the next block: the pair ends the line.
  const std::string bytes = std::string(kBlock - 1, 'a') + "\r\nrest\n";
  EXPECT_EQ(fileLines(bytes, kBlock + 1), (std::vector<std::string>{std::string(kBlock - 1, 'a'), "rest"}));
  EXPECT_EQ(fileLines(bytes, kBlock + 1), referenceLines(bytes, kBlock + 1));
}

TEST(FileStreamBlocks, CharactersReadsAndLinesShareOnePosition) {
  testsupport::TempDir dir;
  const std::string bytes = atEdge(kBlock - 2, "ab\ncd\nef");
  testsupport::writeFile(dir.file("in"), bytes);
  std::FILE* file = std::fopen(dir.file("in").c_str(), "r");
  extract::FileStream stream(file);
  std::string line;
  while (stream.getLine(line, 4095) && !line.ends_with("ab")) {
  }
  EXPECT_EQ(line, std::string(34, 'f') + "ab");
  EXPECT_EQ(stream.getChar(), 'c');
  stream.ungetChar('c');
  char two[2] = {};
  EXPECT_EQ(stream.read(two, 2), 2);
  EXPECT_EQ(std::string(two, 2), "cd");
  // The current position counts the characters read, not the block.
  EXPECT_EQ(stream.seek(1, 1), 0);
  EXPECT_EQ(stream.getChar(), 'e');
  EXPECT_EQ(stream.seek(0, 0), 0);
  EXPECT_EQ(stream.getChar(), 'f');
  EXPECT_EQ(stream.seek(-1, 2), 0);
  EXPECT_EQ(stream.getChar(), 'f');
  EXPECT_EQ(stream.getChar(), -1);
  std::fclose(file);
}

TEST(FileStreamBlocks, WriteAfterReadGoesWhereTheReaderStands) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("io"), "line one\nline two\n");
  std::FILE* file = std::fopen(dir.file("io").c_str(), "r+");
  extract::FileStream stream(file);
  std::string line;
  ASSERT_TRUE(stream.getLine(line, 4095));
  EXPECT_EQ(line, "line one");
  stream.putString("LINE");
  stream.flush();
  std::fclose(file);
  EXPECT_EQ(testsupport::readFile(dir.file("io")), "line one\nLINE two\n");
}

TEST(FileStreamBlocks, UngetAtTheStartAndAfterChangingFiles) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("a"), "abc");
  testsupport::writeFile(dir.file("b"), "xyz");
  std::FILE* a = std::fopen(dir.file("a").c_str(), "r");
  std::FILE* b = std::fopen(dir.file("b").c_str(), "r");
  extract::FileStream stream(a);
  stream.ungetChar('Q');
  EXPECT_EQ(stream.getChar(), 'Q');
  EXPECT_EQ(stream.getChar(), 'a');
  stream.setFile(b);
  EXPECT_EQ(stream.getChar(), 'x');
  // The first file stands after what was read from it.
  EXPECT_EQ(std::fgetc(a), 'b');
  std::fclose(a);
  std::fclose(b);
}

}  // namespace

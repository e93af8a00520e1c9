/*
 * Checks CharStream line reading, character I/O and formatted output, through FileStream over
 * temporary files and through a string-backed subclass that uses the base class's own operations.
 * readLines writes the bytes to a file and collects what getLine returns. The cases fix the size
 * rule: a piece holds at most size - 1 characters, the newline included. Carriage returns, a
 * missing final newline and odd bytes are covered too.
 */
#include "CharStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// Every line getLine returns for the bytes, until it gives false.
std::vector<std::string> readLines(const std::string& bytes, std::size_t size) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("in"), bytes);
  std::FILE* file = std::fopen(dir.file("in").c_str(), "r");
  extract::FileStream stream(file);
  std::vector<std::string> lines;
  std::string line;
  while (stream.getLine(line, size) && lines.size() < 100) lines.push_back(line);
  std::fclose(file);
  return lines;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

// With size 4095, a line of 4093 plus its newline fits. 4094 characters fill the piece, so the
// newline is read next as an empty line. CR LF reads as one newline, but a lone CR, or the first
// of CR CR LF, stays in the line. 0x1A and NUL are kept as ordinary bytes.
TEST(CharStream, GetLineCutsLongLinesAndKeepsTheLastLine) {
  const std::string x4093(4093, 'x');
  const std::string x4094(4094, 'x');
  const LineCase cases[] = {
      {"4093 characters come back whole", x4093 + "\n", {x4093}},
      {"4094 characters, then an empty line", x4094 + "\n", {x4094, ""}},
      {"4095 characters: 4094, then one", x4094 + "y\n", {x4094, "y"}},
      {"CR LF reads as LF at the limit", x4093 + "\r\n", {x4093}},
      {"CR LF after a full piece", x4094 + "\r\n", {x4094, ""}},
      {"last line without newline is kept", "one\ntwo", {"one", "two"}},
      {"a cut last piece without newline", x4094 + "z", {x4094, "z"}},
      {"empty file", "", {}},
      {"empty lines", "\n\n", {"", ""}},
      {"CR LF and LF alike", "a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"lone CR stays", "a\rb\nc\r", {"a\rb", "c\r"}},
      {"CR CR LF keeps the first CR", "a\r\r\n", {"a\r"}},
      {"0x1A and NUL are characters", std::string("a\x1a" "b\0c\n", 6), {std::string("a\x1a" "b\0c", 5)}},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(readLines(c.bytes, 4095), c.lines) << c.name;
  }
}

// Size 4 gives pieces of three. For "a\rb\n" with size 3, "a\r" fills the piece and the peeked 'b'
// is given back. Sizes 1 and 0 consume nothing, so getLine(10) still reads "abc".
TEST(CharStream, GetLineWithSmallSizes) {
  EXPECT_EQ(readLines("abcdef\n", 4), (std::vector<std::string>{"abc", "def", ""}));
  EXPECT_EQ(readLines("ab\r\n", 3), (std::vector<std::string>{"ab", ""}));
  // A CR that fills the piece gives back the character after it.
  EXPECT_EQ(readLines("a\rb\n", 3), (std::vector<std::string>{"a\r", "b"}));
  // Size 1 or less stores nothing and gives true.
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("in"), "abc\n");
  std::FILE* file = std::fopen(dir.file("in").c_str(), "r");
  extract::FileStream stream(file);
  std::string line = "old";
  EXPECT_TRUE(stream.getLine(line, 1));
  EXPECT_EQ(line, "");
  EXPECT_TRUE(stream.getLine(line, 0));
  EXPECT_TRUE(stream.getLine(line, 10));
  EXPECT_EQ(line, "abc");
  std::fclose(file);
}

// Twelve bytes come back: "A", "bc", the seven of "002A,x\n" and the two of "xy" that write took
// from "xyz".
TEST(CharStream, FileStreamWritesAndReads) {
  testsupport::TempDir dir;
  std::FILE* file = std::fopen(dir.file("out").c_str(), "w+");
  extract::FileStream stream(file);
  EXPECT_TRUE(stream.supports(1));
  EXPECT_FALSE(stream.supports(2));
  EXPECT_EQ(stream.putChar('A'), 'A');
  stream.putString("bc");
  stream.printf("%04X,%s\n", 0x2A, "x");
  EXPECT_EQ(stream.write("xyz", 2), 2);
  stream.flush();
  EXPECT_EQ(stream.rewind(), 0);
  char buffer[16] = {};
  EXPECT_EQ(stream.read(buffer, 15), 12);
  EXPECT_EQ(std::string(buffer), "Abc002A,x\nxy");
  EXPECT_EQ(stream.getChar(), -1);
  std::fclose(file);

  // A FileStream with no file reports -1 for both reading and writing.
  extract::FileStream none;
  EXPECT_EQ(none.getChar(), -1);
  EXPECT_EQ(none.putChar('a'), -1);
}

// The base class's own operations, over a stream of its own.
class StringStream : public extract::CharStream {
 public:
  explicit StringStream(std::string input) : cInput(std::move(input)) {}
  int getChar() override { return cPosition < cInput.size() ? static_cast<unsigned char>(cInput[cPosition++]) : -1; }
  void ungetChar(int) override { --cPosition; }
  // Once cOutput holds cRoom characters this returns -1, which lets the test see write stop
  // counting at a full output.
  int putChar(int c) override {
    if (cOutput.size() >= cRoom) return -1;
    cOutput.push_back(static_cast<char>(c));
    return c;
  }
  // Only origin 0 is accepted; any other gives -1.
  int seek(long offset, int origin) override {
    if (origin != 0) return -1;
    cPosition = static_cast<std::size_t>(offset);
    return 0;
  }
  void flush() override {}

  std::string cInput;
  std::size_t cPosition = 0;
  std::string cOutput;
  std::size_t cRoom = 100000;
};

// Exercises the base getLine (CR LF stripped), read, rewind and printf, using only the overrides
// above. supports(1) is false here, unlike FileStream.
TEST(CharStream, BaseOperationsGoThroughGetCharAndPutChar) {
  StringStream stream("line one\r\nline two");
  EXPECT_FALSE(stream.supports(1));
  std::string line;
  EXPECT_TRUE(stream.getLine(line, 4095));
  EXPECT_EQ(line, "line one");
  char buffer[8] = {};
  EXPECT_EQ(stream.read(buffer, 7), 7);
  EXPECT_EQ(std::string(buffer), "line tw");
  EXPECT_EQ(stream.rewind(), 0);
  EXPECT_EQ(stream.getChar(), 'l');

  // Formatted output longer than any fixed buffer comes out whole.
  std::string longText(5000, 'q');
  stream.printf("%s|%d", longText.c_str(), 7);
  EXPECT_EQ(stream.cOutput, longText + "|7");

  StringStream full("");
  full.cRoom = 3;
  // With room for three, write reports 3 of the 6 characters.
  EXPECT_EQ(full.write("abcdef", 6), 3);
}

}  // namespace

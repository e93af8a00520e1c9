/*
 * Checks RawData, a byte buffer that owns its bytes, through construction, hex printing, append,
 * copying, assignment and moving. The helpers turn a buffer into text: dump prints it through a
 * TextStream, and bytes takes its contents as a string. counting builds a buffer whose byte i
 * holds i. An empty buffer must always report size 0 and a null data pointer, however it came to
 * be empty.
 */
#include "RawData.h"
#include "TextStream.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Captures what print writes, so the expected text can be compared whole.
std::string dump(const RawData& buffer) {
  TextStream out;
  buffer.print(out);
  return out.str();
}

RawData counting(std::uint32_t length) {
  RawData buffer(length);
  // Byte i holds i, so the printed hex shows each byte's position. The tests stay below 256 bytes,
  // so nothing wraps.
  for (std::uint32_t i = 0; i < length; ++i) buffer.data()[i] = static_cast<std::uint8_t>(i);
  return buffer;
}

std::string bytes(const RawData& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

TEST(RawData, EmptyBuffersHoldNothing) {
  const unsigned char some[] = {1, 2, 3};
  // A length of zero gives null data even when a non-null source pointer is passed.
  const RawData empties[] = {RawData(), RawData(0u), RawData(0u, some), RawData(0u, nullptr)};
  for (const RawData& empty : empties) {
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty.data(), nullptr);
    // An empty buffer still prints its closing newline.
    EXPECT_EQ(dump(empty), "\n");
  }
}

TEST(RawData, ZeroFilledAndCopiedConstruction) {
  RawData zeros(5);
  EXPECT_EQ(bytes(zeros), std::string(5, '\0'));
  const char text[] = "abcdef";
  RawData copied(4, text);
  EXPECT_EQ(bytes(copied), "abcd");
  // The copying constructor takes the bytes into its own array and does not keep the source
  // pointer.
  EXPECT_NE(static_cast<const void*>(copied.data()), static_cast<const void*>(text));
}

TEST(RawData, PrintGroupsFourBytesAndThirtyTwoPerLine) {
  struct Case {
    std::uint32_t length;
    std::string expected;
  };
  const std::string fullLine =
      "00010203 04050607 08090a0b 0c0d0e0f 10111213 14151617 18191a1b 1c1d1e1f ";
  // A line of exactly 32 bytes ends without a space. When more bytes follow, the full line keeps a
  // trailing space before its newline: 33 bytes give fullLine, a newline, then "20".
  const Case cases[] = {
      {1, "00\n"},
      {4, "00010203\n"},
      {5, "00010203 04\n"},
      {8, "00010203 04050607\n"},
      {32, "00010203 04050607 08090a0b 0c0d0e0f 10111213 14151617 18191a1b 1c1d1e1f\n"},
      {33, fullLine + "\n20\n"},
      {65, fullLine + "\n" +
               "20212223 24252627 28292a2b 2c2d2e2f 30313233 34353637 38393a3b 3c3d3e3f \n40\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(dump(counting(c.length)), c.expected) << c.length;
}

TEST(RawData, PrintUsesTwoLowerCaseDigits) {
  const unsigned char values[] = {10, 255, 0, 0xA5};
  // Each byte prints as two lower-case hex digits: 10 as "0a", 0xA5 as "a5".
  EXPECT_EQ(dump(RawData(4, values)), "0aff00a5\n");
}

TEST(RawData, AppendJoinsBuffers) {
  RawData target(2, "ab");
  target.append(RawData(3, "cde"));
  EXPECT_EQ(bytes(target), "abcde");

  RawData empty;
  empty.append(RawData(2, "xy"));
  EXPECT_EQ(bytes(empty), "xy");

  RawData both;
  // Appending an empty buffer to an empty one must not allocate; data stays null.
  both.append(RawData());
  EXPECT_EQ(both.size(), 0u);
  EXPECT_EQ(both.data(), nullptr);
}

TEST(RawData, AppendingAnEmptyBufferKeepsTheArray) {
  RawData buffer(3, "abc");
  const std::uint8_t* before = buffer.data();
  buffer.append(RawData());
  EXPECT_EQ(buffer.data(), before);
  EXPECT_EQ(bytes(buffer), "abc");
}

TEST(RawData, AppendingToItselfDoublesIt) {
  RawData buffer(2, "ab");
  // Appending a buffer to itself must read the old contents before growing, giving "abab".
  buffer.append(buffer);
  EXPECT_EQ(bytes(buffer), "abab");
}

TEST(RawData, AssignmentCopiesAndEmpties) {
  RawData target(3, "abc");
  const RawData& self = target;
  // Self-assignment must leave the contents as they were.
  target = self;
  EXPECT_EQ(bytes(target), "abc");

  target = RawData(2, "xy");
  EXPECT_EQ(bytes(target), "xy");

  const RawData empty;
  target = empty;
  EXPECT_EQ(target.size(), 0u);
  EXPECT_EQ(target.data(), nullptr);
}

TEST(RawData, CopiesAreIndependent) {
  RawData source(3, "abc");
  RawData copy(source);
  copy.data()[0] = 'z';
  EXPECT_EQ(bytes(source), "abc");
  EXPECT_EQ(bytes(copy), "zbc");

  RawData assigned;
  assigned = source;
  assigned.data()[2] = 'q';
  EXPECT_EQ(bytes(source), "abc");
  EXPECT_EQ(bytes(assigned), "abq");
}

TEST(RawData, MovedFromBufferIsEmpty) {
  RawData source(3, "abc");
  RawData moved(std::move(source));
  EXPECT_EQ(bytes(moved), "abc");
  EXPECT_EQ(source.size(), 0u);  // NOLINT(bugprone-use-after-move): the state is defined
  EXPECT_EQ(source.data(), nullptr);
}

}  // namespace

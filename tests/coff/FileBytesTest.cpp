// The bytes of a file in memory: a mapping of the file itself, whose pages
// come back from the file after they were handed back, or memory of our own
// for a stream that is no file, whose bytes must stay.
#include "CoffTestUtil.h"
#include "FileBytes.h"
#include "FileHandle.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace {

std::string text(const FileBytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.bytes().data()), bytes.bytes().size());
}

TEST(FileBytes, AFilesPagesHandedBackComeAgainFromTheFile) {
  testsupport::TempDir dir;
  std::string contents;
  for (int i = 0; i < 40000; ++i) contents += std::to_string(i) + ",";
  testsupport::writeFile(dir.file("data"), contents);
  const FileHandle file = openInputFile(dir.file("data"), "rb");
  ASSERT_TRUE(file);
  for (const FileBytes::Paging paging : {FileBytes::Paging::atOnce, FileBytes::Paging::asTouched}) {
    const FileBytes bytes = FileBytes::read(file.get(), 7, paging);
    EXPECT_TRUE(bytes.fromFile());
    EXPECT_EQ(text(bytes), contents.substr(7));
    bytes.handBack(0, 10000);
    bytes.handBack(50000, 60000);
    bytes.handBack(100, 50);                // empty
    bytes.handBack(0, contents.size() * 2);  // past the end
    EXPECT_EQ(text(bytes), contents.substr(7));
  }
}

// Touching a page may bring in its neighbours too: handing back one byte
// gives back every page within a large page (2 MiB) of it. (The system may
// drop more: a large page mapped whole goes whole.)
TEST(FileBytes, AByteHandedBackTakesItsNeighbours) {
  constexpr std::size_t kNear = std::size_t{2} << 20;
  testsupport::TempDir dir;
  const std::string contents(4 * kNear, 'b');
  testsupport::writeFile(dir.file("data"), contents);
  const FileHandle file = openInputFile(dir.file("data"), "rb");
  ASSERT_TRUE(file);
  const FileBytes bytes = FileBytes::read(file.get(), 0, FileBytes::Paging::atOnce);
  ASSERT_TRUE(bytes.fromFile());
  const std::uint8_t* start = bytes.bytes().data();
  ASSERT_EQ(cofftest::residentBytesAt(start), contents.size());
  const std::size_t middle = contents.size() / 2 + 100;
  bytes.handBack(middle, middle + 1);
  EXPECT_LE(cofftest::residentBytesAt(start), contents.size() - 2 * kNear);
  EXPECT_EQ(bytes.bytes()[middle], 'b');
  // Near an end, only what lies inside the mapping goes.
  bytes.handBack(0, 1);
  bytes.handBack(contents.size() - 1, contents.size());
  EXPECT_EQ(cofftest::residentBytesAt(start), 0u);
  EXPECT_EQ(text(bytes), contents);
}

// An object of a few KiB is read, not mapped: its bytes are memory of our
// own from any offset, and nothing handed back or released takes them.
TEST(FileBytes, ASmallFileIsReadWhole) {
  testsupport::TempDir dir;
  const struct {
    std::size_t size;
    std::int64_t offset;
  } cases[] = {{1, 0}, {2857, 0}, {2857, 100}, {(64 << 10) - 1, 4097}};
  for (const auto& c : cases) {
    std::string contents(c.size, '\0');
    for (std::size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<char>(i * 7 + 3);
    testsupport::writeFile(dir.file("small"), contents);
    const FileHandle file = openInputFile(dir.file("small"), "rb");
    ASSERT_TRUE(file);
    FileBytes bytes = FileBytes::read(file.get(), c.offset);
    EXPECT_FALSE(bytes.fromFile()) << c.size;
    EXPECT_EQ(text(bytes), contents.substr(static_cast<std::size_t>(c.offset))) << c.size;
    bytes.handBack(0, c.size);
    bytes.release(c.size);
    EXPECT_EQ(text(bytes), contents.substr(static_cast<std::size_t>(c.offset))) << c.size;
    FileBytes moved = std::move(bytes);
    EXPECT_TRUE(bytes.bytes().empty());
    EXPECT_EQ(text(moved), contents.substr(static_cast<std::size_t>(c.offset))) << c.size;
  }
}

TEST(FileBytes, MemoryOfOurOwnKeepsItsBytes) {
  std::string contents(20000, 'x');
  for (std::size_t i = 0; i < contents.size(); i += 7) contents[i] = static_cast<char>(i);
  FileHandle stream(fmemopen(contents.data(), contents.size(), "rb"));
  ASSERT_TRUE(stream);
  const FileBytes bytes = FileBytes::read(stream.get(), 3, FileBytes::Paging::asTouched);
  EXPECT_FALSE(bytes.fromFile());
  bytes.handBack(0, contents.size());
  EXPECT_EQ(text(bytes), contents.substr(3));
}

}  // namespace

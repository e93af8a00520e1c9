// Reading an object without copying the contents of its sections: the
// object and the views of the contents give back exactly what the copying
// reader gives, for every arrangement of names and contents; on bad input
// the same message and no object.
#include "CoffFile.h"
#include "CoffTestUtil.h"
#include "FileBytes.h"
#include "Message.h"
#include "ObjectBuilder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cofftest;
using testsupport::ObjectBuilder;

namespace {

// One arrangement of sections. It gives a builder step that adds them, the names the views must
// come out in, and the names whose zero-filled contents cRawData must hold.
struct ContentsCase {
  std::string title;
  std::function<void(ObjectBuilder&)> sections;
  // The names of the views, in their order.
  std::vector<std::string> names;
  // The names whose contents are zeros that cRawData holds.
  std::vector<std::string> zeroFilled;
};

// Makes gtest show the case title in messages about a parameter.
void PrintTo(const ContentsCase& c, std::ostream* out) { *out << c.title; }

std::vector<std::uint8_t> bytesOf(std::uint32_t count, std::uint8_t first) {
  std::vector<std::uint8_t> bytes(count);
  // The bytes run first, first+3, first+6 and so on, wrapping modulo 256. For example, bytesOf(3,
  // 3) is 3, 6, 9, which makes each section's contents easy to tell apart.
  for (std::uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + 3 * i);
  return bytes;
}

ObjectBuilder objectOf(const ContentsCase& c) {
  ObjectBuilder object;
  // The headers and the one symbol are the same for every case, so only the sections differ
  // between cases.
  object.fileHeader(0x1240, 0x0002, 1000).optionalHeader(0x5678, 44200, 0x2550, 14, 8);
  c.sections(object);
  object.symbol("_main", 0, 1, 0x40, 2);
  return object;
}

class CoffReadContents : public ::testing::TestWithParam<ContentsCase> {
 protected:
  // Message state is reset so earlier tests cannot change the captured output.
  void SetUp() override { Message::resetForTests(); }
};

TEST_P(CoffReadContents, AreWhatTheCopyingReaderGives) {
  const ContentsCase& c = GetParam();
  testsupport::TempDir dir;
  const std::string image = objectOf(c).bytes();
  testsupport::writeFile(dir.file("a.o"), image);
  // The copying reader's result is the reference that the borrowing reads are compared with.
  const std::unique_ptr<Coff> copied = readQuietly(image, dir.file("a.o"));
  ASSERT_TRUE(copied);

  FileBytes file;
  // The stale entry checks that make replaces the views instead of adding to them.
  std::vector<CoffSectionView> contents = {{"stale", {}}};
  std::unique_ptr<Coff> borrowed;
  // A good object must read without any message.
  EXPECT_EQ(captureOutput([&] { borrowed = Coff::make(dir.file("a.o"), file, contents); }), "");
  ASSERT_TRUE(borrowed);

  std::vector<std::string> names;
  for (const CoffSectionView& view : contents) names.push_back(view.name);
  EXPECT_EQ(names, c.names);
  // cRawData holds the zeros alone, and their views point at them; every
  // other view points into the file's bytes.
  std::vector<std::string> zeroFilled;
  // cRawData is iterated in name order. That is why the zeroFilled lists in the cases are sorted
  // while the view names are not.
  for (const auto& [name, data] : borrowed->cRawData) zeroFilled.push_back(name);
  EXPECT_EQ(zeroFilled, c.zeroFilled);
  const std::span<const std::uint8_t> bytes = file.bytes();
  for (const CoffSectionView& view : contents) {
    const auto held = borrowed->cRawData.find(view.name);
    if (held != borrowed->cRawData.end()) {
      // A zero-filled section has no bytes in the file. Its view must point at the buffer that
      // cRawData holds for it.
      EXPECT_EQ(view.bytes.data(), held->second.data()) << view.name;
    } else {
      // Every other view must lie wholly inside the file's bytes, checked at both its start and
      // its end.
      EXPECT_GE(view.bytes.data(), bytes.data()) << view.name;
      EXPECT_LE(view.bytes.data() + view.bytes.size(), bytes.data() + bytes.size()) << view.name;
    }
  }

  // With the views' bytes copied in, it is the object the copying reader gives.
  Coff rebuilt = *borrowed;
  // Dropping cRawData and refilling it from the views gives the copying reader's object only if
  // the views carry every section's contents exactly.
  rebuilt.cRawData.clear();
  for (const CoffSectionView& view : contents) {
    rebuilt.cRawData[view.name] = RawData(static_cast<std::uint32_t>(view.bytes.size()), view.bytes.data());
  }
  expectSameObject(*copied, rebuilt);

  // The same from the bytes in memory.
  std::vector<CoffSectionView> fromMemory;
  // The overload that reads from bytes already in memory must give views with the same names, in
  // the same order, and with the same bytes.
  const std::unique_ptr<Coff> again = Coff::make(bytes, dir.file("a.o"), fromMemory);
  ASSERT_TRUE(again);
  ASSERT_EQ(fromMemory.size(), contents.size());
  for (std::size_t i = 0; i < contents.size(); ++i) {
    EXPECT_EQ(fromMemory[i].name, contents[i].name);
    EXPECT_TRUE(std::equal(fromMemory[i].bytes.begin(), fromMemory[i].bytes.end(), contents[i].bytes.begin(),
                           contents[i].bytes.end()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoffReadContents,
    ::testing::Values(
        ContentsCase{"NoSections", [](ObjectBuilder&) {}, {}, {}},
        ContentsCase{"InSectionOrder",
                     [](ObjectBuilder& o) {
                       // The views follow the section-header order "z", "a", "m", not name order.
                       o.section("z", 0x20, 0x100).data(bytesOf(7, 1));
                       o.section("a", 0x20, 0x200).data(bytesOf(8, 2));
                       o.section("m", 0x100, 0x300).data(bytesOf(3, 3));
                     },
                     {"z", "a", "m"},
                     {}},
        ContentsCase{"EmptySectionsHaveNone",
                     [](ObjectBuilder& o) {
                       // A section with neither contents nor a size gives no view.
                       o.section("empty", 0x20, 0x100);
                       o.section("code", 0x20, 0x200).data(bytesOf(4, 2));
                     },
                     {"code"},
                     {}},
        ContentsCase{"WithoutBytesInTheFile",
                     [](ObjectBuilder& o) {
                       o.section("code", 0x20, 0x100).data(bytesOf(6, 9));
                       // A size without data means zero-filled contents. These become views that
                       // point into cRawData.
                       o.section(".udata", 0x80, 0x20).size(16);
                       o.section("zeros", 0x20, 0x40).size(5);
                     },
                     {"code", ".udata", "zeros"},
                     {".udata", "zeros"}},
        ContentsCase{"LongNames",
                     [](ObjectBuilder& o) {
                       o.section("a_long_section_name", 0x20, 0x100).data(bytesOf(6, 9));
                       o.section("another_long_one", 0x40, 0x20).data(bytesOf(2, 4));
                     },
                     {"a_long_section_name", "another_long_one"},
                     {}},
        // Of sections of one name, the last with contents counts, at its place.
        ContentsCase{"RepeatedName",
                     [](ObjectBuilder& o) {
                       o.section("same", 0x20, 0x100).data(bytesOf(6, 9));
                       o.section("other", 0x20, 0x200).data(bytesOf(2, 4));
                       // The second "same" has contents and comes last, so its view stands after
                       // "other" and holds its 9 bytes.
                       o.section("same", 0x20, 0x300).data(bytesOf(9, 5));
                     },
                     {"other", "same"},
                     {}},
        ContentsCase{"RepeatedNameEmptyLast",
                     [](ObjectBuilder& o) {
                       o.section("same", 0x20, 0x100).data(bytesOf(6, 9));
                       o.section("other", 0x20, 0x200).data(bytesOf(2, 4));
                       // The last "same" is empty, so the first one's contents count and its view
                       // keeps the first place.
                       o.section("same", 0x20, 0x300);
                     },
                     {"same", "other"},
                     {}},
        ContentsCase{"RepeatedNameZerosThenBytes",
                     [](ObjectBuilder& o) {
                       o.section("same", 0x20, 0x100).size(8);
                       // Later file contents replace the earlier zeros, so cRawData holds nothing.
                       o.section("same", 0x20, 0x300).data(bytesOf(9, 5));
                     },
                     {"same"},
                     {}},
        ContentsCase{"RepeatedNameBytesThenZeros",
                     [](ObjectBuilder& o) {
                       o.section("same", 0x20, 0x300).data(bytesOf(9, 5));
                       o.section("x", 0x20, 0x300).data(bytesOf(1, 5));
                       // The later zeros win over the earlier bytes. The view moves after "x" and
                       // its bytes live in cRawData.
                       o.section("same", 0x20, 0x100).size(8);
                     },
                     {"x", "same"},
                     {"same"}},
        ContentsCase{"RepeatedNameZerosBytesZeros",
                     [](ObjectBuilder& o) {
                       o.section("same", 0x20, 0x100).size(8);
                       o.section("same", 0x20, 0x300).data(bytesOf(9, 5));
                       // Of three sections named "same", the last one is zero-filled. Its 3 zero
                       // bytes count, so "same" is listed in cRawData.
                       o.section("same", 0x20, 0x100).size(3);
                       o.section("x", 0x20, 0x300).data(bytesOf(1, 5));
                     },
                     {"same", "x"},
                     {"same"}},
        // Zeros give way only to later contents of their own name.
        ContentsCase{"ZerosOfOtherNamesStay",
                     [](ObjectBuilder& o) {
                       o.section("kept", 0x80, 0x20).size(4);
                       o.section("same", 0x20, 0x100).size(8);
                       o.section("early", 0x20, 0x200).data(bytesOf(2, 7));
                       o.section("same", 0x20, 0x300).data(bytesOf(9, 5));
                       o.section("later", 0x80, 0x40).size(2);
                       // "same" ends with file bytes and is not zero-filled. "early" ends with
                       // zeros, so its view moves to the end, and "kept" and "later" are zeros
                       // that no other section replaces.
                       o.section("early", 0x80, 0x30).size(3);
                     },
                     {"kept", "same", "later", "early"},
                     {"early", "kept", "later"}},
        ContentsCase{"RepeatedNameBytesZerosBytes",
                     [](ObjectBuilder& o) {
                       o.section("same", 0x20, 0x300).data(bytesOf(9, 5));
                       o.section("same", 0x20, 0x100).size(8);
                       // The last "same" carries bytes, so nothing stays in cRawData even though
                       // zeros stood between.
                       o.section("same", 0x20, 0x300).data(bytesOf(4, 1));
                     },
                     {"same"},
                     {}}));

TEST(CoffReadContentsErrors, SameMessageAndNoObjectNorViews) {
  Message::resetForTests();
  ObjectBuilder object;
  object.fileHeader(0x1240, 0x0002, 1000).optionalHeader(0x5678, 44200, 0x2550, 14, 8);
  object.section("a", 0x20, 0x100).data(bytesOf(6, 9));
  // Section "b"'s contents pointer lies far past the end of the image, so its raw data cannot be
  // read.
  object.section("b", 0x20, 0x200).data(bytesOf(6, 9)).setScnPtr(0xFFFFFF00);
  const std::string image = object.bytes();
  // The copying reader's message for the name "t.o" is the reference for both borrowing reads.
  const std::string message = readImage(image).output;
  EXPECT_EQ(message, "Error - Coff file 't.o' could not read raw data.\n");

  std::vector<CoffSectionView> contents = {{"stale", {}}};
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
  std::unique_ptr<Coff> coff;
  // The in-memory read must print the same message, return no object and leave the views empty,
  // even though they held a stale entry.
  EXPECT_EQ(captureOutput([&] { coff = Coff::make(bytes, "t.o", contents); }), message);
  EXPECT_EQ(coff, nullptr);
  EXPECT_TRUE(contents.empty());

  FileBytes file;
  contents = {{"stale", {}}};
  // A path that cannot be opened must also clear the views and return no object.
  EXPECT_EQ(captureOutput([&] { coff = Coff::make(std::string("/nonexistent/dir/x.o"), file, contents); }),
            "Error - Could not open Coff file '/nonexistent/dir/x.o' for reading.\n");
  EXPECT_EQ(coff, nullptr);
  EXPECT_TRUE(contents.empty());
}

}  // namespace

// The test-side library writer checked against headers worked out by hand.
#include <gtest/gtest.h>

#include <string>

#include "ObjectBuilder.h"

namespace {

using testsupport::LibraryBuilder;
using testsupport::ObjectBuilder;

// A header is 280 bytes: a 256-byte name field, a 12-byte date, a 10-byte size and 2 end bytes.
// The slash in the name becomes a backslash, a '/' ends the name, and blanks fill the rest of the
// name field.
TEST(LibraryBuilder, MemberHeaderByteForByte) {
  const std::string header = LibraryBuilder::memberHeader("sub/a.o", 1234567890, 535);
  ASSERT_EQ(header.size(), 280u);
  EXPECT_EQ(header.substr(0, 8), "sub\\a.o/");
  EXPECT_EQ(header.substr(8, 248), std::string(248, ' '));
  EXPECT_EQ(header.substr(256, 12), std::string("1234567890l\0", 12));
  EXPECT_EQ(header.substr(268, 10), std::string("535l\0\0\0\0\0\0", 10));
  EXPECT_EQ(header.substr(278, 2), "`\n");
}

TEST(LibraryBuilder, NumberFieldsAreCut) {
  // A size of nine digits loses its letter; ten digits lose a digit too.
  EXPECT_EQ(LibraryBuilder::memberHeader("a", 0, 123456789).substr(268, 10),
            std::string("123456789\0", 10));
  EXPECT_EQ(LibraryBuilder::memberHeader("a", 0, 4000000000u).substr(268, 10),
            std::string("400000000\0", 10));
  // A date of 0 is written as "0l" followed by NULs to the end of its 12 bytes.
  EXPECT_EQ(LibraryBuilder::memberHeader("a", 0, 0).substr(256, 12),
            std::string("0l\0\0\0\0\0\0\0\0\0\0", 12));
}

// 255 name characters plus the closing '/' fill the 256-byte name field exactly.
TEST(LibraryBuilder, LongMemberNameIsCutTo255Characters) {
  const std::string name(300, 'n');
  const std::string header = LibraryBuilder::memberHeader(name, 0, 0);
  EXPECT_EQ(header.substr(0, 255), std::string(255, 'n'));
  EXPECT_EQ(header[255], '/');
}

TEST(LibraryBuilder, LibraryIsMagicThenHeadersAndImages) {
  ObjectBuilder a;
  // The third argument, 77, is what appears as the member's date in its header.
  a.fileHeader(0x1240, 0, 77);
  a.section(".code", 0x20).data({1, 2, 3});
  a.symbol("_a", 0, 1, 0x40, 2);
  ObjectBuilder b;
  b.symbol("_b", 0, 0, 0, 2);

  LibraryBuilder lib;
  lib.member("a.o", a);
  lib.member("b.o", b);
  const std::string bytes = lib.bytes();
  const std::string imageA = a.bytes();
  const std::string imageB = b.bytes();
  EXPECT_EQ(bytes, std::string("!<arch>\n") + LibraryBuilder::memberHeader("a.o", 77, imageA.size()) +
                       imageA + LibraryBuilder::memberHeader("b.o", 0, imageB.size()) + imageB);
  // Each header starts after the 8 magic bytes and every earlier header plus image; the second is
  // at 8 + 280 + the size of a's image.
  EXPECT_EQ(lib.headerOffset(0), 8u);
  EXPECT_EQ(lib.headerOffset(1), 8u + 280 + imageA.size());
}

// Only symbols of class 2 with a nonzero section count. _static (class 3) and _undef (section 0)
// are left out, and _f, defined in both members, maps to a.o, the earlier one.
TEST(LibraryBuilder, DefinedExternsFirstDefinitionWins) {
  ObjectBuilder a;
  a.section(".code", 0x20).data({0});
  a.symbol("_f", 0, 1, 0x40, 2);
  a.symbol("_static", 0, 1, 0, 3);
  a.symbol("_undef", 0, 0, 0, 2);
  ObjectBuilder b = a;
  b.symbol("_g", 0, 1, 0, 2);
  LibraryBuilder lib;
  lib.member("a.o", a);
  lib.member("b.o", b);
  const std::map<std::string, std::string> expected = {{"_f", "a.o"}, {"_g", "b.o"}};
  EXPECT_EQ(lib.definedExterns(), expected);
}

TEST(LibraryBuilder, RawControlOfHeadersAndImages) {
  ObjectBuilder a;
  LibraryBuilder lib;
  // With raw fields the unused bytes are NULs rather than blanks. The fields then sit at 8, 264,
  // 276 and 286, the truncated image at 288, and the appended tail after it.
  lib.setMagic(std::string("!<arch>\0", 8)).append("tail");
  auto& member = lib.member("a.o", a);
  member.setNameField("x").setDateField("d").setSizeField("s").setEndBytes("ab").truncateImage(5);
  const std::string bytes = lib.bytes();
  ASSERT_EQ(bytes.size(), 8u + 280 + 5 + 4);
  EXPECT_EQ(bytes.substr(0, 8), std::string("!<arch>\0", 8));
  EXPECT_EQ(bytes.substr(8, 256), "x" + std::string(255, '\0'));
  EXPECT_EQ(bytes.substr(264, 12), "d" + std::string(11, '\0'));
  EXPECT_EQ(bytes.substr(276, 10), "s" + std::string(9, '\0'));
  EXPECT_EQ(bytes.substr(286, 2), "ab");
  EXPECT_EQ(bytes.substr(288, 5), a.bytes().substr(0, 5));
  EXPECT_EQ(bytes.substr(293), "tail");
}

// An empty object is 42 bytes (20 + 18 + 4), and the size field still says 42 although only 10
// bytes are written.
TEST(LibraryBuilder, TruncatedImageKeepsTheFullSizeInItsHeader) {
  ObjectBuilder a;
  LibraryBuilder lib;
  lib.member("a.o", a).truncateImage(10);
  EXPECT_EQ(lib.bytes().substr(8 + 268, 4), "42l" + std::string(1, '\0'));
}

}  // namespace

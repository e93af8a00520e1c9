// The library reader on broken input: bad magic, short or missing headers,
// members that are cut short or do not read, members that fail the object
// check, and external symbols defined twice.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Archive.h"
#include "BadInputFixtures.h"
#include "Message.h"
#include "ObjectBuilder.h"
#include "TestSupport.h"

namespace {

using badinput::error;
using testsupport::LibraryBuilder;
using testsupport::ObjectBuilder;

// What one library read gives: the archive or null, and everything printed to standard output.
struct Outcome {
  std::unique_ptr<Archive> archive;
  std::string output;
};

class ArchiveBadInput : public testing::Test {
 protected:
  // Writes the bytes to the fixture's path, clears message state and captures stdout around
  // Archive::make, so each call sees only its own messages.
  Outcome read(const std::string& bytes) {
    testsupport::writeFile(cPath, bytes);
    Message::resetForTests();
    testing::internal::CaptureStdout();
    std::unique_ptr<Archive> archive = Archive::make(cPath);
    return {std::move(archive), testing::internal::GetCapturedStdout()};
  }
  // The library's own message after a member fails, printed after the member's messages. Its text
  // ends in a space before the newline.
  std::string buildFailure(const std::string& member) const {
    return error("Could not build member '" + member + "' in library file '" + cPath + "'. ");
  }

  testsupport::TempDir cDir;
  // One path per test, inside a directory the fixture owns. Library messages name this path, while
  // member messages name the member.
  std::string cPath = cDir.file("t.lib");
};

// Two members that each define external symbols, with their builders.
struct TwoMembers {
  ObjectBuilder objects[2];
  LibraryBuilder lib;
};

// The first member is the rich full-form fixture. The second defines _b in section 1 and declares
// _b_undefined with section number 0.
TwoMembers twoMembers() {
  TwoMembers two;
  two.objects[0] = badinput::richObject(false);
  ObjectBuilder& b = two.objects[1];
  b.optionalHeader(0x5678, 44200, 0x2550, 14, 8);
  b.section(".text", 0x20).data({1, 2, 3, 4});
  b.symbol("_b", 0, 1, 0x40, 2);
  b.symbol("_b_undefined", 0, 0, 0, 2);
  two.lib.member("a.o", two.objects[0]);
  two.lib.member("b.o", b);
  return two;
}

TEST_F(ArchiveBadInput, WholeLibraryReads) {
  const LibraryBuilder lib = twoMembers().lib;
  const Outcome outcome = read(lib.bytes());
  ASSERT_NE(outcome.archive, nullptr);
  EXPECT_EQ(outcome.output, "");
  ASSERT_EQ(outcome.archive->cMembers.size(), 2u);
  // Each defined external must map to the member that defines it, and the index must hold nothing
  // else.
  for (const auto& [symbol, member] : lib.definedExterns()) {
    ASSERT_TRUE(outcome.archive->hasSymbol(symbol)) << symbol;
    EXPECT_EQ(outcome.archive->cSymbols.at(symbol)->cName, member) << symbol;
  }
  EXPECT_EQ(outcome.archive->cSymbols.size(), lib.definedExterns().size());
}

TEST_F(ArchiveBadInput, MissingFile) {
  testsupport::TempDir other;
  const std::string path = other.file("none.lib");
  Message::resetForTests();
  testing::internal::CaptureStdout();
  EXPECT_EQ(Archive::make(path), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            error("Could not open library file '" + path + "' for reading."));
}

TEST_F(ArchiveBadInput, BadMagic) {
  const std::string notLibrary = error("File '" + cPath + "' is not a valid library file.");
  const std::string noMagic = error("Could not read archive magic string in library file '" + cPath + "'.");
  // Fewer than 8 bytes cannot hold the magic. Any 8 wrong bytes are read and rejected. The exact
  // magic alone makes a library with no members and no messages.
  const struct {
    std::string bytes;
    std::string output;
  } cases[] = {
      {"", noMagic},
      {"!<arch>", noMagic},
      {std::string("!<arch>\0", 8), notLibrary},
      {"!<arch>\r\n", notLibrary},
      {"!<ARCH>\n", notLibrary},
      {"!<arch>\n", ""},
      {badinput::richObject(false).bytes(), notLibrary},
  };
  for (const auto& c : cases) {
    const Outcome outcome = read(c.bytes);
    EXPECT_EQ(outcome.output, c.output) << c.bytes;
    // An archive comes back exactly when nothing is printed.
    EXPECT_EQ(outcome.archive != nullptr, c.output.empty()) << c.bytes;
    if (outcome.archive) {
      EXPECT_TRUE(outcome.archive->cMembers.empty());
    }
  }
}

// Cut at every length: a piece shorter than a header is passed over, a
// member image cut short gives the object reader's message and the
// library's own.
TEST_F(ArchiveBadInput, CutAtEveryLength) {
  const TwoMembers two = twoMembers();
  const std::string bytes = two.lib.bytes();
  for (size_t length = 0; length <= bytes.size(); ++length) {
    std::string expected;
    size_t members = 0;
    // Under 8 bytes not even the magic can be read, so no member is tried.
    if (length < 8) {
      expected = error("Could not read archive magic string in library file '" + cPath + "'.");
    }
    for (size_t m = 0; m < 2 && length >= 8 && expected.empty(); ++m) {
      // A member's image starts 280 bytes past its header offset. A cut before that is passed
      // over, and the members read so far make up the library.
      const size_t image = two.lib.headerOffset(m) + 280;
      if (length < image) break;  // a header cut short is passed over
      const std::string& name = two.lib.members()[m].name();
      const badinput::Expected member =
          badinput::expectedForCut(two.objects[m], length - image, name, false);
      // A failing member ends the library read, and the loop condition then stops at the first
      // failure.
      if (!member.reads) expected = member.output + buildFailure(name);
      else ++members;
    }
    const Outcome outcome = read(bytes.substr(0, length));
    EXPECT_EQ(outcome.output, expected) << "cut at " << length;
    EXPECT_EQ(outcome.archive != nullptr, expected.empty()) << "cut at " << length;
    if (outcome.archive) {
      EXPECT_EQ(outcome.archive->cMembers.size(), members) << "cut at " << length;
    }
  }
}

TEST_F(ArchiveBadInput, PieceAfterTheLastMemberShorterThanAHeaderIsIgnored) {
  LibraryBuilder lib = twoMembers().lib;
  // 279 bytes are one short of a member header, so this tail is skipped without a message.
  lib.append(std::string(279, 'x'));
  const Outcome outcome = read(lib.bytes());
  ASSERT_NE(outcome.archive, nullptr);
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(outcome.archive->cMembers.size(), 2u);
}

TEST_F(ArchiveBadInput, HeaderWithoutImage) {
  LibraryBuilder lib;
  // A member with an empty image, where the object reader cannot read even a file header.
  lib.member("a.o", "");
  const Outcome outcome = read(lib.bytes());
  EXPECT_EQ(outcome.archive, nullptr);
  EXPECT_EQ(outcome.output, error("Coff file 'a.o' could not read file header.") + buildFailure("a.o"));
}

TEST_F(ArchiveBadInput, BadMembers) {
  const struct {
    const char* what;
    std::string image;
    std::string output;  // the member's own messages
  } cases[] = {
      {"not an object", std::string(100, 'z'), error("Coff file 'm.o' does not appear to be a valid COFF file.")},
      {"old object", [] {
         ObjectBuilder o;
         o.fileHeader(0x1234);
         return o.bytes();
       }(),
       error("Coff file format for 'm.o' is out of date.")},
      {"raw data far out", [] {
         ObjectBuilder o = badinput::richObject(false);
         o.sectionNumber(1).setScnPtr(0xFFFFFFFF);
         return o.bytes();
       }(),
       error("Coff file 'm.o' could not read raw data.")},
      {"symbol name not in the string table", [] {
         ObjectBuilder o;
         o.section(".code", 0x20).data({0});
         // Offset 77 names no string in this object's table.
         o.symbol("_f", 0, 1, 0x40, 2).setNameOffset(77);
         return o.bytes();
       }(),
       error("Coff file 'm.o' symbol[0] has an invalid n_offset.")},
      {"relocation to no symbol", [] {
         ObjectBuilder o;
         // The relocation names symbol 5, but the table holds only _f at index 0.
         o.section(".code", 0x20).data({0, 0}).reloc(0, 5, 0, 1);
         o.symbol("_f", 0, 1, 0x40, 2);
         return o.bytes();
       }(),
       error("Coff file 'm.o', section '.code' reloc[0] has an invalid r_symndx.")},
      {"symbol in no section", [] {
         ObjectBuilder o;
         // Section number 4 in an object that has no sections.
         o.symbol("_f", 0, 4, 0x40, 2);
         return o.bytes();
       }(),
       error("Coff file 'm.o' symbol[0] has an invalid n_scnum.")},
  };
  // A good member comes first, showing that one bad member still fails the whole library.
  for (const auto& c : cases) {
    LibraryBuilder lib;
    lib.member("ok.o", badinput::richObject(false));
    lib.member("m.o", c.image);
    const Outcome outcome = read(lib.bytes());
    EXPECT_EQ(outcome.archive, nullptr) << c.what;
    EXPECT_EQ(outcome.output, c.output + buildFailure("m.o")) << c.what;
  }
}

// The index is built from the members: a symbol defined twice is reported,
// the first definition stays, and the library still reads.
TEST_F(ArchiveBadInput, ExternalDefinedTwice) {
  ObjectBuilder a;
  a.section(".code", 0x20).data({0});
  a.symbol("_f", 0, 1, 0x40, 2);
  // b copies a, so it also defines _f, and then adds _g.
  ObjectBuilder b = a;
  b.symbol("_g", 0, 1, 0x40, 2);
  LibraryBuilder lib;
  lib.member("a.o", a);
  lib.member("b.o", b);
  const Outcome outcome = read(lib.bytes());
  ASSERT_NE(outcome.archive, nullptr);
  EXPECT_EQ(outcome.output, error("Symbol '_f' has multiple external definitions."));
  // The first member's definition of _f is the one the index keeps.
  EXPECT_EQ(outcome.archive->cSymbols.at("_f")->cName, "a.o");
  EXPECT_EQ(outcome.archive->cSymbols.at("_g")->cName, "b.o");
}

TEST_F(ArchiveBadInput, OddHeaderFields) {
  ObjectBuilder a;
  a.symbol("_a", 0, 0, 0, 2);
  LibraryBuilder lib;
  // Four odd header fields are set here: a 256-character name, a date that is not a number, a size
  // field unrelated to the member's length, and different end bytes. None of them stops both
  // members being read.
  lib.member("x", a).setNameField(std::string(256, 'n')).setDateField("junk").setSizeField("9999999l")
      .setEndBytes("\0\0");
  // A NUL ends the name, and the rest of the field after it is dropped.
  lib.member("y", a).setNameField(std::string("short\0/rest", 12));
  const Outcome outcome = read(lib.bytes());
  ASSERT_NE(outcome.archive, nullptr);
  EXPECT_EQ(outcome.output, "");
  ASSERT_EQ(outcome.archive->cMembers.size(), 2u);
  EXPECT_EQ(outcome.archive->cMembers[0]->cName, std::string(256, 'n'));
  EXPECT_EQ(outcome.archive->cMembers[1]->cName, "short");
}

// A member whose image is not as long as its object's layout (here a
// short-form member, whose image is shorter than the object as read) makes
// the reader step into the next member's bytes: whatever it makes of them,
// it reports or reads without reading outside the file.
TEST_F(ArchiveBadInput, MemberOfAnotherLengthDoesNotCrash) {
  LibraryBuilder lib;
  lib.member("short.o", badinput::richObject(true));
  lib.member("full.o", badinput::richObject(false));
  lib.member("tail.o", badinput::richObject(false));
  const Outcome outcome = read(lib.bytes());
  // Only that something is reported is checked. The read must end without going outside the file,
  // whatever it makes of the next member's bytes.
  EXPECT_NE(outcome.output, "");
}

}  // namespace

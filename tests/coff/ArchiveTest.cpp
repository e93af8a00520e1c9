// Library archives: member names and headers byte for byte, reading and its
// errors, the symbol index, writing and reading back.
#include "Archive.h"
#include "CoffTestUtil.h"
#include "Message.h"
#include "ObjectBuilder.h"
#include "TestSupport.h"
#include "Trace.h"
#include "TextStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <sstream>

using namespace cofftest;
using testsupport::LibraryBuilder;
using testsupport::ObjectBuilder;
using testsupport::TempDir;

namespace {

// Each test starts with Message reset and its own temporary directory. library writes a new
// numbered file each time, so cases within one test never overwrite each other.
class ArchiveTest : public testing::Test {
 protected:
  void SetUp() override { Message::resetForTests(); }

  std::string library(const std::string& bytes) {
    // The counter gives each call a new name: lib1.lib, lib2.lib and so on.
    const std::string path = cDir.file("lib" + std::to_string(++cCount) + ".lib");
    testsupport::writeFile(path, bytes);
    return path;
  }

  struct Opened {
    std::unique_ptr<Archive> archive;
    std::string output;
  };
  Opened open(const std::string& path) {
    Opened result;
    // Whatever Archive::make prints, errors included, is captured so that a test can compare the
    // exact messages.
    result.output = captureOutput([&] { result.archive = Archive::make(path); });
    return result;
  }

  TempDir cDir;
  int cCount = 0;
};

// A member that defines the given externals, each in its code section, and
// refers to one undefined symbol.
ObjectBuilder member(const std::vector<std::string>& externals, std::uint32_t timdat = 77) {
  // Every member gets the same file and optional header; only timdat and the externals vary.
  ObjectBuilder obj;
  obj.fileHeader(0x1240, 0, timdat).optionalHeader(0x5678, 44200, 0x2550, 14, 8);
  auto& code = obj.section(".code", 0x20);
  code.data({1, 2, 3, 4});
  // The section symbol and its auxiliary entry come first, at indexes 0 and 1.
  obj.symbol(".code", 0, code, 0, 3).auxScn({.scnlen = 4});
  // Each external is defined in the code section and has an auxiliary entry, so it takes two table
  // entries.
  for (const std::string& name : externals) obj.symbol(name, 0, code, 0x40, 2).auxFcn({});
  // _undef is referred to but not defined here, so the index never lists it.
  obj.symbol("_undef", 0, 0, 0, 2);
  // The one relocation names _undef by its table index, so it is valid; a relocation added later
  // becomes reloc[1].
  code.reloc(0, obj.indexOf("_undef"), 0, 4);
  return obj;
}

// A member whose second relocation names symbol 99, which it does not have:
// it fails the object check.
ObjectBuilder memberWithBadReloc(const std::vector<std::string>& externals) {
  ObjectBuilder obj = member(externals);
  // sections() gives only const access, so the cast is needed to add the relocation to the built
  // object.
  const_cast<testsupport::SectionBuilder&>(obj.sections()[0]).reloc(0, 99, 0, 4);
  return obj;
}

// A member with a symbol "_x" whose name points to no string.
ObjectBuilder memberWithMissingName(const std::vector<std::string>& externals) {
  ObjectBuilder obj = member(externals);
  // "_x" follows _undef, so it lands at symbol[3] with no externals and at symbol[5] with one,
  // counting each auxiliary entry.
  obj.symbol("_x", 0, 1, 0, 2).setNameOffset(999);
  return obj;
}

// In the name field, "/" becomes "\", a "/" ends the name and blanks fill the rest of the 256
// bytes.
TEST(ArchiveNames, MemberNameFieldForms) {
  char field[Archive::kNameFieldSize];
  putMemberName(field, "sub/a.o");
  EXPECT_EQ(std::string(field, 9), "sub\\a.o/ ");
  // The 7 name bytes and the ending "/" leave bytes 8 to 255, which are 248 blanks.
  EXPECT_EQ(std::string(field + 8, 248), std::string(248, ' '));
  EXPECT_EQ(memberName(field), "sub\\a.o");

  const std::string longName(300, 'n');
  putMemberName(field, longName);
  // A 300-character name keeps its first 255 characters, so the ending "/" still fits in byte 255.
  EXPECT_EQ(std::string(field, 255), std::string(255, 'n'));
  EXPECT_EQ(field[255], '/');
  EXPECT_EQ(memberName(field), std::string(255, 'n'));

  std::memset(field, 'x', sizeof field);  // no "/" and no NUL: all 256
  EXPECT_EQ(memberName(field), std::string(256, 'x'));
  // A NUL ends the name before any "/": "ab\0cd/" reads as "ab".
  std::memcpy(field, "ab\0cd/", 6);
  EXPECT_EQ(memberName(field), "ab");
}

TEST_F(ArchiveTest, MemberHeadersByteForByte) {
  struct Case {
    const char* what;
    std::uint32_t timdat;
    std::size_t extraBytes;  // contents that make the image 512 bytes
    std::string date;
  };
  Archive archive;
  archive.cName = cDir.file("h.lib");
  auto small = readQuietly(member({"_a"}, 0).bytes(), "a.o");
  auto large = readQuietly(member({"_b"}, 4294967295u).bytes(), "dir/b.o");
  ASSERT_TRUE(small && large);
  // Grow b's contents to make its image 512 bytes.
  const std::uint32_t missing = 512 - large->size();
  // The member was read with 4 code bytes; giving it 4 + (512 - size) bytes makes its written
  // image exactly 512 bytes, whatever its size was.
  large->cRawData[".code"] = RawData(4 + missing);
  archive.cMembers.push_back(std::move(small));
  archive.cMembers.push_back(std::move(large));
  ASSERT_TRUE(archive.write());
  const std::string bytes = testsupport::readFile(archive.cName);
  const std::uint32_t sizeA = archive.cMembers[0]->size();
  ASSERT_EQ(bytes.substr(0, 8), "!<arch>\n");
  // A header is 280 bytes: 256 of name, 12 of date at 256, 10 of size at 268, and the two ending
  // bytes at 278.
  const std::string headerA = bytes.substr(8, 280);
  EXPECT_EQ(headerA, LibraryBuilder::memberHeader("a.o", 0, sizeA));
  EXPECT_EQ(headerA.substr(0, 4), "a.o/");
  // The date is written in decimal, then "l", then NULs as padding; timdat 0 gives "0l" and ten
  // NULs.
  EXPECT_EQ(headerA.substr(256, 12), std::string("0l\0\0\0\0\0\0\0\0\0\0", 12));
  EXPECT_EQ(headerA.substr(278, 2), "`\n");
  const std::string headerB = bytes.substr(8 + 280 + sizeA, 280);
  EXPECT_EQ(headerB.substr(0, 8), "dir\\b.o/");
  // 4294967295 has ten digits, so with its "l" and one NUL it fills the 12 bytes exactly.
  EXPECT_EQ(headerB.substr(256, 12), std::string("4294967295l\0", 12));
  EXPECT_EQ(headerB.substr(268, 10), std::string("512l\0\0\0\0\0\0", 10));
  EXPECT_EQ(headerB, LibraryBuilder::memberHeader("dir/b.o", 4294967295u, 512));
  // Members follow each other with no padding: the file is the 8-byte magic, then each header and
  // its image in turn.
  EXPECT_EQ(bytes.size(), 8 + 280 + sizeA + 280 + 512);
}

TEST_F(ArchiveTest, WrittenLibraryIsTheTestSideWritersBytes) {
  LibraryBuilder builder;
  builder.member("a.o", member({"_a1", "_a2"}));
  builder.member("b.o", member({"a_very_long_external_name"}, 5));
  // A library from the test's own writer must read without a message and write back to the same
  // bytes, so reading and writing agree on every field.
  const Opened read = open(library(builder.bytes()));
  ASSERT_NE(read.archive, nullptr);
  EXPECT_EQ(read.output, "");
  read.archive->cName = cDir.file("again.lib");
  ASSERT_TRUE(read.archive->write());
  EXPECT_EQ(testsupport::readFile(cDir.file("again.lib")), builder.bytes());
  // The same library written twice gives the same bytes.
  read.archive->cName = cDir.file("third.lib");
  ASSERT_TRUE(read.archive->write());
  EXPECT_EQ(testsupport::readFile(cDir.file("third.lib")), builder.bytes());
}

TEST_F(ArchiveTest, EmptyLibraries) {
  // A file holding only the magic is a valid library with no members and no index entries; an
  // empty archive writes the same 8 bytes.
  const Opened read = open(library("!<arch>\n"));
  ASSERT_NE(read.archive, nullptr);
  EXPECT_EQ(read.output, "");
  EXPECT_TRUE(read.archive->cMembers.empty());
  EXPECT_TRUE(read.archive->cSymbols.empty());
  Archive empty;
  empty.cName = cDir.file("empty.lib");
  EXPECT_TRUE(empty.write());
  EXPECT_EQ(testsupport::readFile(empty.cName), "!<arch>\n");
}

TEST_F(ArchiveTest, ReadErrors) {
  LibraryBuilder good;
  good.member("a.o", member({"_a"}));
  const std::string goodBytes = good.bytes();
  LibraryBuilder badMember;
  badMember.member("a.o", member({"_a"}));
  badMember.member("bad.o", std::string("not an object at all"));
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  // Each message has '%' where the library's path goes. A member that fails gives two lines: first
  // the object's own error, then the library's.
  const Case cases[] = {
      {"short magic", "!<arc", "Error - Could not read archive magic string in library file '%'.\n"},
      {"nothing", "", "Error - Could not read archive magic string in library file '%'.\n"},
      {"bad magic", "!<arch>\r" + goodBytes.substr(8), "Error - File '%' is not a valid library file.\n"},
      {"NUL in magic", std::string("!<arch\0\n", 8), "Error - File '%' is not a valid library file.\n"},
      {"header without image", goodBytes + LibraryBuilder::memberHeader("c.o", 0, 100),
       "Error - Coff file 'c.o' could not read file header.\n"
       "Error - Could not build member 'c.o' in library file '%'. \n"},
      {"bad member", badMember.bytes(),
       "Error - Coff file 'bad.o' does not appear to be a valid COFF file.\n"
       "Error - Could not build member 'bad.o' in library file '%'. \n"},
      {"member cut short", goodBytes.substr(0, goodBytes.size() - 3),
       "Error - Coff file 'a.o' could not read string table length.\n"
       "Error - Could not build member 'a.o' in library file '%'. \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = library(c.bytes);
    std::string expected = c.message;
    // Each expected text names the path once, at its '%'.
    expected.replace(expected.find('%'), 1, path);
    const Opened read = open(path);
    EXPECT_EQ(read.archive, nullptr);
    EXPECT_EQ(read.output, expected);
  }
  // A path that does not exist fails at opening, with its own message and no archive.
  const Opened missing = open(cDir.file("none.lib"));
  EXPECT_EQ(missing.archive, nullptr);
  EXPECT_EQ(missing.output,
            "Error - Could not open library file '" + cDir.file("none.lib") + "' for reading.\n");
}

TEST_F(ArchiveTest, TrailingBytesShorterThanAHeaderAreIgnored) {
  LibraryBuilder builder;
  builder.member("a.o", member({"_a"}));
  // 279 bytes is one less than a header, so the bytes after the last member are too short to start
  // another and are skipped without a message.
  builder.append(std::string(279, 'z'));
  const Opened read = open(library(builder.bytes()));
  ASSERT_NE(read.archive, nullptr);
  EXPECT_EQ(read.output, "");
  EXPECT_EQ(read.archive->cMembers.size(), 1u);
}

// Members get the object check: one whose relocation names no symbol makes
// the library unreadable instead of reaching the linker.
TEST_F(ArchiveTest, MembersAreChecked) {
  ObjectBuilder bad = member({"_a"});
  const_cast<testsupport::SectionBuilder&>(bad.sections()[0]).reloc(0, 99, 0, 4);
  LibraryBuilder builder;
  builder.member("bad.o", bad);
  const std::string path = library(builder.bytes());
  const Opened read = open(path);
  EXPECT_EQ(read.archive, nullptr);
  // Relocations are numbered from 0, so the added one, after the one naming _undef, is reloc[1].
  EXPECT_EQ(read.output,
            "Error - Coff file 'bad.o', section '.code' reloc[1] has an invalid r_symndx.\n"
            "Error - Could not build member 'bad.o' in library file '" + path + "'. \n");

  // A symbol name that points to no string is caught here too, before the
  // index would look it up.
  const ObjectBuilder badName = memberWithMissingName({});
  LibraryBuilder second;
  second.member("n.o", badName);
  const Opened named = open(library(second.bytes()));
  EXPECT_EQ(named.archive, nullptr);
  // find is used instead of equality because only the n_offset line must appear; with no
  // externals, "_x" is symbol[3].
  EXPECT_NE(named.output.find("Error - Coff file 'n.o' symbol[3] has an invalid n_offset.\n"),
            std::string::npos);
}

// The librarian reads members without the check, so that it can list,
// delete and replace one that fails it: nothing is reported while reading,
// the check reports as the caller asks, and a symbol whose name is missing
// is left out of the index instead of ending the run.
TEST_F(ArchiveTest, MembersLeftToTheCallerAreKept) {
  const ObjectBuilder badReloc = memberWithBadReloc({"_a"});
  const ObjectBuilder badName = memberWithMissingName({"_b"});
  LibraryBuilder builder;
  builder.member("bad.o", badReloc);
  builder.member("n.o", badName);
  const std::string path = library(builder.bytes());
  std::unique_ptr<Archive> archive;
  const std::string output = captureOutput(
      [&] { archive = Archive::make(path, Archive::MemberCheck::leaveToCaller); });
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(output, "");
  ASSERT_EQ(archive->cMembers.size(), 2u);
  EXPECT_TRUE(archive->hasSymbol("_a"));
  EXPECT_TRUE(archive->hasSymbol("_b"));
  EXPECT_EQ(archive->cSymbols.size(), 2u);

  std::vector<bool> clean;
  const std::string warnings = captureOutput([&] {
    // verify reports at the level it is given; with msgWarning the problems come out as warnings,
    // so errorCount stays 0.
    for (const auto& m : archive->cMembers) clean.push_back(m->verify(msgWarning));
  });
  EXPECT_EQ(clean, (std::vector<bool>{false, false}));
  EXPECT_EQ(warnings,
            "Warning - Coff file 'bad.o', section '.code' reloc[1] has an invalid r_symndx.\n"
            "Warning - Coff file 'n.o' symbol[5] has an invalid n_offset.\n");
  EXPECT_EQ(Message::errorCount(), 0);
}

// A directory is no library: opening it fails as for a missing file.
TEST_F(ArchiveTest, DirectoryIsAnOpenFailure) {
  const std::string path = cDir.file("dir.lib");
  // The path exists but names a directory; the message is the one given for a path that cannot be
  // opened.
  std::filesystem::create_directory(path);
  const Opened read = open(path);
  EXPECT_EQ(read.archive, nullptr);
  EXPECT_EQ(read.output, "Error - Could not open library file '" + path + "' for reading.\n");
}

TEST_F(ArchiveTest, DuplicateDefinitionsFirstMemberWins) {
  LibraryBuilder builder;
  builder.member("one.o", member({"_main"}));
  builder.member("two.o", member({"_main", "_other"}));
  builder.member("three.o", member({"_main"}));
  const Opened read = open(library(builder.bytes()));
  ASSERT_NE(read.archive, nullptr);
  // One error for each later duplicate: two.o and three.o each repeat _main, so there are two
  // lines, and the archive is still made.
  EXPECT_EQ(read.output,
            "Error - Symbol '_main' has multiple external definitions.\n"
            "Error - Symbol '_main' has multiple external definitions.\n");
  EXPECT_TRUE(read.archive->hasSymbol("_main"));
  const auto copy = read.archive->getMember("_main");
  ASSERT_NE(copy, nullptr);
  // The first definition in member order is the one indexed.
  EXPECT_EQ(copy->cName, "one.o");
  bool unique = true;
  // makeSymbols builds the index again and returns false while any duplicate remains.
  captureOutput([&] { unique = read.archive->makeSymbols(); });
  EXPECT_FALSE(unique);
}

TEST_F(ArchiveTest, IndexAndMemberCopies) {
  ObjectBuilder last = member({});
  auto& code = const_cast<testsupport::SectionBuilder&>(last.sections()[0]);
  // _last comes after _undef, so the index must be read to the table's very end to find it.
  last.symbol("_last", 0, code, 0, 2);  // the table's last entry
  ObjectBuilder none;
  // A member with headers only, and no sections or symbols, adds nothing to the index.
  none.fileHeader().optionalHeader(0, 0, 0, 14, 8);
  LibraryBuilder builder;
  builder.member("last.o", last);
  builder.member("none.o", none);
  const Opened read = open(library(builder.bytes()));
  ASSERT_NE(read.archive, nullptr);
  // The only entry is _last: the section symbol and _undef are not indexed, and this member has no
  // other externals.
  EXPECT_EQ(read.archive->cSymbols.size(), 1u);
  EXPECT_TRUE(read.archive->hasSymbol("_last"));
  EXPECT_FALSE(read.archive->hasSymbol("_undef"));
  EXPECT_EQ(read.archive->getMember("_nothing"), nullptr);
  auto first = read.archive->getMember("_last");
  auto second = read.archive->getMember("_last");
  ASSERT_TRUE(first && second);
  // getMember makes a new copy on each call: removing a section from one copy changes neither the
  // other copy nor the stored member.
  EXPECT_NE(first.get(), second.get());
  first->removeSection(".code");
  expectSameObject(*second, *read.archive->cMembers[0]);

  // Copying an archive copies its members, and the copy's index points into the copy's own
  // members, not the original's.
  const Archive copy(*read.archive);
  EXPECT_EQ(copy.cName, read.archive->cName);
  ASSERT_EQ(copy.cMembers.size(), 2u);
  EXPECT_NE(copy.cMembers[0].get(), read.archive->cMembers[0].get());
  EXPECT_EQ(copy.cSymbols.at("_last"), copy.cMembers[0].get());
}

TEST_F(ArchiveTest, WrittenAndReadBackFindsEveryMemberByEveryExternal) {
  Archive archive;
  archive.cName = cDir.file("many.lib");
  std::map<std::string, std::string> definedBy;
  for (int m = 0; m < 40; ++m) {
    std::vector<std::string> externals;
    for (int s = 0; s < 5; ++s) {
      // Odd s give long names and even s short ones, so both kinds are indexed; m*5+s numbers the
      // 200 names without repeats.
      externals.push_back((s % 2 ? "_long_external_symbol_" : "_s") + std::to_string(m * 5 + s));
      definedBy[externals.back()] = "sub/m" + std::to_string(m) + ".o";
    }
    // Each member's timdat is m, so no two headers are alike.
    auto coff = readQuietly(member(externals, m).bytes(), "sub/m" + std::to_string(m) + ".o");
    ASSERT_NE(coff, nullptr);
    archive.cMembers.push_back(std::move(coff));
  }
  EXPECT_TRUE(archive.makeSymbols());
  ASSERT_TRUE(archive.write());
  const Opened read = open(archive.cName);
  ASSERT_NE(read.archive, nullptr);
  EXPECT_EQ(read.output, "");
  ASSERT_EQ(read.archive->cMembers.size(), 40u);
  for (int m = 0; m < 40; ++m) {
    // Member names come back with "/" turned into "\"; the expected object takes the stored name,
    // so that only the name conversion differs.
    EXPECT_EQ(read.archive->cMembers[m]->cName, "sub\\m" + std::to_string(m) + ".o");
    Coff expected = *archive.cMembers[m];
    expected.cName = read.archive->cMembers[m]->cName;
    expectSameObject(expected, *read.archive->cMembers[m]);
  }
  EXPECT_EQ(read.archive->cSymbols.size(), definedBy.size());
  for (const auto& [symbol, memberName] : definedBy) {
    const auto found = read.archive->getMember(symbol);
    ASSERT_NE(found, nullptr) << symbol;
    std::string stored = memberName;
    // Each name has a single "/", the one after "sub".
    stored.replace(stored.find('/'), 1, "\\");
    EXPECT_EQ(found->cName, stored);
  }
}

// A member read in the short form is written so that the library reads back.
TEST_F(ArchiveTest, ShortFormMemberReadsBackIntact) {
  ObjectBuilder shortForm;
  shortForm.fileHeader(0x1240, 0, 99).shortForm(0);
  auto& code = shortForm.section(".code", 0x20);
  code.data({1, 2, 3, 4}).shortLine(1, 0).shortLine(0, 7);
  shortForm.symbol(".file", 0, -2, 0, 103).auxFile("s.c");
  shortForm.symbol("_short", 0, code, 0x40, 2).auxFcn({});
  code.reloc(0, 2, 0, 4);
  const ReadResult read = readImage(shortForm.bytes(), "s.o");
  ASSERT_NE(read.coff, nullptr);
  const Coff asRead = *read.coff;

  Archive archive;
  archive.cName = cDir.file("short.lib");
  // An ordinary member follows the short-form one, so the second header is found only if the first
  // member's written size is right.
  archive.cMembers.push_back(std::make_unique<Coff>(asRead));
  archive.cMembers.push_back(readQuietly(member({"_after"}).bytes(), "after.o"));
  ASSERT_TRUE(archive.write());
  const Opened back = open(archive.cName);
  ASSERT_NE(back.archive, nullptr);
  EXPECT_EQ(back.output, "");
  ASSERT_EQ(back.archive->cMembers.size(), 2u);
  const Coff& member0 = *back.archive->cMembers[0];
  EXPECT_EQ(val(member0.cFileHdr.f_timdat), 99u);
  // The member read back has f_opthdr 18, and its string table, symbol count, line number,
  // relocation and code bytes are as first read.
  EXPECT_EQ(val(member0.cFileHdr.f_opthdr), 18);
  EXPECT_EQ(member0.cStringTbl, asRead.cStringTbl);
  EXPECT_EQ(member0.cSymTbl.size(), asRead.cSymTbl.size());
  EXPECT_EQ(val(member0.cLineNum.at(".code").at(0).l_fcnndx), 1u);
  EXPECT_EQ(member0.cReloc.at(".code").size(), 1u);
  EXPECT_EQ(std::memcmp(member0.cRawData.at(".code").data(), "\1\2\3\4", 4), 0);
  EXPECT_TRUE(back.archive->hasSymbol("_short"));
  EXPECT_TRUE(back.archive->hasSymbol("_after"));
}

TEST_F(ArchiveTest, WriteFailuresAreReported) {
  Archive archive;
  // The directory does not exist, so opening for writing fails before any byte is written.
  archive.cName = cDir.file("no/such/dir.lib");
  bool written = true;
  EXPECT_EQ(captureOutput([&] { written = archive.write(); }),
            "Error - Could not open library file '" + archive.cName + "' for writing.\n");
  EXPECT_FALSE(written);

  // Every write to /dev/full fails for lack of space, so the failure is reported for the library
  // as a whole.
  archive.cName = "/dev/full";
  archive.cMembers.push_back(readQuietly(member({"_a"}).bytes(), "a.o"));
  EXPECT_EQ(captureOutput([&] { written = archive.write(); }),
            "Error - Could not write library file '/dev/full'.\n");
  EXPECT_FALSE(written);

  // A member too large for the stream's buffer fails while it is written.
  archive.cMembers[0]->cRawData[".code"] = RawData(100000);
  // This write fails inside the member's raw data, so the message names the member and what it was
  // writing.
  EXPECT_EQ(captureOutput([&] { written = archive.write(); }),
            "Error - Coff file 'a.o' could not write raw data.\n");
  EXPECT_FALSE(written);
}

TEST_F(ArchiveTest, PrintAndTrace) {
  LibraryBuilder builder;
  builder.member("a.o", member({"_a", "_longer_name"}));
  const Opened read = open(library(builder.bytes()));
  ASSERT_NE(read.archive, nullptr);
  TextStream out;
  read.archive->print(out);
  // The first 103 characters cover the index and the start of the first member's print.
  EXPECT_EQ(out.str().substr(0, 103),
            "Archive: \n  Symbols: \n    '_a' -> a.o\n    '_longer_name' -> a.o\n\n  Members: \n"
            "    Member[0] = CoffFile: ");
  // The trace switch is process-wide, so it is switched off again right after the call, before any
  // later test runs.
  Trace::set("Archive::makeSymbols", 1);
  const std::string trace = captureOutput([&] { read.archive->makeSymbols(); });
  Trace::set("Archive::makeSymbols", 0);
  // With the trace on, makeSymbols prints the index with the quoted names right-aligned in one
  // column.
  EXPECT_EQ(trace, "  Symbols: \n               '_a' -> a.o\n     '_longer_name' -> a.o\n\n");
}

// The on-demand form: per member only its record stays, and a member is made
// again from the library's bytes, equal to the whole form's member field by
// field, with the index giving member numbers.
class OnDemandArchiveTest : public ArchiveTest {
 protected:
  struct Forms {
    Opened whole;
    Opened onDemand;
  };
  // Both forms are opened from the same file with the same check, each with its own captured
  // output, so the two can be compared.
  Forms openBoth(const std::string& path,
                 Archive::MemberCheck check = Archive::MemberCheck::refuse) {
    Forms forms;
    forms.whole.output = captureOutput([&] { forms.whole.archive = Archive::make(path, check); });
    forms.onDemand.output = captureOutput(
        [&] { forms.onDemand.archive = Archive::make(path, check, Archive::Form::onDemand); });
    return forms;
  }
};

TEST_F(OnDemandArchiveTest, MembersAndRecordsEqualTheWholeForm) {
  LibraryBuilder builder;
  builder.member("a.o", member({"_a1", "_a2"}, 11));
  builder.member("sub/b.o", member({"a_very_long_external_name"}, 5));
  builder.member("c.o", member({}, 4294967295u));
  builder.member("d.o", member({"_d"}, 0));
  const Forms forms = openBoth(library(builder.bytes()));
  ASSERT_TRUE(forms.whole.archive && forms.onDemand.archive);
  EXPECT_EQ(forms.onDemand.output, "");
  const Archive& whole = *forms.whole.archive;
  const Archive& onDemand = *forms.onDemand.archive;
  // The on-demand form keeps no member objects and no name-to-object index; it holds the library's
  // bytes, which the whole form does not keep.
  EXPECT_TRUE(onDemand.cMembers.empty());
  EXPECT_TRUE(onDemand.cSymbols.empty());
  EXPECT_FALSE(onDemand.libraryBytes().empty());
  EXPECT_TRUE(whole.libraryBytes().empty());
  ASSERT_EQ(onDemand.memberCount(), 4u);
  ASSERT_EQ(whole.memberCount(), 4u);

  // Each member's timdat, as given to member() above.
  const std::uint32_t stamps[] = {11, 5, 4294967295u, 0};
  std::size_t offset = 8;
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Coff& expected = *whole.cMembers[i];
    const Archive::MemberRecord& record = onDemand.cRecords[i];
    // A record's offset points just past its header: the first image starts at 8 plus the header
    // size, and each later one starts after the image before it.
    offset += Archive::kHeaderSize;
    EXPECT_EQ(record.name, expected.cName);
    // A record holds its name, not the whole name field of the header.
    EXPECT_LT(record.name.capacity(), Archive::kNameFieldSize / 8);
    EXPECT_EQ(record.offset, offset);
    EXPECT_EQ(record.size, expected.size());
    EXPECT_EQ(record.timdat, stamps[i]);
    // Under refuse, every record kept has passed the check.
    EXPECT_TRUE(record.checked);
    offset += record.size;
    const std::unique_ptr<Coff> made = onDemand.member(i);
    ASSERT_NE(made, nullptr);
    expectSameObject(expected, *made);
    expectSameObject(expected, *whole.member(i));
  }
  // After the last member the running offset is the end of the file, so no byte is left uncounted.
  EXPECT_EQ(offset, builder.bytes().size());
  EXPECT_EQ(onDemand.cRecords[1].name, "sub\\b.o");
  // Number 4 is one past the last member, in both forms.
  EXPECT_EQ(onDemand.member(4), nullptr);
  EXPECT_EQ(whole.member(4), nullptr);

  // The same index, by member number.
  const std::map<std::string, std::size_t> expectedIndex = {
      {"_a1", 0}, {"_a2", 0}, {"a_very_long_external_name", 1}, {"_d", 3}};
  // c.o defines nothing, so no name maps to member 2.
  EXPECT_EQ(onDemand.cMemberOf.byName(), expectedIndex);
  for (const auto& [symbol, number] : expectedIndex) {
    SCOPED_TRACE(symbol);
    EXPECT_TRUE(onDemand.hasSymbol(symbol));
    EXPECT_EQ(onDemand.memberOf(symbol), number);
    EXPECT_EQ(whole.memberOf(symbol), number);
    EXPECT_EQ(whole.cSymbols.at(symbol), whole.cMembers[number].get());
    const std::unique_ptr<Coff> found = onDemand.getMember(symbol);
    ASSERT_NE(found, nullptr);
    expectSameObject(*whole.cMembers[number], *found);
  }
  // An undefined reference, an unknown name and a section symbol are each absent from the index in
  // both forms.
  for (const char* missing : {"_undef", "_nothing", ".code"}) {
    EXPECT_FALSE(onDemand.hasSymbol(missing));
    EXPECT_EQ(onDemand.memberOf(missing), std::nullopt);
    EXPECT_EQ(whole.memberOf(missing), std::nullopt);
    EXPECT_EQ(onDemand.getMember(missing), nullptr);
  }

  // A copy shares the library's bytes and makes the same members.
  const Archive copy(onDemand);
  // The copy has the same data pointer: it shares the bytes instead of copying them.
  EXPECT_EQ(copy.libraryBytes().data(), onDemand.libraryBytes().data());
  EXPECT_EQ(copy.cMemberOf.byName(), expectedIndex);
  expectSameObject(*whole.cMembers[3], *copy.getMember("_d"));
}

TEST_F(OnDemandArchiveTest, AMemberAskedForTwiceIsMadeTwice) {
  LibraryBuilder builder;
  builder.member("a.o", member({"_a"}));
  builder.member("b.o", member({"_b"}));
  const std::string path = library(builder.bytes());
  // The whole form is the reference that each member made on demand must equal.
  const Opened read = open(path);
  std::unique_ptr<Archive> archive;
  const std::string output = captureOutput(
      [&] { archive = Archive::make(path, Archive::MemberCheck::refuse, Archive::Form::onDemand); });
  ASSERT_TRUE(read.archive && archive);
  EXPECT_EQ(output, "");
  // getMember by name and member by number make two separate objects of the same member; changing
  // one leaves every later one untouched.
  auto first = archive->getMember("_b");
  auto second = archive->member(1);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  first->removeSection(".code");
  first->cName = "changed";
  expectSameObject(*read.archive->cMembers[1], *second);
  expectSameObject(*read.archive->cMembers[1], *archive->getMember("_b"));
}

// Errors while reading come in the same words and order in both forms: the
// duplicate definitions after every member was read, none when a member
// cannot be read.
TEST_F(OnDemandArchiveTest, ReadErrorsAreTheWholeForms) {
  LibraryBuilder duplicates;
  duplicates.member("one.o", member({"_main"}));
  duplicates.member("two.o", member({"_main", "_other", "_main2"}));
  duplicates.member("three.o", member({"_main2", "_main"}));
  // This is copied before bad.o is added, so it holds the duplicates followed by a member that
  // cannot be read.
  LibraryBuilder duplicatesThenBad = duplicates;
  duplicatesThenBad.member("bad.o", std::string("not an object at all"));
  const ObjectBuilder badReloc = memberWithBadReloc({"_a"});
  LibraryBuilder checkFails;
  checkFails.member("one.o", member({"_main"}));
  checkFails.member("bad.o", badReloc);
  // The last two are a short magic and a wrong magic, which fail before any member.
  const std::string cases[] = {duplicates.bytes(), duplicatesThenBad.bytes(), checkFails.bytes(),
                               "!<arc", "!<arch>\r"};
  for (const std::string& bytes : cases) {
    const Forms forms = openBoth(library(bytes));
    EXPECT_NE(forms.whole.output, "");
    // For every case, both forms give the same text and both succeed or both fail.
    EXPECT_EQ(forms.onDemand.output, forms.whole.output);
    EXPECT_EQ(forms.onDemand.archive == nullptr, forms.whole.archive == nullptr);
  }
  const Forms forms = openBoth(library(duplicates.bytes()));
  ASSERT_NE(forms.onDemand.archive, nullptr);
  // Errors come member by member, each in its member's name order: two.o repeats _main, then
  // three.o repeats _main2 and _main.
  EXPECT_EQ(forms.onDemand.output,
            "Error - Symbol '_main' has multiple external definitions.\n"
            "Error - Symbol '_main2' has multiple external definitions.\n"
            "Error - Symbol '_main' has multiple external definitions.\n");
  EXPECT_EQ(forms.onDemand.archive->memberOf("_main"), 0u);
  // _main2 and _other are first defined in two.o, member 1.
  EXPECT_EQ(forms.onDemand.archive->memberOf("_main2"), 1u);
  EXPECT_EQ(forms.onDemand.archive->memberOf("_other"), 1u);
}

// Left to the caller, the check only marks the record: nothing is reported
// while reading, and the member made again reports as the caller asks.
TEST_F(OnDemandArchiveTest, MembersLeftToTheCallerAreMarked) {
  const ObjectBuilder badReloc = memberWithBadReloc({"_a"});
  const ObjectBuilder badName = memberWithMissingName({"_b"});
  LibraryBuilder builder;
  builder.member("bad.o", badReloc);
  builder.member("good.o", member({"_g"}));
  builder.member("n.o", badName);
  const Forms forms = openBoth(library(builder.bytes()), Archive::MemberCheck::leaveToCaller);
  ASSERT_TRUE(forms.whole.archive && forms.onDemand.archive);
  EXPECT_EQ(forms.onDemand.output, "");
  const Archive& onDemand = *forms.onDemand.archive;
  ASSERT_EQ(onDemand.cRecords.size(), 3u);
  // Only a member that fails the check is left unmarked; good.o, between the two bad ones, stays
  // marked.
  EXPECT_FALSE(onDemand.cRecords[0].checked);
  EXPECT_TRUE(onDemand.cRecords[1].checked);
  EXPECT_FALSE(onDemand.cRecords[2].checked);
  EXPECT_EQ(onDemand.cMemberOf.byName(),
            (std::map<std::string, std::size_t>{{"_a", 0}, {"_g", 1}, {"_b", 2}}));
  EXPECT_EQ(Message::warningCount(), 0u);
  const std::string warnings = captureOutput([&] {
    for (std::size_t i = 0; i < 3; ++i) {
      const std::unique_ptr<Coff> made = onDemand.member(i);
      ASSERT_NE(made, nullptr);
      expectSameObject(*forms.whole.archive->cMembers[i], *made);
      // A record's mark equals what verify says of the member made again.
      EXPECT_EQ(made->verify(msgWarning), onDemand.cRecords[i].checked);
    }
  });
  EXPECT_EQ(warnings,
            "Warning - Coff file 'bad.o', section '.code' reloc[1] has an invalid r_symndx.\n"
            "Warning - Coff file 'n.o' symbol[5] has an invalid n_offset.\n");
  EXPECT_EQ(Message::errorCount(), 0);
}

// The library read on demand, with nothing printed meanwhile.
std::unique_ptr<Archive> openOnDemandQuietly(const std::string& path) {
  std::unique_ptr<Archive> archive;
  EXPECT_EQ(captureOutput([&] {
              archive = Archive::make(path, Archive::MemberCheck::refuse, Archive::Form::onDemand);
            }),
            "");
  return archive;
}

// A library of 48 members of 100,000 code bytes each, every byte of member
// m being m: larger than the pages the system brings in around one touched.
constexpr std::size_t kLargeMembers = 48;
constexpr std::size_t kLargeCodeBytes = 100000;

// Every code byte of member m has the value m; m stays below 48, so it fits in a char.
std::string largeMembers() {
  LibraryBuilder builder;
  for (std::size_t m = 0; m < kLargeMembers; ++m) {
    ObjectBuilder object = member({"_m" + std::to_string(m)});
    const_cast<testsupport::SectionBuilder&>(object.sections()[0])
        .data(std::string(kLargeCodeBytes, static_cast<char>(m)));
    builder.member("m" + std::to_string(m) + ".o", object);
  }
  return builder.bytes();
}

void expectLargeMember(const Archive& archive, std::size_t m) {
  const std::unique_ptr<Coff> made = archive.member(m);
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->cRawData.at(".code").size(), kLargeCodeBytes);
  // The last code byte shows that the member was made from its own bytes and not from a
  // neighbour's.
  EXPECT_EQ(made->cRawData.at(".code").data()[kLargeCodeBytes - 1], static_cast<std::uint8_t>(m));
}

// The library's pages go back as its members are read, and a member made
// again hands its pages back afterwards: the index stays, not the library.
TEST_F(OnDemandArchiveTest, TheLibrarysPagesAreHandedBack) {
  const std::string contents = largeMembers();
  const std::unique_ptr<Archive> archive = openOnDemandQuietly(library(contents));
  ASSERT_NE(archive, nullptr);
  const std::span<const std::uint8_t> bytes = archive->libraryBytes();
  ASSERT_EQ(bytes.size(), contents.size());
  // 48 members of 100,000 code bytes make the file larger than 4 MiB.
  ASSERT_GT(bytes.size(), 4u << 20);
  // Nothing stays after reading, and a member's pages go back after it is
  // made again.
  EXPECT_LE(residentBytesAt(bytes.data()), kFaultAroundBytes);
  // Members are made from last to first; after each one, no more than what the system brings in
  // around one touched page may stay resident.
  for (std::size_t m = kLargeMembers; m-- > 0;) {
    expectLargeMember(*archive, m);
    EXPECT_LE(residentBytesAt(bytes.data()), kFaultAroundBytes) << m;
  }
  // The bytes stay readable: pages handed back come again from the file.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), contents);
}

// Kept pages stay in memory from the reading on, through every member made
// again, and the members are the same.
TEST_F(OnDemandArchiveTest, KeptPagesStay) {
  const std::string contents = largeMembers();
  std::unique_ptr<Archive> archive;
  EXPECT_EQ(captureOutput([&] {
              archive = Archive::make(library(contents), Archive::MemberCheck::refuse,
                                      Archive::Form::onDemand, Archive::Pages::keep);
            }),
            "");
  ASSERT_NE(archive, nullptr);
  const std::span<const std::uint8_t> bytes = archive->libraryBytes();
  ASSERT_EQ(bytes.size(), contents.size());
  // With keep, the whole library is resident right after reading and stays so through the loop
  // below.
  EXPECT_GE(residentBytesAt(bytes.data()), bytes.size());
  for (std::size_t m = kLargeMembers; m-- > 0;) {
    expectLargeMember(*archive, m);
    EXPECT_GE(residentBytesAt(bytes.data()), bytes.size()) << m;
  }
}

// Small members share their pages, and the system brings in the pages
// around the one touched: reading a member must not leave its neighbours in
// memory, nor reading the whole library leave it there.
TEST_F(OnDemandArchiveTest, SmallMembersLeaveNoPagesBehind) {
  // With 1500 small members, many share a page, so touching one brings in its neighbours' pages
  // too.
  constexpr std::size_t kMembers = 1500;
  LibraryBuilder builder;
  for (std::size_t m = 0; m < kMembers; ++m) {
    builder.member("s" + std::to_string(m) + ".o", member({"_s" + std::to_string(m)}));
  }
  const std::string path = library(builder.bytes());
  const std::unique_ptr<Archive> archive = openOnDemandQuietly(path);
  ASSERT_NE(archive, nullptr);
  const std::span<const std::uint8_t> bytes = archive->libraryBytes();
  // The library must be well beyond one fault-around's worth of pages, so a resident count within
  // that amount shows that pages were handed back.
  ASSERT_GT(bytes.size(), 8 * kFaultAroundBytes);
  EXPECT_LE(residentBytesAt(bytes.data()), kFaultAroundBytes);
  // Every seventh member, 0, 7, up to 1498, is made: 215 members spread over the whole file.
  for (std::size_t m = 0; m < kMembers; m += 7) {
    ASSERT_NE(archive->member(m), nullptr);
    EXPECT_LE(residentBytesAt(bytes.data()), kFaultAroundBytes) << m;
  }
}

}  // namespace

// The object reader on broken input: images cut short at every length and
// images whose counts, pointers, sizes and string offsets are corrupted each
// give the reader's own message and no object, and never read outside what
// the file holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "BadInputFixtures.h"
#include "CoffFile.h"
#include "Message.h"
#include "ObjectBuilder.h"
#include "TestSupport.h"

namespace {

using badinput::error;
using badinput::Expected;
using testsupport::ObjectBuilder;

// The reader's result, and everything it printed to standard output.
struct Outcome {
  std::unique_ptr<Coff> coff;
  std::string output;
};

// Reads by path with fresh message state and captured stdout, so the output holds this read's
// messages only.
Outcome readObject(const std::string& path) {
  Message::resetForTests();
  testing::internal::CaptureStdout();
  std::unique_ptr<Coff> coff = Coff::make(path);
  return {std::move(coff), testing::internal::GetCapturedStdout()};
}

class CoffBadInput : public testing::Test {
 protected:
  // Writes the image to cPath first, so the reader's messages name that path.
  Outcome read(const std::string& image) {
    testsupport::writeFile(cPath, image);
    return readObject(cPath);
  }
  std::string coffFile() const { return "Coff file '" + cPath + "' "; }

  // Cuts the image at every length from 0 to whole. At each length, the reader's result and output
  // must match what expectedForCut predicts from the builder's layout.
  void expectEveryCut(const ObjectBuilder& object, bool sectionsOnly) {
    const std::string image = object.bytes();
    for (size_t length = 0; length <= image.size(); ++length) {
      const Expected expected = badinput::expectedForCut(object, length, cPath, sectionsOnly);
      const Outcome outcome = read(image.substr(0, length));
      EXPECT_EQ(outcome.coff != nullptr, expected.reads) << "cut at " << length;
      EXPECT_EQ(outcome.output, expected.output) << "cut at " << length;
    }
  }

  testsupport::TempDir cDir;
  std::string cPath = cDir.file("t.o");
};

TEST_F(CoffBadInput, FixturesReadWhole) {
  for (bool shortForm : {false, true}) {
    const ObjectBuilder object = badinput::richObject(shortForm);
    const Outcome outcome = read(object.bytes());
    ASSERT_NE(outcome.coff, nullptr);
    // 22 entries: the symbols and aux entries numbered 0 to 21 in richObject.
    EXPECT_EQ(outcome.coff->cSymTbl.size(), 22u);
    EXPECT_EQ(outcome.coff->cScnNum.size(), 4u);
    Message::resetForTests();
    testing::internal::CaptureStdout();
    // verify must pass without printing anything.
    EXPECT_TRUE(outcome.coff->verify());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}

TEST_F(CoffBadInput, FullFormCutAtEveryLength) { expectEveryCut(badinput::richObject(false), false); }

TEST_F(CoffBadInput, ShortFormCutAtEveryLength) { expectEveryCut(badinput::richObject(true), false); }

TEST_F(CoffBadInput, FullFormSectionPartsCutAtEveryLength) {
  expectEveryCut(badinput::sectionsOnlyObject(false), true);
}

TEST_F(CoffBadInput, ShortFormSectionPartsCutAtEveryLength) {
  expectEveryCut(badinput::sectionsOnlyObject(true), true);
}

TEST_F(CoffBadInput, MissingFile) {
  const Outcome outcome = readObject(cDir.file("none.o"));
  EXPECT_EQ(outcome.coff, nullptr);
  EXPECT_EQ(outcome.output, error("Could not open Coff file '" + cDir.file("none.o") + "' for reading."));
}

// One corruption of the full-form fixture and the last message it gives
// (after "missing optional file header." where the case makes the short form).
struct Corruption {
  const char* what;
  // Applied to a fresh full-form fixture before the image is built.
  std::function<void(ObjectBuilder&)> change;
  const char* message;          // after "Coff file '<name>' ", or whole when prefix is false
  bool prefix = true;
  // When set, the reader reports the missing optional header first, as it does for the short form.
  bool shortFormReport = false;
};

const uint32_t kFar = 0xFFFFFFFF;

// Each pointer far out, just past the end, or whose sum with its size passes 0xFFFFFFFF must fail.
// 0xFFFFFFF0 + 0x20, and 0xFFFFFFF8 plus 3×16 line bytes or 2×12 relocation bytes, all wrap to
// small 32-bit values. .code's 16 bytes at end − 15 overrun by one byte, and so does section 2's
// single 12-byte relocation at end − 11. Name offset 5 falls inside the first string at 4, and
// offset 0 is the length word.
const Corruption kCorruptions[] = {
    {"old magic", [](auto& o) { o.fileHeader(0x1234); }, nullptr},
    {"byte-swapped magic", [](auto& o) { o.fileHeader(0x4012); }, "does not appear to be a valid COFF file."},
    {"zero magic", [](auto& o) { o.fileHeader(0); }, "does not appear to be a valid COFF file."},
    {"symbol pointer far out", [](auto& o) { o.setSymPtr(kFar); }, "could not read string table length."},
    {"symbol pointer just past", [](auto& o) { o.setSymPtr(o.layout().end); },
     "could not read string table length."},
    {"symbol count huge", [](auto& o) { o.setNsyms(kFar); }, "could not read string table length."},
    {"symbol count large", [](auto& o) { o.setNsyms(0x01000000); }, "could not read string table length."},
    // The length word is then read from the string bytes: "_nam" of the
    // first string, far more than the file holds.
    {"symbol count one more", [](auto& o) { o.setNsyms(o.symbolTableEntries() + 1); },
     "could not read string table."},
    {"string length huge", [](auto& o) { o.setStringTableLength(kFar); }, "could not read string table."},
    {"string length one more",
     [](auto& o) { o.setStringTableLength(o.layout().end - o.layout().stringTable + 1); },
     "could not read string table."},
    {"string length 0 drops the long section name", [](auto& o) { o.setStringTableLength(0); },
     "Unable to find section name in string table.", false},
    {"section name offset far out", [](auto& o) { o.sectionNumber(2).setNameOffset(kFar); },
     "Unable to find section name in string table.", false},
    {"section name offset inside a string", [](auto& o) { o.sectionNumber(2).setNameOffset(5); },
     "Unable to find section name in string table.", false},
    {"section name offset 0", [](auto& o) { o.sectionNumber(1).setNameOffset(0); },
     "Unable to find section name in string table.", false},
    {"optional header length huge", [](auto& o) { o.setOptHdr(0xFFFF); },
     "could not read section header.", true, true},
    {"raw data pointer far out", [](auto& o) { o.sectionNumber(1).setScnPtr(kFar); }, "could not read raw data."},
    {"raw data one byte past the end",
     [](auto& o) { o.sectionNumber(1).setScnPtr(o.layout().end - 15); }, "could not read raw data."},
    {"raw data size huge", [](auto& o) { o.sectionNumber(1).setSize(0xFFFFFFF0); }, "could not read raw data."},
    {"raw data pointer and size wrap", [](auto& o) { o.sectionNumber(2).setScnPtr(0xFFFFFFF0).setSize(0x20); },
     "could not read raw data."},
    {"udata size huge", [](auto& o) { o.sectionNumber(3).setSize(kFar); }, "could not read raw data."},
    {"line count huge", [](auto& o) { o.sectionNumber(1).setNLnno(0xFFFF); }, "could not read line numbers."},
    {"line pointer far out", [](auto& o) { o.sectionNumber(1).setLnnoPtr(kFar); }, "could not read line numbers."},
    {"line pointer wraps", [](auto& o) { o.sectionNumber(1).setLnnoPtr(0xFFFFFFF8); },
     "could not read line numbers."},
    {"relocation count huge", [](auto& o) { o.sectionNumber(1).setNReloc(0xFFFF); },
     "could not read relocation info."},
    {"relocation pointer far out", [](auto& o) { o.sectionNumber(1).setRelPtr(kFar); },
     "could not read relocation info."},
    {"relocation pointer wraps", [](auto& o) { o.sectionNumber(1).setRelPtr(0xFFFFFFF8); },
     "could not read relocation info."},
    {"second section's relocations past the end",
     [](auto& o) { o.sectionNumber(2).setRelPtr(o.layout().end - 11); }, "could not read relocation info."},
};

TEST_F(CoffBadInput, CorruptedFieldsGiveTheReadersMessage) {
  for (const Corruption& c : kCorruptions) {
    ObjectBuilder object = badinput::richObject(false);
    // Every case starts from its own fresh full-form fixture, so the corruptions never combine.
    c.change(object);
    const Outcome outcome = read(object.bytes());
    std::string expected;
    if (c.shortFormReport) expected = error(coffFile() + "missing optional file header.");
    // A null message stands for the out-of-date format message, which names the file differently.
    if (!c.message) {
      expected += error("Coff file format for '" + cPath + "' is out of date.");
    } else {
      expected += error((c.prefix ? coffFile() : std::string()) + c.message);
    }
    EXPECT_EQ(outcome.coff, nullptr) << c.what;
    EXPECT_EQ(outcome.output, expected) << c.what;
  }
}

TEST_F(CoffBadInput, SectionCountPastTheHeaders) {
  // One empty section, nothing after its header: the second header is missing.
  for (uint16_t count : {uint16_t{2}, uint16_t{0xFFFF}}) {
    ObjectBuilder object;
    object.section(".s", 0x20);
    // No symbols and no string table, so the section headers are the reader's last step, and the
    // count claims headers that are not there.
    object.setSymPtr(0).omitStringTable().setNscns(count);
    const Outcome outcome = read(object.bytes());
    EXPECT_EQ(outcome.coff, nullptr) << count;
    EXPECT_EQ(outcome.output, error(coffFile() + "could not read section header.")) << count;
  }
}

// Damage the reader passes over: an object comes back, silently.
TEST_F(CoffBadInput, AuxEntriesClaimedBeyondTheTableAreNotTaken) {
  ObjectBuilder object = badinput::richObject(false);
  // _last at index 22 claims 200 aux entries beyond the table's end. The reader takes none of
  // them, leaving 23 entries with one aux kind each.
  object.symbol("_last", 0, 1, 0x40, 2).setNumAux(200);
  const Outcome outcome = read(object.bytes());
  ASSERT_NE(outcome.coff, nullptr);
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(outcome.coff->cSymTbl.size(), 23u);
  EXPECT_EQ(outcome.coff->cAuxKind.size(), 23u);
}

TEST_F(CoffBadInput, CountsOfZeroIgnoreTheirPointers) {
  ObjectBuilder object = badinput::richObject(false);
  // Section 2 has no line entries, so a far line pointer is not followed.
  object.sectionNumber(2).setNLnno(0).setLnnoPtr(kFar);
  object.sectionNumber(4).setScnPtr(kFar).setRelPtr(kFar).setNReloc(9);  // size 0: nothing read
  const Outcome outcome = read(object.bytes());
  ASSERT_NE(outcome.coff, nullptr);
  EXPECT_EQ(outcome.output, "");
  // .empty ends up with no relocations, though its count says 9.
  EXPECT_EQ(outcome.coff->cReloc[".empty"].size(), 0u);
}

TEST_F(CoffBadInput, StringTableWithoutFinalNul) {
  ObjectBuilder object;
  // The string bytes end without a NUL, yet the last string still reads up to the table's end.
  object.setStringBytes("abc");
  const Outcome outcome = read(object.bytes());
  ASSERT_NE(outcome.coff, nullptr);
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(outcome.coff->cStringTbl.at(4), "abc");
}

TEST_F(CoffBadInput, ShortFormFileSymbolWithoutItsAuxEntry) {
  ObjectBuilder object;
  object.shortForm();
  // .file claims an aux entry the table lacks. The symbol stays, and no file name reaches the
  // string table.
  object.symbol(".file", 0, -2, 0, 103).setNumAux(1);
  const Outcome outcome = read(object.bytes());
  ASSERT_NE(outcome.coff, nullptr);
  EXPECT_EQ(outcome.output, error(coffFile() + "missing optional file header."));
  EXPECT_EQ(outcome.coff->cSymTbl.size(), 1u);
  EXPECT_TRUE(outcome.coff->cStringTbl.empty());
}

TEST_F(CoffBadInput, ShortFormFileNameFillingItsWholeEntry) {
  ObjectBuilder object;
  object.shortForm();
  object.symbol(".file", 0, -2, 0, 103).auxFile("abcdefghijklmnopqrst_cut");
  const Outcome outcome = read(object.bytes());
  ASSERT_NE(outcome.coff, nullptr);
  // The stored name is the first 20 characters of the one given.
  EXPECT_EQ(outcome.coff->cStringTbl.at(4), "abcdefghijklmnopqrst");
}

TEST_F(CoffBadInput, OpenFileOffsetOutsideTheFile) {
  const std::string image = badinput::richObject(false).bytes();
  testsupport::writeFile(cPath, image);
  // Offsets of -1, the file's end, past it and far past it all leave no file header to read.
  for (std::int64_t offset : {std::int64_t{-1}, std::int64_t(image.size()), std::int64_t(image.size()) + 100,
                              std::int64_t{0x7FFFFFFF}}) {
    std::FILE* file = std::fopen(cPath.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    Message::resetForTests();
    testing::internal::CaptureStdout();
    // Messages use the name given here, not the file's path.
    std::unique_ptr<Coff> coff = Coff::make(file, offset, "m.o");
    const std::string output = testing::internal::GetCapturedStdout();
    std::fclose(file);
    EXPECT_EQ(coff, nullptr) << offset;
    EXPECT_EQ(output, error("Coff file 'm.o' could not read file header.")) << offset;
  }
}

}  // namespace

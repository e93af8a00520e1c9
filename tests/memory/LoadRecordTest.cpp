// How a range keeps its contributions and its name: one record per file in
// load order, looked up by scan or, for a range with many loads, through an
// index; a name that a range held by a block takes from the block's key and
// a copy keeps for itself.
#include <gtest/gtest.h>

#include <iomanip>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "LinMemTarg.h"
#include "MemTarg.h"
#include "MemTestUtil.h"
#include "TextStream.h"

using memtest::bank;
using memtest::block;

namespace {

constexpr std::uint16_t kAlign1 = 1;

std::string fileName(std::uint32_t i) { return std::to_string(i) + ":f" + std::to_string(i) + ".o"; }

std::list<std::string> fileNames(std::uint32_t count) {
  std::list<std::string> names;
  for (std::uint32_t i = 0; i < count; ++i) names.push_back(fileName(i));
  return names;
}

std::string dump(const Range& range) {
  TextStream out;
  range.print(out);
  return out.str();
}

std::string toHex(std::uint32_t value) {
  std::ostringstream out;
  out << "0x" << std::hex << std::setw(8) << std::setfill('0') << value;
  return out.str();
}

// Around the number of loads up to which a range scans its records, and well
// beyond it.
TEST(LoadRecords, ManyContributionsAreFoundInLoadOrder) {
  struct Case {
    std::uint32_t count;
    std::uint32_t length;  // of each contribution, in bytes
    std::uint16_t width;
    std::uint32_t advance;  // locations per contribution
  };
  const Case cases[] = {{1, 3, 8, 3},  {8, 3, 8, 3},    {9, 3, 8, 3},  {17, 1, 8, 1},
                        {33, 4, 14, 2}, {100, 4, 16, 2}, {3000, 2, 8, 2}};
  for (const Case& c : cases) {
    Memory page = block("p", 0x100, 0x100 + c.count * c.advance + 0xFF, rom, c.width);
    page.allocate("shared", c.count * c.length, false, kAlign1);
    for (std::uint32_t i = 0; i < c.count; ++i) page.load(fileName(i), "shared", c.length);
    EXPECT_TRUE(page.loadComplete()) << c.count;
    // Looked up last to first, so the order of the look-ups is not the
    // order of the loads.
    for (std::uint32_t i = c.count; i-- > 0;) {
      ASSERT_TRUE(page.isLoaded(fileName(i), "shared")) << c.count << " " << i;
      EXPECT_EQ(page.getLoadStart(fileName(i), "shared"), 0x100 + i * c.advance) << c.count;
      EXPECT_EQ(page.getLoadSize(fileName(i), "shared"), c.length) << c.count;
    }
    EXPECT_FALSE(page.isLoaded(fileName(c.count), "shared")) << c.count;
    EXPECT_FALSE(page.isLoaded("f0.o", "shared")) << c.count;
    EXPECT_FALSE(page.isLoaded("", "shared")) << c.count;
    EXPECT_EQ(page.getAllocated().at("shared").getLoadedFiles(), fileNames(c.count)) << c.count;
  }
}

// Every contribution to an overlay range starts at the range, relocatable or
// absolute, however many there are.
TEST(LoadRecords, OverlayContributionsAllStartAtTheRange) {
  struct Case {
    std::uint32_t count;
    bool absolute;
  };
  for (const Case c : {Case{3, false}, Case{12, false}, Case{3, true}, Case{40, true}}) {
    Memory bank = block("b", 0x20, 0x6F);
    bank.allocateAbsolute("ov", 0x30, 16, true);
    for (std::uint32_t i = 0; i < c.count; ++i) {
      const std::uint32_t length = 1 + i % 16;
      if (c.absolute) {
        bank.load(fileName(i), "ov", 0x30, length);
      } else {
        bank.load(fileName(i), "ov", length);
      }
    }
    for (std::uint32_t i = 0; i < c.count; ++i) {
      EXPECT_EQ(bank.getLoadStart(fileName(i), "ov"), 0x30u) << c.count << " " << i;
      EXPECT_EQ(bank.getLoadSize(fileName(i), "ov"), 1 + i % 16) << c.count << " " << i;
    }
    const Range& range = bank.getAllocated().at("ov");
    EXPECT_EQ(range.getPc(), 0x30u) << c.count;
    EXPECT_FALSE(range.loadComplete()) << c.count;
    EXPECT_EQ(range.getLoadedFiles(), fileNames(c.count)) << c.count;
  }
}

// A file contributes once to a section, however many files came before, but
// may contribute to any number of sections.
TEST(LoadRecordsDeathTest, TheSameFileTwiceInOneSectionStops) {
  for (const std::uint32_t before : {0u, 8u, 20u}) {
    Memory bank = block("b", 0, 0xFF);
    bank.allocate("s", 0x80, true, kAlign1);
    bank.allocate("t", 0x10, false, kAlign1);
    for (std::uint32_t i = 0; i <= before; ++i) bank.load(fileName(i), "s", 1);
    EXPECT_DEATH(bank.load(fileName(0), "s", 1), "Assertion failed: !isLoaded \\(file, secName\\)")
        << before;
    EXPECT_DEATH(bank.load(fileName(before), "s", 0), "Assertion failed: !isLoaded \\(file, secName\\)")
        << before;
    bank.load(fileName(0), "t", 4);
    EXPECT_EQ(bank.getLoadStart(fileName(0), "t"), bank.getAddress("t")) << before;
    EXPECT_EQ(bank.getLoadSize(fileName(0), "t"), 4u) << before;
    EXPECT_EQ(bank.getLoadSize(fileName(0), "s"), 1u) << before;
  }
  Range range(0, 0x40, ram, 8);
  std::list<Range> leftovers;
  range.allocate("s", 0, 0x40, leftovers, true);
  for (std::uint32_t i = 0; i < 10; ++i) range.load(fileName(i), 1);
  EXPECT_DEATH(range.load(fileName(9), 1), "Assertion failed: !isLoaded \\(file\\)");
  EXPECT_DEATH(range.getLoadStart(fileName(10), "s"), "Assertion failed: isLoaded \\(file\\)");
}

// Each record of a block of activation records keeps its own loads.
TEST(LoadRecords, ActivationRecordsKeepTheirOwnLoads) {
  Memory bank = block("b", 0x20, 0x6F);
  bank.allocateActRec({{"f1", 0}, {"f2", 4}}, 40);
  for (std::uint32_t i = 0; i < 12; ++i) bank.load(fileName(i), "f2", 1);
  bank.load(fileName(0), "f1", 2);
  struct Case {
    const char* section;
    std::uint32_t file;
    std::uint32_t start;
  };
  for (const Case c : {Case{"f2", 0, 0x24}, Case{"f2", 11, 0x2F}, Case{"f1", 0, 0x20}}) {
    EXPECT_EQ(bank.getLoadStart(fileName(c.file), c.section), c.start) << c.section << c.file;
  }
  EXPECT_FALSE(bank.isLoaded(fileName(1), "f1"));
  EXPECT_EQ(bank.getAllocated().at("f1").getLoadedFiles(), fileNames(1));
  EXPECT_EQ(bank.getAllocated().at("f2").getLoadedFiles(), fileNames(12));
}

// A range keeps its only record by itself and moves it to the heap with the
// second; for a range that already had heap data (a name of its own, a block
// of activation records) and one that had none, every record stays found, in
// load order, with its start and size, at each count around the switch and
// around the index.
TEST(LoadRecords, RecordsSurviveTheMoveFromInlineToHeapStorage) {
  enum class Kind { inBlock, onItsOwn, activationRecord };
  struct Case {
    const char* title;
    Kind kind;
  };
  const Case cases[] = {{"in a block", Kind::inBlock},
                        {"on its own", Kind::onItsOwn},
                        {"activation record", Kind::activationRecord}};
  for (const Case& c : cases) {
    for (const std::uint32_t count : {0u, 1u, 2u, 3u, 8u, 9u, 10u}) {
      Memory bank = block("b", 0x20, 0x6F);
      Range loose(0x20, 0x40, ram, 8);
      std::list<Range> leftovers;
      const auto range = [&]() -> const Range& {
        return c.kind == Kind::onItsOwn ? loose : bank.getAllocated().at("s");
      };
      const auto load = [&](const std::string& file, std::uint32_t length) {
        if (c.kind == Kind::onItsOwn) {
          loose.load(file, length);
        } else {
          bank.load(file, "s", length);
        }
      };
      if (c.kind == Kind::inBlock) bank.allocateAbsolute("s", 0x20, 0x40, false);
      if (c.kind == Kind::onItsOwn) loose.allocate("s", 0x20, 0x40, leftovers, false);
      if (c.kind == Kind::activationRecord) bank.allocateActRec({{"s", 0}}, 0x40);

      std::string expectedDump = dump(range());
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t length = 1 + i % 3;
        const std::uint32_t start = range().getPc();
        load(fileName(i), length);
        expectedDump += "                    Loaded Section: file=" + fileName(i) +
                        " start=" + toHex(start) + " size=" + toHex(length) +
                        " end=" + toHex(start + length - 1) + "\n";
      }
      const std::string title = std::string(c.title) + " " + std::to_string(count);
      EXPECT_EQ(range().getLoadedFiles(), fileNames(count)) << title;
      std::uint32_t start = 0x20;
      for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(range().getLoadStart(fileName(i), "s"), start) << title << " " << i;
        EXPECT_EQ(range().getLoadSize(fileName(i)), 1 + i % 3) << title << " " << i;
        start += 1 + i % 3;
      }
      EXPECT_FALSE(range().isLoaded(fileName(count))) << title;
      EXPECT_EQ(range().getPc(), start) << title;
      // The records of a copy are its own: the copy goes on past the switch
      // while the original stays as it was.
      Range copy = range();
      copy.load(fileName(count), 1);
      copy.load(fileName(count + 1), 1);
      EXPECT_EQ(copy.getLoadedFiles(), fileNames(count + 2)) << title;
      EXPECT_EQ(copy.getLoadStart(fileName(count + 1), "s"), start + 1) << title;
      EXPECT_EQ(range().getLoadedFiles(), fileNames(count)) << title;
      EXPECT_FALSE(range().isLoaded(fileName(count))) << title;
      // The dump lists the records in load order; its first line, the range
      // itself, has moved on with the pc.
      std::string actualDump = dump(range());
      EXPECT_EQ(actualDump.substr(actualDump.find('\n')),
                expectedDump.substr(expectedDump.find('\n')))
          << title;
    }
  }
}

// A record keeps its file's name when the caller's string is gone, and one
// file loaded into many ranges is found in each of them.
TEST(LoadRecords, FileNamesOutliveTheCallersStrings) {
  Memory bank = block("b", 0, 0xFF);
  const std::uint32_t sections = 12;
  const std::string suffix = "_a_file_name_longer_than_any_short_string.o";
  for (std::uint32_t s = 0; s < sections; ++s) {
    const std::string section = "s" + std::to_string(s);
    bank.allocate(section, s + 1, false, kAlign1);
    for (std::uint32_t f = 0; f <= s; ++f) bank.load(std::to_string(f) + suffix, section, 1);
  }
  for (std::uint32_t s = 0; s < sections; ++s) {
    const std::string section = "s" + std::to_string(s);
    const std::list<std::string> files = bank.getAllocated().at(section).getLoadedFiles();
    ASSERT_EQ(files.size(), s + 1) << section;
    EXPECT_EQ(files.back(), std::to_string(s) + suffix) << section;
    for (std::uint32_t f = 0; f <= s; ++f) {
      EXPECT_EQ(bank.getLoadStart(std::to_string(f) + suffix, section), bank.getAddress(section) + f)
          << section << " " << f;
    }
    EXPECT_FALSE(bank.isLoaded(std::to_string(s + 1) + suffix, section)) << section;
  }
}

// --- names and copies --------------------------------------------------------

// A range copied or moved out of its block still has its name, its loads
// and their index once the block is gone; so has a copy of the whole block.
TEST(LoadRecords, CopiesKeepNameAndLoadsWhenTheBlockIsGone) {
  struct Case {
    const char* title;
    std::uint32_t loads;
  };
  for (const Case c : {Case{"one load", 1}, Case{"two loads", 2}, Case{"indexed loads", 20}}) {
    auto original = std::make_unique<Memory>(block("b", 0, 0xFF));
    const std::string name = "a_section_name_longer_than_any_short_string";
    original->allocate(name, 0x40, false, kAlign1);
    for (std::uint32_t i = 0; i < c.loads; ++i) original->load(fileName(i), name, 2);
    const std::string before = dump(original->getAllocated().at(name));

    Range copied = original->getAllocated().at(name);
    Range assigned(0, 4, ram, 8);
    assigned = original->getAllocated().at(name);
    Memory blockCopy = *original;
    Memory blockAssigned = block("other", 0, 3);
    blockAssigned = *original;
    original.reset();

    Range moved = std::move(assigned);
    const Range* const ranges[] = {&copied, &moved, &blockCopy.getAllocated().at(name),
                                   &blockAssigned.getAllocated().at(name)};
    for (const Range* range : ranges) {
      EXPECT_EQ(range->getAllocName(), name) << c.title;
      EXPECT_EQ(dump(*range), before) << c.title;
      EXPECT_EQ(range->getLoadSize(fileName(c.loads - 1)), 2u) << c.title;
      EXPECT_FALSE(range->isLoaded(fileName(c.loads))) << c.title;
    }
    // The copy goes on by itself.
    blockCopy.load(fileName(c.loads), name, 2);
    EXPECT_EQ(blockCopy.getLoadStart(fileName(c.loads), name), 2 * c.loads) << c.title;
    EXPECT_FALSE(blockAssigned.isLoaded(fileName(c.loads), name)) << c.title;
    EXPECT_FALSE(copied.isLoaded(fileName(c.loads))) << c.title;
  }
}

// A range allocated on its own keeps its name; the one placed into a block by
// a section of the same name behaves alike.
TEST(LoadRecords, NamesOfRangesOnTheirOwnAndInABlock) {
  Range range(0x10, 0x10, ram, 8);
  std::list<Range> leftovers;
  {
    const std::string temporary = "loose";
    range.allocate(temporary, 0x14, 4, leftovers, false);
  }
  EXPECT_EQ(range.getAllocName(), "loose");
  EXPECT_TRUE(range.isAllocated());
  EXPECT_EQ(dump(range),
            "Range:   allocName=loose start=0x00000014 size=0x00000004 end=0x00000017 pc=0x00000014 "
            "type=ram isOverlay=0\n");
  ASSERT_EQ(leftovers.size(), 2u);
  for (const Range& hole : leftovers) {
    EXPECT_FALSE(hole.isAllocated());
    EXPECT_EQ(hole.getAllocName(), "");
  }

  Memory bank = block("b", 0x20, 0x6F);
  {
    const std::string temporary = "placed";
    bank.allocate(temporary, 4, false, kAlign1);
    bank.allocateAbsolute(temporary + "Abs", 0x40, 4, true);
  }
  EXPECT_EQ(bank.getAllocated().at("placed").getAllocName(), "placed");
  EXPECT_EQ(bank.getAllocated().at("placedAbs").getAllocName(), "placedAbs");
  EXPECT_TRUE(bank.getAllocated().at("placedAbs").isOverlay());
  EXPECT_FALSE(bank.getAllocated().at("placed").isOverlay());
}

// The pieces of a linear range stay with it and with its copies.
TEST(LoadRecords, LinearPiecesStayWithTheRangeAndItsCopies) {
  struct Case {
    std::uint32_t length;
    std::list<std::uint32_t> pieces;
  };
  const Case cases[] = {{16, {0x20, 0xA0}}, {100, {0x20, 0xA0}}, {160, {0x20, 0xA0}}};
  for (const Case& c : cases) {
    std::list<Memory> banks{bank("gpr0", 0x20, 0x6F, 0x2000), bank("gpr1", 0xA0, 0xEF, 0x2050)};
    LinearMemory linear("linear0", 0x2000, 0x209F, false);
    for (Memory& b : banks) linear.addBank(&b);
    ASSERT_TRUE(linear.allocate("lin", c.length, false, kAlign1)) << c.length;
    for (std::uint32_t i = 0; i < 10; ++i) linear.load(fileName(i), "lin", c.length / 10);
    const LinearMemory copy = linear;
    const Range range = linear.getAllocated().at("lin");
    for (const Range* r : {&linear.getAllocated().at("lin"), &copy.getAllocated().at("lin"), &range}) {
      EXPECT_EQ(r->getPieceStarts(), c.pieces) << c.length;
      EXPECT_EQ(r->getAllocName(), "lin") << c.length;
      EXPECT_EQ(r->getLoadStart(fileName(9), "lin"), 0x2000 + 9 * (c.length / 10)) << c.length;
    }
    // A hole of a plain bank has no pieces.
    for (const Memory& b : banks) {
      for (const Range& hole : b.getUnallocated()) EXPECT_TRUE(hole.getPieceStarts().empty());
    }
  }
}

}  // namespace

// The stack-analysis report: records sorted by address and kind, the lines
// of "report.txt" written whole, the records that Linker::buildStackRecords
// takes from the symbol tables, and the failed writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <tuple>

#include "Linker.h"
#include "ObjectBuilder.h"
#include "StackReport.h"
#include "TestSupport.h"

namespace {

using testsupport::ObjectBuilder;
using testsupport::TempDir;

// Runs the test in a temporary current directory, where "report.txt" goes.
class StackReport : public ::testing::Test {
 protected:
  // The record list is shared by the free functions rather than held by the fixture, so it is
  // emptied before the test. The current directory moves into the temporary one because the report
  // is written as "report.txt" relative to it.
  void SetUp() override {
    cOld = std::filesystem::current_path();
    std::filesystem::current_path(cDir.path());
    resetStackRecords();
  }
  // Empties the list again and returns to the directory the test started in.
  void TearDown() override {
    resetStackRecords();
    std::filesystem::current_path(cOld);
  }
  std::string report() const { return testsupport::readFile(cDir.file("report.txt")); }

  TempDir cDir;
  std::filesystem::path cOld;
};

const std::map<std::uint32_t, std::uint16_t> kLines = {
    {0x100, 10}, {0x102, 11}, {0x104, 12}, {0x106, 13}, {0x108, 14}};

// Makes a record of the given kind at the address, lets the optional function set the fields that
// kind prints, then appends it.
void add(const std::string& kind, std::uint32_t address, void (*fill)(StackRecord&) = nullptr) {
  StackRecord record = makeStackRecord(kind, address, kLines);
  if (fill != nullptr) fill(record);
  appendStackRecord(std::move(record));
}

// A ".bf" record with file, name and storage, which the report prints as FN_START.
void addFunction(std::uint32_t address, const std::string& file, const std::string& name,
                 const std::string& storage) {
  StackRecord record = makeStackRecord(".bf", address, kLines);
  record.file = file;
  record.name = name;
  record.storage = storage;
  appendStackRecord(std::move(record));
}

// Records sort by address read as signed 32-bit, then by kind. This puts FN_START before LABEL at
// 0x100 and BRANCH before CALL at 0x106.
TEST_F(StackReport, WholeReportInAddressAndKindOrder) {
  // Created out of order, as the patcher and the builder make them.
  add(".ef", 0x108);
  add(".call", 0x104, [](StackRecord& r) { r.callee = "_helper"; r.callOffset = 2; });
  add(".label", 0x100, [](StackRecord& r) { r.target = 0x100; });
  add(".branch", 0x106, [](StackRecord& r) { r.target = 0x100; });
  add(".call", 0x106, [](StackRecord& r) { r.callee = "_unknown"; });
  add(".stkadj", 0x102, [](StackRecord& r) { r.adjust = -4; });
  add(".call", 0x104, [](StackRecord& r) { r.callee = "_again"; });
  add(".file", 0, [](StackRecord& r) { r.file = "a.c"; });
  addFunction(0x100, "a.c", "_main", "external");
  addFunction(0x200, "b.c", "_helper", "static");
  add(".ef", 0x210);
  addFunction(0x300, "b.c", "_other", "unknown type");
  add(".ef", 0x80000000);  // a negative address as the sort sees it

  sortStackRecords();
  // functionFiles maps each function name of a ".bf" record to its file. The CALL to _helper
  // prints b.c from it, while callees with no such record print an empty file.
  EXPECT_EQ(functionFiles(), (std::map<std::string, std::string>{
                                 {"_helper", "b.c"}, {"_main", "a.c"}, {"_other", "b.c"}}));
  std::string error;
  ASSERT_TRUE(writeStackReport(error)) << error;
  // A FILE line is written when a function's file differs from the one before, as b.c does before
  // _helper but not before _other.
  EXPECT_EQ(report(),
            "FN_END\t\t0x80000000\t0\t\n"
            "FILE\t\t0x0\t0\t\"a.c\"\n"
            "FN_START\t0x100\t10\t\"a.c\"\t\"_main\"\t\"external\"\t\n"
            "LABEL\t0x100\t10\t0x100\n"
            "ADJUST\t\t0x102\t11\t-4\n"
            // Equal in both keys: the exchanges put the later one first.
            "CALL\t\t0x104\t12\t\"\"\t\"_again\"\t0\n"
            "CALL\t\t0x104\t12\t\"b.c\"\t\"_helper\"\t2\n"
            "BRANCH\t0x106\t13\t0x100\n"
            "CALL\t\t0x106\t13\t\"\"\t\"_unknown\"\t0\n"
            "FN_END\t\t0x108\t14\t\n"
            "FILE\t\t0x0\t0\t\"b.c\"\n"
            "FN_START\t0x200\t0\t\"b.c\"\t\"_helper\"\t\"static\"\t\n"
            "FN_END\t\t0x210\t0\t\n"
            "FN_START\t0x300\t0\t\"b.c\"\t\"_other\"\t\"unknown type\"\t\n");
  // Writing the report empties the list.
  EXPECT_TRUE(stackRecords().empty());
}

// Records of equal keys: for each position the first smallest record from
// there on changes places with the one at the position. Each record is told
// apart by its callee field.
struct EqualKeys {
  std::string title;
  std::vector<std::tuple<std::string, std::uint32_t, std::string>> records;  // kind, address, tag
  std::vector<std::string> sorted;
};

// Lists the callee fields in the list's current order, which are the tags each case gave.
std::vector<std::string> sortedTags() {
  std::vector<std::string> tags;
  for (const StackRecord& record : stackRecords()) tags.push_back(record.callee);
  return tags;
}

// First row: position 0 finds y at index 2 and swaps, giving y, x2, x1. At position 1, x1 is not
// smaller than x2, so x2 stays and the order is y, x2, x1.
TEST_F(StackReport, RecordsOfEqualKeysEndWhereTheExchangesPutThem) {
  const std::vector<EqualKeys> cases = {
      {"the record at a position moves to where the smallest was",
       {{".ef", 0x10, "x1"}, {".ef", 0x10, "x2"}, {".file", 0, "y"}},
       {"y", "x2", "x1"}},
      {"equal records already in place stay",
       {{".call", 4, "a"}, {".call", 4, "b"}, {".call", 4, "c"}},
       {"a", "b", "c"}},
      {"the first of several equally small records is taken",
       {{".ef", 8, "z"}, {".call", 4, "a"}, {".call", 4, "b"}},
       {"a", "b", "z"}},
      {"a negative address is the smallest",
       {{".call", 0x10, "a"}, {".call", 0x10, "c"}, {".ef", 0x80000000, "b"}},
       {"b", "c", "a"}},
      {"patcher and symbol records of two functions, the later one first",
       {{".bf", 0x120, "P0"}, {".ef", 0x128, "Pe0"}, {".bf", 0x110, "P1"}, {".ef", 0x118, "Pe1"},
        {".file", 0, "F"}, {".bf", 0x120, "S0"}, {".ef", 0x128, "Se0"}, {".bf", 0x110, "S1"},
        {".ef", 0x118, "Se1"}},
       {"F", "P1", "S1", "Pe1", "Se1", "S0", "P0", "Pe0", "Se0"}},
  };
  for (const EqualKeys& c : cases) {
    SCOPED_TRACE(c.title);
    resetStackRecords();
    for (const auto& [kind, address, tag] : c.records) {
      StackRecord record = makeStackRecord(kind, address, kLines);
      record.callee = tag;
      appendStackRecord(std::move(record));
    }
    sortStackRecords();
    EXPECT_EQ(sortedTags(), c.sorted);
  }
}

// Long lists of few distinct keys against the exchanges made one position
// at a time, each position scanning every record after it.
TEST_F(StackReport, LongListsSortAsTheExchangesOneByOne) {
  const char* const kinds[] = {".file", ".bf", ".label", ".stkadj", ".branch", ".call", ".ef"};
  // A fixed seed makes every round the same on each run.
  std::mt19937 random(20);
  for (int round = 0; round < 20; ++round) {
    resetStackRecords();
    std::vector<StackRecord> expected;
    for (int k = 0; k < 300; ++k) {
      // The sum wraps in 32 bits, giving 0xFFFFFFF8, 0xFFFFFFFC, 0, 4 and 8, which read as signed
      // are -8 to 8 in steps of 4.
      const std::uint32_t address = 0xFFFFFFF8u + 4 * (random() % 5);  // -8 .. 8
      StackRecord record = makeStackRecord(kinds[random() % 7], address, kLines);
      // Tags are the record's index, so ties show which record went where.
      record.callee = std::to_string(k);
      expected.push_back(record);
      appendStackRecord(std::move(record));
    }
    // Compares by signed address, then by the order field. The comparison is strict, so the first
    // of several equal records found stays the smallest.
    const auto smaller = [](const StackRecord& q, const StackRecord& m) {
      const auto qa = static_cast<std::int32_t>(q.address);
      const auto ma = static_cast<std::int32_t>(m.address);
      return qa < ma || (qa == ma && q.order < m.order);
    };
    // The reference selection sort: each position but the last swaps with the first smallest
    // record after it, even when that record is itself.
    for (std::size_t position = 0; position + 1 < expected.size(); ++position) {
      std::size_t smallest = position;
      for (std::size_t k = position + 1; k < expected.size(); ++k) {
        if (smaller(expected[k], expected[smallest])) smallest = k;
      }
      std::swap(expected[position], expected[smallest]);
    }
    sortStackRecords();
    std::vector<std::string> tags;
    for (const StackRecord& record : expected) tags.push_back(record.callee);
    EXPECT_EQ(sortedTags(), tags) << "round " << round;
  }
}

// Functions with an empty file each get their own FILE line, since an empty file never matches the
// one before. Once x.c is written, _d with the same file needs none.
TEST_F(StackReport, FunctionsWithoutAFileWriteAFileLineEachUntilOneHasAFile) {
  addFunction(0x10, "", "_a", "external");
  addFunction(0x20, "", "_b", "external");
  addFunction(0x30, "x.c", "_c", "static");
  addFunction(0x40, "x.c", "_d", "static");
  sortStackRecords();
  std::string error;
  ASSERT_TRUE(writeStackReport(error)) << error;
  EXPECT_EQ(report(),
            "FILE\t\t0x0\t0\t\"\"\n"
            "FN_START\t0x10\t0\t\"\"\t\"_a\"\t\"external\"\t\n"
            "FILE\t\t0x0\t0\t\"\"\n"
            "FN_START\t0x20\t0\t\"\"\t\"_b\"\t\"external\"\t\n"
            "FILE\t\t0x0\t0\t\"x.c\"\n"
            "FN_START\t0x30\t0\t\"x.c\"\t\"_c\"\t\"static\"\t\n"
            "FN_START\t0x40\t0\t\"x.c\"\t\"_d\"\t\"static\"\t\n");
}

// The file is created even when there are no records to write.
TEST_F(StackReport, AnEmptyListWritesAnEmptyReport) {
  std::string error;
  ASSERT_TRUE(writeStackReport(error)) << error;
  EXPECT_TRUE(testsupport::fileExists(cDir.file("report.txt")));
  EXPECT_EQ(report(), "");
}

// A directory at the report's name makes opening it fail; the list is still emptied.
TEST_F(StackReport, AReportThatCannotBeCreatedIsAnError) {
  std::filesystem::create_directory(cDir.file("report.txt"));
  add(".ef", 0x10);
  std::string error;
  EXPECT_FALSE(writeStackReport(error));
  EXPECT_EQ(error, "Could not open stack report file 'report.txt' for writing.");
  EXPECT_TRUE(stackRecords().empty());
}

// Writes to /dev/full fail for lack of space. After the failure, not even the link at the report's
// name remains, and the list is emptied.
TEST_F(StackReport, AFailedWriteIsAnErrorAndLeavesNoReport) {
  std::filesystem::create_symlink("/dev/full", cDir.file("report.txt"));
  add(".ef", 0x10);
  std::string error;
  EXPECT_FALSE(writeStackReport(error));
  EXPECT_EQ(error, "Could not write stack report file 'report.txt'.");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(cDir.file("report.txt"))));
  EXPECT_TRUE(stackRecords().empty());
}

// Records of the ".file", ".bf" and ".ef" symbols of the inputs, written.
TEST_F(StackReport, BuiltFromTheSymbolTables) {
  // main.o has two functions with ".bf" and ".ef" records, and one long-named function with only a
  // ".bf" that has no auxiliary entry.
  ObjectBuilder main;
  main.fileHeader().optionalHeader(0x5678, 44200, 0x4420, 8, 8);
  auto& code = main.section(".code", 0x20);
  code.data({0, 0, 0, 0});
  main.symbol(".file", 0, -2, 0, 103).auxFile("main.c");
  // In the report, the last argument of a function's symbol shows as its storage: 2 as external, 3
  // as static and 10 as unknown type.
  main.symbol("_main", 0x100, code, 0x40, 2).auxFcn({.size = 4});
  main.symbol(".bf", 0x100, code, 0, 101).auxBobf({});
  main.symbol(".ef", 0x110, code, 0, 101).auxEobf({});
  main.symbol("_helper", 0x200, code, 0x20, 3);
  main.symbol(".bf", 0x200, code, 0, 101).auxBobf({});
  main.symbol(".ef", 0x20A, code, 0, 101).auxEobf({});
  main.symbol("an_extremely_long_name", 0x300, code, 0x20, 10);
  main.symbol(".bf", 0x300, code, 0, 101);

  // No ".file" of its own: its function takes the last file seen.
  ObjectBuilder lib;
  lib.fileHeader().optionalHeader(0x5678, 44200, 0x4420, 8, 8);
  auto& libCode = lib.section(".lcode", 0x20);
  libCode.data({0, 0});
  // A ".bf" before any function symbol in lib.o still gives a record, printed at 0x80 with an
  // empty name and unknown type.
  lib.symbol(".bf", 0x080, libCode, 0, 101).auxBobf({});  // first entry: no function
  lib.symbol("_lib", 0x400, libCode, 0x20, 2);
  lib.symbol(".bf", 0x400, libCode, 0, 101).auxBobf({});
  lib.symbol(".file", 0, -2, 0, 103);  // no name entry: names no file
  lib.symbol("_last", 0x500, libCode, 0x20, 2);
  lib.symbol(".bf", 0x500, libCode, 0, 101);

  testsupport::writeFile(cDir.file("main.o"), main.bytes());
  testsupport::writeFile(cDir.file("lib.o"), lib.bytes());
  Linker linker;
  std::string error;
  ASSERT_TRUE(linker.addObjectFile(cDir.file("main.o"), error));
  ASSERT_TRUE(linker.addObjectFile(cDir.file("lib.o"), error));
  // The files must be read before buildStackRecords can take records from their symbol tables.
  ASSERT_TRUE(linker.readObjectFiles(error)) << error;

  ASSERT_TRUE(linker.buildStackRecords(error));
  // Six records come from main.o (one ".file", three ".bf", two ".ef") and four from lib.o (three
  // ".bf", one ".file").
  ASSERT_EQ(stackRecords().size(), 10u);
  sortStackRecords();
  ASSERT_TRUE(writeStackReport(error)) << error;
  // _lib keeps main.c, the last file seen, while _last follows lib.o's nameless ".file" and prints
  // an empty file.
  EXPECT_EQ(report(),
            "FILE\t\t0x0\t0\t\"main.c\"\n"
            "FN_START\t0x80\t0\t\"main.c\"\t\"\"\t\"unknown type\"\t\n"
            "FN_START\t0x100\t0\t\"main.c\"\t\"_main\"\t\"external\"\t\n"
            "FN_END\t\t0x110\t0\t\n"
            "FN_START\t0x200\t0\t\"main.c\"\t\"_helper\"\t\"static\"\t\n"
            "FN_END\t\t0x20a\t0\t\n"
            "FN_START\t0x300\t0\t\"main.c\"\t\"an_extremely_long_name\"\t\"unknown type\"\t\n"
            "FN_START\t0x400\t0\t\"main.c\"\t\"_lib\"\t\"external\"\t\n"
            "FILE\t\t0x0\t0\t\"\"\n"
            "FN_START\t0x500\t0\t\"\"\t\"_last\"\t\"external\"\t\n");
}

}  // namespace

// The map file, compared whole with the time of writing masked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "MapFile.h"
#include "Message.h"
#include "OutputTestSupport.h"
#include "StringUtil.h"
#include "TextStream.h"

using namespace outputtest;
using testsupport::maskCreatedLine;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

// An output object as the link leaves it, built record by record.
class OutputObject {
 public:
  // Adds a section header under its name and gives it the next section number, counting from 1 in
  // the order of calls; symbol() takes that number as scnum, so in exampleOutput ".code" is 1,
  // "vars" 2 and "abs" 9. A name over 8 characters is appended to the string table before setName
  // stores it in the header.
  OutputObject& section(const std::string& name, std::uint32_t paddr, std::uint32_t size,
                        std::uint32_t flags) {
    if (name.size() > 8) addString(name);
    CoffScnHdr& hdr = cCoff.cScnHdr[name];
    Coff::setName(hdr, cCoff.cStringTbl, name);
    hdr.s_paddr = paddr;
    hdr.s_size = size;
    hdr.s_flags = flags;
    cCoff.cScnNum[static_cast<std::int32_t>(cCoff.cScnNum.size()) + 1] = name;
    return *this;
  }
  // Appends one entry with no aux entries and puts AuxNone beside it, so cSymTbl and cAuxKind keep
  // the same length. A scnum is a number from section(), or 0 or a negative value, which the map
  // leaves out, as "skip" and "absv" show.
  OutputObject& symbol(const std::string& name, std::uint32_t value, std::int16_t scnum,
                       std::uint32_t type, std::int8_t sclass) {
    if (name.size() > 8) addString(name);
    CoffSymEntry entry{};
    Coff::setName(entry.sym, cCoff.cStringTbl, name);
    entry.sym.n_value = value;
    entry.sym.n_scnum = scnum;
    entry.sym.n_type = type;
    entry.sym.n_sclass = sclass;
    cCoff.cSymTbl.push_back(entry);
    cCoff.cAuxKind.push_back(AuxNone);
    return *this;
  }
  // A ".file" entry with its aux entry naming the source file.
  OutputObject& file(const std::string& sourceName) {
    symbol(".file", 0, -2, 0, 103);
    // The count is set after symbol() has pushed the entry, so the aux entry pushed next belongs
    // to it.
    cCoff.cSymTbl.back().sym.n_numaux = 1;
    CoffSymEntry aux{};
    // The source name goes into the string table whatever its length, and the aux entry keeps only
    // its offset.
    aux.file.x_offset = static_cast<std::uint32_t>(addString(sourceName));
    cCoff.cSymTbl.push_back(aux);
    cCoff.cAuxKind.push_back(AuxFile);
    return *this;
  }
  const Coff& coff() const { return cCoff; }

 private:
  // Appends after the highest offset in use, past that text and its terminating zero; an empty
  // table starts at 4, where COFF string tables begin after their length field. In exampleOutput
  // C:\src\f.rec (12 characters) lands at 4 and /tmp/g.rec at 4 + 12 + 1 = 17.
  std::int32_t addString(const std::string& text) {
    std::int32_t offset = 4;
    if (!cCoff.cStringTbl.empty()) {
      offset = cCoff.cStringTbl.rbegin()->first +
               static_cast<std::int32_t>(cCoff.cStringTbl.rbegin()->second.size()) + 1;
    }
    cCoff.cStringTbl[offset] = text;
    return offset;
  }
  // Returned by const reference from coff(), so a test that must change the object copies it
  // first.
  Coff cCoff;
};

// The n_type these tests give function symbols.
constexpr std::uint32_t kFunction = 0x40;

// Ten sections built so that the rules show in kExampleMap: program sections print before data
// sections, each group by address; a path is cut after its last / or \, so C:\src\f.rec prints as
// f.rec; a zero-size section is listed but adds no addresses.
OutputObject exampleOutput() {
  OutputObject out;
  out.section(".code", 0, 8, 0x20)
      .section("vars", 0x20, 3, 0x40)
      .section("vars_i", 4, 6, 0x100)
      .section("empty", 5, 0, 0x20)
      .section(".cinit", 8, 3, 0x100)
      .section("C:\\src\\f.rec", 0x30, 2, 0x10000)
      .section("/tmp/g.rec", 0x30, 1, 0x10000)
      .section(".stack", 0x40, 0x10, 0x80)
      .section("abs", 0x7FE, 2, 0x1020)
      .section("unk", 0x100, 2, 0);
  // Here only symbols in a numbered section with class 2, 3 or 6 (extern, static, static in the
  // map) get rows, so ".file", ".eof", "skip", "absv" and "arg" (class 9) are absent. Files nest:
  // "early" comes before any ".file" and has none, "helper" and "lbl" get the inner name, and
  // after ".eof" "count" and "Zed" fall back to outer.c.
  out.symbol("early", 1, 1, 0, 2)
      .file("outer.c")
      .symbol("main", 0, 1, kFunction, 2)
      .file("inner_file_name_longer_than_25.c")
      .symbol("helper", 2, 1, kFunction, 3)
      .symbol("lbl", 2, 1, 0, 6)
      .symbol(".eof", 0, -2, 0, 107)
      .symbol("count", 0x20, 2, 0, 2)
      .symbol("skip", 0, 0, 0, 2)
      .symbol("absv", 3, -1, 0, 2)
      .symbol("arg", 3, 1, 0, 9)
      .symbol("Zed", 0x7FE, 9, 0, 2);
  return out;
}

// On XT1110 an address holds two bytes: .code (8 bytes, 0 to 3) and vars_i (6 bytes, 4 to 6) join
// into one range, .cinit's 3 bytes round up to 2 words, unk and abs take one each, so 7 + 2 + 1 +
// 1 = 11 and 11/20 = 55%. By name, uppercase Zed sorts before lowercase names, and the
// 32-character file name overruns its 25-wide column.
const char* const kExampleMap =
    "VARNEL 4.42, Linker\n"
    "Linker Map File - Created <time>\n"
    "\n"
    "                                 Section Info\n"
    "                  Section       Type    Address   Location Size(Bytes)\n"
    "                ---------  ---------  ---------  ---------  ---------\n"
    "                    .code       code   0x000000    program   0x000008\n"
    "                   vars_i    romdata   0x000004    program   0x000006\n"
    "                    empty       code   0x000005    program   0x000000\n"
    "                   .cinit    romdata   0x000008    program   0x000003\n"
    "                      unk    unknown   0x000100    program   0x000002\n"
    "                      abs       code   0x0007fe    program   0x000002\n"
    "                     vars      idata   0x000020       data   0x000003\n"
    "                    f.rec     actrec   0x000030       data   0x000002\n"
    "                    g.rec     actrec   0x000030       data   0x000001\n"
    "                   .stack      udata   0x000040       data   0x000010\n"
    "\n"
    "\n"
    "\n"
    "                              Program Memory Usage \n"
    "                               Start         End      \n"
    "                           ---------   ---------      \n"
    "                            0x000000    0x000006      \n"
    "                            0x000008    0x000009      \n"
    "                            0x000100    0x000100      \n"
    "                            0x0007fe    0x0007fe      \n"
    "            11 out of 20 program addresses used, program memory utilization is 55%\n"
    "\n"
    "\n"
    "\n"
    "                              Symbols - Sorted by Name\n"
    "                     Name    Address   Location    Storage File                     \n"
    "                ---------  ---------  ---------  --------- ---------                \n"
    "                      Zed   0x0007fe    program     extern outer.c                  \n"
    "                    early   0x000001    program     extern                          \n"
    "                   helper   0x000002    program     static inner_file_name_longer_than_25.c\n"
    "                      lbl   0x000002    program     static inner_file_name_longer_than_25.c\n"
    "                     main   0x000000    program     extern outer.c                  \n"
    "                    count   0x000020       data     extern outer.c                  \n"
    "\n"
    "\n"
    "\n"
    "                              Symbols - Sorted by Address\n"
    "                     Name    Address   Location    Storage File                     \n"
    "                ---------  ---------  ---------  --------- ---------                \n"
    "                     main   0x000000    program     extern outer.c                  \n"
    "                    early   0x000001    program     extern                          \n"
    "                   helper   0x000002    program     static inner_file_name_longer_than_25.c\n"
    "                      lbl   0x000002    program     static inner_file_name_longer_than_25.c\n"
    "                      Zed   0x0007fe    program     extern outer.c                  \n"
    "                    count   0x000020       data     extern outer.c                  \n"
    "\n"
    "\n";

// The file already holds a longer text, so the whole-file comparison also checks that writing
// replaces the old contents instead of leaving their tail after the new end.
TEST(MapFile, WholeFile) {
  loadPart("XT1110");
  TempDir dir;
  const std::string name = dir.file("app.map");
  testsupport::writeFile(name, "an older map file that is longer than the new one\n");
  ASSERT_TRUE(MapFile::write(name, exampleOutput().coff(), 20));
  EXPECT_EQ(maskCreatedLine(readFile(name)), kExampleMap);
}

// Checks only the shape of the time, whose value changes from run to run: 24 characters up to the
// end of the line.
TEST(MapFile, CreatedLineShowsTheTimeOfWriting) {
  loadPart("XT1110");
  TempDir dir;
  ASSERT_TRUE(MapFile::write(dir.file("m.map"), OutputObject().coff(), 0));
  const std::string text = readFile(dir.file("m.map"));
  const std::string head = "VARNEL 4.42, Linker\nLinker Map File - Created ";
  ASSERT_EQ(text.compare(0, head.size(), head), 0);
  // The 24-character form of ctime: "Mon Dec 14 20:44:19 2026".
  EXPECT_EQ(text.find('\n', head.size()), head.size() + 24);
}

// One case of ProgramMemoryUsage; ranges and summary are the text expected after the dash line
// under Start and End.
struct UsageCase {
  const char* title;
  const char* part;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sections;  // address, size in bytes
  // Passed as the last argument of MapFile::write; the utilization is used addresses over this
  // number.
  std::uint32_t totalProgramAddresses;
  std::string ranges;
  std::string summary;
};

// One Start/End row as the map lays it out: 28 spaces, start, 4 spaces, end, 6 spaces.
std::string rangeLine(const char* start, const char* end) {
  return std::string(28, ' ') + start + std::string(4, ' ') + end + std::string(6, ' ') + "\n";
}

// Worked cases: 2 of 16 is 12.5% and prints 12, so the percent is cut down rather than rounded; 3
// of 16 prints 18; 20 of 16 prints 100, so it stops at 100; none used of none declared prints 100.
// On XT1110 40 bytes take 20 words, 0 to 0x13.
TEST(MapFile, ProgramMemoryUsage) {
  const std::string none;
  const UsageCase cases[] = {
      {"no program section, no code pages", "XT1110", {}, 0, none,
       "0 out of 0 program addresses used, program memory utilization is 100%"},
      {"no program section", "XT1110", {}, 16, none,
       "0 out of 16 program addresses used, program memory utilization is 0%"},
      {"3 bytes take 2 words", "XT1110", {{0x10, 3}}, 16, rangeLine("0x000010", "0x000011"),
       "2 out of 16 program addresses used, program memory utilization is 12%"},
      {"3 bytes take 3 addresses on the byte-addressed core", "XT4200", {{0x10, 3}}, 16,
       rangeLine("0x000010", "0x000012"),
       "3 out of 16 program addresses used, program memory utilization is 18%"},
      {"touching sections form one range; an empty one neither breaks nor extends it",
       "XT1110", {{0, 4}, {2, 0}, {2, 2}}, 16, rangeLine("0x000000", "0x000002"),
       "3 out of 16 program addresses used, program memory utilization is 18%"},
      {"a gap of one address gives two ranges", "XT1110", {{0, 4}, {3, 2}}, 16,
       rangeLine("0x000000", "0x000001") + rangeLine("0x000003", "0x000003"),
       "3 out of 16 program addresses used, program memory utilization is 18%"},
      {"more used than declared", "XT1110", {{0, 40}}, 16, rangeLine("0x000000", "0x000013"),
       "20 out of 16 program addresses used, program memory utilization is 100%"},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.title);
    loadPart(c.part);
    OutputObject out;
    // Each section is named by the count so far (s0, s1, ...), so names never collide, and flag
    // 0x20 makes it a program section as in the whole-file map.
    for (const auto& [address, size] : c.sections) {
      out.section("s" + std::to_string(out.coff().cScnNum.size()), address, size, 0x20);
    }
    TempDir dir;
    ASSERT_TRUE(MapFile::write(dir.file("m.map"), out.coff(), c.totalProgramAddresses));
    const std::string text = readFile(dir.file("m.map"));
    const std::string head = "                           ---------   ---------      \n";
    // The compared text starts after the Start/End dash line; substr takes just the expected
    // length, so what follows the three newlines is not checked.
    const std::size_t from = text.find(head);
    ASSERT_NE(from, std::string::npos);
    const std::string expected = c.ranges + "            " + c.summary + "\n\n\n";
    EXPECT_EQ(text.substr(from + head.size(), expected.size()), expected);
  }
}

TEST(MapFile, UnbalancedFileEntriesAndATruncatedAuxCount) {
  // An ".eof" with no file open closes nothing; a ".file" without its aux
  // entry opens an unnamed file; a symbol whose aux count runs past the
  // table's end is the table's last entry.
  loadPart("XT1110");
  OutputObject out;
  out.section(".code", 0, 2, 0x20)
      .symbol(".eof", 0, -2, 0, 107)
      .symbol("first", 0, 1, 0, 2)
      .symbol(".file", 0, -2, 0, 103)
      .symbol("second", 1, 1, 0, 2)
      .symbol("last", 2, 1, 0, 2);
  Coff coff = out.coff();
  // The copy is needed because coff() is const; 3 aux entries on the last entry run past the end
  // of the table, and "last" must still get its row.
  coff.cSymTbl.back().sym.n_numaux = 3;
  TempDir dir;
  ASSERT_TRUE(MapFile::write(dir.file("m.map"), coff, 16));
  const std::string text = readFile(dir.file("m.map"));
  const std::string byAddress = "Symbols - Sorted by Address\n";
  const std::size_t from = text.find(byAddress);
  ASSERT_NE(from, std::string::npos);
  // "second" follows an unnamed ".file" and so has an empty File column like "first"; neither
  // ".eof" nor ".file" gets a row.
  EXPECT_EQ(text.substr(from + byAddress.size()),
            "                     Name    Address   Location    Storage File                     \n"
            "                ---------  ---------  ---------  --------- ---------                \n"
            "                    first   0x000000    program     extern                          \n"
            "                   second   0x000001    program     extern                          \n"
            "                     last   0x000002    program     extern                          \n"
            "\n\n");
}

TEST(MapFile, ManyRowsAcrossWriteChunksKeepTheirOrder) {
  // Far more text than one write chunk; names and addresses repeat, so that
  // the order by name keeps table order among equal names and the order by
  // address keeps the order by name among equal addresses.
  loadPart("XT1110");
  OutputObject out;
  out.section(".code", 0, 0x4000, 0x20);
  struct Row {
    std::string name;
    std::uint32_t address;
    std::size_t position;
  };
  std::vector<Row> rows;
  // Names take 1000 values and addresses 500 over 3000 rows, so both repeat; odd k gets class 2
  // and even k class 3, which line() mirrors by position as extern and static.
  for (std::size_t k = 0; k < 3000; ++k) {
    const std::string name = "sym" + std::to_string((k * 7919) % 1000);
    const std::uint32_t address = static_cast<std::uint32_t>((k * 104729) % 500);
    out.symbol(name, address, 1, 0, k % 2 ? 2 : 3);
    rows.push_back({name, address, k});
  }
  // The expected row: the name right-aligned in 25, address, location and storage in 10, and an
  // empty file column of 25, as no ".file" is present.
  auto line = [](const Row& row) {
    const std::string address = toHexString(row.address, 3);
    char text[128];
    std::snprintf(text, sizeof text, "%25s %10s %10s %10s %-25s\n", row.name.c_str(),
                  address.c_str(), "program", row.position % 2 ? "extern" : "static", "");
    return std::string(text);
  };
  // Two stable sorts give the map's tie rules: by name keeps table order, and sorting that by
  // address keeps name order among equal addresses; all rows are in program memory, so
  // program-first grouping does not reorder them.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.name < b.name; });
  std::string byName;
  for (const Row& row : rows) byName += line(row);
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.address < b.address; });
  std::string byAddress;
  for (const Row& row : rows) byAddress += line(row);

  TempDir dir;
  const std::string name = dir.file("app.map");
  ASSERT_TRUE(MapFile::write(name, out.coff(), 0x4000));
  const std::string text = readFile(name);
  // At least 2^17 bytes, so the text crosses write-chunk boundaries.
  ASSERT_GT(text.size(), std::size_t{1} << 17);
  // Only the dash lines of the two symbol tables end in these 16 spaces, so the first find gives
  // the table by name and the second, searched after it, the table by address.
  const std::string head = "---------                \n";
  const std::size_t nameTable = text.find(head);
  ASSERT_NE(nameTable, std::string::npos);
  EXPECT_EQ(text.substr(nameTable + head.size(), byName.size()), byName);
  const std::size_t addressTable = text.find(head, nameTable + head.size());
  ASSERT_NE(addressTable, std::string::npos);
  EXPECT_EQ(text.substr(addressTable + head.size(), byAddress.size()), byAddress);
  // Only two newlines follow the last table.
  EXPECT_EQ(text.substr(addressTable + head.size() + byAddress.size()), "\n\n");
}

TEST(MapFile, UnopenableFileIsAnError) {
  loadPart("XT1110");
  // The error count is shared between tests; clearing it before and after keeps other errors out
  // of the expected count of one.
  Message::resetForTests();
  TempDir dir;
  // The directory "missing" does not exist, so opening fails before any write.
  const std::string name = dir.file("missing/app.map");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(MapFile::write(name, exampleOutput().coff(), 20));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error - Could not open map file '" + name + "' for writing.\n");
  EXPECT_EQ(Message::errorCount(), 1);
  Message::resetForTests();
}

TEST(MapFile, FailedWriteIsAnError) {
  loadPart("XT1110");
  Message::resetForTests();
  testing::internal::CaptureStdout();
  // /dev/full opens but every write to it fails, which gives the write message rather than the
  // open message.
  EXPECT_FALSE(MapFile::write("/dev/full", exampleOutput().coff(), 20));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error - Map file '/dev/full' could not be written.\n");
  EXPECT_EQ(Message::errorCount(), 1);
  Message::resetForTests();
}

// Types 6 and -1 lie outside the known types and give an empty text. storageClassText takes
// SymbolInfo's own classes: 2, which the symbol table shows as extern in the whole-file map, gives
// nothing here.
TEST(MapFile, RowTexts) {
  EXPECT_EQ(sectionTypeText(0), "unknown");
  EXPECT_EQ(sectionTypeText(5), "actrec");
  EXPECT_EQ(sectionTypeText(6), "");
  EXPECT_EQ(sectionTypeText(-1), "");
  EXPECT_EQ(locationText(progMem), "program");
  EXPECT_EQ(locationText(dataMem), "data");
  EXPECT_EQ(storageClassText(SymbolInfo::ext), "extern");
  EXPECT_EQ(storageClassText(SymbolInfo::stat), "static");
  EXPECT_EQ(storageClassText(2), "");
}

// The dumps put one field per line, addresses as eight hex digits, and the flags as words such as
// absolute and not shared.
TEST(MapFile, RowDumps) {
  TextStream out;
  SectionInfo("vars", 0x20, 3, dataMem, scnActRec, true, false, true).print(out);
  SymbolInfo("main", 0x7FE, progMem, SymbolInfo::stat, SymbolInfo::function, "a.c").print(out);
  EXPECT_EQ(out.str(),
            "SectionInfo:\ncName=vars\ncAddress=0x00000020\ncSize=0x00000003\n"
            "cLocation=dataMem\ncType=error!\ncAbs=absolute\ncShared=not shared\n"
            "cAccess=access\n"
            "SymbolInfo: \ncName=main\ncAddress=0x000007fe\ncLocation=progMem\n"
            "cStorageClass=stat\ncKind=function\ncFile=a.c\n");
}

}  // namespace

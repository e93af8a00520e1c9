// The COD model written and read back in the process, with a fixed clock:
// block numbering and packing of every table at its block boundaries, the
// directory fields, and the debug printers of the records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include <sstream>

#include "Cod.h"
#include "Coff2Cod.h"
#include "DeviceDatabase.h"
#include "KestorFixtures.h"
#include "Message.h"

namespace {

using namespace kestor_test;
using testsupport::readFile;
using testsupport::TempDir;

constexpr std::time_t kFixedTime = 1700000000;  // 2023-11-14 22:13:20 UTC

class CodModel : public ::testing::Test {
 protected:
  void SetUp() override {
    // UTC makes the fixed clock give the same Date and the Time 2213 on every machine; tzset makes
    // the process use the new TZ.
    setenv("TZ", "UTC", 1);
    tzset();
    // Messages are reset and silenced so each test starts with none from an earlier test and
    // prints nothing.
    Message::resetForTests();
    Message::setQuiet(true);
  }

  // A model of `directories` directories, everything else empty.
  static Cod model(std::size_t directories) {
    Cod cod;
    for (std::size_t d = 0; d < directories; ++d) {
      // Each directory gets an entry in all four per-directory vectors, so index d is valid in
      // each. HighAddr d is what the checker expects of directory d.
      cod.cDirectory.emplace_back().HighAddr = static_cast<std::int16_t>(d);
      cod.cLineInfo.emplace_back();
      cod.cMemoryMap.emplace_back();
      cod.cRawDataBlock.emplace_back();
    }
    cod.cClock = kFixedTime;
    return cod;
  }

  std::string written(Cod& cod) {
    cod.cFileName = cDir.file("t.cod");
    // preWrite is called before write, in the same order as in the converter test; the whole
    // written file is returned for byte comparisons.
    cod.preWrite();
    EXPECT_TRUE(cod.write());
    return readFile(cDir.file("t.cod"));
  }

  static std::uint16_t field(const std::string& file, std::size_t block, std::size_t offset) {
    // Reads a little-endian 16-bit field at an offset within a 512-byte block.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(file[block * 512 + offset]) |
                                      static_cast<std::uint8_t>(file[block * 512 + offset + 1]) << 8);
  }

  static Symbol symbol(const std::string& name) {
    Symbol s;
    s.NameLen = static_cast<std::int8_t>(name.size());
    // The name is copied without a terminator, and NameLen carries its length.
    std::copy(name.begin(), name.end(), s.Name);
    return s;
  }

  TempDir cDir;
};

TEST_F(CodModel, EmptyModelIsOneDirectoryBlockWithDateAndTime) {
  Cod cod = model(1);
  const std::string file = written(cod);
  // An empty model writes only its one directory block; every byte except DateLen, Date, Time and
  // CodType is zero.
  ASSERT_EQ(file.size(), 512u);
  std::string expected(512, '\0');
  expected[320] = 7;
  expected.replace(321, 7, "14Nov23");
  // Time 2213 is stored little-endian at offset 328.
  expected[328] = static_cast<char>(2213 & 0xFF);
  expected[329] = static_cast<char>(2213 >> 8);
  expected[451] = 1;  // CodType
  EXPECT_EQ(file, expected);
}

TEST_F(CodModel, TwoDirectoriesChainAndCodeFollowsThem) {
  Cod cod = model(2);
  // Block 5 of directory 1 is the only code block. It becomes file block 2, right after the two
  // directory blocks, and Index[5] of directory 1 names it.
  cod.cRawDataBlock[1][5].cData[0] = 0x77;
  const std::string file = written(cod);
  ASSERT_EQ(file.size(), 3 * 512u);
  EXPECT_EQ(field(file, 0, 441), 1);  // NextDir
  EXPECT_EQ(field(file, 1, 441), 0);
  EXPECT_EQ(field(file, 1, 439), 1);  // HighAddr
  EXPECT_EQ(field(file, 1, 2 * 5), 2);  // Index[5]
  EXPECT_EQ(file[2 * 512], 0x77);
}

// Table sizes at their block boundaries: (first, last) block of each.
TEST_F(CodModel, TablesTakeTheirBlocksInFileOrder) {
  // Expected layout: blocks 0-2 are directories, 3-4 short symbols, 5-7 source names, 8-9 lines of
  // directory 0, 10 lines of directory 2, 11-12 local groups, and 13-14 the memory map of
  // directory 1. That makes 15 blocks, with no code block.
  Cod cod = model(3);
  for (int i = 0; i < 33; ++i) cod.cSymbol.push_back(symbol("s" + std::to_string(i)));  // 2 blocks
  for (const char* n : {"a.asm", "b.inc", "c.inc"}) cod.cSourceName.emplace_back(n);  // 3 blocks
  for (int i = 0; i < 86; ++i) cod.cLineInfo[0].emplace_back(0, 0, i + 1, i);  // 2 blocks
  for (int i = 0; i < 85; ++i) cod.cLineInfo[2].emplace_back(0, 0, i + 1, i);  // 1 block; dir 1 none
  // A group header and each symbol take 16 bytes each, so a header and 31 symbols fill 512 bytes
  // exactly and the next group must start a new block.
  cod.cLocalGroup.emplace_back(0, 9, std::list<Symbol>(31, symbol("l")));   // exactly 1 block
  cod.cLocalGroup.emplace_back(10, 19, std::list<Symbol>());               // spills: 2 blocks
  for (int i = 0; i < 129; ++i) cod.cMemoryMap[1].emplace_back(i, i);       // 2 blocks
  const std::string file = written(cod);
  EXPECT_EQ(field(file, 0, 426), 3);  // SymTab
  EXPECT_EQ(field(file, 0, 428), 4);  // SymEnd
  EXPECT_EQ(field(file, 0, 430), 5);  // NamTab
  EXPECT_EQ(field(file, 0, 432), 7);  // NamEnd
  EXPECT_EQ(field(file, 0, 434), 8);  // LineTab of directory 0
  EXPECT_EQ(field(file, 0, 436), 9);
  EXPECT_EQ(field(file, 1, 434), 0);  // directory 1 has no lines
  EXPECT_EQ(field(file, 1, 436), 0);
  EXPECT_EQ(field(file, 2, 434), 10);
  EXPECT_EQ(field(file, 2, 436), 10);
  EXPECT_EQ(field(file, 0, 447), 11);  // LocalVars
  EXPECT_EQ(field(file, 0, 449), 12);
  EXPECT_EQ(field(file, 0, 443), 0);   // directory 0 has no memory map
  EXPECT_EQ(field(file, 1, 443), 13);
  EXPECT_EQ(field(file, 1, 445), 14);
  EXPECT_EQ(file.size(), 15 * 512u);
  // The 33rd symbol opens the second block; the 86th line record too, and
  // the last two bytes of a full line block stay zero.
  EXPECT_EQ(file.substr(4 * 512, 4), std::string("\x03s32", 4));
  // The 85 six-byte records use 510 bytes of block 8.
  EXPECT_EQ(file.substr(8 * 512 + 510, 2), std::string(2, '\0'));
  // Bytes 2-3 of block 9 hold the Line of its first record, the 86th, whose line is i + 1 = 86.
  EXPECT_EQ(field(file, 9, 2), 86);
  // A group header is "\7__LOCAL", start and end; the second group starts block 12.
  EXPECT_EQ(file.substr(11 * 512, 8), std::string("\x07__LOCAL"));
  // The second group header holds start 10 and end 19 as four-byte little-endian values.
  EXPECT_EQ(file.substr(12 * 512, 16), std::string("\x07__LOCAL\x0a\0\0\0\x13\0\0\0", 16));
}

TEST_F(CodModel, VariableRecordsEndingAtByte512StayInTheirBlock) {
  // A 255-character name makes a 262-byte record. A second name of 243 characters adds 250 bytes,
  // 512 in all, so it stays in block 1; with 244 characters it spills into block 2.
  for (const auto& [nameLength, blocks] : std::vector<std::pair<std::size_t, int>>{{243, 1}, {244, 2}}) {
    Cod cod = model(1);
    LongSymbol first;
    first.Name = std::string(255, 'x');
    first.NameLen = 255;  // 262 bytes
    LongSymbol second;
    second.Name = std::string(nameLength, 'y');
    second.NameLen = static_cast<std::uint8_t>(nameLength);
    second.Type = 47;
    second.Value = 258;
    cod.cLongSymbol = {first, second};
    const std::string file = written(cod);
    EXPECT_EQ(field(file, 0, 462), 1);
    EXPECT_EQ(field(file, 0, 464), blocks);
    // The second record starts at byte 262 of block 1 or at the start of block 2. After its length
    // byte and name come type 47 as two bytes and value 258 as four bytes, most significant first.
    const std::size_t at = blocks == 1 ? 512 + 262 : 2 * 512;
    EXPECT_EQ(file.substr(at + 1 + nameLength, 6), std::string("\x2f\x00\x00\x00\x01\x02", 6));
  }
  for (const auto& [textLength, blocks] : std::vector<std::pair<std::size_t, int>>{{250, 1}, {251, 2}}) {
    Cod cod = model(1);
    // Four address bytes, the type, the length byte and 250 characters make 256 bytes. A second
    // message of 250 characters fills the block exactly, and one of 251 spills.
    cod.cDebugMsg.emplace_back(0x01020304, 'E', 250, std::string(250, 'm'));  // 256 bytes
    cod.cDebugMsg.emplace_back(7, 'W', textLength, std::string(textLength, 'n'));
    const std::string file = written(cod);
    EXPECT_EQ(field(file, 0, 466), 1);
    EXPECT_EQ(field(file, 0, 468), blocks);
    // The first message starts block 1: the address little-endian, 'E' as 0x45 and the length 250
    // as 0xfa.
    EXPECT_EQ(file.substr(512, 6), std::string("\x04\x03\x02\x01\x45\xfa", 6));
  }
}

TEST_F(CodModel, ReadsBackWhatItWrote) {
  Cod cod = model(2);
  cod.cRawDataBlock[0][3].cData[7] = 9;
  cod.cSymbol.push_back(symbol("twelve_chars"));
  cod.cSourceName.emplace_back("main.asm");
  cod.cLineInfo[1].emplace_back(0, 0x80, 12, 0x34);
  cod.cMemoryMap[0].emplace_back(0x10, 0x1F);
  cod.cLocalGroup.emplace_back(1, 2, std::list<Symbol>{symbol("loc")});
  LongSymbol longSymbol;
  longSymbol.Name = "a_long_name";
  longSymbol.NameLen = 11;
  longSymbol.Value = 0x12345;
  cod.cLongSymbol.push_back(longSymbol);
  cod.cDebugMsg.emplace_back(0x1234, 'E', 2, "hi");
  written(cod);
  // Cod::make reads the file back, and a null result fails the test at once.
  const std::unique_ptr<Cod> back = Cod::make(cDir.file("t.cod"));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->cDirectory.size(), 2u);
  EXPECT_EQ(back->cRawDataBlock[0].at(3).cData[7], 9);
  // The 12-character name fills the short Name field, so exactly 12 characters are compared.
  EXPECT_EQ(std::string(back->cSymbol.front().Name, 12), "twelve_chars");
  EXPECT_EQ(std::string(back->cSourceName.front().FileName), "main.asm");
  ASSERT_EQ(back->cLineInfo[1].size(), 1u);
  EXPECT_EQ(back->cLineInfo[1].front().Line, 12);
  ASSERT_EQ(back->cMemoryMap[0].size(), 1u);
  EXPECT_EQ(back->cMemoryMap[0].front().Last, 0x1F);
  ASSERT_EQ(back->cLocalGroup.size(), 1u);
  EXPECT_EQ(back->cLocalGroup.front().cSymbol.size(), 1u);
  ASSERT_EQ(back->cLongSymbol.size(), 1u);
  EXPECT_EQ(back->cLongSymbol.front().Value, 0x12345u);
  ASSERT_EQ(back->cDebugMsg.size(), 1u);
  // The message is compared by its serialized bytes.
  EXPECT_EQ(back->cDebugMsg.front().bytes(), cod.cDebugMsg.front().bytes());
}

TEST_F(CodModel, ReaderRefusesBrokenFiles) {
  const std::string name = cDir.file("bad.cod");
  // 100 bytes is no whole block.
  testsupport::writeFile(name, std::string(100, '\0'));
  EXPECT_FALSE(Cod::make(name));
  std::string chain(512, '\0');
  chain[441] = 0;  // NextDir 0 of the only directory is fine ...
  chain[426] = 5;  // ... but SymTab points past the file
  chain[428] = 5;
  testsupport::writeFile(name, chain);
  EXPECT_FALSE(Cod::make(name));
  // Two directories, the second naming itself as next, form a cycle.
  std::string loop(1024, '\0');
  loop[441] = 1;        // directory 0 -> 1
  loop[512 + 441] = 1;  // directory 1 -> itself
  testsupport::writeFile(name, loop);
  EXPECT_FALSE(Cod::make(name));
  // A file that does not exist is refused as well.
  EXPECT_FALSE(Cod::make(cDir.file("missing.cod")));
}

TEST_F(CodModel, ConverterFillsTheFirstDirectoryFromTheObject) {
  // The device name has twelve characters; the checker cuts the expected Processor to its first
  // eight.
  deviceName = "VERYLONGNAME";
  // The part is loaded relative to the built kestor program's path, and the test requires the call
  // to return 0.
  ASSERT_EQ(resLoadPart("XT1110", (std::string(VARNEL_BIN_DIR) + "/kestor").c_str()), 0);
  testsupport::ObjectBuilder object = linkedObject(kVelmo, 0x4002);
  object.section(".code", 0x20, 0).data({0x12, 0x30});
  testsupport::writeFile(cDir.file("app.out"), object.bytes());
  std::unique_ptr<Coff> coff = Coff::make(cDir.file("app.out"));
  ASSERT_TRUE(coff);
  Coff2Cod converter;
  // The converter's clock is fixed as in the model tests, so the COD Date and Time and the
  // listing's generation line are known in advance.
  converter.cClock = kFixedTime;
  ASSERT_TRUE(converter.convert(*coff, 0, false));
  converter.preWrite();
  ASSERT_TRUE(converter.write());
  ExpectedCod expected;
  // Source is the COD file's own path, cut to 63 characters.
  expected.source = cDir.file("app.cod").substr(0, 63);
  expected.processor = "VERYLONGNAME";
  expected.extended = true;
  expected.code = {{0, 0x12}, {1, 0x30}};
  // One memory-map range over the two code bytes, and the page header's line records in directory
  // 0.
  expected.maps = {{{0, 1}}};
  expected.lines = {headerLines()};
  expected.date = "14Nov23";
  expected.time = 2213;
  // An empty problem list means every block matched.
  EXPECT_EQ(checkCod(readFile(cDir.file("app.cod")), expected), std::vector<std::string>{});
  EXPECT_NE(readFile(cDir.file("app.lst")).find("Listing File Generated: Tue Nov 14 22:13:20 2023\n\n"),
            std::string::npos);
}

// One record printed, and the exact text it prints.
struct Printed {
  // Shown by SCOPED_TRACE when the printed text differs.
  std::string title;
  // Writes the one record to the given stream.
  std::function<void(std::ostream&)> print;
  // The exact output the record must print.
  std::string text;
};

Symbol shortSymbol(const std::string& name, std::uint8_t type, std::int16_t value) {
  Symbol s;
  s.NameLen = static_cast<std::int8_t>(name.size());
  std::copy(name.begin(), name.end(), s.Name);
  s.SymbolType = type;
  s.SymbolValue = value;
  return s;
}

LongSymbol longSymbol(const std::string& name, std::uint16_t type, std::uint32_t value) {
  LongSymbol s;
  s.NameLen = static_cast<std::uint8_t>(name.size());
  s.Name = name;
  s.Type = type;
  s.Value = value;
  return s;
}

// A dump line of 32 zero bytes, which ends with the blank of the next group.
std::string zeroLine() {
  std::string line;
  for (int group = 0; group < 8; ++group) line += "00000000 ";
  return line + "\n";
}

// Concatenates text `times` times; 0 gives an empty string.
std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += text;
  return out;
}

// Each entry pairs a printer with its exact output. Length bytes past 127 print negative, e.g. 200
// as -56 and 255 as -1.
std::vector<Printed> printedRecords() {
  const std::string name200(200, 'n');
  // 250 'a' then 20 'z', so the 255 characters printed end in five 'z'.
  const std::string name270 = std::string(250, 'a') + std::string(20, 'z');
  return {
      {"new directory",
       [](std::ostream& out) { Directory().print(out); },
       "Directory: \n   SourceLen=0\n   Source=\n   DateLen=0\n   Date=\n   Time=0\n"
       "   VersionLen=0\n   Version=\n   CompilerLen=0\n   Compiler=\n   NoticeLen=0\n"
       "   Notice=\n   SymTab=0\n   SymEnd=0\n   NamTab=0\n   NamEnd=0\n   LineTab=0\n"
       "   LineEnd=0\n   AddrSize=0\n   HighAddr=0\n   NextDir=0\n   MemMapOfs=0\n"
       "   MemMapEnd=0\n   LocalVars=0\n   LocalEnd=0\n   CodType=1\n   ProcessorLen=0\n"
       "   Processor=\n   LSymTab=0\n   LSymEnd=0\n   MessTab=0\n   MessEnd=0\n"
       "   IsExtended=0\n   Spare=" + repeated("0 ", 42) + "\n"},
      {"directory with blocks, texts and a length byte shorter than its text",
       [](std::ostream& out) {
         Directory d;
         d.Index[0] = 3;
         // Only non-zero Index entries appear in the expected text, and -2 prints as a signed
         // value.
         d.Index[127] = -2;
         d.SourceLen = 7;
         std::copy_n("app.cod", 7, d.Source);
         // Processor holds six characters but its length byte is 2, so only "xt" is expected.
         d.ProcessorLen = 2;
         std::copy_n("xt1220", 6, d.Processor);
         d.Time = 2213;
         d.HighAddr = 1;
         d.IsExtended = 1;
         // The last of the 42 Spare bytes prints as 255.
         d.Spare[41] = 255;
         d.print(out);
       },
       "Directory: \n   Index[0]=3\n   Index[127]=-2\n   SourceLen=7\n   Source=app.cod\n"
       "   DateLen=0\n   Date=\n   Time=2213\n"
       "   VersionLen=0\n   Version=\n   CompilerLen=0\n   Compiler=\n   NoticeLen=0\n"
       "   Notice=\n   SymTab=0\n   SymEnd=0\n   NamTab=0\n   NamEnd=0\n   LineTab=0\n"
       "   LineEnd=0\n   AddrSize=0\n   HighAddr=1\n   NextDir=0\n   MemMapOfs=0\n"
       "   MemMapEnd=0\n   LocalVars=0\n   LocalEnd=0\n   CodType=1\n   ProcessorLen=2\n"
       "   Processor=xt\n   LSymTab=0\n   LSymEnd=0\n   MessTab=0\n   MessEnd=0\n"
       "   IsExtended=1\n   Spare=" + repeated("0 ", 41) + "255 \n"},
      {"block of a few bytes",
       [](std::ostream& out) {
         Block b;
         b.cData[0] = 0x12;
         b.cData[1] = 0xAB;
         b.cData[4] = 0x01;
         // The dump prints 32 bytes per line as eight groups of four; the final group, ending in
         // ff, has no trailing blank.
         b.cData[511] = 0xFF;
         b.print(out);
       },
       "Block: --sizeof(Block)=512\n"
       "12ab0000 01000000 00000000 00000000 00000000 00000000 00000000 00000000 \n" +
           repeated(zeroLine(), 14) + repeated("00000000 ", 7) + "000000ff\n\n"},
      {"symbol of a known type",
       [](std::ostream& out) { shortSymbol("start", 46, 16).print(out); },
       "Symbol:    NameLen=  5,  Name=        start,  SymbolType= 46,  SymbolValue=  16, "
       "<address>\n\n"},
      {"symbol of a bad type, twelve characters, negative value",
       [](std::ostream& out) { shortSymbol("twelve_chars", 200, -5).print(out); },
       "Symbol:    NameLen= 12,  Name= twelve_chars,  SymbolType=200,  SymbolValue=  -5, "
       "<bad type>\n\n"},
      {"source name",
       [](std::ostream& out) { SourceName("main.c").print(out); },
       "SourceName:    FileNameLen=  6,  FileName=main.c\n"},
      {"source name of 200 characters: the length byte prints signed",
       [name200](std::ostream& out) { SourceName(name200).print(out); },
       "SourceName:    FileNameLen=-56,  FileName=" + name200 + "\n"},
      {"source name of 270 characters: the length byte counts 255 of them",
       [name270](std::ostream& out) { SourceName(name270).print(out); },
       "SourceName:    FileNameLen= -1,  FileName=" + name270.substr(0, 255) + "\n"},
      {"source name whose length byte is shorter than its text",
       [](std::ostream& out) {
         SourceName s("abcdef");
         s.FileNameLen = 3;
         s.print(out);
       },
       "SourceName:    FileNameLen=  3,  FileName=abc\n"},
      {"empty source name",
       [](std::ostream& out) { SourceName().print(out); },
       "SourceName:    FileNameLen=  0,  FileName=\n"},
      {"line info",
       [](std::ostream& out) { LineInfo(1, 0x80, 12, 0x34).print(out); },
       "LineInfo:    FileNum=  1,  Flags=0x80,  Line=   12,  CodeAddress=0x0034\n"},
      {"memory map",
       [](std::ostream& out) { MemoryMap(0x0010, 0x01FF).print(out); },
       "MemoryMap:    Start=0x0010,  Last=0x01ff\n"},
      {"empty memory map",
       [](std::ostream& out) { MemoryMap().print(out); },
       "MemoryMap:    Start=0x0000,  Last=0x0000\n"},
      {"long symbol",
       [](std::ostream& out) { longSymbol("main", 46, 0x1234).print(out); },
       "LongSymbol:    NameLen=  4,  Type= 46,  Value=0x00001234,  Name= main, <address>\n\n"},
      {"long symbol of the last type",
       [](std::ostream& out) { longSymbol("a_long_symbol_name", 151, 0xFFFFFFFF).print(out); },
       "LongSymbol:    NameLen= 18,  Type=151,  Value=0xffffffff,  Name= a_long_symbol_name, "
       "<bit_7>\n\n"},
      {"long symbol of a bad type and a long name",
       [name200](std::ostream& out) { longSymbol(name200, 0x8000, 0).print(out); },
       "LongSymbol:    NameLen=-56,  Type=-32768,  Value=0x00000000,  Name= " + name200 +
           ", <bad type>\n\n"},
      {"local group of two symbols",
       [](std::ostream& out) {
         // The symbols print in the order given, between the group's brace lines.
         LocalGroup(0x10, 0x20, {shortSymbol("i", 47, 3), shortSymbol("count", 46, 0x100)})
             .print(out);
       },
       "LocalGroup----{\n   StartAddr=0x00000010,  EndAddr=0x00000020\n"
       "Symbol:    NameLen=  1,  Name=            i,  SymbolType= 47,  SymbolValue=   3, "
       "<constant>\n\n"
       "Symbol:    NameLen=  5,  Name=        count,  SymbolType= 46,  SymbolValue= 256, "
       "<address>\n\n"
       "}----LocalGroup\n\n"},
      {"empty local group",
       [](std::ostream& out) { LocalGroup().print(out); },
       "LocalGroup----{\n   StartAddr=0x00000000,  EndAddr=0x00000000\n}----LocalGroup\n\n"},
      {"debug message: the address shows its bytes reversed",
       [](std::ostream& out) { DebugMsg(0x12345678, 'E', 5, "hello").print(out); },
       "DebugMsg:    Address=0x78563412,  Type=  E,  MsgLen=  5,  Msg= hello\n"},
      {"debug message of 200 characters",
       [name200](std::ostream& out) { DebugMsg(0x01, 'W', 200, name200).print(out); },
       "DebugMsg:    Address=0x01000000,  Type=  W,  MsgLen=-56,  Msg= " + name200 + "\n"},
  };
}

TEST(CodRecords, PrintTheirFields) {
  // SCOPED_TRACE adds the title to any failure message from this iteration.
  for (const Printed& record : printedRecords()) {
    SCOPED_TRACE(record.title);
    std::ostringstream out;
    record.print(out);
    EXPECT_EQ(out.str(), record.text);
  }
}

}  // namespace

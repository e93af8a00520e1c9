// The output object as written: byte for byte against the test-side
// writer's image of the same object (time stamp masked), read back by the
// tool chain's reader, and converted by palude.
#include <gtest/gtest.h>

#include "OutputTestSupport.h"
#include "Parser.h"
#include "ToolRunSupport.h"

using namespace outputtest;
using testsupport::readFile;

namespace {

constexpr std::uint32_t kFunction = 0x40;

// Two inputs on the 14-bit core, placed in a 64-word FILL code page and a
// data bank: code from both files, an idata section with its image, .cinit,
// a stack and a /z symbol. Symbol values and line addresses are final, and
// the string-table merge has put both source names into the output table.
void buildExample(OutputLink& link, bool strip) {
  Memory& page = link.codePage("page", 0, 0x3F, "0x3FFF");
  Memory& bank = link.dataBank("gpr", 0x20, 0x7F);
  ObjectBuilder a;
  a.optionalHeader(0x5678, 1, 0x1110, 14, 8);
  auto& code = a.section(".code", 0x20);
  code.data({0x01, 0x30, 0x02, 0x30}).line(0, 3, 0, 1, 2);
  auto& vars = a.section("vars", 0x40);
  vars.data({0x05, 0x06});
  a.symbol(".file", 0, -2, 0, 103).auxFile("a.c");
  a.symbol("_main", 0, code, kFunction, 2).auxFcn({});
  a.symbol("count", 0x20, vars, 0, 2);
  ObjectBuilder b;
  b.optionalHeader(0x9999, 1, 0x1110, 14, 8);
  auto& bcode = b.section(".code", 0x20);
  bcode.data({0x03, 0x30}).line(0, 9, 2, 1, 2);
  b.symbol(".file", 0, -2, 0, 103).auxFile("b.c");
  b.symbol("_g", 2, bcode, kFunction, 2).auxFcn({});
  const Coff& first = link.addInput(a, "a.o");
  Coff& second = link.addInput(b, "b.o");
  second.cSymTbl[1].file.x_offset = 8;
  link.c.cOutput.cStringTbl = {{4, "a.c"}, {8, "b.c"}};

  link.section(".code", Coff::code, 6);
  link.section("vars", Coff::idata, 2);
  link.place(page, ".code", 0);
  link.place(page, "vars_i", 0x10, 4);
  link.place(page, ".cinit", 0x20, 6);
  link.place(bank, "vars", 0x20);
  link.place(bank, ".stack", 0x40, 4);
  link.load(first, ".code");
  link.load(second, ".code");
  link.load(first, "vars");
  const std::uint8_t table[] = {1, 2, 3};
  link.c.cCinitData = RawData(3, table);
  link.c.cStackGiven = true;
  link.c.cStackDesc = StackDesc(4, "gpr");
  link.cLinker.defineSymbol("zz", 7);
  link.c.cStrip = strip;
  link.c.cOutputFile = link.cDir.file("out.o");
  link.buildOutput();
}

// The same object as the test-side writer lays it out.
ObjectBuilder expectedExample(bool strip) {
  ObjectBuilder e;
  e.fileHeader(0x1240, strip ? 0x0086 : 0x0002).optionalHeader(0x5678, 44200, 0x1110, 14, 8);
  auto& code = e.section(".code", 0x20, 0);
  code.data({0x01, 0x30, 0x02, 0x30, 0x03, 0x30});
  auto& vars = e.section("vars", 0x40, 0x20);
  vars.vaddr(0).data({0x05, 0x06});
  e.section("vars_i", 0x100, 0x10).vaddr(0).data({0x05, 0x34, 0x06, 0x34});
  e.section(".cinit", 0x100, 0x20).vaddr(0).data({0x01, 0x34, 0x02, 0x34, 0x03, 0x34});
  e.section(".stack", 0x80, 0x40).vaddr(0).size(4);
  // The unused ranges of the page in the order the page keeps them.
  const std::pair<std::uint32_t, std::uint32_t> holes[] = {{0x03, 13}, {0x12, 14}, {0x23, 29}};
  int fill = 0;
  for (const auto& [address, words] : holes) {
    std::string bytes;
    for (std::uint32_t k = 0; k < words; ++k) bytes += std::string("\xFF\x3F", 2);
    e.section(".fill_" + std::to_string(++fill), 0x20, address).vaddr(0).data(bytes);
  }
  if (strip) {
    e.addString("a.c");
    e.addString("b.c");
    return e;
  }
  code.line(0, 3, 0, 1, 2).line(5, 9, 2, 1, 7);
  e.symbol(".file", 0, -2, 0, 103).auxFile("a.c");
  e.symbol("_main", 0, code, kFunction, 2).auxFcn({});
  e.symbol("count", 0x20, vars, 0, 2);
  e.symbol(".file", 0, -2, 0, 103).auxFile("b.c");
  // The second file's function aux indices are moved by its base, 5.
  e.symbol("_g", 2, code, kFunction, 2).auxFcn({.tagndx = 5, .endndx = 5});
  e.symbol("zz", 7, -1, 0, 0);
  return e;
}

// The object's bytes with the time stamp of its file header zeroed.
std::string withoutTimeStamp(std::string image) {
  if (image.size() >= 8) image.replace(4, 4, std::string(4, '\0'));
  return image;
}

TEST(OutputObject, WrittenAsTheFormatLaysItOut) {
  for (bool strip : {false, true}) {
    SCOPED_TRACE(strip ? "with /s" : "without /s");
    OutputLink link(VELMO);
    buildExample(link, strip);
    Coff& out = link.c.cOutput;
    out.preWrite();
    ASSERT_TRUE(out.verify());
    ASSERT_TRUE(out.write());
    EXPECT_EQ(withoutTimeStamp(readFile(link.c.cOutputFile)),
              withoutTimeStamp(expectedExample(strip).bytes()));
  }
}

TEST(OutputObject, ReadBackFieldByField) {
  OutputLink link(VELMO);
  buildExample(link, false);
  link.c.cOutput.preWrite();
  ASSERT_TRUE(link.c.cOutput.write());
  testing::internal::CaptureStdout();
  std::unique_ptr<Coff> read = Coff::make(link.c.cOutputFile);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(read);
  EXPECT_EQ(field(read->cFileHdr.f_nscns), 8);
  EXPECT_EQ(field(read->cFileHdr.f_nsyms), 10u);
  EXPECT_EQ(field(read->cFileHdr.f_flags), 0x0002);
  EXPECT_EQ(field(read->cOptHdr.vstamp), 44200u);
  EXPECT_EQ(read->cScnNum, link.c.cOutput.cScnNum);
  EXPECT_EQ(read->cScnNum.at(8), ".fill_3");
  EXPECT_EQ(read->cAuxKind, link.c.cOutput.cAuxKind);
  EXPECT_EQ(read->cStringTbl, link.c.cOutput.cStringTbl);
  ASSERT_EQ(read->cLineNum.at(".code").size(), 2u);
  EXPECT_EQ(field(read->cLineNum.at(".code")[1].l_srcndx), 5u);
  EXPECT_EQ(field(read->cLineNum.at(".code")[1].l_fcnndx), 7u);
  EXPECT_EQ(field(read->cScnHdr.at(".stack").s_size), 4u);
  EXPECT_EQ(field(read->cScnHdr.at(".stack").s_scnptr), 0u);
  EXPECT_TRUE(read->verify());
}

TEST(OutputObject, StrippedOutputReadsBackAndConverts) {
  OutputLink link(VELMO);
  buildExample(link, true);
  link.c.cOutput.preWrite();
  ASSERT_TRUE(link.c.cOutput.verify());
  ASSERT_TRUE(link.c.cOutput.write());
  testing::internal::CaptureStdout();
  std::unique_ptr<Coff> read = Coff::make(link.c.cOutputFile);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(read);
  EXPECT_EQ(field(read->cFileHdr.f_nsyms), 0u);
  EXPECT_EQ(field(read->cFileHdr.f_flags), 0x0086);
  EXPECT_TRUE(read->cSymTbl.empty());
  EXPECT_TRUE(read->cLineNum.empty());

  const testsupport::RunResult run =
      testsupport::runProgram(testsupport::programPath("palude"), {"/q", "out.o"},
                              link.cDir.path());
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 0);
  // Program memory: the code, the image, .cinit and the three fill sections
  // cover words 0 to 0x3F; the data section is not programmed.
  EXPECT_EQ(readFile(link.cDir.file("out.hex")),
            ":020000040000FA\n"
            ":0600000001300230033064\n"
            ":0A000600FF3FFF3FFF3FFF3FFF3FBA\n"
            ":10001000FF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FF0\n"
            ":040020000534063469\n"
            ":0C002400FF3FFF3FFF3FFF3FFF3FFF3F5C\n"
            ":10003000FF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FD0\n"
            ":0600400001340234033418\n"
            ":0A004600FF3FFF3FFF3FFF3FFF3F7A\n"
            ":10005000FF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FB0\n"
            ":10006000FF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FA0\n"
            ":10007000FF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3F90\n"
            ":00000001FF\n");
}

}  // namespace

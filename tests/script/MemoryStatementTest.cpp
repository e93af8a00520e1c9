// CODEPAGE, DATABANK, SHAREBANK, ACCESSBANK and LINEARMEM statements, and the
// merging of code pages in absolute mode.
#include <gtest/gtest.h>

#include "ParserTestSupport.h"

using namespace parsertest;

namespace {

// The location text used in invalid-attribute messages, for example at(1) gives "'./s.lkr:1'".
std::string at(int line) { return "'./s.lkr:" + std::to_string(line) + "'"; }

DriverCase script(const char* title, const std::string& text, const std::string& output,
                  int status = 0) {
  return {title, {{"s.lkr", text}}, {"/p", "xt4420", "s.lkr"}, output, status};
}

DriverCase invalid(const char* title, const std::string& text, const std::string& keyword) {
  return script(title, text, error("Invalid attributes for " + keyword + " in " + at(1)), 1);
}

TEST(MemoryStatements, Table) {
  // RESERVED implies protected in the dump. Non-numeric START becomes 0, and a huge END saturates.
  // SHADOW needs name:offset; without an offset it sets nothing, and text after a second colon is
  // ignored. PROTECTED or RESERVED may appear only once and only before SHADOW. Attributes must be
  // NAME=value in capitals with no blanks. NAME, START and END are required, and FILL is refused
  // on data banks.
  runCases({
      script("every kind",
             "CODEPAGE NAME=p START=0 END=0x7FF\nDATABANK NAME=b START=0x20 END=0x6F\n"
             "SHAREBANK NAME=s START=0x70 END=0x7F PROTECTED\n"
             "ACCESSBANK NAME=a START=0x0 END=0x1F RESERVED\n",
             dump("codepage: p 0x00000000-0x000007ff\n"
                  "databank: b 0x00000020-0x0000006f\n"
                  "sharebank: s 0x00000070-0x0000007f protected\n"
                  "accessbank: a 0x00000000-0x0000001f protected reserved\n")),
      script("region of one address", "CODEPAGE NAME=p START=0 END=0\n",
             dump("codepage: p 0x00000000-0x00000000\n")),
      script("start above end", "CODEPAGE NAME=p START=0x800 END=0x7FF\n",
             error("region 'p' starting location > ending location"), 1),
      script("START=abc is 0", "DATABANK NAME=b START=abc END=10\n",
             dump("databank: b 0x00000000-0x0000000a\n")),
      script("huge END saturates", "DATABANK NAME=b START=1 END=99999999999\n",
             dump("databank: b 0x00000001-0xffffffff\n")),
      script("PROTECTED then SHADOW", "DATABANK NAME=b START=0 END=1 PROTECTED SHADOW=linear0:0x100\n",
             dump("databank: b 0x00000000-0x00000001 protected shadow=linear0:0x00000100\n")),
      script("SHADOW without offset sets nothing", "DATABANK NAME=b START=0 END=1 SHADOW=b0\n",
             dump("databank: b 0x00000000-0x00000001\n")),
      script("SHADOW with an empty offset sets nothing", "DATABANK NAME=b START=0 END=1 SHADOW=b0:\n",
             dump("databank: b 0x00000000-0x00000001\n")),
      script("SHADOW with colons", "DATABANK NAME=b START=0 END=1 SHADOW=m:0x10:5\n",
             dump("databank: b 0x00000000-0x00000001 shadow=m:0x00000010\n")),
      invalid("FILL on a data bank", "DATABANK NAME=b START=0x100 END=0x1FF FILL=0\n", "DATABANK"),
      invalid("PROTECTED RESERVED", "CODEPAGE NAME=p START=0 END=1 PROTECTED RESERVED\n",
              "CODEPAGE"),
      invalid("PROTECTED twice", "CODEPAGE NAME=p START=0 END=1 PROTECTED PROTECTED\n", "CODEPAGE"),
      invalid("PROTECTED after SHADOW", "DATABANK NAME=b START=0 END=1 SHADOW=b0:0x100 PROTECTED\n",
              "DATABANK"),
      invalid("RESERVED after an unused SHADOW", "SHAREBANK NAME=b START=0 END=1 SHADOW=b0 RESERVED\n",
              "SHAREBANK"),
      invalid("SHADOW twice", "DATABANK NAME=b START=0 END=1 SHADOW=b0 SHADOW=x:1\n", "DATABANK"),
      invalid("PROTECTED=1", "CODEPAGE NAME=p START=0 END=1 PROTECTED=1\n", "CODEPAGE"),
      invalid("NAME = x", "CODEPAGE NAME = p START=0 END=1\n", "CODEPAGE"),
      invalid("NAME=", "ACCESSBANK NAME= START=0 END=1\n", "ACCESSBANK"),
      invalid("NAME twice", "CODEPAGE NAME=p NAME=q START=0 END=1\n", "CODEPAGE"),
      invalid("=x", "CODEPAGE =x NAME=p START=0 END=1\n", "CODEPAGE"),
      invalid("unknown attribute", "CODEPAGE NAME=p START=0 END=1 SIZE=4\n", "CODEPAGE"),
      invalid("lower-case attribute", "CODEPAGE name=p START=0 END=1\n", "CODEPAGE"),
      invalid("END missing", "CODEPAGE NAME=p START=0\n", "CODEPAGE"),
      invalid("NAME missing", "CODEPAGE START=0 END=1\n", "CODEPAGE"),
      invalid("nothing", "DATABANK\n", "DATABANK"),
  });
}

TEST(MemoryStatements, Fill) {
  struct Fill {
    const char* written;
    const char* stored;
  };
  // Traced cases: three hex digits are padded to four with a lower-case "0x" (0XABC becomes
  // 0x0ABC). Five digits are padded to eight. Exactly four hex digits are kept as written, prefix
  // included. Decimal values and a bare "0x" are kept. In "1xZ", the x is read as a prefix, giving
  // 0x000Z.
  const std::vector<Fill> fills = {
      {"0xF", "0x000F"},   {"0xFF", "0x00FF"},     {"0XABC", "0x0ABC"},
      {"0x12345", "0x00012345"}, {"0XABCD", "0XABCD"}, {"0x1234", "0x1234"},
      {"255", "255"},      {"7", "7"},             {"0x", "0x"},
      {"1xZ", "0x000Z"},
  };
  std::vector<DriverCase> cases;
  for (const Fill& fill : fills) {
    cases.push_back(script(fill.written,
                           std::string("CODEPAGE NAME=p START=0 END=1 FILL=") + fill.written + "\n",
                           dump(std::string("codepage: p 0x00000000-0x00000001 fill=") +
                                fill.stored + "\n")));
  }
  runCases(cases);
}

TEST(MemoryStatements, LinearMemory) {
  // The name must be exactly linear0, and only PROTECTED is allowed. A bank is listed only under
  // the first linear memory, and only if that memory was declared before the bank. b2 keeps its
  // shadow but is listed under no linear memory.
  runCases({
      script("LINEARMEM", "LINEARMEM NAME=linear0 START=0 END=0xEFF PROTECTED\n",
             dump("linearmem: linear0 0x00000000-0x00000eff protected\n")),
      invalid("other name", "LINEARMEM NAME=lin0 START=0 END=0xEFF\n", "LINEARMEM"),
      invalid("no NAME", "LINEARMEM START=0 END=0xEFF\n", "LINEARMEM"),
      invalid("RESERVED", "LINEARMEM NAME=linear0 START=0 END=1 RESERVED\n", "LINEARMEM"),
      invalid("PROTECTED twice", "LINEARMEM NAME=linear0 START=0 END=1 PROTECTED PROTECTED\n",
              "LINEARMEM"),
      invalid("SHADOW", "LINEARMEM NAME=linear0 START=0 END=1 SHADOW=a:1\n", "LINEARMEM"),
      invalid("FILL", "LINEARMEM NAME=linear0 START=0 END=1 FILL=0\n", "LINEARMEM"),
      invalid("END missing", "LINEARMEM NAME=linear0 START=0\n", "LINEARMEM"),
      script("start above end", "LINEARMEM NAME=linear0 START=2 END=1\n",
             error("region 'linear0' starting location > ending location"), 1),
      script("banks shadowed in the first linear memory",
             "LINEARMEM NAME=linear0 START=0x2000 END=0x209F\n"
             "LINEARMEM NAME=linear0 START=0x3000 END=0x309F\n"
             "DATABANK NAME=b0 START=0x20 END=0x6F SHADOW=linear0:0x2000\n"
             "DATABANK NAME=b1 START=0xA0 END=0xEF SHADOW=linear0:0x2050\n"
             "DATABANK NAME=b2 START=0x120 END=0x16F SHADOW=Linear0:0x20A0\n",
             dump("databank: b0 0x00000020-0x0000006f shadow=linear0:0x00002000\n"
                  "databank: b1 0x000000a0-0x000000ef shadow=linear0:0x00002050\n"
                  "databank: b2 0x00000120-0x0000016f shadow=Linear0:0x000020a0\n"
                  "linearmem: linear0 0x00002000-0x0000209f\n  bank: b0\n  bank: b1\n"
                  "linearmem: linear0 0x00003000-0x0000309f\n")),
      script("a bank shadowed before any linear memory is kept, linked nowhere",
             "DATABANK NAME=b0 START=0x20 END=0x6F SHADOW=linear0:0x2000\n"
             "LINEARMEM NAME=linear0 START=0x2000 END=0x209F\n",
             dump("databank: b0 0x00000020-0x0000006f shadow=linear0:0x00002000\n"
                  "linearmem: linear0 0x00002000-0x0000209f\n")),
  });
}

// Absolute mode: the unprotected code pages of a run become one page.
TEST(MemoryStatements, AbsoluteModeMerging) {
  // The flag line expected once abs.o is read before the script.
  const std::string absolute = "absoluteMode=1 stackAnalysis=0 evenFillStart=0 strip=0";
  // abs.o comes before s.lkr on the line, so absolute mode is already on while the script is read.
  // Failing cases compare the raw error text instead of a dump.
  auto absoluteCase = [&](const char* title, const std::string& text, const std::string& lines,
                          int status = 0) {
    return DriverCase{title,
                      {{"s.lkr", text}, {"abs.o", objectHeader(0x10)}},
                      {"/p", "xt4420", "abs.o", "s.lkr"},
                      status ? lines : dump("object: abs.o\n" + lines, "xt4420", absolute),
                      status};
  };
  // In absolute mode, consecutive unprotected code pages merge into one page named pageN, running
  // from the lowest start to the highest end, even across gaps. A PROTECTED or RESERVED page
  // closes the run and is kept as it is, and a run still open at the end is kept too. The merged
  // page shows no fill. A SECTION ROM= is replaced by the latest merged page, even for an
  // undeclared name. A merged page that overlaps another is refused under its new name.
  runCases({
      absoluteCase("a run closed by a protected page, then another",
                   "CODEPAGE NAME=a START=0 END=0x7FF FILL=0xFF\n"
                   "CODEPAGE NAME=b START=0x800 END=0xFFF\n"
                   "CODEPAGE NAME=c START=0x2007 END=0x2007 PROTECTED\n"
                   "CODEPAGE NAME=d START=0x3000 END=0x37FF\n"
                   "CODEPAGE NAME=e START=0x4000 END=0x4001 RESERVED\n",
                   "codepage: page0 0x00000000-0x00000fff\n"
                   "codepage: c 0x00002007-0x00002007 protected\n"
                   "codepage: page1 0x00003000-0x000037ff\n"
                   "codepage: e 0x00004000-0x00004001 protected reserved\n"),
      absoluteCase("a protected page with no run open",
                   "CODEPAGE NAME=c START=0x2007 END=0x2007 PROTECTED\n",
                   "codepage: c 0x00002007-0x00002007 protected\n"),
      absoluteCase("a run still open at the end is handed on",
                   "CODEPAGE NAME=c START=0x2007 END=0x2007 PROTECTED\n"
                   "CODEPAGE NAME=a START=0x3000 END=0x37FF\n"
                   "CODEPAGE NAME=b START=0x3800 END=0x3FFF\n",
                   "codepage: c 0x00002007-0x00002007 protected\n"
                   "codepage: page0 0x00003000-0x00003fff\n"),
      absoluteCase("pages out of order: the run covers them all",
                   "CODEPAGE NAME=a START=0x3000 END=0x37FF\n"
                   "CODEPAGE NAME=b START=0x100 END=0x1FF\n",
                   "codepage: page0 0x00000100-0x000037ff\n"),
      absoluteCase("a page ending at address 0 opens a run",
                   "CODEPAGE NAME=a START=0 END=0\nCODEPAGE NAME=b START=1 END=0xFF\n"
                   "CODEPAGE NAME=c START=0x100 END=0x100 PROTECTED\n",
                   "codepage: page0 0x00000000-0x000000ff\n"
                   "codepage: c 0x00000100-0x00000100 protected\n"),
      absoluteCase("SECTION ROM= follows the latest merged page",
                   "CODEPAGE NAME=c START=0x2007 END=0x2007 PROTECTED\n"
                   "SECTION NAME=early ROM=c\n"
                   "CODEPAGE NAME=a START=0 END=0x7FF\n"
                   "CODEPAGE NAME=v START=0x3000 END=0x3000 PROTECTED\n"
                   "SECTION NAME=x ROM=other\n"
                   "DATABANK NAME=gpr0 START=0 END=0x7F\n"
                   "SECTION NAME=y RAM=gpr0\n"
                   "CODEPAGE NAME=b START=0x800 END=0xFFF\n"
                   "CODEPAGE NAME=w START=0x3001 END=0x3001 RESERVED\n"
                   "SECTION NAME=z ROM=a RAM=gpr0\n",
                   "codepage: c 0x00002007-0x00002007 protected\n"
                   "codepage: page0 0x00000000-0x000007ff\n"
                   "codepage: v 0x00003000-0x00003000 protected\n"
                   "codepage: page1 0x00000800-0x00000fff\n"
                   "codepage: w 0x00003001-0x00003001 protected reserved\n"
                   "databank: gpr0 0x00000000-0x0000007f\n"
                   "SectionDesc:  cName=early, cLoadMemory=c, cRunMemory=\n"
                   "SectionDesc:  cName=x, cLoadMemory=page0, cRunMemory=\n"
                   "SectionDesc:  cName=y, cLoadMemory=, cRunMemory=gpr0\n"
                   "SectionDesc:  cName=z, cLoadMemory=page1, cRunMemory=gpr0\n"),
      absoluteCase("a merged page that overlaps is refused",
                   "CODEPAGE NAME=c START=0x10 END=0x10 PROTECTED\n"
                   "CODEPAGE NAME=a START=0 END=0x7FF\n"
                   "CODEPAGE NAME=d START=0x2000 END=0x2000 PROTECTED\n",
                   error("memory 'page0' overlaps memory 'c' "), 1),
  });
  // The run lives across scripts; relocatable objects hand every page on.
  runCases({
      {"merging across scripts",
       {{"s.lkr", "CODEPAGE NAME=a START=0 END=0x7FF\n"},
        {"t.lkr", "CODEPAGE NAME=c START=0x800 END=0x800 PROTECTED\n"},
        {"abs.o", objectHeader(0x10)}},
       {"/p", "xt4420", "abs.o", "s.lkr", "t.lkr"},
       dump("object: abs.o\ncodepage: page0 0x00000000-0x000007ff\n"
            "codepage: c 0x00000800-0x00000800 protected\n",
            "xt4420", absolute),
       0},
      {"relocatable objects: no merging",
       {{"s.lkr", "CODEPAGE NAME=a START=0 END=0x7FF\nCODEPAGE NAME=b START=0x800 END=0xFFF\n"},
        {"rel.o", objectHeader(0)}},
       {"/p", "xt4420", "rel.o", "s.lkr"},
       dump("object: rel.o\ncodepage: a 0x00000000-0x000007ff\n"
            "codepage: b 0x00000800-0x00000fff\n"),
       0},
  });
}

}  // namespace

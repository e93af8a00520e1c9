// The trace lines of the patchers and of the patch phase, printed only when
// their trace key is switched on.
#include <gtest/gtest.h>

#include "PatchBench.h"
#include "StackReport.h"
#include "Trace.h"

namespace {

using patchtest::PatchBench;

// One trace check: the part to load, the trace key to switch on, the patcher and relocation to run
// with the symbol's value and the section words, and the exact standard output expected.
struct TraceCase {
  const char* title;
  const char* part;
  const char* key;
  patchtest::Patcher patcher;
  CoffReloc reloc;
  std::uint32_t value;
  std::vector<std::uint16_t> words;
  std::string output;
};

// TearDown clears the trace keys and the stack records, which outlive each test, so a key switched
// on or a record left by a failing case does not reach the next test.
class PatchTrace : public ::testing::Test {
 protected:
  void TearDown() override {
    Trace::clear();
    resetStackRecords();
  }
};

// In the bank-select row, the value 0x01A5 has both bit 7 and bit 8 set, and both rp0 and rp1
// print 1. In the page-select row, opcode1 0x3012 carries 0x12, the high byte of 0x1234, in its
// low byte.
TEST_F(PatchTrace, LinesOfEachPatcher) {
  // Parts with one bank or one page print a warning line in place of the field line, and the last
  // row shows that a key of another patcher prints nothing.
  const std::vector<TraceCase> cases = {
      {"VELMO field", "XT1440", "Linker::doPatchVELMO", Linker::doPatchVELMO, {2, 0, 0, 1},
       0x0FFF, {0, 0},
       "Linker::doPatchVELMO() -  RELOCT_CALL, srcBegin=0, dstBegin=0, width=11, rawOffset=2, "
       "value=0x0fff\n\n"},
      {"VELMO bank select", "XT1440", "Linker::doPatchVELMO", Linker::doPatchVELMO, {0, 0, 0, 6},
       0x01A5, {0, 0},
       "Linker::doPatchVELMO() -  RELOCT_BANKSEL, srcBegin=0, dstBegin=0, width=16, rawOffset=0, "
       "rp0=1, opcode1=0x1683, rp1=1, opcode2=0x1703\n\n"},
      {"VELMO page select", "XT1440", "Linker::doPatchVELMO", Linker::doPatchVELMO,
       {0, 0, 0, 23}, 0x1234, {0, 0},
       "Linker::doPatchVELMO() -  RELOCT_PAGESEL_WREG, srcBegin=0, dstBegin=0, width=16, "
       "rawOffset=0, opcode1=0x3012, opcode2=0x008a\n\n"},
      {"VELMO one bank", "XT1110", "Linker::doPatchVELMO", Linker::doPatchVELMO, {0, 0, 0, 6},
       0x01A5, {0},
       "Linker::doPatchVELMO() - RELOCT_BANKSEL encountered for a device with only one bank!\n"},
      {"VELMO one page", "XT1110", "Linker::doPatchVELMO", Linker::doPatchVELMO, {0, 0, 0, 24},
       0x1800, {0},
       "Linker::doPatchVELMO() - RELOCT_PAGESEL_BITS encountered for a device with only one "
       "page!\n"},
      {"QUISP bank select", "XT2440", "Linker::doPatchQUISP", Linker::doPatchQUISP, {0, 0, 0, 9},
       0x0325, {0},
       "Linker::doPatchQUISP() -  RELOCT_BANKSEL, isgpr=1\n"
       "Linker::doPatchQUISP() -  RELOCT_IBANKSEL, srcBegin=0, dstBegin=0, width=16, "
       "rawOffset=0, value=0xba30\n\n"},
      {"TARNO page select", "XT3440", "Linker::doPatchTARNO", Linker::doPatchTARNO, {0, 0, 0, 7},
       0x0600, {0, 0},
       "Linker::doPatchTARNO() -  RELOCT_PAGESEL, srcBegin=0, dstBegin=0, width=16, rawOffset=0, "
       "pa0=1, opcode1=0x05a3, pa1=1, opcode2=0x05c3\n\n"},
      {"TARNO one page", "XT3110", "Linker::doPatchTARNO", Linker::doPatchTARNO, {0, 0, 0, 24},
       0x0600, {0},
       "Linker::doPatchTARNO() - RELOCT_PAGESEL encountered for a device with only one page!\n"},
      {"TARNO TRIS out of range prints nothing", "XT3440", "Linker::doPatchTARNO",
       Linker::doPatchTARNO, {0, 0, 0, 33}, 10, {0}, ""},
      {"BRANT branch shows B", "XT4420", "Linker::doPatchBRANT", Linker::doPatchBRANT,
       {0, 0, 0, 19}, 0x1800, {0},
       "Linker::doPatchBRANT() -  RELOCT_BRA, srcBegin=1, dstBegin=0, width=11, rawOffset=0, "
       "value=0x07fe\n\n"},
      {"WELKO indirect bank select", "XT5880", "Linker::doPatchWELKO", Linker::doPatchWELKO,
       {0, 0, 0, 9}, 0x0B80, {0, 0},
       "Linker::doPatchWELKO() -  RELOCT_IBANKSEL, srcBegin=0, dstBegin=0, width=16, "
       "rawOffset=0, fsr0h0=1, opcode1=0x1405\n\n, fsr0h1=1, opcode2=0x1485\n\n"},
      {"WELKO two banks", "XT5220", "Linker::doPatchWELKO", Linker::doPatchWELKO, {0, 0, 0, 9},
       0x0B80, {0},
       "Linker::doPatchWELKO() - RELOCT_IBANKSEL encountered for a device with one or two "
       "banks!\n"},
      {"key of another patcher", "XT1440", "Linker::doPatchWELKO", Linker::doPatchVELMO,
       {0, 0, 0, 1}, 0, {0}, ""},
  };
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.title);
    // The rows use different parts, so each row loads its own part before its bench is made.
    ASSERT_TRUE(patchtest::loadPart(c.part));
    PatchBench bench;
    bench.setSymbol("target", c.value);
    // Clearing first leaves only this row's key switched on.
    Trace::clear();
    Trace::set(c.key, 1);
    ::testing::internal::CaptureStdout();
    // Only the captured output is checked; whether the entry was applied does not matter here.
    bench.run(c.patcher, c.reloc, c.words, 0x1000);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.output);
  }
}

// With no key set, even the bank select whose line is checked above prints nothing.
TEST_F(PatchTrace, NothingWithoutTheKey) {
  ASSERT_TRUE(patchtest::loadPart("XT1440"));
  PatchBench bench;
  ::testing::internal::CaptureStdout();
  // This run leaves out the last argument that the rows pass.
  bench.run(Linker::doPatchVELMO, CoffReloc{0, 0, 0, 6}, {0, 0});
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace

/*
 * Checks that SectionDesc equality and ordering look only at the name, comparing its bytes
 * case-sensitively and as unsigned values. It also checks that StackDesc compares by its unsigned
 * size alone, and the exact line each type prints into a TextStream.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "SectionDesc.h"
#include "TextStream.h"

namespace {

TEST(SectionDesc, ComparesByNameOnly) {
  EXPECT_EQ(SectionDesc("a", "p0", ""), SectionDesc("a", "", "b1"));
  EXPECT_FALSE(SectionDesc("a", "", "") == SectionDesc("A", "", ""));
  EXPECT_LT(SectionDesc("ab", "", ""), SectionDesc("abc", "", ""));
  // A byte above 0x7F sorts after 'z', so names compare as unsigned bytes; the next line checks
  // the reverse order as well.
  EXPECT_LT(SectionDesc("z", "", ""), SectionDesc("\xe9", "", ""));
  EXPECT_FALSE(SectionDesc("\xe9", "", "") < SectionDesc("z", "", ""));
}

TEST(SectionDesc, Print) {
  TextStream out;
  SectionDesc(".code", "", "gpr0").print(out);
  SectionDesc().print(out);
  EXPECT_EQ(out.str(),
            "SectionDesc:  cName=.code, cLoadMemory=, cRunMemory=gpr0\n"
            "SectionDesc:  cName=, cLoadMemory=, cRunMemory=\n");
}

TEST(StackDesc, ComparesBySizeUnsigned) {
  EXPECT_LT(StackDesc(1, ""), StackDesc(0x80000000u, ""));
  EXPECT_EQ(StackDesc(4, "a"), StackDesc(4, "b"));
  EXPECT_FALSE(StackDesc(4, "a") == StackDesc(5, "a"));
}

TEST(StackDesc, Print) {
  TextStream out;
  StackDesc(256, "gpr1").print(out);
  StackDesc(0xFFFFFFFFu, "").print(out);
  EXPECT_EQ(out.str(),
            "StackDesc:  cSize=0x00000100, cRunMemory=gpr1\n"
            "StackDesc:  cSize=0xffffffff, cRunMemory=\n");
}

}  // namespace

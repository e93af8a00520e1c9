// Instruction ids, their mnemonic texts and the look-up from text to id.
#include <gtest/gtest.h>

#include <algorithm>

#include "InstructionTestSupport.h"
#include "InstructionSet.h"

using namespace qzinsttest;

namespace {

// Expected membership of a mnemonic in a family, found by a linear search of the hand-written
// family list rather than the instruction tables.
bool inFamily(const std::string& mnemonic, int family) {
  const auto& list = familyMnemonics(family);
  return std::find(list.begin(), list.end(), mnemonic) != list.end();
}

// True for the eight BRANT mnemonics that the look-up accepts only when the extended flag is
// non-zero.
bool isBrantExtended(const std::string& mnemonic) {
  const auto& list = brantExtendedMnemonics();
  return std::find(list.begin(), list.end(), mnemonic) != list.end();
}

}  // namespace

// The list has 118 entries because index 0 is an empty placeholder and ids run from 1 to 117. The
// loop checks that each id's text matches the list entry at that index.
TEST(InstMnemonic, EveryIdHasItsText) {
  const auto& all = allMnemonics();
  ASSERT_EQ(all.size(), 118u);
  for (int id = 1; id <= 117; ++id) EXPECT_STREQ(instMnemonic(id), all[id].c_str()) << id;
}

// Pins ten ids to their texts, including both ends of the range (1 and 117), so a renumbering of
// the ids fails here.
TEST(InstMnemonic, FixedNumbersTheLinkerNames) {
  const struct { int id; const char* text; } cases[] = {
      {70, "NOP"}, {116, "BANKSEL"}, {117, "PAGESEL"}, {61, "MOVLW"}, {65, "MOVWF"},
      {79, "RETLW"}, {113, "WORD2"}, {1, "ADDFSR"}, {39, "ZUL_IRQ"}, {115, "XORWF"},
  };
  for (const auto& c : cases) EXPECT_STREQ(instMnemonic(c.id), c.text);
}

// For each family, every id's own text is looked up with the extended flag set. The hits must
// equal the size of the family list, and each hit must return the id it came from. So within a
// family no two ids may share a text.
TEST(InstFromMnemonic, FamilySetsHaveTheirSizes) {
  const struct { int family; std::size_t count; } cases[] = {
      {kVelmo, 37}, {kQuisp, 61}, {kTarno, 33}, {kBrant, 90}, {kWelko, 55}};
  for (const auto& c : cases) {
    EXPECT_EQ(familyMnemonics(c.family).size(), c.count);
    std::size_t found = 0;
    for (int id = 1; id <= 117; ++id) {
      int out = 0;
      if (instFromMnemonic(instMnemonic(id), &out, c.family, 1) == 1) {
        ++found;
        EXPECT_EQ(out, id);
      }
    }
    EXPECT_EQ(found, c.count) << "family " << c.family;
  }
}

// out starts at -5 so a look-up that fails but still writes to it is caught. The expectation comes
// from the family list, except that BRANT with flag 0 refuses its extended mnemonics.
TEST(InstFromMnemonic, FindsExactlyTheFamilysInstructions) {
  const auto& all = allMnemonics();
  for (int family : kFamilies) {
    for (int extended : {0, 1}) {
      for (int id = 1; id <= 117; ++id) {
        int out = -5;
        const bool expected = inFamily(all[id], family) &&
                              !(family == kBrant && extended == 0 && isBrantExtended(all[id]));
        EXPECT_EQ(instFromMnemonic(all[id].c_str(), &out, family, extended), expected ? 1 : 0)
            << all[id] << " family " << family << " extended " << extended;
        EXPECT_EQ(out, expected ? id : -5);
      }
    }
  }
}

// Only the whole text matches, in any letter case. Leading or trailing spaces, a tab, a longer
// word, a prefix of the word and the empty string all fail. NOP is id 70 in every family.
TEST(InstFromMnemonic, CaseInsensitiveWholeText) {
  const struct { const char* text; int result; } cases[] = {
      {"NOP", 1}, {"nop", 1}, {"NoP", 1}, {"nOp", 1},
      {" NOP", 0}, {"NOP ", 0}, {"NOPX", 0}, {"NO", 0}, {"", 0}, {"NOP\t", 0},
  };
  for (int family : kFamilies) {
    for (const auto& c : cases) {
      int out = 0;
      EXPECT_EQ(instFromMnemonic(c.text, &out, family, 0), c.result) << '"' << c.text << "\" family " << family;
      // out keeps its starting 0 on failure and becomes 70 on success.
      EXPECT_EQ(out, c.result ? 70 : 0);
    }
  }
}

// WORD2 is found only in BRANT, even with flag 0. BANKSEL and PAGESEL have ids but belong to no
// family. In BRANT, ADDFSR needs a non-zero flag, and 2, -1 and 7 count as set just like 1. WELKO
// accepts ADDFSR and CALLW with flag 0.
TEST(InstFromMnemonic, FamilyOnlyTexts) {
  const struct { const char* text; int family; int extended; int result; int id; } cases[] = {
      {"WORD2", kVelmo, 1, 0, 0},   {"WORD2", kQuisp, 1, 0, 0},   {"WORD2", kTarno, 1, 0, 0},
      {"WORD2", kBrant, 0, 1, 113}, {"WORD2", kBrant, 1, 1, 113}, {"WORD2", kWelko, 1, 0, 0},
      {"BANKSEL", kVelmo, 1, 0, 0}, {"BANKSEL", kQuisp, 1, 0, 0}, {"BANKSEL", kTarno, 1, 0, 0},
      {"BANKSEL", kBrant, 1, 0, 0}, {"BANKSEL", kWelko, 1, 0, 0}, {"PAGESEL", kVelmo, 1, 0, 0},
      {"PAGESEL", kQuisp, 1, 0, 0}, {"PAGESEL", kTarno, 1, 0, 0}, {"PAGESEL", kBrant, 1, 0, 0},
      {"PAGESEL", kWelko, 1, 0, 0},
      {"ADDFSR", kBrant, 0, 0, 0},  {"ADDFSR", kBrant, 1, 1, 1},  {"ADDFSR", kBrant, 2, 1, 1},
      {"addfsr", kBrant, -1, 1, 1}, {"ADDFSR", kWelko, 0, 1, 1},  {"ADDFSR", kWelko, 1, 1, 1},
      {"CALLW", kBrant, 0, 0, 0},   {"CALLW", kWelko, 0, 1, 25},  {"PUSHL", kBrant, 7, 1, 75},
      {"MOVF", kQuisp, 1, 0, 0},    {"MOVF", kVelmo, 0, 1, 53},   {"MOVF", kBrant, 0, 1, 53},
      {"ZUL_RET", kWelko, 0, 1, 42}, {"zul_ret", kWelko, 0, 1, 42}, {"ZUL_RET", kVelmo, 1, 0, 0},
      {"ZUL_RET", kQuisp, 1, 0, 0}, {"ZUL_RET", kTarno, 1, 0, 0}, {"ZUL_RET", kBrant, 1, 0, 0},
      {"MOVLR", kQuisp, 0, 1, 60},  {"TBLRDPOSTDEC", kBrant, 0, 1, 100},
  };
  for (const auto& c : cases) {
    int out = 0;
    EXPECT_EQ(instFromMnemonic(c.text, &out, c.family, c.extended), c.result)
        << c.text << " family " << c.family << " extended " << c.extended;
    EXPECT_EQ(out, c.id) << c.text;
  }
}

// A failed look-up leaves the out argument untouched, whatever value it held; only a hit
// overwrites it.
TEST(InstFromMnemonic, OutArgumentKeptWhenNotFound) {
  int out = 4711;
  EXPECT_EQ(instFromMnemonic("MOVF", &out, kQuisp, 0), 0);
  EXPECT_EQ(out, 4711);
  EXPECT_EQ(instFromMnemonic("ADDFSR", &out, kBrant, 0), 0);
  EXPECT_EQ(out, 4711);
  EXPECT_EQ(instFromMnemonic("movf", &out, kVelmo, 0), 1);
  EXPECT_EQ(out, 53);
}

// A null text is reported as not found and does not write to out.
TEST(InstFromMnemonic, NullTextIsNoInstruction) {
  int out = 9;
  EXPECT_EQ(instFromMnemonic(nullptr, &out, kVelmo, 0), 0);
  EXPECT_EQ(out, 9);
}

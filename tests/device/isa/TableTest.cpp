// The instruction tables checked over every word of each family's width.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "InstructionTestSupport.h"
#include "InstructionSet.h"
#include "isa/InstructionTable.h"

using namespace qzinsttest;
using qzinst::InstFamilyTable;
using qzinst::InstRow;

namespace {

// Every row whose matches() holds for the word, in table order. The decoder's precedence plays no
// part here, so overlapping rows all appear.
std::vector<const InstRow*> rowsMatching(int family, std::uint16_t word) {
  std::vector<const InstRow*> rows;
  for (const InstRow& row : qzinst::tableOfFamily(family).rows) {
    if (row.matches(word)) rows.push_back(&row);
  }
  return rows;
}

// Callers pass only ids decoded from the same family, so a row with that id is always found.
const InstRow& rowOf(int family, InstructionId id) {
  const auto& rows = qzinst::tableOfFamily(family).rows;
  return *std::find_if(rows.begin(), rows.end(), [id](const InstRow& r) { return r.id == id; });
}

// Every bit of the word that is a fixed bit or an operand field of the row.
std::uint16_t significantBits(const InstRow& row) {
  // Starts from the fixed-bit mask and ORs in each operand field's mask; bits outside the result
  // are ignored by the row.
  std::uint16_t bits = row.mask;
  for (const auto& field : row.operand) bits = static_cast<std::uint16_t>(bits | field.mask());
  return bits;
}

struct Overlap {
  int family;
  const char* winner;
  const char* loser;
  // first and last bound an inclusive range, so a single word has first == last.
  std::uint16_t first;  // the words both rows match, one range
  std::uint16_t last;
};

// The only places where two rows of a family match one word, and which wins.
const Overlap kOverlaps[] = {
    {kVelmo, "OPTION", "TRIS", 0x0062, 0x0062},   {kVelmo, "CLRWDT", "TRIS", 0x0064, 0x0064},
    {kVelmo, "SLEEP", "TRIS", 0x0063, 0x0063},    {kVelmo, "TRIS", "NOP", 0x0060, 0x0060},
    {kTarno, "SLEEP", "TRIS", 0x003, 0x003},      {kTarno, "NOP", "TRIS", 0x000, 0x000},
    {kTarno, "CLRWDT", "TRIS", 0x004, 0x004},     {kTarno, "OPTION", "TRIS", 0x002, 0x002},
    {kBrant, "ADDULNK", "ADDFSR", 0xE8C0, 0xE8FF}, {kBrant, "SUBULNK", "SUBFSR", 0xE9C0, 0xE9FF},
    {kWelko, "OPTION", "TRIS", 0x0062, 0x0062},   {kWelko, "CLRWDT", "TRIS", 0x0064, 0x0064},
    {kWelko, "SLEEP", "TRIS", 0x0063, 0x0063},    {kWelko, "TRIS", "NOP", 0x0060, 0x0060},
    {kWelko, "MOVLB", "NOP", 0x0020, 0x0020},     {kWelko, "ADDFSR", "MOVLW", 0x3100, 0x317F},
    {kWelko, "MOVLP", "MOVLW", 0x3180, 0x31FF},   {kWelko, "BRA", "MOVLW", 0x3200, 0x33FF},
    {kWelko, "LSLF", "RETLW", 0x3500, 0x35FF},    {kWelko, "LSRF", "RETLW", 0x3600, 0x36FF},
    {kWelko, "ASRF", "RETLW", 0x3700, 0x37FF},    {kWelko, "ADDWFC", "SUBLW", 0x3D00, 0x3DFF},
    {kWelko, "MOVI_OFF", "ADDLW", 0x3F00, 0x3FFF},
};

// Orders the two mnemonics so the key does not depend on which row matched first; TRIS and NOP
// both give "NOP/TRIS".
std::string pairKey(const InstRow& a, const InstRow& b) {
  std::string x = instMnemonic(a.id);
  std::string y = instMnemonic(b.id);
  return x < y ? x + "/" + y : y + "/" + x;
}

}  // namespace

// Comparing sorted lists also catches a row that appears twice or an instruction with no row.
TEST(InstTable, RowsAreTheFamilysInstructionSet) {
  for (int family : kFamilies) {
    std::vector<std::string> names;
    for (const InstRow& row : qzinst::tableOfFamily(family).rows) names.push_back(instMnemonic(row.id));
    std::vector<std::string> expected = familyMnemonics(family);
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << "family " << family;
  }
}

// Each row's bit count equals the table width, and its value has no bits outside the fixed mask.
// Operand fields may overlap neither the fixed bits nor each other, and all used bits must lie
// inside the family width.
TEST(InstTable, FieldsFixedAndIgnoredBitsFillTheWidth) {
  for (int family : kFamilies) {
    for (const InstRow& row : qzinst::tableOfFamily(family).rows) {
      SCOPED_TRACE(testing::Message() << "family " << family << " " << instMnemonic(row.id));
      EXPECT_EQ(row.bits, qzinst::tableOfFamily(family).width);
      EXPECT_EQ(row.value & ~row.mask, 0);
      std::uint16_t used = row.mask;
      for (const auto& field : row.operand) {
        EXPECT_EQ(used & field.mask(), 0) << "field overlaps";
        used = static_cast<std::uint16_t>(used | field.mask());
      }
      EXPECT_EQ(used & ~widthMask(family), 0);
    }
  }
}

// A word is legal exactly when some row matches it, with the extended flag set. The totals of
// illegal words pin each table's coverage.
TEST(InstTable, IllegalWordsPerFamily) {
  const struct { int family; unsigned illegal; } cases[] = {
      {kVelmo, 371}, {kQuisp, 2040}, {kTarno, 47}, {kBrant, 422}, {kWelko, 60}};
  for (const auto& c : cases) {
    unsigned illegal = 0;
    for (std::uint32_t word = 0; word < wordCount(c.family); ++word) {
      const int legal = instIsLegal(static_cast<std::uint16_t>(word), c.family, 1);
      EXPECT_EQ(legal, rowsMatching(c.family, static_cast<std::uint16_t>(word)).empty() ? 0 : 1);
      if (legal == 0) ++illegal;
    }
    EXPECT_EQ(illegal, c.illegal) << "family " << c.family;
  }
}

// For BRANT, flag values 1, 7 and -1 all behave alike. Flag 0 rejects exactly the words that
// decode to an extended mnemonic. In the other families the flag changes nothing.
TEST(InstTable, ExtendedFlagOnlyMattersForBrantExtendedWords) {
  const auto& extended = brantExtendedMnemonics();
  unsigned extendedWords = 0;
  for (std::uint32_t w = 0; w < 0x10000; ++w) {
    const auto word = static_cast<std::uint16_t>(w);
    const int legal = instIsLegal(word, kBrant, 1);
    EXPECT_EQ(instIsLegal(word, kBrant, 7), legal);
    EXPECT_EQ(instIsLegal(word, kBrant, -1), legal);
    const bool isExtended =
        legal && std::find(extended.begin(), extended.end(), instMnemonic(instDecode(word, kBrant))) != extended.end();
    if (isExtended) ++extendedWords;
    EXPECT_EQ(instIsLegal(word, kBrant, 0), legal && !isExtended) << std::hex << w;
  }
  // ADDFSR/ADDULNK and SUBFSR/SUBULNK 256 each, MOVSF/MOVSS 256, PUSHL 256, CALLW 1.
  EXPECT_EQ(extendedWords, 1025u);
  for (int family : {kVelmo, kQuisp, kTarno, kWelko}) {
    for (std::uint32_t w = 0; w < wordCount(family); ++w) {
      const auto word = static_cast<std::uint16_t>(w);
      EXPECT_EQ(instIsLegal(word, family, 0), instIsLegal(word, family, 1));
    }
  }
}

// Records every pair of rows that match the same word and builds the same map from kOverlaps. The
// two must be equal, so an unlisted overlap or a listed one that no longer occurs fails. Inside
// each listed range, decoding must give the winner.
TEST(InstTable, OverlapsOnlyWhereThePrecedenceIsGiven) {
  for (int family : kFamilies) {
    std::map<std::string, std::set<std::uint16_t>> seen;  // pair -> words
    for (std::uint32_t w = 0; w < wordCount(family); ++w) {
      const auto word = static_cast<std::uint16_t>(w);
      const auto rows = rowsMatching(family, word);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = i + 1; j < rows.size(); ++j) seen[pairKey(*rows[i], *rows[j])].insert(word);
      }
    }
    std::map<std::string, std::set<std::uint16_t>> expected;
    for (const Overlap& o : kOverlaps) {
      if (o.family != family) continue;
      int winner = 0;
      int loser = 0;
      ASSERT_EQ(instFromMnemonic(o.winner, &winner, family, 1), 1);
      ASSERT_EQ(instFromMnemonic(o.loser, &loser, family, 1), 1);
      // Builds the same ordered key as pairKey, so expected and seen entries compare equal.
      const std::string key = std::string(o.winner) < o.loser ? std::string(o.winner) + "/" + o.loser
                                                              : std::string(o.loser) + "/" + o.winner;
      for (std::uint32_t w = o.first; w <= o.last; ++w) {
        expected[key].insert(static_cast<std::uint16_t>(w));
        EXPECT_EQ(instDecode(static_cast<std::uint16_t>(w), family), winner)
            << "family " << family << " word 0x" << std::hex << w;
      }
    }
    EXPECT_EQ(seen, expected) << "family " << family;
  }
}

// For VELMO, TARNO and WELKO, bits above the family width must not change legality, decoding or
// any operand. high steps through multiples of wordCount, so every combination of upper bits is
// tried with each word.
TEST(InstTable, HighBitsAreIgnoredByDecodingAndLegality) {
  for (int family : {kVelmo, kTarno, kWelko}) {
    for (std::uint32_t w = 0; w < wordCount(family); ++w) {
      const auto word = static_cast<std::uint16_t>(w);
      const int legal = instIsLegal(word, family, 1);
      for (std::uint32_t high = wordCount(family); high < 0x10000; high += wordCount(family)) {
        const auto wide = static_cast<std::uint16_t>(word | high);
        ASSERT_EQ(instIsLegal(wide, family, 1), legal);
        // Decoding and operands are compared only for legal words.
        if (!legal) continue;
        ASSERT_EQ(instDecode(wide, family), instDecode(word, family));
        for (int index = 0; index < 3; ++index) {
          ASSERT_EQ(instGetOperand(wide, family, index), instGetOperand(word, family, index));
        }
      }
    }
  }
}

TEST(InstTable, OpcodeAloneDecodesToItsId) {
  // TARNO TRIS is the one row whose clean opcode word belongs to another row:
  // 0x000 is NOP, which wins over TRIS.
  for (int family : kFamilies) {
    for (const InstRow& row : qzinst::tableOfFamily(family).rows) {
      std::uint16_t word = 0;
      instSetOpcode(&word, row.id, family);
      // Id 111 is TARNO TRIS, the one exception named above.
      const bool tarnoTris = family == kTarno && row.id == 111;
      EXPECT_EQ(instDecode(word, family) == row.id, !tarnoTris)
          << "family " << family << " " << instMnemonic(row.id);
    }
  }
}

// Decodes each legal word, reads its three operands and rebuilds it from a clean opcode. The
// result must equal the original with its ignored bits cleared, and it must decode to the same id.
// rebuilt > 0 guards against a family whose loop checked nothing.
TEST(InstTable, OpcodeAndOperandsRebuildEveryLegalWord) {
  for (int family : kFamilies) {
    unsigned rebuilt = 0;
    for (std::uint32_t w = 0; w < wordCount(family); ++w) {
      const auto word = static_cast<std::uint16_t>(w);
      if (!instIsLegal(word, family, 1)) continue;
      const InstructionId id = instDecode(word, family);
      if (family == kTarno && id == 111) continue;  // TRIS: see OpcodeAloneDecodesToItsId
      const std::uint16_t operands[3] = {instGetOperand1(word, family), instGetOperand2(word, family),
                                         instGetOperand3(word, family)};
      std::uint16_t built = 0;
      instSetOpcode(&built, id, family);
      instSetOperand1(&built, operands[0], family);
      instSetOperand2(&built, operands[1], family);
      instSetOperand3(&built, operands[2], family);
      // Ignored bits are left 0 by a clean build.
      ASSERT_EQ(built, word & significantBits(rowOf(family, id)))
          << "family " << family << " word 0x" << std::hex << w;
      ASSERT_EQ(instDecode(built, family), id);
      ++rebuilt;
    }
    EXPECT_GT(rebuilt, 0u);
  }
}

TEST(InstTable, TarnoTrisRebuiltOnItsOwnWords) {
  // Starting from a TRIS word, operand insertion reaches every TRIS operand.
  for (std::uint16_t f = 0; f < 16; ++f) {
    // The result equals f itself for every f from 0 to 15. So TRIS's fixed bits are all zero, and
    // the operand replaces the starting 1. f = 0 lands on 0x000, the word NOP wins.
    std::uint16_t word = 0x001;  // TRIS 1
    instSetOperand1(&word, f, kTarno);
    EXPECT_EQ(word, f);
  }
}

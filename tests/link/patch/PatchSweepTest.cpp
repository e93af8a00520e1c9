// Every family's patcher against every relocation type, every place near and
// past the end of small sections and values at the edges: each entry is
// either applied inside the data or refused with a message, and no bit
// outside the entry's words ever changes.
#include <gtest/gtest.h>

#include "PatchBench.h"
#include "StackReport.h"

namespace {

using patchtest::PatchBench;

struct FamilyUnderTest {
  const char* part;
  patchtest::Patcher patcher;
};

TEST(PatchSweep, EveryTypeAndPlaceStaysInsideTheData) {
  const FamilyUnderTest families[] = {{"XT1440", Linker::doPatchVELMO},
                                      {"XT2816", Linker::doPatchQUISP},
                                      {"XT3480", Linker::doPatchTARNO},
                                      {"XT4420", Linker::doPatchBRANT},
                                      {"XT5F32", Linker::doPatchWELKO}};
  const std::uint32_t places[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF};
  const std::uint32_t values[] = {0, 1, 0x5, 0xFFD, 0x8000, 0xFFFFFFFF};
  const std::int16_t addends[] = {0, -1, 0x7FFF};
  PatchBench bench;
  bench.cSections.setSize("s", 0xFFFFFFFF);
  bench.cAccessBanks = {patchtest::accessBank("acc", 0, 0x5F)};
  for (const FamilyUnderTest& family : families) {
    ASSERT_TRUE(patchtest::loadPart(family.part));
    for (std::uint16_t type = 0; type <= 40; ++type) {
      for (std::uint32_t words = 0; words <= 4; ++words) {
        for (std::uint32_t place : places) {
          for (std::uint32_t value : values) {
            for (std::int16_t addend : addends) {
              bench.setSymbol(value % 2 == 0 ? ".s" : "s", value, 1);
              const std::vector<std::uint16_t> before(words, 0xA55A);
              const auto result = bench.run(family.patcher, CoffReloc{place, 0, addend, type},
                                            before, 0x100);
              if (!result.applied) {
                EXPECT_FALSE(result.error.empty());
                EXPECT_EQ(result.words, before);
                continue;
              }
              // Words outside the entry's place and its next three words keep
              // their contents.
              for (std::uint32_t k = 0; k < words; ++k) {
                const std::uint64_t byte = 2 * std::uint64_t{k};
                if (byte + 1 >= place && byte < std::uint64_t{place} + 8) continue;
                EXPECT_EQ(result.words[k], 0xA55A)
                    << family.part << " type " << type << " place " << place;
              }
            }
          }
        }
      }
    }
    resetStackRecords();
  }
}

}  // namespace

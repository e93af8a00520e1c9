// The core-family traits of the loaded part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DatabaseFiles.h"
#include "DeviceDatabase.h"

namespace {

using restest::DatabaseDir;
using restest::layoutDatabase;

// Loads a part of the family with the processor id, flags, pages and banks.
// A family string none of the five is refused with code 17; the record is
// left as far as it was read, as after every failed load.
void loadPart(DatabaseDir& db, const std::string& family, const std::string& id = "1",
              const std::string& flags = "0", const std::string& pages = "1",
              const std::string& banks = "1", int code = 0) {
  // Field order: id, name, family, flags, pages, a zero, banks, then zeros. The numbers are read
  // as hex, which the later cases rely on: "12345" becomes id 0x12345.
  std::string line = "<PART_INFO_TYPE><" + id + "><XT1><" + family + "><" + flags + "><" + pages +
                     "><0><" + banks + "><0><0><0><0><0>";
  // The expected code defaults to 0, so a normal load is asserted; passing 17 lets a test load an
  // unknown family and still inspect what was read.
  ASSERT_EQ(db.load(layoutDatabase("<RES_FILE_VERSION_INFO_TYPE><01.00>", {{"XT1", 0}}, {{line}}),
                    "XT1"),
            code);
}

struct FamilyCase {
  std::string familyString;
  CoreFamily family;
  unsigned progWordBits;
  std::uint32_t pageSize;
  std::uint32_t progAddrMask;
  std::uint32_t dataAddrMask;
  std::uint16_t bankOf1FF;
};

class FamilyTraitsTest : public testing::TestWithParam<FamilyCase> {};

// Data words are 8 bits in every family, so only the program-word width, page size, masks and bank
// vary from row to row.
TEST_P(FamilyTraitsTest, ByFamilyString) {
  DatabaseDir db;
  loadPart(db, GetParam().familyString);
  EXPECT_EQ(procFamily(), GetParam().family);
  EXPECT_EQ(procProgWordBits(), GetParam().progWordBits);
  EXPECT_EQ(procDataWordBits(), 8u);
  EXPECT_EQ(procPageSize(), GetParam().pageSize);
  EXPECT_EQ(procProgAddrMask(), GetParam().progAddrMask);
  EXPECT_EQ(procDataAddrMask(), GetParam().dataAddrMask);
  EXPECT_EQ(procBankOf(0x1FF), GetParam().bankOf1FF);
}

// The family strings differ from the enum names: "cerdan" loads as VELMO, "pilvos" as QUISP,
// "fimbra" as BRANT and "tolvar" as WELKO.
INSTANTIATE_TEST_SUITE_P(
    Families, FamilyTraitsTest,
    testing::Values(FamilyCase{"cerdan", VELMO, 14, 0x800, 0x1fff, 0x1ff, 3},
                    FamilyCase{"pilvos", QUISP, 16, 0x2000, 0xffff, 0xfff, 1},
                    FamilyCase{"tarno", TARNO, 12, 0x200, 0x7ff, 0x7f, 15},
                    FamilyCase{"fimbra", BRANT, 8, 0x200000, 0x1fffff, 0x1fff, 1},
                    FamilyCase{"tolvar", WELKO, 14, 0x800, 0x7fff, 0x7ff, 3}));

TEST(FamilyTraits, FamilyNumbers) {
  EXPECT_EQ(VELMO, 1);
  EXPECT_EQ(QUISP, 2);
  EXPECT_EQ(TARNO, 3);
  EXPECT_EQ(BRANT, 4);
  EXPECT_EQ(WELKO, 5);
}

// The cases fit a right shift per family, cut to 16 bits: 5 for tarno, 7 for cerdan and tolvar, 8
// for fimbra and pilvos. For example, 0x300000 >> 5 = 0x18000 keeps 0x8000, and 0x2000000 >> 5 =
// 0x100000 keeps 0.
TEST(FamilyTraits, BankOfIsCutTo16Bits) {
  DatabaseDir db;
  const std::tuple<const char*, std::uint32_t, std::uint16_t> cases[] = {
      {"fimbra", 0x10000, 256},   {"tarno", 0x300000, 0x8000}, {"tarno", 0x2000000, 0},
      {"tarno", 0xFFFFFFFF, 0xFFFF}, {"cerdan", 0x80, 1},     {"tolvar", 0x7FF, 0xF},
      {"pilvos", 0xFFF, 0xF},
  };
  for (const auto& [family, address, bank] : cases) {
    loadPart(db, family);
    EXPECT_EQ(procBankOf(address), bank) << family << " " << address;
  }
}

// Pages "10020" is 0x10020: procNumPages keeps the low 16 bits, 0x20, while resGetPageCount keeps
// the full value; likewise id 0x12345 reads as 0x2345 through procId16.
TEST(FamilyTraits, CountsAndIdAreCutTo16Bits) {
  DatabaseDir db;
  loadPart(db, "tolvar", "12345", "0", "10020", "30040");
  EXPECT_EQ(procNumPages(), 0x20u);
  EXPECT_EQ(procNumBanks(), 0x40u);
  EXPECT_EQ(resGetPageCount(), 0x10020u);
  EXPECT_EQ(procId16(), 0x2345u);
  // A record id above 0xffff never matches.
  EXPECT_FALSE(procIsId(0x12345));
  // Even the low half fails, so procIsId compares the argument's low 16 bits with the full record
  // id, not with procId16.
  EXPECT_FALSE(procIsId(0x2345));
}

// Only the argument's low 16 bits count, so 0x12816 and 0xFFFF2816 both match id 0x2816.
TEST(FamilyTraits, IsIdLooksAtTheLow16BitsOfTheArgument) {
  DatabaseDir db;
  loadPart(db, "pilvos", "2816");
  EXPECT_TRUE(procIsId(0x2816));
  EXPECT_TRUE(procIsId(0x10000 + 0x2816));
  EXPECT_TRUE(procIsId(0xFFFF2816));
  EXPECT_FALSE(procIsId(0x2817));
}

// Only the bit of value 4 decides: 0xFB has every low bit except that one and gives 0.
TEST(FamilyTraits, Flag2IsTheBitOfValue4) {
  DatabaseDir db;
  const std::pair<const char*, int> cases[] = {{"0", 0}, {"4", 1}, {"FB", 0}, {"FFFFFFFF", 1}};
  for (const auto& [flags, expected] : cases) {
    loadPart(db, "fimbra", "1", flags);
    EXPECT_EQ(procHasFlag2(), expected) << flags;
  }
}

// High address bits make no difference here: 0x120 and 0xFFFFFF20 are banked just like 0x20, and
// 0x100 is not banked, just like 0.
TEST(FamilyTraits, BankedAddressOfEveryQuispPart) {
  DatabaseDir db;
  // Any processor id: the rule holds for every part of the family.
  for (const char* id : {"2110", "2440", "2816", "FFFFFFFF"}) {
    loadPart(db, "pilvos", id);
    const std::pair<std::uint32_t, bool> cases[] = {
        {0x11F, false}, {0x120, true}, {0x1F, false}, {0x100, false},
        {0x20, true},   {0xFF, true},  {0x0, false},  {0xFFFFFF20, true},
    };
    for (const auto& [address, banked] : cases) {
      EXPECT_EQ(procIsBankedAddr(address), banked) << id << " " << address;
    }
  }
}

TEST(FamilyTraits, DataWordBitsNeedNoKnownFamily) {
  DatabaseDir db;
  // The family is unknown, so the load returns 17, yet data width and page count are still
  // answered from the record.
  loadPart(db, "unknown", "1", "0", "1", "1", 17);
  EXPECT_EQ(procDataWordBits(), 8u);
  EXPECT_EQ(procNumPages(), 1u);
}

class FamilyTraitsDeathTest : public testing::TestWithParam<std::string> {};

// Unknown family strings, among them the five in another letter case: the
// load refuses the part; a caller that asked all the same would meet the
// internal check.
TEST_P(FamilyTraitsDeathTest, UnknownFamilyIsRefusedAtLoad) {
  DatabaseDir db;
  loadPart(db, GetParam(), "1", "0", "1", "1", 17);
  // The refused family text is kept exactly as written, and every family-dependent query then
  // exits with code 3 through the internal assertion.
  EXPECT_EQ(resGetFamilyName(), GetParam());
  const char* expected = "Assertion failed: 0, file .*DeviceDatabase\\.cpp";
  EXPECT_EXIT(procFamily(), testing::ExitedWithCode(3), expected);
  EXPECT_EXIT(procBankOf(0), testing::ExitedWithCode(3), expected);
  EXPECT_EXIT(procProgWordBits(), testing::ExitedWithCode(3), expected);
  EXPECT_EXIT(procPageSize(), testing::ExitedWithCode(3), expected);
  EXPECT_EXIT(procProgAddrMask(), testing::ExitedWithCode(3), expected);
  EXPECT_EXIT(procDataAddrMask(), testing::ExitedWithCode(3), expected);
}

// The family strings must match exactly: another letter case, a trailing space, the empty string
// or an enum name such as "VELMO" is unknown.
INSTANTIATE_TEST_SUITE_P(Families, FamilyTraitsDeathTest,
                         testing::Values("unknown", "", "Tarno", "CERDAN", "Pilvos", "fimbrA",
                                         "tolvar ", "VELMO"));

// Only the pilvos family answers procIsBankedAddr; each of the other four known families hits the
// assertion.
TEST(BankedAddressDeathTest, PartsOfOtherFamiliesAreAnInternalError) {
  for (const char* family : {"cerdan", "tarno", "fimbra", "tolvar"}) {
    DatabaseDir db;
    loadPart(db, family);
    EXPECT_EXIT(procIsBankedAddr(0x120), testing::ExitedWithCode(3),
                "Assertion failed: 0, file .*DeviceDatabase\\.cpp")
        << family;
  }
}

}  // namespace

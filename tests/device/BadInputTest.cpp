// Malformed databases: long lines and fields, unbalanced brackets, counts
// larger than the lines that follow. Each gives a code or a clean load of
// what is there; the record left behind is safe to ask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DatabaseFiles.h"
#include "DeviceDatabase.h"

namespace {

using restest::DatabaseDir;
using restest::layoutDatabase;
using restest::probeBlock;

const std::string kVersion = "<RES_FILE_VERSION_INFO_TYPE><12.34>";

TEST(BadInput, LineOver999CharactersIsReadInPieces) {
  DatabaseDir db;
  // The family field does not end within the first 999 characters: the
  // first piece holds three fields, the rest of the line is never read.
  std::string longFamily(1200, 'f');
  std::string contents = layoutDatabase(
      kVersion, {{"XT4420", 0}},
      {{"<PART_INFO_TYPE><4420><XT4420><" + longFamily + "><0><1><0><1><0><0><0><0><1>"}});
  // No family: the part is refused, the record kept as far as it was read.
  ASSERT_EQ(db.load(contents, "XT4420"), 17);
  EXPECT_EQ(resGetPartName(), "XT4420");
  EXPECT_EQ(resGetFamilyName(), "");
  EXPECT_EQ(resGetConfigRegCount(), 0u);
}

TEST(BadInput, PiecesOfALongLineCountAsLines) {
  DatabaseDir db;
  // A setting line of exactly 999 characters and its line feed: the line
  // feed alone is the next piece, a line without fields where the next
  // setting is due. One character less and the line is read whole.
  auto settingOfLength = [](std::size_t length) {
    std::string head = "<SETTING_VALUE_TYPE><A><";
    return head + std::string(length - head.size() - 4, 'd') + "><1>";
  };
  std::vector<std::string> block = {
      "<PART_INFO_TYPE><4420><XT4420><fimbra><0><1><0><1><0><0><0><0><1>",
      "<CONFIGREG_INFO_TYPE><1><2><3><1>", "<SWITCH_INFO_TYPE><S><B><1><2>",
      settingOfLength(999), "<SETTING_VALUE_TYPE><B><b><2>"};
  ASSERT_EQ(block[3].size(), 999u);
  EXPECT_EQ(db.load(layoutDatabase(kVersion, {{"XT4420", 0}}, {block}), "XT4420"), 25);
  block[3] = settingOfLength(998);
  EXPECT_EQ(db.load(layoutDatabase(kVersion, {{"XT4420", 0}}, {block}), "XT4420"), 0);
  EXPECT_EQ(resSettingValue("S", "B"), 2u);
}

TEST(BadInput, LongIndexNameMatchesNothing) {
  DatabaseDir db;
  std::string longName(1100, 'N');
  std::string contents = layoutDatabase(kVersion, {{longName, 0}, {"XT4420", 0}}, {probeBlock()});
  EXPECT_EQ(db.load(contents, longName.c_str()), 14);
  EXPECT_EQ(db.load(contents, "XT4420"), 14);  // the index ended inside the long line
}

TEST(BadInput, FieldsOver200CharactersAreKeptWhole) {
  DatabaseDir db;
  std::string name(300, 'P');
  std::string description(900, 'd');
  std::vector<std::string> block = {
      "<PART_INFO_TYPE><4420><" + name + "><fimbra><0><1><0><1><0><0><0><0><1>",
      "<CONFIGREG_INFO_TYPE><1><2><3><1>",
      "<SWITCH_INFO_TYPE><S><" + description + "><1><1>",
      "<SETTING_VALUE_TYPE><ON><" + description + "><1>",
  };
  ASSERT_EQ(db.load(layoutDatabase(kVersion, {{name, 0}}, {block}), name.c_str()), 0);
  EXPECT_EQ(resGetPartName(), name);
  EXPECT_EQ(resGetRequestedName(), name);
  EXPECT_EQ(resSwitchDescription("S"), description);
  EXPECT_EQ(resSettingDescription("S", "ON"), description);
  EXPECT_EQ(resSettingValue("S", "ON"), 1u);
}

struct CleanLoadCase {
  const char* what;
  std::string settingLine;
  std::string name;
  std::string description;
  std::uint32_t value;
};

class TooFewBracketsTest : public testing::TestWithParam<CleanLoadCase> {};

TEST_P(TooFewBracketsTest, SettingLineLoadsWhatIsThere) {
  DatabaseDir db;
  std::vector<std::string> block = {
      "<PART_INFO_TYPE><4420><XT4420><fimbra><0><1><0><1><0><0><0><0><1>",
      "<CONFIGREG_INFO_TYPE><1><2><3><1>", "<SWITCH_INFO_TYPE><S><B><1><1>",
      GetParam().settingLine};
  ASSERT_EQ(db.load(layoutDatabase(kVersion, {{"XT4420", 0}}, {block}), "XT4420"), 0)
      << GetParam().what;
  const SettingValue& setting = resLoadedPart()->cConfigRegs.at(0).cSwitches.at(0).cSettings.at(0);
  EXPECT_EQ(setting.cName, GetParam().name);
  EXPECT_EQ(setting.cDescription, GetParam().description);
  EXPECT_EQ(setting.cValue, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TooFewBracketsTest,
    testing::Values(
        CleanLoadCase{"name only", "<SETTING_VALUE_TYPE><ON>", "ON", "", 0},
        CleanLoadCase{"kind only", "<SETTING_VALUE_TYPE>", "", "", 0},
        CleanLoadCase{"stray closing bracket", "<SETTING_VALUE_TYPE><ON>>", "ON", "", 0},
        CleanLoadCase{"only closing brackets", "<SETTING_VALUE_TYPE>>>>>>", "", "", 0},
        CleanLoadCase{"unclosed description", "<SETTING_VALUE_TYPE><ON><abc", "ON", "", 0},
        CleanLoadCase{"no value after the description", "<SETTING_VALUE_TYPE><ON><a > b>",
                      "ON", "", 0},
        // Stray brackets that balance out: the line is read field by field.
        CleanLoadCase{"brackets that balance out", "<SETTING_VALUE_TYPE><ON><a > b><1", "ON",
                      "a ", 0}));

TEST(BadInput, UnbalancedPartLineLoadsTheFieldsBeforeTheFault) {
  DatabaseDir db;
  std::vector<std::string> block = {"<PART_INFO_TYPE><4420><XT4420><fim<bra><0><1>"};
  ASSERT_EQ(db.load(layoutDatabase(kVersion, {{"XT4420", 0}}, {block}), "XT4420"), 17);
  EXPECT_EQ(resGetProcId(), 0x4420u);
  EXPECT_EQ(resGetPartName(), "XT4420");
  EXPECT_EQ(resGetFamilyName(), "");
  EXPECT_EQ(resGetFlags(), 0u);
}

TEST(BadInput, RecordLeftByACountTooLargeIsSafeToAsk) {
  DatabaseDir db;
  std::vector<std::string> block = {
      "<PART_INFO_TYPE><4420><XT4420><fimbra><0><1><0><1><0><0><0><0><FFFFFFFF>",
      "<CONFIGREG_INFO_TYPE><10><FF><F0><FFFFFFFF>",
      "<SWITCH_INFO_TYPE><S><Switch><F><FFFFFFFF>",
      "<SETTING_VALUE_TYPE><ON><On><5>",
  };
  ASSERT_EQ(db.load(layoutDatabase(kVersion, {{"XT4420", 0}}, {block}), "XT4420"), 24);
  EXPECT_EQ(resGetConfigRegCount(), 0xFFFFFFFFu);
  EXPECT_EQ(resConfigRegAddress(1), 0x10u);
  EXPECT_EQ(resConfigRegAddress(2), 0u);
  EXPECT_EQ(resConfigRegAddress(0xFFFFFFFFu), 0u);
  EXPECT_EQ(resConfigRegSwitchCount(0x10), 0xFFFFFFFFu);
  EXPECT_EQ(resSwitchName(1, 0x10), "S");
  EXPECT_EQ(resSwitchName(2, 0x10), std::nullopt);
  EXPECT_EQ(resSwitchSettingCount("S"), 0xFFFFFFFFu);
  EXPECT_EQ(resSettingName(1, "S"), "ON");
  EXPECT_EQ(resSettingName(2, "S"), std::nullopt);
  EXPECT_EQ(resApplySetting("S", "ON"), 0);
  EXPECT_EQ(resConfigRegValue(0x10), 0xF5u);
}

TEST(BadInput, NulByteEndsTheTextOfItsLine) {
  DatabaseDir db;
  std::string contents = layoutDatabase(kVersion, {{"XT4420", 0}}, {probeBlock()});
  std::size_t at = contents.find("<fimbra>");
  contents.replace(at, 8, std::string("<fim\0ra>", 8));
  ASSERT_EQ(db.load(contents, "XT4420"), 17);  // no family left
  EXPECT_EQ(resGetFamilyName(), "");
  EXPECT_EQ(resGetConfigRegCount(), 0u);
}

}  // namespace

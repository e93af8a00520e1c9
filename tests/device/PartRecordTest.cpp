// The part record's look-ups: generic core names, configuration registers,
// switches and settings, applying settings, and the device name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DatabaseFiles.h"
#include "DeviceDatabase.h"

namespace {

using restest::DatabaseDir;
using restest::layoutDatabase;
using restest::probeBlock;

const std::string kVersion = "<RES_FILE_VERSION_INFO_TYPE><01.00>";

TEST(GenericCore, CoreNamesAsRequestedInAnyCase) {
  DatabaseDir db;
  std::vector<restest::IndexEntry> index = {{"BRANT", 0},   {"QUISP", 0}, {"TARNO", 0},
                                            {"VELMO", 0},   {"DUNSELK", 0}, {"WELKO", 0},
                                            {"XT4420", 0}, {"BRANT2", 0}};
  std::string contents = layoutDatabase(kVersion, index, {probeBlock("XT_GEN")});
  const std::pair<const char*, int> cases[] = {
      {"BRANT", 0}, {"QUISP", 0}, {"tarno", 0},  {"Velmo", 0},  {"DUNSELK", 0},
      {"WELKO", 1}, {"XT4420", 1}, {"BRANT2", 1},
  };
  for (const auto& [name, expected] : cases) {
    ASSERT_EQ(db.load(contents, name), 0) << name;
    EXPECT_EQ(resIsGenericCore(), expected) << name;
  }
}

TEST(GenericCore, RecordWithoutRequestedNameIsNoCore) {
  DatabaseDir db;
  // The part line stops before the name, so the record keeps no name (and,
  // without a family, the load is refused; the record stays as read).
  ASSERT_EQ(db.load(layoutDatabase(kVersion, {{"TARNO", 0}}, {{"<PART_INFO_TYPE><1>"}}), "TARNO"),
            17);
  EXPECT_EQ(resGetRequestedName(), "");
  EXPECT_EQ(resIsGenericCore(), 1);
}

// Two registers; the first has two switches, and the switch name "DUP" is
// used in both registers, twice in the second.
std::vector<std::string> registerBlock() {
  return {
      "<PART_INFO_TYPE><1><XT1><tarno><0><1><0><1><0><0><0><0><2>",
      "<CONFIGREG_INFO_TYPE><10><F0><FF><2>",
      "<SWITCH_INFO_TYPE><OSC><Oscillator><3><2>",
      "<SETTING_VALUE_TYPE><LP><Low power><1>",
      "<SETTING_VALUE_TYPE><HS><High speed><2>",
      "<SWITCH_INFO_TYPE><DUP><First dup><C><1>",
      "<SETTING_VALUE_TYPE><ON><First on><4>",
      "<CONFIGREG_INFO_TYPE><20><0><0><2>",
      "<SWITCH_INFO_TYPE><DUP><Second dup><30><2>",
      "<SETTING_VALUE_TYPE><ON><Second on><10>",
      "<SETTING_VALUE_TYPE><OFF><Second off><0>",
      "<SWITCH_INFO_TYPE><DUP><Third dup><C0><3>",
      "<SETTING_VALUE_TYPE><ON><Third on><40>",
      "<SETTING_VALUE_TYPE><X><x><0>",
      "<SETTING_VALUE_TYPE><Y><y><0>",
  };
}

class ConfigRegisters : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(cDb.load(layoutDatabase(kVersion, {{"XT1", 0}}, {registerBlock()}), "XT1"), 0);
  }
  DatabaseDir cDb;
};

TEST_F(ConfigRegisters, ByAddress) {
  EXPECT_EQ(resConfigRegMissing(0x10), 0);
  EXPECT_EQ(resConfigRegMissing(0x11), 1);
  EXPECT_EQ(resConfigRegMask(0x10), 0xF0u);
  EXPECT_EQ(resConfigRegValue(0x10), 0xFFu);
  EXPECT_EQ(resConfigRegSwitchCount(0x20), 2u);
  EXPECT_EQ(resConfigRegMask(0x11), 0u);
  EXPECT_EQ(resConfigRegValue(0x11), 0u);
  EXPECT_EQ(resConfigRegSwitchCount(0x11), 0u);
}

TEST_F(ConfigRegisters, ByPosition) {
  EXPECT_EQ(resConfigRegAddress(0), 0u);
  EXPECT_EQ(resConfigRegAddress(1), 0x10u);
  EXPECT_EQ(resConfigRegAddress(resGetConfigRegCount()), 0x20u);
  EXPECT_EQ(resConfigRegAddress(resGetConfigRegCount() + 1), 0u);
}

TEST_F(ConfigRegisters, SwitchNameByPosition) {
  EXPECT_EQ(resSwitchName(0, 0x10), std::nullopt);
  EXPECT_EQ(resSwitchName(1, 0x10), "OSC");
  EXPECT_EQ(resSwitchName(resConfigRegSwitchCount(0x10), 0x10), "DUP");
  EXPECT_EQ(resSwitchName(resConfigRegSwitchCount(0x10) + 1, 0x10), std::nullopt);
  EXPECT_EQ(resSwitchName(1, 0x30), std::nullopt);
}

TEST_F(ConfigRegisters, SwitchesByName) {
  EXPECT_EQ(resSwitchMissing("OSC"), 0);
  EXPECT_EQ(resSwitchMissing("osc"), 1);
  EXPECT_EQ(resSwitchRegAddress("OSC"), 0x10u);
  EXPECT_EQ(resSwitchMask("OSC"), 3u);
  EXPECT_EQ(resSwitchSettingCount("OSC"), 2u);
  EXPECT_EQ(resSwitchDescription("OSC"), "Oscillator");
  EXPECT_EQ(resSwitchRegAddress("NONE"), 0u);
  EXPECT_EQ(resSwitchMask("NONE"), 0u);
  EXPECT_EQ(resSwitchSettingCount("NONE"), 0u);
  EXPECT_EQ(resSwitchDescription("NONE"), std::nullopt);
}

TEST_F(ConfigRegisters, SharedSwitchNameTakesTheFirstOfTheLastRegister) {
  EXPECT_EQ(resSwitchRegAddress("DUP"), 0x20u);
  EXPECT_EQ(resSwitchMask("DUP"), 0x30u);
  EXPECT_EQ(resSwitchSettingCount("DUP"), 2u);
  EXPECT_EQ(resSwitchDescription("DUP"), "Second dup");
}

TEST_F(ConfigRegisters, SettingsByName) {
  EXPECT_EQ(resSettingMissing("OSC", "HS"), 0);
  EXPECT_EQ(resSettingMissing("OSC", "ON"), 1);
  EXPECT_EQ(resSettingMissing("NONE", "HS"), 1);
  EXPECT_EQ(resSettingValue("OSC", "HS"), 2u);
  EXPECT_EQ(resSettingDescription("OSC", "LP"), "Low power");
  EXPECT_EQ(resSettingValue("OSC", "XX"), 0u);
  EXPECT_EQ(resSettingDescription("OSC", "XX"), std::nullopt);
  // Every switch of the name is looked at; the last matching setting wins.
  EXPECT_EQ(resSettingValue("DUP", "ON"), 0x40u);
  EXPECT_EQ(resSettingDescription("DUP", "ON"), "Third on");
  EXPECT_EQ(resSettingValue("DUP", "OFF"), 0u);
  EXPECT_EQ(resSettingMissing("DUP", "OFF"), 0);
}

TEST_F(ConfigRegisters, SettingNameByPosition) {
  EXPECT_EQ(resSettingName(0, "OSC"), std::nullopt);
  EXPECT_EQ(resSettingName(2, "OSC"), "HS");
  EXPECT_EQ(resSettingName(3, "OSC"), std::nullopt);
  // The first fitting switch within a register, the last register with one.
  EXPECT_EQ(resSettingName(1, "DUP"), "ON");
  EXPECT_EQ(resSettingName(2, "DUP"), "OFF");
  EXPECT_EQ(resSettingName(3, "DUP"), "Y");
  EXPECT_EQ(resSettingName(4, "DUP"), std::nullopt);
}

TEST_F(ConfigRegisters, DescriptionsAreCopies) {
  std::optional<std::string> description = resSwitchDescription("OSC");
  ASSERT_TRUE(description);
  description->assign("changed");
  description.reset();
  EXPECT_EQ(resSwitchDescription("OSC"), "Oscillator");
  std::optional<std::string> setting = resSettingDescription("OSC", "LP");
  ASSERT_TRUE(setting);
  (*setting)[0] = 'X';
  EXPECT_EQ(resSettingDescription("OSC", "LP"), "Low power");
}

TEST_F(ConfigRegisters, ApplyingFollowsTheLookUpsByName) {
  EXPECT_EQ(resApplySetting("OSC", "LP"), 0);
  EXPECT_EQ(resConfigRegValue(0x10), 0xFDu);  // bits 0-1 become 01
  EXPECT_EQ(resConfigRegMask(0x10), 0xF3u);
  // DUP: the register and mask of the second register's first DUP (0x20,
  // mask 30), the value of the last DUP's ON (40).
  EXPECT_EQ(resApplySetting("DUP", "ON"), 0);
  EXPECT_EQ(resConfigRegValue(0x20), 0x40u);
  EXPECT_EQ(resConfigRegMask(0x20), 0x30u);
  EXPECT_EQ(resConfigRegValue(0x10), 0xFDu);
}

TEST_F(ConfigRegisters, UnknownSwitchAndSettingInApply) {
  // An unknown switch has the address 0 and no mask: no register 0 here.
  EXPECT_EQ(resApplySetting("NONE", "ON"), 1);
  // An unknown setting of a known switch clears the switch's bits.
  EXPECT_EQ(resApplySetting("OSC", "XX"), 0);
  EXPECT_EQ(resConfigRegValue(0x10), 0xFCu);
  EXPECT_EQ(resConfigRegMask(0x10), 0xF3u);
}

TEST(ApplySetting, TwoSwitchesOfOneRegisterKeepEachOthersBits) {
  DatabaseDir db;
  std::vector<std::string> block = {
      "<PART_INFO_TYPE><1><XT1><cerdan><0><1><0><1><0><0><0><0><2>",
      "<CONFIGREG_INFO_TYPE><0><0><0><0>",
      "<CONFIGREG_INFO_TYPE><2007><3000><3FFF><2>",
      "<SWITCH_INFO_TYPE><FOSC><Oscillator><3><2>",
      "<SETTING_VALUE_TYPE><LP><LP><0>",
      "<SETTING_VALUE_TYPE><HS><HS><2>",
      "<SWITCH_INFO_TYPE><WDTE><Watchdog><4><2>",
      "<SETTING_VALUE_TYPE><OFF><Off><0>",
      "<SETTING_VALUE_TYPE><ON><On><4>",
  };
  ASSERT_EQ(db.load(layoutDatabase(kVersion, {{"XT1", 0}}, {block}), "XT1"), 0);
  EXPECT_EQ(resApplySetting("FOSC", "HS"), 0);
  EXPECT_EQ(resApplySetting("WDTE", "OFF"), 0);
  EXPECT_EQ(resConfigRegValue(0x2007), 0x3FFAu);  // 0x3FFF with bits 0-2 = 010
  EXPECT_EQ(resConfigRegMask(0x2007), 0x3007u);
  // An unknown switch aims at register 0, which exists: nothing changes.
  EXPECT_EQ(resApplySetting("NONE", "ON"), 0);
  EXPECT_EQ(resConfigRegValue(0), 0u);
  EXPECT_EQ(resConfigRegMask(0), 0u);
}

TEST(DeviceName, HandsOutTheNamedDevice) {
  deviceName = "xt4420";
  EXPECT_EQ(procAssertDevice(), "xt4420");
  deviceName.reset();
}

TEST(DeviceNameDeathTest, NoDeviceNamedIsAnInternalError) {
  deviceName.reset();
  EXPECT_EXIT(procAssertDevice(), testing::ExitedWithCode(3),
              "Assertion failed: deviceName, file .*DeviceDatabase\\.cpp");
}

}  // namespace

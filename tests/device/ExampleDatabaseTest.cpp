// The example device database the build generates into bin/: every part of
// the part list loads from it with the listed values.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "DeviceDatabase.h"

namespace {

// The loader is given a program path and reads the database beside it, so this points into the bin
// directory the build fills.
const std::string kProgram = std::string(VARNEL_BIN_DIR) + "/_varnel";

struct ListedPart {
  std::string indexName, partName, family, core;
  std::uint32_t id, pages, banks, flags;
};

// One part per line as eight words separated by whitespace: index name, part name, family, core,
// hex id, pages, banks and hex flags. Empty lines and lines starting with '#' are skipped.
std::vector<ListedPart> partList() {
  std::istringstream in(
      testsupport::readFile(std::string(VARNEL_BIN_DIR) + "/../data/8bit_device_parts.txt"));
  std::vector<ListedPart> parts;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    ListedPart part;
    std::string id, flags;
    words >> part.indexName >> part.partName >> part.family >> part.core >> id >> part.pages >>
        part.banks >> flags;
    // std::stoul with base 16 turns "4420" into 0x4420. A word that is not hex throws, which fails
    // the test.
    part.id = static_cast<std::uint32_t>(std::stoul(id, nullptr, 16));
    part.flags = static_cast<std::uint32_t>(std::stoul(flags, nullptr, 16));
    parts.push_back(part);
  }
  return parts;
}

// Spells the loaded core the way the part list does, so the two compare as strings. "?" covers any
// value outside the five cases.
const char* coreName(CoreFamily family) {
  switch (family) {
    case VELMO: return "VELMO";
    case QUISP: return "QUISP";
    case TARNO: return "TARNO";
    case BRANT: return "BRANT";
    case WELKO: return "WELKO";
  }
  return "?";
}

TEST(ExampleDatabase, EveryListedPartLoadsWithItsValues) {
  std::vector<ListedPart> parts = partList();
  ASSERT_GE(parts.size(), 20u);
  // The index names must come back in the same order as the lines of the part list.
  std::optional<std::vector<std::string>> names = resListParts(kProgram.c_str());
  ASSERT_TRUE(names);
  ASSERT_EQ(names->size(), parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const ListedPart& part = parts[i];
    EXPECT_EQ((*names)[i], part.indexName);
    // Each part is loaded afresh, and the checks below read only the record of this load.
    ASSERT_EQ(resLoadPart(part.indexName.c_str(), kProgram.c_str()), 0) << part.indexName;
    EXPECT_EQ(resGetPartName(), part.partName);
    EXPECT_EQ(resGetFamilyName(), part.family);
    EXPECT_STREQ(coreName(procFamily()), part.core.c_str());
    EXPECT_EQ(resGetProcId(), part.id);
    EXPECT_EQ(procNumPages(), part.pages);
    EXPECT_EQ(procNumBanks(), part.banks);
    EXPECT_EQ(resGetFlags(), part.flags);
    EXPECT_GE(resGetConfigRegCount(), 1u);
    // The registers actually read must match the count the part line declared.
    EXPECT_EQ(resLoadedPart()->cConfigRegs.size(), resGetConfigRegCount());
  }
  // The version comes from the database's first line and is checked after the last load.
  EXPECT_EQ(resDatabaseVersion(), "01.00");
}

// Collects the (core, count) pairs of the whole list and requires the page and bank counts named
// here for each core, plus at least one BRANT part with flag bit 4 set.
TEST(ExampleDatabase, CoversTheFamiliesPagesAndBanksThePatchersTell) {
  std::set<std::string> cores;
  std::set<std::pair<std::string, std::uint32_t>> pages, banks;
  bool extended = false;
  for (const ListedPart& part : partList()) {
    cores.insert(part.core);
    pages.insert({part.core, part.pages});
    banks.insert({part.core, part.banks});
    if (part.core == "BRANT" && (part.flags & 4)) extended = true;
  }
  EXPECT_EQ(cores, (std::set<std::string>{"BRANT", "QUISP", "TARNO", "VELMO", "WELKO"}));
  for (std::uint32_t n : {1u, 2u, 4u}) {
    EXPECT_TRUE(pages.count({"VELMO", n}) && banks.count({"VELMO", n})) << n;
    EXPECT_TRUE(pages.count({"TARNO", n})) << n;
  }
  for (std::uint32_t n : {2u, 4u, 8u, 16u, 32u}) EXPECT_TRUE(banks.count({"WELKO", n})) << n;
  EXPECT_TRUE(extended);
}

TEST(ExampleDatabase, EveryQuispPartAnswersWhichAddressesAreBanked) {
  int quispParts = 0;
  for (const ListedPart& part : partList()) {
    if (part.core != "QUISP") continue;
    ASSERT_EQ(resLoadPart(part.indexName.c_str(), kProgram.c_str()), 0) << part.indexName;
    ++quispParts;
    // Sampled addresses: 0x20, 0xFF and 0x120 are banked for every QUISP part, while 0x1F, 0x100
    // and 0x11F are not.
    const std::pair<std::uint32_t, bool> cases[] = {
        {0x11F, false}, {0x120, true}, {0x1F, false}, {0x100, false}, {0x20, true}, {0xFF, true}};
    for (const auto& [address, banked] : cases) {
      EXPECT_EQ(procIsBankedAddr(address), banked) << part.indexName << " " << address;
    }
  }
  // Exactly four QUISP parts are listed, so a change to the list must change this count.
  EXPECT_EQ(quispParts, 4);
}

TEST(ExampleDatabase, ProbePartAndGenericCores) {
  ASSERT_EQ(resLoadPart("XT4420", kProgram.c_str()), 0);
  EXPECT_EQ(procFamily(), BRANT);
  EXPECT_EQ(procHasFlag2(), 1);
  // The probe part answers 1 here, while each core name below answers 0.
  EXPECT_EQ(resIsGenericCore(), 1);
  // Lower-case requests, each of which must find its index entry and load the generic part named
  // beside it.
  const std::pair<const char*, const char*> cores[] = {
      {"brant", "XT_B16GEN"}, {"quisp", "XT_Q16GEN"}, {"tarno", "XT_T12GEN"},
      {"velmo", "XT_V14GEN"}, {"dunselk", "XT_W14GEN"},
  };
  for (const auto& [name, partName] : cores) {
    ASSERT_EQ(resLoadPart(name, kProgram.c_str()), 0) << name;
    EXPECT_EQ(resIsGenericCore(), 0) << name;
    EXPECT_EQ(resGetPartName(), partName);
  }
}

// Descriptions in the generated database that hold a lone '>' or '<' keep it, and the value field
// after them is still read.
TEST(ExampleDatabase, StrayBracketsInSettingDescriptions) {
  ASSERT_EQ(resLoadPart("XT4420", kProgram.c_str()), 0);
  EXPECT_EQ(resSettingDescription("LVP", "ON"), "Allowed when Vdd > 4.5 V");
  EXPECT_EQ(resSettingValue("LVP", "ON"), 4u);
  EXPECT_EQ(resSettingDescription("BORV", "27"), "Reset when Vdd < 2.7 V");
  EXPECT_EQ(resSettingValue("BORV", "27"), 8u);
  // resSwitchName counts switches from 1, so DEBUG is the third switch of register 0x300006.
  EXPECT_EQ(resSwitchRegAddress("DEBUG"), 0x300006u);
  EXPECT_EQ(resSwitchName(3, 0x300006), "DEBUG");
}

}  // namespace

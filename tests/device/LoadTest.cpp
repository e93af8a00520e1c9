// Loading a part: the record it fills and the codes of the loader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DatabaseFiles.h"
#include "DeviceDatabase.h"

namespace {

using restest::DatabaseDir;
using restest::layoutDatabase;
using restest::probeBlock;

// The five characters of this version field are what resDatabaseVersion returns after a load.
const std::string kVersion = "<RES_FILE_VERSION_INFO_TYPE><12.34>";

// The probe fields after the family, 4 1 6 10 8 9 A B 1, land in flags, pages, info6, banks,
// info8, info9, info10, info11 and the register count, in that order. Each is read as hex, so "10"
// gives 0x10 banks.
TEST(LoadPart, FillsTheRecordFromThePartBlock) {
  DatabaseDir db;
  // The request is lower case, yet resGetRequestedName reports XT4420, so the name is upper-cased
  // before it is matched and stored.
  ASSERT_EQ(db.load(layoutDatabase(kVersion, {{"XT4420", 0}}, {probeBlock()}), "xt4420"), 0);
  EXPECT_EQ(resGetProcId(), 0x4420u);
  EXPECT_EQ(resGetRequestedName(), "XT4420");
  EXPECT_EQ(resGetPartName(), "XT4420");
  EXPECT_EQ(resGetFamilyName(), "fimbra");
  EXPECT_EQ(resGetFlags(), 4u);
  EXPECT_EQ(resGetPageCount(), 1u);
  EXPECT_EQ(resGetInfo6(), 6u);
  EXPECT_EQ(resGetBankCount(), 0x10u);
  EXPECT_EQ(resGetInfo8(), 8u);
  EXPECT_EQ(resGetInfo9(), 9u);
  EXPECT_EQ(resGetInfo10(), 0xAu);
  EXPECT_EQ(resLoadedPart()->cInfo11, 0xBu);
  EXPECT_EQ(resGetConfigRegCount(), 1u);
  EXPECT_EQ(resDatabaseVersion(), "12.34");

  const PartInfo& part = *resLoadedPart();
  ASSERT_EQ(part.cConfigRegs.size(), 1u);
  const ConfigRegInfo& reg = part.cConfigRegs[0];
  EXPECT_EQ(reg.cAddress, 0x300001u);
  EXPECT_EQ(reg.cMask, 0x27u);
  EXPECT_EQ(reg.cValue, 7u);
  ASSERT_EQ(reg.cSwitches.size(), 1u);
  const SwitchInfo& sw = reg.cSwitches[0];
  EXPECT_EQ(sw.cName, "OSC");
  EXPECT_EQ(sw.cDescription, "Oscillator selection");
  EXPECT_EQ(sw.cMask, 7u);
  ASSERT_EQ(sw.cSettings.size(), 2u);
  EXPECT_EQ(sw.cSettings[0].cName, "LP");
  EXPECT_EQ(sw.cSettings[0].cDescription, "Low-power crystal");
  EXPECT_EQ(sw.cSettings[0].cValue, 0u);
  // A single ">" stays in the description and the value is still read.
  EXPECT_EQ(sw.cSettings[1].cName, "HS");
  EXPECT_EQ(sw.cSettings[1].cDescription, "Vdd > 4.5 V");
  EXPECT_EQ(sw.cSettings[1].cValue, 2u);
}

// A lone '<', a balanced "<nested>" pair and a description that is only '>' are each kept whole.
// The value field after each is still read as hex.
TEST(LoadPart, StrayBracketsOfEitherKindInSettingDescriptions) {
  DatabaseDir db;
  std::vector<std::string> block = {
      "<PART_INFO_TYPE><1><XT1><tarno><0><1><0><1><0><0><0><0><1>",
      "<CONFIGREG_INFO_TYPE><FFF><FFF><FFF><1>",
      "<SWITCH_INFO_TYPE><BORV><Brown-out><C><3>",
      "<SETTING_VALUE_TYPE><45><Reset when Vdd < 4.5 V><0>",
      "<SETTING_VALUE_TYPE><42><a <nested> text><4>",
      "<SETTING_VALUE_TYPE><27><>><0x8>",
  };
  ASSERT_EQ(db.load(layoutDatabase(kVersion, {{"XT1", 0}}, {block}), "XT1"), 0);
  const std::vector<SettingValue>& settings =
      resLoadedPart()->cConfigRegs.at(0).cSwitches.at(0).cSettings;
  ASSERT_EQ(settings.size(), 3u);
  EXPECT_EQ(settings[0].cDescription, "Reset when Vdd < 4.5 V");
  EXPECT_EQ(settings[0].cValue, 0u);
  EXPECT_EQ(settings[1].cDescription, "a <nested> text");
  EXPECT_EQ(settings[1].cValue, 4u);
  // A lone ">" as the description; a 0x prefix is accepted.
  EXPECT_EQ(settings[2].cDescription, ">");
  EXPECT_EQ(settings[2].cValue, 8u);
}

// The same database is built with "\n" and with "\r\n". layoutDatabase counts lineEnd in every
// offset, so both index lines point at their block. withLf is a copy taken before the second load,
// so the comparison does not rest on the first record outlasting it.
TEST(LoadPart, CarriageReturnLineEndsReadLikeLineFeeds) {
  DatabaseDir lf, crlf;
  ASSERT_EQ(lf.load(layoutDatabase(kVersion, {{"XT4420", 0}}, {probeBlock()}, "\n"), "XT4420"), 0);
  PartInfo withLf = *resLoadedPart();
  ASSERT_EQ(crlf.load(layoutDatabase(kVersion, {{"XT4420", 0}}, {probeBlock()}, "\r\n"), "XT4420"),
            0);
  const PartInfo& withCrlf = *resLoadedPart();
  EXPECT_EQ(withCrlf.cProcId, withLf.cProcId);
  EXPECT_EQ(withCrlf.cFamilyName, withLf.cFamilyName);
  EXPECT_EQ(withCrlf.cConfigRegCount, withLf.cConfigRegCount);
  const SwitchInfo& a = withLf.cConfigRegs.at(0).cSwitches.at(0);
  const SwitchInfo& b = withCrlf.cConfigRegs.at(0).cSwitches.at(0);
  EXPECT_EQ(b.cDescription, a.cDescription);
  ASSERT_EQ(b.cSettings.size(), a.cSettings.size());
  for (std::size_t i = 0; i < a.cSettings.size(); ++i) {
    EXPECT_EQ(b.cSettings[i].cName, a.cSettings[i].cName);
    EXPECT_EQ(b.cSettings[i].cDescription, a.cSettings[i].cDescription);
    EXPECT_EQ(b.cSettings[i].cValue, a.cSettings[i].cValue);
  }
  EXPECT_EQ(resDatabaseVersion(), "12.34");
}

// The request is upper-cased and then matched against index names as written. "xT4420" therefore
// finds XT4420, while the lower-case entry xt9 is found neither by "xt9" nor by "XT9", and both
// give 14.
TEST(LoadPart, UpperCaseRequestFindsUpperCaseIndexOnly) {
  DatabaseDir db;
  std::string contents = layoutDatabase(
      kVersion, {{"XT4420", 0}, {"xt9", 1}}, {probeBlock(), probeBlock("xt9")});
  EXPECT_EQ(db.load(contents, "xT4420"), 0);
  EXPECT_EQ(db.load(contents, "xt9"), 14);
  EXPECT_EQ(db.load(contents, "XT9"), 14);
}

// Two index names point at one block. The requested name is recorded upper-cased as TARNO, while
// the part name comes from the block's own line.
TEST(LoadPart, IndexEntriesMayShareABlock) {
  DatabaseDir db;
  std::string contents =
      layoutDatabase(kVersion, {{"TARNO", 0}, {"XT4420", 0}}, {probeBlock("XT_T12GEN")});
  ASSERT_EQ(db.load(contents, "tarno"), 0);
  EXPECT_EQ(resGetRequestedName(), "TARNO");
  EXPECT_EQ(resGetPartName(), "XT_T12GEN");
}

// Lines the loader must not reach follow each block: a junk part line, a line with a NUL and a
// 0xFF byte, and an extra register line. Each part declares one register, and exactly one is read,
// so nothing past that count shows up in either record.
TEST(LoadPart, NothingAfterThePartsBlockIsRead) {
  DatabaseDir db;
  std::vector<std::string> first = probeBlock("XT1");
  first.push_back("<PART_INFO_TYPE><junk>");
  first.push_back(std::string("\0\xff<<<>", 6));
  std::vector<std::string> second = probeBlock("XT2");
  second.push_back("<CONFIGREG_INFO_TYPE><1><2><3><4><5><6>");
  std::string contents = layoutDatabase(kVersion, {{"XT1", 0}, {"XT2", 1}}, {first, second});
  ASSERT_EQ(db.load(contents, "XT1"), 0);
  EXPECT_EQ(resGetPartName(), "XT1");
  EXPECT_EQ(resLoadedPart()->cConfigRegs.size(), 1u);
  ASSERT_EQ(db.load(contents, "XT2"), 0);
  EXPECT_EQ(resGetPartName(), "XT2");
  EXPECT_EQ(resLoadedPart()->cConfigRegs.size(), 1u);
}

// Code 14 means the part is not in the index. The version line is read before that lookup, so the
// version still changes from 03.07 to 12.34.
TEST(LoadPart, VersionIsReplacedEvenWhenThePartIsMissing) {
  DatabaseDir db;
  ASSERT_EQ(db.load(layoutDatabase("<RES_FILE_VERSION_INFO_TYPE><03.07>", {{"XT4420", 0}},
                                   {probeBlock()}),
                    "XT4420"),
            0);
  ASSERT_EQ(resDatabaseVersion(), "03.07");
  EXPECT_EQ(db.load(layoutDatabase(kVersion, {{"XT4420", 0}}, {probeBlock()}), "XT1"), 14);
  EXPECT_EQ(resDatabaseVersion(), "12.34");
}

// Only five characters of the version field are kept, so 123.456 becomes 123.4. With no index line
// after it the load ends with 13.
TEST(LoadPart, LongVersionIsCutToItsFiveCharacters) {
  DatabaseDir db;
  EXPECT_EQ(db.load("<RES_FILE_VERSION_INFO_TYPE><123.456><x>\n", "XT1"), 13);
  EXPECT_EQ(resDatabaseVersion(), "123.4");
}

// Each case first loads XT4420 to have a record, then rewrites the file with one fault the loader
// meets before the part block. Codes 10 to 15, including an offset of FFFFFFFF, leave that earlier
// record in place.
TEST(LoadPart, FailedCodesBeforeTheBlockKeepThePreviousRecord) {
  const std::string loaded = layoutDatabase(kVersion, {{"XT4420", 0}}, {probeBlock()});
  const struct {
    std::string contents;
    const char* name;
    int code;
  } cases[] = {
      {loaded, nullptr, 10},
      {"<PARTS_INDEX_TYPE><XT1><0>\n", "XT1", 11},
      {"<RES_FILE_VERSION_INFO_TYPE>\n", "XT1", 12},
      {kVersion + "\n", "XT1", 13},
      {loaded, "XT1", 14},
      {kVersion + "\n<PARTS_INDEX_TYPE><XT1><FFFF>\n", "XT1", 15},
      {kVersion + "\n<PARTS_INDEX_TYPE><XT1><FFFFFFFF>\n", "XT1", 15},
  };
  for (const auto& c : cases) {
    // A fresh directory per case keeps a file from an earlier case out of the answer.
    DatabaseDir db;
    ASSERT_EQ(db.load(loaded, "XT4420"), 0);
    // This uses write and not load, so the record from the load just above stays current while the
    // faulty file is tried.
    db.write(c.contents);
    EXPECT_EQ(resLoadPart(c.name, db.programPath().c_str()), c.code);
    ASSERT_NE(resLoadedPart(), nullptr) << c.code;
    EXPECT_EQ(resGetPartName(), "XT4420") << c.code;
    EXPECT_EQ(resGetConfigRegCount(), 1u) << c.code;
  }
}

// From code 16 on, the earlier record is already replaced. A block of another kind leaves an empty
// record, and a part line without its register line leaves the fields read up to that point.
TEST(LoadPart, FailureInTheBlockLeavesTheNewRecordAsFarAsItGot) {
  DatabaseDir db;
  ASSERT_EQ(db.load(layoutDatabase(kVersion, {{"XT4420", 0}}, {probeBlock()}), "XT4420"), 0);
  // A block of another kind: the new record is empty.
  EXPECT_EQ(db.load(layoutDatabase(kVersion, {{"XT1", 0}}, {{"<CONFIGREG_INFO_TYPE><1>"}}), "XT1"),
            16);
  // Both names read empty, not the XT4420 of the first load.
  EXPECT_EQ(resGetPartName(), "");
  EXPECT_EQ(resGetRequestedName(), "");
  // The part line is read, its register is missing.
  EXPECT_EQ(db.load(layoutDatabase(kVersion, {{"XT1", 0}},
                                   {{"<PART_INFO_TYPE><77><XT1><tarno><0><2><0><2><0><0><0><0><1>"}}),
                    "xt1"),
            18);
  EXPECT_EQ(resGetProcId(), 0x77u);
  EXPECT_EQ(resGetRequestedName(), "XT1");
  EXPECT_EQ(resGetPageCount(), 2u);
  // The part line's last field declared one register, and that count is kept although no register
  // line followed. Asking for register 1 then gives 0.
  EXPECT_EQ(resGetConfigRegCount(), 1u);
  EXPECT_EQ(resConfigRegAddress(1), 0u);
}

TEST(LoadPart, FreePartReleasesTheRecord) {
  DatabaseDir db;
  ASSERT_EQ(db.load(layoutDatabase(kVersion, {{"XT4420", 0}}, {probeBlock()}), "XT4420"), 0);
  resFreePart();
  // After resFreePart no record is loaded, and the pointer reads null.
  EXPECT_EQ(resLoadedPart(), nullptr);
}

// The codes of the loader, each from a database that shows the one fault.
struct CodeCase {
  const char* what;
  std::string contents;
  const char* name;
  int code;
};

// Places one block under a single index entry, which points at block 0.
std::string withBlock(std::vector<std::string> block, const char* name = "XT4420") {
  return layoutDatabase(kVersion, {{name, 0}}, {std::move(block)});
}

// The cases run in the order the loader checks things: 11 to 13 for the first two lines, 14 for
// the index lookup, 15 for an offset beyond the file, 16 for the start of the block, 17 for the
// part line, 18 to 20 for registers, 21 to 23 for switches and 24 to 26 for settings.
std::vector<CodeCase> codeCases() {
  // Eleven fields follow the kind. Appending the register count gives the twelve of a full part
  // line, while appending two fields gives the thirteen that code 17 refuses.
  const std::string part = "<PART_INFO_TYPE><4420><XT4420><fimbra><0><1><0><10><0><0><0><0>";
  // Worked offsets: kVersion plus "\n" is 36 characters and "<PARTS_INDEX_TYPE><XT4420><43>\n" is
  // 31, so the file is 67 = 0x43 long. Offset 0x43 is therefore the very end (15), and 0x26 = 38
  // falls inside the index line, which starts at 36 (16).
  return {
      {"valid", withBlock(probeBlock()), "XT4420", 0},
      {"empty file", "", "XT4420", 11},
      {"first line without fields", "version 1\n<PARTS_INDEX_TYPE><XT4420><0>\n", "XT4420", 11},
      {"first line of another kind", "<PARTS_INDEX_TYPE><XT4420><0>\n", "XT4420", 11},
      {"first line kind in lower case", "<res_file_version_info_type><1.0>\n", "XT4420", 11},
      {"first two lines reordered",
       "<PARTS_INDEX_TYPE><XT4420><0>\n<RES_FILE_VERSION_INFO_TYPE><01.00>\n", "XT4420", 11},
      {"version field missing", "<RES_FILE_VERSION_INFO_TYPE>\n", "XT4420", 12},
      {"version field unclosed", "<RES_FILE_VERSION_INFO_TYPE><01.00\n", "XT4420", 12},
      {"no second line", kVersion + "\n", "XT4420", 13},
      {"second line of another kind", kVersion + "\n<PART_INFO_TYPE><1>\n", "XT4420", 13},
      {"second line without fields", kVersion + "\n\n<PARTS_INDEX_TYPE><XT4420><0>\n", "XT4420",
       13},
      {"part not in the index", withBlock(probeBlock()), "XT1", 14},
      {"index line last in the file",
       kVersion + "\n<PARTS_INDEX_TYPE><XT1><0>\n<PARTS_INDEX_TYPE><XT2><0>", "XT3", 14},
      {"index ends at a line without fields",
       kVersion + "\n<PARTS_INDEX_TYPE><XT1><0>\n\n<PARTS_INDEX_TYPE><XT4420><0>\n", "XT4420",
       14},
      {"index line without a name", kVersion + "\n<PARTS_INDEX_TYPE>\n", "XT4420", 14},
      {"offset past the end", kVersion + "\n<PARTS_INDEX_TYPE><XT4420><FFFF>\n", "XT4420", 15},
      {"offset at the very end", kVersion + "\n<PARTS_INDEX_TYPE><XT4420><43>\n", "XT4420", 15},
      {"largest offset", kVersion + "\n<PARTS_INDEX_TYPE><XT4420><FFFFFFFFFF>\n", "XT4420", 15},
      {"offset into the middle of a line",
       kVersion + "\n<PARTS_INDEX_TYPE><XT4420><26>\n", "XT4420", 16},
      {"offset 0 is the version line", kVersion + "\n<PARTS_INDEX_TYPE><XT4420><0>\n", "XT4420",
       16},
      {"offset field missing", kVersion + "\n<PARTS_INDEX_TYPE><XT4420>\n", "XT4420", 16},
      {"block of another kind", withBlock({"<CONFIGREG_INFO_TYPE><1><2><3><0>"}), "XT4420", 16},
      {"13 fields after the kind", withBlock({part + "<0><0>"}), "XT4420", 17},
      {"register line missing", withBlock({part + "<1>"}), "XT4420", 18},
      {"more registers than lines",
       withBlock({part + "<5>", "<CONFIGREG_INFO_TYPE><1><2><3><0>"}), "XT4420", 18},
      {"register line of another kind",
       withBlock({part + "<1>", "<SWITCH_INFO_TYPE><A><B><1><0>"}), "XT4420", 19},
      {"register line without fields", withBlock({part + "<1>", "CONFIGREG_INFO_TYPE"}),
       "XT4420", 19},
      {"register line with 5 fields",
       withBlock({part + "<1>", "<CONFIGREG_INFO_TYPE><1><2><3><0><9>"}), "XT4420", 20},
      {"switch line missing", withBlock({part + "<1>", "<CONFIGREG_INFO_TYPE><1><2><3><1>"}),
       "XT4420", 21},
      {"switch line of another kind",
       withBlock({part + "<1>", "<CONFIGREG_INFO_TYPE><1><2><3><1>",
                  "<SETTING_VALUE_TYPE><A><B><1>"}),
       "XT4420", 22},
      {"switch line with 5 fields",
       withBlock({part + "<1>", "<CONFIGREG_INFO_TYPE><1><2><3><1>",
                  "<SWITCH_INFO_TYPE><A><B><1><0><9>"}),
       "XT4420", 23},
      {"setting line missing",
       withBlock({part + "<1>", "<CONFIGREG_INFO_TYPE><1><2><3><1>",
                  "<SWITCH_INFO_TYPE><A><B><1><9>", "<SETTING_VALUE_TYPE><ON><On><1>"}),
       "XT4420", 24},
      {"setting line of another kind",
       withBlock({part + "<1>", "<CONFIGREG_INFO_TYPE><1><2><3><1>",
                  "<SWITCH_INFO_TYPE><A><B><1><1>", "<SWITCH_INFO_TYPE><A><B><1><1>"}),
       "XT4420", 25},
      {"setting line with 4 fields",
       withBlock({part + "<1>", "<CONFIGREG_INFO_TYPE><1><2><3><1>",
                  "<SWITCH_INFO_TYPE><A><B><1><1>", "<SETTING_VALUE_TYPE><ON><On><1><9>"}),
       "XT4420", 26},
      {"unbalanced setting line: its fields are not counted",
       withBlock({part + "<1>", "<CONFIGREG_INFO_TYPE><1><2><3><1>",
                  "<SWITCH_INFO_TYPE><A><B><1><1>", "<SETTING_VALUE_TYPE><ON><a > b><1><9>"}),
       "XT4420", 0},
      {"fewer fields than listed load what is there",
       withBlock({"<PART_INFO_TYPE><4420><XT4420><fimbra>"}), "XT4420", 0},
      {"a part without its family", withBlock({"<PART_INFO_TYPE><4420>"}), "XT4420", 17},
      {"a family none of the five", withBlock({"<PART_INFO_TYPE><4420><XT4420><fimbro><0>"}),
       "XT4420", 17},
      {"a family in another case", withBlock({"<PART_INFO_TYPE><4420><XT4420><Fimbra><0>"}),
       "XT4420", 17},
  };
}

// Each case gets its own directory, so no database carries over from the case before it.
TEST(LoadPart, CodeOfEveryFault) {
  for (const CodeCase& c : codeCases()) {
    DatabaseDir db;
    testing::internal::CaptureStdout();
    // The load runs between capture and read-back, so anything it prints to standard output would
    // show up in the check below.
    const int code = db.load(c.contents, c.name);
    // The loader reports by its code only; the caller decides what to print.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
    EXPECT_EQ(code, c.code) << c.what;
  }
}

TEST(LoadPart, NullNameIsCheckedBeforeTheFileIsOpened) {
  // No database exists there, and the name is checked first.
  EXPECT_EQ(resLoadPart(nullptr, "/nonexistent-directory/_varnel"), 10);
}

}  // namespace

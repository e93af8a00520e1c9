// The field reader, the bracket balance and the description of setting lines
// with stray brackets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceDatabase.h"

namespace {

std::vector<std::string> allFields(const std::string& line) {
  std::vector<std::string> fields;
  for (const char* field = resNextField(line.c_str()); field; field = resNextField(nullptr)) {
    fields.push_back(field);
  }
  return fields;
}

struct FieldCase {
  std::string line;
  std::vector<std::string> fields;
};

class FieldReaderTest : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldReaderTest, ReadsTheFieldsOfOneLine) {
  EXPECT_EQ(allFields(GetParam().line), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FieldReaderTest,
    testing::Values(
        // Brackets nest inside a field.
        FieldCase{"<a<b>c><d>", {"a<b>c", "d"}},
        FieldCase{"<PART_INFO_TYPE><4420><XT4420>\n", {"PART_INFO_TYPE", "4420", "XT4420"}},
        // A carriage return before the line feed stands outside any field.
        FieldCase{"<a><b>\r\n", {"a", "b"}},
        // The field list ends at the first character outside a field that is not "<".
        FieldCase{"<a> <b>", {"a"}},
        FieldCase{"<a>x<b>", {"a"}},
        FieldCase{"<a>\n<b>", {"a"}},
        FieldCase{"no fields <a>", {}},
        FieldCase{"", {}},
        FieldCase{"<>", {""}},
        // An unclosed field is no field.
        FieldCase{"<a><b", {"a"}},
        FieldCase{"<a<b>", {}},
        // A ">" outside a field: the reader never finds the field's end.
        FieldCase{"<a>><b>", {"a"}},
        FieldCase{">", {}},
        FieldCase{std::string(300, 'x').insert(0, "<") + ">", {std::string(300, 'x')}}));

TEST(FieldReader, NullArgumentContinuesTheLineGivenLast) {
  std::string line = "<one><two>";
  EXPECT_STREQ(resNextField(line.c_str()), "one");
  EXPECT_STREQ(resNextField(nullptr), "two");
  EXPECT_EQ(resNextField(nullptr), nullptr);
  // Asking again after the end stays at the end.
  EXPECT_EQ(resNextField(nullptr), nullptr);
}

struct BalanceCase {
  std::string line;
  int balance;
};

class BracketBalanceTest : public testing::TestWithParam<BalanceCase> {};

TEST_P(BracketBalanceTest, CountsUpToTheLineFeed) {
  EXPECT_EQ(resBracketBalance(GetParam().line), GetParam().balance);
}

INSTANTIATE_TEST_SUITE_P(Lines, BracketBalanceTest,
                         testing::Values(BalanceCase{"<a><b>", 0}, BalanceCase{"<a><b > c><1>", -1},
                                         BalanceCase{"<a><b < c><1>", 1},
                                         BalanceCase{"<a>\n<<<", 0}, BalanceCase{"", 0},
                                         BalanceCase{"<<<", 3}));

struct BracketDescriptionCase {
  std::string line;
  std::string description;
};

class FieldWithBracketsTest : public testing::TestWithParam<BracketDescriptionCase> {};

TEST_P(FieldWithBracketsTest, FindsTheDescriptionByCountingBrackets) {
  EXPECT_EQ(resFieldWithBrackets(GetParam().line), GetParam().description);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FieldWithBracketsTest,
    testing::Values(
        BracketDescriptionCase{"<SETTING_VALUE_TYPE><ON><Vdd > 4.5 V><1>", "Vdd > 4.5 V"},
        BracketDescriptionCase{"<SETTING_VALUE_TYPE><ON><Vdd > 4.5 V><1>\r\n", "Vdd > 4.5 V"},
        BracketDescriptionCase{"<SETTING_VALUE_TYPE><ON><a < b><1>\n", "a < b"},
        BracketDescriptionCase{"<SETTING_VALUE_TYPE><ON><>><1>", ">"},
        // Too few brackets to hold a description: empty, never out of bounds.
        BracketDescriptionCase{"<SETTING_VALUE_TYPE><ON>>", ""},
        BracketDescriptionCase{"<SETTING_VALUE_TYPE>>", ""},
        BracketDescriptionCase{">", ""}, BracketDescriptionCase{"", ""}));

}  // namespace

// The listing's line of one member: the name left-aligned in 25 columns,
// the size in 6, every size a member image can have shown as it is.
#include <gtest/gtest.h>

#include "Archiver.h"

namespace {

struct LineCase {
  std::string name;
  std::uint32_t size;
  std::string line;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name << " " << c.size; }

class TobarListingLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(TobarListingLine, ShowsNameSizeAndDate) {
  EXPECT_EQ(listingLine(GetParam().name, GetParam().size, "Sun Sep  9 01:46:40 2001"),
            GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TobarListingLine,
    ::testing::Values(
        LineCase{"a.o", 104, "Member: 'a.o'                      Size: 104    Date: Sun Sep  9 01:46:40 2001 \n"},
        LineCase{"a_very_long_member_name.o", 0,
                 "Member: 'a_very_long_member_name.o'  Size: 0      Date: Sun Sep  9 01:46:40 2001 \n"},
        LineCase{"a.o", 0x7FFFFFFF,
                 "Member: 'a.o'                      Size: 2147483647 Date: Sun Sep  9 01:46:40 2001 \n"},
        LineCase{"a.o", 0x80000000,
                 "Member: 'a.o'                      Size: 2147483648 Date: Sun Sep  9 01:46:40 2001 \n"},
        LineCase{"a.o", 0xFFFFFFFF,
                 "Member: 'a.o'                      Size: 4294967295 Date: Sun Sep  9 01:46:40 2001 \n"}));

}  // namespace

// The image builder on objects read in directly: the output base name the
// writer uses, which the end-to-end runs only show through the files that
// appear.
#include <gtest/gtest.h>

#include "CoffFile.h"
#include "Hex.h"
#include "PaludeFixtures.h"

namespace {

using namespace palude_test;

// Pairs the name set on the object with the base name the builder should derive from it.
struct BaseNameCase {
  std::string objectName;
  std::string baseName;
};

// Names each case after its object name, so gtest reports a failure by the input that caused it.
void PrintTo(const BaseNameCase& c, std::ostream* out) { *out << c.objectName; }

class HexImageBaseName : public ::testing::TestWithParam<BaseNameCase> {};

TEST_P(HexImageBaseName, IsTheObjectNameWithoutExtension) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("app.out"), twoByteObject());
  std::unique_ptr<Coff> coff = Coff::make(dir.file("app.out"));
  ASSERT_TRUE(coff);
  // The file is always read from app.out and only the stored name is replaced afterwards, so the
  // base name comes from cName alone.
  coff->cName = GetParam().objectName;
  Hex hex;
  std::string error;
  ASSERT_TRUE(hex.build(*coff, {}, error)) << error;
  EXPECT_EQ(hex.cFileBaseName, GetParam().baseName);
  ASSERT_EQ(hex.cRanges.size(), 1u);
}

// The last extension is dropped ("my.app.out" gives "my.app"), a name without one is kept, and
// backslashes become slashes, while a dot in a directory part ("work.d\\app") is left alone.
INSTANTIATE_TEST_SUITE_P(Cases, HexImageBaseName,
                         ::testing::Values(BaseNameCase{"app.out", "app"},
                                           BaseNameCase{"work\\app.out", "work/app"},
                                           BaseNameCase{"work/sub/app.out", "work/sub/app"},
                                           BaseNameCase{"my.app.out", "my.app"},
                                           BaseNameCase{"app", "app"},
                                           BaseNameCase{"work.d\\app", "work.d/app"}));

}  // namespace

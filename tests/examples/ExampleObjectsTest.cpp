// The sources and objects of the bundled example are made from the
// descriptions in examples/ExampleObjects.cpp; this test keeps the committed
// files equal to what those describe. Run with VARNEL_WRITE_EXAMPLES=1 to
// write them anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ExampleObjects.h"
#include "TestSupport.h"

namespace {

TEST(ExampleFiles, CommittedFilesMatchTheirDescriptions) {
  const bool rewrite = std::getenv("VARNEL_WRITE_EXAMPLES") != nullptr;
  for (const examples::ExampleFile& file : examples::exampleFiles()) {
    const std::string path = std::string(VARNEL_SOURCE_DIR) + "/examples/" + file.name;
    if (rewrite) testsupport::writeFile(path, file.bytes);
    EXPECT_EQ(testsupport::readFile(path), file.bytes)
        << file.name << " differs from its description";
  }
}

}  // namespace

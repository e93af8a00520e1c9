// The call placement check of the TARNO core: a CALL target must lie in the
// lower half of a 0x200-word page. The inputs are read as the link reads
// them; their symbols are absolute, so their values are final.
#include <gtest/gtest.h>

#include "DeviceDatabase.h"
#include "Linker.h"
#include "ObjectBuilder.h"
#include "PatchBench.h"
#include "TestSupport.h"

namespace {

using testsupport::ObjectBuilder;

struct Call {
  std::uint16_t type;
  std::uint32_t target;
  std::int16_t addend = 0;
};

// One object for the part with one call per symbol, in a section ".code".
std::string objectWithCalls(std::uint32_t procId, const std::vector<Call>& calls) {
  ObjectBuilder obj;
  obj.fileHeader().optionalHeader(0x5678, 44200, procId, 12, 8);
  auto& code = obj.section(".code", 0x20);
  std::vector<std::uint8_t> bytes(2 * calls.size(), 0);
  code.data(bytes);
  for (std::size_t k = 0; k < calls.size(); ++k) {
    const std::string name = "target" + std::to_string(k);
    obj.symbol(name, calls[k].target, -1, 0, 2);
    code.reloc(static_cast<std::uint32_t>(2 * k), obj.indexOf(name), calls[k].addend,
               calls[k].type);
  }
  return obj.bytes();
}

// Reads the object and checks the processor as the link does, then runs
// the placement check.
bool verify(const std::string& part, std::uint32_t procId, const std::vector<Call>& calls,
            std::string& error, std::string& path) {
  static testsupport::TempDir dir;
  path = dir.file(part + "-" + std::to_string(calls.size()) + "-" +
                  std::to_string(calls.front().target) + ".o");
  testsupport::writeFile(path, objectWithCalls(procId, calls));
  EXPECT_TRUE(patchtest::loadPart(part));
  Linker linker;
  EXPECT_TRUE(linker.addObjectFile(path, error));
  EXPECT_TRUE(linker.readObjectFiles(error)) << error;
  EXPECT_TRUE(linker.checkProcessor(error)) << error;
  return linker.verifyRelocations(error);
}

std::string misplaced(const std::string& path, const std::string& symbol) {
  return "file '" + path + "', section '.code', performs a call to \n symbol '" + symbol +
         "' which is not in the lower half of a page.";
}

TEST(CallPlacement, TargetsInTheLowerHalfOfAPagePass) {
  const struct {
    std::uint32_t target;
    std::int16_t addend;
    bool passes;
  } cases[] = {
      {0x000, 0, true},  {0x0FF, 0, true},  {0x2FF, 0, true},  {0x100, 0, false},
      {0x1FF, 0, false}, {0x300, 0, false}, {0x0FE, 2, false}, {0x102, -3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    std::string error, path;
    EXPECT_EQ(verify("XT3220", 0x3220, {{1, c.target, c.addend}}, error, path), c.passes);
    EXPECT_EQ(error, c.passes ? "" : misplaced(path, "target0"));
  }
}

TEST(CallPlacement, OnlyCallsAreChecked) {
  std::string error, path;
  EXPECT_TRUE(verify("XT3220", 0x3220, {{2, 0x100}, {4, 0x1FF}, {7, 0x300}}, error, path));
  EXPECT_EQ(error, "");
}

TEST(CallPlacement, TheFirstMisplacedCallIsReported) {
  std::string error, path;
  EXPECT_FALSE(verify("XT3220", 0x3220, {{1, 0x010}, {1, 0x180}, {1, 0x380}}, error, path));
  EXPECT_EQ(error, misplaced(path, "target1"));
}

TEST(CallPlacement, OtherFamiliesPassWhateverTheyCall) {
  const struct {
    const char* part;
    std::uint32_t procId;
  } parts[] = {{"XT1440", 0x1440}, {"XT2440", 0x2440}, {"XT4420", 0x4420}, {"XT5440", 0x5440}};
  for (const auto& p : parts) {
    SCOPED_TRACE(p.part);
    std::string error, path;
    EXPECT_TRUE(verify(p.part, p.procId, {{1, 0x100}}, error, path));
    EXPECT_EQ(error, "");
  }
}

}  // namespace

/*
 * Writes each case's files into a fresh temporary directory, runs the built linker there with the
 * case's arguments, and returns the directory together with what the run printed, so a test can
 * read what the link left behind. expectLink puts the exact output, status and empty error checks
 * on top of runLink, and caseName turns titles into test names for the parameterised suites.
 */
#include "LinkCase.h"

#include "TestSupport.h"

#include <filesystem>

namespace linktest {

ObjectBuilder object(std::uint32_t procType, std::uint16_t flags) {
  return testsupport::linkObject(procType, flags);
}

ObjectBuilder sectionObject(const std::string& section, std::uint32_t flags, std::uint32_t size,
                            std::uint32_t address) {
  ObjectBuilder obj = object();
  auto& scn = obj.section(section, flags, address);
  // Uninitialized data gets only a size and no raw bytes; every other kind gets `size` zero bytes
  // as its data.
  if ((flags & kUData) != 0) {
    scn.size(size);
  } else {
    scn.data(std::string(size, '\0'));
  }
  return obj;
}

const char* const kVelmoScript =
    "CODEPAGE   NAME=vectors START=0x0   END=0x4    PROTECTED\n"
    "CODEPAGE   NAME=page0   START=0x5   END=0x7FF\n"
    "DATABANK   NAME=gpr0    START=0x20  END=0x6F\n"
    "DATABANK   NAME=gpr1    START=0xA0  END=0xEF\n"
    "SHAREBANK  NAME=shr     START=0x70  END=0x7F\n";

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.title; }

LinkRun runLink(const std::vector<InputFile>& files, const std::vector<std::string>& arguments) {
  // The directory is owned by the returned LinkRun, so the files a link wrote stay readable until
  // the run is destroyed.
  LinkRun run{std::make_unique<TempDir>(), {}};
  for (const InputFile& file : files) {
    const std::string path = run.file(file.name);
    // A name with directories, such as "objs/a.o", needs them made before the write.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testsupport::writeFile(path, file.bytes);
  }
  run.result = testsupport::runProgram(testsupport::programPath("_varnel"), arguments,
                                       run.dir->path());
  return run;
}

LinkRun runLink(const LinkCase& c) { return runLink(c.files, c.arguments); }

LinkRun expectLink(const LinkCase& c) {
  LinkRun run = runLink(c);
  EXPECT_EQ(run.result.output, c.output) << c.title;
  EXPECT_EQ(run.result.status, c.status) << c.title;
  // Cases give no error text, so every case expects the error stream to be empty; messages are
  // checked through standard output.
  EXPECT_EQ(run.result.errors, "") << c.title;
  return run;
}

std::string caseName(const ::testing::TestParamInfo<LinkCase>& info) {
  std::string name = info.param.title;
  for (char& c : name) {
    // Example: "kind differs" becomes "kind_differs". Two titles that differ only in punctuation
    // get the same name.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain) c = '_';
  }
  return name;
}

TEST_P(LinkCaseTest, PrintsItsOutputAndExitsWithItsStatus) { expectLink(GetParam()); }
// Keeps a test binary that has no INSTANTIATE_TEST_SUITE_P of this fixture from failing on an
// uninstantiated suite.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LinkCaseTest);

}  // namespace linktest

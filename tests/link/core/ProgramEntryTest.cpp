// _varnel's program entry: the banner, the quiet scan, the lone version
// switch, and how the link's outcome becomes the last message, the summary
// and the exit status.
#include "LinkCase.h"

namespace linktest {
namespace {

const std::string kBanner =
    "VARNEL 4.42, Linker\n"
    "Device Database Version 01.00\n"
    "Copyright (c) 2026 The VARNEL tool chain developers. All rights reserved.\n";
const std::string kNoDevice = "Error - Device not specified. Use /p option to specify a device.\n";

ObjectBuilder mainModule() {
  ObjectBuilder obj = object();
  obj.section("text", kCode).data({0x00, 0x00});
  obj.symbol("main", 0, 1, 0, kExternal);
  return obj;
}

std::vector<LinkCase> entryCases() {
  const std::vector<InputFile> files = {objectFile("a.o", mainModule()),
                                        scriptFile(kVelmoScript)};
  ObjectBuilder missing = mainModule();
  missing.symbol("g", 0, 0, 0, kExternal);
  const std::vector<InputFile> failing = {objectFile("a.o", missing), scriptFile(kVelmoScript)};
  const std::string refused = "Error - could not find definition of symbol 'g' in file './a.o'.\n";
  return {
      {"lone version switch", {}, {"/v"}, kBanner, 0},
      {"lone version switch in capitals with a dash", {}, {"-V"}, kBanner, 0},
      {"quiet version switch is no version request", {}, {"/q", "/v"}, kNoDevice, 1},
      {"lone quiet switch", {}, {"-q"}, kNoDevice, 1},
      // The banner's scan wants the whole argument; the reader then takes
      // /Qx as its quiet option, so the summary is not printed.
      {"quiet scan needs the whole argument", {}, {"/Qx"}, kBanner + kNoDevice, 1},
      {"successful link", files, {"/p", "xt1220", "link.lkr", "a.o"},
       kBanner + "Errors    : 0\n\n", 0},
      {"successful quiet link", files, {"/p", "xt1220", "link.lkr", "a.o", "/q"}, "", 0},
      {"failed link", failing, {"/p", "xt1220", "link.lkr", "a.o"},
       kBanner + refused + "Errors    : 1\n\n", 1},
      {"failed quiet link", failing, {"/p", "xt1220", "/q", "link.lkr", "a.o"}, refused, 1},
  };
}
INSTANTIATE_TEST_SUITE_P(ProgramEntry, LinkCaseTest, ::testing::ValuesIn(entryCases()), caseName);

TEST(ProgramEntry, WritesTheOutputUnderADefaultName) {
  const LinkRun run = runLink({objectFile("a.o", mainModule()), scriptFile(kVelmoScript)},
                              {"/q", "/p", "xt1220", "link.lkr", "a.o"});
  EXPECT_EQ(run.result.status, 0);
  EXPECT_TRUE(testsupport::fileExists(run.file("a.out")));
}

}  // namespace
}  // namespace linktest

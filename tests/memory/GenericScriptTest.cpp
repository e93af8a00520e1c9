// The generic linker scripts shipped for the parts of the example device
// database, and the example application's script: each is read by the
// script reader into a real Linker (through the parser's test driver, run
// as the linker is run) and must be accepted with the memories its part has.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// A part, as passed to the driver, with the unprotected code pages and gpr data banks its generic
// script must yield.
struct Part {
  const char* name;  // as given to /p
  const char* family;
  int pages;
  int banks;
};

// Lets gtest name a failing parameter by the part's name.
void PrintTo(const Part& part, std::ostream* out) { *out << part.name; }

// The family decides the extra checks: linear memory for WELKO, access banks for BRANT, no stack
// statement for TARNO.
const Part kParts[] = {
    {"XT1110", "VELMO", 1, 1},  {"XT1220", "VELMO", 2, 2},   {"XT1440", "VELMO", 4, 4},
    {"VELMO", "VELMO", 4, 4},   {"XT2110", "QUISP", 1, 1},   {"XT2440", "QUISP", 4, 4},
    {"XT2816", "QUISP", 8, 16}, {"QUISP", "QUISP", 8, 16},   {"XT3110", "TARNO", 1, 1},
    {"XT3220", "TARNO", 2, 2},  {"XT3440", "TARNO", 4, 4},   {"XT3480", "TARNO", 4, 8},
    {"TARNO", "TARNO", 4, 8},   {"XT4200", "BRANT", 1, 16},  {"XT4420", "BRANT", 1, 16},
    {"BRANT", "BRANT", 1, 16},  {"XT5220", "WELKO", 2, 2},   {"XT5440", "WELKO", 4, 4},
    {"XT5880", "WELKO", 8, 8},  {"XT5816", "WELKO", 8, 16},  {"XT5F32", "WELKO", 16, 32},
    {"DUNSELK", "WELKO", 16, 32},
};

// rfind(prefix, 0) matches only at the start of a line, so a prefix found later in a line is not
// counted.
int countLines(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  int count = 0;
  for (std::string line; std::getline(in, line);) count += line.rfind(prefix, 0) == 0;
  return count;
}

// Runs the parser driver in cwd, so that relative paths resolve in the test's directory.
testsupport::RunResult runDriver(const std::vector<std::string>& args, const std::string& cwd) {
  return testsupport::runProgram(testsupport::programPath("parser_driver"), args, cwd);
}

class GenericScript : public testing::TestWithParam<Part> {};

TEST_P(GenericScript, IsAcceptedWithThePartsMemories) {
  const Part& part = GetParam();
  testsupport::TempDir dir;
  // Each /u set is a separate run: none, _DEBUG, _CRUNTIME, or both.
  const std::vector<std::vector<std::string>> symbolSets = {
      {}, {"/u", "_DEBUG"}, {"/u", "_CRUNTIME"}, {"/u", "_DEBUG", "/u", "_CRUNTIME"}};
  {
    for (const auto& symbols : symbolSets) {
      std::vector<std::string> args{"/p", part.name};
      args.insert(args.end(), symbols.begin(), symbols.end());
      const auto result = runDriver(args, dir.path());
      // symbols[1] is the first symbol named, so a run with both sets is reported as _DEBUG.
      const std::string what = std::string(part.name) + (symbols.empty() ? "" : " " + symbols[1]);
      ASSERT_EQ(result.status, 0) << what << "\n" << result.output;
      EXPECT_EQ(result.output.find("Error"), std::string::npos) << what;

      // Unprotected code pages: one per page of the part (BRANT: one flat page).
      const std::string out = result.output;
      std::istringstream lines(out);
      int freePages = 0;
      for (std::string line; std::getline(lines, line);) {
        // A code page counts only if its line does not mention protected.
        freePages += line.rfind("codepage: ", 0) == 0 && line.find("protected") == std::string::npos;
      }
      EXPECT_EQ(freePages, part.pages) << what;
      EXPECT_EQ(countLines(out, "databank: gpr"), part.banks) << what;
      // WELKO scripts put a linear memory at 0x2000 and list each gpr bank under it.
      if (std::string(part.family) == "WELKO") {
        EXPECT_EQ(countLines(out, "linearmem: linear0 0x00002000-"), 1) << what;
        EXPECT_EQ(countLines(out, "  bank: gpr"), part.banks) << what;
      }
      if (std::string(part.family) == "BRANT") {
        EXPECT_EQ(countLines(out, "accessbank: "), 2) << what;
      }
      // A stack is expected whenever _CRUNTIME is given: either all four arguments, or the
      // two-argument set naming it.
      const bool stack = symbols.size() == 4 || (symbols.size() == 2 && symbols[1] == "_CRUNTIME");
      const bool hasStackStatement = std::string(part.family) != "TARNO";
      EXPECT_EQ(countLines(out, "StackDesc:"), stack && hasStackStatement ? 1 : 0) << what;
    }
  }
}

// Each instance is named after its part, so a failure names the part.
INSTANTIATE_TEST_SUITE_P(EveryPart, GenericScript, testing::ValuesIn(kParts),
                         [](const testing::TestParamInfo<Part>& info) {
                           return std::string(info.param.name);
                         });

TEST(ExampleScript, IsAcceptedForItsPart) {
  // The example script is copied into a fresh directory and passed by its bare name, since the
  // driver runs there.
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("thermostat.lkr"),
                         testsupport::readFile(std::string(VARNEL_SOURCE_DIR) +
                                               "/examples/thermostat/thermostat.lkr"));
  const auto result = runDriver({"thermostat.lkr", "/p", "XT1440"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("codepage: page1 0x00000800-0x00000fff\n"), std::string::npos)
      << result.output;
  // The CALC section is tied to page1 for loading and has no run memory.
  EXPECT_NE(result.output.find("SectionDesc:  cName=CALC, cLoadMemory=page1, cRunMemory=\n"),
            std::string::npos);
  EXPECT_EQ(countLines(result.output, "sharebank: gprnobnk"), 4);
}

}  // namespace

// The linker fuzz target's seeds: the committed files are what the
// generator makes (VARNEL_WRITE_FUZZ_SEEDS=1 writes them anew), and every
// seed completes its link with every written file passing the target's
// checks. The checks themselves are tried on outputs broken on purpose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "CoffFile.h"
#include "LinkerFuzzOracle.h"
#include "LinkerFuzzRun.h"
#include "LinkerSeeds.h"
#include "TestSupport.h"

namespace {

// Each seed's file lies here under the seed's name; the first test compares each file with the
// seed's encoding and, when asked, rewrites it.
const std::string kSeedDir = std::string(VARNEL_SOURCE_DIR) + "/tests/fuzz/seeds/linker/";

// No seed may end the process: the work just runs.
bool runWork(const std::function<void()>& work) {
  // The work runs directly in this process, so a seed that ended the process would end the test
  // program itself.
  work();
  return false;
}

// The runs' directory goes with the test program.
class RemoveWorkspace : public ::testing::Environment {
 public:
  // The workspace is removed once, after all tests, because each test reads the files a run left
  // in it.
  void TearDown() override { removeLinkerFuzzWorkspace(); }
};
// gtest takes ownership of the environment; the pointer is kept only so the registration runs
// during static initialisation.
const auto* const kRemoveWorkspace = ::testing::AddGlobalTestEnvironment(new RemoveWorkspace);

TEST(LinkerSeeds, CommittedFilesAreWhatTheGeneratorMakes) {
  // Any value of the variable, even an empty one, turns on rewriting, and the comparison that
  // follows then reads back the bytes just written.
  const bool rewrite = std::getenv("VARNEL_WRITE_FUZZ_SEEDS") != nullptr;
  for (const LinkerSeed& seed : linkerSeeds()) {
    const std::string bytes = seed.input.encode();
    if (rewrite) testsupport::writeFile(kSeedDir + seed.name, bytes);
    EXPECT_EQ(testsupport::readFile(kSeedDir + seed.name), bytes) << seed.name;
  }
}

TEST(LinkerSeeds, EncodingReadsBack) {
  for (const LinkerSeed& seed : linkerSeeds()) {
    const std::string bytes = seed.input.encode();
    LinkerFuzzInput read;
    // Decoding and encoding again must give the same bytes, so every seed file decodes and nothing
    // in it is lost on the way back.
    ASSERT_TRUE(LinkerFuzzInput::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                        bytes.size(), read));
    EXPECT_EQ(read.encode(), bytes) << seed.name;
  }
}

// The parts of the link a seed is there to reach: the library member
// imported, the .cinit table, the map file, a stack report with records.
void expectWhatTheSeedIsFor(const LinkerSeed& seed) {
  // Reads the files of the run just made; it must be called before the next seed's run overwrites
  // the shared workspace.
  const std::string dir = linkerFuzzWorkspace() + "/";
  const std::unique_ptr<Coff> output = Coff::make(dir + "out.o");
  ASSERT_NE(output, nullptr) << seed.name;
  const bool absolute = seed.input.has(kAbsolute);
  // A relocatable link must produce exactly one .cinit section; an absolute one produces none.
  EXPECT_EQ(output->cScnHdr.count(".cinit"), absolute ? 0u : 1u) << seed.name;
  if (seed.input.has(kLibrary)) {
    // gtext is the code section of g, and it reaches the output only through the imported library
    // member.
    EXPECT_EQ(output->cScnHdr.count("gtext"), 1u) << seed.name;
  }
  if (seed.input.has(kMapFile)) {
    EXPECT_FALSE(testsupport::readFile(dir + "out.map").empty()) << seed.name;
  }
  if (seed.input.has(kStackReport)) {
    // FN_START must appear in the report, so the report holds records and is not merely present.
    EXPECT_NE(testsupport::readFile(dir + "report.txt").find("FN_START"), std::string::npos)
        << seed.name;
  }
  EXPECT_TRUE(testsupport::fileExists(dir + "out.hex")) << seed.name;
  EXPECT_TRUE(testsupport::fileExists(dir + "out.cod")) << seed.name;
}

TEST(LinkerSeeds, EverySeedCompletesItsLinkAndPassesTheChecks) {
  for (const LinkerSeed& seed : linkerSeeds()) {
    // Seeds run one after another in the same workspace, and the checks below read each run's
    // files straight after it.
    const LinkerFuzzResult result = runLinkerFuzzInput(seed.input, runWork);
    EXPECT_TRUE(result.linked) << seed.name << ": " << result.error;
    EXPECT_FALSE(result.ended) << seed.name;
    // Only the first problem is printed, and front() is called only when the vector is not empty.
    EXPECT_TRUE(result.problems.empty())
        << seed.name << ": " << (result.problems.empty() ? "" : result.problems.front());
    expectWhatTheSeedIsFor(seed);
  }
}

// The inputs and output of the seed "velmo-compact", as the checks see them.
class OutputChecks : public ::testing::Test {
 protected:
  // Every test of the fixture links velmo-compact afresh, then reads back a.o, b.o, the member
  // taken from the seed's own bytes and the output.
  void SetUp() override {
    for (const LinkerSeed& seed : linkerSeeds()) {
      if (seed.name == "velmo-compact") cResult = runLinkerFuzzInput(seed.input, runWork);
      if (seed.name == "velmo-compact") cMemberImage = seed.input.member;
    }
    ASSERT_TRUE(cResult.linked) << cResult.error;
    const std::string dir = linkerFuzzWorkspace() + "/";
    cA = Coff::make(dir + "a.o");
    cB = Coff::make(dir + "b.o");
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(cMemberImage.data());
    // The member is read from memory under the name m.o, because it exists only inside the library
    // and never as a file in the workspace.
    cMember = Coff::make(std::span<const std::uint8_t>(bytes, cMemberImage.size()), "m.o");
    cOutput = Coff::make(dir + "out.o");
    ASSERT_TRUE(cA && cB && cMember && cOutput);
  }

  std::vector<std::string> problems(const Coff& output) const {
    std::vector<std::string> found;
    // Both checks append to the same vector, so an unchanged output gives an empty list.
    checkOutputSymbols(output, {cA.get(), cB.get(), cMember.get()}, {}, found);
    checkUniqueDefinitions(output, found);
    return found;
  }

  // Index of the output's first symbol of that name at or after `from`.
  std::size_t indexOf(const Coff& output, const std::string& name, std::size_t from = 0) const {
    for (std::size_t i = from; i < output.cSymTbl.size(); ++i) {
      // Aux entries are skipped through cAuxKind, so their bytes are never read as a name; a name
      // not found fails the test and gives 0.
      if (output.cAuxKind[i] == AuxNone && Coff::getName(output.cSymTbl[i].sym, output.cStringTbl) == name) {
        return i;
      }
    }
    ADD_FAILURE() << name;
    return 0;
  }

  LinkerFuzzResult cResult;
  std::string cMemberImage;
  std::unique_ptr<Coff> cA, cB, cMember, cOutput;
};

TEST_F(OutputChecks, TheLinkKeepsEverySymbolOfItsInputs) {
  EXPECT_EQ(problems(*cOutput), std::vector<std::string>{});
  // Without the member its symbols are ones too many.
  std::vector<std::string> found;
  // With the member left out, its symbols have no input to match, and exactly one problem about
  // the symbol-table entry count must result.
  checkOutputSymbols(*cOutput, {cA.get(), cB.get()}, {}, found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].find("symbol-table entries"), std::string::npos) << found[0];
}

// Each break changes a fresh copy of the output in one way, and at least one reported problem must
// contain that break's expected text.
TEST_F(OutputChecks, EveryChangedMeaningIsFound) {
  struct Break {
    std::string title;
    void (*change)(Coff& output, std::size_t main, std::size_t f, std::size_t secondFile);
    std::string expected;  // part of the one problem reported
  };
  const std::vector<Break> breaks = {
      {"file name of another input",
       [](Coff& o, std::size_t, std::size_t, std::size_t file) {
         // Entry 1 is the aux of main.asm's .file; giving it the string offset held by the second
         // .file's aux renames the file to f.asm.
         o.cSymTbl[1].file.x_offset = o.cSymTbl[file + 1].file.x_offset;
       },
       "file name 'main.asm' became 'f.asm'"},
      {"storage class",
       [](Coff& o, std::size_t main, std::size_t, std::size_t) { o.cSymTbl[main].sym.n_sclass = 3; },
       "storage class or type changed"},
      {"function aux index not moved",
       [](Coff& o, std::size_t, std::size_t f, std::size_t file) {
         // Subtracting the second .file's index moves f's end index back by a.o's share of the
         // table, as if the linker had left it unmoved.
         o.cSymTbl[f + 1].fcn.x_endndx -= static_cast<std::uint32_t>(file);
       },
       "aux entry of kind 5 changed"},
      {"section of another name",
       [](Coff& o, std::size_t main, std::size_t, std::size_t) {
         // Main is moved between sections 1 and 2, so its section number names a section with
         // another name.
         o.cSymTbl[main].sym.n_scnum = o.cSymTbl[main].sym.n_scnum == 1 ? 2 : 1;
       },
       "section 'text' became"},
      {"aux entry read as a symbol",
       [](Coff& o, std::size_t main, std::size_t, std::size_t) { o.cAuxKind[main + 1] = AuxNone; },
       "aux kind 5 became 0"},
      {"a definition twice",
       [](Coff& o, std::size_t main, std::size_t f, std::size_t) {
         // Copying main's whole record over f leaves two entries that define main.
         o.cSymTbl[f].sym = o.cSymTbl[main].sym;
       },
       "the output defines 'main' more than once"},
  };
  const std::size_t main = indexOf(*cOutput, "main");
  // The search for f starts past a.o's entries, so it finds b.o's definition and not a.o's
  // undefined f; the search for .file starts at 1 to skip main.asm's entry.
  const std::size_t f = indexOf(*cOutput, "f", cA->cSymTbl.size());
  const std::size_t secondFile = indexOf(*cOutput, ".file", 1);
  for (const Break& b : breaks) {
    // Each break works on a copy, so no change carries over into the next break.
    Coff output = *cOutput;
    b.change(output, main, f, secondFile);
    const std::vector<std::string> found = problems(output);
    ASSERT_FALSE(found.empty()) << b.title;
    bool named = false;
    // Other problems may be reported alongside the expected one; any of them may carry the text.
    for (const std::string& problem : found) named = named || problem.find(b.expected) != std::string::npos;
    EXPECT_TRUE(named) << b.title << ": " << found.front();
  }
}

}  // namespace

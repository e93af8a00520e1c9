// The driver run as a user runs it, with stand-ins for its three children:
// copies of a small program that records the words it receives and ends the
// way the test chooses. The driver and the stand-ins are copied (not linked)
// into bin/ of a temporary directory; the driver runs in work/ beside it, so
// the children are found beside the driver, not in the current directory.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using testsupport::RunResult;
using testsupport::TempDir;
using Words = std::vector<std::string>;

namespace fs = std::filesystem;

// How a stand-in child ends; "missing" leaves it out of bin/, "unrunnable"
// installs it without execute permission. Children not named exit 0.
using Ends = std::map<std::string, std::string>;

class DriverBench {
 public:
  explicit DriverBench(const Ends& ends) {
    fs::create_directories(cDir.file("bin"));
    fs::create_directories(cDir.file("work"));
    install(testsupport::programPath("varnel"), "varnel", fs::perms::owner_all);
    for (const char* child : {"_varnel", "kestor", "palude"}) installChild(child, ends);
  }

  // Runs the driver in work/; `typed` is its name as the user typed it.
  RunResult run(const Words& arguments) const { return run(driver(), arguments); }
  RunResult run(const std::string& typed, const Words& arguments) const {
    return testsupport::runProgram(typed, arguments, cDir.file("work"));
  }
  std::string driver() const { return cDir.file("bin/varnel"); }
  // Full path of a child as the driver finds it.
  std::string childPath(const std::string& name) const {
    return fs::canonical(cDir.file("bin")).string() + "/" + name;
  }
  // The words a child received, argv[0] included; nothing when it never ran.
  std::optional<Words> wordsOf(const std::string& name) const {
    const std::string path = cDir.file("bin/" + name + ".words");
    if (!testsupport::fileExists(path)) return std::nullopt;
    Words words;
    std::string text = testsupport::readFile(path);
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
      words.push_back(text.substr(start, end - start));
    }
    return words;
  }

 private:
  void install(const std::string& from, const std::string& name, fs::perms perms) const {
    const std::string to = cDir.file("bin/" + name);
    fs::copy_file(from, to);
    fs::permissions(to, perms);
  }
  void installChild(const std::string& name, const Ends& ends) const {
    auto end = ends.find(name);
    const std::string how = end == ends.end() ? "0" : end->second;
    if (how == "missing") return;
    install(STAND_IN_CHILD, name,
            how == "unrunnable" ? fs::perms::owner_read | fs::perms::owner_write
                                : fs::perms::owner_all);
    testsupport::writeFile(cDir.file("bin/" + name + ".end"), how);
  }

  TempDir cDir;
};

// A test name from a case title: its letters and digits, each word capitalised.
std::string caseName(const std::string& title) {
  std::string name;
  bool wordStart = true;
  for (char c : title) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    wordStart = false;
  }
  return name;
}

// ---------------------------------------------------------------------------
// Exit statuses: every outcome of the chain, with the children that ran (each
// stand-in prints its name) and the driver's own message.

struct StatusCase {
  const char* title;
  Words arguments;
  Ends ends;
  std::string output;
  int status;
};

const StatusCase kStatusCases[] = {
    {"linker cannot be started", {"/p", "XT4420", "main.o"}, {{"_varnel", "missing"}},
     "Error spawning _varnel\n", 1},
    {"linker without execute permission", {"/p", "XT4420", "main.o"},
     {{"_varnel", "unrunnable"}}, "Error spawning _varnel\n", 1},
    {"lone /v ends after the linker whatever it returns", {"/v"}, {{"_varnel", "1"}},
     "_varnel\n", 0},
    {"lone -Verbose counts as /v", {"-Verbose"}, {{"_varnel", "1"}}, "_varnel\n", 0},
    {"lone /v after a successful linker runs no converter", {"/V"}, {}, "_varnel\n", 0},
    {"lone /v with a linker that cannot be started", {"/v"}, {{"_varnel", "missing"}},
     "Error spawning _varnel\n", 1},
    {"/v with a second argument runs the chain", {"/v", "main.o"}, {{"_varnel", "1"}},
     "_varnel\n", 1},
    {"a lone other switch is no version query", {"/x"}, {{"_varnel", "1"}}, "_varnel\n", 1},
    {"no arguments: the linker shows its help and fails", {}, {{"_varnel", "1"}}, "_varnel\n",
     1},
    {"linker fails", {"/p", "XT4420", "main.o", "/i"}, {{"_varnel", "1"}}, "_varnel\n", 1},
    {"linker fails with another status", {"main.o"}, {{"_varnel", "3"}}, "_varnel\n", 1},
    {"linker killed by a signal", {"main.o", "/i"}, {{"_varnel", "signal"}}, "_varnel\n", 1},
    {"kestor cannot be started", {"main.o", "/i"}, {{"kestor", "missing"}},
     "_varnel\nError spawning kestor\n", 3},
    {"kestor fails, palude not started", {"main.o", "/i"}, {{"kestor", "1"}},
     "_varnel\nkestor\n", 3},
    {"kestor killed by a signal", {"main.o", "/i"}, {{"kestor", "signal"}}, "_varnel\nkestor\n",
     3},
    {"kestor fails even with /x", {"main.o", "/i", "/x"}, {{"kestor", "1"}},
     "_varnel\nkestor\n", 3},
    {"/x after a successful link", {"main.o", "/x"}, {{"palude", "missing"}}, "_varnel\n", 0},
    {"/x after a successful listing step", {"main.o", "/i", "/x"}, {{"palude", "missing"}},
     "_varnel\nkestor\n", 0},
    {"palude cannot be started, no kestor step", {"main.o"}, {{"palude", "missing"}},
     "_varnel\nError spawning palude\n", 3},
    {"palude fails, no kestor step", {"main.o"}, {{"palude", "1"}}, "_varnel\npalude\n", 3},
    {"palude killed, no kestor step", {"main.o"}, {{"palude", "signal"}}, "_varnel\npalude\n",
     3},
    {"palude cannot be started after kestor", {"main.o", "/i"}, {{"palude", "missing"}},
     "_varnel\nkestor\nError spawning palude\n", 7},
    {"palude fails after kestor", {"main.o", "/i"}, {{"palude", "2"}},
     "_varnel\nkestor\npalude\n", 7},
    {"palude killed after kestor", {"main.o", "/i"}, {{"palude", "signal"}},
     "_varnel\nkestor\npalude\n", 7},
    {"every step succeeds without /i", {"main.o"}, {{"kestor", "missing"}}, "_varnel\npalude\n",
     0},
    {"every step succeeds with /i", {"main.o", "/i"}, {}, "_varnel\nkestor\npalude\n", 0},
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.title; }

class DriverStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(DriverStatus, EndsWithTheStatusOfTheStepThatFailed) {
  const StatusCase& c = GetParam();
  DriverBench bench(c.ends);
  RunResult result = bench.run(c.arguments);
  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Table, DriverStatus, testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return caseName(info.param.title); });

// ---------------------------------------------------------------------------
// The words each child receives (after its argv[0]) when every step succeeds.
// nullopt: the child did not run.

struct WordsCase {
  const char* title;
  Words arguments;
  std::optional<Words> kestor;
  std::optional<Words> palude;
};

const WordsCase kWordsCases[] = {
    {"a typical link with a listing",
     {"app.lkr", "/p", "XT4420", "main.o", "lib.lib", "/m", "app.map", "/o", "app.out", "/i"},
     Words{"/p", "XT4420", "/i", "app.out"},
     Words{"app.out"}},
    {"values attached to their switches",
     {"/pXT4420", "/oapp.out", "/aINHX8M", "/n60", "/i", "main.o"},
     Words{"/n", "60", "/p", "XT4420", "/i", "app.out"},
     Words{"/a", "INHX8M", "app.out"}},
    {"values in the next argument",
     {"/p", "XT4420", "/o", "app.out", "/a", "INHX8M", "/n", "60", "/i", "main.o"},
     Words{"/n", "60", "/p", "XT4420", "/i", "app.out"},
     Words{"/a", "INHX8M", "app.out"}},
    {"dash switches and upper-case letters",
     {"-P", "XT4420", "-O", "app.out", "-AINHX8S", "-N", "60", "-I"},
     Words{"/n", "60", "/p", "XT4420", "/i", "app.out"},
     Words{"/a", "INHX8S", "app.out"}},
    {"without /o the output is a.out", {"/p", "XT4420", "/i", "main.o"},
     Words{"/p", "XT4420", "/i", "a.out"},
     Words{"a.out"}},
    {"without /p kestor receives /p with no part", {"/i", "main.o"},
     Words{"/p", "/i", "a.out"},
     Words{"a.out"}},
    {"/o as the last argument gives an empty output name", {"/pXT4420", "/i", "/o"},
     Words{"/p", "XT4420", "/i", ""},
     Words{""}},
    {"/o followed by an empty argument gives an empty name", {"/o", "", "/i"},
     Words{"/p", "/i", ""},
     Words{""}},
    {"/a as the last argument gives no format word", {"main.o", "/a"},
     std::nullopt,
     Words{"/a", "a.out"}},
    {"/n as the last argument gives no length word", {"/i", "/n"},
     Words{"/n", "/p", "/i", "a.out"},
     Words{"a.out"}},
    {"/p as the last argument gives no part word", {"/i", "/p"},
     Words{"/p", "/i", "a.out"},
     Words{"a.out"}},
    {"a repeated switch keeps its last value",
     {"/o", "one.out", "/pA", "/aINHX8S", "/n", "10", "/o", "two.out", "/p", "B", "/aINHX32",
      "/n20", "/i", "/i"},
     Words{"/n", "20", "/p", "B", "/i", "two.out"},
     Words{"/a", "INHX32", "two.out"}},
    {"a value taken from the next argument is no switch", {"/o", "/x", "/p", "/i"},
     std::nullopt,
     Words{"/x"}},
    {"an output name with blanks is one word", {"/o", "my app.out", "/i"},
     Words{"/p", "/i", "my app.out"},
     Words{"my app.out"}},
    {"part, page length and format with blanks are one word each",
     {"/p", "PART X", "/n", "6 0", "/a", "INHX 8M", "/i"},
     Words{"/n", "6 0", "/p", "PART X", "/i", "a.out"},
     Words{"/a", "INHX 8M", "a.out"}},
    {"quote characters pass unchanged", {"/o", "\"q\".out", "/p", "\"P\"", "/i"},
     Words{"/p", "\"P\"", "/i", "\"q\".out"},
     Words{"\"q\".out"}},
    {"/v and /q reach both converters in that order", {"/q", "/v", "main.o", "/i"},
     Words{"/v", "/q", "/p", "/i", "a.out"},
     Words{"/v", "/q", "a.out"}},
    {"only the letter after the switch character counts",
     {"-Quiet", "/vxyz", "/ifoo", "main.o"},
     Words{"/v", "/q", "/p", "/i", "a.out"},
     Words{"/v", "/q", "a.out"}},
    {"switches the driver does not read change nothing",
     {"/d", "/w", "/m", "app.map", "-z", "/", "-", "/strip-section", "main.o"},
     std::nullopt,
     Words{"a.out"}},
    {"/x without /i runs only the linker", {"main.o", "/x"}, std::nullopt, std::nullopt},
    {"/x with /i runs the linker and kestor", {"main.o", "/X", "/I"},
     Words{"/p", "/i", "a.out"},
     std::nullopt},
};

void PrintTo(const WordsCase& c, std::ostream* out) { *out << c.title; }

class DriverWords : public testing::TestWithParam<WordsCase> {};

TEST_P(DriverWords, EachChildReceivesExactlyItsWords) {
  const WordsCase& c = GetParam();
  DriverBench bench({});
  RunResult result = bench.run(c.arguments);
  EXPECT_EQ(result.status, 0);

  // The linker proper receives the driver's own command line unchanged.
  Words linkWords{bench.driver()};
  linkWords.insert(linkWords.end(), c.arguments.begin(), c.arguments.end());
  EXPECT_EQ(bench.wordsOf("_varnel"), linkWords);

  // A converter's argv[0] is its full path.
  auto withPath = [&](const char* name, const std::optional<Words>& words) {
    if (!words) return std::optional<Words>();
    Words all{bench.childPath(name)};
    all.insert(all.end(), words->begin(), words->end());
    return std::optional<Words>(all);
  };
  EXPECT_EQ(bench.wordsOf("kestor"), withPath("kestor", c.kestor));
  EXPECT_EQ(bench.wordsOf("palude"), withPath("palude", c.palude));
}

INSTANTIATE_TEST_SUITE_P(Table, DriverWords, testing::ValuesIn(kWordsCases),
                         [](const auto& info) { return caseName(info.param.title); });

// Started through a relative path from another directory, the driver still
// finds its children beside itself, and the linker's argv[0] is the driver's
// name as it was typed.
TEST(DriverChildren, FoundBesideTheDriverStartedByARelativeName) {
  DriverBench bench({});
  RunResult result = bench.run("../bin/varnel", {"main.o", "/i"});
  EXPECT_EQ(result.output, "_varnel\nkestor\npalude\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(bench.wordsOf("_varnel"), (Words{"../bin/varnel", "main.o", "/i"}));
  EXPECT_EQ(bench.wordsOf("palude"), (Words{bench.childPath("palude"), "a.out"}));
}

}  // namespace

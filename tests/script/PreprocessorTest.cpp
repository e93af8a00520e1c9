// The script preprocessor: substitution, #DEFINE arithmetic and the
// #IFDEF/#ELSE/#FI blocks.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <random>

#include "ParserTestSupport.h"

using namespace parsertest;

namespace {

// The script name goes last, after the extra options, so /u definitions exist before the script is
// read.
DriverCase script(const char* title, const std::string& text, const std::string& output,
                  int status = 0, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"/p", "xt4420"};
  args.insert(args.end(), more.begin(), more.end());
  args.push_back("s.lkr");
  return {title, {{"s.lkr", text}}, args, output, status};
}

// Builds the expected dump with one libpath line per name, in the given order.
std::string libpaths(std::initializer_list<const char*> names) {
  std::string lines;
  for (const char* name : names) lines += std::string("libpath: ") + name + "\n";
  return dump(lines);
}

TEST(Preprocessor, Substitution) {
  // With CODE=0X100, only whole words are replaced, and any non-alphanumeric character (underscore
  // included) separates words. So "MY_CODE_END" becomes "MY_0X100_END", while "CODE1" and "xCODE"
  // stay. Symbols are applied in name order, so with A=B and B=C, an A ends as C. With B=A, A was
  // already applied, so the A that B leaves stays.
  runCases({
      script("a symbol without value is defined, not substituted",
             "#IFDEF DEBUG\nLIBPATH DEBUG\n#FI\n", libpaths({"DEBUG"}), 0, {"/u", "DEBUG"}),
      script("whole words only; the underscore separates",
             "LIBPATH CODE;CODEPAGE;CODE1;MY_CODE_END;xCODE;CODE.\n",
             libpaths({"0X100", "CODEPAGE", "CODE1", "MY_0X100_END", "xCODE", "0X100."}), 0,
             {"/u", "CODE=0X100"}),
      script("#IFDEF lines are not substituted", "#IFDEF A\nLIBPATH yes\n#ELSE\nLIBPATH no\n#FI\n",
             libpaths({"yes"}), 0, {"/u", "A=B"}),
      script("symbols in name order: a value naming a later symbol is replaced again",
             "LIBPATH A;B\n", libpaths({"C", "C"}), 0, {"/u", "A=B", "/u", "B=C"}),
      script("a value naming an earlier symbol keeps it", "LIBPATH B\n", libpaths({"A"}), 0,
             {"/u", "A=x", "/u", "B=A"}),
      script("a line grows past 1023 characters", "LIBPATH L\n",
             libpaths({std::string(1500, 'v').c_str()}), 0, {"/u", "L=" + std::string(1500, 'v')}),
      script("a keyword may come from a symbol", "K x\n", libpaths({"x"}), 0, {"/u", "K=LIBPATH"}),
  });
  // Two scripts need a case of their own. The #DEFINE in s.lkr evaluates 1 + 1 to 0X2, and t.lkr,
  // read afterwards, still replaces X.
  runCases({{"symbols defined in one script stay for the next",
             {{"s.lkr", "#DEFINE X 1 + 1\n"}, {"t.lkr", "LIBPATH X\n"}},
             {"/p", "xt4420", "s.lkr", "t.lkr"},
             libpaths({"0X2"}),
             0}});
}

TEST(Preprocessor, DefineArithmetic) {
  struct Define {
    const char* line;
    const char* value;  // empty: the run ends with `message`
    const char* message;
  };
  // Values are 32-bit unsigned and written back as "0X" plus uppercase hex. A leading 0 reads
  // octal (010 + 1 gives 0X9), and subtraction and multiplication wrap. A number too big for 32
  // bits saturates, so 99999999999 + 1 wraps to 0X0. A non-number reads as 0 and "12abc" as 12;
  // words after the third are ignored. Only "operand op operand" with + - * / is accepted.
  const std::vector<Define> defines = {
      {"#DEFINE V 0x1FF - 1", "0X1FE", ""},
      {"#DEFINE V 010 + 1", "0X9", ""},
      {"#DEFINE V 2 - 3", "0XFFFFFFFF", ""},
      {"#DEFINE V 7 / 2", "0X3", ""},
      {"#DEFINE V 0x10 * 0x10", "0X100", ""},
      {"#DEFINE V 0x10000 * 0x10000", "0X0", ""},
      {"#DEFINE V 99999999999 + 1", "0X0", ""},
      {"#DEFINE V junk + 5", "0X5", ""},
      {"#DEFINE V 12abc * 2 ignored words", "0X18", ""},
      {"#DEFINE V -1 + 0", "0XFFFFFFFF", ""},
      {"#DEFINE V 1 / 0", "", "Division by zero"},
      {"#DEFINE V 5", "", "Unrecognized #DEFINE statement"},
      {"#DEFINE V 5 % 2", "", "Unrecognized #DEFINE statement"},
      {"#DEFINE", "", "Unrecognized #DEFINE statement"},
  };
  std::vector<DriverCase> cases;
  for (const Define& d : defines) {
    const std::string text = std::string(d.line) + "\nLIBPATH V\n";
    // Each define is followed by "LIBPATH V", so its value appears as a libpath line, and the
    // define line itself is the case title.
    cases.push_back(*d.value ? script(d.line, text, libpaths({d.value}))
                             : script(d.line, text, error(d.message), 1));
  }
  // The second #DEFINE line is substituted before it is read, so A becomes 0X2 and it defines a
  // symbol "0X2" with value 0X4. A keeps 0X2.
  cases.push_back(script("redefining a symbol defines one named after its value",
                         "#DEFINE A 1 + 1\n#DEFINE A 2 + 2\nLIBPATH A;0X2\n",
                         libpaths({"0X2", "0X4"})));
  // A #DEFINE is still found after a statement on the same line.
  cases.push_back(script("#DEFINE after a statement", "LIBPATH a #DEFINE V 1 + 2\nLIBPATH V\n",
                         libpaths({"a", "0X3"})));
  runCases(cases);
}

TEST(Preprocessor, Blocks) {
  // Skipped blocks keep count of nesting, so an inner #FI does not end the outer block. Directives
  // match by prefix: #FIXED acts as #FI and #ELSEWHERE as #ELSE. End of file inside a block is
  // accepted, except while skipping the else part that follows a taken part. After a taken part, a
  // second #ELSE is skipped, but in an else part it is an error. Skipped lines still count toward
  // line numbers in messages.
  runCases({
      script("taken block", "#IFDEF A\nLIBPATH a\n#ELSE\nLIBPATH b\n#FI\nLIBPATH c\n",
             libpaths({"a", "c"}), 0, {"/u", "A"}),
      script("untaken block", "#IFDEF A\nLIBPATH a\n#ELSE\nLIBPATH b\n#FI\nLIBPATH c\n",
             libpaths({"b", "c"})),
      script("nested blocks inside a skipped block",
             "#IFDEF A\n#IFDEF B\nLIBPATH ab\n#ELSE\nLIBPATH a\n#FI\n#ELSE\nLIBPATH x\n"
             "#IFDEF B\nLIBPATH b\n#ELSE\nLIBPATH nb\n#FI\n#FI\nLIBPATH end\n",
             libpaths({"x", "b", "end"}), 0, {"/u", "B"}),
      script("nested taken blocks",
             "#IFDEF A\n#IFDEF B\nLIBPATH ab\n#ELSE\nLIBPATH a\n#FI\nLIBPATH after\n#ELSE\n"
             "LIBPATH x\n#FI\nLIBPATH end\n",
             libpaths({"a", "after", "end"}), 0, {"/u", "A"}),
      script("#FI with blanks and a comment", "#IFDEF A\nLIBPATH a\n   #FI   // end\nLIBPATH b\n",
             libpaths({"b"})),
      script("#FIXED ends a block, #ELSEWHERE starts the else part",
             "#IFDEF A\nLIBPATH a\n#ELSEWHERE\nLIBPATH e\n#FIXED\nLIBPATH b\n", libpaths({"e", "b"})),
      script("second #ELSE in an else part", "#IFDEF A\n#ELSE\nLIBPATH e\n#ELSE\n#FI\n",
             error("#ELSE without #IFDEF in linker script"), 1),
      script("second #ELSE in a taken part is skipped",
             "#IFDEF A\nLIBPATH a\n#ELSE\nLIBPATH e\n#ELSE\nLIBPATH f\n#FI\nLIBPATH g\n",
             libpaths({"a", "g"}), 0, {"/u", "A"}),
      script("#ELSE without #IFDEF", "#ELSE\n", error("#ELSE without #IFDEF in linker script"), 1),
      script("#FI without #IFDEF", "LIBPATH a #FI\n", error("#FI without #IFDEF in linker script"),
             1),
      script("#FI missing after a taken part", "#IFDEF A\nLIBPATH a\n#ELSE\nLIBPATH b\n",
             error("#FI missing"), 1, {"/u", "A"}),
      script("end of file inside an untaken block", "#IFDEF A\nLIBPATH a\n", dump("")),
      script("end of file inside an else part", "#IFDEF A\n#ELSE\nLIBPATH b\n", libpaths({"b"})),
      script("end of file inside a taken part", "#IFDEF A\nLIBPATH a\n", libpaths({"a"}), 0,
             {"/u", "A"}),
      script("rest of an #IFDEF line is not looked at", "#IFDEF A LIBPATH x\nLIBPATH a\n#FI\n",
             libpaths({"a"}), 0, {"/u", "A"}),
      script("#IFDEF after a statement", "LIBPATH a #IFDEF A\nLIBPATH b\n#FI\nLIBPATH c\n",
             libpaths({"a", "c"})),
      script("lines of skipped blocks count",
             "#IFDEF A\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n#FI\nBOGUS\n",
             error("Unrecognized input in './s.lkr:13': BOGUS"), 1),
      script("lines of taken blocks count", "#IFDEF A\n\n#ELSE\n\n#FI\nBOGUS\n",
             error("Unrecognized input in './s.lkr:6': BOGUS"), 1, {"/u", "A"}),
  });
}

TEST(Preprocessor, DeepNesting) {
  // Each "#IFDEF A\n" is 9 characters, so taken.substr(0, depth * 9) is exactly the 100000 opening
  // lines with no #FI.
  const int depth = 100000;
  std::string taken, skipped;
  for (int i = 0; i < depth; ++i) taken += "#IFDEF A\n";
  taken += "LIBPATH inner\n";
  for (int i = 0; i < depth; ++i) taken += "#FI\n";
  taken += "LIBPATH outer\n";
  // B is never defined, so everything inside is skipped even though A is defined. The inner
  // nesting must still balance for "LIBPATH after" to be read.
  skipped = "#IFDEF B\n" + taken + "#FI\nLIBPATH after\n";
  runCases({
      script("deep taken blocks", taken, libpaths({"inner", "outer"}), 0, {"/u", "A"}),
      script("deep skipped blocks", skipped, libpaths({"after"}), 0, {"/u", "A"}),
      script("deep blocks left open", taken.substr(0, depth * 9) + "LIBPATH x\n",
             libpaths({"x"}), 0, {"/u", "A"}),
  });
}

// Substitution as the format defines it: one sweep of the line per symbol,
// in name order, each replacing the whole-word occurrences in the line the
// sweeps before it left. The reader must give the same lines.
bool isDelimiter(char c) { return !std::isalnum(static_cast<unsigned char>(c)); }

// Reference model for substitution. For each symbol in std::map order (names sorted by bytes) it
// makes one left-to-right pass. A match needs the start of the line or a delimiter before it, the
// end or a delimiter after it, and equal text. A replaced value goes into result and i skips the
// name, so the same sweep never rescans it, but later sweeps see it.
std::string sweepAll(std::string line, const std::map<std::string, std::string>& symbols) {
  for (const auto& [name, value] : symbols) {
    std::string result;
    std::size_t i = 0;
    while (i < line.size()) {
      const bool starts = i == 0 || isDelimiter(line[i - 1]);
      // When the name would run past the end, `ends` is true but the compare below sees a shorter
      // text and fails.
      const bool ends = i + name.size() >= line.size() || isDelimiter(line[i + name.size()]);
      if (starts && ends && line.compare(i, name.size(), name) == 0) {
        result += value;
        i += name.size();
      } else {
        result += line[i++];
      }
    }
    line = result;
  }
  return line;
}

// Names and values drawn from a few pieces, so that names overlap, hold
// delimiters, and values name symbols before and after them.
TEST(Preprocessor, SubstitutionGivesTheLinesOfOneSweepPerSymbol) {
  // Pieces and joins include underscores, dots, hyphens and digits, so names overlap one another
  // and contain delimiters.
  const std::vector<std::string> pieces = {"A", "B", "AB", "A_B", "B.A", "_A", "A-", "x", "1", "B1"};
  // The fixed seed draws the same 30 rounds on every run.
  std::mt19937 random(20261214);
  auto word = [&](int parts) {
    std::string text;
    const char* joins[] = {"", "_", ".", "-", "+", "="};
    for (int i = 0; i < parts; ++i) {
      if (i > 0) text += joins[random() % 6];
      text += pieces[random() % pieces.size()];
    }
    return text;
  };
  // Each round draws six /u definitions (repeated names overwrite) and eight LIBPATH lines, and
  // compares the driver with the model.
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    std::map<std::string, std::string> symbols;
    std::vector<std::string> args = {"/p", "xt4420"};
    for (int i = 0; i < 6; ++i) {
      const std::string name = pieces[random() % pieces.size()];
      const std::string value = word(1 + random() % 3);
      symbols[name] = value;  // the last /u of a name wins
      // The option and its value are passed as one argument, "/uNAME=VALUE".
      args.push_back("/u" + name + "=" + value);
    }
    args.push_back("s.lkr");
    std::string script, expected;
    for (int i = 0; i < 8; ++i) {
      const std::string text = word(1 + random() % 5);
      script += "LIBPATH " + text + "\n";
      expected += "libpath: " + sweepAll(text, symbols) + "\n";
    }
    const testsupport::RunResult result = runDriver({{"s.lkr", script}}, args);
    // On failure the script is printed to show the case.
    EXPECT_EQ(result.output, dump(expected)) << script;
    EXPECT_EQ(result.status, 0);
  }
}

// Values that name each other multiply a line with every symbol: past a
// generous length the run ends with a message instead of exhausting memory.
TEST(Preprocessor, LineThatGrowsWithoutBoundIsAnError) {
  // Builds 2000 copies of the piece, each followed by ".". With A, B and C so defined,
  // substituting A leaves 4000 characters holding 2000 B's. Substituting B then gives about 2000 ×
  // 4000 = 8000000 characters, past 1048576, so the message names 'B'. In the second case, 2000
  // Q's of 600 characters give 2000 × 601 = 1202000 characters.
  auto repeated = [](const std::string& piece) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += piece + ".";
    return text;
  };
  runCases({
      script("values naming each other", "LIBPATH A\n",
             error("Line longer than 1048576 characters after substituting 'B' in linker script"),
             1, {"/uA=" + repeated("B"), "/uB=" + repeated("C"), "/uC=" + repeated("D")}),
      script("one long value, many times in one line", "LIBPATH " + repeated("Q") + "\n",
             error("Line longer than 1048576 characters after substituting 'Q' in linker script"),
             1, {"/uQ=" + std::string(600, 'v')}),
  });
}

}  // namespace

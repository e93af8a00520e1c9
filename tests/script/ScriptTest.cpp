// Linker-script files: search, the one-read rule, line reading, and the
// statements of the script language.
#include <gtest/gtest.h>

#include <filesystem>

#include "ParserTestSupport.h"

using namespace parsertest;

namespace {

// Every run selects part xt4420 first.
const std::vector<std::string> kP = {"/p", "xt4420"};

std::vector<std::string> args(std::vector<std::string> more) {
  std::vector<std::string> all = kP;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

// One script s.lkr on the command line.
DriverCase script(const char* title, const std::string& text, const std::string& output,
                  int status = 0) {
  // The script comes after "/p xt4420", as the only other argument.
  return {title, {{"s.lkr", text}}, args({"s.lkr"}), output, status};
}

// Formats a location the way messages print it: at(5) gives "'./s.lkr:5'".
std::string at(int line) { return "'./s.lkr:" + std::to_string(line) + "'"; }

TEST(ScriptFiles, FindingAndReadingOnce) {
  // A script found by search is recorded as "./" plus its name, so "app.lkr" and "./app.lkr"
  // collide, while an absolute path is a different name and is read twice. Backslashes become "/"
  // in the recorded name and in messages. A name with a directory is opened as written and never
  // searched in /k directories. An empty script still counts as read. A directory carrying a
  // script's name is found but fails to open.
  runCases({
      {"named twice", {{"app.lkr", ""}}, args({"app.lkr", "app.lkr"}),
       error("Multliple inclusion of linker command file './app.lkr' "), 1},
      {"app.lkr found here is ./app.lkr", {{"app.lkr", ""}}, args({"app.lkr", "./app.lkr"}),
       error("Multliple inclusion of linker command file './app.lkr' "), 1},
      {"app.lkr and its absolute path are two names", {{"app.lkr", "LIBPATH x\n"}},
       args({"app.lkr", "$T/app.lkr"}), dump("libpath: x\nlibpath: x\n"), 0},
      {"a name with a directory is not searched", {{"app.lkr", ""}, {"k/app.lkr", ""}},
       args({"/k", "k", "none/app.lkr"}),
       error("Could not find linker command file 'none/app.lkr'."), 1},
      {"a name with a directory is used as written", {{"k/app.lkr", "LIBPATH k\n"}},
       args({"k/app.lkr"}), dump("libpath: k\n"), 0},
      {"a backslash separates: the script is opened as found",
       {{"app.lkr", "LIBPATH here\n"}}, args({".\\app.lkr"}), dump("libpath: here\n"), 0},
      {"a backslash directory is read as its \"/\" form", {{"k/app.lkr", "LIBPATH k\n"}},
       args({"k\\app.lkr"}), dump("libpath: k\n"), 0},
      {"the \"/\" form is the name in messages", {{"app.lkr", "CODEPAGE\n"}},
       args({".\\app.lkr"}), error("Invalid attributes for CODEPAGE in './app.lkr:1'"), 1},
      {".\\app.lkr and ./app.lkr are one script", {{"app.lkr", ""}},
       args({".\\app.lkr", "./app.lkr"}),
       error("Multliple inclusion of linker command file './app.lkr' "), 1},
      {"missing script", {}, args({"none.lkr"}),
       error("Could not find linker command file 'none.lkr'."), 1},
      {"missing INCLUDE", {{"s.lkr", "INCLUDE none.lkr\n"}}, args({"s.lkr"}),
       error("Could not find linker command file 'none.lkr'."), 1},
      {"an empty script counts as read", {{"s.lkr", ""}, {"t.lkr", "INCLUDE s.lkr\n"}},
       args({"s.lkr", "t.lkr"}), error("Multliple inclusion of linker command file './s.lkr' "),
       1},
      {"INCLUDE of itself", {{"s.lkr", "INCLUDE s.lkr\n"}}, args({"s.lkr"}),
       error("Multliple inclusion of linker command file './s.lkr' "), 1},
      {"INCLUDE cycle", {{"a.lkr", "INCLUDE b.lkr\n"}, {"b.lkr", "INCLUDE a.lkr\n"}},
       args({"a.lkr"}), error("Multliple inclusion of linker command file './a.lkr' "), 1},
      {"a directory named like a script does not open", {{"d.lkr/x", ""}}, args({"d.lkr"}),
       error("Could not open './d.lkr'"), 1},
      {"nor a directory named with its directory", {{"k/d.lkr/x", ""}}, args({"k\\d.lkr"}),
       error("Could not open 'k/d.lkr'"), 1},
  });
}

TEST(ScriptFiles, SearchOrder) {
  // Each copy of inc.lkr names its own directory in a LIBPATH, so the dump shows which copy was
  // read.
  const Files both = {{"kdir/inc.lkr", "LIBPATH k\n"}, {"ldir/inc.lkr", "LIBPATH l\n"}};
  Files withCurrent = both;
  withCurrent.push_back({"inc.lkr", "LIBPATH current\n"});
  Files lkrpathOnly = {{"ldir/inc.lkr", "LIBPATH l\n"}};
  auto withScript = [](Files files, const std::string& text) {
    files.push_back({"s.lkr", text});
    return files;
  };
  // The search goes to the current directory, then /k directories, then LKRPATH directories. An
  // LKRPATH serves only INCLUDEs after it, even on the same line. A /k after the script on the
  // command line still serves it. A found script is recorded as "ldir/inc.lkr", whether LKRPATH
  // reads "ldir/" or "ldir\\".
  runCases({
      {"/k before LKRPATH", withScript(both, "LKRPATH ldir\nINCLUDE inc.lkr\n"),
       args({"/k", "kdir", "s.lkr"}), dump("libpath: k\n"), 0},
      {"current directory first", withScript(withCurrent, "LKRPATH ldir\nINCLUDE inc.lkr\n"),
       args({"/kkdir", "s.lkr"}), dump("libpath: current\n"), 0},
      {"LKRPATH serves a later INCLUDE", withScript(lkrpathOnly, "LKRPATH ldir\nINCLUDE inc.lkr\n"),
       args({"s.lkr"}), dump("libpath: l\n"), 0},
      {"LKRPATH serves a later INCLUDE on the same line",
       withScript(lkrpathOnly, "LKRPATH ldir INCLUDE inc.lkr\n"), args({"s.lkr"}),
       dump("libpath: l\n"), 0},
      {"LKRPATH does not serve an earlier INCLUDE",
       withScript(lkrpathOnly, "INCLUDE inc.lkr\nLKRPATH ldir\n"), args({"s.lkr"}),
       error("Could not find linker command file 'inc.lkr'."), 1},
      {"a found script is known by its path", withScript(lkrpathOnly, "LKRPATH ldir/\nINCLUDE inc.lkr\n"),
       args({"s.lkr", "ldir/inc.lkr"}),
       error("Multliple inclusion of linker command file 'ldir/inc.lkr' "), 1},
      {"/k directories are seen by a script before /k", withScript(both, "INCLUDE inc.lkr\n"),
       args({"s.lkr", "/k", "kdir"}), dump("libpath: k\n"), 0},
      // A script is opened under the name its search tested.
      {"a /k directory written with a backslash", withScript(both, "INCLUDE inc.lkr\n"),
       args({"/k", "kdir\\", "s.lkr"}), dump("libpath: k\n"), 0},
      {"an LKRPATH directory written with a backslash",
       withScript(lkrpathOnly, "LKRPATH ldir\\\nINCLUDE inc.lkr\n"), args({"s.lkr"}),
       dump("libpath: l\n"), 0},
      {"the found form names the script",
       withScript(lkrpathOnly, "LKRPATH ldir\\\nINCLUDE inc.lkr\n"),
       args({"s.lkr", "ldir/inc.lkr"}),
       error("Multliple inclusion of linker command file 'ldir/inc.lkr' "), 1},
      {"a directory named like the script, found first, does not open",
       withScript({{"d1/inc.lkr/x", ""}, {"kdir/inc.lkr", "LIBPATH k\n"}}, "INCLUDE inc.lkr\n"),
       args({"/k", "d1;kdir", "s.lkr"}), error("Could not open 'd1/inc.lkr'"), 1},
  });
}

// The directories beside and above the program: a copy of the driver in a
// tree of its own.
TEST(ScriptFiles, ProgramDirectories) {
  struct Case {
    const char* title;
    std::vector<std::string> places;  // where xt4420_g.lkr stands; its LIBPATH names the place
    std::string found;
  };
  // No script is named on the command line, so the driver reads the part's default script
  // xt4420_g.lkr, taking the first place in this order.
  const std::vector<Case> cases = {
      {"current directory first", {"work", "inst/bin/LKR", "inst/lkr"}, "work"},
      {"bin/LKR before bin/lkr", {"inst/bin/LKR", "inst/bin/lkr"}, "inst/bin/LKR"},
      {"bin/lkr before ../LKR", {"inst/bin/lkr", "inst/LKR"}, "inst/bin/lkr"},
      {"../LKR before ../lkr", {"inst/LKR", "inst/lkr"}, "inst/LKR"},
      {"../lkr before /k", {"inst/lkr", "kdir"}, "inst/lkr"},
      {"/k last", {"kdir"}, "kdir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    testsupport::TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("inst/bin"));
    fs::create_directories(dir.file("work"));
    fs::create_directories(dir.file("db"));
    // The copy lives in inst/bin, so its program directory is inst/bin and ".." is inst.
    const std::string driver = dir.file("inst/bin/parser_driver");
    fs::copy_file(testsupport::programPath("parser_driver"), driver);
    // Gives the owner read, write and execute rights on the copy, replacing its mode.
    fs::permissions(driver, fs::perms::owner_all);
    testsupport::writeFile(dir.file("db/8bit_device.info"), deviceDatabase());
    for (const std::string& place : c.places) {
      fs::create_directories(dir.file(place));
      testsupport::writeFile(dir.file(place + "/xt4420_g.lkr"), "LIBPATH " + place + "\n");
    }
    // Started in work, so "/k ../kdir" names the kdir beside work. /b gives the same db/x path
    // that runDriver uses.
    const testsupport::RunResult result = testsupport::runProgram(
        driver, {"/b", dir.file("db/x"), "/p", "xt4420", "/k", "../kdir"}, dir.file("work"));
    EXPECT_EQ(result.status, 0);
    // Only one place's script is read, so finding its libpath line is enough.
    EXPECT_NE(result.output.find("libpath: " + c.found + "\n"), std::string::npos)
        << result.output;
  }
}

TEST(ScriptFiles, Lines) {
  const std::string longName(2000, 'a');
  // Line numbers count from 1 and include blank lines. An included script counts its own lines,
  // and the outer script continues where it left off. Lines over 1023 characters are read whole.
  // CR LF and a missing final line end are accepted. "//" cuts the line even inside quotes, which
  // leaves an unclosed quote. Garbage is echoed byte for byte; the strings are built with length 5
  // to keep the NUL.
  runCases({
      script("line numbers count from 1", "\n\nLIBPATH x\n  \nBOGUS\n",
             error("Unrecognized input in " + at(5) + ": BOGUS"), 1),
      {"line numbers of an included script",
       {{"s.lkr", "\nINCLUDE inc.lkr\nBOGUS\n"}, {"inc.lkr", "\n\nLIBPATH a\n"}}, args({"s.lkr"}),
       error("Unrecognized input in " + at(3) + ": BOGUS"), 1},
      {"errors in an included script name it",
       {{"s.lkr", "\nINCLUDE inc.lkr\n"}, {"inc.lkr", "\nBAD\n"}}, args({"s.lkr"}),
       error("Unrecognized input in './inc.lkr:2': BAD"), 1},
      script("a line longer than 1023 characters is read whole",
             "LIBPATH " + longName + "\nLIBPATH b\n",
             dump("libpath: " + longName + "\nlibpath: b\n")),
      script("carriage return line ends", "LIBPATH a\r\nLIBPATH b\r\n",
             dump("libpath: a\nlibpath: b\n")),
      script("a last line without line end", "LIBPATH a", dump("libpath: a\n")),
      script("blank lines and comments", "\n   \n\t\n// LIBPATH x\n  \tLIBPATH a // b\n",
             dump("libpath: a\n")),
      script("a comment inside quotes cuts too", "LIBPATH \"a//b\"\n",
             error("Illegal <libpath> for LIBPATH in " + at(1)), 1),
      script("binary garbage", std::string("\x01\x02\xff\x00z\n", 5),
             error("Unrecognized input in " + at(1) + ": " + std::string("\x01\x02\xff\x00z", 5)),
             1),
  });
}

TEST(ScriptStatements, PathsFilesAndIncludes) {
  // Keywords must be upper case, and several statements may share a line. LIBPATH takes a ";" list
  // in which a trailing ";" is allowed but an empty piece is not; quotes allow blanks. FILES sorts
  // names by extension: .o are objects, .lib or .LIB are libraries. A bare extension is refused,
  // and FILES stops at an unclosed quote once it has a name. ERROR reports its whole line plus a
  // trailing blank, even when a statement precedes it.
  runCases({
      script("keyword in lower case", "libpath x\n",
             error("Unrecognized input in " + at(1) + ": libpath"), 1),
      script("LIBPATH quoted piece and a second one", "LIBPATH \"a b\";c\n",
             dump("libpath: a b\nlibpath: c\n")),
      script("LIBPATH a;", "LIBPATH a;\n", dump("libpath: a\n")),
      script("LIBPATH a;;b", "LIBPATH a;;b\n", error("Illegal <libpath> for LIBPATH in " + at(1)),
             1),
      script("LIBPATH alone", "LIBPATH\n", error("Illegal <libpath> for LIBPATH in " + at(1)), 1),
      script("LIBPATH ;", "LIBPATH ;\n", error("Illegal <libpath> for LIBPATH in " + at(1)), 1),
      script("LIBPATH unclosed quote", "LIBPATH \"a\n",
             error("Illegal <libpath> for LIBPATH in " + at(1)), 1),
      script("LIBPATH empty quotes", "LIBPATH \"\"\n",
             error("Illegal <libpath> for LIBPATH in " + at(1)), 1),
      script("two statements on one line", "LIBPATH a LKRPATH b LIBPATH c\n",
             dump("libpath: a\nlibpath: c\n")),
      script("LIBPATH a b", "LIBPATH a b\n", error("Unrecognized input in " + at(1) + ": b"), 1),
      script("LKRPATH alone", "\nLKRPATH\n", error("Illegal <lkrpath> for LKRPATH in " + at(2)), 1),
      script("LKRPATH ;x", "LKRPATH ;x\n", error("Illegal <lkrpath> for LKRPATH in " + at(1)), 1),
      script("FILES", "FILES main.o util.LIB \"my lib.lib\"\n",
             dump("object: main.o\nlibrary: util.LIB\nlibrary: my lib.lib\n")),
      script("FILES with a word of another kind", "FILES main.o x.c\n",
             error("Illegal <filename> for FILES in " + at(1)), 1),
      script("FILES .o", "FILES .o\n", error("Illegal <filename> for FILES in " + at(1)), 1),
      script("FILES .lib is too short", "FILES .lib\n",
             error("Illegal <filename> for FILES in " + at(1)), 1),
      script("FILES alone", "FILES\n", error("Illegal <filename> for FILES in " + at(1)), 1),
      script("FILES a.o then an unclosed quote", "FILES a.o \"b.o\n", dump("object: a.o\n")),
      script("FILES with only an unclosed quote", "FILES \"b.o\n",
             error("Illegal <filename> for FILES in " + at(1)), 1),
      script("FILES twice the same", "FILES a.o\nFILES a.o\n",
             error("mutliple inclusion of object file 'a.o' "), 1),
      {"INCLUDE two scripts in order",
       {{"s.lkr", "INCLUDE a.lkr b.lkr\nLIBPATH s\n"}, {"a.lkr", "LIBPATH a\n"},
        {"b.lkr", "LIBPATH b\n"}},
       args({"s.lkr"}), dump("libpath: a\nlibpath: b\nlibpath: s\n"), 0},
      script("INCLUDE a.txt", "INCLUDE a.txt\n", error("Illegal <filename> for INCLUDE in " + at(1)),
             1),
      script("INCLUDE alone", "INCLUDE\n", error("Illegal <filename> for INCLUDE in " + at(1)), 1),
      script("ERROR", "ERROR device not supported\n", error("ERROR device not supported "), 1),
      script("ERROR after a statement", "LIBPATH a  ERROR  x\n", error("LIBPATH a  ERROR  x "), 1),
      script("CODEPAGE followed by SECTION", "CODEPAGE NAME=p START=0 END=1 SECTION NAME=x ROM=p\n",
             error("Invalid attributes for CODEPAGE in " + at(1)), 1),
      script("unknown keyword", "STACKS SIZE=1\n",
             error("Unrecognized input in " + at(1) + ": STACKS"), 1),
  });
  // With /q only the error line is printed, without the summary and blank line.
  runCases({{"ERROR when quiet: no summary", {{"s.lkr", "ERROR stop\n"}},
             args({"/q", "s.lkr"}), "Error - ERROR stop \n", 1}});
}

TEST(ScriptStatements, SectionStackHeap) {
  const std::string memories =
      "CODEPAGE NAME=vectors START=0 END=0xFF\nDATABANK NAME=gpr1 START=0x100 END=0x1FF\n";
  // SECTION needs NAME and at least one of ROM and RAM, each at most once, with no blanks around
  // "=". Only the first "=" splits, so values may contain "=". STACK needs SIZE, and a non-number
  // size reads as 0. HEAP takes MINSIZE alone, and a second HEAP errors with both sizes in
  // decimal. Numbers past 32 bits saturate at 4294967295.
  runCases({
      script("SECTION with ROM, RAM and both",
             memories + "SECTION NAME=.vectors ROM=vectors\nSECTION NAME=buf RAM=gpr1\n"
                        "SECTION NAME=x ROM=vectors RAM=gpr1\n",
             dump("codepage: vectors 0x00000000-0x000000ff\n"
                  "databank: gpr1 0x00000100-0x000001ff\n"
                  "SectionDesc:  cName=.vectors, cLoadMemory=vectors, cRunMemory=\n"
                  "SectionDesc:  cName=buf, cLoadMemory=, cRunMemory=gpr1\n"
                  "SectionDesc:  cName=x, cLoadMemory=vectors, cRunMemory=gpr1\n")),
      script("SECTION NAME alone", "SECTION NAME=x\n",
             error("Invalid attributes for SECTION in " + at(1)), 1),
      script("SECTION ROM alone", "SECTION ROM=a\n",
             error("Invalid attributes for SECTION in " + at(1)), 1),
      script("SECTION ROM twice", "SECTION NAME=x ROM=a ROM=b\n",
             error("Invalid attributes for SECTION in " + at(1)), 1),
      script("SECTION SIZE", "SECTION NAME=x SIZE=4\n",
             error("Invalid attributes for SECTION in " + at(1)), 1),
      script("SECTION NAME = x", "SECTION NAME = x ROM=a\n",
             error("Invalid attributes for SECTION in " + at(1)), 1),
      script("SECTION NAME=", "SECTION NAME= ROM=a\n",
             error("Invalid attributes for SECTION in " + at(1)), 1),
      script("SECTION value with =", "DATABANK NAME=a=b START=0 END=1\nSECTION NAME=x=y RAM=a=b\n",
             dump("databank: a=b 0x00000000-0x00000001\n"
                  "SectionDesc:  cName=x=y, cLoadMemory=, cRunMemory=a=b\n")),
      script("STACK SIZE=0x40", "STACK SIZE=0x40\n",
             dump("StackDesc:  cSize=0x00000040, cRunMemory=\n")),
      script("STACK with RAM", memories + "STACK SIZE=16 RAM=gpr1\n",
             dump("codepage: vectors 0x00000000-0x000000ff\n"
                  "databank: gpr1 0x00000100-0x000001ff\n")
                 .insert(header().size(), "StackDesc:  cSize=0x00000010, cRunMemory=gpr1\n")),
      script("STACK RAM alone", "STACK RAM=gpr1\n",
             error("Invalid attributes for STACK in " + at(1)), 1),
      script("STACK SIZE=abc", "STACK SIZE=abc\n",
             dump("StackDesc:  cSize=0x00000000, cRunMemory=\n")),
      script("STACK SIZE twice", "STACK SIZE=1 SIZE=2\n",
             error("Invalid attributes for STACK in " + at(1)), 1),
      script("HEAP MINSIZE=0x100", "HEAP MINSIZE=0x100\n", dump("heap: 256\n")),
      script("HEAP alone", "HEAP\n", error("Invalid attributes for HEAP in " + at(1)), 1),
      script("HEAP PROTECTED", "HEAP MINSIZE=1 PROTECTED\n",
             error("Invalid attributes for HEAP in " + at(1)), 1),
      script("second HEAP", "HEAP MINSIZE=0x100\nHEAP MINSIZE=0x80\n",
             error("multiple min heap sizes declared: '256', '128'"), 1),
      script("huge numbers saturate", "HEAP MINSIZE=0x1FFFFFFFFF\n", dump("heap: 4294967295\n")),
  });
}

}  // namespace

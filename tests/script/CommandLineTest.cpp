// The command line of the linker proper, run end to end through the driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "ParserTestSupport.h"

using namespace parsertest;

namespace {

// The help text is expected word for word, trailing blanks included. Every case in this file that
// expects it also expects exit status 1, whichever way the help was asked for.
const char* const kHelpScreen =
    "Syntax:   varnel { cmdfile | [objfile] | [libfile] | [option] } ...  \n"
    "  'cmdfile' is the name of a linker command file.              \n"
    "       All linker command files must have the extension '.lkr' \n"
    "  'objfile' is the name of an assembler or compiler generated object file. \n"
    "       All object files must have the extension '.o'.          \n"
    "  'libfile' is the name of a librarian created library file.   \n"
    "       All library files must have the extension '.lib'.       \n"
    "  'option'  is a linker command line option described below.   \n"
    "\n"
    "Linker command line options:                                   \n"
    "   /o <filename>    : specify output file 'filename', default is 'a.out'  \n"
    "   /m <filename>    : create map file 'filename'                          \n"
    "   /l <pathlist>    : list of directories to search for library/object files\n"
    "   /k <pathlist>    : list of directories to search for linker command files\n"
    "   /n <length>      : number of lines per listing page (0 = no pagination)\n"
    "   /h, /?           : show this help screen                   \n"
    "   /a <hexformat>   : specify format of hex programming file  \n"
    "                    : valid formats are INHX8M, INHX8S, INHX32\n"
    "   /d               : do not create listing file              \n"
    "   /w               : do not invoke KESTOR (no .COD or .LST file)\n"
    "   /x               : do not invoke PALUDE (no .HEX, .HXL, or .HXH file)\n"
    "   /q               : quiet mode operation (display no warnings or errors)\n"
    "   /v               : verbose mode operation (display all warnings and errors)\n"
    "   /u <sym[=value]> : define linker script symbol and optionally assign value to it\n"
    "   /g               : generate the report file for stack analysis\n"
    "   /i               : generate the .LST file and no .COD file \n";

// A script with no statements, so that the dump holds only what the command line itself adds.
// Naming "s.lkr" on the line also keeps the generic script from being read, as GenericScript
// shows.
const Files kEmptyScript = {{"s.lkr", ""}};
// The value of A is substituted into this LIBPATH, so the dumped libpath shows which /u value won.
// For example, /u A=1 then /uA=2 gives "libpath: 2".
const Files kLibpathA = {{"s.lkr", "LIBPATH A\n"}};

// Help wins over everything else here: no arguments at all, "/?", "-H" in capitals, and "/h" after
// an otherwise valid device and script all print the help screen and return 1. The first case runs
// in a call of its own that passes false as the second argument.
TEST(CommandLine, HelpScreen) {
  runCases({{"no argument at all", {}, {}, kHelpScreen, 1}}, false);
  runCases({
      {"/?", {}, {"/?"}, kHelpScreen, 1},
      {"-H", {}, {"-H"}, kHelpScreen, 1},
      {"help after other options", kEmptyScript, {"/p", "xt4420", "s.lkr", "/h"}, kHelpScreen, 1},
  });
}

TEST(CommandLine, Device) {
  // This message is expected only when a script is given and nothing else failed. With "/J", the
  // unknown-switch error is reported instead.
  const char* notSpecified = "Device not specified. Use /p option to specify a device.";
  // Rules traced by these cases: the switch letter and a value attached to it ("-pxt4420") are
  // both accepted, and only the first /p names the device. "TARNO" is passed to dump with the core
  // name tn100. /c adds p<device>.lib wherever it stands relative to /p. An unknown device is
  // shown as typed when it comes from /p alone, but in lower case when /c is also on the line.
  runCases({
      {"no /p", kEmptyScript, {"s.lkr"}, error(notSpecified), 1},
      {"no /p, after the other arguments' errors", {}, {"/J"}, error("unknown switch: /j"), 1},
      {"/p last", {}, {"/p"}, error("/p deviceNumber"), 1},
      {"/P in capitals", kEmptyScript, {"/P", "XT4420", "s.lkr"}, dump(""), 0},
      {"value in the same argument", kEmptyScript, {"-pxt4420", "s.lkr"}, dump(""), 0},
      {"unknown device shown as typed", kEmptyScript, {"/p", "NoPart", "s.lkr"},
       error("device 'NoPart' is not recognized"), 1},
      {"generic core name", kEmptyScript, {"/p", "TARNO", "s.lkr"}, dump("", "tn100"), 0},
      {"first /p names the device", kEmptyScript, {"/p", "xt4420", "s.lkr", "/p", "qz880"},
       dump(""), 0},
      {"/c adds the device library", kEmptyScript, {"/p", "xt4420", "s.lkr", "/c"},
       dump("library: pxt4420.lib\n"), 0},
      {"/c before /p loads the part", kEmptyScript, {"/c", "/p", "xt4420", "s.lkr"},
       dump("library: pxt4420.lib\n"), 0},
      {"/c without /p", kEmptyScript, {"/c", "s.lkr"},
       error("-p <partname> is also required with -c"), 1},
      {"/c with an unknown device", kEmptyScript, {"/c", "/p", "NOPE", "s.lkr"},
       error("device 'nope' is not recognized"), 1},
  });
}

// With no script anywhere on the command line, /p reads <device>_g.lkr from the working directory;
// a core name reads its core's file (tarno reads tn100_g.lkr). In the last case the second /p
// rereads the first device's generic script, which the error message names. The message is matched
// exactly.
TEST(CommandLine, GenericScript) {
  const Files generic = {{"xt4420_g.lkr", "CODEPAGE NAME=p0 START=0 END=0x1FF\n"}};
  const Files coreGeneric = {{"tn100_g.lkr", "CODEPAGE NAME=g START=0 END=0xF\n"}};
  runCases({
      {"generic script read at /p", generic, {"/p", "xt4420"},
       dump("codepage: p0 0x00000000-0x000001ff\n"), 0},
      {"generic script of a core name", coreGeneric, {"/p", "tarno"},
       dump("codepage: g 0x00000000-0x0000000f\n", "tn100"), 0},
      {"missing generic script", {}, {"/p", "qz880"},
       error("Could not find Generic linker commands for this device."), 1},
      {"a script anywhere on the line: no generic script", kEmptyScript, {"/p", "xt4420", "s.lkr"},
       dump(""), 0},
      {"two /p read the generic script twice", generic, {"/p", "xt4420", "/p", "qz880"},
       error("Multliple inclusion of linker command file './xt4420_g.lkr' "), 1},
  });
}

TEST(CommandLine, Symbols) {
  // An #IFDEF with no name tests the empty symbol name, so this script shows whether that name is
  // defined.
  const Files ifdefEmpty = {{"s.lkr", "#IFDEF\nLIBPATH yes\n#ELSE\nLIBPATH no\n#FI\n"}};
  // A is only tested by #IFDEF and then written literally, so "libpath: A" means A is defined but
  // was given no value.
  const Files ifdefA = {{"s.lkr", "#IFDEF A\nLIBPATH A\n#ELSE\nLIBPATH no\n#FI\n"}};
  // How /u behaves, traced through these cases: the last value of a name wins; "A B=1" does not
  // define A. Both "=5" and a bare trailing /u define the empty name. A /u that comes after the
  // script on the line still affects that script, so symbols are in place before any script is
  // read.
  runCases({
      {"/u twice: the last value", kLibpathA, {"/p", "xt4420", "/u", "A=1", "/uA=2", "s.lkr"},
       dump("libpath: 2\n"), 0},
      {"/u without value: defined, not substituted", ifdefA, {"/p", "xt4420", "/u", "A", "s.lkr"},
       dump("libpath: A\n"), 0},
      {"/u with a blank in the name: empty value", ifdefA,
       {"/p", "xt4420", "-u", "A B=1", "s.lkr"}, dump("libpath: no\n"), 0},
      {"/u =5 defines the empty name", ifdefEmpty, {"/p", "xt4420", "/u", "=5", "s.lkr"},
       dump("libpath: yes\n"), 0},
      {"/u last defines the empty name", ifdefEmpty, {"/p", "xt4420", "s.lkr", "/u"},
       dump("libpath: yes\n"), 0},
      {"no /u: empty name undefined", ifdefEmpty, {"/p", "xt4420", "s.lkr"},
       dump("libpath: no\n"), 0},
      {"/u seen by a script before it", kLibpathA, {"/p", "xt4420", "s.lkr", "/u", "A=late"},
       dump("libpath: late\n"), 0},
  });
}

TEST(CommandLine, ValueOptions) {
  const std::vector<std::string> p = {"/p", "xt4420", "s.lkr"};
  // Builds the device and script arguments first and then appends the option under test, so every
  // case below has a valid base line.
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = p;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // /a takes only the formats written in capitals, and a second /a is accepted. /n needs all
  // digits. /l allows an empty piece only at the end ("a;" keeps a), while an empty piece at the
  // front or middle is refused. For /z, the last value of a name wins. A=011 is read as octal, 8+1
  // = 9, which replaces A=010. 0x10 is hex 16, 10 is decimal 0xa, junk becomes 0, and 99999999999
  // saturates to 0xffffffff. /m is refused for a bare directory, and for a repeat even of the same
  // name.
  runCases({
      {"/a inhx32 refused", kEmptyScript, with({"/a", "inhx32"}),
       error("-a switch requires <hexformat>"), 1},
      {"/a last refused", kEmptyScript, with({"/a"}), error("-a switch requires <hexformat>"), 1},
      {"/a INHX32 accepted", kEmptyScript, with({"/a", "INHX32"}), dump(""), 0},
      {"/aINHX8S accepted", kEmptyScript, with({"/aINHX8S", "/a", "INHX8M"}), dump(""), 0},
      {"/n 0", kEmptyScript, with({"/n", "0"}), dump(""), 0},
      {"/n 12a", kEmptyScript, with({"/n", "12a"}), error("-n switch requires <length>"), 1},
      {"/n last", kEmptyScript, with({"/n"}), error("-n switch requires <length>"), 1},
      {"/l a;", kEmptyScript, with({"/l", "a;"}), dump("libpath: a\n"), 0},
      {"/l a;b", kEmptyScript, with({"/la;b"}), dump("libpath: a\nlibpath: b\n"), 0},
      {"/l ;a", kEmptyScript, with({"/l", ";a"}), error("-l switch requires <pathlist>"), 1},
      {"/l last", kEmptyScript, with({"/l"}), error("-l switch requires <pathlist>"), 1},
      {"/k empty piece", kEmptyScript, with({"/k", "a;;b"}), error("-k switch requires <pathlist>"),
       1},
      {"/z values", kEmptyScript,
       with({"/z", "A=010", "/zB=0x10", "/z", "C=10", "/z", "D=junk", "/z", "A=011"}),
       dump("symbol: A=0x00000009\nsymbol: B=0x00000010\nsymbol: C=0x0000000a\n"
            "symbol: D=0x00000000\n"),
       0},
      {"/z huge", kEmptyScript, with({"/z", "E=99999999999"}), dump("symbol: E=0xffffffff\n"), 0},
      {"/z X", kEmptyScript, with({"/z", "X"}), error("/z symbol=0Xnnn"), 1},
      {"/z =5", kEmptyScript, with({"/z", "=5"}), error("/z symbol=0Xnnn"), 1},
      {"/z X=", kEmptyScript, with({"/z", "X="}), error("/z symbol=0Xnnn"), 1},
      {"/z name with a blank", kEmptyScript, with({"/z", "X Y=1"}), error("/z symbol=0Xnnn"), 1},
      {"/m and /o", kEmptyScript, with({"/m", "app.map", "-oapp.out"}),
       dump("map: app.map\noutput: app.out\n"), 0},
      {"/m twice", kEmptyScript, with({"/m", "a.map", "/m", "a.map"}),
       error("multiple map files declared: 'a.map', 'a.map'"), 1},
      {"/o twice", kEmptyScript, with({"/o", "a.out", "/o", "b.out"}),
       error("multiple output files declared: 'a.out', 'b.out'"), 1},
      {"/m with no file name", kEmptyScript, with({"/m", "dir/"}),
       error("-m switch requires <filename>"), 1},
      {"/o empty", kEmptyScript, with({"/o", ""}), error("-o switch requires <filename>"), 1},
      {"/b last", kEmptyScript, with({"/b"}), error("/b path"), 1},
  });
}

TEST(CommandLine, LongOptions) {
  // Long options are matched exactly in lower case, with either "/" or "-" in front, and repeats
  // are all kept. "/Mod-init" falls back to /m with the rest of the argument, "od-init", as its
  // value. "/Strip-section" and "/stripped" both act as the one-letter /s. The argument after a
  // long option is always taken as its value, even when it looks like an object file.
  runCases({
      {"/mod-init and /strip-section", kEmptyScript,
       {"/p", "xt4420", "s.lkr", "/mod-init", "X=0x10", "-mod-init", "Y=7", "/strip-section",
        ".text", "-strip-section", ".text"},
       dump("modinit: X=0x00000010\nmodinit: Y=0x00000007\n"
            "strip-section: .text\nstrip-section: .text\n"),
       0},
      {"/mod-init value without digits", kEmptyScript,
       {"/p", "xt4420", "s.lkr", "/mod-init", "X=junk"}, dump("modinit: X=0x00000000\n"), 0},
      {"/mod-init without =", kEmptyScript, {"/p", "xt4420", "s.lkr", "/mod-init", "X"},
       error("/mod-init symbol=0Xnnn"), 1},
      {"/mod-init last", kEmptyScript, {"/p", "xt4420", "s.lkr", "/mod-init"},
       error("/mod-init symbol=0Xnnn"), 1},
      {"/strip-section last", kEmptyScript, {"/p", "xt4420", "s.lkr", "/strip-section"},
       error("/strip-section switch requires <section name>"), 1},
      {"/Mod-init is /m", kEmptyScript, {"/p", "xt4420", "s.lkr", "/Mod-init"},
       dump("map: od-init\n"), 0},
      {"/Strip-section and /stripped are /s", kEmptyScript,
       {"/p", "xt4420", "s.lkr", "/Strip-section", "/stripped"},
       dump("", "xt4420", "absoluteMode=0 stackAnalysis=0 evenFillStart=0 strip=1"), 0},
      // The value of a long option is never taken for an input, in either pass.
      {"long option values are not inputs", kEmptyScript,
       {"/p", "xt4420", "s.lkr", "/strip-section", "missing.o", "/mod-init", "m.o=1"},
       dump("modinit: m.o=0x00000001\nstrip-section: missing.o\n"), 0},
  });
}

TEST(CommandLine, Inputs) {
  // abs.o and rel.o differ only in the value passed to objectHeader. The dumps below show that
  // 0x10 turns absolute mode on and 0x02 does not.
  const Files objects = {{"s.lkr", "FILES b.o\n"},
                         {"abs.o", objectHeader(0x10)},
                         {"rel.o", objectHeader(0x02)}};
  // Inputs are listed in the order they are met, with a script's FILES entries placed where that
  // script stands. Absolute mode follows only the last object named on the command line. An
  // unreadable or too-short object (19 bytes) fails even when "/?" comes earlier. A duplicate
  // object is refused whether it repeats on the line or also comes from a script. Values of /o, /m
  // and /l are never taken as inputs. A name needs more than ".o" to count as an object. An
  // absolute path counts as an input only if it exists; otherwise it is reported as a switch.
  runCases({
      {"inputs in command-line order with the script's", objects,
       {"/p", "xt4420", "abs.o", "s.lkr", "rel.o", "x.lib"},
       dump("object: abs.o\nobject: b.o\nobject: rel.o\nlibrary: x.lib\n"), 0},
      {"the last object decides absolute mode", objects, {"/p", "xt4420", "rel.o", "abs.o", "s.lkr"},
       dump("object: rel.o\nobject: abs.o\nobject: b.o\n", "xt4420",
            "absoluteMode=1 stackAnalysis=0 evenFillStart=0 strip=0"),
       0},
      {"objects named in scripts do not count", objects, {"/p", "xt4420", "abs.o", "rel.o", "s.lkr"},
       dump("object: abs.o\nobject: rel.o\nobject: b.o\n"), 0},
      {"missing object, before the second pass", kEmptyScript, {"/?", "/p", "xt4420", "no.o"},
       error("Error reading object file 'no.o'"), 1},
      {"short object", {{"short.o", std::string(19, '\0')}}, {"/p", "xt4420", "short.o"},
       error("Error reading object file 'short.o'"), 1},
      {"an object named with a backslash directory is read where it was found",
       {{"sub/abs.o", objectHeader(0x10)}, {"s.lkr", ""}}, {"/p", "xt4420", "s.lkr", "sub\\abs.o"},
       dump("object: sub\\abs.o\n", "xt4420",
            "absoluteMode=1 stackAnalysis=0 evenFillStart=0 strip=0"),
       0},
      {"a directory named like an object", {{"dir.o/x", ""}}, {"/p", "xt4420", "s.lkr", "dir.o"},
       error("Error reading object file 'dir.o'"), 1},
      {"object twice", objects, {"/p", "xt4420", "s.lkr", "rel.o", "rel.o"},
       error("mutliple inclusion of object file 'rel.o' "), 1},
      {"object named in a script and on the command line", {{"s.lkr", "FILES rel.o\n"}, objects[2]},
       {"/p", "xt4420", "rel.o", "s.lkr"}, error("mutliple inclusion of object file 'rel.o' "), 1},
      {"library twice", kEmptyScript, {"/p", "xt4420", "s.lkr", "a.LIB", "a.LIB"},
       error("mutliple inclusion of library file 'a.LIB' "), 1},
      {"an option with an object-like value is an option in both passes", kEmptyScript,
       {"/p", "xt4420", "s.lkr", "/oapp.o", "-mx.o"}, dump("map: x.o\noutput: app.o\n"), 0},
      {"value arguments are not inputs", kEmptyScript,
       {"/p", "xt4420", "s.lkr", "/o", "x.o", "/m", "y.lkr", "/l", "z.c"},
       dump("map: y.lkr\noutput: x.o\nlibpath: z.c\n"), 0},
      {"unrecognized input", kEmptyScript, {"/p", "xt4420", "s.lkr", "main.c"},
       error("unrecognized input: main.c"), 1},
      {"a name too short to be an object", kEmptyScript, {"/p", "xt4420", "s.lkr", ".o"},
       error("unrecognized input: .o"), 1},
      {"an existing absolute path is an input", {{"s.lkr", "FILES a.o\n"}},
       {"/p", "xt4420", "$T/s.lkr"}, dump("object: a.o\n"), 0},
      {"a missing absolute path is a switch", kEmptyScript,
       {"/p", "xt4420", "s.lkr", "$T/nothing.lkr"}, error("unknown switch: $T/nothing.lkr"), 1},
  });
}

TEST(CommandLine, Switches) {
  // Flag letters are accepted in either case with "/" or "-". Unknown switches are echoed in lower
  // case. A lone "/" names an existing directory, so it is treated as a path. /q leaves only the
  // error line, with no summary. The "ignored" warnings appear only under /v without /q, and /v
  // counts wherever it stands on the line.
  runCases({
      {"flags", kEmptyScript, {"/p", "xt4420", "s.lkr", "/f", "-g", "/S", "/d", "/e", "/i", "/w", "/x"},
       dump("", "xt4420", "absoluteMode=0 stackAnalysis=1 evenFillStart=1 strip=1"), 0},
      {"unknown letter shown in lower case", kEmptyScript, {"/p", "xt4420", "s.lkr", "-Jx"},
       error("unknown switch: -jx"), 1},
      {"/r", kEmptyScript, {"/p", "xt4420", "s.lkr", "/r"}, error("unknown switch: /r"), 1},
      // "/" names an existing directory, so it is a path, not a switch.
      {"lone /", kEmptyScript, {"/p", "xt4420", "s.lkr", "/"}, error("unrecognized input: /"), 1},
      {"lone -", kEmptyScript, {"/p", "xt4420", "s.lkr", "-"}, error("unknown switch: -"), 1},
      {"quiet: no summary", kEmptyScript, {"/q", "/p", "xt4420", "s.lkr", "/t"},
       "Error - unknown switch: /t\n", 1},
      {"/a with /x, verbose", kEmptyScript, {"/v", "/p", "xt4420", "s.lkr", "/a", "INHX32", "/x"},
       "Warning - '/a' command line option ignored with '/x'\n" + dump(""), 0},
      {"/n with /w, verbose", kEmptyScript, {"/p", "xt4420", "s.lkr", "/w", "/n", "5", "/v"},
       "Warning - '/n' command line option ignored with '/w'\n" + dump(""), 0},
      {"/a with /x, not verbose", kEmptyScript, {"/p", "xt4420", "s.lkr", "/a", "INHX32", "/x"},
       dump(""), 0},
      {"/a with /x, verbose and quiet", kEmptyScript,
       {"/v", "/q", "/p", "xt4420", "s.lkr", "/a", "INHX32", "/x"}, dump(""), 0},
  });
}

// /b matters only if it comes before /p, because the device database is loaded when /p is handled.
TEST(CommandLine, DatabasePath) {
  // /b after /p changes nothing; the part is already loaded.
  testsupport::RunResult result =
      runDriver(kEmptyScript, {"/p", "xt4420", "s.lkr", "/b", "elsewhere/x"});
  // The full dump for a plain run: the device, exePath as given to /b, the flag line, and the
  // default library path beside the program.
  EXPECT_EQ(result.output, "device: xt4420\nexePath: elsewhere/x\n"
                           "absoluteMode=0 stackAnalysis=0 evenFillStart=0 strip=0\n"
                           "libpath: <bin>/../lib\n");
  EXPECT_EQ(result.status, 0);
  // /b before /p: the database is looked for beside that path.
  result = runDriver(kEmptyScript, {"/b", "$T/nowhere/x", "/p", "xt4420", "s.lkr"});
  EXPECT_EQ(result.status, 1);
  // Only the start of the failure is checked, because the rest of the message holds the temporary
  // path.
  EXPECT_NE(result.output.find("Error: File not found"), std::string::npos) << result.output;
}

// The tool chain's own generic scripts, chosen by /p with the shipped device
// database: each is found one level above the programs and read whole.
TEST(CommandLine, ShippedGenericScripts) {
  // Maps the generic scripts named after a core to the name given to /p. The expected "device:"
  // line still shows the file's stem, so "t12gen" is requested as "tarno" and reported as t12gen.
  const std::map<std::string, std::string> coreNames = {
      {"b16gen", "brant"}, {"q16gen", "quisp"}, {"t12gen", "tarno"},
      {"v14gen", "velmo"}, {"w14gen", "dunselk"}};
  int seen = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(VARNEL_SOURCE_DIR) + "/data/lkr")) {
    const std::string file = entry.path().filename().string();
    // Skips every file not ending in "_g.lkr". A name of exactly six characters is skipped as
    // well, so the stem is never empty.
    if (file.size() <= 6 || file.compare(file.size() - 6, 6, "_g.lkr") != 0) continue;
    const std::string device = file.substr(0, file.size() - 6);
    const auto core = coreNames.find(device);
    const std::string requested = core == coreNames.end() ? device : core->second;
    SCOPED_TRACE(file);
    // Each run gets a fresh, empty working directory, so the generic script can only come from the
    // shipped location.
    testsupport::TempDir dir;
    const testsupport::RunResult result = testsupport::runProgram(
        testsupport::programPath("parser_driver"), {"/p", requested}, dir.path());
    EXPECT_EQ(result.status, 0) << result.output;
    // rfind with start 0 succeeds only at position 0, so this checks that the output begins with
    // the device and program lines.
    EXPECT_EQ(result.output.rfind("device: " + device + "\nexePath: <program>\n", 0), 0u)
        << result.output;
    EXPECT_NE(result.output.find("\ncodepage: "), std::string::npos) << result.output;
    ++seen;
  }
  // Fails if the directory held no generic script, in which case none of the checks in the loop
  // would have run.
  EXPECT_GT(seen, 0);
}

}  // namespace

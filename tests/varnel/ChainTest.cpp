// The whole tool chain on the bundled example, run as a user runs it: tobar
// makes the library, varnel links and starts the real kestor and palude.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CoffFile.h"
#include "IntelHexReader.h"
#include "TestSupport.h"

namespace {

using testsupport::RunResult;
using testsupport::TempDir;
using Words = std::vector<std::string>;

namespace fs = std::filesystem;

constexpr uint32_t kCodeFlag = 0x20, kRomDataFlag = 0x100;

// A copy of one example project in a temporary directory.
class Project {
 public:
  explicit Project(const std::string& name) {
    const fs::path from = fs::path(VARNEL_SOURCE_DIR) / "examples" / name;
    for (const auto& entry : fs::directory_iterator(from)) {
      fs::copy_file(entry.path(), fs::path(cDir.path()) / entry.path().filename());
    }
  }
  RunResult run(const std::string& program, const Words& arguments) const {
    return testsupport::runProgram(testsupport::programPath(program), arguments, cDir.path());
  }
  std::string file(const std::string& name) const { return cDir.file(name); }
  bool has(const std::string& name) const { return testsupport::fileExists(file(name)); }
  std::string read(const std::string& name) const { return testsupport::readFile(file(name)); }

 private:
  TempDir cDir;
};

const Words kThermostatLink = {"thermostat.lkr", "/p", "XT1440", "main.o",  "isr.o",
                               "calc.o",         "/l", ".",      "libmath.lib", "/m",
                               "thermostat.map", "/o", "thermostat.out", "/i"};

// The thermostat project with its library made by tobar.
class Thermostat : public Project {
 public:
  Thermostat() : Project("thermostat") {
    RunResult made = run("tobar", {"/q", "/c", "libmath.lib", "mul8.o", "delay.o", "div8.o"});
    EXPECT_EQ(made.status, 0) << made.output;
  }
};

// Program memory of a linked object: the bytes of its code and romdata
// sections at their addresses, `bytesPerAddress` bytes to an address.
std::map<uint32_t, uint8_t> programMemory(const std::string& path, uint32_t bytesPerAddress) {
  std::map<uint32_t, uint8_t> memory;
  auto object = Coff::make(path);
  if (!object) {
    ADD_FAILURE() << "cannot read " << path;
    return memory;
  }
  for (const auto& [number, name] : object->cScnNum) {
    const CoffScnHdr& header = object->cScnHdr.at(name);
    if ((header.s_flags & (kCodeFlag | kRomDataFlag)) == 0) continue;
    const RawData& bytes = object->cRawData.at(name);
    for (uint32_t i = 0; i < bytes.size(); ++i) {
      memory[header.s_paddr * bytesPerAddress + i] = bytes.data()[i];
    }
  }
  return memory;
}

std::map<uint32_t, uint8_t> hexMemory(const std::string& text) {
  palude_test::HexFileImage image = palude_test::readIntelHex(text, true);
  EXPECT_TRUE(image.valid) << image.problem;
  return image.memory;
}

// The rows of a map-file table, from the line after its title's dash line
// to the first empty line, split at blanks.
std::vector<Words> mapRows(const std::string& map, const std::string& title) {
  std::vector<Words> rows;
  std::istringstream in(map.substr(map.find(title)));
  std::string line;
  std::getline(in, line);  // title
  std::getline(in, line);  // column names
  std::getline(in, line);  // dashes
  while (std::getline(in, line) && !line.empty()) {
    std::istringstream fields(line);
    Words row;
    for (std::string field; fields >> field;) row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

// Name -> address text of the map file's symbols (by name).
std::map<std::string, std::string> mapSymbols(const std::string& map) {
  std::map<std::string, std::string> symbols;
  for (const Words& row : mapRows(map, "Symbols - Sorted by Name")) symbols[row[0]] = row[1];
  return symbols;
}

// Section name -> address text of the map file's section table.
std::map<std::string, std::string> mapSections(const std::string& map) {
  std::map<std::string, std::string> sections;
  for (const Words& row : mapRows(map, "Section Info")) sections[row[0]] = row[2];
  return sections;
}

// The listing address of the first code word after the source line that
// begins with `label` in `file`: the address the label stands for.
std::string listedAddressOf(const std::string& listing, const std::string& label,
                            const std::string& file) {
  constexpr size_t kSourceColumn = 43, kFileColumn = 124;
  std::istringstream in(listing);
  std::string line;
  bool found = false;
  while (std::getline(in, line)) {
    if (!found) {
      found = line.size() > kFileColumn && line.compare(kSourceColumn, label.size(), label) == 0 &&
              line[kSourceColumn + label.size()] == ' ' && line.substr(kFileColumn) == file;
    } else if (line.size() > 6 && line[0] != ' ') {
      return "0x" + line.substr(0, 6);
    }
  }
  return "(not listed)";
}

TEST(Chain, LinksListsAndConvertsTheThermostat) {
  Thermostat project;
  RunResult result = project.run("varnel", kThermostatLink);
  ASSERT_EQ(result.status, 0) << result.output;
  const size_t linker = result.output.find("VARNEL 4.42, Linker");
  const size_t listing = result.output.find("KESTOR 4.42, COFF to COD File Converter");
  const size_t hex = result.output.find("PALUDE 4.42, COFF to HEX File Converter");
  EXPECT_LT(linker, listing);
  EXPECT_LT(listing, hex);
  EXPECT_NE(hex, std::string::npos) << result.output;
  for (const char* name :
       {"thermostat.out", "thermostat.map", "thermostat.lst", "thermostat.hex"}) {
    EXPECT_TRUE(project.has(name)) << name;
  }
  EXPECT_FALSE(project.has("thermostat.cod")) << "kestor under varnel writes the listing only";

  // The hex file holds exactly the program memory of the linked object,
  // two bytes to each 14-bit word.
  EXPECT_EQ(hexMemory(project.read("thermostat.hex")),
            programMemory(project.file("thermostat.out"), 2));
}

TEST(Chain, ListingAndMapAgreeOnTheAddressesOfTheFunctions) {
  Thermostat project;
  ASSERT_EQ(project.run("varnel", kThermostatLink).status, 0);
  const std::string map = project.read("thermostat.map");
  const std::string listing = project.read("thermostat.lst");
  const auto symbols = mapSymbols(map);
  const std::map<std::string, std::string> functions = {
      {"main", "main.asm"},  {"isr", "isr.asm"},    {"average", "calc.asm"},
      {"scale", "calc.asm"}, {"mul8", "mul8.asm"}, {"delay_ms", "delay.asm"}};
  for (const auto& [function, file] : functions) {
    ASSERT_TRUE(symbols.count(function)) << function << " missing from the map file";
    EXPECT_EQ(listedAddressOf(listing, function, file), symbols.at(function)) << function;
  }
  // Only the library members that the program needs are linked.
  EXPECT_FALSE(symbols.count("div8"));

  // The sections go where the script puts them, and the records of average
  // and scale, which never run together, share their bytes; main's and the
  // interrupt routine's do not.
  const auto sections = mapSections(map);
  EXPECT_EQ(sections.at("RESET"), "0x000000");
  EXPECT_EQ(sections.at("INTVEC"), "0x000004");
  EXPECT_EQ(sections.at(".config"), "0x002007");
  const unsigned long calc = std::stoul(sections.at("CALC"), nullptr, 16);
  EXPECT_TRUE(calc >= 0x800 && calc <= 0xFFF) << "CALC is on page 1: " << sections.at("CALC");
  EXPECT_EQ(sections.at("ar_average"), sections.at("ar_scale"));
  EXPECT_NE(sections.at("ar_main"), sections.at("ar_average"));
  EXPECT_NE(sections.at("ar_isr"), sections.at("ar_main"));
}

TEST(Chain, KestorAloneWritesTheDebugFile) {
  Thermostat project;
  Words link = kThermostatLink;
  link.push_back("/x");
  ASSERT_EQ(project.run("varnel", link).status, 0);
  RunResult result = project.run("kestor", {"/q", "/p", "XT1440", "thermostat.out"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(project.has("thermostat.cod"));
  EXPECT_TRUE(project.has("thermostat.lst"));
  EXPECT_FALSE(project.has("thermostat.hex")) << "/x: no hex file";
}

TEST(Chain, MissingLibraryEndsTheLinkBeforeAnyConverter) {
  Project project("thermostat");  // libmath.lib was never made
  RunResult result = project.run("varnel", kThermostatLink);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("Error - could not find file 'libmath.lib'."), std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("KESTOR"), std::string::npos);
  EXPECT_EQ(result.output.find("PALUDE"), std::string::npos);
  for (const char* name : {"thermostat.out", "thermostat.lst", "thermostat.hex"}) {
    EXPECT_FALSE(project.has(name)) << name;
  }
}

// The linker takes the first /p, the driver hands the last one to kestor.
TEST(Chain, UnknownPartEndsKestorWithStatus3) {
  Thermostat project;
  Words link = kThermostatLink;
  link.insert(link.end(), {"/p", "NOSUCH"});
  RunResult result = project.run("varnel", link);
  EXPECT_EQ(result.status, 3);
  EXPECT_NE(result.output.find("Device 'NOSUCH' is not recognized\n"), std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("PALUDE"), std::string::npos);
  EXPECT_TRUE(project.has("thermostat.out"));
  EXPECT_FALSE(project.has("thermostat.hex"));
}

TEST(Chain, BlinkLinksWithTheGenericScriptOfItsPart) {
  Project project("blink");
  RunResult result = project.run("varnel", {"/p", "XT4200", "blink.o", "/o", "blink.out", "/i"});
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(project.has("blink.lst"));
  // BRANT program memory counts bytes.
  EXPECT_EQ(hexMemory(project.read("blink.hex")), programMemory(project.file("blink.out"), 1));
}

// The blinker's program worked out by hand from blink.asm: RESET at 0, the
// empty .cinit table (its count, 0) at 0x2A, the first free byte after the
// vectors, PROG after it at 0x2C; count and outer at 0x00 and 0x01 of the
// access bank.
TEST(Chain, BlinkHexHoldsTheProgramWorkedOutByHand) {
  Project project("blink");
  ASSERT_EQ(project.run("varnel", {"/q", "/p", "XT4200", "blink.o", "/o", "blink.out"}).status, 0);
  EXPECT_EQ(project.read("blink.hex"),
            ":020000040000FA\n"
            ":0400000016EF00F007\n"                      // goto start (0x2C): EF16 F000
            ":02002A000000D4\n"                          // .cinit: no entries
            ":04002C00936A8A6ADF\n"                      // clrf TRISB, A; clrf LATB, A
            ":100030008A701CEC00F0FCD701680068002EFED727\n"  // btg; call wait (0x38);
                                                        // bra loop (-6); setf outer;
                                                        // setf count; decfsz count;
                                                        // bra wait_inner (-2)
            ":06004000012EFBD71200A7\n"                  // decfsz outer; bra wait_outer
                                                        // (-8); return 0
            ":00000001FF\n");
}

// An output name with a blank reaches the linker and both converters as one
// word, and every file is named after it.
TEST(Chain, OutputNameWithABlankNamesEveryFile) {
  Project project("blink");
  RunResult result =
      project.run("varnel", {"/q", "/p", "XT4200", "blink.o", "/o", "my blink.out", "/i"});
  EXPECT_EQ(result.status, 0) << result.output;
  for (const char* name : {"my blink.out", "my blink.lst", "my blink.hex"}) {
    EXPECT_TRUE(project.has(name)) << name;
  }
}

// A lone /v asks the linker for its version; no converter runs.
TEST(Chain, LoneVersionSwitchShowsTheLinkersBanner) {
  Project project("blink");
  RunResult result = project.run("varnel", {"/v"});
  EXPECT_EQ(result.output,
            "VARNEL 4.42, Linker\n"
            "Device Database Version 01.00\n"
            "Copyright (c) 2026 The VARNEL tool chain developers. All rights reserved.\n");
  EXPECT_EQ(result.status, 0);
}

}  // namespace

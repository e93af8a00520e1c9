// Fixtures of the debug-file converter tests: linked objects made by the
// test-side object writer, the listing text they should give, and running
// the built kestor in a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "CodChecker.h"
#include "ObjectBuilder.h"
#include "TestSupport.h"
#include "ToolRunSupport.h"

namespace kestor_test {

// One part of the example database per core family.
struct FamilyPart {
  const char* family;
  const char* part;
  std::uint32_t widthBits;  // rom_width_bits of the linked object
  std::uint32_t bytesPerUnit;
};
inline const FamilyPart kVelmo{"VELMO", "XT1110", 14, 2};
inline const FamilyPart kQuisp{"QUISP", "XT2110", 16, 2};
inline const FamilyPart kTarno{"TARNO", "XT3110", 12, 2};
inline const FamilyPart kBrant{"BRANT", "XT4200", 8, 1};
inline const FamilyPart kWelko{"WELKO", "XT5220", 14, 2};

// A linked object with no sections or symbols.
testsupport::ObjectBuilder linkedObject(const FamilyPart& part, std::uint16_t flags = 0x0002);

// A ".file" entry (with its aux entry) for the source, included at `incline`.
testsupport::SymbolBuilder& addFile(testsupport::ObjectBuilder& object, const std::string& source,
                                    std::uint32_t incline = 0, std::uint8_t flags = 0);
void addEof(testsupport::ObjectBuilder& object);
// A last entry: the listing's scans stop before the table's last entry.
void addEnd(testsupport::ObjectBuilder& object);

std::string banner();
std::string summary(int errors);
std::string verboseSummary(int errors, int warnings);

// The first page header, the time line masked; a later page header.
std::string firstHeader();
std::string laterHeader();
// The value as at least `width` lower-case hex digits, as the listing shows it.
std::string hexText(std::uint32_t value, int width);
// One listing line.
std::string row(const std::string& address, const std::string& value, const std::string& text,
                const std::string& source, const std::string& file);
// The listing with its creation-time line masked; the line must have the
// ctime form ("Www Mmm dd hh:mm:ss yyyy").
std::string maskedListing(const std::string& listing);

testsupport::RunResult kestor(const std::string& cwd, const std::vector<std::string>& arguments);
testsupport::RunResult kestorWithFileSizeLimit(const std::string& cwd,
                                               const std::vector<std::string>& arguments,
                                               unsigned long limit);

// A run of "kestor <switches> /p XT1110 app.out" over an input of some
// size (sources, lines: the test says), with its exact standard output.
struct WarningCase {
  std::string title;
  std::uint32_t size;
  std::vector<std::string> switches;
  std::string output;
};
void PrintTo(const WarningCase& c, std::ostream* out);
std::string warningCaseTitle(const ::testing::TestParamInfo<WarningCase>& info);

// The rows of a warning that every run with a listing and a COD file gives:
// with /v, with /q, and without a listing (/d) or COD file (/i), where
// nothing is left out of one.
std::vector<WarningCase> switchRows(std::uint32_t size, const std::string& warning);

// What a switch case's run left: its result, and whether it wrote the
// listing and the COD file.
struct SwitchRun {
  testsupport::RunResult result;
  bool withListing = true;
  bool withCod = true;
};
SwitchRun kestorWithSwitches(const std::string& cwd, const std::vector<std::string>& switches);

using testsupport::directoryNames;

}  // namespace kestor_test

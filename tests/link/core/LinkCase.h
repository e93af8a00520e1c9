// Links run as a user runs them: the built _varnel in a fresh temporary
// directory that holds the case's files (objects and libraries from the
// test-side writer, linker scripts written by the test), with the example
// device database beside the program. A case states the arguments, the exact
// standard output and the exit status; a test can then read what the link
// left in the directory.
//
//   LinkCase c{"duplicate definition",
//              {objectFile("a.o", a), objectFile("b.o", b), scriptFile(kVelmoScript)},
//              {"/q", "/p", "xt1220", "link.lkr", "a.o", "b.o"},
//              "Error - symbol 'f' has multiple definitions.\n", 1};
//   expectLink(c);
//
// Tables of cases: INSTANTIATE_TEST_SUITE_P with a vector of LinkCase and
// the LinkCaseTest fixture below, or a loop over expectLink. ObjectImage.h
// reads the object a link wrote back, record by record. A test folder of its
// own uses both by adding LinkCase.cpp and ObjectImage.cpp of this folder to
// its sources (with this folder on its include path).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "LinkSetUp.h"
#include "ObjectBuilder.h"
#include "TestSupport.h"

namespace linktest {

using testsupport::LibraryBuilder;
using testsupport::ObjectBuilder;
using testsupport::RunResult;
using testsupport::SectionBuilder;
using testsupport::SymbolBuilder;
using testsupport::TempDir;

// Processor ids of the example database's parts.
inline constexpr std::uint32_t kXT1220 = 0x1220;  // VELMO
inline constexpr std::uint32_t kXT2440 = 0x2440;  // QUISP
inline constexpr std::uint32_t kXT3220 = 0x3220;  // TARNO
inline constexpr std::uint32_t kXT4200 = 0x4200;  // BRANT
inline constexpr std::uint32_t kXT5220 = 0x5220;  // WELKO

// File-header flags, section flags and storage classes (LinkSetUp.h).
using testsupport::kAbsoluteObject;
using testsupport::kAnyProcessor;
using testsupport::kExtendedMode;
using testsupport::kAbs;
using testsupport::kAccess;
using testsupport::kActRec;
using testsupport::kCode;
using testsupport::kIData;
using testsupport::kOverlay;
using testsupport::kRomData;
using testsupport::kShared;
using testsupport::kUData;
using testsupport::kExternal;
using testsupport::kFileClass;
using testsupport::kFunctionType;
using testsupport::kLabel;
using testsupport::kStatic;

// An object of the full form for the processor, with the file-header flags.
ObjectBuilder object(std::uint32_t procType = kXT1220, std::uint16_t flags = 0);
// An object with one section of the flags, size and address: raw data of
// zeros, or only the size for uninitialized data.
ObjectBuilder sectionObject(const std::string& section, std::uint32_t flags,
                            std::uint32_t size = 2, std::uint32_t address = 0);
using testsupport::bytesOf;

// A file of the link's directory; a name with directories makes them.
struct InputFile {
  std::string name;
  std::string bytes;
};
inline InputFile objectFile(const std::string& name, const ObjectBuilder& object) {
  return {name, object.bytes()};
}
inline InputFile libraryFile(const std::string& name, const LibraryBuilder& library) {
  return {name, library.bytes()};
}
inline InputFile scriptFile(const std::string& text, const std::string& name = "link.lkr") {
  return {name, text};
}

// A small VELMO script (for /p xt1220): one code page, two data banks, one
// share bank.
extern const char* const kVelmoScript;

struct LinkCase {
  std::string title;
  std::vector<InputFile> files;
  std::vector<std::string> arguments;  // after the program's name
  std::string output;                  // standard output, exactly
  int status = 0;
};

void PrintTo(const LinkCase& c, std::ostream* out);

// The directory of a finished run, with what the run printed.
struct LinkRun {
  std::unique_ptr<TempDir> dir;
  RunResult result;
  std::string file(const std::string& name) const { return dir->file(name); }
};

// Runs _varnel with the case's files and arguments.
LinkRun runLink(const std::vector<InputFile>& files, const std::vector<std::string>& arguments);
LinkRun runLink(const LinkCase& c);
// Runs the case and checks its standard output and exit status.
LinkRun expectLink(const LinkCase& c);

// A parameterised suite over a table of cases:
//   INSTANTIATE_TEST_SUITE_P(Name, LinkCaseTest, ::testing::ValuesIn(cases()));
class LinkCaseTest : public ::testing::TestWithParam<LinkCase> {};

// The test name of a case: its title with every character other than a
// letter or digit as "_".
std::string caseName(const ::testing::TestParamInfo<LinkCase>& info);

}  // namespace linktest

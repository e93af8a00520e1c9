/*
 * Helpers that build kestor's inputs, compose the exact text it should print and list, and run the
 * built program. A test starts from linkedObject, adds sections, then adds .file, .eof and _end
 * symbol entries with addFile, addEof and addEnd, writes the bytes into a temporary directory and
 * runs kestor there. banner, summary and the header and row builders give the expected output,
 * while maskedListing rewrites the one line holding the run's time so a listing can be compared
 * whole with firstHeader. kestorWithSwitches runs one switchRows case and reports which files that
 * case should leave.
 */
#include "KestorFixtures.h"

#include <cctype>
#include <cstdio>

#include "ToolIdentity.h"

namespace kestor_test {

using testsupport::ObjectBuilder;

// Only the part's width and the flags vary between parts and tests; the other header values are
// fixed. Flags default to 0x0002, and the short symbol table tests pass other flags.
ObjectBuilder linkedObject(const FamilyPart& part, std::uint16_t flags) {
  ObjectBuilder object;
  object.fileHeader(0x1240, flags, 1600000000).optionalHeader(0x1240, 44200, 0x1110, part.widthBits, 8);
  return object;
}

// Returns the symbol's builder, whose index() the line entries of that source refer to.
testsupport::SymbolBuilder& addFile(ObjectBuilder& object, const std::string& source,
                                    std::uint32_t incline, std::uint8_t flags) {
  return object.symbol(".file", 0, -2, 0, 103).auxFile(source, incline, flags);
}

void addEof(ObjectBuilder& object) { object.symbol(".eof", 0, -2, 0, 103); }

void addEnd(ObjectBuilder& object) { object.symbol("_end", 0, -1, 0, 2); }

std::string banner() { return "KESTOR 4.42, COFF to COD File Converter\n" + copyrightLine() + "\n"; }

// The verbose form adds a Warnings line; both end with a blank line.
std::string summary(int errors) { return "Errors    : " + std::to_string(errors) + "\n\n"; }

std::string verboseSummary(int errors, int warnings) {
  return "Errors    : " + std::to_string(errors) + "\nWarnings  : " + std::to_string(warnings) + "\n\n";
}

// Matches a masked listing, with "*" where the time stood. Each heading and its dashes span the
// same width as the fields of row(): 7 dashes plus 2 spaces make the 9 of a 6-wide address and 3
// spaces, and "Source" with 75 spaces, 81 in all, equals 79 dashes plus 2, the 80-wide source and
// one space.
std::string firstHeader() {
  return "KESTOR 4.42, COFF to COD File Converter\n" + copyrightLine() +
         "\nListing File Generated: *\n\n\n"
         "Address  Value    Disassembly              Source" + std::string(75, ' ') + "File\n"
         "-------  -------  -----------------------  " + std::string(79, '-') + "  -----\n";
}

// A page break: a form feed and newline, then the same header again.
std::string laterHeader() { return "\f\n" + firstHeader(); }

std::string row(const std::string& address, const std::string& value, const std::string& text,
                const std::string& source, const std::string& file) {
  // Only widens: a longer field, such as the address "80000000", is kept whole and pushes the
  // later columns right.
  const auto pad = [](std::string s, std::size_t width) {
    if (s.size() < width) s.resize(width, ' ');
    return s;
  };
  return pad(address, 6) + "   " + pad(value, 6) + "   " + pad(text, 24) + " " + pad(source, 80) +
         " " + file + "\n";
}

// "Www Mmm dd hh:mm:ss yyyy": letters, digits and separators where ctime puts them.
bool isCtimeText(const std::string& text) {
  // 'A' needs a letter, '9' a digit, and '0' a digit or a space, because ctime pads a day of month
  // below 10 with a space; any other character must appear as it stands.
  const std::string form = "AAA AAA 09 09:09:09 9999";
  if (text.size() != form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool fits = form[i] == 'A'   ? std::isalpha(c) != 0
                      : form[i] == '9' ? std::isdigit(c) != 0
                      : form[i] == '0' ? (c == ' ' || std::isdigit(c) != 0)
                                       : c == static_cast<unsigned char>(form[i]);
    if (!fits) return false;
  }
  return true;
}

// Splits the text into lines that keep their newline. A line is replaced only if it starts with
// the prefix, ends in a newline and the rest fits the ctime form. Any other line, and a last line
// with no newline, passes through unchanged, so a malformed time line makes the comparison with
// firstHeader fail.
std::string maskedListing(const std::string& listing) {
  const std::string prefix = "Listing File Generated: ";
  std::string out;
  std::size_t at = 0;
  while (at < listing.size()) {
    std::size_t end = listing.find('\n', at);
    end = end == std::string::npos ? listing.size() : end + 1;
    std::string line = listing.substr(at, end - at);
    // rfind from position 0 is a starts-with test; the substr leaves out the prefix and the
    // newline.
    if (line.rfind(prefix, 0) == 0 && line.back() == '\n' &&
        isCtimeText(line.substr(prefix.size(), line.size() - prefix.size() - 1))) {
      line = prefix + "*\n";
    }
    out += line;
    at = end;
  }
  return out;
}

// Runs the built program with cwd as its working directory, so names like app.out are found in the
// test's temporary directory.
testsupport::RunResult kestor(const std::string& cwd, const std::vector<std::string>& arguments) {
  return testsupport::runProgram(testsupport::programPath("kestor"), arguments, cwd);
}

testsupport::RunResult kestorWithFileSizeLimit(const std::string& cwd,
                                               const std::vector<std::string>& arguments,
                                               unsigned long limit) {
  return testsupport::withFileSizeLimit(limit, [&] { return kestor(cwd, arguments); });
}

// Zero-padded lower-case hex, never cut: hexText(0x5, 6) gives "000005" and hexText(0x80000000, 6)
// gives "80000000"; 16 bytes hold the 8 digits of a 32-bit value and the terminator.
std::string hexText(std::uint32_t value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", width, value);
  return text;
}

void PrintTo(const WarningCase& c, std::ostream* out) { *out << c.title; }

std::string warningCaseTitle(const ::testing::TestParamInfo<WarningCase>& info) {
  return info.param.title;
}

std::vector<WarningCase> switchRows(std::uint32_t size, const std::string& warning) {
  return {{"Verbose", size, {"/v"}, banner() + warning + verboseSummary(0, 1)},
          {"Quiet", size, {"/q"}, ""},
          {"NoListing", size, {"/d"}, banner() + summary(0)},
          {"NoCod", size, {"/i"}, banner() + summary(0)}};
}

// The switches come first, then "/p XT1110 app.out". Only a switch list of exactly {"/d"} clears
// withListing, and only exactly {"/i"} clears withCod, matching the rows of switchRows.
SwitchRun kestorWithSwitches(const std::string& cwd, const std::vector<std::string>& switches) {
  std::vector<std::string> arguments = switches;
  for (const char* a : {"/p", "XT1110", "app.out"}) arguments.push_back(a);
  SwitchRun run;
  run.result = kestor(cwd, arguments);
  run.withListing = switches != std::vector<std::string>{"/d"};
  run.withCod = switches != std::vector<std::string>{"/i"};
  return run;
}

}  // namespace kestor_test

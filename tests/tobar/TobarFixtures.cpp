/*
 * Builds the librarian tests' fixtures: a small object builder, the expected banner, summary and
 * help texts, and runners that start the built tobar in a given directory. tobarWithFileSizeLimit
 * calls tobar inside the limit, so both runners set TZ to UTC first.
 */
#include "TobarFixtures.h"

#include <cstdlib>

#include "ToolIdentity.h"

namespace tobartest {

using testsupport::ObjectBuilder;

ObjectBuilder object(const std::string& symbol, std::vector<std::uint8_t> code,
                     std::uint32_t timdat, bool extra) {
  ObjectBuilder obj;
  obj.fileHeader(0x1240, 0, timdat).optionalHeader(0x1240, 44200, 0x2550, 14, 8);
  auto& section = obj.section(extra ? ".code_long_name" : ".code", 0x20, 0);
  section.data(code);
  // With extra, the ".file" entry is added before the external symbol, so it comes first among the
  // symbols.
  if (extra) {
    obj.symbol(".file", 0, -2, 0, 103).auxFile("src/a_rather_long_source_name.asm");
    section.reloc(0, 2, 0, 1).line(0, 12, 0, 1, 2);
  }
  obj.symbol(symbol, 0, section, 0x20, 2);
  return obj;
}

std::string banner() { return "TOBAR 4.42, Librarian\n" + copyrightLine() + "\n\n"; }

std::string summary(int errors) { return "Errors    : " + std::to_string(errors) + "\n\n"; }

testsupport::RunResult tobar(const std::string& cwd, const std::vector<std::string>& arguments) {
  ::setenv("TZ", "UTC", 1);
  return testsupport::runProgram(testsupport::programPath("tobar"), arguments, cwd);
}

testsupport::RunResult tobarWithFileSizeLimit(const std::string& cwd,
                                              const std::vector<std::string>& arguments,
                                              unsigned long limit) {
  // The lambda captures by reference, so it must run before this call returns; the limit covers
  // only that run.
  return testsupport::withFileSizeLimit(limit, [&] { return tobar(cwd, arguments); });
}

std::string helpScreen() {
  return "Syntax:   tobar [/q] /{ctdrxh} LIBRARY [MEMBER...]  \n"
         "  /q      : quiet mode                       \n"
         "  /c      : create library LIBRARY           \n"
         "  /t      : list library LIBRARY             \n"
         "  /d      : delete MEMBER from LIBRARY       \n"
         "  /r      : add or replace MEMBER in LIBRARY \n"
         "  /x      : extract MEMBER from LIBRARY      \n"
         "  /h, /?  : show this help screen            \n"
         "\n";
}

}  // namespace tobartest

// holvrank <filename>: writes the debug-data file (.SDI) of a list file (.LST)
// of the third assembler.
#include <cstdio>

#include "ExtractorRun.h"
#include "HolvrankConverter.h"

namespace {

// Four pairs of texts, handed to ExtractorRun where DREMOLT and TORLEX pass kPlainFailureTexts
// instead.
constexpr extract::FailureTexts kFailureTexts = {{"List file '", "' not found\nSkipping list file processing\n"},
                                                 {"Cannot open '", "'\n"},
                                                 {"Cannot read '", "'\n"},
                                                 {"Cannot write '", "'\n"}};

}  // namespace

int main(int argc, char** argv) {
  // Only the first argument is read; further arguments are ignored, unlike TORLEX, which demands
  // exactly one.
  if (argc < 2) {
    std::fputs("Usage: holvrank <filename>", stdout);
    return 1;
  }
  extract::ExtractorRun run(argv[1], kFailureTexts);
  if (!run.isOpen()) return 1;
  extract::LineCount lines = extract::holvrank::convertListFile(run.input(), run.output());
  // The line count is printed only after a complete conversion; the exit status then depends on
  // whether close succeeds.
  if (!run.conversionComplete()) return 1;
  std::printf("Processed %lld lines.\n", lines);
  return run.close() ? 0 : 1;
}

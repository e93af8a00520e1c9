// TORLEX <lstfile>: writes the debug-data file (.SDI) of a list file (.LST) of
// the second chip family's assembler.
#include <cstdio>

#include "ExtractorRun.h"
#include "TorlexConverter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: TORLEX <lstfile>\n", stdout);
    return 1;
  }
  extract::ExtractorRun run(argv[1], extract::kPlainFailureTexts);
  if (!run.isOpen()) return 1;
  extract::LineCount lines = extract::torlex::convertListFile(run.input(), run.output());
  if (!run.conversionComplete()) return 1;
  std::printf("Processed %lld lines.\n", lines);
  return run.close() ? 0 : 1;
}

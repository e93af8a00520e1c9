// DREMOLT <list_file_name> [/MP=prefix] [/MS=suffix]: writes the debug-data
// file (.SDI) of a QORSK list file (.LST) and reports its error lines.
#include <cstdio>
#include <string>
#include <vector>

#include "DremoltConverter.h"
#include "ExtractorRun.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("Use QORSKWIN <list_file_name>\n", stdout);
    return 1;
  }
  std::vector<std::string> optionArguments(argv + 2, argv + argc);
  extract::dremolt::DremoltOptions options = extract::dremolt::parseOptions(optionArguments);

  extract::ExtractorRun run(argv[1], extract::kPlainFailureTexts);
  if (!run.isOpen()) return 1;
  extract::FileStream console(stdout);
  extract::LineCount errors = 0;
  extract::LineCount lines = extract::dremolt::convertListFile(run.input(), run.output(), console, options, errors);
  if (!run.conversionComplete()) return 1;
  std::printf("Processed %lld lines, ", lines);
  if (errors > 0) {
    std::printf("%lld errors encountered.\n", errors);
  } else {
    std::fputs("no errors encountered\n", stdout);
  }
  if (!run.close()) return 1;
  return errors > 0 ? 1 : 0;
}

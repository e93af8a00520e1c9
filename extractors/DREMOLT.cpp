// DREMOLT <list_file_name> [/MP=prefix] [/MS=suffix]: writes the debug-data
// file (.SDI) of a QORSK list file (.LST) and reports its error lines.
#include <cstdio>
#include <string>
#include <vector>

#include "CharStream.h"
#include "DremoltConverter.h"
#include "ExtractorFiles.h"
#include "FileExtension.h"

// Writes the .SDI debug-data file of a list file and reports the list's error lines on the
// console. Arguments after the list name are parsed as options. The input name gets the LST
// extension and is located through findInputFile; the output is argv[1] with SDI. convertListFile
// streams the list into the output, prints error lines to stdout and counts them. A failed read,
// flush or close discards the output and exits 1. Otherwise the line and error counts are printed,
// and any error also makes the exit code 1.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("Use QORSKWIN <list_file_name>\n", stdout);
    return 1;
  }
  std::vector<std::string> optionArguments(argv + 2, argv + argc);
  extract::dremolt::DremoltOptions options = extract::dremolt::parseOptions(optionArguments);

  std::string inputName = extract::findInputFile(extract::forceExtension(argv[1], "LST"));
  extract::InputFile input(inputName);
  if (!input.isOpen()) {
    std::printf("Cannot open %s\n", inputName.c_str());
    return 1;
  }
  std::string outputName = extract::forceExtension(argv[1], "SDI");
  extract::OutputFile output(outputName);
  if (!output.isOpen()) {
    std::printf("Cannot open %s\n", outputName.c_str());
    return 1;
  }

  extract::FileStream in(input.get());
  extract::FileStream out(output.get());
  extract::FileStream console(stdout);
  int errors = 0;
  int lines = extract::dremolt::convertListFile(in, out, console, options, errors);
  if (!input.readOk()) {
    std::printf("Cannot read %s\n", inputName.c_str());
    output.discard();
    return 1;
  }
  if (!output.flush()) {
    std::printf("Cannot write %s\n", outputName.c_str());
    output.discard();
    return 1;
  }
  std::printf("Processed %d lines, ", lines);
  if (errors > 0) {
    std::printf("%d errors encountered.\n", errors);
  } else {
    std::fputs("no errors encountered\n", stdout);
  }
  input.close();
  if (!output.close()) {
    std::printf("Cannot write %s\n", outputName.c_str());
    output.discard();
    return 1;
  }
  return errors > 0 ? 1 : 0;
}

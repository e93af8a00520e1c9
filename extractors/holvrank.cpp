// holvrank <filename>: writes the debug-data file (.SDI) of a list file (.LST)
// of the third assembler.
#include <cstdio>
#include <string>

#include "CharStream.h"
#include "ExtractorFiles.h"
#include "FileExtension.h"
#include "HolvrankConverter.h"

// Writes the .SDI debug-data file of the list file named by the first argument; any further
// arguments are ignored. The input gets the LST extension and is located through findInputFile,
// and one that cannot be opened is reported as skipped. convertListFile streams it into argv[1]
// with SDI and returns the line count. A failed read, flush or close discards the output and exits
// 1; the output is closed before the input.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("Usage: holvrank <filename>", stdout);
    return 1;
  }
  std::string inputName = extract::findInputFile(extract::forceExtension(argv[1], "LST"));
  extract::InputFile input(inputName);
  if (!input.isOpen()) {
    std::printf("List file '%s' not found\n", inputName.c_str());
    std::fputs("Skipping list file processing\n", stdout);
    return 1;
  }
  std::string outputName = extract::forceExtension(argv[1], "SDI");
  extract::OutputFile output(outputName);
  if (!output.isOpen()) {
    std::printf("Cannot open '%s'\n", outputName.c_str());
    return 1;
  }

  extract::FileStream in(input.get());
  extract::FileStream out(output.get());
  int lines = extract::holvrank::convertListFile(in, out);
  if (!input.readOk()) {
    std::printf("Cannot read '%s'\n", inputName.c_str());
    output.discard();
    return 1;
  }
  if (!output.flush()) {
    std::printf("Cannot write '%s'\n", outputName.c_str());
    output.discard();
    return 1;
  }
  std::printf("Processed %d lines.\n", lines);
  if (!output.close()) {
    std::printf("Cannot write '%s'\n", outputName.c_str());
    output.discard();
    return 1;
  }
  input.close();
  return 0;
}

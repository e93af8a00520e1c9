// TORLEX <lstfile>: writes the debug-data file (.SDI) of a list file (.LST) of
// the second chip family's assembler.
#include <cstdio>
#include <string>

#include "CharStream.h"
#include "ExtractorFiles.h"
#include "FileExtension.h"
#include "TorlexConverter.h"

// Writes the .SDI debug-data file of a list file, taking exactly one argument. The input name gets
// the LST extension and is located through findInputFile; the output is argv[1] with SDI.
// convertListFile streams the list into the output and returns the line count. A failed read,
// flush or close discards the output and exits 1; otherwise the count is printed and the exit code
// is 0.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: TORLEX <lstfile>\n", stdout);
    return 1;
  }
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
  int lines = extract::torlex::convertListFile(in, out);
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
  std::printf("Processed %d lines.\n", lines);
  input.close();
  if (!output.close()) {
    std::printf("Cannot write %s\n", outputName.c_str());
    output.discard();
    return 1;
  }
  return 0;
}

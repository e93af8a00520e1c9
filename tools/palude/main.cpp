// palude: converts a linked object file into Intel-hex programming files.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CoffFile.h"
#include "FileBytes.h"
#include "Hex.h"
#include "Message.h"
#include "PaludeOptions.h"
#include "ToolIdentity.h"

namespace {

// A message of the command line; the run then ends with status 1.
int commandLineError(const std::string& text) {
  if (!Message::isQuiet()) std::printf("%s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Message::takeQuietSwitches(argc, argv);
  if (!Message::isQuiet()) {
    std::printf("%s\n%s\n", hexConverterBanner().c_str(), copyrightLine().c_str());
  }

  PaludeOptions options;
  std::string message;
  if (!readPaludeCommandLine(argc, argv, options, message)) return commandLineError(message);
  if (options.verbose) Message::setVerbose(true);

  // The sections' contents stay in the file's mapping; the image points
  // into it.
  FileBytes file;
  std::vector<CoffSectionView> contents;
  const std::unique_ptr<Coff> coff = Coff::make(options.objectName, file, contents);
  if (!coff) Message::exit(1);
  if (options.format == INHX8S && coff->cOptHdr.rom_width_bits == 8) {
    Message::report(msgError, "main()", "split hex file format not supported for this family",
                    true);
  }
  Hex hex;
  std::string error;
  if (!hex.build(*coff, contents, options.ranges, error)) {
    if (!error.empty()) Message::report(msgError, "Hex::build()", error, false);
    Message::exit(1);
  }
  if (!hex.write(options.format)) Message::exit(1);
  Message::exit(0);
}

// palude's command line: the hex format, the program-memory ranges of /r and
// the object file to convert.
#pragma once

#include <string>
#include <vector>

#include "AddrRange.h"
#include "Hex.h"

struct PaludeOptions {
  int format = INHX32;
  std::vector<AddrRange> ranges;
  std::string objectName;
  bool verbose = false;  // /v
};

// Reads the arguments after the program's name (the quiet switches are
// passed over: Message::takeQuietSwitches takes them). False when the
// command line is wrong, with the text to print in `message`.
bool readPaludeCommandLine(int argc, const char* const* argv, PaludeOptions& options,
                           std::string& message);

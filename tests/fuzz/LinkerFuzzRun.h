// One link of the linker fuzz target, as the linker proper runs it after
// reading its command line, in a temporary directory of its own; then every
// file the link wrote is read back and checked, the output is converted to
// hex and COD files in process, and the output's symbol table is held
// against the inputs (LinkerFuzzOracle.h).
//
// The linker ends the process on some bad input (a fatal report); that end
// is its behaviour, not a fault. The link and the conversions run through
// the caller's TakeExit, which returns true when the work ended the process
// (a fuzz target takes the end back, FuzzExit.h). While written files are
// read back an end of the process is a fault: the caller lets it happen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "LinkerFuzzInput.h"

struct LinkerFuzzResult {
  bool linked = false;  // the link succeeded
  bool ended = false;   // the link ended the process
  std::string error;    // the link's own error text when it failed
  // Faults found: a correct link has none.
  std::vector<std::string> problems;
};

using TakeExit = std::function<bool(const std::function<void()>& work)>;

LinkerFuzzResult runLinkerFuzzInput(const LinkerFuzzInput& input, const TakeExit& takeExit);

// The directory the runs work in: the last run's inputs ("a.o", "b.o",
// "m.lib") and outputs ("out.o", "out.map", ...) stay there.
const std::string& linkerFuzzWorkspace();
// Removes the directory with everything in it; the next run makes a new one.
void removeLinkerFuzzWorkspace();

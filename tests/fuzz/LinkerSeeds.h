// The seeds of the linker fuzz target, made with the test-side object
// writer: per core family complete links of two objects and a library
// member that call each other, with initialised data (a .cinit table),
// activation records, function symbols with their aux entries and line
// numbers, and one relocation of every type the family's patcher accepts.
// tests/fuzzseeds keeps the committed seed files equal to these and checks
// that each completes its link.
#pragma once

#include <string>
#include <vector>

#include "LinkerFuzzInput.h"

struct LinkerSeed {
  std::string name;  // the file name under tests/fuzz/seeds/linker
  LinkerFuzzInput input;
};

std::vector<LinkerSeed> linkerSeeds();

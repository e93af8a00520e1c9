// The bundled example's sources and objects, described module by module.
// This tool chain has no assembler: each module is written here line by line
// as an assembler would see it, and the same description gives both the
// source file (which the listing shows) and the relocatable object file that
// the test-side object writer makes of it. tests/examples keeps the committed
// files equal to these descriptions; VARNEL_WRITE_EXAMPLES=1 writes them anew.
#pragma once

#include <string>
#include <vector>

namespace examples {

struct ExampleFile {
  std::string name;   // path below examples/
  std::string bytes;  // the file's contents
};

// Every source, object and list file of the example projects.
std::vector<ExampleFile> exampleFiles();

}  // namespace examples

// Prints the device database version line of the database beside this
// program, then a marker showing that the run went on.
#include <cstdio>

#include "DatabaseVersionLine.h"

int main() {
  const std::string line = deviceDatabaseVersionLine();
  std::printf("%s\nafter\n", line.c_str());
  return 0;
}

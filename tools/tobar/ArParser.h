// The librarian's command line: [/q] command-switch LIBRARY [MEMBER...].
// The constructor does all the parsing and hands the command to its client;
// every mistake ends the process with the help screen or an error.
#pragma once

#include <string>

#include "ArParserClient.h"

class ArParser {
 public:
  ArParser(int argc, const char* const* argv, ArParserClient& client);

  // A name whose file-name part has at least 5 characters and ends in ".lib"
  // (any case).
  static bool isLibraryName(const std::string& name);
  // A name whose file-name part has at least 3 characters and ends in ".o"
  // (any case).
  static bool isObjectName(const std::string& name);

  // Reports the text as an error (or prints the usage line when it is
  // empty) and ends the run with status 1.
  [[noreturn]] static void usage(const std::string& text);
  // Prints the help screen and ends the run with status 1.
  [[noreturn]] static void help();
};

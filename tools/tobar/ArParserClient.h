// The receiving end of the librarian's command line: the parser hands the one
// command it read to its client, which carries it out later.
#pragma once

#include <string>
#include <vector>

// Command codes, one per command switch.
enum ArCommand : int {
  cmdCreate = 0,   // /c
  cmdList = 1,     // /t
  cmdDelete = 2,   // /d
  cmdReplace = 3,  // /r
  cmdExtract = 4,  // /x
};

class ArParserClient {
 public:
  virtual ~ArParserClient() = default;

  // Takes the command; false (with `error` set, or left as it was) when the
  // client refuses it.
  virtual bool setCommand(int command, const std::string& library,
                          const std::vector<std::string>& members, std::string& error) = 0;
};

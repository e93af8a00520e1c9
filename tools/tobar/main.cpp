// tobar: creates, lists, edits and extracts libraries of object files.
#include <cstdio>
#include <string>

#include "ArParser.h"
#include "Archiver.h"
#include "Message.h"
#include "Platform.h"
#include "ToolIdentity.h"

int main(int argc, char** argv) {
  Archiver archiver;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if ((argument == "/Q" || argument == "/q" || argument == "-Q" || argument == "-q") &&
        platform::isSwitch(argument)) {
      Message::setQuiet(true);
    }
  }
  if (!Message::isQuiet()) {
    std::printf("%s\n%s\n\n", librarianBanner().c_str(), copyrightLine().c_str());
  }
  ArParser parser(argc, argv, archiver);
  Message::exit(archiver.execute() ? 0 : 1);
}

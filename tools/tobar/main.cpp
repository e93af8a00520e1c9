// tobar: creates, lists, edits and extracts libraries of object files.
#include <cstdio>
#include <string>

#include "ArParser.h"
#include "Archiver.h"
#include "Message.h"
#include "ToolIdentity.h"

int main(int argc, char** argv) {
  Archiver archiver;
  Message::takeQuietSwitches(argc, argv);
  if (!Message::isQuiet()) {
    std::printf("%s\n%s\n\n", librarianBanner().c_str(), copyrightLine().c_str());
  }
  ArParser parser(argc, argv, archiver);
  Message::exit(archiver.execute() ? 0 : 1);
}

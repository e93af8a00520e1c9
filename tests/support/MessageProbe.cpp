// Drives the message reporter from the command line, so that the tests can
// check the exact standard output and exit status of reports that end the
// process. Each argument is one step:
//   quiet | verbose | report:<kind>:<fatal 0/1>:<text> | stream:<kind>:<fatal>:<text>
//   | exit:<status>
// After the last step the program prints "returned" and ends with status 0.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Message.h"
#include "TextStream.h"

namespace {

struct Report {
  int kind = 0;
  bool fatal = false;
  std::string text;
};

Report parseReport(const std::string& rest) {
  const std::size_t first = rest.find(':');
  const std::size_t second = rest.find(':', first + 1);
  Report report;
  report.kind = std::atoi(rest.substr(0, first).c_str());
  report.fatal = rest.substr(first + 1, second - first - 1) == "1";
  report.text = rest.substr(second + 1);
  return report;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    if (step == "quiet") {
      Message::setQuiet(true);
    } else if (step == "verbose") {
      Message::setVerbose(true);
    } else if (step.rfind("report:", 0) == 0) {
      const Report r = parseReport(step.substr(7));
      Message::report(r.kind, "probe()", r.text, r.fatal);
    } else if (step.rfind("stream:", 0) == 0) {
      const Report r = parseReport(step.substr(7));
      TextStream stream;
      stream << r.text << '\0' << "not shown";
      Message::reportStream(r.kind, "probe()", stream, r.fatal);
    } else if (step.rfind("exit:", 0) == 0) {
      Message::exit(std::atoi(step.substr(5).c_str()));
    }
  }
  std::printf("returned\n");
  return 0;
}

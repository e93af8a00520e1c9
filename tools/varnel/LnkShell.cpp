// varnel: the command a user runs to link. It links nothing itself: it starts
// the linker proper with its own command line, then, after a successful link,
// the listing converter (with /i) and the hex converter (unless /x) on the
// linked object, and tells in its exit status which step failed.
#include <cstdio>
#include <string>
#include <vector>

#include "Platform.h"

namespace {

// Exit statuses. The chain counts 2 once the link succeeded and 4 more once
// the listing step succeeded; a failed converter adds 1 to what was reached,
// so 3 names kestor (or palude without a listing step) and 7 palude after it.
constexpr int kSuccess = 0;
constexpr int kLinkFailed = 1;
constexpr int kLinked = 2;
constexpr int kListed = 4;
constexpr int kStepFailed = 1;

// What the driver reads of its command line. Every argument still goes to
// the linker unchanged; this only decides which converters run and with what.
struct DriverOptions {
  bool listing = false;        // /i
  bool quiet = false;          // /q
  bool verbose = false;        // /v
  bool loneVerbose = false;    // /v as the only argument: a version query
  bool noHex = false;          // /x
  bool hexFormatGiven = false;  // /a
  std::string hexFormat;
  bool pageLengthGiven = false;  // /n
  std::string pageLength;
  std::string partName;  // /p
  std::string outputName = "a.out";  // /o; stays as given even when empty
};

// The lower-cased letter of a switch ("/" or "-" and at least one more
// character), or 0 for an argument that is no switch.
char switchLetter(const std::string& argument) {
  if (argument.size() < 2 || !platform::isSwitch(argument)) return 0;
  return platform::toLowerAscii(argument[1]);
}

// The value of /a, /n, /o or /p at `index`: the rest of the same argument, else
// the next argument, which the scan then passes over; empty at the end.
std::string takeValue(const std::vector<std::string>& arguments, std::size_t& index) {
  const std::string& argument = arguments[index];
  if (argument.size() > 2) return argument.substr(2);
  if (index + 1 < arguments.size()) return arguments[++index];
  return {};
}

// Reads the switches the driver cares about; the last of a repeated one wins.
DriverOptions scanOptions(const std::vector<std::string>& arguments) {
  DriverOptions options;
  for (std::size_t index = 1; index < arguments.size(); ++index) {
    switch (switchLetter(arguments[index])) {
      case 'a':
        options.hexFormatGiven = true;
        options.hexFormat = takeValue(arguments, index);
        break;
      case 'i': options.listing = true; break;
      case 'n':
        options.pageLengthGiven = true;
        options.pageLength = takeValue(arguments, index);
        break;
      case 'o': options.outputName = takeValue(arguments, index); break;
      case 'p': options.partName = takeValue(arguments, index); break;
      case 'q': options.quiet = true; break;
      case 'v':
        options.verbose = true;
        options.loneVerbose = arguments.size() == 2;
        break;
      case 'x': options.noHex = true; break;
      default: break;
    }
  }
  return options;
}

// A value that stands on its own becomes one word, blanks and all; an empty
// one gives no word.
void addValueWord(std::vector<std::string>& words, const std::string& value) {
  if (!value.empty()) words.push_back(value);
}

// The /v and /q words both converters receive first.
void addMessageSwitches(std::vector<std::string>& words, const DriverOptions& options) {
  if (options.verbose) words.push_back("/v");
  if (options.quiet) words.push_back("/q");
}

// kestor's words: [/v] [/q] [/n length] /p [part] /i output.
std::vector<std::string> listingWords(const std::string& program, const DriverOptions& options) {
  std::vector<std::string> words{program};
  addMessageSwitches(words, options);
  if (options.pageLengthGiven) {
    words.push_back("/n");
    addValueWord(words, options.pageLength);
  }
  words.push_back("/p");
  addValueWord(words, options.partName);
  words.push_back("/i");
  words.push_back(options.outputName);
  return words;
}

// palude's words: [/v] [/q] [/a format] output.
std::vector<std::string> hexWords(const std::string& program, const DriverOptions& options) {
  std::vector<std::string> words{program};
  addMessageSwitches(words, options);
  if (options.hexFormatGiven) {
    words.push_back("/a");
    addValueWord(words, options.hexFormat);
  }
  words.push_back(options.outputName);
  return words;
}

// The directory of this program, where its children lie. A program path
// without a directory would leave them to be found in the current
// directory, so it is refused as a broken invariant.
std::string childDirectory() {
  VV_ASSERT(platform::lastSeparator(platform::programPath()) != std::string::npos);
  return platform::programDirectory();
}

enum class Step { NotStarted, Failed, Succeeded };

// Runs one child and waits for it. A child that cannot be started is named on
// standard output; one that fails has said why itself, so nothing is added.
// A child ended by a signal has failed.
Step runStep(const std::string& program, const char* fileName,
             const std::vector<std::string>& words) {
  platform::ChildEnd end = platform::runChild(program, words);
  if (!end.started) {
    std::printf("Error spawning %s\n", fileName);
    std::fflush(stdout);
    return Step::NotStarted;
  }
  return end.status == 0 ? Step::Succeeded : Step::Failed;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  const DriverOptions options = scanOptions(arguments);
  const std::string directory = childDirectory();

  // The linker proper receives the driver's own command line, word for word.
  const Step link = runStep(platform::joinPath(directory, "_varnel"), "_varnel", arguments);
  if (link == Step::NotStarted) return kLinkFailed;
  if (options.loneVerbose) return kSuccess;
  if (link == Step::Failed) return kLinkFailed;

  int reached = kLinked;
  if (options.listing) {
    const std::string kestor = platform::joinPath(directory, "kestor");
    if (runStep(kestor, "kestor", listingWords(kestor, options)) != Step::Succeeded) {
      return reached + kStepFailed;
    }
    reached += kListed;
  }
  if (options.noHex) return kSuccess;

  const std::string palude = platform::joinPath(directory, "palude");
  if (runStep(palude, "palude", hexWords(palude, options)) != Step::Succeeded) {
    return reached + kStepFailed;
  }
  return kSuccess;
}

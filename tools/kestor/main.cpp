// kestor: converts a linked object file into a COD debug file and a listing.
#include <cstdio>
#include <memory>
#include <string>

#include "Coff2Cod.h"
#include "CoffFile.h"
#include "DeviceDatabase.h"
#include "KestorIdentity.h"
#include "Message.h"
#include "Platform.h"

namespace {

const char* const kUsage =
    "Usage: kestor /p <partname> [/n <listingPageLength>] [/d] [/q] [/i] <coffFile>";

struct Settings {
  // Stays 0 unless /n is given.
  std::int32_t pageLength = 0;
  bool pageLengthGiven = false;
  bool noListing = false;
  bool noCod = false;
  std::string objectName;
};

// Returns 1 as the exit status; the usage text is printed only when not quiet.
int usage() {
  if (!Message::isQuiet()) std::printf("%s\n", kUsage);
  return 1;
}

// The switch letter is case-blind; an existing absolute path is no switch.
std::string normalized(const char* text) {
  std::string argument = text;
  // Only a switch has its letter lowered, so "/P" and "/p" match while a path keeps its case.
  if (argument.size() >= 2 && platform::isSwitch(argument)) {
    argument[1] = platform::toLowerAscii(argument[1]);
  }
  return argument;
}

// Exactly two characters, '/' or '-' then the letter, which normalized has already lowered.
bool isOption(const std::string& argument, char letter) {
  return argument.size() == 2 && (argument[0] == '/' || argument[0] == '-') && argument[1] == letter &&
         platform::isSwitch(argument);
}

// Reads the command line; false when it is wrong (usage printed).
bool parseArguments(int argc, char** argv, Settings& settings) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = normalized(argv[i]);
    if (isOption(argument, 'n')) {
      // A switch that needs a value but ends the command line is wrong: usage follows.
      if (++i >= argc) return false;
      // Read as atoi reads it, saturating at the 32-bit limits.
      settings.pageLength = platform::parseSigned32(argv[i], 10);
      settings.pageLengthGiven = true;
    } else if (isOption(argument, 'q')) {
      // taken by the quiet scan
    } else if (isOption(argument, 'v')) {
      Message::setVerbose(true);
    } else if (isOption(argument, 'd')) {
      settings.noListing = true;
    } else if (isOption(argument, 'i')) {
      settings.noCod = true;
    } else if (isOption(argument, 'p')) {
      if (++i >= argc) return false;
      // A later /p replaces an earlier one.
      deviceName = argv[i];
    } else if (settings.objectName.empty()) {
      settings.objectName = argv[i];
    } else {
      return false;
    }
  }
  return !settings.objectName.empty();
}

}  // namespace

int main(int argc, char** argv) {
  // Taken before anything is printed, so /q anywhere on the line also silences the banner.
  Message::takeQuietSwitches(argc, argv);
  if (!Message::isQuiet()) std::printf("%s\n%s\n", kestorBanner().c_str(), copyrightLine().c_str());

  Settings settings;
  if (!parseArguments(argc, argv, settings)) return usage();
  if (!deviceName) {
    if (!Message::isQuiet()) std::printf("Device not specified. Use /p option to specify a device.\n");
    return 1;
  }
  const std::string program = platform::programPath();
  if (resLoadPart(deviceName->c_str(), program.c_str()) != 0) {
    // Printed even when quiet.
    std::printf("Device '%s' is not recognized\n", deviceName->c_str());
    return 1;
  }
  // Only a warning: with /d the page length goes unused and the run goes on.
  if (settings.noListing && settings.pageLengthGiven) {
    Message::report(msgVerboseWarning, "main()", "no listing file generated: /n switch ignored", false);
  }

  std::unique_ptr<Coff> coff = Coff::make(settings.objectName);
  if (!coff) Message::exit(1);
  Coff2Cod converter;
  if (!converter.convert(*coff, settings.pageLength, settings.noListing)) Message::exit(1);
  if (!settings.noCod) {
    converter.preWrite();
    if (!converter.write()) Message::exit(1);
    // Reached only after the COD file is written; with /i nothing is written and nothing is
    // reported.
    converter.reportLineRecordsLeftOut();
  }
  coff.reset();
  Message::exit(0);
}

/*
 * Builds each tool's banner from its name, the one shared version text and an optional role after
 * a comma. The version number comes from the same text, so the banners and the output stamp cannot
 * disagree.
 */
#include "ToolIdentity.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr const char* toolVersion = "4.42";

std::string banner(const char* tool, const char* role) {
  std::string line = std::string(tool) + " " + toolVersion;
  if (role != nullptr) line += std::string(", ") + role;
  return line;
}

}  // namespace

std::string linkerBanner() { return banner("VARNEL", "Linker"); }
std::string librarianBanner() { return banner("TOBAR", "Librarian"); }
std::string debugConverterShortBanner() { return banner("KESTOR", nullptr); }
std::string debugConverterBanner() { return banner("KESTOR", "COFF to COD File Converter"); }
std::string hexConverterBanner() { return banner("PALUDE", "COFF to HEX File Converter"); }
std::string coffDumpBanner() { return banner("GRENOT", "COFF Dump Utility"); }
std::string codDumpBanner() { return banner("FIRAM", "COD Dump Utility"); }
std::string coffDisassemblerBanner() { return banner("LUVRA", "COFF Disassembler"); }
std::string databaseReaderBanner() { return "Database Reader v1.1"; }

int linkerVersionNumber() {
  // 4.42 read as a double and multiplied by 10000 may land just below 44200; lround rounds it to
  // 44200, where truncating would give 44199.
  return static_cast<int>(std::lround(std::strtod(toolVersion, nullptr) * 10000.0));
}

std::string copyrightLine() {
  return "Copyright (c) 2026 The VARNEL tool chain developers. All rights reserved.";
}

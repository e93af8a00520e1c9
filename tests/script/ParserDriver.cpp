// Test driver: reads a command line into a real Linker, as the linker proper
// does, and prints everything the Linker and the process-wide settings hold
// afterwards. Errors end the run exactly as in the linker proper.
#include <iostream>
#include <string>

#include "Linker.h"
#include "Parser.h"
#include "Platform.h"
#include "StringUtil.h"
#include "DeviceDatabase.h"
#include "TextStream.h"

namespace {
// Turns a path into text that does not depend on where the driver is installed, so expected output
// can be fixed. The program's own path becomes "<program>". A path starting with the program
// directory keeps only its tail after "<bin>": with directory "/x/bin", "/x/bin/../lib" prints as
// "<bin>/../lib". rfind(prefix, 0) == 0 is the starts-with test. The exact-path check comes first,
// so the program itself never prints in the "<bin>" form.
std::string shown(const std::string& path) {
  const std::string programDirectory = platform::programDirectory();
  if (path == platform::programPath()) return "<program>";
  if (path.rfind(programDirectory, 0) == 0) return "<bin>" + path.substr(programDirectory.size());
  return path;
}

// Prints one memory on one line: name, start and end as hex, then only the attributes that are
// set. Start 0 and end 0xFF print as 0x00000000-0x000000ff. The shadow part appears when either a
// shadow memory name or a nonzero shadow offset is present.
void printMemory(const char* kind, const Memory& memory) {
  std::cout << kind << ": " << memory.getName() << ' ' << toHexString(memory.getStart(), 4) << '-'
            << toHexString(memory.getEnd(), 4);
  if (memory.isProtected()) std::cout << " protected";
  if (memory.isReserved()) std::cout << " reserved";
  if (memory.hasFill()) std::cout << " fill=" << memory.getFill();
  if (!memory.getShadowMemory().empty() || memory.getShadowOffset() != 0) {
    std::cout << " shadow=" << memory.getShadowMemory() << ':'
              << toHexString(memory.getShadowOffset(), 4);
  }
  std::cout << '\n';
}

// The tests compare this dump character for character, so the order of these lines is part of
// every expected output. Heap, stack, map and output appear only when given or non-empty.
void printLinker(const Linker& linker) {
  // The first three lines come from process-wide settings filled during parsing, not from the
  // Linker. An unset device prints "<unset>".
  std::cout << "device: " << deviceName.value_or("<unset>") << '\n';
  std::cout << "exePath: " << shown(exePath) << '\n';
  std::cout << "absoluteMode=" << absoluteMode << " stackAnalysis=" << stackAnalysis
            << " evenFillStart=" << evenFillStart << " strip=" << linker.strip() << '\n';
  if (linker.minHeapGiven()) std::cout << "heap: " << linker.minHeapSize() << '\n';
  // Stack and section descriptions print themselves. The stack line comes before all memories,
  // which is why a test inserts it right after the header.
  if (linker.stackGiven()) linker.stackDesc().print(standardOutput());
  if (!linker.mapFile().empty()) std::cout << "map: " << linker.mapFile() << '\n';
  if (!linker.outputFile().empty()) std::cout << "output: " << linker.outputFile() << '\n';
  for (const auto& name : linker.objectFiles()) std::cout << "object: " << name << '\n';
  for (const auto& name : linker.libraryFiles()) std::cout << "library: " << name << '\n';
  for (const auto& memory : linker.codePages()) printMemory("codepage", memory);
  for (const auto& memory : linker.dataBanks()) printMemory("databank", memory);
  for (const auto& memory : linker.shareBanks()) printMemory("sharebank", memory);
  for (const auto& memory : linker.accessBanks()) printMemory("accessbank", memory);
  for (const auto& memory : linker.linearMemories()) {
    printMemory("linearmem", memory);
    // Banks of a linear memory are listed indented under it.
    for (const Memory* bank : memory.getBanks()) std::cout << "  bank: " << bank->getName() << '\n';
  }
  for (const auto& section : linker.sectionDescs()) section.print(standardOutput());
  for (const auto& [name, value] : linker.definedSymbols()) {
    std::cout << "symbol: " << name << '=' << toHexString(value, 4) << '\n';
  }
  for (const auto& [name, value] : linker.modInits()) {
    std::cout << "modinit: " << name << '=' << toHexString(value, 4) << '\n';
  }
  for (const auto& name : linker.stripSections()) std::cout << "strip-section: " << name << '\n';
  for (const auto& path : linker.libPaths()) std::cout << "libpath: " << shown(path) << '\n';
}
}  // namespace

int main(int argc, char** argv) {
  Linker linker;
  Parser parser;
  // On an error the run ends inside this call, so the dump below only appears after a complete
  // parse.
  parser.parseCommandLine(argc, argv, linker);
  printLinker(linker);
  return 0;
}

// Support of the output tests: a link's run state filled by hand (inputs read
// from the test-side writer's objects by the product's reader, sections
// declared, placed and loaded in memories of the script), so that each output
// step can run on exactly the state it needs.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "DeviceDatabase.h"
#include "Linker.h"
#include "LinkerTestAccess.h"
#include "ObjectBuilder.h"
#include "TestSupport.h"

namespace outputtest {

using testsupport::ObjectBuilder;

// A copy of a field of a packed record: the test macros take their
// arguments by reference, which a packed field cannot bind to.
template <typename T>
T field(T value) {
  return value;
}

// The part of the example database for each core family and its widths.
struct FamilyPart {
  CoreFamily family;
  const char* part;
  std::uint16_t romWidthBits;
  std::uint32_t procId;
};
const FamilyPart& partOf(CoreFamily family);
// Loads the part from the build's device database.
void loadPart(const char* part);

// A link's run state after placement and loading, filled step by step.
class OutputLink {
 public:
  explicit OutputLink(CoreFamily family = VELMO);
  ~OutputLink();

  // An input read from the object as the link reads it, under the name.
  Coff& addInput(const ObjectBuilder& object, const std::string& name = "a.o");
  // A CODEPAGE (with FILL when the text is not empty) or a DATABANK of the
  // script, with its width set as the placement does.
  Memory& codePage(const std::string& name, std::uint32_t start, std::uint32_t end,
                   const std::string& fill = "");
  Memory& dataBank(const std::string& name, std::uint32_t start, std::uint32_t end);
  // A section of the link's tables, as the section-table phase builds them.
  void section(const std::string& name, Coff::ScnType kind, std::uint32_t size,
               bool isAbs = false, bool isShared = false, bool isAccess = false);
  // Places the named section (its size from the tables unless given) at the
  // address and records its memory.
  void place(Memory& memory, const std::string& name, std::uint32_t address);
  void place(Memory& memory, const std::string& name, std::uint32_t address,
             std::uint32_t sizeInBytes);
  // Loads the input's contribution to the section (its raw data size, laid
  // after the contributions loaded before).
  void load(const Coff& input, const std::string& name);

  // The output steps in the driver's order, the fill sections last.
  void buildOutput();

  Linker cLinker;
  LinkerTestAccess c{cLinker};
  testsupport::TempDir cDir;
};

}  // namespace outputtest

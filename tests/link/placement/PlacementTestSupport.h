// Support of the placement and call-graph tests: a link's run state filled by
// hand (memories through the script operations, section tables as the
// section-table phase leaves them, inputs read by the product's reader from
// the test-side writer's objects), so that each placement step runs on
// exactly the state it needs, and its result read back as text.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Linker.h"
#include "LinkerTestAccess.h"
#include "ObjectBuilder.h"
#include "TestSupport.h"

namespace placementtest {

using testsupport::ObjectBuilder;
using testsupport::SectionBuilder;
using testsupport::SymbolBuilder;

// Loads a part of the example database (the .cinit entry form depends on it).
void loadPart(const char* part);

// Which list of the script a memory belongs to.
enum class MemoryList { code, data, share, access };

struct MemoryDecl {
  MemoryList list;
  std::string name;
  std::uint32_t start;
  std::uint32_t end;
  bool isProtected = false;
  bool isReserved = false;
  std::string shadow = "";  // "linear0" for a bank of the linear memory
  std::uint32_t shadowOffset = 0;
};

// A section as the section-table phase records it.
struct SectionDecl {
  std::string name;
  Coff::ScnType kind;
  std::uint32_t size;
  bool absolute = false;
  std::uint32_t start = 0;  // of an absolute section
  bool shared = false;
  bool access = false;
  bool overlay = false;
};

// A link's run state before placement: memories, sections, statements.
class Scene {
 public:
  explicit Scene(std::uint16_t romWidthBits = 14);

  Scene& memory(const MemoryDecl& decl);
  Scene& linearMemory(std::uint32_t start, std::uint32_t end);
  Scene& section(const SectionDecl& decl);
  Scene& statement(const std::string& name, const std::string& rom, const std::string& ram);
  Scene& stack(std::uint32_t size, const std::string& ram = "");

  // Runs the placement phase: the placements, or "error: " and the message.
  std::string mapSections();
  // "name memory address" per placed section, in name order; addresses as
  // "0x" and eight hexadecimal digits.
  std::string placements() const;
  // The memory that holds the section, or "" when none does.
  std::string memoryOf(const std::string& scnName) const;
  std::uint32_t addressOf(const std::string& scnName) const;

  Linker& linker() { return cLinker; }
  LinkerTestAccess& state() { return cAccess; }
  const LinkerTestAccess& state() const { return cAccess; }

 private:
  Linker cLinker;
  LinkerTestAccess cAccess{cLinker};
};

// An input read by the product's reader from the test-side writer's bytes,
// under the name; the reader's refusal fails the test.
std::unique_ptr<Coff> readObject(const ObjectBuilder& object, const std::string& name);

}  // namespace placementtest

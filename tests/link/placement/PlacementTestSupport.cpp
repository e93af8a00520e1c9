#include "PlacementTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

#include "DeviceDatabase.h"
#include "Message.h"
#include "Parser.h"
#include "StringUtil.h"

namespace placementtest {

void loadPart(const char* part) {
  const std::string program = std::string(VARNEL_BIN_DIR) + "/_varnel";
  ASSERT_EQ(resLoadPart(part, program.c_str()), 0) << part;
}

Scene::Scene(std::uint16_t romWidthBits) {
  Message::resetForTests();
  absoluteMode = false;
  cAccess.cRomWidthBits = romWidthBits;
  cAccess.cRamWidthBits = 8;
}

Scene& Scene::memory(const MemoryDecl& decl) {
  const bool isCode = decl.list == MemoryList::code;
  const Memory memory(decl.name, decl.start, decl.end, isCode ? rom : ram, decl.isProtected,
                      decl.isReserved, false, "", decl.shadow, decl.shadowOffset);
  std::string error;
  bool added = false;
  std::list<Memory>* list = nullptr;
  switch (decl.list) {
    case MemoryList::code:
      added = cLinker.addCodePage(memory, error);
      list = &cAccess.cCodePage;
      break;
    case MemoryList::data:
      added = cLinker.addDataBank(memory, error);
      list = &cAccess.cDataBanks;
      break;
    case MemoryList::share:
      added = cLinker.addShareBank(memory, error);
      list = &cAccess.cShareBanks;
      break;
    case MemoryList::access:
      added = cLinker.addAccessBank(memory, error);
      list = &cAccess.cAccessBanks;
      break;
  }
  EXPECT_TRUE(added) << error;
  // The processor check gives every memory the device's widths.
  if (added) list->back().setWidthBits(isCode ? cAccess.cRomWidthBits : cAccess.cRamWidthBits);
  return *this;
}

Scene& Scene::linearMemory(std::uint32_t start, std::uint32_t end) {
  std::string error;
  EXPECT_TRUE(cLinker.addLinearMemory(LinearMemory("linear0", start, end, false), error));
  return *this;
}

Scene& Scene::section(const SectionDecl& decl) {
  cAccess.cSections.setSize(decl.name, decl.size);
  cAccess.cSections.setType(decl.name, decl.kind);
  SectionEntry& entry = cAccess.cSections.row(decl.name);
  entry.fromInput = true;
  entry.absolute = decl.absolute;
  entry.shared = decl.shared;
  entry.overlay = decl.overlay;
  entry.access = decl.access;
  if (decl.absolute) {
    entry.absStart = decl.start;
    entry.absSize = decl.size;
  }
  return *this;
}

Scene& Scene::statement(const std::string& name, const std::string& rom, const std::string& ram) {
  cAccess.cSectionDescs.emplace_back(name, rom, ram);
  return *this;
}

Scene& Scene::stack(std::uint32_t size, const std::string& ram) {
  cAccess.cStackGiven = true;
  cAccess.cStackDesc = StackDesc(size, ram);
  return *this;
}

std::string Scene::mapSections() {
  std::string error;
  if (!cLinker.mapSections(error)) return "error: " + error;
  return placements();
}

std::string Scene::placements() const {
  std::ostringstream text;
  for (const auto& [name, entry] : cAccess.cSections) {
    const Memory* memory = entry.memory;
    if (memory == nullptr) continue;
    text << name << ' ' << memory->getName() << ' '
         << toHexString(memory->getAddress(name), 4) << '\n';
  }
  return text.str();
}

std::string Scene::memoryOf(const std::string& scnName) const {
  const Memory* placed = cAccess.cSections.memoryOf(scnName);
  return placed == nullptr ? "" : placed->getName();
}

std::uint32_t Scene::addressOf(const std::string& scnName) const {
  return cAccess.memoryAt(scnName).getAddress(scnName);
}

std::unique_ptr<Coff> readObject(const ObjectBuilder& object, const std::string& name) {
  testsupport::TempDir dir;
  const std::string path = dir.file(name);
  testsupport::writeFile(path, object.bytes());
  std::unique_ptr<Coff> input = Coff::make(path);
  EXPECT_TRUE(input) << name;
  if (input) input->cName = name;
  return input;
}

}  // namespace placementtest

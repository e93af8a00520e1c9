/*
 * Builds a link's run state by hand for the output tests. Each OutputLink loads the device part
 * for its core family and resets the global absoluteMode, evenFillStart and messages both when
 * built and when destroyed. A test then adds inputs (written to a temporary directory and read
 * back by Coff::make), declares sections in the tables, places them in code pages or data banks,
 * and loads contributions. Calls must follow that order: place without a size needs the section's
 * size in the table, and load needs the memory that place recorded. buildOutput runs the output
 * steps in sequence.
 */
#include "OutputTestSupport.h"

#include <gtest/gtest.h>

#include "Message.h"
#include "Parser.h"

namespace outputtest {

// Linear search over the table; a family not in it falls back to the first entry.
const FamilyPart& partOf(CoreFamily family) {
  static const FamilyPart parts[] = {
      {VELMO, "XT1110", 14, 0x1110}, {QUISP, "XT2110", 16, 0x2110}, {TARNO, "XT3110", 12, 0x3110},
      {BRANT, "XT4200", 8, 0x4200},  {WELKO, "XT5220", 14, 0x5220},
  };
  for (const FamilyPart& part : parts) {
    if (part.family == family) return part;
  }
  return parts[0];
}

// The fatal assertion returns only from this function, so the constructor carries on after a
// failed load with the failure recorded.
void loadPart(const char* part) {
  const std::string program = std::string(VARNEL_BIN_DIR) + "/_varnel";
  ASSERT_EQ(resLoadPart(part, program.c_str()), 0) << part;
}

// The globals are reset before anything else so that a setting left by an earlier test cannot
// affect this one. RAM width is fixed at 8 bits and ROM width comes from the part table.
OutputLink::OutputLink(CoreFamily family) {
  Message::resetForTests();
  absoluteMode = false;
  evenFillStart = false;
  const FamilyPart& part = partOf(family);
  loadPart(part.part);
  c.cCoreFamily = family;
  c.cRomWidthBits = part.romWidthBits;
  c.cRamWidthBits = 8;
}

OutputLink::~OutputLink() {
  absoluteMode = false;
  evenFillStart = false;
  Message::resetForTests();
}

// The object is written to a file under the name and read back through the product's reader. The
// returned reference is to the object now owned by the link's input list; moving the pointer does
// not move the object.
Coff& OutputLink::addInput(const ObjectBuilder& object, const std::string& name) {
  const std::string path = cDir.file(name);
  testsupport::writeFile(path, object.bytes());
  std::unique_ptr<Coff> input = Coff::make(path);
  EXPECT_TRUE(input) << name;
  Coff& added = *input;
  c.addInput(std::move(input));
  return added;
}

// FILL is enabled exactly when the fill text is not empty. The width is set after adding, on the
// memory the linker now holds.
Memory& OutputLink::codePage(const std::string& name, std::uint32_t start, std::uint32_t end,
                             const std::string& fill) {
  std::string error;
  EXPECT_TRUE(cLinker.addCodePage(
      Memory(name, start, end, rom, false, false, !fill.empty(), fill, "", 0), error))
      << error;
  c.cCodePage.back().setWidthBits(c.cRomWidthBits);
  return c.cCodePage.back();
}

Memory& OutputLink::dataBank(const std::string& name, std::uint32_t start, std::uint32_t end) {
  std::string error;
  EXPECT_TRUE(
      cLinker.addDataBank(Memory(name, start, end, ram, false, false, false, "", "", 0), error))
      << error;
  c.cDataBanks.back().setWidthBits(c.cRamWidthBits);
  return c.cDataBanks.back();
}

// Marks the entry as coming from an input, as the section-table phase does, with its absolute,
// shared and access flags as given.
void OutputLink::section(const std::string& name, Coff::ScnType kind, std::uint32_t size,
                         bool isAbs, bool isShared, bool isAccess) {
  c.cSections.setType(name, kind);
  c.cSections.setSize(name, size);
  SectionEntry& entry = c.cSections.row(name);
  entry.fromInput = true;
  entry.absolute = isAbs;
  entry.shared = isShared;
  entry.access = isAccess;
}

// Takes the size from the section table, so section must be called first.
void OutputLink::place(Memory& memory, const std::string& name, std::uint32_t address) {
  ASSERT_TRUE(c.cSections.hasSize(name)) << name;
  place(memory, name, address, c.cSections.sizeOf(name));
}

void OutputLink::place(Memory& memory, const std::string& name, std::uint32_t address,
                       std::uint32_t sizeInBytes) {
  // Reserves the range at the address, then records the memory so that load can find it by section
  // name.
  memory.allocateAbsolute(name, address, sizeInBytes, false);
  c.cSections.setMemory(name, &memory);
}

// The contribution's length is the input's raw data size under that name, 0 when the input has
// none. It is keyed by the input, not by its file name.
void OutputLink::load(const Coff& input, const std::string& name) {
  const auto data = input.cRawData.find(name);
  const std::uint32_t length = data == input.cRawData.end() ? 0 : data->second.size();
  Memory* memory = c.cSections.memoryOf(name);
  ASSERT_NE(memory, nullptr) << name;
  memory->load(c.inputKey(input), name, length);
}

// Init-image names are added only outside absolute mode, since absolute mode makes no images. Any
// step that fails stops the rest, and the error text must stay empty.
void OutputLink::buildOutput() {
  std::string error;
  ASSERT_TRUE(cLinker.buildOutputScnNum(error));
  ASSERT_TRUE(cLinker.buildOutputSymbolTbl(error));
  ASSERT_TRUE(cLinker.buildOutputRawData(error));
  ASSERT_TRUE(cLinker.buildOutputLineInfo(error));
  if (!absoluteMode) {
    ASSERT_TRUE(cLinker.addInitImageNames(error));
  }
  ASSERT_TRUE(cLinker.buildOutputScnHdrs(error));
  ASSERT_TRUE(cLinker.buildOutputFileHdr(error));
  ASSERT_TRUE(cLinker.buildOutputHoles(error));
  EXPECT_TRUE(error.empty());
}

}  // namespace outputtest

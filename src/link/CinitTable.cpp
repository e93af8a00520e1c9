// The ".cinit" table: the start-up code's list of what to copy from program
// memory (the ROM image of each idata section) to data memory. Little-endian:
// a 16-bit count, then per idata section with bytes its image address, data
// address and size, each 16 bits wide, or 32 bits when an address of the
// core does not fit in 16 bits.
#include <algorithm>
#include <vector>

#include "Linker.h"
#include "Message.h"
#include "Parser.h"
#include "PlacementSupport.h"
#include "Platform.h"

namespace {

bool longCinitEntries() { return procProgAddrMask() > 0xFFFF || procDataAddrMask() > 0xFFFF; }

void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

bool Linker::findCinitSectionDesc() const {
  auto statement = cSectionDescs.begin();
  return hasName(cSectionDescs, statement, cCinitScnName);
}

std::uint32_t Linker::cinitSize() const {
  std::uint32_t entries = 0;
  for (const auto& [name, entry] : cSections) {
    if (entry.type == Coff::idata && entry.size != 0) ++entries;
  }
  if (std::find(cStripSection.begin(), cStripSection.end(), cCinitScnName) !=
      cStripSection.end()) {
    // An empty table may go; one with entries stays, with an error.
    if (entries == 0) return 0;
    Message::report(msgError, "",
                    "Section " + cCinitScnName + " may not be stripped because it is not empty",
                    false);
  }
  const std::uint32_t length = 2 + entries * (longCinitEntries() ? 12 : 6);
  // On cores whose word is not a whole number of bytes, each byte is a RETLW.
  return (cRomWidthBits & 7u) != 0 ? doubledLength(length) : length;
}

bool Linker::allocateCinit(std::string& error) {
  const std::uint32_t length = cinitSize();
  auto statement = cSectionDescs.begin();
  if (hasName(cSectionDescs, statement, cCinitScnName)) {
    if (!statement->getRunMemory().empty()) {
      error = "section '" + cCinitScnName +
              "' contains initialized rom data and can not have a 'RAM' memory attribute "
              "specified in the linker command file.";
      return false;
    }
    if (!allocateRelAssigned(cCodePage, statement->getLoadMemory(), cCinitScnName, length,
                             false, error)) {
      return false;
    }
  } else if (!allocateRelUnassigned(cCodePage, cCinitScnName, length, false, error)) {
    return false;
  }
  cCinitSym.n_value = cSections.memoryOf(cCinitScnName)->getAddress(cCinitScnName);
  return true;
}

bool Linker::buildCinitTable(std::string&) {
  const bool longForm = longCinitEntries();
  const int width = longForm ? 4 : 2;
  std::vector<std::uint8_t> entries;
  std::uint16_t count = 0;
  for (const auto& [name, entry] : cSections) {
    if (entry.type != Coff::idata) continue;
    // Placement gave every idata section and its image a memory.
    const std::string image = initImageName(name);
    const Memory* imageMemory = cSections.memoryOf(image);
    VV_ASSERT(entry.memory != nullptr && imageMemory != nullptr);
    const Memory& dataMemory = *entry.memory;
    const std::uint32_t size = dataMemory.getSize(name);
    if ((longForm ? size : size & 0xFFFFu) == 0) continue;
    appendLittleEndian(entries, imageMemory->getAddress(image), width);
    appendLittleEndian(entries, dataMemory.getAddress(name), width);
    appendLittleEndian(entries, size, width);
    ++count;
  }
  if (absoluteMode) return true;
  std::vector<std::uint8_t> table;
  appendLittleEndian(table, count, 2);
  table.insert(table.end(), entries.begin(), entries.end());
  cCinitData = RawData(static_cast<std::uint32_t>(table.size()), table.data());
  return true;
}

// The ".cinit" table: the start-up code's list of what to copy from program
// memory (the ROM image of each idata section) to data memory. Little-endian:
// a 16-bit count, then per idata section with bytes its image address, data
// address and size, each 16 bits wide, or 32 bits when an address of the
// core does not fit in 16 bits. A table whose count or values do not fit
// their fields is refused, never written cut.
#include <algorithm>
#include <string>
#include <vector>

#include "Linker.h"
#include "Message.h"
#include "Parser.h"
#include "PlacementSupport.h"
#include "Platform.h"
#include "StringUtil.h"

namespace {

bool longCinitEntries() { return procProgAddrMask() > 0xFFFF || procDataAddrMask() > 0xFFFF; }

constexpr std::uint32_t kMaxCinitEntries = 0xFFFF;  // the count is 16 bits

// One entry per idata section with bytes.
std::uint32_t cinitEntryCount(const SectionTable& sections) {
  std::uint32_t entries = 0;
  for (const auto& [name, entry] : sections) {
    if (entry.type == Coff::idata && entry.size != 0) ++entries;
  }
  return entries;
}

void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A short entry holds each value in 16 bits: a section whose image, place
// or size does not fit cannot be listed.
bool fitsShortCinitEntry(const std::string& name, const std::uint32_t (&values)[3],
                         std::string& error) {
  static constexpr const char* kFields[] = {"image address", "data address", "size"};
  for (std::size_t k = 0; k < 3; ++k) {
    if (values[k] <= 0xFFFF) continue;
    error = "the .cinit entry of section '" + name + "' cannot hold its " + kFields[k] + " " +
            toHexString(values[k], 4) + " in 16 bits.";
    return false;
  }
  return true;
}

}  // namespace

bool Linker::findCinitSectionDesc() const {
  auto statement = cSectionDescs.begin();
  return hasName(cSectionDescs, statement, cCinitScnName);
}

std::uint32_t Linker::cinitSize() const {
  const std::uint32_t entries = cinitEntryCount(cSections);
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
  const std::uint32_t entries = cinitEntryCount(cSections);
  if (entries > kMaxCinitEntries) {
    error = "section '" + cCinitScnName + "' would have " + std::to_string(entries) +
            " entries, but its count can hold at most " + std::to_string(kMaxCinitEntries) + ".";
    return false;
  }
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

bool Linker::buildCinitTable(std::string& error) {
  const bool longForm = longCinitEntries();
  const int width = longForm ? 4 : 2;
  std::vector<std::uint8_t> entries;
  // allocateCinit refused more entries than the 16-bit count holds.
  std::uint16_t count = 0;
  for (const auto& [name, entry] : cSections) {
    if (entry.type != Coff::idata) continue;
    // Placement gave every idata section and its image a memory.
    const std::string image = initImageName(name);
    const Memory* imageMemory = cSections.memoryOf(image);
    VV_ASSERT(entry.memory != nullptr && imageMemory != nullptr);
    const Memory& dataMemory = *entry.memory;
    const std::uint32_t size = dataMemory.getSize(name);
    if (size == 0) continue;
    const std::uint32_t values[] = {imageMemory->getAddress(image), dataMemory.getAddress(name),
                                    size};
    if (!longForm && !fitsShortCinitEntry(name, values, error)) return false;
    for (const std::uint32_t value : values) appendLittleEndian(entries, value, width);
    ++count;
  }
  if (absoluteMode) return true;
  std::vector<std::uint8_t> table;
  appendLittleEndian(table, count, 2);
  table.insert(table.end(), entries.begin(), entries.end());
  cCinitData = RawData(static_cast<std::uint32_t>(table.size()), table.data());
  return true;
}

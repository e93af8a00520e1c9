// Absolute sections: the object file fixes their addresses. The linker only
// checks that a memory of the scripts has those addresses free, takes them
// and records the memory.
#include "Linker.h"
#include "Message.h"
#include "PlacementSupport.h"
#include "StringUtil.h"

namespace {

// Both allocation paths use this text, so an odd code start reads the same whether or not the
// section names a memory.
std::string wordAlignmentMessage(const std::string& scnName) {
  return "Absolute code section '" + scnName + "' must start at a word-aligned address.";
}

// The second piece of both "can not fit the absolute section" messages.
std::string absoluteExtent(const std::string& scnName, std::uint32_t start, std::uint32_t length) {
  return "Section '" + scnName + "' start=" + toHexString(start, 4) +
         ", length=" + toHexString(length, 4);
}

}  // namespace

// Only an 8-bit-wide program memory can reject a start: a code section at 0x101 is refused and one
// at 0x100 is not, while data sections pass at any address.
bool Linker::isOddCodeStart(const std::string& scnName, std::uint32_t start) const {
  // Byte-addressed program memory holds 16-bit instructions at even addresses.
  return cRomWidthBits == 8 && cSections.typeOf(scnName) == Coff::code && (start & 1u) != 0;
}

// Used when the section names its memory; the alignment check comes first, so it is reported even
// when the memory name is also undefined.
bool Linker::allocateAbsAssigned(std::list<Memory>& memories, const std::string& memoryName,
                                 const std::string& scnName, std::uint32_t start,
                                 std::uint32_t length, bool overlay, std::string& error) {
  if (isOddCodeStart(scnName, start)) {
    error = wordAlignmentMessage(scnName);
    return false;
  }
  auto memory = memories.begin();
  if (!hasName(memories, memory, memoryName)) {
    error = undefinedMemoryMessage(scnName, memoryName);
    return false;
  }
  // Only the named memory is tried; if it cannot hold the range, the section fails rather than
  // moving elsewhere.
  if (!memory->canFit(start, length)) {
    error = "section '" + scnName + "' has a memory '" + memoryName +
            "' which can not fit the absolute section. ";
    error += absoluteExtent(scnName, start, length) + ".";
    return false;
  }
  memory->allocateAbsolute(scnName, start, length, overlay);
  // The pointer refers to an element of a std::list, so it stays valid while other memories are
  // added or removed.
  cSections.setMemory(scnName, &*memory);
  return true;
}

bool Linker::allocateAbsUnassigned(std::list<Memory>& memories, const std::string& scnName,
                                   std::uint32_t start, std::uint32_t length, bool overlay,
                                   std::string& error) {
  if (isOddCodeStart(scnName, start)) {
    error = wordAlignmentMessage(scnName);
    return false;
  }
  // Memories are tried in list order, and the first that fits takes the section; a reserved memory
  // is still used, with only a warning.
  for (Memory& memory : memories) {
    if (!memory.canFit(start, length)) continue;
    memory.allocateAbsolute(scnName, start, length, overlay);
    if (memory.isReserved()) {
      Message::report(msgWarning, "", "The section '" + scnName +
                                          "' is allocated to the reserved memory region '" +
                                          memory.getName() + ":" +
                                          toHexString(memory.getStart(), 4) + "'.",
                      false);
    }
    cSections.setMemory(scnName, &memory);
    return true;
  }
  // Also reached when the memory list is empty.
  error = "section '" + scnName + "' can not fit the absolute section. ";
  error += absoluteExtent(scnName, start, length);
  return false;
}

// Relocatable sections: the linker chooses the address. A section goes to the
// memory its SECTION statement names, to the linear memory, or, unnamed, to
// the memory whose largest hole is the smallest that can hold it.
#include "Linker.h"
#include "PlacementSupport.h"
#include "StringUtil.h"

std::uint16_t Linker::relocatableAlignment(const std::string& scnName) const {
  // Byte-addressed program memory holds 16-bit instructions at even addresses.
  return cRomWidthBits == 8 && cSections.typeOf(scnName) == Coff::code ? 2 : 1;
}

bool Linker::allocateRelAssigned(std::list<Memory>& memories, const std::string& memoryName,
                                 const std::string& scnName, std::uint32_t length, bool overlay,
                                 std::string& error) {
  auto memory = memories.begin();
  if (!hasName(memories, memory, memoryName)) {
    error = undefinedMemoryMessage(scnName, memoryName);
    return false;
  }
  const std::uint16_t alignment = relocatableAlignment(scnName);
  // PROTECTED and RESERVED do not matter: the script asked for this memory.
  if (!memory->canFit(length, alignment)) {
    error = "section '" + scnName + "' has a memory '" + memoryName +
            "' which can not fit the section. ";
    error += "Section '" + scnName + "' length=" + toHexString(length, 4) + ".";
    return false;
  }
  memory->allocate(scnName, length, overlay, alignment);
  cSections.setMemory(scnName, &*memory);
  return true;
}

bool Linker::allocateRelUnassigned(std::list<Memory>& memories, const std::string& scnName,
                                   std::uint32_t length, bool overlay, std::string& error) {
  const std::uint16_t alignment = relocatableAlignment(scnName);
  // Tried in order of increasing largest hole (equal holes in list order),
  // the first memory that can hold the section is the one with the smallest
  // largest hole among those that can, the earliest of equal ones: found in
  // one walk, without ordering every memory for every section.
  Memory* chosen = nullptr;
  std::uint32_t chosenHole = 0;
  for (Memory& memory : memories) {
    if (memory.isProtected()) continue;
    const std::uint32_t hole = memory.largestHole();
    if (hole == 0 || (chosen != nullptr && hole >= chosenHole)) continue;
    if (memory.canFit(length, alignment)) {
      chosen = &memory;
      chosenHole = hole;
    }
  }
  if (chosen == nullptr) {
    error = "section '" + scnName + "' can not fit the section. ";
    error += "Section '" + scnName + "' length=" + toHexString(length, 4);
    return false;
  }
  chosen->allocate(scnName, length, overlay, alignment);
  cSections.setMemory(scnName, chosen);
  return true;
}

bool Linker::allocateRelLinearAssigned(std::list<LinearMemory>& memories,
                                       const std::string& memoryName,
                                       const std::string& scnName, std::uint32_t length,
                                       bool overlay, std::string& error) {
  auto memory = memories.begin();
  if (!hasName(memories, memory, memoryName)) {
    error = undefinedMemoryMessage(scnName, memoryName);
    return false;
  }
  if (!memory->allocate(scnName, length, overlay, 1)) {
    error = "section '" + scnName + "' cannot be allocated due to insufficient large memory";
    return false;
  }
  memory->setType(ram);
  cSections.setMemory(scnName, &*memory);
  return true;
}

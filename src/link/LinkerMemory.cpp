// The memory declarations of the linker scripts: a memory is refused when
// its name is taken or its range meets an earlier memory of the same address
// space; otherwise the Linker keeps its own copy.
#include "Linker.h"

namespace {
bool hasMemoryNamed(const std::list<Memory>& memories, const std::string& name) {
  for (const Memory& memory : memories) {
    if (memory.getName() == name) return true;
  }
  return false;
}

// The first memory of the list whose range meets the new one; null when none.
const Memory* firstOverlap(const std::list<Memory>& memories, const Memory& memory) {
  for (const Memory& other : memories) {
    if (memory.overlaps(other)) return &other;
  }
  return nullptr;
}

std::string overlapMessage(const Memory& memory, const Memory& other) {
  return "memory '" + memory.getName() + "' overlaps memory '" + other.getName() + "' ";
}
}  // namespace

bool Linker::checkDuplicateMemory(const Memory& memory, bool leaveOutShareBanks,
                                  std::string& error) const {
  const std::string name = memory.getName();
  if (hasMemoryNamed(cCodePage, name) || hasMemoryNamed(cDataBanks, name) ||
      hasMemoryNamed(cAccessBanks, name) ||
      (!leaveOutShareBanks && hasMemoryNamed(cShareBanks, name))) {
    error = "duplicate definition of memory '" + name + "' ";
    return false;
  }
  return true;
}

bool Linker::checkCodePageOverlap(const Memory& memory, std::string& error) const {
  if (const Memory* other = firstOverlap(cCodePage, memory)) {
    error = overlapMessage(memory, *other);
    return false;
  }
  return true;
}

bool Linker::checkDataMemoryOverlap(const Memory& memory, std::string& error) const {
  for (const std::list<Memory>* memories : {&cDataBanks, &cShareBanks, &cAccessBanks}) {
    if (const Memory* other = firstOverlap(*memories, memory)) {
      error = overlapMessage(memory, *other);
      return false;
    }
  }
  return true;
}

bool Linker::addCodePage(const Memory& memory, std::string& error) {
  if (!checkDuplicateMemory(memory, false, error) || !checkCodePageOverlap(memory, error)) {
    return false;
  }
  cCodePage.push_back(memory);
  return true;
}

bool Linker::addLinearMemory(const LinearMemory& memory, std::string&) {
  cLinearMemory.push_back(memory);
  return true;
}

bool Linker::addDataBank(const Memory& memory, std::string& error) {
  if (!checkDuplicateMemory(memory, false, error) || !checkDataMemoryOverlap(memory, error)) {
    return false;
  }
  cDataBanks.push_back(memory);
  // A bank shadowed in the linear memory becomes part of the first declared
  // one; without a linear memory there is nothing to join.
  if (memory.getShadowMemory() == "linear0" && !cLinearMemory.empty()) {
    cLinearMemory.front().addBank(&cDataBanks.back());
  }
  return true;
}

bool Linker::addShareBank(const Memory& memory, std::string& error) {
  if (!checkDuplicateMemory(memory, true, error) || !checkDataMemoryOverlap(memory, error)) {
    return false;
  }
  // Share banks of one name are one block seen at several addresses.
  for (const Memory& other : cShareBanks) {
    if (other.getName() == memory.getName() && other.getLength() != memory.getLength()) {
      error = "inconsistent length definitions of SHAREBANK '" + memory.getName() + "' ";
      return false;
    }
  }
  cShareBanks.push_back(memory);
  return true;
}

bool Linker::addAccessBank(const Memory& memory, std::string& error) {
  if (!checkDuplicateMemory(memory, false, error) || !checkDataMemoryOverlap(memory, error)) {
    return false;
  }
  cAccessBanks.push_back(memory);
  return true;
}

/*
 * Builds and prints the section and stack records. A section keeps its name with its load and run
 * memories as given, and is compared by name alone. A stack keeps a size and a run memory, and
 * print shows the size through toHexString.
 */
#include "SectionDesc.h"

#include "StringUtil.h"
#include "TextStream.h"

SectionDesc::SectionDesc(const std::string& name, const std::string& loadMemory,
                         const std::string& runMemory)
    : cName(name), cLoadMemory(loadMemory), cRunMemory(runMemory) {}

// std::string compares as unsigned bytes, the shorter of two equal beginnings
// first.
bool SectionDesc::operator<(const SectionDesc& other) const { return cName < other.cName; }

bool SectionDesc::operator==(const SectionDesc& other) const { return cName == other.cName; }

void SectionDesc::print(TextStream& out) const {
  out << "SectionDesc:  cName=" << cName << ", cLoadMemory=" << cLoadMemory
      << ", cRunMemory=" << cRunMemory << endLine;
}

StackDesc::StackDesc(std::uint32_t size, const std::string& runMemory)
    : cSize(size), cRunMemory(runMemory) {}

void StackDesc::print(TextStream& out) const {
  out << "StackDesc:  cSize=" << toHexString(cSize, 4) << ", cRunMemory=" << cRunMemory << endLine;
}

#include "SectionDesc.h"

#include "StringUtil.h"

SectionDesc::SectionDesc(const std::string& name, const std::string& loadMemory,
                         const std::string& runMemory)
    : cName(name), cLoadMemory(loadMemory), cRunMemory(runMemory) {}

// std::string compares as unsigned bytes, the shorter of two equal beginnings
// first.
bool SectionDesc::operator<(const SectionDesc& other) const { return cName < other.cName; }

bool SectionDesc::operator==(const SectionDesc& other) const { return cName == other.cName; }

void SectionDesc::print(std::ostream& out) const {
  out << "SectionDesc:  cName=" << cName << ", cLoadMemory=" << cLoadMemory
      << ", cRunMemory=" << cRunMemory << std::endl;
}

StackDesc::StackDesc(std::uint32_t size, const std::string& runMemory)
    : cSize(size), cRunMemory(runMemory) {}

void StackDesc::print(std::ostream& out) const {
  out << "StackDesc:  cSize=" << toHexString(cSize, 4) << ", cRunMemory=" << cRunMemory
      << std::endl;
}

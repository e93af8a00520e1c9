#include "SectionTable.h"

const SectionEntry* SectionTable::find(const std::string& name) const {
  const auto row = cRows.find(name);
  return row == cRows.end() ? nullptr : &row->second;
}

SectionEntry* SectionTable::find(const std::string& name) {
  const auto row = cRows.find(name);
  return row == cRows.end() ? nullptr : &row->second;
}

bool SectionTable::hasSize(const std::string& name) const {
  const SectionEntry* row = find(name);
  return row != nullptr && row->hasSize;
}

std::uint32_t SectionTable::sizeOf(const std::string& name) const {
  const SectionEntry* row = find(name);
  return row != nullptr && row->hasSize ? row->size : 0;
}

bool SectionTable::hasType(const std::string& name) const {
  const SectionEntry* row = find(name);
  return row != nullptr && row->hasType;
}

Coff::ScnType SectionTable::typeOf(const std::string& name) const {
  const SectionEntry* row = find(name);
  return row != nullptr && row->hasType ? row->type : Coff::unknown;
}

bool SectionTable::isFromInput(const std::string& name) const {
  const SectionEntry* row = find(name);
  return row != nullptr && row->fromInput;
}

bool SectionTable::isAbsolute(const std::string& name) const {
  const SectionEntry* row = find(name);
  return row != nullptr && row->absolute;
}

bool SectionTable::isShared(const std::string& name) const {
  const SectionEntry* row = find(name);
  return row != nullptr && row->shared;
}

bool SectionTable::isOverlay(const std::string& name) const {
  const SectionEntry* row = find(name);
  return row != nullptr && row->overlay;
}

bool SectionTable::isAccess(const std::string& name) const {
  const SectionEntry* row = find(name);
  return row != nullptr && row->access;
}

Memory* SectionTable::memoryOf(const std::string& name) const {
  const SectionEntry* row = find(name);
  return row == nullptr ? nullptr : row->memory;
}

void SectionTable::setSize(const std::string& name, std::uint32_t size) {
  SectionEntry& entry = row(name);
  entry.hasSize = true;
  entry.size = size;
}

void SectionTable::setType(const std::string& name, Coff::ScnType type) {
  SectionEntry& entry = row(name);
  entry.hasType = true;
  entry.type = type;
}

// The bytes of every output section and the line numbers of the code
// sections. Each section is assembled from the contributions of all inputs
// at the places the loading recorded; every initialized-data section also
// gets its ROM image, from which the start-up code copies its initial values
// through the .cinit table.
#include <cstring>
#include <utility>

#include "AllocatedRanges.h"
#include "InstructionSet.h"
#include "Linker.h"
#include "NameWalk.h"
#include "OutputTables.h"
#include "PlacementSupport.h"
#include "Parser.h"
#include "Platform.h"
#include "StringUtil.h"
#include "Trace.h"

namespace {

constexpr InstructionId kRetlw = 79;

// Bytes as program memory holds them: a copy where the program word is a
// multiple of 8 bits, else one RETLW word per byte, carrying it as its
// literal, low byte first.
RawData romImageOf(const RawData& data, std::uint16_t romWidthBits, CoreFamily family) {
  if (romWidthBits % 8 == 0) return data;
  RawData image(2 * data.size());
  for (std::uint32_t k = 0; k < data.size(); ++k) {
    std::uint16_t word = 0;
    instSetOpcode(&word, kRetlw, family);
    instSetOperand1(&word, data.data()[k], family);
    image.data()[2 * k] = static_cast<std::uint8_t>(word & 0xFF);
    image.data()[2 * k + 1] = static_cast<std::uint8_t>(word >> 8);
  }
  return image;
}

void traceRomData(bool tracing, const std::string& head, const std::string& name,
                  const char* sizeLabel, const RawData& image, std::uint32_t size) {
  if (!tracing) return;
  standardOutput() << "Linker::buildOutputRawData() - " << head << " '" << name << "', "
                   << sizeLabel << image.size() << " size=" << size << endLine
                   << "  output raw data after: ";
  image.print(standardOutput());
}

// Copies the inputs' bytes of each section to their place in the output
// section. The inputs are taken one after another, each in its own section
// order, so the sections come in a few runs of names at once.
class Contributions {
 public:
  Contributions(const SectionTable& sections, FlatMap<std::string, RawData>& output,
                std::uint16_t romWidthBits, std::uint16_t ramWidthBits)
      : cSections(sections),
        cOutputWalk(output),
        cRomWidthBits(romWidthBits),
        cRamWidthBits(ramWidthBits),
        cTracing(Trace::isOn("Linker::buildOutputRawData")) {}

  // Copies one input's bytes of a section; `key` is the input's name in the
  // memories' load records.
  void take(const Coff& input, const std::string& key, const std::string& name);

 private:
  const SectionTable& cSections;
  NameWalk<FlatMap<std::string, RawData>> cOutputWalk;
  AllocatedRanges cRanges;
  std::uint16_t cRomWidthBits;
  std::uint16_t cRamWidthBits;
  bool cTracing;
};

void Contributions::take(const Coff& input, const std::string& key, const std::string& name) {
  const SectionEntry* entry = cSections.find(name);
  const Memory* memory = entry ? entry->memory : nullptr;
  VV_ASSERT(memory != nullptr);
  if (entry->type == scnUData) return;
  // An empty contribution has no bytes and need not have been loaded.
  const auto inputData = input.cRawData.find(name);
  if (inputData == input.cRawData.end() || inputData->second.size() == 0) return;

  const Range& range = cRanges.of(*memory, name);
  const std::uint32_t allocStart = range.getAddress(name);
  const std::uint32_t loadStart = range.getLoadStart(key, name);
  const std::uint32_t size = range.getLoadSize(key);
  VV_ASSERT(size == inputData->second.size());
  VV_ASSERT(memory->getType() == rom || memory->getType() == ram);
  const std::uint16_t widthBits = memory->getType() == rom ? cRomWidthBits : cRamWidthBits;
  VV_ASSERT(widthBits != 0);
  VV_ASSERT(loadStart >= allocStart);
  const std::uint64_t startByte =
      std::uint64_t{bytesPerAddress(widthBits)} * (loadStart - allocStart);
  RawData* output = cOutputWalk.valueOf(name);
  VV_ASSERT(output != nullptr);
  // Loading keeps every contribution inside its section's range.
  VV_ASSERT(startByte + size <= output->size());

  if (cTracing) {
    standardOutput() << "Linker::buildOutputRawData() - input file '" << input.cName
                     << "', section '" << name << "' " << endLine
                     << "   allocStart=" << toHexString(allocStart, 4)
                     << " loadStart=" << toHexString(loadStart, 4) << " startByte=" << startByte
                     << " size=" << size << endLine << "  input raw data: ";
    inputData->second.print(standardOutput());
    standardOutput() << "  output raw data before: ";
    output->print(standardOutput());
  }
  // Copied even when it is the whole section: the input's buffer was made
  // among the input's other tables, and kept to the end of the link it would
  // hold a page of them in memory after the input is let go.
  std::memcpy(output->data() + startByte, inputData->second.data(), size);
  if (cTracing) {
    standardOutput() << "  output raw data after: ";
    output->print(standardOutput());
  }
}

}  // namespace

bool Linker::buildOutputRawData(std::string&) {
  // Every input section, udata and actrec included, has a buffer of its
  // full size; bytes that no contribution covers stay 0.
  cOutput.cRawData.reserve(cOutput.cScnNum.size());  // each numbered section at most once
  for (const auto& [name, entry] : cSections) {
    if (entry.hasSize) cOutput.cRawData[name] = RawData(entry.size);
  }
  {
    Contributions contributions(cSections, cOutput.cRawData, cRomWidthBits, cRamWidthBits);
    for (const auto& input : cCoff) {
      const std::string& key = inputKey(*input);
      for (const auto& [number, name] : input->cScnNum) contributions.take(*input, key, name);
    }
  }
  // The stack, .cinit and the images are not placed in absolute mode.
  if (absoluteMode) return true;
  const bool tracing = Trace::isOn("Linker::buildOutputRawData");
  for (const auto& [name, entry] : cSections) {
    if (!entry.hasSize || entry.type != scnIData) continue;
    const std::uint32_t size = entry.size;
    const std::string image = initImageName(name);
    RawData bytes = romImageOf(cOutput.cRawData[name], cRomWidthBits, cCoreFamily);
    const RawData& placed = cOutput.cRawData[image] = std::move(bytes);
    traceRomData(tracing, "init section", image, "initSize=", placed, size);
  }
  if (!holdsName(cStripSection, cCinitScnName)) {
    const RawData& placed = cOutput.cRawData[cCinitScnName] =
        romImageOf(cCinitData, cRomWidthBits, cCoreFamily);
    traceRomData(tracing, "init table section", cCinitScnName, "romSize=", placed,
                 cCinitData.size());
  }
  // A udata section: the size alone, the object file stores no bytes.
  if (cStackGiven) cOutput.cRawData[cStackScnName] = RawData(cStackDesc.getSize());
  return true;
}

namespace {

// A function whose first line number is left out points at none: its aux
// entry must not point past the section's table.
void clearLinePointer(Coff& output, std::uint32_t function) {
  const std::size_t aux = std::size_t{function} + 1;
  if (aux >= output.cSymTbl.size() || output.cAuxKind[aux] != AuxFcn) return;
  output.cSymTbl[aux].fcn.x_lnnoptr = 0;
}

// A section's line-number count is 16 bits. A section with more keeps its
// first line numbers, as many as the count holds, so that a large program
// still links; one warning names what was left out.
void limitLineNumbers(Coff& output) {
  for (auto& [name, lines] : output.cLineNum) {
    if (lines.size() <= Coff::kMaxSectionRecords) continue;
    const std::size_t leftOut = lines.size() - Coff::kMaxSectionRecords;
    for (std::size_t k = Coff::kMaxSectionRecords; k < lines.size(); ++k) {
      if (isLineFcnStart(lines[k])) clearLinePointer(output, lines[k].l_fcnndx);
    }
    lines.resize(Coff::kMaxSectionRecords);
    Message::report(msgWarning, "",
                    "Section '" + name + "' has " +
                        std::to_string(Coff::kMaxSectionRecords + leftOut) +
                        " line numbers, but a section can hold at most " +
                        std::to_string(Coff::kMaxSectionRecords) + ": the last " +
                        std::to_string(leftOut) + " are left out of the output.",
                    false);
  }
}

}  // namespace

bool Linker::buildOutputLineInfo(std::string&) {
  if (cStrip) return true;
  const bool tracing = Trace::isOn("Linker::buildOutputLineInfo");
  VV_ASSERT(cFileSymBase.size() == cCoff.size());
  auto base = cFileSymBase.begin();
  for (const auto& input : cCoff) {
    const auto shift = static_cast<std::uint32_t>(*base++);  // back to the uint32 it was
    for (const auto& [number, name] : input->cScnNum) {
      // Only code has line numbers in the output.
      if (cSections.typeOf(name) != scnCode) continue;
      const auto lines = input->cLineNum.find(name);
      if (lines == input->cLineNum.end() || lines->second.empty()) continue;
      std::vector<CoffLineNum>& output = cOutput.cLineNum[name];
      for (CoffLineNum line : lines->second) {
        if (tracing) {
          standardOutput() << "Linker::buildOutputLineInfo() - file '" << input->cName
                           << "', section '" << name << "', fixing up l_srcndx from "
                           << line.l_srcndx << " to " << line.l_srcndx + shift << " l_fcnndx from "
                           << line.l_fcnndx << " to " << line.l_fcnndx + shift << endLine;
        }
        line.l_srcndx += shift;
        line.l_fcnndx += shift;
        output.push_back(line);
      }
    }
  }
  limitLineNumbers(cOutput);
  return true;
}

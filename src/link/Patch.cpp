// The patch phase: every relocation entry of every input file applied to the
// file's own copy of the section contents, through the patcher of the link's
// core family. Also what the family patchers share: the relocated value, the
// symbol check, the bit-field writer and the message and trace forms.
#include "Patch.h"

#include <array>

#include "InstructionSet.h"
#include "Linker.h"
#include "Platform.h"
#include "StringUtil.h"
#include "Trace.h"
#include "TextStream.h"

namespace {

// Indexed by relocation type number. Any type at or past the table's size is reported through the
// first entry by relocTypeName.
constexpr std::array<const char*, 39> kRelocTypeNames = {
    "RELOCT_UNKNOWN",
    "RELOCT_CALL",
    "RELOCT_GOTO",
    "RELOCT_HIGH",
    "RELOCT_LOW",
    "RELOCT_P",
    "RELOCT_BANKSEL",
    "RELOCT_PAGESEL",
    "RELOCT_ALL",
    "RELOCT_IBANKSEL",
    "RELOCT_F",
    "RELOCT_TRIS",
    "RELOCT_MOVLR",
    "RELOCT_MOVLB",
    "RELOCT_CALL2",
    "RELOCT_FF1",
    "RELOCT_FF2",
    "RELOCT_LFSR1",
    "RELOCT_LFSR2",
    "RELOCT_BRA",
    "RELOCT_CONDBRA",
    "RELOCT_UPPER",
    "RELOCT_ACCESS",
    "RELOCT_PAGESEL_WREG",
    "RELOCT_PAGESEL_BITS",
    "RELOCT_SCNSZ_LOW",
    "RELOCT_SCNSZ_HIGH",
    "RELOCT_SCNSZ_UPPER",
    "RELOCT_SCNEND_LOW",
    "RELOCT_SCNEND_HIGH",
    "RELOCT_SCNEND_UPPER",
    "RELOCT_SCNEND_LFSR1",
    "RELOCT_SCNEND_LFSR2",
    "RELOCT_TRIS_4BIT",
    "RELOCT_MOVLP",
    "RELOCT_STKEVENT",
    "RELOCT_FNEND",
    "RELOCT_FNSTART",
    "RELOCT_BRANCH",
};

// True when the field lies wholly inside the data.
bool fieldFits(const RawData& d, const BitField& field) {
  // The field's end in bits from the start of the data, computed in 64 bits so a large offset
  // cannot wrap. For example, rawOffset 3, dstBegin 4 and width 8 end at bit 36, which needs at
  // least 5 bytes of data.
  const std::uint64_t end = field.rawOffset * 8 + field.dstBegin + field.width;
  // These are the same bounds patchBits asserts, so a field that passes here can be written
  // without tripping its checks.
  return field.rawOffset <= d.size() && end <= std::uint64_t{d.size()} * 8;
}

// False with the message when the field does not lie wholly inside the data.
bool checkField(const RawData& d, const BitField& field, std::string& error) {
  if (fieldFits(d, field)) return true;
  error = "relocation at byte offset " + std::to_string(field.rawOffset) +
          " lies outside the section's " + std::to_string(d.size()) + " bytes of data.";
  return false;
}

// Callers run checkField on the field first, so the offset already lies within the data when it is
// narrowed to 32 bits here.
void putField(RawData& d, const BitField& field) {
  patchBits(d, static_cast<std::uint32_t>(field.rawOffset), field.value, field.srcBegin,
            field.dstBegin, field.width);
}

// The section's contents in the file; a section without contents gets an
// empty buffer, so every field of its relocations fails the place check.
RawData& contentsOf(Coff& file, const std::string& section, RawData& none) {
  // The empty buffer belongs to the caller, so the returned reference stays valid for as long as
  // the caller keeps that buffer.
  const auto found = file.cRawData.find(section);
  return found == file.cRawData.end() ? none : found->second;
}

}  // namespace

void traceRelocation(const char* phase, const Coff& file, const std::string& section,
                     const CoffReloc& reloc) {
  standardOutput() << phase << "() -  file '" << file.cName << "', section '" << section
                   << "',    reloc=\n";
  printReloc(standardOutput(), reloc);
}

const char* relocTypeName(std::uint16_t type) {
  return type < kRelocTypeNames.size() ? kRelocTypeNames[type] : kRelocTypeNames[0];
}

bool liesInProgramMemory(const SectionTable& sections, const Coff& file, const CoffSymbol& sym) {
  // Section numbers are looked up as unsigned: -1 (absolute) names none.
  const auto number = static_cast<std::int32_t>(static_cast<std::uint16_t>(sym.n_scnum));
  const auto section = file.cScnNum.find(number);
  // A name not in the tables has the type unknown.
  return section != file.cScnNum.end() && isProgramKind(sections.typeOf(section->second));
}

std::uint32_t relocatedValue(const CoffSymbol& symbol, const CoffReloc& reloc) {
  // The offset is widened to 32 bits and added modulo 2^32, so a negative offset lowers the value:
  // n_value 0x100 with r_offset -2 gives 0xFE.
  return symbol.n_value + static_cast<std::uint32_t>(std::int32_t{reloc.r_offset});
}

std::uint32_t relocatedValue(const PatchSite& site) {
  return relocatedValue(site.symbol, site.reloc);
}

std::string relocSymbolName(const PatchSite& site) {
  // A name source attached to the site takes precedence; without one, the name is read from the
  // file's own string table.
  if (site.names != nullptr) return site.names->nameOf(site.file, site.symbol);
  return Coff::getName(site.symbol, site.file.cStringTbl);
}

const CoffSymbol* relocSymbol(const Coff& file, const CoffReloc& reloc, std::string& error) {
  const std::size_t index = reloc.r_symndx;
  // Only a main symbol entry can be a relocation's target: an index on an aux entry or past the
  // table is refused. An index past cAuxKind but within cSymTbl counts as a symbol.
  const bool isAux = index < file.cAuxKind.size() && file.cAuxKind[index] != AuxNone;
  if (index < file.cSymTbl.size() && !isAux) return &file.cSymTbl[index].sym;
  error = "relocation symbol index " + std::to_string(index) + " is not a symbol of the file.";
  return nullptr;
}

std::string inFileSection(const Coff& file, const std::string& section, const std::string& text) {
  return "file '" + file.cName + "', section '" + section + "', " + text;
}

BitField wholeWord(std::uint32_t rawOffset, unsigned words, std::uint16_t word) {
  // Each whole word is 16 bits wide and lies two bytes behind the one before it. For example, word
  // 2 of a relocation at byte 10 lands at byte 14.
  return BitField{std::uint64_t{rawOffset} + 2 * std::uint64_t{words}, word, 0, 0, 16};
}

bool writeFields(RawData& d, const std::vector<BitField>& fields, std::string& error) {
  // Every field is checked before any is written, so a relocation that fails leaves the section's
  // data unchanged.
  for (const BitField& field : fields) {
    if (!checkField(d, field, error)) return false;
  }
  for (const BitField& field : fields) putField(d, field);
  return true;
}

void patchBits(RawData& d, std::uint32_t rawOffset, std::uint32_t value, std::uint16_t srcBegin,
               std::uint16_t dstBegin, std::uint16_t width) {
  VV_ASSERT(width <= 16);
  VV_ASSERT(srcBegin < 32);
  VV_ASSERT(dstBegin < 16);
  // This keeps the source bits and their shift inside one 32-bit word.
  VV_ASSERT(srcBegin + width < 32);
  VV_ASSERT(rawOffset <= d.size());
  // A zero-width field writes nothing and returns before the end bound is asserted.
  if (width == 0) return;
  VV_ASSERT(std::uint64_t{rawOffset} * 8 + dstBegin + width <= std::uint64_t{d.size()} * 8);
  // The field ends within 31 bits of the offset: its bytes are patched as
  // one little-endian word, bit k of the field at bit dstBegin + k.
  const unsigned span = (dstBegin + width + 7u) / 8u;
  std::uint8_t* bytes = d.data() + rawOffset;
  std::uint32_t word = 0;
  for (unsigned k = 0; k < span; ++k) word |= std::uint32_t{bytes[k]} << (8 * k);
  // With width 8 and dstBegin 4 the mask is 0xFF0. The value's bits from srcBegin are moved into
  // that window, and every other bit of the touched bytes is kept.
  const std::uint32_t mask = ((std::uint32_t{1} << width) - 1) << dstBegin;
  word = (word & ~mask) | (((value >> srcBegin) << dstBegin) & mask);
  for (unsigned k = 0; k < span; ++k) bytes[k] = static_cast<std::uint8_t>(word >> (8 * k));
}

bool writeValueField(const char* patcher, const PatchSite& site, std::uint32_t value,
                     std::uint16_t srcBegin, std::uint16_t dstBegin, std::uint16_t width,
                     std::string& error) {
  // The relocation's r_vaddr is used as the byte offset into this file's copy of the section
  // contents.
  const BitField field{site.reloc.r_vaddr, value, srcBegin, dstBegin, width};
  if (Trace::isOn(patcher)) {
    printTraceLine(traceFieldHead(patcher, site.reloc.r_type, field) + traceHex("value", value));
  }
  // One field, as most relocations write: checked and written without a list.
  if (!checkField(site.data, field, error)) return false;
  putField(site.data, field);
  return true;
}

bool writeSelectWords(const char* patcher, const PatchSite& site,
                      const std::vector<SelectWord>& words, std::string& error) {
  std::vector<BitField> fields;
  for (const SelectWord& word : words) {
    // fields.size() counts the words already queued, so word k is placed at r_vaddr + 2k.
    fields.push_back(
        wholeWord(site.reloc.r_vaddr, static_cast<unsigned>(fields.size()), word.word));
  }
  // The trace line starts from the first field's position. It then lists each word, preceded by
  // its bit and label when the word has one.
  if (Trace::isOn(patcher) && !fields.empty()) {
    std::string line = traceFieldHead(patcher, site.reloc.r_type, fields.front());
    for (std::size_t k = 0; k < words.size(); ++k) {
      if (words[k].bitLabel != nullptr) {
        line += std::string(", ") + words[k].bitLabel + "=" + (words[k].bit ? "1" : "0");
      }
      line += traceHex(("opcode" + std::to_string(k + 1)).c_str(), words[k].word);
    }
    printTraceLine(line);
  }
  return writeFields(site.data, fields, error);
}

std::uint16_t bitInstruction(bool set, std::uint32_t reg, std::uint32_t bit, int family) {
  std::uint16_t word = 0;
  // Each instruction is assembled into a zeroed 16-bit word by the family's encoders: the opcode
  // first, then the operands.
  instSetOpcode(&word, set ? kInstBSF : kInstBCF, family);
  instSetOperand1(&word, reg, family);
  instSetOperand2(&word, bit, family);
  return word;
}

std::uint16_t operandInstruction(int id, std::uint32_t operand, int family) {
  std::uint16_t word = 0;
  instSetOpcode(&word, id, family);
  instSetOperand1(&word, operand, family);
  return word;
}

std::string traceFieldHead(const char* patcher, std::uint16_t type, const BitField& field) {
  TextStream line;
  line << patcher << "() -  " << relocTypeName(type) << ", srcBegin=" << field.srcBegin
       << ", dstBegin=" << field.dstBegin << ", width=" << field.width
       << ", rawOffset=" << field.rawOffset;
  return line.str();
}

std::string traceHex(const char* label, std::uint32_t value) {
  return std::string(", ") + label + "=" + toHexString(value, 2);
}

void printTraceLine(const std::string& line) { standardOutput() << line << "\n\n"; }

void traceNothingWritten(const char* patcher, const char* text) {
  if (Trace::isOn(patcher)) standardOutput() << patcher << "() - " << text << "\n";
}

bool Linker::patchSections(std::string& error) {
  // The phase stops at the first failing relocation, and the file and section names are put in
  // front of its message.
  const bool trace = Trace::isOn("Linker::patchSections");
  for (const std::unique_ptr<Coff>& input : cCoff) {
    Coff& file = *input;
    // Sections are visited in each file's numbering order. A section without relocations is
    // skipped before its memory is looked up, so only sections that need patching must have been
    // placed and loaded.
    for (const auto& [number, section] : file.cScnNum) {
      const auto relocs = file.cReloc.find(section);
      if (relocs == file.cReloc.end() || relocs->second.empty()) continue;
      std::uint32_t loadStart = 0;
      if (!findLoadStart(file, section, loadStart, error)) {
        error = inFileSection(file, section, error);
        return false;
      }
      // This buffer is declared inside the section loop because data may refer to it for the rest
      // of that loop.
      RawData none;
      RawData& data = contentsOf(file, section, none);
      for (const CoffReloc& reloc : relocs->second) {
        if (trace) traceRelocation("Linker::patchSections", file, section, reloc);
        if (!doPatch(file, loadStart, data, reloc, error)) {
          error = inFileSection(file, section, error);
          return false;
        }
      }
    }
  }
  return true;
}

bool Linker::findLoadStart(const Coff& file, const std::string& section, std::uint32_t& start,
                           std::string& error) const {
  // Placement and loading give every input section a memory and load every
  // contribution; a gap here is an inconsistency of an earlier phase.
  const Memory* memory = cSections.memoryOf(section);
  if (memory == nullptr) {
    error = "section has no memory assigned.";
    return false;
  }
  if (!memory->isLoaded(inputKey(file), section)) {
    error = "the file's contents of the section were not loaded.";
    return false;
  }
  start = memory->getLoadStart(inputKey(file), section);
  return true;
}

bool Linker::doPatch(const Coff& file, std::uint32_t loadStart, RawData& data,
                     const CoffReloc& reloc, std::string& error) {
  using Patcher = bool (*)(const PatchContext&, const PatchSite&, std::string&);
  // The table is indexed by cCoreFamily. Slot 0 holds no patcher, so family 0, or any value past
  // 5, fails without setting an error text.
  static constexpr std::array<Patcher, 6> kPatchers = {nullptr,      doPatchVELMO, doPatchQUISP,
                                                       doPatchTARNO, doPatchBRANT, doPatchWELKO};
  const auto family = static_cast<std::size_t>(cCoreFamily);
  if (family >= kPatchers.size() || kPatchers[family] == nullptr) return false;
  // The symbol index is resolved and checked once here, so each family patcher receives a symbol
  // that exists and is not an aux entry.
  const CoffSymbol* symbol = relocSymbol(file, reloc, error);
  if (symbol == nullptr) return false;
  const PatchSite site{file, loadStart, data, reloc, *symbol, this};
  return kPatchers[family](patchContext(), site, error);
}

PatchContext Linker::patchContext() const {
  return PatchContext{cSections, cAccessBanks, cAddrLineNum, cAddrSymName, cProgramMemoryRefs};
}

// Filling the COD model from the object file: everything but the listing.
#include "Coff2Cod.h"

#include <algorithm>
#include <sstream>

#include "DeviceDatabase.h"
#include "FileName.h"
#include "KestorIdentity.h"
#include "Message.h"
#include "Platform.h"
#include "StringUtil.h"

namespace {

constexpr std::uint64_t kDirectoryBytes = 65536;
constexpr std::uint64_t kBlocksPerDirectory = kDirectoryBytes / kCodBlockSize;

unsigned bytesPerAddressUnit() { return (procProgWordBits() + 7) / 8; }

bool isProgramSection(const CoffScnHdr& hdr) {
  const CoffScnType type = scnType(hdr);
  return type == Coff::code || type == Coff::romdata;
}

// Copies the bytes [lo, hi] of one directory's 64 KB from `bytes`, starting
// at bytes[taken], into the directory's code blocks.
void copyIntoBlocks(std::map<int, Block>& blocks, std::uint32_t lo, std::uint32_t hi,
                    const std::uint8_t* bytes, std::uint64_t& taken) {
  for (std::uint32_t k = lo / kCodBlockSize; k <= hi / kCodBlockSize; ++k) {
    const std::uint32_t from = k == lo / kCodBlockSize ? lo % kCodBlockSize : 0;
    const std::uint32_t to = k == hi / kCodBlockSize ? hi % kCodBlockSize : kCodBlockSize - 1;
    Block& block = blocks[static_cast<int>(k)];  // hi < 65536: k is at most 127
    std::copy(bytes + taken, bytes + taken + (to - from + 1), block.cData + from);
    taken += to - from + 1;
  }
}

}  // namespace

Coff2Cod* Coff2Cod::convert(Coff& coff, std::int32_t pageLength, bool noListing) {
  cPageLength = pageLength;
  cLineCount = 0;
  buildLineMap(coff);
  createDirectory(coff);
  if (!createRawDataAndMemoryMap(coff)) return nullptr;
  if (!createSourceFileInfo(coff)) return nullptr;
  createSymbols(coff);
  if (noListing) return this;
  return createListFile(coff) ? this : nullptr;
}

void Coff2Cod::buildLineMap(Coff& coff) {
  for (const auto& [name, hdr] : coff.cScnHdr) {
    if (scnType(hdr) != Coff::code) continue;
    const auto lines = coff.cLineNum.find(name);
    if (lines == coff.cLineNum.end()) continue;
    for (const CoffLineNum& line : lines->second) {
      cLine[line.l_srcndx][line.l_lnno].push_back(LineRef{name, line});
    }
  }
}

void Coff2Cod::createDirectory(Coff& coff) {
  const FileName objectName(coff.cName);
  cFileName = platform::joinPath(objectName.path(), objectName.baseName() + ".cod");
  Directory& directory = cDirectory.emplace_back();
  storeLengthText(directory.SourceLen, directory.Source, sizeof directory.Source, cFileName);
  storeLengthText(directory.VersionLen, directory.Version, sizeof directory.Version, kestorVersion());
  storeLengthText(directory.NoticeLen, directory.Notice, sizeof directory.Notice, copyrightLine());
  storeLengthText(directory.ProcessorLen, directory.Processor, sizeof directory.Processor,
                  procAssertDevice());
  directory.IsExtended = (coff.cFileHdr.f_flags & 0x4000) != 0 ? 1 : 0;
}

bool Coff2Cod::createRawDataAndMemoryMap(Coff& coff) {
  const unsigned b = bytesPerAddressUnit();
  cMemoryMap.emplace_back();
  cRawDataBlock.emplace_back();
  cLineInfo.emplace_back();

  std::vector<NameValue> sections;
  for (const auto& [name, hdr] : coff.cScnHdr) {
    const auto data = coff.cRawData.find(name);
    if (!isProgramSection(hdr) || data == coff.cRawData.end() || data->second.size() == 0) continue;
    sections.emplace_back(name, hdr.s_paddr);
  }
  if (sections.empty()) {
    Message::report(msgError, "Coff2Cod::createRawDataAndMemoryMap()",
                    "Coff file '" + coff.cName +
                        "' must contain at least one 'code' or 'romdata' section.",
                    false);
    return false;
  }
  std::stable_sort(sections.begin(), sections.end(), NameValue::lessByValue);

  for (const NameValue& section : sections) {
    const RawData& bytes = coff.cRawData[section.cName];
    const std::uint64_t first = std::uint64_t{b} * section.cValue;
    const std::uint64_t last = first + bytes.size() - 1;
    const std::uint64_t firstDir = first / kDirectoryBytes, lastDir = last / kDirectoryBytes;
    // Each directory is a block of its own, and block numbers are 16-bit:
    // code this high cannot be pointed to.
    if (lastDir + 1 >= kMaxBlocks) {
      std::ostringstream text;
      text << "Coff file '" << coff.cName << "' has code at byte address 0x" << std::hex << last
           << ", beyond what a COD file can address.";
      Message::report(msgError, "Coff2Cod::createRawDataAndMemoryMap()", text.str(), false);
      return false;
    }
    while (cDirectory.size() <= lastDir) {
      const std::size_t index = cDirectory.size();
      // Below kMaxBlocks - 1 by the check above: the index fits 16 bits.
      cDirectory.emplace_back().HighAddr = static_cast<std::int16_t>(index);
      cMemoryMap.emplace_back();
      cRawDataBlock.emplace_back();
      cLineInfo.emplace_back();
    }
    std::uint64_t taken = 0;
    for (std::uint64_t d = firstDir; d <= lastDir; ++d) {
      const std::uint32_t lo = d == firstDir ? first % kDirectoryBytes : 0;
      const std::uint32_t hi = d == lastDir ? last % kDirectoryBytes : kDirectoryBytes - 1;
      const std::uint32_t last16 = hi + (hi + 1) % b;  // an even hi ends its word
      // Offsets within the directory's 64 KB; 65535 is odd, so last16 stays below 65536.
      cMemoryMap[d].emplace_back(static_cast<std::uint16_t>(lo), static_cast<std::uint16_t>(last16));
      copyIntoBlocks(cRawDataBlock[d], lo, hi, bytes.data(), taken);
    }
  }
  static_assert(kBlocksPerDirectory == 128);
  return true;
}

bool Coff2Cod::createSourceFileInfo(Coff& coff) {
  // The table's count is a 32-bit field: every index and file number fits 32 bits.
  const std::size_t entries = std::min(coff.cSymTbl.size(), coff.cAuxKind.size());
  // Symbols as the reader took them: a symbol whose aux kind is none has
  // none, and the entry behind it is a symbol of its own.
  for (std::size_t i = 0; i < entries; ++i) {
    if (coff.cAuxKind[i] != AuxNone || coff.cSymTbl[i].sym.n_sclass != 103) continue;
    const CoffAuxFile* aux = fileAux(coff, static_cast<std::uint32_t>(i));
    if (!aux || (aux->x_flags & 1) != 0) continue;
    const std::string name = Coff::getName(*aux, coff.cStringTbl);
    if (name.size() > kMaxSourceNameLength) {
      std::ostringstream text;
      text << "Source file '" << name << "' name exceeds file format maximum of "
           << kMaxSourceNameLength << " characters.";
      Message::report(msgError, "Coff2Cod::createSourceFileInfo()", text.str(), false);
      return false;
    }
    cFileNum[static_cast<std::uint32_t>(i)] = static_cast<std::uint32_t>(cSourceName.size());
    cSourceName.emplace_back(name);
  }
  return true;
}

void Coff2Cod::createSymbols(Coff& coff) {
  const std::size_t entries = std::min(coff.cSymTbl.size(), coff.cAuxKind.size());
  for (std::size_t i = 0; i < entries; ++i) {
    if (coff.cAuxKind[i] != AuxNone) continue;
    const CoffSymbol& sym = coff.cSymTbl[i].sym;
    if ((sym.n_sclass != 2 && sym.n_sclass != 3 && sym.n_sclass != 6) || sym.n_scnum <= 0) continue;
    bool program = false;
    const auto number = coff.cScnNum.find(sym.n_scnum);
    if (number != coff.cScnNum.end()) {
      const auto hdr = coff.cScnHdr.find(number->second);
      program = hdr != coff.cScnHdr.end() && isProgramSection(hdr->second);
    }
    const std::uint8_t type = program ? kSymbolTypeAddress : kSymbolTypeConstant;
    const std::string name = Coff::getName(sym, coff.cStringTbl);

    Symbol& symbol = cSymbol.emplace_back();
    storeLengthText(symbol.NameLen, symbol.Name, sizeof symbol.Name, name);
    symbol.SymbolType = type;
    // The short record holds the low 16 bits; the long one keeps the whole value.
    symbol.SymbolValue = static_cast<std::int16_t>(sym.n_value & 0xFFFF);

    // The record counts its name in one byte: a longer name is cut to 255.
    LongSymbol& longSymbol = cLongSymbol.emplace_back();
    longSymbol.Name = name.substr(0, LongSymbol::kMaxNameLength);
    longSymbol.NameLen = static_cast<std::uint8_t>(longSymbol.Name.size());
    longSymbol.Type = type;
    longSymbol.Value = sym.n_value;
  }
}

const CoffAuxFile* Coff2Cod::fileAux(const Coff& coff, std::uint32_t index) const {
  const std::size_t aux = std::size_t{index} + 1;
  if (aux >= coff.cSymTbl.size() || aux >= coff.cAuxKind.size()) return nullptr;
  if (coff.cAuxKind[aux] != AuxFile) return nullptr;
  return &coff.cSymTbl[aux].file;
}

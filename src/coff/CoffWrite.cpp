// Layout and writing of an object: the parts stand in one fixed order with
// nothing between them (file header, optional header, section headers, raw
// data, relocations, line numbers, symbol table, string table).
#include "CoffFile.h"

#include "FileHandle.h"
#include "Message.h"
#include "NameWalk.h"
#include "StringUtil.h"
#include "SymbolWalk.h"
#include "Trace.h"
#include "TextStream.h"

#include <ctime>
#include <iterator>
#include <string>
#include <utility>

namespace {

constexpr std::uint32_t kSectionHeadersStart = sizeof(CoffFileHdr) + sizeof(CoffOptHdr);  // 38

// The length word counts itself and every string with its NUL.
std::uint64_t stringTableLength(const CoffStringTable& stringTbl) {
  std::uint64_t length = 4;
  for (const auto& [offset, text] : stringTbl) length += text.size() + 1;
  return length;
}

// A part's place is worked out in 64 bits, so that an object too large for
// the 32-bit positions of its headers is found by fitsFields, not wrapped.
struct Part {
  const char* name;
  std::uint64_t start = 0;
  std::uint64_t length = 0;
  std::uint64_t end() const { return start + length; }
};

// Where the parts of an object stand, worked out from its contents alone.
struct Parts {
  Part secHdr{"secHdr"}, rawData{"rawData"}, reloc{"reloc"}, line{"line"}, symbol{"symbol"},
      string{"string"};

  explicit Parts(const Coff& coff) {
    secHdr.start = kSectionHeadersStart;
    secHdr.length = std::uint64_t{40} * coff.cScnHdr.size();
    rawData.start = secHdr.end();
    NameWalk headers(coff.cScnHdr);
    for (const auto& [name, data] : coff.cRawData) {
      const CoffScnHdr* hdr = headers.valueOf(name);
      if (!hdr || !isScnUData(*hdr)) rawData.length += data.size();
    }
    reloc.start = rawData.end();
    for (const auto& [name, relocs] : coff.cReloc) {
      reloc.length += 12 * std::uint64_t{relocs.size()};
    }
    line.start = reloc.end();
    for (const auto& [name, lines] : coff.cLineNum) line.length += 16 * std::uint64_t{lines.size()};
    symbol.start = line.end();
    symbol.length = std::uint64_t{20} * coff.cSymTbl.size();
    string.start = symbol.end();
    string.length = stringTableLength(coff.cStringTbl);
  }

  void trace(const char* key) const {
    standardOutput() << endLine << key << endLine;
    for (const Part* part : {&secHdr, &rawData, &reloc, &line, &symbol, &string}) {
      standardOutput() << part->name << "Start=" << toHexString(position(part->start), 4) << ", "
                       << part->name << "Length=" << toHexString(position(part->length), 4)
                       << endLine;
    }
  }

  // A position of an object that fitsFields() holds in 32 bits.
  static std::uint32_t position(std::uint64_t at) { return static_cast<std::uint32_t>(at); }
};

// "has N <what> in section 'S'" for the first section with more records
// than its 16-bit count holds; empty when none has.
template <typename Records>
std::string overfullSection(const FlatMap<std::string, std::vector<Records>>& tables,
                            const char* what) {
  for (const auto& [name, records] : tables) {
    if (records.size() <= Coff::kMaxSectionRecords) continue;
    return "has " + std::to_string(records.size()) + " " + what + " in section '" + name + "'";
  }
  return {};
}

template <typename T>
const T* findIn(const FlatMap<std::string, T>& table, const std::string& name) {
  const auto found = table.find(name);
  return found == table.end() ? nullptr : &found->second;
}

class Writer {
 public:
  Writer(std::FILE* file, const std::string& name) : cFile(file), cName(name) {}

  // Writes the bytes; on failure reports "could not write <what>".
  bool put(const void* data, std::size_t length, const char* what) {
    if (length == 0 || std::fwrite(data, 1, length, cFile) == length) return true;
    TextStream text;
    text << "Coff file '" << cName << "' could not write " << what << '\0';
    Message::reportStream(msgError, "Coff::write()", text, false);
    return false;
  }

 private:
  std::FILE* cFile;
  const std::string& cName;
};

}  // namespace

void Coff::preWrite() {
  cFileHdr.f_timdat = static_cast<std::uint32_t>(std::time(nullptr));
  layOut();
}

void Coff::layOut() {
  const bool tracing = Trace::isOn(Trace::declare("Coff::preWrite"));
  // Every numbered section has a header, so that the count written agrees
  // with the headers written.
  // A link numbers its sections input by input: a walk in number order goes
  // through a few runs of names at once.
  bool headerMissing = false;
  NameWalk headers(std::as_const(cScnHdr));
  for (const auto& [number, name] : cScnNum) {
    headerMissing = headerMissing || !headers.valueOf(name);
  }
  if (headerMissing) {
    for (const auto& [number, name] : cScnNum) cScnHdr.try_emplace(name, CoffScnHdr{});
  }
  const Parts parts(*this);
  if (tracing) parts.trace("Coff::preWrite");

  // The counts and positions below are those of an object that fitsFields();
  // write() refuses any other, so a count cut here is never written.
  cFileHdr.f_nscns = static_cast<std::uint16_t>(cScnHdr.size());
  cFileHdr.f_nsyms = static_cast<std::uint32_t>(cSymTbl.size());  // 20 bytes each, within 4 GiB
  // Also without symbols: the string table is found through f_symptr.
  cFileHdr.f_symptr = Parts::position(parts.symbol.start);
  // The optional header is always written.
  cFileHdr.f_opthdr = sizeof(CoffOptHdr);

  std::uint32_t rawPosition = Parts::position(parts.rawData.start);
  std::uint32_t relocPosition = Parts::position(parts.reloc.start);
  std::uint32_t linePosition = Parts::position(parts.line.start);
  NameWalk mutableHeaders(cScnHdr);
  NameWalk contents(std::as_const(cRawData));
  NameWalk relocTables(std::as_const(cReloc));
  NameWalk lineTables(std::as_const(cLineNum));
  for (const auto& [number, name] : cScnNum) {
    CoffScnHdr& hdr = mutableHeaders.find(name)->second;
    const RawData* data = contents.valueOf(name);
    const std::uint32_t size = data ? data->size() : 0;
    const bool udata = isScnUData(hdr);
    const std::uint32_t rawAt = rawPosition, relocAt = relocPosition, lineAt = linePosition;
    hdr.s_size = size;
    hdr.s_scnptr = (size == 0 || udata) ? 0 : rawPosition;
    if (!udata) rawPosition += size;

    const auto* relocs = relocTables.valueOf(name);
    // At most kMaxSectionRecords.
    const std::uint32_t relocCount = relocs ? static_cast<std::uint32_t>(relocs->size()) : 0;
    hdr.s_nreloc = static_cast<std::uint16_t>(relocCount);
    hdr.s_relptr = relocCount > 0 ? relocPosition : 0;
    relocPosition += 12 * relocCount;

    const auto* lines = lineTables.valueOf(name);
    // At most kMaxSectionRecords.
    const std::uint32_t lineCount = lines ? static_cast<std::uint32_t>(lines->size()) : 0;
    hdr.s_nlnno = static_cast<std::uint16_t>(lineCount);
    hdr.s_lnnoptr = lineCount > 0 ? linePosition : 0;
    linePosition += 16 * lineCount;

    if (tracing) {
      standardOutput() << "scnNum=" << number << ", secName=" << name << endLine
                       << "raw data: size=" << toHexString(size, 4)
                       << ", ptr=" << toHexString(rawAt, 4) << endLine
                       << "reloc: num=" << relocCount << ", ptr=" << toHexString(relocAt, 4)
                       << endLine << "line: num=" << lineCount << ", ptr=" << toHexString(lineAt, 4)
                       << endLine;
    }
  }
  fixupAuxFcns();
  cFileHdr.f_magic = kCoffMagic;
}

void Coff::fixupAuxFcns() {
  const bool tracing = Trace::isOn(Trace::declare("Coff::fixupAuxFcns"));
  for (auto [i, sym, auxEntries] : symbolsOf(cSymTbl)) {
    if (auxEntries.empty() || auxKindOf(sym) != AuxFcn) continue;
    // A function in no section (undefined, absolute) has no lines to point at.
    const auto section = cScnNum.find(sym.n_scnum);
    if (section == cScnNum.end()) continue;
    const CoffScnHdr* hdr = findIn(cScnHdr, section->second);
    const auto* lines = findIn(cLineNum, section->second);
    if (!hdr || !lines) continue;
    CoffAuxFcn& aux = auxEntries.front().fcn;
    for (std::size_t k = 0; k < lines->size(); ++k) {
      const CoffLineNum& line = (*lines)[k];
      if (!isLineFcnStart(line) || line.l_fcnndx != i) continue;
      // Inside the line table of a file that fitsFields() keeps within 4 GiB.
      const std::uint32_t pointer = hdr->s_lnnoptr + 16 * static_cast<std::uint32_t>(k);
      if (tracing) {
        standardOutput() << "Coff::fixupAuxFcns() - symbol '" << getName(sym, cStringTbl)
                         << "' in section '" << section->second << "'  from "
                         << toHexString(aux.x_lnnoptr, 4) << " to " << toHexString(pointer, 4)
                         << endLine;
      }
      aux.x_lnnoptr = pointer;
    }
  }
}

std::uint32_t Coff::size() const {
  const Parts parts(*this);
  const std::uint32_t length = Parts::position(parts.string.end());
  if (Trace::isOn(Trace::declare("Coff::size"))) {
    parts.trace("Coff::size");
    standardOutput() << "fileLength=" << toHexString(length, 4) << endLine;
  }
  return length;
}

bool Coff::fitsFields() const {
  auto refuse = [this](const std::string& what) {
    TextStream text;
    text << "Coff file '" << cName << "' " << what << '\0';
    Message::reportStream(msgError, "Coff::write()", text, false);
    return false;
  };
  const auto most = [](const char* holder, std::uint64_t limit, const char* unit) {
    return std::string(", but ") + holder + " holds at most " + std::to_string(limit) + unit + ".";
  };
  if (cScnHdr.size() > kMaxSections) {
    return refuse("has " + std::to_string(cScnHdr.size()) + " sections" +
                  most("an object file", kMaxSections, ""));
  }
  for (const std::string& overfull :
       {overfullSection(cReloc, "relocations"), overfullSection(cLineNum, "line numbers")}) {
    if (!overfull.empty()) return refuse(overfull + most("a section", kMaxSectionRecords, ""));
  }
  const std::uint64_t length = Parts(*this).string.end();
  if (length > 0xFFFFFFFF) {
    return refuse("would be " + std::to_string(length) + " bytes long" +
                  most("an object file", 0xFFFFFFFF, " bytes"));
  }
  return true;
}

bool Coff::write(std::FILE* file, std::int64_t offset) const {
  return fitsFields() && writeParts(file, offset);
}

bool Coff::writeParts(std::FILE* file, std::int64_t offset) const {
  fseeko(file, static_cast<off_t>(offset), SEEK_SET);  // a failed seek shows as a failed write
  Writer out(file, cName);
  if (!out.put(&cFileHdr, sizeof cFileHdr, "file header.")) return false;
  if (!out.put(&cOptHdr, sizeof cOptHdr, "optional file header.")) return false;
  NameWalk headers(cScnHdr);
  for (const auto& [number, name] : cScnNum) {
    const CoffScnHdr* hdr = headers.valueOf(name);
    const CoffScnHdr zero{};
    if (!out.put(hdr ? hdr : &zero, sizeof(CoffScnHdr), "section header.")) return false;
  }
  NameWalk dataHeaders(cScnHdr);
  NameWalk contents(cRawData);
  for (const auto& [number, name] : cScnNum) {
    const CoffScnHdr* hdr = dataHeaders.valueOf(name);
    const RawData* data = contents.valueOf(name);
    if ((hdr && isScnUData(*hdr)) || !data) continue;
    if (!out.put(data->data(), data->size(), "raw data.")) return false;
  }
  // The records stand in the file as in memory: a table goes in one piece.
  NameWalk relocTables(cReloc);
  for (const auto& [number, name] : cScnNum) {
    const auto* relocs = relocTables.valueOf(name);
    if (relocs && !out.put(relocs->data(), sizeof(CoffReloc) * relocs->size(), "reloc.")) {
      return false;
    }
  }
  NameWalk lineTables(cLineNum);
  for (const auto& [number, name] : cScnNum) {
    const auto* lines = lineTables.valueOf(name);
    if (lines && !out.put(lines->data(), sizeof(CoffLineNum) * lines->size(), "lineinfo.")) {
      return false;
    }
  }
  if (!out.put(cSymTbl.data(), sizeof(CoffSymEntry) * cSymTbl.size(), "symbol.")) return false;
  const std::uint32_t stringLength = Parts::position(stringTableLength(cStringTbl));
  if (!out.put(&stringLength, sizeof stringLength, "string table length.")) return false;
  for (const auto& [stringOffset, text] : cStringTbl) {
    if (!out.put(text.c_str(), text.size() + 1, "string.")) return false;
  }
  return true;
}

bool Coff::write() const {
  // Nothing is created for an object that cannot be written whole.
  if (!fitsFields()) return false;
  FileHandle file(std::fopen(cName.c_str(), "wb"));
  if (!file) {
    TextStream text;
    text << "Could not open Coff file '" << cName << "' for writing." << '\0';
    Message::reportStream(msgError, "Coff::write()", text, false);
    return false;
  }
  const bool written = writeParts(file.get(), 0);
  // Buffered bytes that cannot be stored fail only here.
  if (std::fclose(file.release()) != 0 && written) {
    TextStream text;
    text << "Coff file '" << cName << "' could not be written." << '\0';
    Message::reportStream(msgError, "Coff::write()", text, false);
    return false;
  }
  return written;
}

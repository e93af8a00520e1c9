#include "MapFile.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <tuple>
#include <utility>
#include <vector>

#include "DeviceDatabase.h"
#include "FileHandle.h"
#include "Message.h"
#include "Platform.h"
#include "StringUtil.h"
#include "SymbolWalk.h"
#include "ToolIdentity.h"
#include "Trace.h"
#include "TextStream.h"

namespace {

const char* const kRule = "---------";

MapLocation locationOf(CoffScnType type) {
  const bool inData = type == scnIData || type == scnUData || type == scnActRec;
  return inData ? dataMem : progMem;
}

// An activation record is named after its function's file; the table shows
// the part after the last directory separator ("\" first, else "/").
std::string shownSectionName(const SectionInfo& row) {
  if (row.cLocation != dataMem || row.cType != scnActRec) return row.cName;
  std::size_t cut = row.cName.rfind('\\');
  if (cut == std::string::npos) cut = row.cName.rfind('/');
  return cut == std::string::npos ? row.cName : row.cName.substr(cut + 1);
}

// The map text on its way to the file: rows are formatted into a buffer that
// goes out whenever it holds a chunk, so that the whole text is never held
// at once. Without a file (it could not be opened) the text is dropped; the
// failure is reported once the text is done, as after a whole-text write.
class MapText {
 public:
  explicit MapText(std::FILE* file) : cFile(file) {}
  std::string& text() { return cText; }
  // Sends the buffer out once it holds a chunk.
  void flushFull() {
    if (cText.size() >= kChunkSize) flush();
  }
  // Sends the buffer out; false once any write has failed.
  bool flush() {
    if (cFile != nullptr && !cText.empty()) {
      cWritten = platform::writeAll(cFile, cText.data(), cText.size()) && cWritten;
    }
    cText.clear();
    return cWritten;
  }

 private:
  static constexpr std::size_t kChunkSize = std::size_t{1} << 16;
  std::FILE* cFile;
  std::string cText;
  bool cWritten = true;
};

// Closes the map file once its text went out and reports what failed: the
// open, or a write (buffered bytes that cannot be stored fail only when the
// file is closed).
bool closeMapFile(FileHandle file, bool written, const std::string& fileName,
                  const std::string& where) {
  if (!file) {
    Message::report(msgError, where, "Could not open map file '" + fileName + "' for writing.",
                    false);
    return false;
  }
  const bool closed = std::fclose(file.release()) == 0;
  if (written && closed) return true;
  Message::report(msgError, where, "Map file '" + fileName + "' could not be written.", false);
  return false;
}

// One row of the symbol tables as kept for sorting: the source file by its
// place in the list of file names, so that the rows of one file share one
// copy of its name.
struct SymbolRow {
  std::string name;
  std::uint32_t address = 0;
  std::uint32_t file = 0;  // index into Rows::files
  std::uint8_t location = progMem;
  std::uint8_t storage = SymbolInfo::ext;
  std::uint8_t kind = SymbolInfo::variable;
};

// The rows of one group of symbols in symbol-table order, and the order in
// which they are written: the rows stay where they are, only their numbers
// are sorted.
struct SymbolRows {
  std::vector<SymbolRow> rows;
  std::vector<std::uint32_t> order;
};

struct Rows {
  std::vector<SectionInfo> programSections, dataSections;
  SymbolRows programSymbols, dataSymbols;
  std::vector<std::string> files{std::string()};  // files[0]: no file

  SymbolInfo info(const SymbolRow& row) const {
    return SymbolInfo(row.name, row.address, static_cast<MapLocation>(row.location),
                      static_cast<SymbolInfo::StorageClass>(row.storage),
                      static_cast<SymbolInfo::Kind>(row.kind), files[row.file]);
  }
};

void traceSections(const Rows& rows) {
  if (!Trace::isOn("MapFile::write")) return;
  for (const SectionInfo& row : rows.programSections) row.print(standardOutput());
  standardOutput() << endLine;
  for (const SectionInfo& row : rows.dataSections) row.print(standardOutput());
  standardOutput() << endLine;
}

void traceSymbols(const Rows& rows) {
  if (!Trace::isOn("MapFile::write")) return;
  for (const SymbolRows* group : {&rows.programSymbols, &rows.dataSymbols}) {
    for (std::uint32_t k : group->order) rows.info(group->rows[k]).print(standardOutput());
    standardOutput() << endLine;
  }
}

void collectSections(const Coff& output, Rows& rows) {
  for (const auto& [number, name] : output.cScnNum) {
    const auto hdr = output.cScnHdr.find(name);
    if (hdr == output.cScnHdr.end()) continue;
    const CoffScnType type = scnType(hdr->second);
    const SectionInfo row(name, hdr->second.s_paddr, hdr->second.s_size, locationOf(type), type,
                          isScnAbs(hdr->second), isScnShared(hdr->second),
                          isScnAccess(hdr->second));
    (row.cLocation == progMem ? rows.programSections : rows.dataSections).push_back(row);
  }
  // Stable: rows at one address stay in section-number order.
  std::stable_sort(rows.programSections.begin(), rows.programSections.end(),
                   SectionInfo::lessByAddress);
  std::stable_sort(rows.dataSections.begin(), rows.dataSections.end(),
                   SectionInfo::lessByAddress);
}

CoffScnType sectionTypeOf(const Coff& output, std::int16_t number) {
  const auto name = output.cScnNum.find(number);
  if (name == output.cScnNum.end()) return scnUnknown;
  const auto hdr = output.cScnHdr.find(name->second);
  return hdr == output.cScnHdr.end() ? scnUnknown : scnType(hdr->second);
}

// The symbols of a section with external, static or label class, each with
// the source file it stands in (".file" opens a file, ".eof" closes it).
void collectSymbols(const Coff& output, Rows& rows) {
  std::vector<std::uint32_t> open;  // the files opened and not yet closed
  for (const auto& [index, sym, aux] : symbolsOf(output)) {
    std::string name = Coff::getName(sym, output.cStringTbl);
    if (name == ".file") {
      // At most one per symbol of a written output, whose 4 GiB holds under 2^28.
      open.push_back(static_cast<std::uint32_t>(rows.files.size()));
      // Only a file entry by its kind holds a file name.
      const bool named = !aux.empty() && auxKindOf(sym) == AuxFile;
      rows.files.push_back(named ? Coff::getName(aux[0].file, output.cStringTbl) : std::string());
    } else if (name == ".eof" && !open.empty()) {
      open.pop_back();
    }
    const bool listed = sym.n_sclass == 2 || sym.n_sclass == 3 || sym.n_sclass == 6;
    if (sym.n_scnum <= 0 || !listed) continue;
    SymbolRow row;
    row.name = std::move(name);
    row.address = sym.n_value;
    row.file = open.empty() ? 0 : open.back();
    row.location = locationOf(sectionTypeOf(output, sym.n_scnum));
    row.storage = sym.n_sclass == 2 ? SymbolInfo::ext : SymbolInfo::stat;
    row.kind = isFunction(sym) ? SymbolInfo::function : SymbolInfo::variable;
    SymbolRows& group = row.location == progMem ? rows.programSymbols : rows.dataSymbols;
    group.order.push_back(static_cast<std::uint32_t>(group.rows.size()));  // one per symbol, as above
    group.rows.push_back(std::move(row));
  }
}

// By name; equal names stay in symbol-table order.
void sortByName(SymbolRows& group) {
  const std::vector<SymbolRow>& rows = group.rows;
  std::sort(group.order.begin(), group.order.end(), [&rows](std::uint32_t a, std::uint32_t b) {
    return std::tie(rows[a].name, a) < std::tie(rows[b].name, b);
  });
}

// By address; equal addresses stay in the order by name. The order by name
// is one of name and table position, so that is the tie-break.
void sortByAddress(SymbolRows& group) {
  const std::vector<SymbolRow>& rows = group.rows;
  std::sort(group.order.begin(), group.order.end(), [&rows](std::uint32_t a, std::uint32_t b) {
    return std::tie(rows[a].address, rows[a].name, a) < std::tie(rows[b].address, rows[b].name, b);
  });
}

void writeSectionTable(MapText& text, const Rows& rows) {
  std::string& out = text.text();
  const char* format = "%25s %10s %10s %10s %10s\n";
  out += "\n                                 Section Info\n";
  appendFormatted(out, format, "Section", "Type", "Address", "Location", "Size(Bytes)");
  appendFormatted(out, format, kRule, kRule, kRule, kRule, kRule);
  for (const auto* group : {&rows.programSections, &rows.dataSections}) {
    for (const SectionInfo& row : *group) {
      appendFormatted(out, format, shownSectionName(row).c_str(),
                      sectionTypeText(row.cType).c_str(), toHexString(row.cAddress, 3).c_str(),
                      locationText(row.cLocation).c_str(), toHexString(row.cSize, 3).c_str());
      text.flushFull();
    }
  }
  out += "\n\n";
}

// The ranges of program memory that sections occupy, touching sections
// joined, and the share of the code pages' addresses they use.
void writeProgramUsage(MapText& text, const Rows& rows, std::uint32_t totalProgramAddresses) {
  std::string& out = text.text();
  const char* format = "                          %10s  %10s      \n";
  const std::uint32_t bytesPerAddress = (procProgWordBits() + 7) / 8;
  out += "\n                              Program Memory Usage \n";
  appendFormatted(out, format, "Start", "End");
  appendFormatted(out, format, kRule, kRule);
  auto writeRange = [&](std::uint32_t start, std::uint32_t end) {
    appendFormatted(out, format, toHexString(start, 3).c_str(), toHexString(end, 3).c_str());
    text.flushFull();
  };
  std::uint32_t total = 0, start = 0, end = 0;
  bool open = false;
  for (const SectionInfo& row : rows.programSections) {
    // At most the section's 32-bit size in bytes.
    const auto words = static_cast<std::uint32_t>(
        (std::uint64_t{row.cSize} + bytesPerAddress - 1) / bytesPerAddress);
    total += words;
    if (words == 0) continue;
    if (open && row.cAddress == end + 1) {
      end += words;
      continue;
    }
    if (open) writeRange(start, end);
    open = true;
    start = row.cAddress;
    end = start + words - 1;
  }
  if (open) writeRange(start, end);
  const unsigned percent =
      (totalProgramAddresses == 0 || total >= totalProgramAddresses)
          ? 100u
          : static_cast<unsigned>(std::uint64_t{total} * 100 / totalProgramAddresses);
  appendFormatted(out,
                  "            %lu out of %lu program addresses used, program memory "
                  "utilization is %u%%\n",
                  static_cast<unsigned long>(total),
                  static_cast<unsigned long>(totalProgramAddresses), percent);
  out += "\n\n";
}

void writeSymbolTable(MapText& text, const Rows& rows, const char* title) {
  std::string& out = text.text();
  const char* format = "%25s %10s %10s %10s %-25s\n";
  out += title;
  appendFormatted(out, format, "Name", "Address", "Location", "Storage", "File");
  appendFormatted(out, format, kRule, kRule, kRule, kRule, kRule);
  for (const SymbolRows* group : {&rows.programSymbols, &rows.dataSymbols}) {
    for (std::uint32_t k : group->order) {
      const SymbolRow& row = group->rows[k];
      appendFormatted(out, format, row.name.c_str(), toHexString(row.address, 3).c_str(),
                      locationText(row.location).c_str(), storageClassText(row.storage).c_str(),
                      rows.files[row.file].c_str());
      text.flushFull();
    }
  }
  out += "\n\n";
}

const char* enumText(int value, std::initializer_list<const char*> texts) {
  if (value < 0 || value >= static_cast<int>(texts.size())) return "error!";
  return texts.begin()[value];
}

}  // namespace

SectionInfo::SectionInfo(const std::string& name, std::uint32_t address, std::uint32_t size,
                         MapLocation location, CoffScnType type, bool isAbs, bool isShared,
                         bool isAccess)
    : cName(name), cAddress(address), cSize(size), cLocation(location), cType(type),
      cAbs(isAbs), cShared(isShared), cAccess(isAccess) {}

void SectionInfo::print(TextStream& out) const {
  out << "SectionInfo:" << '\n'
      << "cName=" << cName << '\n'
      << "cAddress=" << toHexString(cAddress, 4) << '\n'
      << "cSize=" << toHexString(cSize, 4) << '\n'
      << "cLocation=" << enumText(cLocation, {"progMem", "dataMem"}) << '\n'
      << "cType=" << enumText(cType, {"unknown", "code", "idata", "udata", "romdata"}) << '\n'
      << "cAbs=" << (cAbs ? "absolute" : "relocated") << '\n'
      << "cShared=" << (cShared ? "shared" : "not shared") << '\n'
      << "cAccess=" << (cAccess ? "access" : "not access") << '\n';
}

SymbolInfo::SymbolInfo(const std::string& name, std::uint32_t address, MapLocation location,
                       StorageClass storageClass, Kind kind, const std::string& file)
    : cName(name), cAddress(address), cLocation(location), cStorageClass(storageClass),
      cKind(kind), cFile(file) {}

void SymbolInfo::print(TextStream& out) const {
  out << "SymbolInfo: " << '\n'
      << "cName=" << cName << '\n'
      << "cAddress=" << toHexString(cAddress, 4) << '\n'
      << "cLocation=" << enumText(cLocation, {"progMem", "dataMem"}) << '\n'
      << "cStorageClass=" << enumText(cStorageClass, {"ext", "stat"}) << '\n'
      << "cKind=" << enumText(cKind, {"function", "variable"}) << '\n'
      << "cFile=" << cFile << '\n';
}

std::string sectionTypeText(int type) {
  static const char* const texts[] = {"unknown", "code", "idata", "udata", "romdata", "actrec"};
  return (type >= 0 && type <= 5) ? texts[type] : "";
}

std::string locationText(int location) {
  VV_ASSERT(location == progMem || location == dataMem);
  return location == progMem ? "program" : "data";
}

std::string storageClassText(int storage) {
  if (storage == SymbolInfo::ext) return "extern";
  if (storage == SymbolInfo::stat) return "static";
  return "";
}

bool MapFile::write(const std::string& mapFileName, const Coff& output,
                    std::uint32_t totalProgramAddresses) {
  FileHandle file(std::fopen(mapFileName.c_str(), "w"));
  MapText text(file.get());
  text.text() = linkerBanner();
  const std::time_t now = std::time(nullptr);
  appendFormatted(text.text(), "\nLinker Map File - Created %s", std::ctime(&now));

  Rows rows;
  collectSections(output, rows);
  traceSections(rows);
  writeSectionTable(text, rows);
  writeProgramUsage(text, rows, totalProgramAddresses);
  rows.programSections = {};
  rows.dataSections = {};

  collectSymbols(output, rows);
  sortByName(rows.programSymbols);
  sortByName(rows.dataSymbols);
  traceSymbols(rows);
  writeSymbolTable(text, rows, "\n                              Symbols - Sorted by Name\n");
  sortByAddress(rows.programSymbols);
  sortByAddress(rows.dataSymbols);
  traceSymbols(rows);
  writeSymbolTable(text, rows, "\n                              Symbols - Sorted by Address\n");
  const bool written = text.flush();
  return closeMapFile(std::move(file), written, mapFileName, "MapFile::write()");
}

bool MapFile::writeTextFile(const std::string& fileName, const std::string& text,
                            const std::string& where) {
  FileHandle file(std::fopen(fileName.c_str(), "w"));
  const bool written = file && platform::writeAll(file.get(), text.data(), text.size());
  return closeMapFile(std::move(file), written, fileName, where);
}

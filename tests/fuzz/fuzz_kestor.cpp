// The debug-file converter on arbitrary objects: the first byte chooses the
// part (one per core family), the page length and whether the listing and
// the COD file are written; the rest is the object file. A part choice of 5
// to 7 (families 0 to 2) also repeats the object's sources, with their line
// entries, past the 256 that a COD line record can number. Sources named
// "a.asm" and "b.inc" exist in the working directory, so listings with
// includes are reached, and "c.asm", whose lines run past the 65535 that a
// line record can number. Whatever the object holds, the run ends without a
// fault, and every COD file written reads back with the line records made. With the first byte's top
// bit set, the rest is a COD file for the COD reader instead. All files live
// in a temporary directory; the process keeps its working directory, so that
// libFuzzer's relative corpus and artifact paths stay valid.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Coff2Cod.h"
#include "CoffFile.h"
#include "DeviceDatabase.h"
#include "FuzzTempDir.h"
#include "Message.h"

namespace {

const char* const kParts[] = {"XT1110", "XT2110", "XT3110", "XT4420", "XT5220"};
constexpr std::uint32_t kLongSourceLines = 65600;

const std::string& workDirectory() {
  static const fuzztemp::TemporaryDirectory directory("fuzz-kestor-");
  static const bool sourcesWritten = [] {
    const std::string head = " movlw 1\n include b.inc\n goto 2\n";
    // c.asm runs past the 65535 lines that a line record can number.
    std::string longSource = head;
    for (std::uint32_t line = 4; line <= kLongSourceLines; ++line) longSource += " dw 0\n";
    const std::pair<const char*, std::string> sources[] = {
        {"/a.asm", head + "\n end\n"}, {"/b.inc", head + "\n end\n"}, {"/c.asm", longSource}};
    for (const auto& [name, text] : sources) {
      std::FILE* file = std::fopen((directory.path() + name).c_str(), "w");
      if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size()) __builtin_trap();
      std::fclose(file);
    }
    return true;
  }();
  (void)sourcesWritten;
  return directory.path();
}

// Relative source names are taken from the temporary directory.
void placeSources(Coff& coff, const std::string& directory) {
  for (std::size_t i = 0; i < coff.cSymTbl.size() && i < coff.cAuxKind.size(); ++i) {
    if (coff.cAuxKind[i] != AuxFile) continue;
    const auto name = coff.cStringTbl.find(static_cast<std::int32_t>(coff.cSymTbl[i].file.x_offset));
    if (name != coff.cStringTbl.end() && name->second.rfind('/', 0) != 0) {
      name->second = directory + "/" + name->second;
    }
  }
}

bool hasString(const Coff& coff, std::uint32_t offset) {
  return coff.cStringTbl.count(static_cast<std::int32_t>(offset)) != 0;
}

// A name that points at no string ends the run through a fatal report (by
// design); such objects are not what this target looks at.
bool namesResolve(const Coff& coff) {
  for (std::size_t i = 0; i < coff.cSymTbl.size() && i < coff.cAuxKind.size(); ++i) {
    const CoffSymEntry& entry = coff.cSymTbl[i];
    if (coff.cAuxKind[i] == AuxNone && isSymNameInStringTbl(entry.sym) &&
        !hasString(coff, entry.sym._n_offset)) {
      return false;
    }
    if (coff.cAuxKind[i] == AuxFile && !hasString(coff, entry.file.x_offset)) return false;
  }
  return true;
}

// Repeats the symbol table, all but its last entry (where every scan of the
// listing stops), until it names more sources than a line record can
// number; each copy's ".file" entries get the line entries of the
// original's. Objects that would grow too large are left as they are.
void repeatSources(Coff& coff) {
  const std::size_t entries = std::min(coff.cSymTbl.size(), coff.cAuxKind.size());
  if (entries < 2) return;
  const std::size_t body = entries - 1;
  const std::vector<CoffSymEntry> symbols(coff.cSymTbl.begin(), coff.cSymTbl.begin() + static_cast<std::ptrdiff_t>(body));
  const std::vector<AuxKind> kinds(coff.cAuxKind.begin(), coff.cAuxKind.begin() + static_cast<std::ptrdiff_t>(body));
  const auto files = static_cast<std::size_t>(std::count(kinds.begin(), kinds.end(), AuxFile));
  if (files == 0) return;
  const std::size_t copies = 256 / files + 1;
  std::size_t lines = 0;
  for (const auto& [name, list] : coff.cLineNum) lines += list.size();
  if (body * (copies + 1) > 65536 || lines * (copies + 1) > 65536) return;
  const CoffSymEntry last = coff.cSymTbl[body];
  const AuxKind lastKind = coff.cAuxKind[body];
  coff.cSymTbl.resize(body);
  coff.cAuxKind.resize(body);
  for (std::size_t c = 1; c <= copies; ++c) {
    coff.cSymTbl.insert(coff.cSymTbl.end(), symbols.begin(), symbols.end());
    coff.cAuxKind.insert(coff.cAuxKind.end(), kinds.begin(), kinds.end());
  }
  coff.cSymTbl.push_back(last);
  coff.cAuxKind.push_back(lastKind);
  for (auto& [name, list] : coff.cLineNum) {
    const std::vector<CoffLineNum> original = list;
    for (std::size_t c = 1; c <= copies; ++c) {
      for (CoffLineNum line : original) {
        if (line.l_srcndx >= body) continue;
        line.l_srcndx += static_cast<std::uint32_t>(c * body);  // below 65536 by the bound above
        list.push_back(line);
      }
    }
  }
}

void loadPart(int which) {
  static int loaded = -1;
  if (loaded == which) return;
  const std::string program = std::string(VARNEL_BIN_DIR) + "/kestor";
  deviceName = kParts[which];
  if (resLoadPart(kParts[which], program.c_str()) != 0) __builtin_trap();
  loaded = which;
}

// The line records read back are those the converter made, and each names
// a source line: numbers start at 1, so a record of line 0 is one whose
// line number was cut to 16 bits.
bool sameLineRecords(const Cod& back, const Cod& written) {
  if (back.cLineInfo.size() != written.cLineInfo.size()) return false;
  for (std::size_t d = 0; d < back.cLineInfo.size(); ++d) {
    const auto& read = back.cLineInfo[d];
    const auto& made = written.cLineInfo[d];
    if (read.size() != made.size()) return false;
    auto other = made.begin();
    for (const LineInfo& record : read) {
      const LineInfo& expected = *other++;
      if (record.Line == 0 || record.FileNum != expected.FileNum || record.Flags != expected.Flags ||
          record.Line != expected.Line || record.CodeAddress != expected.CodeAddress) {
        return false;
      }
    }
  }
  return true;
}

// The COD reader on arbitrary bytes: a model or an error, never a fault.
void readCod(const std::string& directory, const std::uint8_t* data, std::size_t size) {
  const std::string name = directory + "/read.cod";
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (!file) __builtin_trap();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) __builtin_trap();
  std::fclose(file);
  (void)Cod::make(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static std::FILE* const silenced = std::freopen("/dev/null", "w", stdout);
  (void)silenced;
  Message::setQuiet(true);
  const std::string directory = workDirectory();
  const std::uint8_t control = *data++;
  --size;
  if (control & 0x80) {
    readCod(directory, data, size);
    return 0;
  }
  loadPart((control & 7) % 5);
  const bool manySources = (control & 7) >= 5;
  const std::int32_t pageLength = (control >> 3) & 3;
  const bool noListing = (control & 0x20) != 0;
  const bool noCod = (control & 0x40) != 0;

  std::string image(reinterpret_cast<const char*>(data), size);
  std::FILE* file = fmemopen(image.data(), image.size(), "rb");
  if (!file) return 0;
  std::unique_ptr<Coff> coff = Coff::make(file, 0, directory + "/app.out");
  std::fclose(file);
  if (!coff || !namesResolve(*coff)) return 0;
  placeSources(*coff, directory);
  if (manySources) repeatSources(*coff);

  Coff2Cod converter;
  converter.cClock = 1700000000;
  if (!converter.convert(*coff, pageLength, noListing) || noCod) return 0;
  converter.preWrite();
  if (!converter.write()) return 0;
  converter.reportLineRecordsLeftOut();
  const std::unique_ptr<Cod> back = Cod::make(directory + "/app.cod");
  if (!back || back->cDirectory.size() != converter.cDirectory.size()) __builtin_trap();
  if (!sameLineRecords(*back, converter)) __builtin_trap();
  return 0;
}

// Reading an object image into a Coff. Every count, pointer and size of the
// headers is checked against the bytes the file actually holds before any
// buffer is sized by it.
#include "CoffFile.h"

#include "FileBytes.h"
#include "FileHandle.h"
#include "Message.h"
#include "TextStream.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Sections without contents in the file (udata) are held as zero bytes in
// memory; their size is not backed by the file, so their total is bounded by
// far more than any target's memory holds.
constexpr std::uint64_t kMaxZeroFilledBytes = std::uint64_t{1} << 24;

// The bytes of one object image, from its first byte to the end of what may
// be read (the end of the file, or of the library it stands in). Nothing is
// read past them.
class ObjectImage {
 public:
  explicit ObjectImage(std::span<const std::uint8_t> bytes) : cBytes(bytes), cBudget(bytes.size()) {}

  // Whether `length` bytes stand at `position`.
  // Nothing to read is always held, wherever a pointer with a count of 0 points.
  bool holds(std::uint64_t position, std::uint64_t length) const {
    return length == 0 || (position <= cBytes.size() && length <= cBytes.size() - position);
  }

  bool readAt(std::uint64_t position, void* destination, std::size_t length) const {
    if (!holds(position, length)) return false;
    if (length > 0) std::memcpy(destination, cBytes.data() + position, length);
    return true;
  }

  // The bytes at `position`; only after holds() said they are there.
  const std::uint8_t* at(std::uint64_t position) const { return cBytes.data() + position; }

  // Records of the sections are taken from file bytes that no other record
  // took: a hostile file whose sections all point at the same bytes cannot
  // make the object larger than the file.
  bool take(std::uint64_t length) {
    if (length > cBudget) return false;
    cBudget -= length;
    return true;
  }

 private:
  std::span<const std::uint8_t> cBytes;
  std::uint64_t cBudget = 0;
};

std::unique_ptr<Coff> reportUnopened(const std::string& fileName) {
  TextStream text;
  text << "Could not open Coff file '" << fileName << "' for reading." << '\0';
  Message::reportStream(msgError, "Coff::make()", text, false);
  return nullptr;
}

bool fail(const std::string& name, const char* what) {
  TextStream text;
  text << "Coff file '" << name << "' " << what << '\0';
  Message::reportStream(msgError, "Coff::make()", text, false);
  return false;
}

// The strings readStringTable takes from the bytes: up to the first empty one.
std::size_t countStrings(std::string_view bytes) {
  std::size_t count = 0;
  for (std::size_t scan = 0; scan < bytes.size() && bytes[scan] != '\0'; ++count) {
    const std::size_t end = bytes.find('\0', scan);
    if (end == std::string_view::npos) return count + 1;
    scan = end + 1;
  }
  return count;
}

// The section tables of an object as the reader finds them, in file order,
// one entry per section header: sorted into the object's tables at the end,
// so that names in any order cost no more than names in ascending order.
template <typename Value>
using PendingTable = std::vector<std::pair<std::string, Value>>;

// A later header of the same name replaces the earlier one.
template <typename Value>
void keepLater(Value& kept, Value&& later) {
  kept = std::move(later);
}

// The records of sections of the same name follow each other.
template <typename Record>
void appendRecords(std::vector<Record>& kept, std::vector<Record>&& later) {
  kept.insert(kept.end(), later.begin(), later.end());
}

template <typename Value, typename Merge>
FlatMap<std::string, Value> sortedTable(PendingTable<Value> pending, Merge merge) {
  auto table = FlatMap<std::string, Value>::fromUnsorted(std::move(pending), merge);
  table.shrink_to_fit();
  return table;
}

class Reader {
 public:
  // With `contents`, the contents of the sections are not copied: see
  // Coff::make.
  Reader(std::span<const std::uint8_t> image, const std::string& name,
         std::vector<CoffSectionView>* contents = nullptr)
      : cImage(image), cName(name), cCoff(std::make_unique<Coff>()), cContents(contents) {
    cCoff->cName = name;
    if (cContents) cContents->clear();
  }

  std::unique_ptr<Coff> read() {
    if (!readHeaders() || !readStringTable() || !readSymbolTable() || !readSections()) {
      if (cContents) cContents->clear();
      return nullptr;
    }
    if (cContents) finishContents();
    return std::move(cCoff);
  }

 private:
  CoffFileHdr& fileHdr() { return cCoff->cFileHdr; }

  bool readHeaders() {
    if (!cImage.readAt(0, &fileHdr(), sizeof(CoffFileHdr))) {
      return fail(cName, "could not read file header.");
    }
    if (fileHdr().f_magic == kCoffMagicOld) {
      TextStream text;
      text << "Coff file format for '" << cName << "' is out of date." << '\0';
      Message::reportStream(msgError, "Coff::make()", text, false);
      return false;
    }
    if (fileHdr().f_magic != kCoffMagic) {
      return fail(cName, "does not appear to be a valid COFF file.");
    }
    if (fileHdr().f_opthdr == sizeof(CoffOptHdr)) {
      if (!cImage.readAt(sizeof(CoffFileHdr), &cCoff->cOptHdr, sizeof(CoffOptHdr))) {
        return fail(cName, "could not read optional file header.");
      }
    } else {
      fail(cName, "missing optional file header.");
      cShortForm = true;
    }
    return true;
  }

  bool readStringTable() {
    std::uint64_t position =
        std::uint64_t{fileHdr().f_symptr} + std::uint64_t{20} * fileHdr().f_nsyms;
    if (fileHdr().f_nsyms == 0 && fileHdr().f_symptr == 0) {
      // An object without symbols may hold f_symptr 0: its string table then
      // follows the last of its parts. Older tools wrote none at all.
      position = endOfLastPart();
      if (!cImage.holds(position, 4)) return true;
    }
    std::uint32_t length = 0;
    if (!cImage.readAt(position, &length, sizeof length)) {
      return fail(cName, "could not read string table length.");
    }
    if (length <= 4) return true;
    const std::uint64_t count = length - 4;
    if (!cImage.holds(position + 4, count)) return fail(cName, "could not read string table.");
    const std::string_view bytes(reinterpret_cast<const char*>(cImage.at(position + 4)), count);
    // Offsets rise from string to string: each goes in at the table's end,
    // into room made for all of them at once.
    CoffStringTable& strings = cCoff->cStringTbl;
    strings.reserve(countStrings(bytes));
    std::size_t scan = 0;
    while (scan < bytes.size() && bytes[scan] != '\0') {
      std::size_t end = bytes.find('\0', scan);
      if (end == std::string_view::npos) end = bytes.size();
      strings.emplace_hint(strings.end(), static_cast<std::int32_t>(scan + 4), bytes.substr(scan, end - scan));
      scan = end + 1;
    }
    cNextString = scan + 4;
    return true;
  }

  // The first byte after the section headers and every part they point at.
  // Headers that cannot be read end the scan; the section reading reports them.
  std::uint64_t endOfLastPart() {
    const std::uint64_t first = sizeof(CoffFileHdr) + std::uint64_t{fileHdr().f_opthdr};
    std::uint64_t end = first + 40 * std::uint64_t{fileHdr().f_nscns};
    const std::uint64_t relocSize = cShortForm ? sizeof(CoffGnuReloc) : sizeof(CoffReloc);
    const std::uint64_t lineSize = cShortForm ? sizeof(CoffGnuLineNum) : sizeof(CoffLineNum);
    for (std::uint32_t k = 0; k < fileHdr().f_nscns; ++k) {
      CoffScnHdr hdr{};
      if (!cImage.readAt(first + 40 * std::uint64_t{k}, &hdr, sizeof hdr)) break;
      if (hdr.s_scnptr != 0) end = std::max(end, std::uint64_t{hdr.s_scnptr} + hdr.s_size);
      if (hdr.s_nreloc != 0) end = std::max(end, hdr.s_relptr + relocSize * hdr.s_nreloc);
      if (hdr.s_nlnno != 0) end = std::max(end, hdr.s_lnnoptr + lineSize * hdr.s_nlnno);
    }
    return end;
  }

  // The table is copied whole; the walk gives each entry its kind, and the
  // entries after a symbol whose aux entries reach past the end are dropped.
  bool readSymbolTable() {
    const std::uint32_t count = fileHdr().f_nsyms;
    const std::uint64_t length = std::uint64_t{20} * count;
    if (!cImage.holds(fileHdr().f_symptr, length)) return fail(cName, "could not read symbol table.");
    std::vector<CoffSymEntry>& table = cCoff->cSymTbl;
    std::vector<AuxKind>& kinds = cCoff->cAuxKind;
    table.resize(count);
    kinds.assign(count, AuxNone);
    if (count > 0) cImage.readAt(fileHdr().f_symptr, table.data(), length);
    std::uint64_t taken = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
      taken = i + 1;
      const AuxKind kind = auxKindOf(table[i].sym);
      if (kind == AuxNone) continue;  // its aux entries are read as symbols
      if (cShortForm && kind == AuxFile && i + 1 < count) moveFileName(table[i + 1]);
      const std::uint64_t numAux = table[i].sym.n_numaux;
      if (i + numAux < count) {
        for (std::uint64_t k = 1; k <= numAux; ++k) kinds[i + k] = k == 1 ? kind : AuxCalls;
        taken = i + numAux + 1;
      }
      i += numAux;
    }
    table.resize(taken);
    kinds.resize(taken);
    return true;
  }

  // The short form keeps a ".file" name as text in the aux entry; it goes to
  // the string table and the entry points at it, as in the full form.
  void moveFileName(CoffSymEntry& aux) {
    const std::size_t length = strnlen(reinterpret_cast<const char*>(aux.bytes), sizeof aux.bytes);
    std::string text(reinterpret_cast<const char*>(aux.bytes), length);
    aux.file.x_incline = 0;
    // An empty name is not stored: an empty string would end the string
    // table when the object is read again, losing every string after it.
    // Offset 0, the length word, names no string and reads as the empty name.
    if (length == 0) {
      aux.file.x_offset = 0;
      return;
    }
    aux.file.x_offset = static_cast<std::uint32_t>(cNextString);
    cCoff->cStringTbl[static_cast<std::int32_t>(cNextString)] = std::move(text);
    cNextString += length + 1;
  }

  bool readSections() {
    const std::uint64_t first = sizeof(CoffFileHdr) + std::uint64_t{fileHdr().f_opthdr};
    const std::uint32_t count = fileHdr().f_nscns;
    // Room for every header only when the file holds them all.
    if (cImage.holds(first, 40 * std::uint64_t{count})) {
      reserveSections(count);
      if (cContents) cContents->reserve(count);
    }
    for (std::uint32_t k = 1; k <= count; ++k) {
      CoffScnHdr hdr{};
      if (!cImage.readAt(first + 40 * std::uint64_t{k - 1}, &hdr, sizeof hdr)) {
        return fail(cName, "could not read section header.");
      }
      // A name that points to no string is bad input here, not a fault of
      // the program: the reader reports it and gives no object.
      if (isScnNameInStringTbl(hdr) &&
          !cCoff->cStringTbl.count(static_cast<std::int32_t>(hdr._s_offset))) {
        TextStream text;
        text << "Unable to find section name in string table." << '\0';
        Message::reportStream(msgError, "Coff::make()", text, false);
        return false;
      }
      const std::string name = Coff::getName(hdr, cCoff->cStringTbl);
      cHeaders.emplace_back(name, hdr);
      // Numbers rise: each goes in at the table's end.
      cCoff->cScnNum.emplace(static_cast<std::int32_t>(k), name);
      if (hdr.s_size == 0) continue;
      if (!readRawData(hdr, name)) return fail(cName, "could not read raw data.");
      if (!readLineNumbers(hdr, name)) return fail(cName, "could not read line numbers.");
      if (!readRelocations(hdr, name)) return fail(cName, "could not read relocation info.");
    }
    cCoff->cScnHdr = sortedTable(std::move(cHeaders), keepLater<CoffScnHdr>);
    if (cContents && cCoff->cScnHdr.size() < count) dropOutdatedZeros();
    cCoff->cRawData = sortedTable(std::move(cRawData), keepLater<RawData>);
    cCoff->cLineNum = sortedTable(std::move(cLineNums), appendRecords<CoffLineNum>);
    cCoff->cReloc = sortedTable(std::move(cRelocs), appendRecords<CoffReloc>);
    return true;
  }

  void reserveSections(std::uint32_t count) {
    cCoff->cScnNum.reserve(count);
    cHeaders.reserve(count);
    cRawData.reserve(count);
    cLineNums.reserve(count);
    cRelocs.reserve(count);
  }

  bool readRawData(const CoffScnHdr& hdr, const std::string& name) {
    if (hdr.s_scnptr == 0) {
      cZeroFilled += hdr.s_size;
      if (cZeroFilled > kMaxZeroFilledBytes) return false;
      cRawData.emplace_back(name, RawData(hdr.s_size));
      if (cContents) cContents->push_back({name, {}});
      return true;
    }
    if (!cImage.holds(hdr.s_scnptr, hdr.s_size) || !cImage.take(hdr.s_size)) return false;
    if (cContents) {
      cContents->push_back({name, std::span<const std::uint8_t>(cImage.at(hdr.s_scnptr), hdr.s_size)});
      return true;
    }
    cRawData.emplace_back(name, RawData(hdr.s_size, cImage.at(hdr.s_scnptr)));
    return true;
  }

  // Zeros of a section give way to the contents of a later section of the
  // same name. Only names of more than one section can have both; the zeros
  // in cRawData pair, in order, with the empty views.
  void dropOutdatedZeros() {
    const std::vector<CoffSectionView>& contents = *cContents;
    std::unordered_map<std::string_view, std::size_t> lastWithBytes;
    for (std::size_t i = 0; i < contents.size(); ++i) {
      if (!contents[i].bytes.empty()) lastWithBytes[contents[i].name] = i;
    }
    if (lastWithBytes.empty()) return;
    std::size_t zeros = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < contents.size(); ++i) {
      if (!contents[i].bytes.empty()) continue;
      const auto later = lastWithBytes.find(contents[i].name);
      if (later == lastWithBytes.end() || later->second < i) {
        if (kept != zeros) cRawData[kept] = std::move(cRawData[zeros]);
        ++kept;
      }
      ++zeros;
    }
    cRawData.resize(kept);
  }

  // The views as make() fills cRawData: of sections of the same name, the
  // last one with contents wins. A view left empty by readRawData stands for
  // zeros, which cRawData holds by now.
  void finishContents() {
    std::vector<CoffSectionView>& contents = *cContents;
    if (cCoff->cScnHdr.size() < fileHdr().f_nscns) dropOverwritten(contents);
    for (CoffSectionView& view : contents) {
      if (!view.bytes.empty()) continue;
      const RawData& zeros = cCoff->cRawData.at(view.name);
      view.bytes = std::span<const std::uint8_t>(zeros.data(), zeros.size());
    }
  }

  // Some names stand for more than one section: each name keeps the view of
  // its last section, at that section's place.
  static void dropOverwritten(std::vector<CoffSectionView>& contents) {
    std::vector<std::uint32_t> order(contents.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&contents](std::uint32_t a, std::uint32_t b) {
      const int names = contents[a].name.compare(contents[b].name);
      return names != 0 ? names < 0 : a < b;
    });
    std::vector<bool> dropped(contents.size(), false);
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
      if (contents[order[i]].name == contents[order[i + 1]].name) dropped[order[i]] = true;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < contents.size(); ++i) {
      if (dropped[i]) continue;
      if (kept != i) contents[kept] = std::move(contents[i]);
      ++kept;
    }
    contents.resize(kept);
  }

  // The `count` records of a section at `pointer`: full records as they stand,
  // short-form ones through `convert`, which gives the full record or none.
  template <typename Full, typename Short, typename Convert>
  bool readRecords(std::uint32_t pointer, std::uint16_t count, PendingTable<std::vector<Full>>& table,
                   const std::string& name, Convert convert) {
    const std::uint64_t recordSize = cShortForm ? sizeof(Short) : sizeof(Full);
    const std::uint64_t length = recordSize * count;
    if (!cImage.holds(pointer, length) || !cImage.take(length)) return false;
    if (count == 0) return true;
    std::vector<Full>& records = table.emplace_back(name, std::vector<Full>()).second;
    if (!cShortForm) {
      records.resize(count);
      return cImage.readAt(pointer, records.data(), static_cast<std::size_t>(length));
    }
    records.reserve(count);
    for (std::uint64_t j = 0; j < count; ++j) {
      Short record{};
      if (!cImage.readAt(pointer + recordSize * j, &record, sizeof record)) return false;
      if (const std::optional<Full> full = convert(record)) records.push_back(*full);
    }
    return true;
  }

  bool readLineNumbers(const CoffScnHdr& hdr, const std::string& name) {
    std::uint32_t function = 0;  // short form: the function whose lines follow
    return readRecords<CoffLineNum, CoffGnuLineNum>(
        hdr.s_lnnoptr, hdr.s_nlnno, cLineNums, name,
        [&function](const CoffGnuLineNum& record) -> std::optional<CoffLineNum> {
          if (record.l_lnno == 0) {
            function = record.l_paddr;
            return std::nullopt;
          }
          return CoffLineNum{0, record.l_lnno, record.l_paddr, 1, function};
        });
  }

  bool readRelocations(const CoffScnHdr& hdr, const std::string& name) {
    return readRecords<CoffReloc, CoffGnuReloc>(
        hdr.s_relptr, hdr.s_nreloc, cRelocs, name,
        [](const CoffGnuReloc& record) -> std::optional<CoffReloc> {
          return CoffReloc{record.r_vaddr, record.r_symndx, 0, 4};  // RELOCT_LOW
        });
  }

  ObjectImage cImage;
  std::string cName;
  std::unique_ptr<Coff> cCoff;
  std::vector<CoffSectionView>* cContents = nullptr;
  bool cShortForm = false;
  std::uint64_t cNextString = 4;  // the next free string-table offset
  std::uint64_t cZeroFilled = 0;
  PendingTable<CoffScnHdr> cHeaders;
  PendingTable<RawData> cRawData;
  PendingTable<std::vector<CoffLineNum>> cLineNums;
  PendingTable<std::vector<CoffReloc>> cRelocs;
};

}  // namespace

std::unique_ptr<Coff> Coff::make(const std::string& fileName) {
  const FileHandle file = openInputFile(fileName, "rb");
  if (!file) return reportUnopened(fileName);
  return make(file.get(), 0, fileName);
}

std::unique_ptr<Coff> Coff::make(const std::string& fileName, FileBytes& file,
                                 std::vector<CoffSectionView>& contents) {
  contents.clear();
  const FileHandle handle = openInputFile(fileName, "rb");
  if (!handle) return reportUnopened(fileName);
  file = FileBytes::read(handle.get(), 0);
  return make(file.bytes(), fileName, contents);
}

std::unique_ptr<Coff> Coff::make(std::FILE* file, std::int64_t offset, const std::string& name) {
  const FileBytes image = FileBytes::read(file, offset);
  return make(image.bytes(), name);
}

std::unique_ptr<Coff> Coff::make(std::span<const std::uint8_t> image, const std::string& name) {
  return Reader(image, name).read();
}

std::unique_ptr<Coff> Coff::make(std::span<const std::uint8_t> image, const std::string& name,
                                 std::vector<CoffSectionView>& contents) {
  return Reader(image, name, &contents).read();
}

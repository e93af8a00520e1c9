/*
 * Builds object-file and library images byte by byte for the tests, with every multi-byte field
 * written low byte first. ObjectBuilder collects sections, symbols and a string table as they are
 * added; bytes() asks layout() for the offset of every part and writes the file header, optional
 * header, section headers, raw data, relocations, line numbers, symbols and strings in that order,
 * with no gaps between them. Names longer than eight bytes go to the string table on their own,
 * and the set... calls replace single header fields without moving any part. Symbols keep a
 * pointer to their builder, so a copy must re-point them. LibraryBuilder lays each member as a
 * header of fixed-width text fields followed by the member's image, after a magic string.
 */
#include "ObjectBuilder.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

namespace {

// Writes into bytes that already exist and never grows the string, so offset + 1 must lie inside
// it.
void put16(std::string& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

void put32(std::string& bytes, size_t offset, uint32_t value) {
  // Low byte first: 0x12345678 at offset 0 gives the bytes 78 56 34 12.
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The text cut or padded with NUL bytes to exactly `width` bytes.
std::string fixedField(const std::string& text, size_t width) {
  // substr clamps and resize pads, so "abc" at width 5 becomes abc followed by two NULs, and a
  // longer text keeps only its first `width` bytes.
  std::string field = text.substr(0, width);
  field.resize(width, '\0');
  return field;
}

// A zero first word followed by an offset makes the name field refer to the string table instead
// of holding the name itself.
std::string zeroWordAndOffset(uint32_t offset) {
  std::string field(8, '\0');
  put32(field, 4, offset);
  return field;
}

// "%ul" as the library writer uses it: the decimal number and a letter l,
// cut to `keep` characters, NUL bytes up to `width`.
std::string numberField(uint32_t value, size_t keep, size_t width) {
  // For 1234567890 with keep 9 and width 10, "1234567890l" is cut to "123456789" plus one NUL; the
  // l survives only when it fits within keep.
  std::string text = std::to_string(value) + "l";
  return fixedField(text.substr(0, keep), width);
}

}  // namespace

std::string le16(uint16_t value) {
  std::string bytes(2, '\0');
  put16(bytes, 0, value);
  return bytes;
}

std::string le32(uint32_t value) {
  std::string bytes(4, '\0');
  put32(bytes, 0, value);
  return bytes;
}

// These overwrite a field of an image already built, such as one from bytes(); the offset must lie
// inside the image.
void patch16(std::string& image, size_t offset, uint16_t value) { put16(image, offset, value); }
void patch32(std::string& image, size_t offset, uint32_t value) { put32(image, offset, value); }

// ---------------------------------------------------------------- sections

SectionBuilder& SectionBuilder::data(std::initializer_list<uint8_t> bytes) {
  return data(std::string(bytes.begin(), bytes.end()));
}

SectionBuilder& SectionBuilder::data(const std::vector<uint8_t>& bytes) {
  return data(std::string(bytes.begin(), bytes.end()));
}

SectionBuilder& SectionBuilder::data(const std::string& bytes) {
  // Giving data drops any earlier size(), so a section holds either written bytes or a bare size,
  // whichever call came last.
  cData = bytes;
  cSizeOnly.reset();
  return *this;
}

SectionBuilder& SectionBuilder::size(uint32_t bytes) {
  // A size-only section writes no raw bytes; its size field comes from contentSize, which returns
  // this number.
  cData.clear();
  cSizeOnly = bytes;
  return *this;
}

SectionBuilder& SectionBuilder::vaddr(uint32_t address) {
  cVaddr = address;
  return *this;
}

SectionBuilder& SectionBuilder::reloc(uint32_t vaddr, uint32_t symndx, int16_t offset,
                                      uint16_t type) {
  cRelocs.push_back({vaddr, symndx, offset, type});
  return *this;
}

SectionBuilder& SectionBuilder::line(uint32_t srcndx, uint16_t lnno, uint32_t paddr,
                                     uint16_t flags, uint32_t fcnndx) {
  cLines.push_back({srcndx, lnno, paddr, flags, fcnndx});
  return *this;
}

SectionBuilder& SectionBuilder::shortLine(uint32_t first, uint16_t lnno) {
  // Source index, flags and function index stay zero, so a short line never marks a function start
  // for fcnLineOffset.
  cLines.push_back({0, lnno, first, 0, 0});
  return *this;
}

SectionBuilder& SectionBuilder::setNameField(const std::string& eightBytes) {
  // Replaces the field that section() chose; the text is cut or padded to eight bytes.
  cNameField = fixedField(eightBytes, 8);
  return *this;
}

SectionBuilder& SectionBuilder::setNameOffset(uint32_t offset) {
  // The field may name any offset, whether or not a string starts there.
  cNameField = zeroWordAndOffset(offset);
  return *this;
}

SectionBuilder& SectionBuilder::setPaddr(uint32_t value) {
  cPaddr = value;
  return *this;
}
SectionBuilder& SectionBuilder::setSize(uint32_t value) {
  // Only the header's size field changes; the raw bytes written and the layout still follow
  // data().
  cSetSize = value;
  return *this;
}
SectionBuilder& SectionBuilder::setScnPtr(uint32_t value) {
  // The pointer overrides change only what the header states; layout() still places the parts
  // where it would have.
  cSetScnPtr = value;
  return *this;
}
SectionBuilder& SectionBuilder::setRelPtr(uint32_t value) {
  cSetRelPtr = value;
  return *this;
}
SectionBuilder& SectionBuilder::setLnnoPtr(uint32_t value) {
  cSetLnnoPtr = value;
  return *this;
}
SectionBuilder& SectionBuilder::setNReloc(uint16_t value) {
  cSetNReloc = value;
  return *this;
}
SectionBuilder& SectionBuilder::setNLnno(uint16_t value) {
  cSetNLnno = value;
  return *this;
}
SectionBuilder& SectionBuilder::setFlags(uint32_t value) {
  cFlags = value;
  return *this;
}

uint32_t SectionBuilder::contentSize() const {
  // With no size() given, the size is the length of the data bytes.
  return cSizeOnly ? *cSizeOnly : static_cast<uint32_t>(cData.size());
}

// ----------------------------------------------------------------- symbols

SymbolBuilder& SymbolBuilder::addAux(Aux aux) {
  // Every aux entry is padded to one symbol entry's size, which is why indices count one slot per
  // aux entry.
  aux.bytes.resize(kSymbolSize, '\0');
  cAux.push_back(std::move(aux));
  return *this;
}

SymbolBuilder& SymbolBuilder::auxFile(const std::string& fileName, uint32_t incline,
                                      uint8_t flags) {
  Aux aux;
  // In the full form the first word is the name's string offset; in the short form symbolBytes
  // replaces the whole entry with the name, which is why aux.file keeps it.
  put32(aux.bytes, 4, incline);
  aux.bytes[8] = static_cast<char>(flags);
  aux.file = fileName;
  if (!cOwner->isShortForm()) put32(aux.bytes, 0, cOwner->stringOffset(fileName));
  return addAux(std::move(aux));
}

SymbolBuilder& SymbolBuilder::auxFileOffset(uint32_t offset, uint32_t incline, uint8_t flags) {
  // No name is kept here, so the short form writes these bytes as they are.
  Aux aux;
  put32(aux.bytes, 0, offset);
  put32(aux.bytes, 4, incline);
  aux.bytes[8] = static_cast<char>(flags);
  return addAux(std::move(aux));
}

SymbolBuilder& SymbolBuilder::auxScn(const AuxScn& fields) {
  Aux aux;
  put32(aux.bytes, 0, fields.scnlen);
  put16(aux.bytes, 4, fields.nreloc);
  put16(aux.bytes, 6, fields.nlinno);
  return addAux(std::move(aux));
}

SymbolBuilder& SymbolBuilder::auxTag(const AuxTag& fields) {
  Aux aux;
  put16(aux.bytes, 6, fields.size);
  put32(aux.bytes, 12, fields.endndx);
  return addAux(std::move(aux));
}

SymbolBuilder& SymbolBuilder::auxEos(const AuxEos& fields) {
  Aux aux;
  put32(aux.bytes, 0, fields.tagndx);
  put16(aux.bytes, 6, fields.size);
  return addAux(std::move(aux));
}

SymbolBuilder& SymbolBuilder::auxFcn(const AuxFcn& fields) {
  Aux aux;
  put32(aux.bytes, 0, fields.tagndx);
  put32(aux.bytes, 4, fields.size);
  put32(aux.bytes, 8, fields.lnnoptr.value_or(0));
  put32(aux.bytes, 12, fields.endndx);
  // The section number of the activation record is written as 16 bits.
  put16(aux.bytes, 16, static_cast<uint16_t>(fields.actscnum));
  // With no lnnoptr given, the pointer is filled in when the bytes are written, from the line
  // entries that start this function; an explicit value, even 0, is written as given.
  aux.fcnLnnoAuto = !fields.lnnoptr.has_value();
  return addAux(std::move(aux));
}

SymbolBuilder& SymbolBuilder::auxArr(const AuxArr& fields) {
  Aux aux;
  put32(aux.bytes, 0, fields.tagndx);
  put16(aux.bytes, 4, fields.lnno);
  put16(aux.bytes, 6, fields.size);
  // Four dimensions, two bytes each, from offset 8.
  for (int i = 0; i < 4; ++i) put16(aux.bytes, 8 + 2 * i, fields.dimen[i]);
  return addAux(std::move(aux));
}

SymbolBuilder& SymbolBuilder::auxEobf(const AuxEobf& fields) {
  Aux aux;
  put32(aux.bytes, 0, fields.srcndx);
  put16(aux.bytes, 4, fields.lnno);
  return addAux(std::move(aux));
}

SymbolBuilder& SymbolBuilder::auxBobf(const AuxBobf& fields) {
  Aux aux;
  put32(aux.bytes, 0, fields.srcndx);
  put16(aux.bytes, 4, fields.lnno);
  put32(aux.bytes, 12, fields.endndx);
  return addAux(std::move(aux));
}

SymbolBuilder& SymbolBuilder::auxVar(const AuxVar& fields) {
  Aux aux;
  put32(aux.bytes, 0, fields.tagndx);
  put16(aux.bytes, 6, fields.size);
  return addAux(std::move(aux));
}

SymbolBuilder& SymbolBuilder::auxCalls(const AuxCalls& fields) {
  Aux aux;
  put32(aux.bytes, 0, fields.calleendx);
  put32(aux.bytes, 4, fields.isInterrupt);
  return addAux(std::move(aux));
}

SymbolBuilder& SymbolBuilder::auxField(const AuxField& fields) {
  Aux aux;
  put16(aux.bytes, 6, fields.size);
  return addAux(std::move(aux));
}

SymbolBuilder& SymbolBuilder::auxRaw(const std::string& twentyBytes) {
  Aux aux;
  // The raw entry is cut or padded to exactly one symbol entry.
  aux.bytes = fixedField(twentyBytes, kSymbolSize);
  return addAux(std::move(aux));
}

SymbolBuilder& SymbolBuilder::setNumAux(uint8_t value) {
  // Only the count written into the symbol changes; indices still count the aux entries actually
  // added.
  cSetNumAux = value;
  return *this;
}

SymbolBuilder& SymbolBuilder::setNameField(const std::string& eightBytes) {
  cNameField = fixedField(eightBytes, 8);
  return *this;
}

SymbolBuilder& SymbolBuilder::setNameOffset(uint32_t offset) {
  cNameField = zeroWordAndOffset(offset);
  return *this;
}

uint32_t SymbolBuilder::index() const { return cOwner->indexOf(*this); }

// ------------------------------------------------------------------ object

ObjectBuilder::ObjectBuilder(const ObjectBuilder& other) { *this = other; }

ObjectBuilder& ObjectBuilder::operator=(const ObjectBuilder& other) {
  // Each copied symbol points back at the builder it came from, so adoptSymbols re-points it at
  // this one; otherwise stringOffset or indexOf called through a copied symbol would act on the
  // source.
  if (this == &other) return *this;
  cMagic = other.cMagic;
  cFlags = other.cFlags;
  cTimdat = other.cTimdat;
  cShortForm = other.cShortForm;
  cOptHdr = other.cOptHdr;
  cOptHeader = other.cOptHeader;
  cSections = other.cSections;
  cSymbols = other.cSymbols;
  cStrings = other.cStrings;
  cNextString = other.cNextString;
  cSetNscns = other.cSetNscns;
  cSetSymPtr = other.cSetSymPtr;
  cSetNsyms = other.cSetNsyms;
  cSetOptHdr = other.cSetOptHdr;
  cSetStringLength = other.cSetStringLength;
  cSetStringBytes = other.cSetStringBytes;
  cOmitStrings = other.cOmitStrings;
  cAppended = other.cAppended;
  adoptSymbols();
  return *this;
}

void ObjectBuilder::adoptSymbols() {
  for (auto& symbol : cSymbols) symbol.cOwner = this;
}

ObjectBuilder& ObjectBuilder::fileHeader(uint16_t magic, uint16_t flags, uint32_t timdat) {
  cMagic = magic;
  cFlags = flags;
  cTimdat = timdat;
  return *this;
}

ObjectBuilder& ObjectBuilder::optionalHeader(uint16_t magic, uint32_t vstamp, uint32_t procType,
                                             uint32_t romWidthBits, uint32_t ramWidthBits) {
  // Switches to the full form, whose optional header has the fixed size and holds these fields at
  // offsets 0, 2, 6, 10 and 14.
  cShortForm = false;
  cOptHdr = kOptHeaderSize;
  cOptHeader.assign(kOptHeaderSize, '\0');
  put16(cOptHeader, 0, magic);
  put32(cOptHeader, 2, vstamp);
  put32(cOptHeader, 6, procType);
  put32(cOptHeader, 10, romWidthBits);
  put32(cOptHeader, 14, ramWidthBits);
  return *this;
}

ObjectBuilder& ObjectBuilder::shortForm(uint16_t opthdr) {
  // The short form writes opthdr zero bytes as its optional header and uses the short relocation,
  // line and file-aux records.
  cShortForm = true;
  cOptHdr = opthdr;
  return *this;
}

SectionBuilder& ObjectBuilder::section(const std::string& name, uint32_t flags,
                                       uint32_t address) {
  SectionBuilder& section = cSections.emplace_back();
  section.cName = name;
  // Sections are numbered from 1 in order of creation, and sectionNumber(n) finds a section at
  // position n - 1.
  section.cNumber = static_cast<int16_t>(cSections.size());
  section.cFlags = flags;
  section.cPaddr = address;
  section.cVaddr = address;
  // A name of up to eight bytes fits in the field; a longer one goes to the string table and the
  // field refers to its offset.
  section.cNameField =
      name.size() <= 8 ? fixedField(name, 8) : zeroWordAndOffset(stringOffset(name));
  return section;
}

SymbolBuilder& ObjectBuilder::symbol(const std::string& name, uint32_t value, int16_t scnum,
                                     uint32_t type, int8_t sclass) {
  SymbolBuilder& symbol = cSymbols.emplace_back();
  symbol.cOwner = this;
  symbol.cName = name;
  symbol.cValue = value;
  symbol.cScnum = scnum;
  symbol.cType = type;
  symbol.cSclass = sclass;
  symbol.cNameField =
      name.size() <= 8 ? fixedField(name, 8) : zeroWordAndOffset(stringOffset(name));
  return symbol;
}

SymbolBuilder& ObjectBuilder::symbol(const std::string& name, uint32_t value,
                                     const SectionBuilder& section, uint32_t type,
                                     int8_t sclass) {
  return symbol(name, value, section.number(), type, sclass);
}

SectionBuilder& ObjectBuilder::sectionNumber(int16_t number) { return cSections.at(number - 1); }

SymbolBuilder& ObjectBuilder::symbolNamed(const std::string& name) {
  for (auto& symbol : cSymbols)
    if (symbol.cName == name) return symbol;
  return cSymbols.at(cSymbols.size());  // throws: no such symbol in the fixture
}

uint32_t ObjectBuilder::stringOffset(const std::string& text) {
  // Equal texts share one offset, so a name used by a section and a symbol is stored once.
  for (const auto& [offset, string] : cStrings)
    if (string == text) return offset;
  return addString(text);
}

uint32_t ObjectBuilder::addString(const std::string& text) {
  // Each text takes its length plus a NUL, so a nine-byte name at offset k leaves the next string
  // at k + 10.
  uint32_t offset = cNextString;
  cStrings.emplace_back(offset, text);
  cNextString += static_cast<uint32_t>(text.size()) + 1;
  return offset;
}

ObjectBuilder& ObjectBuilder::setNscns(uint16_t value) {
  cSetNscns = value;
  return *this;
}
ObjectBuilder& ObjectBuilder::setSymPtr(uint32_t value) {
  cSetSymPtr = value;
  return *this;
}
ObjectBuilder& ObjectBuilder::setNsyms(uint32_t value) {
  cSetNsyms = value;
  return *this;
}
ObjectBuilder& ObjectBuilder::setOptHdr(uint16_t value) {
  cSetOptHdr = value;
  return *this;
}
ObjectBuilder& ObjectBuilder::setStringTableLength(uint32_t value) {
  cSetStringLength = value;
  return *this;
}
ObjectBuilder& ObjectBuilder::setStringBytes(const std::string& bytes) {
  cSetStringBytes = bytes;
  return *this;
}
ObjectBuilder& ObjectBuilder::omitStringTable() {
  cOmitStrings = true;
  return *this;
}
ObjectBuilder& ObjectBuilder::append(const std::string& bytes) {
  // Appended bytes follow the string table and are left out of every count and pointer.
  cAppended += bytes;
  return *this;
}

uint32_t ObjectBuilder::indexOf(const SymbolBuilder& symbol) const {
  uint32_t index = 0;
  // Each earlier symbol takes one slot plus one per aux entry, so after a symbol with two aux
  // entries the next symbol is at index 3; a symbol not held here gives the total.
  for (const auto& entry : cSymbols) {
    if (&entry == &symbol) return index;
    index += 1 + static_cast<uint32_t>(entry.cAux.size());
  }
  return index;
}

uint32_t ObjectBuilder::indexOf(const std::string& symbolName) const {
  for (const auto& entry : cSymbols)
    if (entry.cName == symbolName) return indexOf(entry);
  // An unknown name gives the entry count, one past the last index.
  return symbolTableEntries();
}

uint32_t ObjectBuilder::symbolTableEntries() const {
  uint32_t entries = 0;
  for (const auto& entry : cSymbols) entries += 1 + static_cast<uint32_t>(entry.cAux.size());
  return entries;
}

uint32_t ObjectBuilder::stringBytesLength() const {
  // With replaced string bytes, the length is that of those bytes and not of the recorded strings.
  if (cSetStringBytes) return static_cast<uint32_t>(cSetStringBytes->size());
  uint32_t length = 0;
  for (const auto& [offset, text] : cStrings) length += static_cast<uint32_t>(text.size()) + 1;
  return length;
}

ObjectLayout ObjectBuilder::layout() const {
  const uint32_t relocSize = cShortForm ? kShortRelocSize : kRelocSize;
  const uint32_t lineSize = cShortForm ? kShortLineSize : kLineSize;
  ObjectLayout layout;
  layout.sectionHeaders = kFileHeaderSize + (cShortForm ? cOptHdr : kOptHeaderSize);
  layout.rawData = layout.sectionHeaders + kSectionHeaderSize * static_cast<uint32_t>(cSections.size());
  uint32_t rawLength = 0, relocCount = 0, lineCount = 0;
  for (const auto& section : cSections) {
    // Sections for which isUData() holds write no raw bytes, whatever cData holds; a size-only
    // section has empty cData and adds nothing either.
    if (!section.isUData()) rawLength += static_cast<uint32_t>(section.cData.size());
    relocCount += static_cast<uint32_t>(section.cRelocs.size());
    lineCount += static_cast<uint32_t>(section.cLines.size());
  }
  layout.relocations = layout.rawData + rawLength;
  layout.lineNumbers = layout.relocations + relocSize * relocCount;
  layout.symbolTable = layout.lineNumbers + lineSize * lineCount;
  layout.stringTable = layout.symbolTable + kSymbolSize * symbolTableEntries();
  // The string table is a four-byte length word followed by the strings, and takes no bytes at all
  // when omitted.
  layout.end = layout.stringTable + (cOmitStrings ? 0 : 4 + stringBytesLength());

  uint32_t raw = layout.rawData, reloc = layout.relocations, line = layout.lineNumbers;
  uint32_t header = layout.sectionHeaders;
  for (const auto& section : cSections) {
    ObjectLayout::Section place;
    place.header = header;
    header += kSectionHeaderSize;
    uint32_t written = section.isUData() ? 0 : static_cast<uint32_t>(section.cData.size());
    // A pointer is 0 when its part is empty, so a size-only section has scnptr 0 and a section
    // without relocations has relptr 0.
    place.scnptr = written ? raw : 0;
    raw += written;
    place.relptr = section.cRelocs.empty() ? 0 : reloc;
    reloc += relocSize * static_cast<uint32_t>(section.cRelocs.size());
    place.lnnoptr = section.cLines.empty() ? 0 : line;
    line += lineSize * static_cast<uint32_t>(section.cLines.size());
    layout.sections.push_back(place);
  }
  return layout;
}

std::string ObjectBuilder::fileHeaderBytes(const ObjectLayout& layout) const {
  std::string bytes(kFileHeaderSize, '\0');
  put16(bytes, 0, cMagic);
  // Counts and pointers come from the layout unless they were overridden, and overriding them
  // changes only these header bytes.
  put16(bytes, 2, cSetNscns.value_or(static_cast<uint16_t>(cSections.size())));
  put32(bytes, 4, cTimdat);
  put32(bytes, 8, cSetSymPtr.value_or(layout.symbolTable));
  put32(bytes, 12, cSetNsyms.value_or(symbolTableEntries()));
  put16(bytes, 16, cSetOptHdr.value_or(cShortForm ? cOptHdr : kOptHeaderSize));
  put16(bytes, 18, cFlags);
  return bytes;
}

std::string ObjectBuilder::optionalHeaderBytes() const {
  // The short form's optional header is just zeros of the stated size.
  return cShortForm ? std::string(cOptHdr, '\0') : cOptHeader;
}

std::string ObjectBuilder::sectionHeaderBytes(const SectionBuilder& section,
                                              const ObjectLayout::Section& place) const {
  std::string bytes(kSectionHeaderSize, '\0');
  bytes.replace(0, 8, section.cNameField);
  put32(bytes, 8, section.cPaddr);
  put32(bytes, 12, section.cVaddr);
  put32(bytes, 16, section.cSetSize.value_or(section.contentSize()));
  put32(bytes, 20, section.cSetScnPtr.value_or(place.scnptr));
  put32(bytes, 24, section.cSetRelPtr.value_or(place.relptr));
  put32(bytes, 28, section.cSetLnnoPtr.value_or(place.lnnoptr));
  put16(bytes, 32, section.cSetNReloc.value_or(static_cast<uint16_t>(section.cRelocs.size())));
  put16(bytes, 34, section.cSetNLnno.value_or(static_cast<uint16_t>(section.cLines.size())));
  put32(bytes, 36, section.cFlags);
  return bytes;
}

std::string ObjectBuilder::relocBytes(const SectionBuilder& section) const {
  std::string bytes;
  for (const auto& reloc : section.cRelocs) {
    // Short relocations have no offset field, so the type moves up to offset 8.
    std::string record(cShortForm ? kShortRelocSize : kRelocSize, '\0');
    put32(record, 0, reloc.vaddr);
    put32(record, 4, reloc.symndx);
    if (cShortForm) {
      put16(record, 8, reloc.type);
    } else {
      put16(record, 8, static_cast<uint16_t>(reloc.offset));
      put16(record, 10, reloc.type);
    }
    bytes += record;
  }
  return bytes;
}

std::string ObjectBuilder::lineBytes(const SectionBuilder& section) const {
  std::string bytes;
  for (const auto& line : section.cLines) {
    if (cShortForm) {
      std::string record(kShortLineSize, '\0');
      put32(record, 0, line.paddr);
      put16(record, 4, line.lnno);
      bytes += record;
    } else {
      std::string record(kLineSize, '\0');
      put32(record, 0, line.srcndx);
      put16(record, 4, line.lnno);
      put32(record, 6, line.paddr);
      put16(record, 10, line.flags);
      put32(record, 12, line.fcnndx);
      bytes += record;
    }
  }
  return bytes;
}

// Position of the last line entry of section `scnum` that starts the
// function at `symbolIndex`; 0 when there is none.
uint32_t ObjectBuilder::fcnLineOffset(uint32_t symbolIndex, int16_t scnum,
                                      const ObjectLayout& layout) const {
  // Section numbers outside 1 to the count, such as 0 or a negative one, give 0.
  if (scnum < 1 || static_cast<size_t>(scnum) > cSections.size()) return 0;
  const SectionBuilder& section = cSections[scnum - 1];
  const uint32_t base = layout.sections[scnum - 1].lnnoptr;
  const uint32_t lineSize = cShortForm ? kShortLineSize : kLineSize;
  uint32_t found = 0;
  for (size_t k = 0; k < section.cLines.size(); ++k) {
    const auto& line = section.cLines[k];
    // A line counts only when its flag bit 0 is set and its function index is this symbol; the
    // last such line wins, at base + lineSize * k.
    if ((line.flags & 1) && line.fcnndx == symbolIndex)
      found = base + lineSize * static_cast<uint32_t>(k);
  }
  return found;
}

std::string ObjectBuilder::symbolBytes(const ObjectLayout& layout) const {
  std::string bytes;
  uint32_t index = 0;
  for (const auto& symbol : cSymbols) {
    std::string record(kSymbolSize, '\0');
    record.replace(0, 8, symbol.cNameField);
    put32(record, 8, symbol.cValue);
    put16(record, 12, static_cast<uint16_t>(symbol.cScnum));
    put32(record, 14, symbol.cType);
    record[18] = static_cast<char>(symbol.cSclass);
    // A setNumAux override changes this byte alone, while all the aux entries are still written.
    record[19] = static_cast<char>(symbol.cSetNumAux.value_or(static_cast<uint8_t>(symbol.cAux.size())));
    bytes += record;
    for (const auto& aux : symbol.cAux) {
      std::string entry = aux.bytes;
      // A file aux made by auxFile holds the name itself in the short form, cut or padded to one
      // entry.
      if (aux.file && cShortForm) entry = fixedField(*aux.file, kSymbolSize);
      // The symbol's own index is needed here, which is why it is counted alongside the aux
      // entries.
      if (aux.fcnLnnoAuto) put32(entry, 8, fcnLineOffset(index, symbol.cScnum, layout));
      bytes += entry;
    }
    index += 1 + static_cast<uint32_t>(symbol.cAux.size());
  }
  return bytes;
}

std::string ObjectBuilder::stringTableBytes() const {
  if (cOmitStrings) return {};
  // The length word counts itself: the strings "ab" and "cde" give 4 + 3 + 4 = 11, unless the
  // length was overridden.
  std::string bytes = le32(cSetStringLength.value_or(4 + stringBytesLength()));
  if (cSetStringBytes) return bytes + *cSetStringBytes;
  for (const auto& [offset, text] : cStrings) {
    bytes += text;
    bytes += '\0';
  }
  return bytes;
}

std::string ObjectBuilder::bytes() const {
  const ObjectLayout place = layout();
  // The order here must match the offsets layout() worked out, or the pointers in the headers
  // would miss their parts.
  std::string image = fileHeaderBytes(place) + optionalHeaderBytes();
  for (size_t i = 0; i < cSections.size(); ++i)
    image += sectionHeaderBytes(cSections[i], place.sections[i]);
  for (const auto& section : cSections)
    if (!section.isUData()) image += section.cData;
  for (const auto& section : cSections) image += relocBytes(section);
  for (const auto& section : cSections) image += lineBytes(section);
  image += symbolBytes(place);
  image += stringTableBytes();
  return image + cAppended;
}

// ----------------------------------------------------------------- library

MemberBuilder& MemberBuilder::setNameField(const std::string& bytes) {
  // The field overrides are cut or padded to the widths of the name, date, size and end fields:
  // 256, 12, 10 and 2 bytes.
  cNameField = fixedField(bytes, 256);
  return *this;
}
MemberBuilder& MemberBuilder::setDateField(const std::string& bytes) {
  cDateField = fixedField(bytes, 12);
  return *this;
}
MemberBuilder& MemberBuilder::setSizeField(const std::string& bytes) {
  cSizeField = fixedField(bytes, 10);
  return *this;
}
MemberBuilder& MemberBuilder::setEndBytes(const std::string& bytes) {
  cEndBytes = fixedField(bytes, 2);
  return *this;
}
MemberBuilder& MemberBuilder::truncateImage(size_t length) {
  // Only the image is cut; cImageSize is unchanged, so the header still states the full length.
  cImage.resize(std::min(length, cImage.size()));
  return *this;
}

std::string MemberBuilder::header() const {
  std::string bytes =
      LibraryBuilder::memberHeader(cName, cTimdat, cImageSize);
  // Each override replaces its field in the header built from the member's name, date and stated
  // size.
  if (cNameField) bytes.replace(0, 256, *cNameField);
  if (cDateField) bytes.replace(256, 12, *cDateField);
  if (cSizeField) bytes.replace(268, 10, *cSizeField);
  if (cEndBytes) bytes.replace(278, 2, *cEndBytes);
  return bytes;
}

std::string LibraryBuilder::memberHeader(const std::string& name, uint32_t timdat,
                                         uint32_t size) {
  // The name is cut to 255 characters so the closing '/' fits, with slashes turned into
  // backslashes; "m.o" becomes "m.o/" and 252 spaces.
  std::string field = name.substr(0, 255);
  std::replace(field.begin(), field.end(), '/', '\\');
  field += '/';
  field.resize(256, ' ');
  // The date keeps 11 characters in 12 bytes and the size 9 in 10, followed by the two end bytes.
  return field + numberField(timdat, 11, 12) + numberField(size, 9, 10) + "`\n";
}

MemberBuilder& LibraryBuilder::member(const std::string& name, const ObjectBuilder& object) {
  MemberBuilder& member = this->member(name, object.bytes(), object.timdat());
  for (const auto& symbol : object.symbols())
    if (symbol.sclass() == 2 && symbol.scnum() > 0) member.cDefined.push_back(symbol.name());
  return member;
}

MemberBuilder& LibraryBuilder::member(const std::string& name, const std::string& image,
                                      uint32_t timdat) {
  MemberBuilder& member = cMembers.emplace_back();
  member.cName = name;
  member.cImage = image;
  // The size is recorded from the whole image now, before any truncateImage.
  member.cImageSize = static_cast<uint32_t>(image.size());
  member.cTimdat = timdat;
  return member;
}

LibraryBuilder& LibraryBuilder::setMagic(const std::string& bytes) {
  cMagic = bytes;
  return *this;
}

LibraryBuilder& LibraryBuilder::append(const std::string& bytes) {
  cAppended += bytes;
  return *this;
}

std::map<std::string, std::string> LibraryBuilder::definedExterns() const {
  std::map<std::string, std::string> index;
  for (const auto& member : cMembers)
    for (const auto& symbol : member.cDefined) index.emplace(symbol, member.cName);
  return index;
}

size_t LibraryBuilder::headerOffset(size_t member) const {
  // The header offset of a member is the magic plus each earlier header and the image actually
  // written; a number past the last member gives where the appended bytes start.
  size_t offset = cMagic.size();
  for (size_t i = 0; i < member && i < cMembers.size(); ++i)
    offset += kMemberHeaderSize + cMembers[i].cImage.size();
  return offset;
}

std::string LibraryBuilder::bytes() const {
  std::string library = cMagic;
  // Members follow one another with no padding, each header directly before its image.
  for (const auto& member : cMembers) library += member.header() + member.cImage;
  return library + cAppended;
}

}  // namespace testsupport

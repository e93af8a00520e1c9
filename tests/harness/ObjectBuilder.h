// The test side's own writer of object files and libraries. A fixture is
// described record by record with a small builder API and turned into bytes
// by code of its own, which shares nothing with the product's reader or
// writer, so a fault in those cannot hide in the fixtures.
//
//   ObjectBuilder obj;
//   obj.fileHeader(0x1240, 0x10).optionalHeader(0x5678, 44200, 0x2550, 14, 8);
//   auto& code = obj.section(".code", 0x20, 0x100);
//   code.data({0x01, 0x02}).reloc(0, 3, 0, 4).line(0, 12, 0x100, 1, 3);
//   obj.symbol(".file", 0, -2, 0, 103).auxFile("main.c");
//   obj.symbol("_main", 0, code, 0x40, 2).auxFcn({.size = 2});
//   std::string image = obj.bytes();
//
//   LibraryBuilder lib;
//   lib.member("a.o", obj);
//   std::string library = lib.bytes();
//
// Every value the builder computes (counts, file positions, sizes, the
// string-table length) follows the arrangement the tool chain writes, and
// every one of them can be replaced by an arbitrary value (the set...
// operations) to make broken files; a truncated file is a prefix of bytes().
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Little-endian encodings and in-place patches of an image.
std::string le16(uint16_t value);
std::string le32(uint32_t value);
void patch16(std::string& image, size_t offset, uint16_t value);
void patch32(std::string& image, size_t offset, uint32_t value);

// Record sizes of the format.
inline constexpr uint32_t kFileHeaderSize = 20;
inline constexpr uint32_t kOptHeaderSize = 18;
inline constexpr uint32_t kSectionHeaderSize = 40;
inline constexpr uint32_t kRelocSize = 12;
inline constexpr uint32_t kShortRelocSize = 10;
inline constexpr uint32_t kLineSize = 16;
inline constexpr uint32_t kShortLineSize = 6;
inline constexpr uint32_t kSymbolSize = 20;
inline constexpr uint32_t kMemberHeaderSize = 280;

// Aux entries, one struct per kind, fields in record order (use designated
// initializers: `auxFcn({.size = 4, .endndx = 9})`).
struct AuxScn {
  uint32_t scnlen = 0;
  uint16_t nreloc = 0;
  uint16_t nlinno = 0;
};
struct AuxTag {
  uint16_t size = 0;
  uint32_t endndx = 0;
};
struct AuxEos {
  uint32_t tagndx = 0;
  uint16_t size = 0;
};
struct AuxFcn {
  uint32_t tagndx = 0;
  uint32_t size = 0;
  // File position of the function's first line entry; when not given it is
  // worked out as the tool chain's layout does: the position of the last
  // line entry of the symbol's section that has flag bit 0 and names this
  // symbol's index as its function (0 when there is none).
  std::optional<uint32_t> lnnoptr = std::nullopt;
  uint32_t endndx = 0;
  int16_t actscnum = 0;
};
struct AuxArr {
  uint32_t tagndx = 0;
  uint16_t lnno = 0;
  uint16_t size = 0;
  uint16_t dimen[4] = {0, 0, 0, 0};
};
struct AuxEobf {
  uint32_t srcndx = 0;
  uint16_t lnno = 0;
};
struct AuxBobf {
  uint32_t srcndx = 0;
  uint16_t lnno = 0;
  uint32_t endndx = 0;
};
struct AuxVar {
  uint32_t tagndx = 0;
  uint16_t size = 0;
};
struct AuxCalls {
  uint32_t calleendx = 0;
  uint32_t isInterrupt = 0;
};
struct AuxField {
  uint16_t size = 0;
};

class ObjectBuilder;

// One section: header fields, contents, relocations and line entries.
class SectionBuilder {
 public:
  SectionBuilder& data(std::initializer_list<uint8_t> bytes);
  SectionBuilder& data(const std::vector<uint8_t>& bytes);
  SectionBuilder& data(const std::string& bytes);
  // Size without contents in the file (a udata section); the contents of a
  // section with flag 0x80 are never written, whichever way they are given.
  SectionBuilder& size(uint32_t bytes);
  SectionBuilder& vaddr(uint32_t address);
  // A relocation, fields in record order. In the short form r_offset is
  // dropped and the 10-byte record holds r_vaddr, r_symndx, r_type.
  SectionBuilder& reloc(uint32_t vaddr, uint32_t symndx, int16_t offset, uint16_t type);
  // A line entry, fields in record order. In the short form it is written as
  // the 6-byte record (l_paddr, l_lnno).
  SectionBuilder& line(uint32_t srcndx, uint16_t lnno, uint32_t paddr, uint16_t flags,
                       uint32_t fcnndx);
  // A 6-byte short-form line record as it stands in the file: (first, lnno);
  // with lnno 0 `first` is the symbol index of the function whose lines
  // follow. In the full form it is written as a 16-byte entry with l_paddr
  // = first, l_lnno = lnno and every other field 0.
  SectionBuilder& shortLine(uint32_t first, uint16_t lnno);

  // Raw control: each replaces the value the builder would compute.
  SectionBuilder& setNameField(const std::string& eightBytes);
  SectionBuilder& setNameOffset(uint32_t offset);  // zero word, then this offset
  SectionBuilder& setPaddr(uint32_t value);
  SectionBuilder& setSize(uint32_t value);
  SectionBuilder& setScnPtr(uint32_t value);
  SectionBuilder& setRelPtr(uint32_t value);
  SectionBuilder& setLnnoPtr(uint32_t value);
  SectionBuilder& setNReloc(uint16_t value);
  SectionBuilder& setNLnno(uint16_t value);
  SectionBuilder& setFlags(uint32_t value);

  int16_t number() const { return cNumber; }
  const std::string& name() const { return cName; }
  uint32_t flags() const { return cFlags; }
  bool isUData() const { return (cFlags & 0x80) != 0; }
  uint32_t contentSize() const;
  size_t relocCount() const { return cRelocs.size(); }
  size_t lineCount() const { return cLines.size(); }

 private:
  friend class ObjectBuilder;
  struct Line {
    uint32_t srcndx = 0;
    uint16_t lnno = 0;
    uint32_t paddr = 0;
    uint16_t flags = 0;
    uint32_t fcnndx = 0;
  };
  struct Reloc {
    uint32_t vaddr = 0;
    uint32_t symndx = 0;
    int16_t offset = 0;
    uint16_t type = 0;
  };

  std::string cName;
  int16_t cNumber = 0;
  uint32_t cFlags = 0;
  uint32_t cPaddr = 0;
  uint32_t cVaddr = 0;
  std::string cNameField;  // the 8 bytes of the name field
  std::string cData;
  std::optional<uint32_t> cSizeOnly;
  std::vector<Reloc> cRelocs;
  std::vector<Line> cLines;
  std::optional<uint32_t> cSetSize, cSetScnPtr, cSetRelPtr, cSetLnnoPtr;
  std::optional<uint16_t> cSetNReloc, cSetNLnno;
};

// One symbol-table entry with the aux entries that follow it.
class SymbolBuilder {
 public:
  // A ".file" aux entry: in the full form the name goes into the string
  // table and x_offset points at it; in the short form the name stands as
  // text in the entry itself (cut to 20 bytes). Choose the form first.
  SymbolBuilder& auxFile(const std::string& fileName, uint32_t incline = 0, uint8_t flags = 0);
  // A ".file" aux entry that points at an arbitrary string-table offset.
  SymbolBuilder& auxFileOffset(uint32_t offset, uint32_t incline = 0, uint8_t flags = 0);
  SymbolBuilder& auxScn(const AuxScn& aux);
  SymbolBuilder& auxTag(const AuxTag& aux);
  SymbolBuilder& auxEos(const AuxEos& aux);
  SymbolBuilder& auxFcn(const AuxFcn& aux);
  SymbolBuilder& auxArr(const AuxArr& aux);
  SymbolBuilder& auxEobf(const AuxEobf& aux);
  SymbolBuilder& auxBobf(const AuxBobf& aux);
  SymbolBuilder& auxVar(const AuxVar& aux);
  SymbolBuilder& auxCalls(const AuxCalls& aux);
  SymbolBuilder& auxField(const AuxField& aux);
  SymbolBuilder& auxRaw(const std::string& twentyBytes);

  // Raw control.
  SymbolBuilder& setNumAux(uint8_t value);  // n_numaux, whatever follows
  SymbolBuilder& setNameField(const std::string& eightBytes);
  SymbolBuilder& setNameOffset(uint32_t offset);

  // Symbol-table index of this entry in its object.
  uint32_t index() const;
  const std::string& name() const { return cName; }
  uint32_t value() const { return cValue; }
  int16_t scnum() const { return cScnum; }
  uint32_t type() const { return cType; }
  int8_t sclass() const { return cSclass; }
  size_t auxCount() const { return cAux.size(); }

 private:
  friend class ObjectBuilder;
  struct Aux {
    std::string bytes = std::string(kSymbolSize, '\0');  // fields filled in
    std::optional<std::string> file;   // AuxFile: name to place
    bool fcnLnnoAuto = false;          // AuxFcn: x_lnnoptr worked out at layout
  };

  SymbolBuilder& addAux(Aux aux);

  ObjectBuilder* cOwner = nullptr;
  std::string cName;
  std::string cNameField;
  uint32_t cValue = 0;
  int16_t cScnum = 0;
  uint32_t cType = 0;
  int8_t cSclass = 0;
  std::vector<Aux> cAux;
  std::optional<uint8_t> cSetNumAux;
};

// Where the parts of the image stand, as the builder lays them out.
struct ObjectLayout {
  uint32_t sectionHeaders = 0;
  uint32_t rawData = 0;
  uint32_t relocations = 0;
  uint32_t lineNumbers = 0;
  uint32_t symbolTable = 0;
  uint32_t stringTable = 0;
  uint32_t end = 0;  // the image length (before appended bytes)
  struct Section {
    uint32_t header = 0;
    uint32_t scnptr = 0, relptr = 0, lnnoptr = 0;
  };
  std::vector<Section> sections;  // by section number - 1
};

class ObjectBuilder {
 public:
  ObjectBuilder() = default;
  // Copies are independent fixtures (to make variants of one object).
  ObjectBuilder(const ObjectBuilder& other);
  ObjectBuilder& operator=(const ObjectBuilder& other);

  ObjectBuilder& fileHeader(uint16_t magic = 0x1240, uint16_t flags = 0, uint32_t timdat = 0);
  ObjectBuilder& optionalHeader(uint16_t magic, uint32_t vstamp, uint32_t procType,
                                uint32_t romWidthBits, uint32_t ramWidthBits);
  // The short form: no optional header, f_opthdr = opthdr, followed by
  // opthdr filler bytes (zero) that a reader passes over; 10-byte
  // relocations, 6-byte line records, ".file" names inline.
  ObjectBuilder& shortForm(uint16_t opthdr = 0);

  // A new section, numbered from 1 in the order of these calls; s_paddr and
  // s_vaddr both take the address. A name longer than 8 characters goes
  // into the string table.
  SectionBuilder& section(const std::string& name, uint32_t flags, uint32_t address = 0);
  // A new symbol-table entry; a name longer than 8 characters goes into the
  // string table. Aux entries follow it through the SymbolBuilder.
  SymbolBuilder& symbol(const std::string& name, uint32_t value, int16_t scnum, uint32_t type,
                        int8_t sclass);
  SymbolBuilder& symbol(const std::string& name, uint32_t value, const SectionBuilder& section,
                        uint32_t type, int8_t sclass);

  // The section of that number (from 1) and the first symbol of that name,
  // to change a fixture after it was built.
  SectionBuilder& sectionNumber(int16_t number);
  SymbolBuilder& symbolNamed(const std::string& name);

  // String table: the offset of a string, added at the end when missing.
  uint32_t stringOffset(const std::string& text);
  // Adds the string at the end even when it is there already.
  uint32_t addString(const std::string& text);

  // Raw control of the file header and the string table.
  ObjectBuilder& setNscns(uint16_t value);
  ObjectBuilder& setSymPtr(uint32_t value);
  ObjectBuilder& setNsyms(uint32_t value);
  ObjectBuilder& setOptHdr(uint16_t value);  // f_opthdr only; the form stays
  ObjectBuilder& setStringTableLength(uint32_t value);
  ObjectBuilder& setStringBytes(const std::string& bytes);  // the bytes after the length word
  ObjectBuilder& omitStringTable();  // not even the length word
  ObjectBuilder& append(const std::string& bytes);  // after everything else

  // Symbol-table index of a symbol (symbols and aux entries counted).
  uint32_t indexOf(const SymbolBuilder& symbol) const;
  uint32_t indexOf(const std::string& symbolName) const;  // first with that name
  uint32_t symbolTableEntries() const;

  bool isShortForm() const { return cShortForm; }
  uint32_t timdat() const { return cTimdat; }
  const std::deque<SectionBuilder>& sections() const { return cSections; }
  const std::deque<SymbolBuilder>& symbols() const { return cSymbols; }
  const std::vector<std::pair<uint32_t, std::string>>& strings() const { return cStrings; }

  ObjectLayout layout() const;
  std::string bytes() const;

 private:
  std::string fileHeaderBytes(const ObjectLayout& layout) const;
  std::string optionalHeaderBytes() const;
  std::string sectionHeaderBytes(const SectionBuilder& section,
                                 const ObjectLayout::Section& place) const;
  std::string relocBytes(const SectionBuilder& section) const;
  std::string lineBytes(const SectionBuilder& section) const;
  std::string symbolBytes(const ObjectLayout& layout) const;
  std::string stringTableBytes() const;
  uint32_t fcnLineOffset(uint32_t symbolIndex, int16_t scnum, const ObjectLayout& layout) const;
  uint32_t stringBytesLength() const;
  void adoptSymbols();

  uint16_t cMagic = 0x1240;
  uint16_t cFlags = 0;
  uint32_t cTimdat = 0;
  bool cShortForm = false;
  uint16_t cOptHdr = kOptHeaderSize;
  std::string cOptHeader = std::string(kOptHeaderSize, '\0');
  std::deque<SectionBuilder> cSections;
  std::deque<SymbolBuilder> cSymbols;
  std::vector<std::pair<uint32_t, std::string>> cStrings;  // offset, text
  uint32_t cNextString = 4;
  std::optional<uint16_t> cSetNscns, cSetOptHdr;
  std::optional<uint32_t> cSetSymPtr, cSetNsyms, cSetStringLength;
  std::optional<std::string> cSetStringBytes;
  bool cOmitStrings = false;
  std::string cAppended;
};

// A library archive: the magic, then per member a 280-byte header and the
// member's image. The format carries no index member; definedExterns()
// gives the index that a reader builds from the members, worked out here
// from the builders' own symbols, for tests to compare with.
class MemberBuilder {
 public:
  // Raw control of the header fields (each cut or padded with NUL bytes to
  // its width) and of the image.
  MemberBuilder& setNameField(const std::string& bytes);  // 256 bytes
  MemberBuilder& setDateField(const std::string& bytes);  // 12 bytes
  MemberBuilder& setSizeField(const std::string& bytes);  // 10 bytes
  MemberBuilder& setEndBytes(const std::string& bytes);   // 2 bytes
  MemberBuilder& truncateImage(size_t length);

  const std::string& name() const { return cName; }
  const std::string& image() const { return cImage; }
  std::string header() const;

 private:
  friend class LibraryBuilder;
  std::string cName;
  std::string cImage;
  uint32_t cImageSize = 0;  // before any truncation: the header shows it
  uint32_t cTimdat = 0;
  std::vector<std::string> cDefined;  // defined externals, table order
  std::optional<std::string> cNameField, cDateField, cSizeField, cEndBytes;
};

class LibraryBuilder {
 public:
  // A member made from the builder's image as it is now.
  MemberBuilder& member(const std::string& name, const ObjectBuilder& object);
  // A member from raw image bytes; the date field shows timdat.
  MemberBuilder& member(const std::string& name, const std::string& image, uint32_t timdat = 0);

  LibraryBuilder& setMagic(const std::string& bytes);  // written as given
  LibraryBuilder& append(const std::string& bytes);    // after the last member

  // Defined external symbol -> member name, the first definition in member
  // order winning (members given as raw bytes contribute nothing).
  std::map<std::string, std::string> definedExterns() const;
  const std::deque<MemberBuilder>& members() const { return cMembers; }
  // Offset of member i's header in the library.
  size_t headerOffset(size_t member) const;
  std::string bytes() const;

  // The 280-byte header the tool chain writes for a member.
  static std::string memberHeader(const std::string& name, uint32_t timdat, uint32_t size);

 private:
  std::string cMagic = std::string("!<arch>\n", 8);
  std::deque<MemberBuilder> cMembers;
  std::string cAppended;
};

}  // namespace testsupport

// One object file in memory: its records sorted into tables by section name,
// with the symbol table and the string table beside them. Read from a file or
// a library member (CoffRead.cpp), laid out and written (CoffWrite.cpp) and
// checked for consistency (CoffVerify.cpp).
#pragma once

#include "CoffRecords.h"
#include "CoffSectionView.h"
#include "FlatMap.h"
#include "Message.h"
#include "RawData.h"
#include "TextStream.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// String-table offset -> string (without its NUL byte).
using CoffStringTable = FlatMap<std::int32_t, std::string>;

class FileBytes;

class Coff {
 public:
  using ScnType = CoffScnType;
  static constexpr ScnType unknown = scnUnknown;
  static constexpr ScnType code = scnCode;
  static constexpr ScnType idata = scnIData;
  static constexpr ScnType udata = scnUData;
  static constexpr ScnType romdata = scnRomData;
  static constexpr ScnType actrec = scnActRec;

  Coff() = default;
  Coff(const Coff&) = default;
  Coff& operator=(const Coff&) = default;
  Coff(Coff&&) = default;
  Coff& operator=(Coff&&) = default;
  ~Coff() = default;

  // Names of sections, symbols and ".file" aux entries: the inline name, or
  // the string-table entry the field points to. A missing entry is fatal.
  static std::string getName(const CoffScnHdr& hdr, const CoffStringTable& stringTbl);
  static std::string getName(const CoffSymbol& sym, const CoffStringTable& stringTbl);
  // The symbol's name without a copy: a view into its inline field or into
  // the string table, valid while neither of them changes.
  static std::string_view nameView(const CoffSymbol& sym, const CoffStringTable& stringTbl);
  static std::string getName(const CoffAuxFile& aux, const CoffStringTable& stringTbl);
  // Stores a name: inline when it has at most 8 characters, else the offset
  // of its first entry in the string table, where it must already stand
  // (fatal otherwise).
  static void setName(CoffScnHdr& hdr, const CoffStringTable& stringTbl, const std::string& name);
  static void setName(CoffSymbol& sym, const CoffStringTable& stringTbl, const std::string& name);

  // Removes the section from every table and gives the first symbol of that
  // inline name the section number -3.
  void removeSection(const std::string& name);
  // Debug dump of the whole object.
  void print(TextStream& out) const;

  // Reads an object file; null after an error report.
  static std::unique_ptr<Coff> make(const std::string& fileName);
  // Reads the object image that starts at `offset` in an open file (a library
  // member); null after an error report. The file stays open.
  static std::unique_ptr<Coff> make(std::FILE* file, std::int64_t offset, const std::string& name);
  // Reads the object image held in memory: `image` runs from the object's
  // first byte to the end of what may be read (for a library member, the end
  // of the library). Null after an error report.
  static std::unique_ptr<Coff> make(std::span<const std::uint8_t> image, const std::string& name);
  // Reads as the two above do, without copying the contents of the sections
  // that the image holds: cRawData keeps only the contents that make() fills
  // with zeros (sections without bytes in the file), and `contents` gets one
  // entry for each name that make() puts in cRawData, with the same bytes,
  // pointing into the image or into cRawData; in the order of the sections
  // they come from (for a name of several sections, the last with
  // contents). They stay valid while the image (`file`) and the object's
  // cRawData do. Empty when the result is null.
  static std::unique_ptr<Coff> make(const std::string& fileName, FileBytes& file,
                                    std::vector<CoffSectionView>& contents);
  static std::unique_ptr<Coff> make(std::span<const std::uint8_t> image, const std::string& name,
                                    std::vector<CoffSectionView>& contents);

  // Lays the object out for writing and stamps the current time.
  void preWrite();
  // Lays the object out for writing, keeping its time stamp: sets the counts
  // and file positions of the headers and the function aux entries' line
  // pointers. preWrite is this and the time stamp.
  void layOut();
  // Points each function's first aux entry at its first line-number entry.
  void fixupAuxFcns();
  // Number of bytes write() writes (of an object that fitsFields()).
  std::uint32_t size() const;
  // The section count and each section's relocation and line-number counts
  // are 16-bit fields, every file position a 32-bit one.
  static constexpr std::uint32_t kMaxSections = 0xFFFF;
  static constexpr std::uint32_t kMaxSectionRecords = 0xFFFF;
  // True when every count and position of the object fits its field; else
  // reports the first that does not. write() refuses an object that does not.
  bool fitsFields() const;
  // Writes to the file named cName; false after an error report.
  bool write() const;
  // Writes into an open file from `offset` on; false after an error report.
  bool write(std::FILE* file, std::int64_t offset) const;

  // Checks that the tables agree with each other; reports every
  // inconsistency (as `kind`: an error, or a warning where the caller can go
  // on) and returns false when there was one.
  bool verify(MessageKind kind = msgError) const;

  std::string cName;
  CoffFileHdr cFileHdr{};
  CoffOptHdr cOptHdr{};
  // The tables are flat maps (FlatMap.h): an insert or erase invalidates
  // references into the table it changes.
  FlatMap<std::int32_t, std::string> cScnNum;  // section number -> name
  FlatMap<std::string, CoffScnHdr> cScnHdr;
  FlatMap<std::string, RawData> cRawData;
  FlatMap<std::string, std::vector<CoffReloc>> cReloc;
  FlatMap<std::string, std::vector<CoffLineNum>> cLineNum;
  std::vector<CoffSymEntry> cSymTbl;
  std::vector<AuxKind> cAuxKind;  // one per entry of cSymTbl
  CoffStringTable cStringTbl;

 private:
  // Writes the parts of an object that fitsFields().
  bool writeParts(std::FILE* file, std::int64_t offset) const;
};

// The conversion of a linked object file into the COD model and the listing:
// directory fields, code blocks with the memory map of each directory, source
// names, symbols, and the listing, whose writing also fills the line tables.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Cod.h"
#include "CoffFile.h"
#include "FileHandle.h"
#include "ListingIndex.h"

// One line-number entry of a code section, with the section it belongs to.
struct LineRef {
  std::string cSection;
  CoffLineNum cLine{};
};

class Coff2Cod : public Cod {
 public:
  // The longest source name the file format holds.
  static constexpr std::size_t kMaxSourceNameLength = SourceName::MAX_LENGTH - 1;
  // A line record names its source in one byte: sources 0 to 255.
  static constexpr std::uint32_t kMaxLineRecordSources = 256;
  // ... and numbers its line in 16 bits: lines 1 to 65535.
  static constexpr std::uint32_t kMaxLineRecordLine = 65535;

  Coff2Cod() = default;

  // Fills the model from the object and, unless `noListing`, writes the
  // listing. This converter on success, null after an error report.
  Coff2Cod* convert(Coff& coff, std::int32_t pageLength, bool noListing);
  // Warns of the line records the COD file leaves out: once for the listed
  // sources whose number does not fit the record, and once for each source
  // with lines whose number does not fit it; nothing when none.
  void reportLineRecordsLeftOut() const;

  void buildLineMap(Coff& coff);
  void createDirectory(Coff& coff);
  bool createRawDataAndMemoryMap(Coff& coff);
  bool createSourceFileInfo(Coff& coff);
  void createSymbols(Coff& coff);

  // The listing (Coff2CodListing.cpp).
  bool createListFile(Coff& coff);
  void writePageHeader(bool firstPage);
  void newLine();
  bool doNextFile(Coff& coff, std::uint32_t& index);
  bool findNextFile(Coff& coff, std::uint32_t& index);
  void skipToEof(Coff& coff, std::uint32_t& index);
  void checkListing(Coff& coff, std::uint32_t start, std::uint32_t line);
  bool hasInclude(Coff& coff, std::uint32_t start, std::uint32_t line);

  std::int32_t cPageLength = 0;
  std::int32_t cLineCount = 0;
  bool cListOn = true;
  FileHandle cListFile;
  std::map<std::uint32_t, std::uint32_t> cFileNum;  // ".file" entry -> file number
  std::map<std::uint32_t, std::map<std::uint32_t, std::list<LineRef>>> cLine;
  // File numbers of the listed sources whose line records were left out.
  std::set<std::uint32_t> cSourcesWithoutLines;
  // The listed sources with lines past kMaxLineRecordLine, by name in the
  // order their listing ended: how many of their lines have no record.
  struct LongSource {
    std::string cName;
    std::uint64_t cLinesWithoutRecord = 0;
  };
  std::vector<LongSource> cLongSources;

 private:
  // One source file being listed: an include opens the next one on top.
  struct OpenSource {
    FileHandle cFile;
    std::string cName;
    std::uint32_t cFileIndex = 0;  // its ".file" entry
    std::uint32_t cFileNumber = 0;
    // Counted in 64 bits: a source of more than 2^32 lines never wraps
    // back to numbers that its first lines have.
    std::uint64_t cLineNumber = 0;
    std::uint64_t cLinesWithoutRecord = 0;  // listed lines past kMaxLineRecordLine
    std::uint8_t cWordsToSkip = 1;

    // The line's number where it fits the 32 bits of the object's fields.
    std::optional<std::uint32_t> lineNumber32() const {
      if (cLineNumber > UINT32_MAX) return std::nullopt;
      return static_cast<std::uint32_t>(cLineNumber);  // checked just above
    }
  };
  // What one code word of a source line shows.
  struct CodeWord {
    bool cInside = false;  // the word lies within its section's bytes
    std::uint16_t cWord = 0;
    std::uint16_t cNextWord = 0;
  };

  bool isReadableSource(const std::string& name) const;
  bool openNextFile(Coff& coff, std::uint32_t& index, std::vector<OpenSource>& open);
  void listSourceLine(Coff& coff, OpenSource& source, const std::string& text);
  void listCodeWord(Coff& coff, OpenSource& source, const LineRef& ref, bool first,
                    const std::string& text);
  CodeWord codeWordOf(Coff& coff, const LineRef& ref) const;
  std::string disassembly(const CodeWord& code, std::uint32_t address, OpenSource& source);
  const CoffAuxFile* fileAux(const Coff& coff, std::uint32_t index) const;
  bool isListableFile(const Coff& coff, std::uint32_t index) const;
  void addLineInfo(std::size_t directory, const LineInfo& info);
  void addSourceLineInfo(std::uint32_t directory, OpenSource& source, std::uint8_t flags,
                         std::uint16_t address);
  void closeSource(const OpenSource& source);
  void writeListLine(const std::string& address, const std::string& value,
                     const std::string& disassembly, const std::string& source,
                     const std::string& file);
  void writeText(const std::string& text);

  std::string cListName;
  ListingIndex cIndex;
  unsigned cBytesPerUnit = 2;
  int cFamily = 0;
  int cExtended = 0;
  bool cHaveHeaderTime = false;
  std::time_t cHeaderTime = 0;
  bool cWriteFailed = false;
};

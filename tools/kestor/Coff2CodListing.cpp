// The listing writer: every line of every listed source file beside the
// address, code word and disassembly of the code it produced, with a page
// header every page length lines. Each listed line also becomes a line
// record of the COD model.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "Coff2Cod.h"
#include "DeviceDatabase.h"
#include "FileName.h"
#include "InstructionSet.h"
#include "KestorIdentity.h"
#include "Message.h"
#include "Platform.h"

namespace {

// Flags of the line records.
constexpr std::uint8_t kFlagsHeader = 2;
constexpr std::uint8_t kFlagsFirstWord = 0x80;
constexpr std::uint8_t kFlagsNoCode = 0x90;

// A source piece is at most this long, as the original read lines into a
// buffer of 1024 characters: a longer line is listed as several lines.
constexpr int kSourceBufferSize = 1024;

std::string padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string hexText(std::uint32_t value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", width, value);
  return text;
}

std::string columnTitles() {
  return padded("Address", 9) + padded("Value", 9) + padded("Disassembly", 25) +
         padded("Source", 81) + "File";
}

std::string columnRule() {
  return std::string(7, '-') + "  " + std::string(7, '-') + "  " + std::string(23, '-') + "  " +
         std::string(79, '-') + "  " + std::string(5, '-');
}

// The next piece of a source file, without its line end ("\n" or "\r\n").
bool readSourcePiece(std::FILE* file, std::string& text) {
  char buffer[kSourceBufferSize];
  if (!std::fgets(buffer, sizeof buffer, file)) return false;
  text.assign(buffer, strnlen(buffer, sizeof buffer));
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
  }
  return true;
}

}  // namespace

bool Coff2Cod::createListFile(Coff& coff) {
  const FileName objectName(coff.cName);
  const std::string name = platform::joinPath(objectName.path(), objectName.baseName() + ".lst");
  cListName = name;
  cListFile.reset(std::fopen(name.c_str(), "w"));
  if (!cListFile) {
    Message::report(msgError, "Coff2Cod::createListFile()",
                    "Could not open list file '" + name + "' for writing.", false);
    return false;
  }
  cIndex = ListingIndex(coff);
  cFamily = procFamily();
  cBytesPerUnit = (procProgWordBits() + 7) / 8;
  cExtended = (coff.cFileHdr.f_flags & 0x4000) != 0 ? 1 : 0;

  writePageHeader(true);
  std::uint32_t index = 0;
  while (findNextFile(coff, index)) {
    cListOn = true;
    doNextFile(coff, index);
  }
  const bool closed = std::fclose(cListFile.release()) == 0;
  if (cWriteFailed || !closed) {
    Message::report(msgError, "Coff2Cod::createListFile()",
                    "Could not write list file '" + name + "'.", false);
    return false;
  }
  return true;
}

void Coff2Cod::writeText(const std::string& text) {
  if (!platform::writeAll(cListFile.get(), text.data(), text.size())) cWriteFailed = true;
}

void Coff2Cod::addLineInfo(std::size_t directory, const LineInfo& info) {
  if (cLineInfo.empty()) cLineInfo.emplace_back();
  VV_ASSERT(directory < cLineInfo.size());
  cLineInfo[directory].push_back(info);
}

// The record of a listed source line, left out where it would credit the
// line to another file, line or address: a file number past the record's
// one byte, a line number past its 16 bits, or a code word beyond every
// directory (the record keeps the low 16 bits of the address; the directory
// it stands in gives the rest).
void Coff2Cod::addSourceLineInfo(std::uint32_t directory, OpenSource& source, std::uint8_t flags,
                                 std::uint16_t address) {
  if (source.cFileNumber >= kMaxLineRecordSources) {
    cSourcesWithoutLines.insert(source.cFileNumber);
    return;
  }
  if (source.cLineNumber > kMaxLineRecordLine) {
    ++source.cLinesWithoutRecord;
    return;
  }
  if (directory != 0 && directory >= cLineInfo.size()) return;
  const auto line = static_cast<std::uint16_t>(source.cLineNumber);       // checked above
  const auto fileNumber = static_cast<std::uint8_t>(source.cFileNumber);  // checked above
  addLineInfo(directory, LineInfo(fileNumber, flags, line, address));
}

// A source listed more than once (included twice) lacks the records of the
// same lines each time: the most left out by one listing counts.
void Coff2Cod::closeSource(const OpenSource& source) {
  if (source.cLinesWithoutRecord == 0) return;
  const auto known = std::find_if(cLongSources.begin(), cLongSources.end(),
                                  [&](const LongSource& s) { return s.cName == source.cName; });
  if (known == cLongSources.end()) {
    cLongSources.push_back({source.cName, source.cLinesWithoutRecord});
    return;
  }
  known->cLinesWithoutRecord = std::max(known->cLinesWithoutRecord, source.cLinesWithoutRecord);
}

void Coff2Cod::reportLineRecordsLeftOut() const {
  if (!cSourcesWithoutLines.empty()) {
    const std::size_t count = cSourcesWithoutLines.size();
    std::ostringstream text;
    text << "Cod file '" << outputName() << "' has no line records for " << count
         << (count == 1 ? " source file" : " source files")
         << ": its line records can name only the first " << kMaxLineRecordSources
         << " source files. The listing shows all lines.";
    Message::report(msgWarning, "Coff2Cod::reportLineRecordsLeftOut()", text.str(), false);
  }
  for (const LongSource& source : cLongSources) {
    const std::uint64_t count = source.cLinesWithoutRecord;
    std::ostringstream text;
    text << "Cod file '" << outputName() << "' has no line records for " << count
         << (count == 1 ? " line" : " lines") << " of source file '" << source.cName
         << "': its line records can number only lines 1 to " << kMaxLineRecordLine
         << ". The listing shows all lines.";
    Message::report(msgWarning, "Coff2Cod::reportLineRecordsLeftOut()", text.str(), false);
  }
}

void Coff2Cod::writePageHeader(bool firstPage) {
  const LineInfo record(0, kFlagsHeader, 1, 0);
  if (firstPage) {
    if (!cHaveHeaderTime) {
      cHeaderTime = now();
      cHaveHeaderTime = true;
    }
  } else {
    writeText("\f\n");
  }
  addLineInfo(0, record);
  writeText(kestorBanner() + "\n");
  addLineInfo(0, record);
  writeText(copyrightLine() + "\n");
  addLineInfo(0, record);
  const char* generated = std::ctime(&cHeaderTime);
  writeText(std::string("Listing File Generated: ") + (generated ? generated : "\n") + "\n");
  addLineInfo(0, record);
  addLineInfo(0, record);
  writeText("\n");
  addLineInfo(0, record);
  writeText(columnTitles() + "\n");
  addLineInfo(0, record);
  writeText(columnRule() + "\n");
  addLineInfo(0, record);
}

void Coff2Cod::newLine() {
  ++cLineCount;
  if (cPageLength != 0 && cLineCount % cPageLength == 0) writePageHeader(false);
}

bool Coff2Cod::findNextFile(Coff& coff, std::uint32_t& index) {
  for (; index < cIndex.scanEnd(); ++index) {
    if (isListableFile(coff, index)) return true;
  }
  return false;
}

void Coff2Cod::skipToEof(Coff& /*coff*/, std::uint32_t& index) {
  for (; index < cIndex.scanEnd(); ++index) {
    if (cIndex.isEof(index)) {
      ++index;
      return;
    }
  }
}

void Coff2Cod::checkListing(Coff& /*coff*/, std::uint32_t start, std::uint32_t line) {
  if (const std::optional<bool> on = cIndex.directiveFor(start, line)) cListOn = *on;
}

bool Coff2Cod::hasInclude(Coff& coff, std::uint32_t start, std::uint32_t line) {
  const std::uint32_t at = cIndex.nextBoundary(start);
  if (at >= cIndex.scanEnd() || !cIndex.isFile(at)) return false;
  const CoffAuxFile* aux = fileAux(coff, at);
  if (!aux || (aux->x_flags & 1) != 0) return false;
  return aux->x_incline == line || (aux->x_incline == 0 && at == start);
}

// A ".file" entry of a source that has a file number (its aux entry is a
// file entry whose flag bit 0 is clear).
bool Coff2Cod::isListableFile(const Coff& /*coff*/, std::uint32_t index) const {
  return cIndex.isFile(index) && cFileNum.count(index) != 0;
}

// Only plain files are sources, and never the listing itself: a device or
// pipe (such as /dev/zero), or the listing growing while it is read, would
// never end.
bool Coff2Cod::isReadableSource(const std::string& name) const {
  std::error_code error;
  return platform::isRegularFile(name) && !std::filesystem::equivalent(name, cListName, error);
}

bool Coff2Cod::openNextFile(Coff& coff, std::uint32_t& index, std::vector<OpenSource>& open) {
  if (!findNextFile(coff, index)) return false;
  const CoffAuxFile* aux = fileAux(coff, index);
  if (!aux) return false;
  OpenSource source;
  source.cName = Coff::getName(*aux, coff.cStringTbl);
  source.cFileIndex = index;
  source.cFileNumber = cFileNum[index];
  if (isReadableSource(source.cName)) source.cFile.reset(std::fopen(source.cName.c_str(), "r"));
  if (!source.cFile) {
    ++index;
    Message::report(msgVerboseWarning, "Coff2Cod::doNextFile()",
                    "Could not open source file '" + source.cName +
                        "'.\nThis file will not be present in the list file.",
                    false);
    return false;
  }
  index += 2;
  open.push_back(std::move(source));
  return true;
}

// Lists the next listable source file and, where its lines include others,
// those files after the including line. The includes are kept on a stack of
// open files rather than by recursion, so that a deep include chain in a
// hostile object cannot exhaust the call stack.
bool Coff2Cod::doNextFile(Coff& coff, std::uint32_t& index) {
  std::vector<OpenSource> open;
  if (!openNextFile(coff, index, open)) return false;
  std::string text;
  while (!open.empty()) {
    OpenSource& source = open.back();
    if (!readSourcePiece(source.cFile.get(), text)) {
      closeSource(source);
      open.pop_back();
      skipToEof(coff, index);
      continue;
    }
    ++source.cLineNumber;
    // Directives and includes name their line in 32 bits: none names a later one.
    const std::optional<std::uint32_t> line = source.lineNumber32();
    if (line) checkListing(coff, index, *line);
    if (cListOn) listSourceLine(coff, source, text);
    if (line && hasInclude(coff, index, *line)) openNextFile(coff, index, open);
  }
  return true;
}

void Coff2Cod::listSourceLine(Coff& coff, OpenSource& source, const std::string& text) {
  const std::list<LineRef>* refs = nullptr;
  const auto file = cLine.find(source.cFileIndex);
  const std::optional<std::uint32_t> number = source.lineNumber32();
  if (file != cLine.end() && number) {
    const auto line = file->second.find(*number);
    if (line != file->second.end()) refs = &line->second;
  }
  if (!refs || refs->empty()) {
    addSourceLineInfo(0, source, kFlagsNoCode, 0);
    writeListLine("", "", "", text, source.cName);
    newLine();
    return;
  }
  bool first = true;
  for (const LineRef& ref : *refs) {
    listCodeWord(coff, source, ref, first, text);
    first = false;
  }
}

void Coff2Cod::listCodeWord(Coff& coff, OpenSource& source, const LineRef& ref, bool first,
                            const std::string& text) {
  const std::uint32_t address = ref.cLine.l_paddr;
  const CodeWord code = codeWordOf(coff, ref);
  // The low 16 bits of the address: the record's directory gives the rest.
  addSourceLineInfo(address / (65536 / cBytesPerUnit), source, first ? kFlagsFirstWord : 0,
                    static_cast<std::uint16_t>(address));
  const std::string disassembled = disassembly(code, address, source);
  writeListLine(hexText(address, 6), code.cInside ? hexText(code.cWord, 4) : "", disassembled,
                first ? text : "", first ? source.cName : "");
  newLine();
}

// The word at the entry's address, read only where the section's bytes hold
// it; the following word only where they hold that one as well.
Coff2Cod::CodeWord Coff2Cod::codeWordOf(Coff& coff, const LineRef& ref) const {
  CodeWord code;
  const auto hdr = coff.cScnHdr.find(ref.cSection);
  const auto data = coff.cRawData.find(ref.cSection);
  if (hdr == coff.cScnHdr.end() || data == coff.cRawData.end()) return code;
  const std::int64_t offset =
      (std::int64_t{ref.cLine.l_paddr} - std::int64_t{hdr->second.s_paddr}) * cBytesPerUnit;
  const std::int64_t size = data->second.size();
  if (offset < 0 || offset + 2 > size) return code;
  const std::uint8_t* bytes = data->second.data() + offset;
  code.cInside = true;
  code.cWord = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
  if (offset + 4 <= size) code.cNextWord = static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8);
  return code;
}

// The instruction text of a word; empty on the second word of a two-word
// instruction and where the word lies outside its section's bytes.
std::string Coff2Cod::disassembly(const CodeWord& code, std::uint32_t address, OpenSource& source) {
  if (source.cWordsToSkip != 0) --source.cWordsToSkip;
  if (source.cWordsToSkip != 0 || !code.cInside) return "";
  if (!instIsLegal(code.cWord, cFamily, cExtended)) return "??? Illegal Opcode";
  return instDisassemble(address, code.cWord, code.cNextWord, &source.cWordsToSkip, cFamily,
                         cExtended);
}

void Coff2Cod::writeListLine(const std::string& address, const std::string& value,
                             const std::string& disassembly, const std::string& source,
                             const std::string& file) {
  writeText(padded(address, 6) + "   " + padded(value, 6) + "   " + padded(disassembly, 24) + " " +
            padded(source, 80) + " " + file + "\n");
}

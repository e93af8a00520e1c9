/*
 * Checks a COD file byte by byte against an ExpectedCod and returns a text for each difference.
 * checkCod builds a Checker that holds the file and the expectation by reference. run validates
 * the directory blocks first and stops there on any problem, then walks the tables in file order.
 * cNext tracks the block number where the next table must start, so each check verifies a table's
 * first and last block pointers and then advances past its blocks. At the end the block count must
 * equal the file's.
 */
#include "CodChecker.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace kestor_test {
namespace {

constexpr std::size_t kBlock = 512;

// Offsets of the directory fields.
enum : std::size_t {
  // Byte offsets within a 512-byte directory block. Two-byte fields are little-endian. A text
  // field is a length byte followed by its room, e.g. the length of Source at 256 and 63 bytes of
  // room from 257.
  oIndex = 0, oSourceLen = 256, oSource = 257, oDateLen = 320, oDate = 321, oTime = 328,
  oVersionLen = 330, oVersion = 331, oCompilerLen = 350, oCompiler = 351, oNoticeLen = 362,
  oNotice = 363, oSymTab = 426, oSymEnd = 428, oNamTab = 430, oNamEnd = 432, oLineTab = 434,
  oLineEnd = 436, oAddrSize = 438, oHighAddr = 439, oNextDir = 441, oMemMapOfs = 443,
  oMemMapEnd = 445, oLocalVars = 447, oLocalEnd = 449, oCodType = 451, oProcessorLen = 453,
  oProcessor = 454, oLSymTab = 462, oLSymEnd = 464, oMessTab = 466, oMessEnd = 468,
  oIsExtended = 470, oSpare = 471
};

class Checker {
 public:
  Checker(const std::string& file, const ExpectedCod& expected) : cFile(file), cExpected(expected) {}

  std::vector<std::string> run() {
    // An empty file or a partial last block stops the check at once, since every later step
    // indexes whole blocks.
    if (cFile.size() % kBlock != 0 || cFile.empty()) {
      problem("file size " + std::to_string(cFile.size()) + " is no multiple of 512");
      return cProblems;
    }
    checkDirectories();
    // Directory problems end the run, because every later pointer check reads fields from those
    // blocks.
    if (!cProblems.empty()) return cProblems;
    // Directories occupy blocks 0 to directories-1, so the first table block follows them; with
    // two directories it is block 2.
    cNext = cExpected.directories;
    checkCode();
    checkSymbols();
    checkSourceNames();
    for (std::size_t d = 0; d < cExpected.directories; ++d) {
      checkFixedTable("line table of directory " + std::to_string(d), d, oLineTab, oLineEnd, 85,
                      lineRecords(d));
    }
    // The local vars and debug message tables are expected empty, so both of their pointers must
    // be 0 and they take no blocks.
    expectPointers(0, oLocalVars, oLocalEnd, 0, 0, "local vars");
    for (std::size_t d = 0; d < cExpected.directories; ++d) {
      checkFixedTable("memory map of directory " + std::to_string(d), d, oMemMapOfs, oMemMapEnd,
                      128, mapRecords(d));
    }
    checkLongSymbols();
    expectPointers(0, oMessTab, oMessEnd, 0, 0, "debug messages");
    // Blocks beyond cNext, or fewer than it, mean the tables and the file size disagree.
    if (cNext * kBlock != cFile.size()) {
      problem("file has " + std::to_string(cFile.size() / kBlock) + " blocks, tables fill " +
              std::to_string(cNext));
    }
    return cProblems;
  }

 private:
  void problem(const std::string& text) { cProblems.push_back(text); }

  std::uint8_t byteAt(std::size_t offset) const { return static_cast<std::uint8_t>(cFile[offset]); }
  std::uint16_t u16At(std::size_t offset) const {
    // Little-endian: bytes 0x34 then 0x12 give 0x1234.
    return static_cast<std::uint16_t>(byteAt(offset) | byteAt(offset + 1) << 8);
  }
  std::size_t dir(std::size_t d) const { return d * kBlock; }
  std::uint16_t field16(std::size_t d, std::size_t offset) const { return u16At(dir(d) + offset); }
  // A length-byte text: exactly `length` characters, then zero bytes to the field's end.
  std::string text(std::size_t d, std::size_t lengthOffset, std::size_t size, const std::string& what) {
    // A length larger than the room is reported and yields an empty text, so expectText also
    // reports a mismatch unless an empty value was expected.
    const std::size_t length = byteAt(dir(d) + lengthOffset);
    if (length > size) {
      problem(what + " length byte " + std::to_string(length) + " beyond its field");
      return {};
    }
    for (std::size_t i = length; i < size; ++i) {
      // Each non-zero byte adds its own problem, so one dirty field can add several.
      if (byteAt(dir(d) + lengthOffset + 1 + i) != 0) problem(what + " not zero-filled");
    }
    return cFile.substr(dir(d) + lengthOffset + 1, length);
  }

  void expect16(std::size_t d, std::size_t offset, std::uint16_t value, const std::string& what) {
    if (field16(d, offset) != value) {
      problem("directory " + std::to_string(d) + " " + what + " is " +
              std::to_string(field16(d, offset)) + ", expected " + std::to_string(value));
    }
  }
  void expectText(std::size_t d, std::size_t lengthOffset, std::size_t size, const std::string& value,
                  const std::string& what) {
    const std::string got = text(d, lengthOffset, size, what);
    if (got != value) problem("directory " + std::to_string(d) + " " + what + " is '" + got + "'");
  }
  void expectPointers(std::size_t d, std::size_t first, std::size_t last, std::uint16_t a,
                      std::uint16_t b, const std::string& what) {
    expect16(d, first, a, what + " first block");
    expect16(d, last, b, what + " last block");
  }

  void checkDirectories() {
    const std::size_t count = cExpected.directories;
    if (cFile.size() < count * kBlock) {
      problem("fewer blocks than directories");
      return;
    }
    for (std::size_t d = 0; d < count; ++d) {
      // NextDir chains the directories and the last one holds 0: with three directories the values
      // are 1, 2, 0. HighAddr must equal the directory's index.
      expect16(d, oNextDir, d + 1 < count ? static_cast<std::uint16_t>(d + 1) : 0, "NextDir");
      expect16(d, oHighAddr, static_cast<std::uint16_t>(d), "HighAddr");
      expect16(d, oCodType, 1, "CodType");
      if (byteAt(dir(d) + oAddrSize) != 0) problem("AddrSize not 0");
      expectText(d, oCompilerLen, 11, "", "Compiler");
      // Bytes from Spare (471) to the block's end, 41 in all, must be zero.
      for (std::size_t i = oSpare; i < kBlock; ++i) {
        if (byteAt(dir(d) + i) != 0) problem("Spare byte not 0");
      }
      // Only directory 0 carries Source, Version, Processor and IsExtended. Later directories must
      // have these empty and every pointer that belongs to the first directory set to zero.
      const bool first = d == 0;
      expectText(d, oSourceLen, 63, first ? cExpected.source : "", "Source");
      expectText(d, oVersionLen, 19, first ? "KESTOR 4.42" : "", "Version");
      // Processor has eight bytes of room, so the expected part name is cut to eight characters
      // before comparing.
      expectText(d, oProcessorLen, 8, first ? cExpected.processor.substr(0, 8) : "", "Processor");
      if (byteAt(dir(d) + oIsExtended) != (first && cExpected.extended ? 1 : 0)) problem("IsExtended");
      if (!first) {
        expectText(d, oNoticeLen, 63, "", "Notice");
        expectText(d, oDateLen, 7, "", "Date");
        expect16(d, oTime, 0, "Time");
        for (std::size_t offset : {oSymTab, oSymEnd, oNamTab, oNamEnd, oLocalVars, oLocalEnd,
                                   oLSymTab, oLSymEnd, oMessTab, oMessEnd}) {
          expect16(d, offset, 0, "first-directory pointer");
        }
      }
    }
    // Notice must be present in directory 0, though its text is not compared.
    if (text(0, oNoticeLen, 63, "Notice").empty()) problem("Notice empty");
    checkDateAndTime();
  }

  void checkDateAndTime() {
    const std::string date = text(0, oDateLen, 7, "Date");
    const int time = field16(0, oTime);
    // Exact date and time are compared only when the expectation gives them; the form checks below
    // always apply.
    if (cExpected.date && date != *cExpected.date) problem("Date is '" + date + "'");
    if (cExpected.time && time != *cExpected.time) problem("Time is " + std::to_string(time));
    // Date must be two digits, an uppercase letter, a lowercase letter, a character left
    // unchecked, then two digits.
    const bool form = date.size() == 7 && std::isdigit(static_cast<unsigned char>(date[0])) &&
                      std::isdigit(static_cast<unsigned char>(date[1])) &&
                      std::isupper(static_cast<unsigned char>(date[2])) &&
                      std::islower(static_cast<unsigned char>(date[3])) &&
                      std::isdigit(static_cast<unsigned char>(date[5])) &&
                      std::isdigit(static_cast<unsigned char>(date[6]));
    if (!form) problem("Date '" + date + "' is not of the form 05Mar26");
    // Time is HHMM as a number: 2213 passes as 22 and 13, 2460 fails on its minutes and 2400 on
    // its hours.
    if (time / 100 > 23 || time % 100 > 59) problem("Time " + std::to_string(time) + " is no HHMM");
  }

  // Code blocks: in each directory's Index in ascending position, numbered on
  // from the directories, each holding the expected bytes and zero elsewhere.
  void checkCode() {
    // The keys are block numbers of the expected code, address / 512. Key d*128+k names Index
    // entry k of directory d, since each directory indexes 128 blocks; address 70000 gives key
    // 136, which is directory 1, entry 8.
    std::map<std::uint64_t, std::vector<std::size_t>> present;  // (dir, k) -> nothing; keyed dir*128+k
    for (const auto& [address, byte] : cExpected.code) present[address / kBlock];
    for (std::size_t d = 0; d < cExpected.directories; ++d) {
      for (std::size_t k = 0; k < 128; ++k) {
        // Index entry k is a 16-bit block number at byte 2k of the directory.
        const std::uint16_t number = field16(d, oIndex + 2 * k);
        const std::uint64_t key = d * 128 + k;
        if (!present.count(key)) {
          if (number != 0) problem("Index[" + std::to_string(k) + "] of directory " + std::to_string(d) + " set");
          continue;
        }
        // Present blocks must be numbered consecutively from cNext, in directory order and then
        // Index order; an absent block must have Index 0.
        if (number != cNext) {
          problem("code block " + std::to_string(key) + " is block " + std::to_string(number) +
                  ", expected " + std::to_string(cNext));
        }
        // A block past the end stops the code check, since no later block could be read either.
        if ((cNext + 1) * kBlock > cFile.size()) {
          problem("code block past the end");
          return;
        }
        for (std::size_t i = 0; i < kBlock; ++i) {
          const auto found = cExpected.code.find(key * kBlock + i);
          // Bytes of a present block that the expectation does not name must be zero; only the
          // first differing byte of each block is reported.
          const std::uint8_t want = found == cExpected.code.end() ? 0 : found->second;
          if (byteAt(cNext * kBlock + i) != want) {
            problem("code byte at " + std::to_string(key * kBlock + i) + " differs");
            break;
          }
        }
        ++cNext;
      }
    }
  }

  // A table of fixed-size records: `perBlock` records a block from the
  // block's start, the rest of each block zero, pointers naming its blocks.
  void checkFixedTable(const std::string& what, std::size_t d, std::size_t firstField,
                       std::size_t lastField, std::size_t perBlock,
                       const std::vector<std::string>& records) {
    // Blocks needed, rounded up: 86 line records at 85 per block give 2, and 0 records give 0
    // blocks and zero pointers.
    const std::size_t blocks = (records.size() + perBlock - 1) / perBlock;
    if (blocks == 0) {
      expectPointers(d, firstField, lastField, 0, 0, what);
      return;
    }
    expectPointers(d, firstField, lastField, static_cast<std::uint16_t>(cNext),
                   static_cast<std::uint16_t>(cNext + blocks - 1), what);
    if ((cNext + blocks) * kBlock > cFile.size()) {
      problem(what + " past the end of the file");
      return;
    }
    for (std::size_t b = 0; b < blocks; ++b) {
      std::string want;
      for (std::size_t r = b * perBlock; r < std::min(records.size(), (b + 1) * perBlock); ++r) want += records[r];
      // The unused tail of each block must be zero, e.g. the last 2 bytes of a block holding 85
      // six-byte line records.
      want.resize(kBlock, '\0');
      if (cFile.compare((cNext + b) * kBlock, kBlock, want) != 0) {
        problem(what + ": block " + std::to_string(b) + " differs");
      }
    }
    cNext += blocks;
  }

  // Two bytes, low byte first.
  static std::string le16(std::uint16_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  }

  std::vector<std::string> lineRecords(std::size_t d) const {
    std::vector<std::string> records;
    if (d >= cExpected.lines.size()) return records;
    for (const CodLine& l : cExpected.lines[d]) {
      // A line record is six bytes: file number, flags, then line and address little-endian.
      records.push_back(std::string{static_cast<char>(l.fileNum), static_cast<char>(l.flags)} +
                        le16(l.line) + le16(l.address));
    }
    return records;
  }

  std::vector<std::string> mapRecords(std::size_t d) const {
    std::vector<std::string> records;
    if (d >= cExpected.maps.size()) return records;
    // A memory map record is four bytes, start then last, so 128 of them fill a block.
    for (const CodRange& r : cExpected.maps[d]) records.push_back(le16(r.start) + le16(r.last));
    return records;
  }

  void checkSymbols() {
    std::vector<std::string> records;
    for (const CodSymbol& s : cExpected.symbols) {
      // A short symbol record is 16 bytes: the length byte, the name cut to 12 and zero-padded,
      // the type byte and the low 16 bits of value little-endian. 32 records fill a block.
      const std::string name = s.name.substr(0, 12);
      std::string record(1, static_cast<char>(name.size()));
      record += name + std::string(12 - name.size(), '\0');
      record += static_cast<char>(s.type);
      record += le16(static_cast<std::uint16_t>(s.value));
      records.push_back(record);
    }
    checkFixedTable("short symbols", 0, oSymTab, oSymEnd, 32, records);
  }

  void checkSourceNames() {
    std::vector<std::string> records;
    for (const std::string& name : cExpected.sourceNames) {
      // Each source name takes a 301-byte record, one per block. The length byte is capped at 255
      // and the record is zero-padded or cut to 301 bytes.
      std::string record(1, static_cast<char>(std::min<std::size_t>(name.size(), 255)));
      record += name;
      record.resize(301, '\0');
      records.push_back(record);
    }
    checkFixedTable("source names", 0, oNamTab, oNamEnd, 1, records);
  }

  // Long symbols are packed greedily: a record goes into the current block
  // when it fits in what is left of it, else it starts the next block.
  void checkLongSymbols() {
    std::vector<std::string> blocks;
    std::string current;
    for (const CodSymbol& s : cExpected.symbols) {
      // A long symbol record is 7 + name length bytes: the length byte, the name cut to 255, the
      // type little-endian, then the value with its most significant byte first.
      const std::string name = s.name.substr(0, 255);
      std::string record(1, static_cast<char>(name.size()));
      record += name;
      record += le16(s.type);
      for (int shift = 24; shift >= 0; shift -= 8) record += static_cast<char>((s.value >> shift) & 0xFF);
      // A 262-byte record followed by a 250-byte one fills exactly 512 bytes and stays in one
      // block; a 251-byte second record starts the next block.
      if (!current.empty() && current.size() + record.size() > kBlock) {
        blocks.push_back(current);
        current.clear();
      }
      current += record;
    }
    if (!current.empty()) blocks.push_back(current);
    if (blocks.empty()) {
      expectPointers(0, oLSymTab, oLSymEnd, 0, 0, "long symbols");
      return;
    }
    expectPointers(0, oLSymTab, oLSymEnd, static_cast<std::uint16_t>(cNext),
                   static_cast<std::uint16_t>(cNext + blocks.size() - 1), "long symbols");
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      blocks[b].resize(kBlock, '\0');
      // The bounds test comes first, so a short file is reported instead of being compared past
      // its end.
      if ((cNext + b + 1) * kBlock > cFile.size() ||
          cFile.compare((cNext + b) * kBlock, kBlock, blocks[b]) != 0) {
        problem("long symbols: block " + std::to_string(b) + " differs");
      }
    }
    cNext += blocks.size();
  }

  // Held by reference, so the file and the expectation must outlive the Checker, as they do within
  // checkCod.
  const std::string& cFile;
  const ExpectedCod& cExpected;
  std::vector<std::string> cProblems;
  // Block number where the next table must start; each check advances it by the blocks it
  // verified.
  std::size_t cNext = 0;
};

}  // namespace

std::vector<std::string> checkCod(const std::string& file, const ExpectedCod& expected) {
  return Checker(file, expected).run();
}

std::vector<CodLine> headerLines() { return std::vector<CodLine>(8, CodLine{0, 2, 1, 0}); }

ExpectedCod xt1110Cod(const std::vector<std::uint8_t>& code, const std::vector<std::string>& sources) {
  ExpectedCod expected;
  expected.source = "app.cod";
  expected.processor = "XT1110";
  // Code byte i stands at address i, so the code fills blocks upward from block 0.
  for (std::size_t at = 0; at < code.size(); ++at) expected.code[at] = code[at];
  expected.sourceNames = sources;
  // A single memory-map range of directory 0 from 0 to the last code byte; code must hold at least
  // one byte for this range.
  expected.maps = {{{0, static_cast<std::uint16_t>(code.size() - 1)}}};
  return expected;
}

ExpectedCod oneWordCod(const std::vector<CodLine>& lines) {
  // The bytes 0x12 and 0x30 form the one word. In directory 0 the page header's line records come
  // first, then the caller's.
  ExpectedCod expected = xt1110Cod({0x12, 0x30}, {"main.asm"});
  std::vector<CodLine> all = headerLines();
  all.insert(all.end(), lines.begin(), lines.end());
  expected.lines = {all};
  return expected;
}

}  // namespace kestor_test

// The Intel-hex writer of Hex: data records of at most 16 bytes that never
// cross a 16-byte (INHX8S: 16-word) boundary, extended linear address
// records for INHX32, and one end record per file.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "FileHandle.h"
#include "Hex.h"
#include "Message.h"
#include "Platform.h"
#include "StringUtil.h"

namespace {

constexpr std::uint32_t kRecordBytes = 16;
// The longest record: ':', count, address and type (8 digits), the data,
// the checksum and the line end.
constexpr std::size_t kRecordTextSize = 1 + 8 + 2 * kRecordBytes + 2 + 1;
// Data records are formatted into a block of text this large, which goes to
// the file whole.
constexpr std::size_t kBlockSize = 64 * 1024;

// The two upper-case hexadecimal digits of every byte value.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::array<char, 2>, 256> pairs{};
  for (std::size_t value = 0; value < pairs.size(); ++value) pairs[value] = {kDigits[value >> 4], kDigits[value & 0x0F]};
  return pairs;
}();

// Two digits of the value at `out`; the place after them.
char* putHexByte(char* out, std::uint8_t value) {
  std::memcpy(out, kHexPairs[value].data(), 2);
  return out + 2;
}

enum RecordType : std::uint8_t { kDataRecord = 0, kEndOfFileRecord = 1, kLinearAddressRecord = 4 };

// Formats one record of `count` bytes taken `stride` bytes apart, at the low
// 16 bits of the address, into at most kRecordTextSize characters at `out`;
// the checksum makes the record's bytes sum to 0 modulo 256. Returns the
// place after the record's line end.
char* formatRecord(char* out, RecordType type, std::uint32_t address, const std::uint8_t* bytes,
                   std::uint32_t count, std::uint32_t stride) {
  VV_ASSERT(count <= kRecordBytes);
  const std::uint8_t high = static_cast<std::uint8_t>(address >> 8);
  const std::uint8_t low = static_cast<std::uint8_t>(address);
  std::uint8_t sum = static_cast<std::uint8_t>(count + high + low + type);
  *out++ = ':';
  out = putHexByte(out, static_cast<std::uint8_t>(count));
  out = putHexByte(out, high);
  out = putHexByte(out, low);
  out = putHexByte(out, type);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t value = bytes[i * stride];
    sum = static_cast<std::uint8_t>(sum + value);
    out = putHexByte(out, value);
  }
  out = putHexByte(out, static_cast<std::uint8_t>(-sum));
  *out++ = '\n';
  return out;
}

void writeRecord(std::FILE* file, RecordType type, std::uint32_t address,
                 const std::uint8_t* bytes, std::uint32_t count, std::uint32_t stride) {
  char text[kRecordTextSize];
  const char* end = formatRecord(text, type, address, bytes, count, stride);
  std::fwrite(text, 1, static_cast<std::size_t>(end - text), file);
}

// The data records of one file, gathered into a block of text that goes to
// the file when it is full and when flushed. Whoever writes to the file
// directly flushes the block first, so that the records keep their order.
class RecordBlock {
 public:
  explicit RecordBlock(std::FILE* file) : cFile(file), cText(std::make_unique_for_overwrite<char[]>(kBlockSize)) {}

  void writeDataRecord(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count,
                       std::uint32_t stride) {
    if (kBlockSize - cUsed < kRecordTextSize) flush();
    char* start = cText.get() + cUsed;
    cUsed += static_cast<std::size_t>(formatRecord(start, kDataRecord, address, bytes, count, stride) - start);
  }

  void flush() {
    std::fwrite(cText.get(), 1, cUsed, cFile);
    cUsed = 0;
  }

 private:
  std::FILE* cFile;
  std::unique_ptr<char[]> cText;
  std::size_t cUsed = 0;
};

void writeEndRecord(std::FILE* file) { writeRecord(file, kEndOfFileRecord, 0, nullptr, 0, 1); }

void writeLinearAddressRecord(std::FILE* file, std::uint32_t upper) {
  const std::uint8_t bytes[] = {static_cast<std::uint8_t>(upper >> 8),
                                static_cast<std::uint8_t>(upper)};
  writeRecord(file, kLinearAddressRecord, 0, bytes, 2, 1);
}

// Whether doLinearAddressRecord has anything to do for a record at the
// address: write an extended address record or stop the run. Only when the
// address's upper 16 bits differ from the remembered ones, or for the first
// record; every other call of it does nothing.
bool mayNeedLinearAddressRecord(std::uint32_t address, std::uint32_t remembered, bool first) {
  return first || (address >> 16) != (remembered >> 16);
}

// One hex file, open for writing.
class HexFile {
 public:
  explicit HexFile(const std::string& name) : cName(name), cFile(std::fopen(name.c_str(), "w")) {
    if (!cFile) {
      Message::report(msgError, "Hex::write()", "Could not open hex file '" + name + "' for writing.",
                      false);
    }
  }

  explicit operator bool() const { return cFile != nullptr; }
  std::FILE* get() const { return cFile.get(); }

  // Closes the file; a byte that could not be stored makes the write fail.
  bool close() {
    const bool failed = std::ferror(cFile.get()) != 0;
    if (std::fclose(cFile.release()) == 0 && !failed) return true;
    Message::report(msgError, "Hex::write()", "Could not write hex file '" + cName + "'.", false);
    return false;
  }

 private:
  std::string cName;
  FileHandle cFile;
};

}  // namespace

bool Hex::write(int format) {
  switch (format) {
    case INHX8M:
    case INHX32:
      return writeOneFile(format);
    case INHX8S:
      return writeSplitFiles();
    default:
      return false;
  }
}

void Hex::doLinearAddressRecord(std::FILE* file, std::uint32_t address, int format, bool first) {
  if (first) cLinearAddress = address;
  const std::uint32_t upper = address >> 16;
  if (format < INHX32 && upper != 0) {
    Message::report(msgError, "Hex::doLinearAddressRecord()",
                    "Selected hex format does not support byte addresses above 64kb; use INHX32 "
                    "format!",
                    true);
  }
  if (format != INHX32 || (!first && upper == cLinearAddress >> 16)) return;
  cLinearAddress = address;
  writeLinearAddressRecord(file, upper);
}

bool Hex::writeOneFile(int format) {
  HexFile file(cFileBaseName + ".hex");
  if (!file) return false;
  sortRanges();
  RecordBlock block(file.get());
  bool first = true;
  for (const HexRange& range : cRanges) {
    const std::uint32_t size = range.cData.size();
    std::uint32_t address = range.cStart;
    for (std::uint32_t offset = 0; offset < size;) {
      if (mayNeedLinearAddressRecord(address, cLinearAddress, first)) {
        block.flush();
        doLinearAddressRecord(file.get(), address, format, first);
      }
      first = false;
      const std::uint32_t count = std::min(kRecordBytes - address % kRecordBytes, size - offset);
      block.writeDataRecord(address, range.cData.data() + offset, count, 1);
      offset += count;
      address += count;
    }
  }
  block.flush();
  writeEndRecord(file.get());
  return file.close();
}

bool Hex::writeSplitFiles() {
  // Each record pairs the two bytes of a program word; a run that does not
  // hold whole words cannot be split.
  for (const HexRange& range : cRanges) {
    if (range.cStart % 2 != 0 || range.cData.size() % 2 != 0) {
      Message::report(msgError, "Hex::write()",
                      "Range at byte address " + toHexString(range.cStart, 4) +
                          " does not hold whole program words; it cannot be split into INHX8S "
                          "files.",
                      false);
      return false;
    }
  }
  HexFile low(cFileBaseName + ".hxl");
  if (!low) return false;
  HexFile high(cFileBaseName + ".hxh");
  if (!high) return false;
  sortRanges();
  RecordBlock lowBlock(low.get());
  RecordBlock highBlock(high.get());
  bool first = true;
  for (const HexRange& range : cRanges) {
    const std::uint32_t size = range.cData.size();
    const std::uint8_t* bytes = range.cData.data();
    std::uint32_t word = range.cStart / 2;
    for (std::uint32_t offset = 0; offset < size;) {
      if (mayNeedLinearAddressRecord(word, cLinearAddress, first)) {
        lowBlock.flush();
        highBlock.flush();
        doLinearAddressRecord(low.get(), word, INHX8S, first);
        doLinearAddressRecord(high.get(), word, INHX8S, first);
      }
      first = false;
      const std::uint32_t count = std::min(kRecordBytes - word % kRecordBytes, (size - offset) / 2);
      lowBlock.writeDataRecord(word, bytes + offset, count, 2);
      highBlock.writeDataRecord(word, bytes + offset + 1, count, 2);
      word += count;
      offset += 2 * count;
    }
  }
  lowBlock.flush();
  highBlock.flush();
  writeEndRecord(low.get());
  writeEndRecord(high.get());
  const bool lowWritten = low.close();
  const bool highWritten = high.close();
  return lowWritten && highWritten;
}

// The Intel-hex writer of Hex: data records of at most 16 bytes that never
// cross a 16-byte (INHX8S: 16-word) boundary, extended linear address
// records for INHX32, and one end record per file.
#include <algorithm>

#include "FileHandle.h"
#include "Hex.h"
#include "Message.h"
#include "StringUtil.h"

namespace {

constexpr std::uint32_t kRecordBytes = 16;

void putHexByte(std::string& line, std::uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  line += kDigits[value >> 4];
  line += kDigits[value & 0x0F];
}

enum RecordType : std::uint8_t { kDataRecord = 0, kEndOfFileRecord = 1, kLinearAddressRecord = 4 };

// One record of `count` bytes taken `stride` bytes apart, at the low 16 bits
// of the address; the checksum makes the record's bytes sum to 0 modulo 256.
void writeRecord(std::FILE* file, RecordType type, std::uint32_t address,
                 const std::uint8_t* bytes, std::uint32_t count, std::uint32_t stride) {
  const std::uint8_t high = static_cast<std::uint8_t>(address >> 8);
  const std::uint8_t low = static_cast<std::uint8_t>(address);
  std::uint8_t sum = static_cast<std::uint8_t>(count + high + low + type);
  std::string line = ":";
  putHexByte(line, static_cast<std::uint8_t>(count));
  putHexByte(line, high);
  putHexByte(line, low);
  putHexByte(line, type);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t value = bytes[i * stride];
    sum = static_cast<std::uint8_t>(sum + value);
    putHexByte(line, value);
  }
  putHexByte(line, static_cast<std::uint8_t>(-sum));
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), file);
}

void writeDataRecord(std::FILE* file, std::uint32_t address, const std::uint8_t* bytes,
                     std::uint32_t count, std::uint32_t stride) {
  writeRecord(file, kDataRecord, address, bytes, count, stride);
}

void writeEndRecord(std::FILE* file) { writeRecord(file, kEndOfFileRecord, 0, nullptr, 0, 1); }

void writeLinearAddressRecord(std::FILE* file, std::uint32_t upper) {
  const std::uint8_t bytes[] = {static_cast<std::uint8_t>(upper >> 8),
                                static_cast<std::uint8_t>(upper)};
  writeRecord(file, kLinearAddressRecord, 0, bytes, 2, 1);
}

FileHandle openHexFile(const std::string& name) {
  FileHandle file(std::fopen(name.c_str(), "w"));
  if (!file) {
    Message::report(msgError, "Hex::write()", "Could not open hex file '" + name + "' for writing.",
                    false);
  }
  return file;
}

// Closes the file; a byte that could not be stored makes the write fail.
bool closeHexFile(FileHandle& file, const std::string& name) {
  const bool failed = std::ferror(file.get()) != 0;
  if (std::fclose(file.release()) == 0 && !failed) return true;
  Message::report(msgError, "Hex::write()", "Could not write hex file '" + name + "'.", false);
  return false;
}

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
  const std::string name = cFileBaseName + ".hex";
  FileHandle file = openHexFile(name);
  if (!file) return false;
  sortRanges();
  bool first = true;
  for (const HexRange& range : cRanges) {
    const std::uint32_t size = range.cData.size();
    std::uint32_t address = range.cStart;
    for (std::uint32_t offset = 0; offset < size;) {
      doLinearAddressRecord(file.get(), address, format, first);
      first = false;
      const std::uint32_t count = std::min(kRecordBytes - address % kRecordBytes, size - offset);
      writeDataRecord(file.get(), address, range.cData.data() + offset, count, 1);
      offset += count;
      address += count;
    }
  }
  writeEndRecord(file.get());
  return closeHexFile(file, name);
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
  const std::string lowName = cFileBaseName + ".hxl";
  const std::string highName = cFileBaseName + ".hxh";
  FileHandle low = openHexFile(lowName);
  if (!low) return false;
  FileHandle high = openHexFile(highName);
  if (!high) return false;
  sortRanges();
  bool first = true;
  for (const HexRange& range : cRanges) {
    const std::uint32_t size = range.cData.size();
    const std::uint8_t* bytes = range.cData.data();
    std::uint32_t word = range.cStart / 2;
    for (std::uint32_t offset = 0; offset < size;) {
      doLinearAddressRecord(low.get(), word, INHX8S, first);
      doLinearAddressRecord(high.get(), word, INHX8S, first);
      first = false;
      const std::uint32_t count = std::min(kRecordBytes - word % kRecordBytes, (size - offset) / 2);
      writeDataRecord(low.get(), word, bytes + offset, count, 2);
      writeDataRecord(high.get(), word, bytes + offset + 1, count, 2);
      word += count;
      offset += 2 * count;
    }
  }
  writeEndRecord(low.get());
  writeEndRecord(high.get());
  const bool lowWritten = closeHexFile(low, lowName);
  const bool highWritten = closeHexFile(high, highName);
  return lowWritten && highWritten;
}

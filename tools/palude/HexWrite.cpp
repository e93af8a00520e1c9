// The Intel-hex writer of Hex: data records of at most 16 bytes that never
// cross a 16-byte (INHX8S: 16-word) boundary, extended linear address
// records for INHX32, and one end record per file.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The 32 digits of 16 bytes at `out`; returns the bytes' sum modulo 256.
std::uint8_t putHexBytes16(char* out, const std::uint8_t* bytes) {
#if defined(__SSE2__)
  // Each byte's two digits side by side, high digit first: the digits of the
  // first eight bytes, then those of the last eight.
  const __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(value, 4), nibble);
  const __m128i low = _mm_and_si128(value, nibble);
  const auto digits = [](__m128i nibbles) {
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9)), _mm_set1_epi8('A' - '0' - 10));
    return _mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), letters);
  };
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), digits(_mm_unpacklo_epi8(high, low)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), digits(_mm_unpackhi_epi8(high, low)));
  const __m128i sums = _mm_sad_epu8(value, _mm_setzero_si128());
  return static_cast<std::uint8_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
#else
  std::uint8_t sum = 0;
  for (std::uint32_t i = 0; i < 16; ++i) {
    sum = static_cast<std::uint8_t>(sum + bytes[i]);
    out = putHexByte(out, bytes[i]);
  }
  return sum;
#endif
}

// The even bytes of the `count` words at `bytes` to `low`, the odd ones to
// `high`.
void splitWords(const std::uint8_t* bytes, std::uint32_t count, std::uint8_t* low, std::uint8_t* high) {
#if defined(__SSE2__)
  if (count == 16) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16));
    const __m128i even = _mm_set1_epi16(0x00FF);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(low),
                     _mm_packus_epi16(_mm_and_si128(first, even), _mm_and_si128(second, even)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(high),
                     _mm_packus_epi16(_mm_srli_epi16(first, 8), _mm_srli_epi16(second, 8)));
    return;
  }
#endif
  for (std::uint32_t i = 0; i < count; ++i) {
    low[i] = bytes[2 * i];
    high[i] = bytes[2 * i + 1];
  }
}

enum RecordType : std::uint8_t { kDataRecord = 0, kEndOfFileRecord = 1, kLinearAddressRecord = 4 };

// Formats one record of `count` bytes, at the low 16 bits of the address,
// into at most kRecordTextSize characters at `out`; the checksum makes the
// record's bytes sum to 0 modulo 256. Returns the place after the record's
// line end.
char* formatRecord(char* out, RecordType type, std::uint32_t address, const std::uint8_t* bytes,
                   std::uint32_t count) {
  VV_ASSERT(count <= kRecordBytes);
  const std::uint8_t high = static_cast<std::uint8_t>(address >> 8);
  const std::uint8_t low = static_cast<std::uint8_t>(address);
  std::uint8_t sum = static_cast<std::uint8_t>(count + high + low + type);
  *out++ = ':';
  out = putHexByte(out, static_cast<std::uint8_t>(count));
  out = putHexByte(out, high);
  out = putHexByte(out, low);
  out = putHexByte(out, type);
  if (count == kRecordBytes) {
    sum = static_cast<std::uint8_t>(sum + putHexBytes16(out, bytes));
    out += 2 * kRecordBytes;
  } else {
    for (std::uint32_t i = 0; i < count; ++i) {
      sum = static_cast<std::uint8_t>(sum + bytes[i]);
      out = putHexByte(out, bytes[i]);
    }
  }
  out = putHexByte(out, static_cast<std::uint8_t>(-sum));
  *out++ = '\n';
  return out;
}

void writeRecord(std::FILE* file, RecordType type, std::uint32_t address,
                 const std::uint8_t* bytes, std::uint32_t count) {
  char text[kRecordTextSize];
  const char* end = formatRecord(text, type, address, bytes, count);
  std::fwrite(text, 1, static_cast<std::size_t>(end - text), file);
}

// The data records of one file, gathered into a block of text that goes to
// the file when it is full and when flushed. Whoever writes to the file
// directly flushes the block first, so that the records keep their order.
class RecordBlock {
 public:
  explicit RecordBlock(std::FILE* file) : cFile(file), cText(std::make_unique_for_overwrite<char[]>(kBlockSize)) {}

  void writeDataRecord(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count) {
    if (kBlockSize - cUsed < kRecordTextSize) flush();
    char* start = cText.get() + cUsed;
    cUsed += static_cast<std::size_t>(formatRecord(start, kDataRecord, address, bytes, count) - start);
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

void writeEndRecord(std::FILE* file) { writeRecord(file, kEndOfFileRecord, 0, nullptr, 0); }

void writeLinearAddressRecord(std::FILE* file, std::uint32_t upper) {
  const std::uint8_t bytes[] = {static_cast<std::uint8_t>(upper >> 8),
                                static_cast<std::uint8_t>(upper)};
  writeRecord(file, kLinearAddressRecord, 0, bytes, 2);
}

// The length of the record that starts `into` units into a 16-unit block
// with `left` units of the run to go: up to the block's end, at most 16.
std::uint32_t recordLength(std::uint32_t into, std::uint64_t left) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(kRecordBytes - into, left));
}

// Whether doLinearAddressRecord has anything to do for a record at the
// address: write an extended address record or stop the run. Only when the
// address's upper 16 bits differ from the remembered ones, or for the first
// record; every other call of it does nothing.
bool mayNeedLinearAddressRecord(std::uint32_t address, std::uint32_t remembered, bool first) {
  return first || (address >> 16) != (remembered >> 16);
}

// The `length` image bytes of the run from `offset` on: where they stand,
// or copied to `spare` (at least 2 * kRecordBytes long) with the padding
// byte when they take it.
const std::uint8_t* runBytes(const HexRange& range, std::uint64_t offset, std::uint32_t length,
                             std::uint8_t* spare) {
  if (offset + length <= range.cBytes.size()) return range.cBytes.data() + offset;
  for (std::uint32_t i = 0; i < length; ++i) spare[i] = range.at(offset + i);
  return spare;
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
  std::uint8_t spare[2 * kRecordBytes];
  for (const HexRange& range : cRanges) {
    // A run may reach the end of the byte address space: 2^32 bytes from 0.
    const std::uint64_t size = range.size();
    std::uint32_t address = range.cStart;
    for (std::uint64_t offset = 0; offset < size;) {
      if (mayNeedLinearAddressRecord(address, cLinearAddress, first)) {
        block.flush();
        doLinearAddressRecord(file.get(), address, format, first);
      }
      first = false;
      const std::uint32_t count = recordLength(address % kRecordBytes, size - offset);
      block.writeDataRecord(address, runBytes(range, offset, count, spare), count);
      offset += count;
      address += count;  // wraps to 0 only past the address space's last byte, where the run ends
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
    if (range.cStart % 2 != 0 || range.size() % 2 != 0) {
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
  std::uint8_t spare[2 * kRecordBytes];
  for (const HexRange& range : cRanges) {
    const std::uint64_t size = range.size();
    std::uint32_t word = range.cStart / 2;
    for (std::uint64_t offset = 0; offset < size;) {
      if (mayNeedLinearAddressRecord(word, cLinearAddress, first)) {
        lowBlock.flush();
        highBlock.flush();
        doLinearAddressRecord(low.get(), word, INHX8S, first);
        doLinearAddressRecord(high.get(), word, INHX8S, first);
      }
      first = false;
      const std::uint32_t count = recordLength(word % kRecordBytes, (size - offset) / 2);
      std::uint8_t lowBytes[kRecordBytes];
      std::uint8_t highBytes[kRecordBytes];
      splitWords(runBytes(range, offset, 2 * count, spare), count, lowBytes, highBytes);
      lowBlock.writeDataRecord(word, lowBytes, count);
      highBlock.writeDataRecord(word, highBytes, count);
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

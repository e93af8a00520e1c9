/*
 * Parses a linked object image from its raw bytes into an ObjectImage that tests inspect: the file
 * and optional header fields, the string table, the section headers with their raw data and line
 * entries, and the symbols with their aux records. Every multi-byte field is read little-endian
 * through Bytes, which records a test failure and yields zero for any read past the end, so a
 * short image fails the test instead of crashing it. The string table is read first because long
 * section and symbol names are looked up in it by offset.
 */
#include "ObjectImage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace linktest {
namespace {

// Bytes keeps a reference to the caller's string, so the string must outlive it.
class Bytes {
 public:
  explicit Bytes(const std::string& bytes) : cBytes(bytes) {}
  bool has(std::size_t offset, std::size_t length) const {
    // Comparing length with the remaining size, rather than offset + length with the size, keeps
    // the sum from overflowing.
    return offset <= cBytes.size() && length <= cBytes.size() - offset;
  }
  std::uint32_t u(std::size_t offset, int width) const {
    if (!has(offset, width)) {
      ADD_FAILURE() << "object image too short for offset " << offset;
      return 0;
    }
    std::uint32_t value = 0;
    // Bytes 0x34 0x12 at width 2 give 0x1234.
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(cBytes[offset + i]);
    return value;
  }
  // Unlike u, an out-of-range read returns an empty string without a failure.
  std::string text(std::size_t offset, std::size_t length) const {
    return has(offset, length) ? cBytes.substr(offset, length) : std::string();
  }

 private:
  const std::string& cBytes;
};

// A name field: inline up to its first NUL, or the string at the offset in
// its second word when the first is zero.
std::string nameOf(const Bytes& in, std::size_t offset, const ObjectImage& image) {
  if (in.u(offset, 4) == 0) {
    const auto found = image.strings.find(in.u(offset + 4, 4));
    return found == image.strings.end() ? "<no string>" : found->second;
  }
  std::string name = in.text(offset, 8);
  return name.substr(0, name.find('\0'));
}

// The table's first word is its total length, counting that word, so strings start at offset 4;
// each key is a string's starting offset, e.g. a 25-character name at 4 plus its NUL puts the next
// string at 30.
void readStrings(const Bytes& in, std::size_t at, std::size_t end, ObjectImage& image) {
  const std::uint32_t length = in.u(at, 4);
  for (std::uint32_t offset = 4; offset < length && at + offset < end;) {
    std::string text;
    while (at + offset < end && in.text(at + offset, 1) != std::string(1, '\0')) {
      text += in.text(at + offset, 1);
      ++offset;
    }
    // offset now stands on the terminating NUL, so subtracting the text's length gives the
    // string's start.
    image.strings[offset - static_cast<std::uint32_t>(text.size())] = text;
    ++offset;
  }
}

}  // namespace

ObjectImage readObjectImage(const std::string& bytes) {
  const Bytes in(bytes);
  ObjectImage image;
  image.magic = static_cast<std::uint16_t>(in.u(0, 2));
  const std::uint32_t sectionCount = in.u(2, 2);
  image.timdat = in.u(4, 4);
  const std::uint32_t symptr = in.u(8, 4);
  const std::uint32_t nsyms = in.u(12, 4);
  const std::uint32_t opthdr = in.u(16, 2);
  image.flags = static_cast<std::uint16_t>(in.u(18, 2));
  image.optMagic = static_cast<std::uint16_t>(in.u(20, 2));
  image.vstamp = in.u(22, 4);
  image.procType = in.u(26, 4);
  image.romWidthBits = in.u(30, 4);
  image.ramWidthBits = in.u(34, 4);
  // The string table follows directly after the 20-byte symbol records.
  const std::size_t stringsAt = symptr + 20 * std::size_t{nsyms};
  readStrings(in, stringsAt, bytes.size(), image);
  for (std::uint32_t k = 0; k < sectionCount; ++k) {
    // Section headers are 40 bytes each, behind the 20-byte file header and the opthdr bytes of
    // the optional header.
    const std::size_t at = 20 + opthdr + 40 * k;
    ImageSection scn;
    scn.name = nameOf(in, at, image);
    scn.paddr = in.u(at + 8, 4);
    scn.vaddr = in.u(at + 12, 4);
    scn.size = in.u(at + 16, 4);
    const std::uint32_t scnptr = in.u(at + 20, 4);
    const std::uint32_t lnnoptr = in.u(at + 28, 4);
    scn.relocCount = static_cast<std::uint16_t>(in.u(at + 32, 2));
    scn.lineCount = static_cast<std::uint16_t>(in.u(at + 34, 2));
    scn.flags = in.u(at + 36, 4);
    // A zero data pointer leaves data empty even when size is nonzero.
    if (scnptr != 0) scn.data = in.text(scnptr, scn.size);
    for (std::uint32_t i = 0; i < scn.lineCount; ++i) {
      const std::size_t line = lnnoptr + 16 * std::size_t{i};
      scn.lines.push_back({in.u(line, 4), static_cast<std::uint16_t>(in.u(line + 4, 2)),
                           in.u(line + 6, 4), static_cast<std::uint16_t>(in.u(line + 10, 2)),
                           in.u(line + 12, 4)});
    }
    image.sections.push_back(scn);
  }
  for (std::uint32_t i = 0; i < nsyms;) {
    const std::size_t at = symptr + 20 * std::size_t{i};
    ImageSymbol sym;
    sym.index = i;
    sym.name = nameOf(in, at, image);
    sym.value = in.u(at + 8, 4);
    sym.scnum = static_cast<std::int16_t>(in.u(at + 12, 2));
    sym.type = in.u(at + 14, 4);
    sym.sclass = static_cast<std::int8_t>(in.u(at + 18, 1));
    sym.numaux = static_cast<std::uint8_t>(in.u(at + 19, 1));
    // Aux records stop at nsyms, so a count past the table's end keeps only the records that
    // exist.
    for (std::uint32_t k = 1; k <= sym.numaux && i + k < nsyms; ++k) {
      sym.aux.push_back(in.text(at + 20 * k, 20));
    }
    // Skipping the aux records keeps index equal to the record position, not the count of symbols
    // read.
    i += 1 + sym.numaux;
    image.symbols.push_back(sym);
  }
  return image;
}

const ImageSection& ObjectImage::section(const std::string& name) const {
  for (const ImageSection& scn : sections) {
    if (scn.name == name) return scn;
  }
  ADD_FAILURE() << "no section '" << name << "' in the output";
  // The default-constructed static gives callers a valid reference after the failure is recorded.
  static const ImageSection none;
  return none;
}

const ImageSymbol& ObjectImage::symbol(const std::string& name) const {
  for (const ImageSymbol& sym : symbols) {
    if (sym.name == name) return sym;
  }
  ADD_FAILURE() << "no symbol '" << name << "' in the output";
  static const ImageSymbol none;
  return none;
}

bool ObjectImage::hasSection(const std::string& name) const {
  for (const ImageSection& scn : sections) {
    if (scn.name == name) return true;
  }
  return false;
}

bool ObjectImage::hasSymbol(const std::string& name) const {
  for (const ImageSymbol& sym : symbols) {
    if (sym.name == name) return true;
  }
  return false;
}

}  // namespace linktest

// The test side's own reader of an object file that a link wrote: the
// records of the image decoded field by field, names resolved through the
// image's string table, so that tests compare what was written without the
// product's reader.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace linktest {

struct ImageSection {
  std::string name;
  std::uint32_t paddr = 0;
  std::uint32_t vaddr = 0;
  std::uint32_t size = 0;
  std::uint32_t flags = 0;
  std::uint16_t relocCount = 0;
  std::uint16_t lineCount = 0;
  std::string data;  // s_size bytes at s_scnptr; empty when s_scnptr is 0
  struct Line {
    std::uint32_t srcndx;
    std::uint16_t lnno;
    std::uint32_t paddr;
    std::uint16_t flags;
    std::uint32_t fcnndx;
  };
  std::vector<Line> lines;
};

struct ImageSymbol {
  std::uint32_t index = 0;  // in the table, aux entries counted
  std::string name;
  std::uint32_t value = 0;
  std::int16_t scnum = 0;
  std::uint32_t type = 0;
  std::int8_t sclass = 0;
  std::uint8_t numaux = 0;
  std::vector<std::string> aux;  // the 20 bytes of each aux entry
};

struct ObjectImage {
  std::uint16_t magic = 0;
  std::uint16_t flags = 0;
  std::uint32_t timdat = 0;
  std::uint16_t optMagic = 0;
  std::uint32_t vstamp = 0;
  std::uint32_t procType = 0;
  std::uint32_t romWidthBits = 0;
  std::uint32_t ramWidthBits = 0;
  std::vector<ImageSection> sections;  // by section number - 1
  std::vector<ImageSymbol> symbols;    // symbols only, each with its aux entries
  std::map<std::uint32_t, std::string> strings;  // offset -> string

  // The section of that name; fails the test when there is none.
  const ImageSection& section(const std::string& name) const;
  const ImageSymbol& symbol(const std::string& name) const;
  bool hasSection(const std::string& name) const;
  bool hasSymbol(const std::string& name) const;
};

// Decodes an image written in the full form (with the optional header).
// Fails the calling test (and returns what it has) on a short image.
ObjectImage readObjectImage(const std::string& bytes);

}  // namespace linktest

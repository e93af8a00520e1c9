// The contents of one section as an object read without copies gives them
// (Coff::make with a `contents` vector): the bytes that make() would put in
// cRawData under the name, left where they stand.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct CoffSectionView {
  std::string name;
  std::span<const std::uint8_t> bytes;
};

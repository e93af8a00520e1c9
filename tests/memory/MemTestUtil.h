// Small builders shared by the memory-target tests.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "MemTarg.h"

namespace memtest {

// A block as a CODEPAGE/DATABANK statement declares it, with its width set.
inline Memory block(const std::string& name, std::uint32_t start, std::uint32_t end,
                    MemType type = ram, std::uint16_t widthBits = 8, bool hasFill = false,
                    const std::string& fill = "") {
  Memory memory(name, start, end, type, false, false, hasFill, fill, "", 0);
  memory.setWidthBits(widthBits);
  return memory;
}

// A data bank that shadows the linear memory at `shadowOffset`.
inline Memory bank(const std::string& name, std::uint32_t start, std::uint32_t end,
                   std::uint32_t shadowOffset) {
  Memory memory(name, start, end, ram, false, false, false, "", "linear0", shadowOffset);
  memory.setWidthBits(8);
  return memory;
}

struct Hole {
  std::uint32_t start;
  std::uint32_t size;
  bool operator==(const Hole&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Hole& hole) {
  return out << std::hex << "{0x" << hole.start << ", 0x" << hole.size << "}" << std::dec;
}

// The holes of a block as (start, size) in list order.
inline std::vector<Hole> holes(const Memory& memory) {
  std::vector<Hole> result;
  for (const Range& range : memory.getUnallocated()) {
    result.push_back({range.getStart(), range.getSize()});
  }
  return result;
}

}  // namespace memtest

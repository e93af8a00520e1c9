// Fill sections: every program address of a FILL code page that no section
// occupies is programmed with the fill pattern. Each unused range becomes one
// code section of the output object (".fill_" and a running number) whose
// bytes repeat the pattern; the converters treat it like any other code.
#include <vector>

#include "Linker.h"
#include "Message.h"
#include "OutputTables.h"
#include "Parser.h"
#include "Platform.h"
#include "StringUtil.h"
#include "Trace.h"

namespace {

// The fill text in hexadecimal form: "0x" and groups of 4 digits, one word each.
bool isHexFill(const std::string& fill) {
  return fill.size() >= 3 && (fill[1] == 'x' || fill[1] == 'X');
}

std::vector<std::uint16_t> hexFillWords(const std::string& fill) {
  VV_ASSERT(((fill.length () - 2) % 4) == 0);
  std::vector<std::uint16_t> words;
  for (std::size_t at = 2; at < fill.size(); at += 4) {
    words.push_back(static_cast<std::uint16_t>(platform::parseUnsigned32(fill.substr(at, 4), 16)));
  }
  return words;
}

void storeWord(RawData& data, std::uint32_t at, std::uint16_t word) {
  data.data()[at] = static_cast<std::uint8_t>(word & 0xFF);
  data.data()[at + 1] = static_cast<std::uint8_t>(word >> 8);
}

// Repeats the pattern over the buffer; false when it does not divide evenly
// (a cycle cut short or a single byte left, which takes the low byte of the
// word that would have come next).
bool fillWithPattern(RawData& data, const std::vector<std::uint16_t>& words) {
  VV_ASSERT(!words.empty());
  std::uint32_t at = 0;
  std::size_t next = 0;
  while (true) {
    while (next < words.size() && data.size() - at >= 2) {
      storeWord(data, at, words[next++]);
      at += 2;
    }
    const std::uint32_t left = data.size() - at;
    if (next == words.size() && left == 0) return true;
    if (next == words.size() && left >= 2) {
      next = 0;
      continue;
    }
    if (left == 1) data.data()[at] = static_cast<std::uint8_t>(words[next % words.size()] & 0xFF);
    return false;
  }
}

// One decimal value in every word; false when a single byte is left, which
// takes the value's low byte.
bool fillWithValue(RawData& data, std::uint16_t value) {
  for (std::uint32_t at = 0; at + 1 < data.size(); at += 2) storeWord(data, at, value);
  if (data.size() % 2 == 0) return true;
  data.data()[data.size() - 1] = static_cast<std::uint8_t>(value & 0xFF);
  return false;
}

// The holes of the code pages, made one by one until the first that fails.
struct HoleWalk {
  Linker& linker;
  std::string& error;
  bool failed = false;
};

void addHole(void* walk, const std::string& memoryName, std::uint32_t start, std::uint32_t end,
             const std::string& fill) {
  auto& holes = *static_cast<HoleWalk*>(walk);
  if (holes.failed) return;
  holes.failed = !holes.linker.buildOutputHole(memoryName, start, end, fill, holes.error);
}

}  // namespace

bool Linker::buildOutputHoles(std::string& error) {
  HoleWalk holes{*this, error};
  for (const Memory& page : cCodePage) page.forEachUnallocated(&addHole, &holes);
  return !holes.failed;
}

bool Linker::buildOutputHole(const std::string& memoryName, std::uint32_t start,
                             std::uint32_t end, const std::string& fill, std::string& error) {
  if (evenFillStart && start % 2 != 0) ++start;
  ++cFillCount;
  const std::string name = ".fill_" + std::to_string(cFillCount);
  if (name.size() > 8 && !appendString(cOutput.cStringTbl, name, error)) return false;
  // Far below 2^31: 65535 sections at most, and a hole per section or page at most.
  cOutput.cScnNum[static_cast<std::int32_t>(cOutput.cScnNum.size()) + 1] = name;

  VV_ASSERT(cRomWidthBits);
  RawData& data = cOutput.cRawData[name];
  data = RawData((end - start + 1) * bytesPerAddress(cRomWidthBits));
  // A decimal fill is one word: its low 16 bits, by rule.
  const bool even = isHexFill(fill)
                        ? fillWithPattern(data, hexFillWords(fill))
                        : fillWithValue(data, static_cast<std::uint16_t>(
                                                  platform::parseUnsigned32(fill, 10)));
  if (!even) {
    Message::report(msgVerboseWarning, "Linker::BuildOutputHole()",
                    "Fill pattern for memory '" + memoryName +
                        "' doesn't divide evenly into\n"
                        "          unused program locations.  Last value was truncated.",
                    false);
  }

  CoffScnHdr& hdr = cOutput.cScnHdr[name];
  Coff::setName(hdr, cOutput.cStringTbl, name);
  hdr.s_paddr = start;
  hdr.s_vaddr = 0;
  hdr.s_flags = STYP_CODE;

  if (Trace::isOn("Linker::buildOutputHole")) {
    standardOutput() << "Linker::buildOutputHole() - start=" << toHexString(start, 4)
                     << " end=" << toHexString(end, 4) << " fill=" << fill << endLine;
  }
  return true;
}

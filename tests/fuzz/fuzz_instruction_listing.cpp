// Program words as the listing writer meets them: any word of any family,
// tested with instIsLegal first, then decoded, disassembled with the word
// that follows, and rebuilt from its opcode and operands.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "InstructionSet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Fewer than two bytes leave no room for the family and mode bytes, so the run ends there.
  if (size < 2) return 0;
  // The family runs from 1 to 5; for example, a first byte of 7 gives 7 % 5 + 1 = 3.
  const int family = data[0] % 5 + 1;
  const int extended = data[1] & 1;
  // With six or more bytes, bytes 2 to 5 give a big-endian start address and words begin at byte
  // 6; otherwise the address is 0 and words begin at byte 2.
  const std::uint32_t address = size >= 6 ? static_cast<std::uint32_t>(data[2]) << 24 | data[3] << 16 |
                                                data[4] << 8 | data[5]
                                          : 0;
  const std::size_t first = size >= 6 ? 6 : 2;
  // An odd trailing byte is dropped: 9 bytes give (9 - 6) / 2 = 1 word.
  const std::size_t words = (size - first) / 2;
  for (std::size_t i = 0; i < words; ++i) {
    const std::uint8_t* p = data + first + 2 * i;
    const auto word = static_cast<std::uint16_t>(p[0] | p[1] << 8);
    // Words are little-endian, and the last word is disassembled with 0 as the word after it.
    const auto next = i + 1 < words ? static_cast<std::uint16_t>(p[2] | p[3] << 8) : std::uint16_t{0};
    if (!instIsLegal(word, family, extended)) continue;
    const InstructionId id = instDecode(word, family);
    std::uint8_t count = 0;
    // Each word sits 2 bytes past the one before it, so word 3 is at address + 6.
    const char* text = instDisassemble(address + 2u * static_cast<std::uint32_t>(i), word, next, &count, family, extended);
    // The text must begin with the mnemonic of the decoded id, and the disassembler must report a
    // count of one or two words.
    if (text == nullptr || std::strncmp(text, instMnemonic(id), std::strlen(instMnemonic(id))) != 0) std::abort();
    if (count != 1 && count != 2) std::abort();
    // The rebuild starts from the word itself, so any field that a setter writes wrongly shows up
    // as a changed word.
    std::uint16_t rebuilt = word;
    instSetOpcode(&rebuilt, id, family);
    instSetOperand1(&rebuilt, instGetOperand1(word, family), family);
    instSetOperand2(&rebuilt, instGetOperand2(word, family), family);
    instSetOperand3(&rebuilt, instGetOperand3(word, family), family);
    if (rebuilt != word) std::abort();
  }
  return 0;
}

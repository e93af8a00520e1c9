// Random sequences of fit tests and placements on memory blocks and on a
// linear memory over banks, with addresses anywhere in the 32-bit space.
// Every placement is made only after its fit test, as the linker makes it;
// afterwards the holes must stay inside their block, never overlap, and
// together with the placed ranges cover a plain block exactly.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "LinMemTarg.h"
#include "MemTarg.h"
#include "TextStream.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// Holes inside the block and apart from each other.
void checkHoles(const Memory& block) {
  std::map<std::uint32_t, std::uint32_t> byStart;
  for (const Range& hole : block.getUnallocated()) {
    require(hole.getSize() > 0);
    require(hole.getStart() >= block.getStart() && hole.getEnd() <= block.getEnd());
    require(byStart.emplace(hole.getStart(), hole.getEnd()).second);
  }
  std::uint64_t nextFree = 0;
  for (const auto& [start, end] : byStart) {
    require(start >= nextFree);
    nextFree = std::uint64_t{end} + 1;
  }
}

// Holes and placed ranges cover the block (a plain block, not a bank of a
// linear memory, and not one spanning all 2^32 addresses).
void checkCover(const Memory& block) {
  std::uint64_t total = 0;
  for (const Range& hole : block.getUnallocated()) total += hole.getSize();
  std::map<std::uint32_t, std::uint32_t> ranges;  // distinct placed ranges
  for (const auto& entry : block.getAllocated()) {
    if (entry.second.getSize() != 0) ranges[entry.second.getStart()] = entry.second.getSize();
  }
  for (const auto& range : ranges) total += range.second;
  require(total == std::uint64_t{block.getEnd()} - block.getStart() + 1);
}

void placeSome(FuzzedDataProvider& data, Memory& block, int& counter) {
  const std::string name = "s" + std::to_string(counter++);
  const std::uint32_t length = data.ConsumeIntegralInRange<std::uint32_t>(0, 300);
  switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0: {
      const std::uint16_t alignment = data.ConsumeBool() ? 2 : 1;
      if (block.canFit(length, alignment)) block.allocate(name, length, data.ConsumeBool(), alignment);
      break;
    }
    case 1:
      if (block.canFit(length, (unsigned short)1)) {
        block.allocateActRec({{name, 0}, {name + "b", data.ConsumeIntegral<std::uint8_t>()}}, length);
      }
      break;
    case 2: {
      std::uint32_t start = data.ConsumeIntegral<std::uint32_t>();
      if (!block.getUnallocated().empty() && data.ConsumeBool()) {
        start = block.getUnallocated().front().getStart() + data.ConsumeIntegral<std::uint8_t>();
      }
      if (block.canFit(start, length)) block.allocateAbsolute(name, start, length, false);
      break;
    }
    default: {
      TextStream out;
      block.printAllocations(out, data.ConsumeBool());
      block.print(out);
      (void)block.largestHole();
      break;
    }
  }
}

std::uint32_t consumeEnd(FuzzedDataProvider& data, std::uint32_t start) {
  const std::uint32_t room = 0xFFFFFFFFu - start;
  const std::uint32_t span = data.ConsumeIntegralInRange<std::uint32_t>(0, room < 0xFFFF ? room : 0xFFFF);
  return data.ConsumeBool() && room > 0 ? 0xFFFFFFFFu : start + span;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const std::uint16_t widths[] = {8, 12, 14, 16};
  int counter = 0;
  if (data.ConsumeBool()) {
    const std::uint32_t start = data.ConsumeIntegral<std::uint32_t>();
    const std::uint32_t end = consumeEnd(data, start);
    Memory block("m", start, end, data.ConsumeBool() ? rom : ram, false, false, true, "0x00FF", "", 0);
    block.setWidthBits(widths[data.ConsumeIntegralInRange(0, 3)]);
    const bool fullSpan = start == 0 && end == 0xFFFFFFFFu;
    for (int step = 0; step < 64 && data.remaining_bytes() > 0; ++step) {
      placeSome(data, block, counter);
      checkHoles(block);
      if (!fullSpan) checkCover(block);
    }
    block.forEachUnallocated(
        [](void*, const std::string&, std::uint32_t first, std::uint32_t last, const std::string&) {
          require(first <= last);
        },
        nullptr);
    return 0;
  }

  // A linear memory over up to four banks with any windows.
  std::list<Memory> banks;
  LinearMemory linear("linear0", data.ConsumeIntegral<std::uint16_t>(), 0xFFFFFFFFu, false);
  const int bankCount = data.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < bankCount; ++i) {
    const std::uint32_t start = data.ConsumeIntegral<std::uint16_t>();
    const std::uint32_t end = start + data.ConsumeIntegralInRange<std::uint32_t>(0, 0x200);
    banks.emplace_back("b" + std::to_string(i), start, end, ram, false, false, false, "", "linear0",
                       data.ConsumeIntegral<std::uint32_t>());
    banks.back().setWidthBits(8);
    linear.addBank(&banks.back());
  }
  for (int step = 0; step < 64 && data.remaining_bytes() > 0; ++step) {
    const std::string name = "l" + std::to_string(counter++);
    if (data.ConsumeBool() && !banks.empty()) {
      auto bank = banks.begin();
      std::advance(bank, data.ConsumeIntegralInRange<std::size_t>(0, banks.size() - 1));
      placeSome(data, *bank, counter);
    } else {
      const std::uint32_t length = data.ConsumeIntegralInRange<std::uint32_t>(0, 0x400);
      const bool placed = linear.allocate(name, length, false, 1);
      if (placed) require(linear.isAllocated(name) || length == 0);
    }
    for (const Memory& bank : banks) {
      for (const Range& hole : bank.getUnallocated()) {
        require(hole.getSize() > 0);
        require(hole.getStart() >= bank.getStart() && hole.getEnd() <= bank.getEnd());
      }
    }
  }
  return 0;
}

#include "LinMemTarg.h"

#include <algorithm>
#include <utility>

#include "Platform.h"

namespace {

// A bank's window in the linear space: [first, last], without 32-bit wrap.
struct Window {
  std::uint64_t first;
  std::uint64_t last;
};

Window windowOf(const Memory& bank) {
  const std::uint64_t length = std::uint64_t{bank.getEnd()} - bank.getStart() + 1;
  return {bank.getShadowOffset(), std::uint64_t{bank.getShadowOffset()} + length - 1};
}

std::uint32_t linearAddress(const Memory& bank, std::uint32_t bankAddress) {
  return bank.getShadowOffset() + (bankAddress - bank.getStart());
}

}  // namespace

LinearMemory::LinearMemory(const std::string& name, std::uint32_t start, std::uint32_t end,
                           bool isProtected)
    : Memory(name, start, end, isProtected, false) {}

bool LinearMemory::canFit(std::uint32_t length, std::uint16_t alignment) const {
  return Memory::canFit(length, alignment);
}

void LinearMemory::sortUnallocated() {
  holesChanged();
  // std::list::sort is stable: holes with equal starts keep their order.
  cUnallocated.sort([](const Range& a, const Range& b) { return a.cStart < b.cStart; });
}

// The linear holes, in bank order. A bank's first hole continues the previous
// bank's last one when that hole reaches the end of the previous window and
// this bank's window follows it directly.
void LinearMemory::buildLinearHoles() {
  std::list<Range> linear;
  const Memory* previous = nullptr;
  for (Memory* bank : cBanks) {
    cUnallocated = bank->cUnallocated;
    sortUnallocated();  // also marks this block's index stale
    for (Range& hole : cUnallocated) {
      const std::uint32_t lin = linearAddress(*bank, hole.cStart);
      bool join = false;
      if (!linear.empty() && bank != cBanks.front() && previous != nullptr) {
        const Window before = windowOf(*previous);
        const Range& last = linear.back();
        const std::uint64_t lastEnd = std::uint64_t{last.cStart} + last.cSize - 1;
        join = lastEnd == before.last && hole.cStart == bank->getStart() &&
               windowOf(*bank).first == before.last + 1;
      }
      if (join) {
        linear.back().cSize += hole.cSize;
        linear.back().pieceStarts().push_back(hole.cStart);
      } else {
        hole.pieceStarts().assign(1, hole.cStart);
        hole.cStart = lin;
        linear.push_back(std::move(hole));
      }
    }
    previous = bank;
  }
  cUnallocated = std::move(linear);
  holesChanged();
}

void LinearMemory::removeUsedPieces(const Range& used) {
  for (const std::uint32_t pieceStart : used.getPieceStarts()) {
    const auto startsHere = [pieceStart](const Range& hole) { return hole.cStart == pieceStart; };
    for (Memory* bank : cBanks) {
      auto& holes = bank->cUnallocated;
      if (std::none_of(holes.begin(), holes.end(), startsHere)) continue;
      holes.remove_if(startsHere);
      bank->holesChanged();
      break;
    }
  }
}

// Hands the linear leftovers back to the banks whose windows hold them; a
// leftover running past a window continues in the next one.
void LinearMemory::giveBack(std::list<Range> leftovers) {
  for (auto piece = leftovers.begin(); piece != leftovers.end(); ++piece) {
    const std::uint64_t first = piece->cStart;
    const std::uint64_t last = first + piece->cSize - 1;
    const auto holds = [first](const Memory* bank) {
      const Window window = windowOf(*bank);
      return window.first <= first && first <= window.last;
    };
    const auto bankIt = std::find_if(cBanks.begin(), cBanks.end(), holds);
    if (bankIt == cBanks.end()) continue;  // outside every bank: dropped
    Memory& bank = **bankIt;
    bank.holesChanged();
    const Window window = windowOf(bank);
    const std::uint32_t bankFirst =
        bank.getStart() + static_cast<std::uint32_t>(first - window.first);
    if (last <= window.last) {
      const std::uint32_t size = static_cast<std::uint32_t>(last - first + 1);
      bank.cUnallocated.emplace_back(bankFirst, size, ram, 8);
    } else {
      bank.cUnallocated.emplace_back(bankFirst, bank.getEnd() - bankFirst + 1, ram, 8);
      leftovers.emplace_back(static_cast<std::uint32_t>(window.last + 1),
                             static_cast<std::uint32_t>(last - window.last), ram, 8);
    }
  }
}

bool LinearMemory::allocate(const std::string& secName, std::uint32_t length, bool isOverlay,
                            std::uint16_t alignment) {
  buildLinearHoles();
  sortUnallocatedBySize();
  VV_ASSERT(!isAllocated (secName));
  if (!canFit(length, alignment)) return false;
  if (alignment == 0) alignment = 1;

  if (length == 0 && cUnallocated.empty()) {
    // No bank has space left: a zero-length section still gets its (empty)
    // range, at the start of the linear memory.
    Range range(cStart, 0, ram, 8);
    range.setName(secName, true);
    range.setFlag(Range::kOverlay, isOverlay);
    store(secName, std::move(range));
    return true;
  }

  const auto hole = std::find_if(cUnallocated.begin(), cUnallocated.end(),
                                 [&](const Range& r) { return r.canFit(length, alignment); });
  const bool found = hole != cUnallocated.end();
  VV_ASSERT(found);
  const std::uint32_t remainder = hole->cStart % alignment;
  const std::uint32_t start = remainder == 0 ? hole->cStart : hole->cStart + (alignment - remainder);
  Range range = *hole;
  std::list<Range> leftovers;
  range.allocateSection(secName, true, start, length, leftovers, isOverlay);
  removeUsedPieces(store(secName, std::move(range)));
  giveBack(std::move(leftovers));
  return true;
}

// Long random runs of placements, compared step by step with a plain model
// of the fit and placement rules (full stable sort by size before every
// placement, first fitting hole in list order). The block keeps an index of
// its holes to avoid rescanning them; the model shows that the index never
// changes which hole is chosen or the order of the hole list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "MemTarg.h"
#include "MemTestUtil.h"

using memtest::Hole;
using memtest::holes;

namespace {

// A plain restatement of the block's placement rules. Hole sizes are counted in locations, while
// lengths and capacities are counted in bytes. The holes are kept in the same list order the block
// is expected to report.
struct Model {
  std::uint32_t bytesPerLocation;
  std::vector<Hole> holes;

  // Rounds a byte length up to whole locations; with 2 bytes per location, 5 bytes take (5 + 1) /
  // 2 = 3 locations.
  std::uint32_t locs(std::uint32_t length) const {
    return (length + bytesPerLocation - 1) / bytesPerLocation;
  }
  std::uint64_t capacity(const Hole& hole) const {
    return std::uint64_t{hole.size} * bytesPerLocation;
  }
  // A zero length fits anywhere. Otherwise the room shrinks by the distance to the next aligned
  // start. For example, hole {0x105, 3} at 1 byte per location with alignment 2 gives r = 1 and
  // room 2, so length 2 fits and length 3 does not.
  bool fits(const Hole& hole, std::uint32_t length, std::uint16_t alignment) const {
    if (length == 0) return true;
    std::uint64_t room = capacity(hole);
    const std::uint32_t r = hole.start % alignment;
    if (r != 0) room = room >= alignment - r ? room - (alignment - r) : 0;
    return length <= room;
  }
  // The placed span is [start, start + locs(length)). The sums are done in 64 bits so a span near
  // the top of the address space cannot wrap and falsely fit.
  bool fitsAt(const Hole& hole, std::uint32_t start, std::uint32_t length) const {
    if (length == 0) return true;
    return start >= hole.start &&
           std::uint64_t{start} + locs(length) <= std::uint64_t{hole.start} + hole.size;
  }
  // A stable sort keeps equal-capacity holes in their current list order, so ties go to the hole
  // that comes earlier in the list.
  void sortBySize() {
    std::stable_sort(holes.begin(), holes.end(), [this](const Hole& a, const Hole& b) {
      return capacity(a) < capacity(b);
    });
  }
  bool canFit(std::uint32_t length, std::uint16_t alignment) const {
    return length == 0 || std::any_of(holes.begin(), holes.end(), [&](const Hole& h) {
             return fits(h, length, alignment);
           });
  }
  // Reports capacity in bytes; the starting 4096-location hole at 2 bytes per location gives 8192.
  std::uint32_t largest() const {
    std::uint64_t best = 0;
    for (const Hole& h : holes) best = std::max(best, capacity(h));
    return static_cast<std::uint32_t>(best);
  }
  // Takes [start, start + n) out of the hole at `index`; returns the start.
  std::uint32_t take(std::size_t index, std::uint32_t start, std::uint32_t length) {
    // The hole always leaves its place and its pieces go to the back of the list, lower piece
    // first. Even a zero-length take moves the hole to the end. For example, hole {0x100, 0x10}
    // with 4 one-byte locations taken at 0x104 leaves {0x100, 4} then {0x108, 8}.
    const Hole hole = holes[index];
    holes.erase(holes.begin() + static_cast<std::ptrdiff_t>(index));
    if (length == 0) {
      holes.push_back(hole);
      return start;
    }
    const std::uint32_t n = locs(length);
    if (start != hole.start) holes.push_back({hole.start, start - hole.start});
    const std::uint32_t last = hole.start + hole.size - 1;
    if (start + n - 1 != last) holes.push_back({start + n, last - (start + n) + 1});
    return start;
  }
  // The start is rounded up to the alignment, so a hole at 0x105 with alignment 2 is used from
  // 0x106.
  std::uint32_t allocate(std::uint32_t length, std::uint16_t alignment) {
    sortBySize();
    for (std::size_t i = 0; i < holes.size(); ++i) {
      if (fits(holes[i], length, alignment)) {
        const std::uint32_t s = holes[i].start;
        return take(i, s % alignment == 0 ? s : s + alignment - s % alignment, length);
      }
    }
    // ADD_FAILURE records the failure but lets the run continue; callers check canFit first, so
    // reaching it means the model and its own fit test disagree.
    ADD_FAILURE() << "model found no hole";
    return 0;
  }
  void allocateAbsolute(std::uint32_t start, std::uint32_t length) {
    sortBySize();
    for (std::size_t i = 0; i < holes.size(); ++i) {
      if (fitsAt(holes[i], start, length)) {
        take(i, start, length);
        return;
      }
    }
    ADD_FAILURE() << "model found no hole";
  }
};

void runRandomPlacements(std::uint16_t widthBits, std::uint32_t seed) {
  std::mt19937 random(seed);
  Memory block("m", 0x100, 0x100 + 4095, rom, false, false, false, "", "", 0);
  block.setWidthBits(widthBits);
  // Bytes per location come from (widthBits + 7) / 8, giving 1 for 8-bit and 2 for 14-bit blocks;
  // the single hole covers all 4096 locations.
  Model model{(widthBits + 7u) / 8u, {{0x100, 4096}}};
  const std::uint16_t alignment = widthBits == 8 ? 2 : 1;
  // The run stops once no hole is left, because the absolute case divides by the hole count.
  for (int step = 0; step < 3000 && !model.holes.empty(); ++step) {
    const std::string name = "s" + std::to_string(step);
    const int kind = static_cast<int>(random() % 10);
    // About one length in forty is zero, to exercise the zero-length paths; the others run from 1
    // to 24.
    const std::uint32_t length = random() % 40 == 0 ? 0 : 1 + random() % 24;
    // Both queries are compared before every step, including steps that end up placing nothing.
    ASSERT_EQ(block.canFit(length, alignment), model.canFit(length, alignment)) << step;
    ASSERT_EQ(block.largestHole(), model.largest()) << step;
    // Kinds 0 to 5 place with the step's alignment, 6 and 7 place an activation record with
    // alignment 1, and 8 and 9 place at a fixed address.
    if (kind < 6) {
      if (!model.canFit(length, alignment)) continue;
      const std::uint32_t start = model.allocate(length, alignment);
      block.allocate(name, length, false, alignment);
      ASSERT_EQ(block.getAddress(name), start) << step;
    } else if (kind < 8) {
      if (!model.canFit(length, 1)) continue;
      const std::uint32_t start = model.allocate(length, 1);
      block.allocateActRec({{name, 0}}, length);
      ASSERT_EQ(block.getAddress(name), start) << step;
    } else {
      // The start lies inside an existing hole, but the span may run past the hole's end. Both
      // sides must then agree that it does not fit.
      const Hole& hole = model.holes[random() % model.holes.size()];
      const std::uint32_t start = hole.start + random() % hole.size;
      const bool fits = std::any_of(model.holes.begin(), model.holes.end(), [&](const Hole& h) {
        return model.fitsAt(h, start, length);
      });
      ASSERT_EQ(block.canFit(start, length), fits) << step;
      if (!fits) continue;
      model.allocateAbsolute(start, length);
      block.allocateAbsolute(name, start, length, false);
    }
    // The whole hole list, including its order, must match after each step.
    ASSERT_EQ(holes(block), model.holes) << "after step " << step;
  }
}

TEST(PlacementModel, ByteAddressedAlignedCode) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) runRandomPlacements(8, seed);
}

TEST(PlacementModel, WordAddressedCode) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) runRandomPlacements(14, seed);
}

}  // namespace

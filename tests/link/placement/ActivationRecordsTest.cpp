// Overlaid activation records: data banks with their holes and records with
// their interference in; the memory and address of each record, or the
// message, out. A reference that rescans the block after every conflict, as
// the rule is stated, checks the placement on random cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "PlacementTestSupport.h"
#include "StringUtil.h"

using namespace placementtest;

namespace {

// One overlaid record: its section name, its size in bytes, and which of the run's function
// symbols owns it.
struct Record {
  std::string name;
  std::uint32_t size;
  // Must be below 16, the number of symbols ActRecRun makes; the interference pairs use the same
  // indices.
  int function;  // index of the owning function
};

// Addresses taken before the records come (absolute sections of a bank).
struct Taken {
  // Matched against every data bank of the case; each bank of that name gets the range allocated
  // as an absolute section.
  std::string bank;
  std::uint32_t start;
  std::uint32_t length;
};

// One table case: the banks, their taken ranges, the records, the interference pairs and the text
// ActRecRun::run is expected to return.
struct ActRecCase {
  const char* title;
  std::vector<MemoryDecl> banks;
  std::vector<Taken> taken;
  std::vector<Record> records;
  std::vector<std::pair<int, int>> active;  // {f, g}: g can be active while f is
  std::string expected;
};

// The records' placements ("name memory address" in name order), or
// "error: " and the message.
class ActRecRun {
 public:
  // cFunctions gets all 16 symbols up front and is never resized, so the pointers stored in
  // cActRecSym and in the interference graph stay valid for the run's life.
  explicit ActRecRun(const ActRecCase& c) : cFunctions(16) {
    for (const MemoryDecl& bank : c.banks) cScene.memory(bank);
    LinkerTestAccess& s = cScene.state();
    for (const Taken& t : c.taken) {
      for (Memory& bank : s.cDataBanks) {
        // The taken range is named from its start and goes into each bank with that name, before
        // any record is placed.
        if (bank.getName() == t.bank) bank.allocateAbsolute("taken" + std::to_string(t.start),
                                                            t.start, t.length, false);
      }
    }
    for (const Record& r : c.records) {
      s.cSections.setSize(r.name, r.size);
      s.cSections.setType(r.name, Coff::actrec);
      s.cActRecSym[r.name] = &cFunctions[r.function];
      cNames.push_back(r.name);
    }
    // Each pair adds one edge only; the table shows that an edge in either direction keeps two
    // records apart.
    for (const auto& [f, g] : c.active) s.cInterferenceGraph[&cFunctions[f]].insert(&cFunctions[g]);
    // Sorted so order() and placements() walk the records by name whatever order the case lists
    // them in.
    std::sort(cNames.begin(), cNames.end());
  }

  // The placement phase's list: the records in name order, by size.
  Linker::ScnSizeOrder order() const {
    // Built anew on each call, so the product run and the reference each get an untouched list.
    Linker::ScnSizeOrder records;
    for (const std::string& name : cNames) records.emplace(cScene.state().cSections.sizeOf(name), name);
    return records;
  }

  std::string run() {
    Linker::ScnSizeOrder records = order();
    std::string error;
    // allocateActUnassigned takes records off the list as it places them; on failure only the
    // message is returned, with no placements.
    if (!cScene.linker().allocateActUnassigned(records, cScene.state().cDataBanks, error)) {
      return "error: " + error;
    }
    // A successful run must leave no record unplaced.
    EXPECT_TRUE(records.empty());
    return placements();
  }

  std::string placements() const {
    std::ostringstream text;
    for (const std::string& name : cNames) {
      const Memory* placed = cScene.state().cSections.memoryOf(name);
      // Records the allocator never reached have no memory and are left out of the text.
      if (placed == nullptr) continue;
      text << name << ' ' << placed->getName() << ' '
           << toHexString(placed->getAddress(name), 4) << '\n';
    }
    return text.str();
  }

  Scene& scene() { return cScene; }
  // at() throws for a name that is not a record of the case.
  CoffSymbol* function(const std::string& name) { return cScene.state().cActRecSym.at(name); }

 private:
  Scene cScene;
  std::vector<CoffSymbol> cFunctions;
  std::vector<std::string> cNames;
};

// Bank D spans 0x20 to 0x7F. In "main calls f", main takes 0x20 to 0x27 and f, which interferes,
// moves to 0x28. In "a block goes to the smallest range" the 6 taken bytes at 0x64 leave holes of
// 100 and 70 bytes; r60 and r50 interfere and need 110, so r60 alone goes to the 70-byte hole at
// 0x6A and r50 then to 0x00.
TEST(ActivationRecords, Table) {
  const MemoryDecl bank{MemoryList::data, "D", 0x20, 0x7F};
  const std::vector<ActRecCase> cases = {
      {"no records", {bank}, {}, {}, {}, ""},
      {"no unprotected bank: the smallest record is named",
       {{MemoryList::data, "G", 0x20, 0x7F, true}}, {}, {{"a", 4, 0}, {"b", 2, 1}}, {},
       "error: section 'b' can not fit the section. Section 'b' length=0x00000002"},
      {"functions that never run together share bytes", {bank}, {},
       {{"a", 6, 0}, {"b", 4, 1}}, {}, "a D 0x00000020\nb D 0x00000020\n"},
      {"main calls f: f after main", {bank}, {}, {{"main", 8, 0}, {"f", 4, 1}}, {{0, 1}},
       "f D 0x00000028\nmain D 0x00000020\n"},
      {"main calls a and b, which never run together", {bank}, {},
       {{"main", 6, 0}, {"a", 4, 1}, {"b", 4, 2}}, {{0, 1}, {0, 2}},
       "a D 0x00000026\nb D 0x00000026\nmain D 0x00000020\n"},
      {"interfering records of equal size: the greater name first", {bank}, {},
       {{"a", 4, 0}, {"b", 4, 1}}, {{0, 1}}, "a D 0x00000024\nb D 0x00000020\n"},
      {"interference counts in either direction", {bank}, {},
       {{"a", 4, 0}, {"b", 4, 1}}, {{1, 0}}, "a D 0x00000024\nb D 0x00000020\n"},
      {"a record larger than every hole", {{MemoryList::data, "D", 0x20, 0x3E}}, {},
       {{"x", 32, 0}}, {},
       "error: section 'x' can not fit the section. Section 'x' length=0x00000020"},
      {"a record that does not fit starts the next block",
       {{MemoryList::data, "D0", 0x20, 0x37}, {MemoryList::data, "D1", 0x40, 0x4F}}, {},
       {{"a", 16, 0}, {"b", 16, 1}}, {{0, 1}}, "a D1 0x00000040\nb D0 0x00000020\n"},
      {"a block goes to the smallest range that holds it",
       {{MemoryList::data, "D", 0x00, 0xAF}}, {{"D", 0x64, 6}},
       {{"r50", 50, 1}, {"r60", 60, 0}}, {{0, 1}},
       "r50 D 0x00000000\nr60 D 0x0000006a\n"},
      {"equal holes: the later bank, then the bank that just took a block",
       {{MemoryList::data, "D0", 0x60, 0x6F}, {MemoryList::data, "D1", 0x20, 0x47}},
       {{"D1", 0x30, 8}}, {{"a", 16, 0}, {"b", 16, 1}, {"c", 16, 2}},
       {{0, 1}, {0, 2}, {1, 2}}, "a D0 0x00000060\nb D1 0x00000038\nc D1 0x00000020\n"},
      {"a record without bytes sits at offset 0 and is in no one's way", {bank}, {},
       {{"a", 4, 0}, {"z", 0, 1}}, {{0, 1}, {1, 0}}, "a D 0x00000020\nz D 0x00000020\n"},
      {"the record that fits in no hole left is named",
       {{MemoryList::data, "D", 0x20, 0x2F}}, {}, {{"a", 12, 0}, {"b", 8, 1}}, {{0, 1}},
       "error: section 'b' can not fit the section. Section 'b' length=0x00000008"},
  };
  for (const ActRecCase& c : cases) {
    ActRecRun run(c);
    EXPECT_EQ(run.run(), c.expected) << c.title;
  }
}

// The rule as stated: holes and records in lists kept in order, and the
// offset found by rescanning the block from its start after every conflict.
std::string referencePlacement(ActRecRun& run) {
  LinkerTestAccess& s = run.scene().state();
  // Kept ascending by size, one entry per bank holding that bank's largest hole; the back is the
  // largest.
  std::vector<std::pair<std::uint32_t, Memory*>> holes;
  const auto addHole = [&holes](std::uint32_t size, Memory* memory) {
    // upper_bound puts a new hole after others of equal size, so on a tie the bank added last is
    // taken first; in "equal holes" D1 comes back after D0 once it takes c, and so takes b next.
    auto at = std::upper_bound(holes.begin(), holes.end(), size,
                               [](std::uint32_t v, const auto& h) { return v < h.first; });
    holes.insert(at, {size, memory});
  };
  for (Memory& bank : s.cDataBanks) {
    // Protected banks and banks with no hole left never become candidates.
    if (!bank.isProtected() && bank.largestHole() != 0) addHole(bank.largestHole(), &bank);
  }
  std::vector<std::pair<std::uint32_t, std::string>> records;
  // Records are taken from the back, which the table cases show to be the largest and, among equal
  // sizes, the greater name.
  for (const auto& [size, name] : run.order()) records.emplace_back(size, name);
  const auto interferes = [&](const std::string& a, const std::string& b) {
    CoffSymbol* fa = run.function(a);
    CoffSymbol* fb = run.function(b);
    // Interference counts if either function has the other in its set.
    return s.cInterferenceGraph[fa].count(fb) != 0 || s.cInterferenceGraph[fb].count(fa) != 0;
  };
  const auto fail = [](const std::string& name, std::uint32_t size) {
    return "error: section '" + name + "' can not fit the section. Section '" + name +
           "' length=" + toHexString(size, 4);
  };
  // Each pass takes the largest hole and fills one block until a record no longer fits in it.
  while (!records.empty() && !holes.empty()) {
    const auto [holeSize, memory] = holes.back();
    holes.pop_back();
    std::vector<std::pair<std::uint32_t, std::string>> placed;  // by offset
    std::uint32_t length = 0;
    while (!records.empty()) {
      const auto [size, name] = records.back();
      std::uint32_t offset = 0;
      // The offset starts at 0 and moves past any placed, interfering record it overlaps.
      for (std::size_t i = 0; i < placed.size(); ++i) {
        const std::uint32_t p = placed[i].first;
        const std::uint32_t q = s.cSections.sizeOf(placed[i].second);
        // Ends are inclusive; a zero size on either side never conflicts, which also keeps a
        // wrapped p + q - 1 or offset + size - 1 from counting.
        const bool overlap = (offset >= p && offset <= p + q - 1) ||
                             (offset + size - 1 >= p && offset + size - 1 <= p + q - 1);
        if (q != 0 && size != 0 && overlap && interferes(placed[i].second, name)) {
          offset = p + q;
          // The loop's ++i wraps the largest size_t to 0, so the scan restarts at the first placed
          // record, which may now conflict with the new offset.
          i = static_cast<std::size_t>(-1);  // from the first record again
        }
      }
      // A record that does not fit closes a non-empty block; if it is the block's first record it
      // fits no hole at all and the message names it.
      if (offset + size > holeSize) {
        if (length != 0) break;
        return fail(name, size);
      }
      // The block's length is its farthest end, not the sum of sizes, since records that never run
      // together share bytes.
      length = std::max(length, offset + size);
      auto at = std::upper_bound(placed.begin(), placed.end(), offset,
                                 [](std::uint32_t v, const auto& r) { return v < r.first; });
      placed.insert(at, {offset, name});
      // The memory is recorded as each record joins the block; allocateActRec then places the
      // whole block from the offsets.
      s.cSections.setMemory(name, memory);
      records.pop_back();
    }
    ActRecMap block;
    for (const auto& [offset, name] : placed) block[name] = offset;
    memory->allocateActRec(block, length);
    // The bank returns to the candidates with whatever largest hole the block left.
    if (memory->largestHole() != 0) addHole(memory->largestHole(), memory);
  }
  // Holes ran out with records left: the front record, the smallest, as in "no unprotected bank",
  // is named.
  if (!records.empty()) return fail(records.front().second, records.front().first);
  return run.placements();
}

TEST(ActivationRecords, SameAsRescanningOnRandomCases) {
  // A fixed seed, so every run sees the same 400 cases.
  std::mt19937 random(11);
  const auto pick = [&random](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  for (int round = 0; round < 400; ++round) {
    ActRecCase c{"random", {}, {}, {}, {}, ""};
    const std::uint32_t bankCount = 1 + pick(3);
    for (std::uint32_t b = 0; b < bankCount; ++b) {
      // Banks start 0x100 apart and span 9 to 72 bytes, one in eight protected; about half get 2
      // taken bytes starting within their first 8 addresses.
      const std::uint32_t start = 0x100 * b;
      c.banks.push_back({MemoryList::data, "D" + std::to_string(b), start,
                         start + 8 + pick(64), pick(8) == 0});
      if (pick(2) == 0) c.taken.push_back({"D" + std::to_string(b), start + pick(8), 2});
    }
    const int recordCount = static_cast<int>(pick(12));
    for (int r = 0; r < recordCount; ++r) {
      // 0 to 11 records of 0 to 24 bytes, record r owned by function r, below the 16 symbols.
      c.records.push_back({"r" + std::to_string(r), pick(25), r});
    }
    for (int f = 0; f < recordCount; ++f) {
      for (int g = 0; g < recordCount; ++g) {
        // Each ordered pair of distinct functions interferes with a chance of one in three.
        if (f != g && pick(3) == 0) c.active.emplace_back(f, g);
      }
    }
    // Two runs on separate scenes, since placing records changes the banks' holes.
    ActRecRun product(c);
    ActRecRun reference(c);
    EXPECT_EQ(product.run(), referencePlacement(reference)) << "round " << round;
  }
}

}  // namespace

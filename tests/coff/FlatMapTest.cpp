// FlatMap against std::map as the model: every operation the object model
// uses, in tables of small cases and in random sequences, must leave both
// with the same entries in the same order and give the same answers.
#include "FlatMap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Flat = FlatMap<int, std::string>;
using Model = std::map<int, std::string>;

// The operations that apply() runs on both containers. eraseKey erases by key; eraseFound looks
// the key up with find and erases through the iterator; clear ignores the step's key and text.
enum class Op { insert, emplace, tryEmplace, subscript, assignOrInsert, eraseKey, eraseFound, clear };

// One operation with its key and text. The text is a C string so the test tables can be written
// inline, and it is turned into a std::string at each apply call.
struct Step {
  Op op;
  int key;
  const char* text;
};

// Applies one step to both and checks that they answer alike.
void apply(const Step& step, Flat& flat, Model& model) {
  // Both containers get an equal std::string built from this one copy, so any difference in the
  // stored values comes from the containers themselves.
  const std::string text = step.text;
  switch (step.op) {
    case Op::insert: {
      // For a key that is already held, insert returns the entry it holds and leaves the old value
      // in place. The "a held key keeps its value" case depends on second still being "a" after
      // inserting "b".
      const auto [f, fNew] = flat.insert({step.key, text});
      const auto [m, mNew] = model.insert({step.key, text});
      EXPECT_EQ(fNew, mNew);
      EXPECT_EQ(f->second, m->second);
      break;
    }
    case Op::emplace: {
      const auto [f, fNew] = flat.emplace(step.key, text);
      const auto [m, mNew] = model.emplace(step.key, text);
      EXPECT_EQ(fNew, mNew);
      // Only the keys are compared here. The value stored for a held key is covered by the
      // look-ups that follow each step.
      EXPECT_EQ(f->first, m->first);
      break;
    }
    case Op::tryEmplace: {
      const auto [f, fNew] = flat.try_emplace(step.key, text);
      const auto [m, mNew] = model.try_emplace(step.key, text);
      EXPECT_EQ(fNew, mNew);
      EXPECT_EQ(f->second, m->second);
      break;
    }
    // For an absent key, operator[] first creates an empty string and then appends to it. Two
    // subscripts of key 3 with "a" and then "b" leave "ab".
    case Op::subscript:
      flat[step.key] += text;
      model[step.key] += text;
      break;
    case Op::assignOrInsert:
      // The bool is true only when an entry was inserted; the value is replaced either way. So on
      // the same key, "a" then "b" gives true then false, and the value ends as "b".
      EXPECT_EQ(flat.insert_or_assign(step.key, text).second,
                model.insert_or_assign(step.key, text).second);
      break;
    case Op::eraseKey:
      EXPECT_EQ(flat.erase(step.key), model.erase(step.key));
      break;
    case Op::eraseFound: {
      const auto f = flat.find(step.key);
      const auto m = model.find(step.key);
      // ASSERT returns only from apply. The random test therefore checks HasFatalFailure after
      // each step.
      ASSERT_EQ(f == flat.end(), m == model.end());
      if (f == flat.end()) break;
      // erase(iterator) returns the entry after the erased one, or end for the last. Both
      // containers must agree on which it is and on its key.
      const auto fNext = flat.erase(f);
      const auto mNext = model.erase(m);
      ASSERT_EQ(fNext == flat.end(), mNext == model.end());
      if (fNext != flat.end()) {
        EXPECT_EQ(fNext->first, mNext->first);
      }
      break;
    }
    case Op::clear:
      flat.clear();
      model.clear();
      break;
  }
}

// Every look-up answers as the model does, for keys held and keys between.
void expectSameLookUps(const Flat& flat, const Model& model, int low, int high) {
  // Compares the FlatMap directly with the std::map, entry by entry in order, before the
  // key-by-key checks below.
  ASSERT_EQ(flat, model);
  EXPECT_EQ(flat.size(), model.size());
  EXPECT_EQ(flat.empty(), model.empty());
  // Walks every key in the range, including keys that are not held. This way lower_bound and
  // upper_bound are checked in the gaps between held keys and beyond both ends.
  for (int key = low; key <= high; ++key) {
    SCOPED_TRACE(key);
    EXPECT_EQ(flat.count(key), model.count(key));
    EXPECT_EQ(flat.contains(key), model.contains(key));
    const auto f = flat.find(key);
    const auto m = model.find(key);
    ASSERT_EQ(f == flat.end(), m == model.end());
    if (m != model.end()) {
      EXPECT_EQ(f->second, m->second);
      EXPECT_EQ(flat.at(key), model.at(key));
    } else {
      // Like std::map::at, at must throw std::out_of_range for a key that is not held. It must not
      // insert the key.
      EXPECT_THROW(static_cast<void>(flat.at(key)), std::out_of_range);
    }
    const auto fLow = flat.lower_bound(key);
    const auto mLow = model.lower_bound(key);
    ASSERT_EQ(fLow == flat.end(), mLow == model.end());
    if (mLow != model.end()) {
      EXPECT_EQ(fLow->first, mLow->first);
    }
    const auto fHigh = flat.upper_bound(key);
    const auto mHigh = model.upper_bound(key);
    ASSERT_EQ(fHigh == flat.end(), mHigh == model.end());
    if (mHigh != model.end()) {
      EXPECT_EQ(fHigh->first, mHigh->first);
    }
  }
  // rbegin is dereferenced only on a non-empty model; an empty table has no last entry.
  if (!model.empty()) {
    EXPECT_EQ(flat.rbegin()->first, model.rbegin()->first);
  }
}

struct Case {
  const char* title;
  std::vector<Step> steps;
};

// After each step, every look-up is checked over -6..10. That range encloses every key the cases
// use (-5..9) with room on both sides.
TEST(FlatMap, OperationsAnswerAsStdMap) {
  const Case cases[] = {
      {"ascending appends", {{Op::insert, 1, "a"}, {Op::emplace, 2, "b"}, {Op::subscript, 5, "c"}}},
      {"descending inserts", {{Op::insert, 9, "a"}, {Op::insert, 5, "b"}, {Op::emplace, 1, "c"}}},
      {"inserts between", {{Op::insert, 1, "a"}, {Op::insert, 9, "b"}, {Op::tryEmplace, 4, "c"},
                           {Op::subscript, 6, "d"}, {Op::insert, 5, "e"}}},
      {"a held key keeps its value",
       {{Op::insert, 3, "a"}, {Op::insert, 3, "b"}, {Op::emplace, 3, "c"}, {Op::tryEmplace, 3, "d"}}},
      {"subscript adds to a held value", {{Op::subscript, 3, "a"}, {Op::subscript, 3, "b"}}},
      {"insert_or_assign replaces",
       {{Op::assignOrInsert, 4, "a"}, {Op::assignOrInsert, 4, "b"}, {Op::assignOrInsert, 2, "c"}}},
      {"erase by key, held and not",
       {{Op::insert, 1, "a"}, {Op::insert, 2, "b"}, {Op::insert, 3, "c"}, {Op::eraseKey, 2, ""},
        {Op::eraseKey, 2, ""}, {Op::eraseKey, 7, ""}}},
      {"erase through find, first, middle and last",
       {{Op::insert, 1, "a"}, {Op::insert, 2, "b"}, {Op::insert, 3, "c"}, {Op::insert, 4, "d"},
        {Op::eraseFound, 2, ""}, {Op::eraseFound, 4, ""}, {Op::eraseFound, 1, ""},
        {Op::eraseFound, 8, ""}}},
      {"clear, then fill again",
       {{Op::insert, 5, "a"}, {Op::clear, 0, ""}, {Op::insert, 2, "b"}, {Op::insert, 1, "c"}}},
      {"negative keys", {{Op::insert, -1, "a"}, {Op::insert, -5, "b"}, {Op::insert, 0, "c"}}},
  };
  // Each case starts from empty containers, so no case depends on another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Flat flat;
    Model model;
    for (const Step& step : c.steps) {
      apply(step, flat, model);
      expectSameLookUps(flat, model, -6, 10);
    }
  }
}

TEST(FlatMap, RandomSequencesAnswerAsStdMap) {
  // clear is left out, so the random tables can grow over all 600 steps.
  const Op ops[] = {Op::insert,         Op::emplace,  Op::tryEmplace, Op::subscript,
                    Op::assignOrInsert, Op::eraseKey, Op::eraseFound};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    // Narrow key ranges meet held keys often, wide ones grow large tables.
    const int range = seed % 2 == 0 ? 16 : 400;
    // For range 16 the keys are -4..16, which hits held keys often. For range 400 the keys are
    // -100..400, which builds large tables.
    std::uniform_int_distribution<int> key(-range / 4, range);
    std::uniform_int_distribution<std::size_t> op(0, std::size(ops) - 1);
    Flat flat;
    Model model;
    for (int i = 0; i < 600; ++i) {
      // Every third step stores "x"; the others store a long text. Long values have to keep their
      // contents while the table moves its entries.
      const Step step{ops[op(random)], key(random), i % 3 == 0 ? "x" : "a text longer than any SSO"};
      apply(step, flat, model);
      // After a fatal failure inside apply, this return ends the whole test, so the later seeds
      // are not run.
      if (::testing::Test::HasFatalFailure()) return;
    }
    // The check range reaches one past the keys on each side. Look-ups below the smallest key and
    // above the largest one are tested too.
    expectSameLookUps(flat, model, -range / 4 - 1, range + 1);
  }
}

TEST(FlatMap, StringKeysIterateInNameOrder) {
  FlatMap<std::string, int> flat;
  std::map<std::string, int> model;
  // ".code" is counted twice. The empty name and the upper/lower-case pair check that ordering is
  // bytewise string comparison.
  for (const char* name : {".data", ".code", "code_1", ".bss", "a", "B", "", ".code"}) {
    flat[name] += 1;
    model[name] += 1;
  }
  EXPECT_EQ(flat, model);
  std::vector<std::string> order;
  for (const auto& [name, count] : flat) order.push_back(name);
  // Bytewise order puts the empty string first, then names starting with '.', then 'B' before 'a',
  // then "code_1".
  EXPECT_EQ(order, (std::vector<std::string>{"", ".bss", ".code", ".data", "B", "a", "code_1"}));
  EXPECT_EQ(flat.at(".code"), 2);
}

TEST(FlatMap, InitializerListKeepsTheFirstOfEqualKeys) {
  // Key 4 appears twice. As with std::map's initializer list, the first value "d" is kept and "e"
  // is dropped.
  const Flat flat{{4, "d"}, {1, "a"}, {4, "e"}, {2, "b"}};
  EXPECT_EQ(flat, (Model{{4, "d"}, {1, "a"}, {4, "e"}, {2, "b"}}));
  EXPECT_EQ(flat, (Flat{{1, "a"}, {2, "b"}, {4, "d"}}));
  // A table with an entry missing must compare unequal.
  EXPECT_NE(flat, (Flat{{1, "a"}, {2, "b"}}));
  Flat assigned;
  // Assigning from an unsorted list replaces the contents and sorts them by key.
  assigned = {{7, "x"}, {3, "y"}};
  EXPECT_EQ(assigned, (Model{{3, "y"}, {7, "x"}}));
}

TEST(FlatMap, FromUnsortedMergesEqualKeysInTheirOrder) {
  struct Row {
    const char* title;
    Flat::Items items;
    Model expected;
  };
  // The merge function gets the value kept so far and the later value of an equal key. Here it
  // appends, so key 2 with "x", "y", "w" becomes "xyw".
  const auto append = [](std::string& kept, std::string&& later) { kept += later; };
  const Row rows[] = {
      {"nothing", {}, {}},
      {"one", {{3, "a"}}, {{3, "a"}}},
      {"sorted already", {{1, "a"}, {2, "b"}, {3, "c"}}, {{1, "a"}, {2, "b"}, {3, "c"}}},
      {"reversed", {{3, "c"}, {2, "b"}, {1, "a"}}, {{1, "a"}, {2, "b"}, {3, "c"}}},
      {"equal keys joined in order",
       {{2, "x"}, {1, "a"}, {2, "y"}, {0, "z"}, {2, "w"}, {1, "b"}},
       {{0, "z"}, {1, "ab"}, {2, "xyw"}}},
      {"all equal", {{5, "a"}, {5, "b"}, {5, "c"}}, {{5, "abc"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    // fromUnsorted sorts by key and joins equal keys in the order they were given. Empty input
    // gives an empty table.
    const Flat flat = Flat::fromUnsorted(row.items, append);
    EXPECT_EQ(flat, row.expected);
    expectSameLookUps(flat, row.expected, -1, 6);
  }
}

TEST(FlatMap, EmplaceHintAndReverseIteration) {
  Flat flat;
  flat.emplace_hint(flat.end(), 4, "b");
  flat.emplace_hint(flat.end(), 9, "c");
  // The hint end is correct for keys 4 and 9 but wrong for 1. The entry must still land first,
  // which gives "cba" when reading backwards from key 9.
  flat.emplace_hint(flat.end(), 1, "a");  // a wrong hint is only a hint
  std::string backwards;
  for (auto it = flat.rbegin(); it != flat.rend(); ++it) backwards += it->second;
  EXPECT_EQ(backwards, "cba");
}

TEST(FlatMap, AscendingAppendsKeepLittleRoomUnused) {
  FlatMap<int, int> flat;
  // Counts how often the entries' storage moved. The first append always counts, because storage
  // starts as null.
  Flat::size_type moves = 0;
  const int* storage = nullptr;
  for (int key = 0; key < 20000; ++key) {
    flat[key] = key;
    // The address of the first value changes only when the storage is reallocated.
    if (&flat.begin()->second != storage) ++moves;
    storage = &flat.begin()->second;
  }
  EXPECT_EQ(flat.size(), 20000u);
  EXPECT_EQ(flat.rbegin()->second, 19999);
  // A quarter more room at each growth: about 40 moves for 20,000 entries,
  // and never more than a quarter of the table unused.
  EXPECT_LT(moves, 60u);
  // With 20,000 entries, capacity may be at most 20000 + 5000 + 4 = 25,004.
  EXPECT_LE(flat.capacity(), flat.size() + flat.size() / 4 + 4);
  FlatMap<int, int> reserved;
  // After reserve(1000), the thousand ascending appends must all fit without reallocating. The
  // first value's address therefore stays the same.
  reserved.reserve(1000);
  reserved[0] = 0;
  const int* first = &reserved.begin()->second;
  for (int key = 1; key < 1000; ++key) reserved[key] = key;
  EXPECT_EQ(&reserved.begin()->second, first);  // filled in the room made for it
}

}  // namespace

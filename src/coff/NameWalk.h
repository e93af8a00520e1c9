// Look-ups of one key after another in a table keyed by name (a std::map or
// a FlatMap) that run through a few ascending runs of keys at once, as a
// link's walk of its sections input by input does (an input's code, its
// data, its images...). Per run the walk keeps the entry behind the one it
// found last and tries those first, at the cost of a comparison for
// equality each; a key found there costs no search of the table. A key
// found elsewhere starts a new run in place of the one started longest ago.
//
// The table must not gain or lose entries while the walk is in use.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

template <typename Table, std::size_t Runs = 4>
class NameWalk {
 public:
  // The table's iterator: a const_iterator when the table is const.
  using Iterator = decltype(std::declval<Table&>().begin());

  explicit NameWalk(Table& table) : cTable(table) { cNext.fill(table.end()); }

  // The key's entry, or the table's end() when it has none.
  template <typename Key>
  Iterator find(const Key& key) {
    for (Iterator& next : cNext) {
      if (next == cTable.end() || !(next->first == key)) continue;
      const Iterator found = next;
      next = std::next(found);
      return found;
    }
    const Iterator found = cTable.find(key);
    if (found != cTable.end()) cNext[cStarted++ % Runs] = std::next(found);
    return found;
  }

  // The value of the key's entry, or null when the table has none.
  template <typename Key>
  auto* valueOf(const Key& key) {
    const Iterator found = find(key);
    return found == cTable.end() ? nullptr : &found->second;
  }

 private:
  Table& cTable;
  std::array<Iterator, Runs> cNext;
  std::size_t cStarted = 0;  // runs started so far
};

// An ordered map held as one sorted vector of key-value pairs: the part of
// std::map's interface that the object model uses, at a fraction of its
// memory (no node, no per-entry allocation beyond what the values hold).
//
// Inserting a key greater than every key held appends in O(1) amortised, so
// a table filled in ascending key order (a reader in file order, a string
// table in offset order, sections numbered 1, 2, 3...) costs no more than a
// vector. Any other insert moves the entries behind it: O(n). fromUnsorted
// builds a table from entries in any order in O(n log n).
//
// Unlike std::map, every insert and erase invalidates iterators, pointers and
// references into the table, and the key of an entry reached through an
// iterator must not be changed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

template <typename Key, typename Value, typename Compare = std::less<Key>>
class FlatMap {
 public:
  using key_type = Key;
  using mapped_type = Value;
  using value_type = std::pair<Key, Value>;
  using key_compare = Compare;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = value_type&;
  using const_reference = const value_type&;
  using Items = std::vector<value_type>;
  using iterator = typename Items::iterator;
  using const_iterator = typename Items::const_iterator;
  using reverse_iterator = typename Items::reverse_iterator;
  using const_reverse_iterator = typename Items::const_reverse_iterator;

  FlatMap() = default;
  // As std::map: of entries with equal keys the first is kept.
  FlatMap(std::initializer_list<value_type> items) {
    cItems.reserve(items.size());
    for (const value_type& item : items) insert(item);
  }
  FlatMap& operator=(std::initializer_list<value_type> items) {
    *this = FlatMap(items);
    return *this;
  }

  // A table of entries in any order. Of entries with equal keys the first
  // stays, and `merge(kept, later)` takes in each later one, in the order
  // they stood.
  template <typename Merge>
  static FlatMap fromUnsorted(Items items, Merge merge) {
    const auto keyLess = [](const value_type& a, const value_type& b) {
      return Compare()(a.first, b.first);
    };
    if (!std::is_sorted(items.begin(), items.end(), keyLess)) {
      std::stable_sort(items.begin(), items.end(), keyLess);
    }
    if (!items.empty()) {
      auto kept = items.begin();
      for (auto next = std::next(kept); next != items.end(); ++next) {
        if (!Compare()(kept->first, next->first)) {
          merge(kept->second, std::move(next->second));
        } else if (++kept != next) {
          *kept = std::move(*next);
        }
      }
      items.erase(std::next(kept), items.end());
    }
    FlatMap table;
    table.cItems = std::move(items);
    return table;
  }

  iterator begin() noexcept { return cItems.begin(); }
  const_iterator begin() const noexcept { return cItems.begin(); }
  const_iterator cbegin() const noexcept { return cItems.cbegin(); }
  iterator end() noexcept { return cItems.end(); }
  const_iterator end() const noexcept { return cItems.end(); }
  const_iterator cend() const noexcept { return cItems.cend(); }
  reverse_iterator rbegin() noexcept { return cItems.rbegin(); }
  const_reverse_iterator rbegin() const noexcept { return cItems.rbegin(); }
  reverse_iterator rend() noexcept { return cItems.rend(); }
  const_reverse_iterator rend() const noexcept { return cItems.rend(); }

  bool empty() const noexcept { return cItems.empty(); }
  size_type size() const noexcept { return cItems.size(); }
  void clear() noexcept { cItems.clear(); }
  size_type capacity() const noexcept { return cItems.capacity(); }
  // Room for `count` entries, so that filling the table allocates once.
  void reserve(size_type count) { cItems.reserve(count); }
  void shrink_to_fit() { cItems.shrink_to_fit(); }

  iterator lower_bound(const Key& key) { return begin() + lowerIndex(key); }
  const_iterator lower_bound(const Key& key) const { return begin() + lowerIndex(key); }
  iterator upper_bound(const Key& key) {
    return std::upper_bound(begin(), end(), key, KeyAfter());
  }
  const_iterator upper_bound(const Key& key) const {
    return std::upper_bound(begin(), end(), key, KeyAfter());
  }

  iterator find(const Key& key) { return begin() + foundIndex(key); }
  const_iterator find(const Key& key) const { return begin() + foundIndex(key); }
  size_type count(const Key& key) const { return foundIndex(key) == size() ? 0 : 1; }
  bool contains(const Key& key) const { return count(key) != 0; }

  Value& at(const Key& key) { return cItems[heldIndex(key)].second; }
  const Value& at(const Key& key) const { return cItems[heldIndex(key)].second; }

  Value& operator[](const Key& key) { return try_emplace(key).first->second; }
  Value& operator[](Key&& key) { return try_emplace(std::move(key)).first->second; }

  template <typename K, typename... Args>
  std::pair<iterator, bool> try_emplace(K&& key, Args&&... args) {
    const size_type at = placeFor(key);
    if (at < size() && !Compare()(key, cItems[at].first)) return {begin() + at, false};
    makeRoomForOne();
    const auto placed = cItems.emplace(begin() + at, std::piecewise_construct,
                                       std::forward_as_tuple(std::forward<K>(key)),
                                       std::forward_as_tuple(std::forward<Args>(args)...));
    return {placed, true};
  }

  template <typename V>
  std::pair<iterator, bool> insert_or_assign(const Key& key, V&& value) {
    auto [at, inserted] = try_emplace(key, std::forward<V>(value));
    if (!inserted) at->second = std::forward<V>(value);
    return {at, inserted};
  }

  std::pair<iterator, bool> insert(const value_type& item) { return insertItem(value_type(item)); }
  std::pair<iterator, bool> insert(value_type&& item) { return insertItem(std::move(item)); }

  template <typename... Args>
  std::pair<iterator, bool> emplace(Args&&... args) {
    return insertItem(value_type(std::forward<Args>(args)...));
  }
  // The hint is not needed: an entry behind the last goes in at the end anyway.
  template <typename... Args>
  iterator emplace_hint(const_iterator, Args&&... args) {
    return emplace(std::forward<Args>(args)...).first;
  }

  size_type erase(const Key& key) {
    const size_type at = foundIndex(key);
    if (at == size()) return 0;
    cItems.erase(begin() + at);
    return 1;
  }
  iterator erase(const_iterator position) { return cItems.erase(position); }
  iterator erase(iterator position) { return cItems.erase(position); }
  iterator erase(const_iterator first, const_iterator last) { return cItems.erase(first, last); }

  void swap(FlatMap& other) noexcept { cItems.swap(other.cItems); }

  friend bool operator==(const FlatMap& a, const FlatMap& b) { return a.cItems == b.cItems; }
  // The same entries as a std::map holds, in the same order.
  template <typename OtherCompare, typename Allocator>
  friend bool operator==(const FlatMap& a, const std::map<Key, Value, OtherCompare, Allocator>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const value_type& x, const auto& y) {
      return x.first == y.first && x.second == y.second;
    });
  }

 private:
  struct KeyBefore {
    bool operator()(const value_type& item, const Key& key) const { return Compare()(item.first, key); }
  };
  struct KeyAfter {
    bool operator()(const Key& key, const value_type& item) const { return Compare()(key, item.first); }
  };

  size_type lowerIndex(const Key& key) const {
    return static_cast<size_type>(std::lower_bound(cItems.begin(), cItems.end(), key, KeyBefore()) -
                                  cItems.begin());
  }

  // Where the key stands or would go in: behind the last entry without a
  // search when it is greater than every key held.
  template <typename K>
  size_type placeFor(const K& key) const {
    if (cItems.empty() || Compare()(cItems.back().first, key)) return size();
    return lowerIndex(key);
  }

  // The key's index, or size() when it is not held.
  size_type foundIndex(const Key& key) const {
    const size_type at = lowerIndex(key);
    return at < size() && !Compare()(key, cItems[at].first) ? at : size();
  }

  // As std::map::at: a key that is not held throws.
  size_type heldIndex(const Key& key) const {
    const size_type at = foundIndex(key);
    if (at == size()) throw std::out_of_range("FlatMap::at");
    return at;
  }

  std::pair<iterator, bool> insertItem(value_type&& item) {
    const size_type at = placeFor(item.first);
    if (at < size() && !Compare()(item.first, cItems[at].first)) return {begin() + at, false};
    makeRoomForOne();
    return {cItems.insert(begin() + at, std::move(item)), true};
  }

  // A full table grows by a quarter, not the vector's double: a large table
  // filled one entry at a time keeps little unused room.
  void makeRoomForOne() {
    if (cItems.size() == cItems.capacity()) cItems.reserve(cItems.size() + cItems.size() / 4 + 4);
  }

  Items cItems;
};

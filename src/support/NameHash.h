// A hash of names that finds a std::string key by a view of its bytes,
// without making a string: for unordered containers of names asked by
// views (std::equal_to<> beside it).
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

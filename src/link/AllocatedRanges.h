// The allocated ranges of sections, for the phases that build the output:
// they ask for the sections in a few runs of ascending names at once (an
// input's code, its data...), so each memory block's ranges are found
// through a NameWalk of its own rather than a search per section.
#pragma once

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "MemTarg.h"
#include "NameWalk.h"
#include "Platform.h"

class AllocatedRanges {
 public:
  // The range allocated to the section in `memory`, which must hold it. The
  // block must not allocate while this lives.
  const Range& of(const Memory& memory, const std::string& name) {
    auto walk = std::find_if(cWalks.begin(), cWalks.end(),
                             [&](const auto& item) { return item.first == &memory; });
    if (walk == cWalks.end()) {
      cWalks.emplace_back(&memory, Walk(memory.getAllocated()));
      walk = std::prev(cWalks.end());
    }
    const auto range = walk->second.find(name);
    VV_ASSERT(range != memory.getAllocated().end() && range->second.isAllocated());
    return range->second;
  }

 private:
  using Walk = NameWalk<const std::map<std::string, Range>>;
  std::vector<std::pair<const Memory*, Walk>> cWalks;
};

// The section tables: one row per name, columns that a row may lack, and
// readers that never make a row.
#include "SectionTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "MemTarg.h"

namespace {

// Every reader of one name, as text: what the phases see of it.
std::string columnsOf(const SectionTable& table, const std::string& name) {
  const Memory* memory = table.memoryOf(name);
  return "size " + std::string(table.hasSize(name) ? "" : "unset ") +
         std::to_string(table.sizeOf(name)) + ", type " +
         std::string(table.hasType(name) ? "" : "unset ") + std::to_string(table.typeOf(name)) +
         ", input " + std::to_string(table.isFromInput(name)) + ", flags " +
         std::to_string(table.isAbsolute(name)) + std::to_string(table.isShared(name)) +
         std::to_string(table.isOverlay(name)) + std::to_string(table.isAccess(name)) +
         ", memory " + (memory == nullptr ? "none" : memory->getName());
}

TEST(SectionTable, ReadersOfAMissingNameGiveDefaultsAndMakeNoRow) {
  SectionTable table;
  table.setSize("known", 4);
  EXPECT_EQ(columnsOf(table, "ghost"),
            "size unset 0, type unset 0, input 0, flags 0000, memory none");
  EXPECT_EQ(table.find("ghost"), nullptr);
  EXPECT_EQ(table.rowCount(), 1u);
}

TEST(SectionTable, EachSetterFillsItsColumnOnly) {
  Memory bank("gpr", 0x20, 0x7F, ram, false, false, false, "", "", 0);
  struct Case {
    const char* title;
    void (*set)(SectionTable&, Memory&);
    const char* expected;
  };
  const Case cases[] = {
      {"a size of 0 is a size", [](SectionTable& t, Memory&) { t.setSize("s", 0); },
       "size 0, type unset 0, input 0, flags 0000, memory none"},
      {"a kind", [](SectionTable& t, Memory&) { t.setType("s", Coff::romdata); },
       "size unset 0, type 4, input 0, flags 0000, memory none"},
      {"a memory", [](SectionTable& t, Memory& m) { t.setMemory("s", &m); },
       "size unset 0, type unset 0, input 0, flags 0000, memory gpr"},
      {"an input's attributes",
       [](SectionTable& t, Memory&) {
         SectionEntry& row = t.row("s");
         row.fromInput = true;
         row.shared = true;
         row.access = true;
       },
       "size unset 0, type unset 0, input 1, flags 0101, memory none"},
  };
  for (const Case& c : cases) {
    SectionTable table;
    c.set(table, bank);
    EXPECT_EQ(columnsOf(table, "s"), c.expected) << c.title;
    EXPECT_EQ(table.rowCount(), 1u) << c.title;
  }
}

TEST(SectionTable, RowsWalkInNameOrderAndGoWhole) {
  Memory bank("gpr", 0x20, 0x7F, ram, false, false, false, "", "", 0);
  SectionTable table;
  table.setType("b", Coff::code);
  table.setSize("b", 2);
  table.setMemory("b", &bank);
  table.setSize("a", 1);
  table.setMemory(".stack", &bank);
  std::vector<std::string> names;
  for (const auto& [name, entry] : table) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{".stack", "a", "b"}));
  table.erase("b");
  EXPECT_EQ(table.find("b"), nullptr);
  EXPECT_EQ(columnsOf(table, "b"), "size unset 0, type unset 0, input 0, flags 0000, memory none");
  EXPECT_EQ(table.rowCount(), 2u);
}

// The names of a walk, in the order visited.
std::vector<std::string> walk(const SectionTable& table) {
  std::vector<std::string> names;
  for (const auto& [name, entry] : table) names.push_back(name);
  return names;
}

// The names of an input read: not in name order, some repeated.
std::string inputName(unsigned k) { return "s" + std::to_string((k * 7919u) % 1000u); }

TEST(SectionTable, RowsAddedInAnyOrderAreFoundAtOnceAndWalkSorted) {
  SectionTable table;
  std::map<std::string, std::uint32_t> model;
  for (unsigned k = 0; k < 1500; ++k) {
    const std::string name = inputName(k);
    // Each name is looked up before it is added, as an input read does.
    const SectionEntry* known = table.find(name);
    ASSERT_EQ(known != nullptr, model.count(name) != 0) << name;
    table.row(name).size += k;
    model[name] += k;
  }
  std::vector<std::string> names;
  for (const auto& [name, size] : model) {
    names.push_back(name);
    EXPECT_EQ(table.find(name)->size, size) << name;
  }
  EXPECT_EQ(walk(table), names);
  EXPECT_EQ(table.rowCount(), model.size());
}

TEST(SectionTable, ARowStaysWhereItIsWhileOthersAreAddedAndErased) {
  SectionTable table;
  SectionEntry& first = table.row("m");
  first.size = 7;
  for (unsigned k = 0; k < 500; ++k) table.row(inputName(k));
  table.erase("s0");
  walk(table);
  for (unsigned k = 0; k < 500; ++k) table.row("t" + std::to_string(k));
  EXPECT_EQ(&first, table.find("m"));
  EXPECT_EQ(first.size, 7u);
}

// As placement does: each input row gets a row of its own during the walk.
// The walk visits the rows it began with, each once; the new rows are found
// at once and walked in their place afterwards.
TEST(SectionTable, RowsAddedDuringAWalkComeInTheNextWalk) {
  SectionTable table;
  for (const char* name : {"d", "b", "a", "c"}) table.row(name).fromInput = true;
  std::vector<std::string> visited;
  for (const auto& [name, entry] : table) {
    visited.push_back(name);
    const std::string image = name + "_i";
    table.setSize(image, 1);
    EXPECT_EQ(table.sizeOf(image), 1u);
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(walk(table),
            (std::vector<std::string>{"a", "a_i", "b", "b_i", "c", "c_i", "d", "d_i"}));
  EXPECT_EQ(table.rowCount(), 8u);
}

// A walk that begins while another is under way, after a row was added:
// the first walk goes on behind its row, missing none and repeating none.
TEST(SectionTable, AWalkGoesOnBehindItsRowWhenAnotherWalkBegins) {
  SectionTable table;
  for (const char* name : {"a", "c", "e"}) table.row(name);
  std::vector<std::string> visited;
  for (auto outer = table.begin(); outer != table.end(); ++outer) {
    visited.push_back(outer->first);
    if (outer->first == "c") {
      table.row("b");
      table.row("d");
      EXPECT_EQ(walk(table), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    }
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"a", "c", "d", "e"}));
}

// As the pruning of empty sections does: the walk steps on, then the row
// behind it goes.
TEST(SectionTable, ErasingBehindAWalkMissesNoRow) {
  struct Case {
    const char* title;
    std::vector<std::string> erased;
  };
  const Case cases[] = {
      {"none", {}},
      {"the first", {"a"}},
      {"every other", {"a", "c", "e"}},
      {"all", {"a", "b", "c", "d", "e"}},
  };
  for (const Case& c : cases) {
    SectionTable table;
    for (const char* name : {"e", "d", "c", "b", "a"}) table.row(name);
    std::vector<std::string> visited;
    std::vector<std::string> kept;
    for (auto entry = table.begin(); entry != table.end();) {
      const std::string name = entry->first;
      ++entry;
      visited.push_back(name);
      if (std::find(c.erased.begin(), c.erased.end(), name) != c.erased.end()) {
        table.erase(name);
      } else {
        kept.push_back(name);
      }
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"a", "b", "c", "d", "e"})) << c.title;
    EXPECT_EQ(walk(table), kept) << c.title;
    EXPECT_EQ(table.rowCount(), kept.size()) << c.title;
    for (const std::string& name : c.erased) EXPECT_EQ(table.find(name), nullptr) << c.title;
  }
}

// An erased name made again has an empty row, in its place of the order,
// whether or not a walk came between.
TEST(SectionTable, AnErasedNameComesBackEmpty) {
  for (const bool walkBetween : {false, true}) {
    SectionTable table;
    table.setSize("b", 3);
    table.setType("b", Coff::code);
    table.setSize("a", 1);
    table.setSize("c", 1);
    walk(table);
    table.erase("b");
    table.erase("b");
    EXPECT_EQ(table.rowCount(), 2u);
    if (walkBetween) {
      EXPECT_EQ(walk(table), (std::vector<std::string>{"a", "c"}));
    }
    table.setSize("b", 0);
    EXPECT_EQ(columnsOf(table, "b"), "size 0, type unset 0, input 0, flags 0000, memory none")
        << walkBetween;
    EXPECT_EQ(walk(table), (std::vector<std::string>{"a", "b", "c"})) << walkBetween;
    EXPECT_EQ(table.rowCount(), 3u) << walkBetween;
  }
}

}  // namespace

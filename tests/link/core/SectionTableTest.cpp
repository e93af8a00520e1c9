// The section tables: one row per name, columns that a row may lack, and
// readers that never make a row.
#include "SectionTable.h"

#include <gtest/gtest.h>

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

}  // namespace

/*
 * Checks the shared Trace registry of named switches: lookups, registration, on and off values,
 * and clearing. The fixture clears the registry before and after each test because its keys
 * outlive a single test.
 */
#include "Trace.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override { Trace::clear(); }
  void TearDown() override { Trace::clear(); }
};

// isDeclared only looks, while isOn registers an unknown key as off, so the second isDeclared
// turns true.
TEST_F(TraceTest, UnknownKeyIsOffAndRegistered) {
  EXPECT_FALSE(Trace::isDeclared("Linker::mapSections"));
  EXPECT_FALSE(Trace::isOn("Linker::mapSections"));
  EXPECT_TRUE(Trace::isDeclared("Linker::mapSections"));
  EXPECT_FALSE(Trace::isOn("Linker::mapSections"));
}

TEST_F(TraceTest, DeclareKeepsAnExistingValue) {
  Trace::set("Coff::preWrite", 1);
  EXPECT_EQ(Trace::declare("Coff::preWrite"), "Coff::preWrite");
  EXPECT_TRUE(Trace::isOn("Coff::preWrite"));
  EXPECT_EQ(Trace::declare("MapFile::write"), "MapFile::write");
  EXPECT_TRUE(Trace::isDeclared("MapFile::write"));
  EXPECT_FALSE(Trace::isOn("MapFile::write"));
}

TEST_F(TraceTest, SetSwitchesOnAndOff) {
  const struct {
    int value;
    bool on;
  } cases[] = {{1, true}, {0, false}, {-1, true}, {42, true}, {0, false}};
  for (const auto& c : cases) {
    // Any nonzero value switches the key on, negative ones included, and set returns the key it
    // was given.
    EXPECT_EQ(Trace::set("debug", c.value), "debug");
    EXPECT_EQ(Trace::isOn("debug"), c.on) << c.value;
  }
}

TEST_F(TraceTest, TracePointNests) {
  EXPECT_FALSE(Trace::isOn(Trace::declare("Archive::makeSymbols")));
  Trace::set("Archive::makeSymbols", 1);
  EXPECT_TRUE(Trace::isOn(Trace::declare("Archive::makeSymbols")));
}

TEST_F(TraceTest, KeysAreDistinctByExactBytes) {
  Trace::set("Linker::link", 1);
  EXPECT_FALSE(Trace::isOn("linker::link"));
  EXPECT_FALSE(Trace::isOn("Linker::link "));
  EXPECT_TRUE(Trace::isOn("Linker::link"));
}

// A key is found again by the same bytes without a search; other text at
// the same place is another key.
TEST_F(TraceTest, OtherTextAtTheSamePlaceIsAnotherKey) {
  // The buffer is changed in place: lookups follow its current bytes, not its address, so the
  // altered text is a new key that isOn registers, and restoring the byte finds the first key
  // again.
  char key[] = "Linker::doPatchBRANT";
  Trace::set(key, 1);
  EXPECT_TRUE(Trace::isOn(key));
  key[std::size(key) - 2] = 'X';
  EXPECT_FALSE(Trace::isOn(key));
  EXPECT_TRUE(Trace::isDeclared("Linker::doPatchBRANX"));
  key[std::size(key) - 2] = 'T';
  EXPECT_TRUE(Trace::isOn(key));
  Trace::clear();
  EXPECT_FALSE(Trace::isOn(key));
}

TEST_F(TraceTest, ClearRemovesEveryKey) {
  Trace::set("Linker::link", 1);
  Trace::declare("Coff::preWrite");
  Trace::clear();
  EXPECT_FALSE(Trace::isDeclared("Coff::preWrite"));
  EXPECT_FALSE(Trace::isOn("Linker::link"));
}

}  // namespace

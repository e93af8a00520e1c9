// Loading: where each input's part of a placed section begins, and the inputs
// whose parts cannot be loaded.
#include <gtest/gtest.h>

#include <functional>

#include "PlacementTestSupport.h"

using namespace placementtest;

namespace {

constexpr std::uint32_t kCodeFlags = 0x20;
constexpr std::uint32_t kUDataFlags = 0x80;
constexpr std::uint32_t kAbsFlag = 0x1000;

// An object with one section of the name, flags, address and byte count.
ObjectBuilder withSection(const std::string& name, std::uint32_t flags, std::uint32_t bytes,
                          std::uint32_t address = 0) {
  ObjectBuilder object;
  object.fileHeader(0x1240, 0).optionalHeader(0x5678, 44200, 0x1110, 14, 8);
  SectionBuilder& section = object.section(name, flags, address);
  if ((flags & kUDataFlags) != 0) {
    section.size(bytes);
  } else {
    section.data(std::string(bytes, '\x5a'));
  }
  return object;
}

// A code page P at 0x100 (14-bit words) and a data bank D at 0x20.
void addMemories(Scene& scene) {
  scene.memory({MemoryList::code, "P", 0x100, 0x1FF}).memory({MemoryList::data, "D", 0x20, 0x7F});
}

const Coff& add(Scene& scene, const ObjectBuilder& object, const std::string& name) {
  std::unique_ptr<Coff> input = readObject(object, name);
  const Coff& added = *input;
  scene.state().addInput(std::move(input));
  return added;
}

std::uint32_t loadStart(Scene& scene, const Coff& input, const std::string& section) {
  return scene.state().memoryAt(section).getLoadStart(scene.state().inputKey(input), section);
}

// Places the relocatable code section .code of `size` bytes in P.
void placeCode(Scene& scene, std::uint32_t size, bool overlay = false) {
  scene.section({".code", Coff::code, size, false, 0, false, false, overlay});
  std::string error;
  ASSERT_TRUE(scene.linker().allocateRelUnassigned(scene.state().cCodePage, ".code", size,
                                                   overlay, error));
}

TEST(LoadSections, PartsFollowOneAnotherInInputOrder) {
  Scene scene(14);
  addMemories(scene);
  const Coff& a = add(scene, withSection(".code", kCodeFlags, 6), "a.o");
  const Coff& b = add(scene, withSection(".code", kCodeFlags, 6), "b.o");
  placeCode(scene, 12);
  std::string error;
  ASSERT_TRUE(scene.linker().loadSections(error)) << error;
  EXPECT_EQ(loadStart(scene, a, ".code"), 0x100u);
  EXPECT_EQ(loadStart(scene, b, ".code"), 0x103u);
}

TEST(LoadSections, OverlayPartsAllBeginAtTheStart) {
  Scene scene(14);
  addMemories(scene);
  const Coff& a = add(scene, withSection(".code", kCodeFlags, 6), "a.o");
  const Coff& b = add(scene, withSection(".code", kCodeFlags, 4), "b.o");
  placeCode(scene, 6, true);
  std::string error;
  ASSERT_TRUE(scene.linker().loadSections(error)) << error;
  EXPECT_EQ(loadStart(scene, a, ".code"), 0x100u);
  EXPECT_EQ(loadStart(scene, b, ".code"), 0x100u);
}

TEST(LoadSections, AnOddPartStartsTheNextAtAWholeWord) {
  Scene scene(14);
  addMemories(scene);
  add(scene, withSection(".code", kCodeFlags, 3), "a.o");
  const Coff& b = add(scene, withSection(".code", kCodeFlags, 4), "b.o");
  placeCode(scene, 7);
  std::string error;
  ASSERT_TRUE(scene.linker().loadSections(error)) << error;
  EXPECT_EQ(loadStart(scene, b, ".code"), 0x102u);
}

TEST(LoadSections, InputsOfOneNameAreToldApart) {
  Scene scene(14);
  addMemories(scene);
  const Coff& first = add(scene, withSection(".code", kCodeFlags, 2), "a.o");
  const Coff& second = add(scene, withSection(".code", kCodeFlags, 2), "a.o");
  placeCode(scene, 4);
  std::string error;
  ASSERT_TRUE(scene.linker().loadSections(error)) << error;
  EXPECT_EQ(loadStart(scene, first, ".code"), 0x100u);
  EXPECT_EQ(loadStart(scene, second, ".code"), 0x101u);
}

TEST(LoadSections, AnAbsolutePartBeginsAtItsAddress) {
  Scene scene(14);
  addMemories(scene);
  const Coff& a = add(scene, withSection("fixed", kUDataFlags | kAbsFlag, 4, 0x40), "a.o");
  scene.section({"fixed", Coff::udata, 4, true, 0x40});
  std::string error;
  ASSERT_TRUE(scene.linker().allocateAbsUnassigned(scene.state().cDataBanks, "fixed", 0x40, 4,
                                                   false, error));
  ASSERT_TRUE(scene.linker().loadSections(error)) << error;
  EXPECT_EQ(loadStart(scene, a, "fixed"), 0x40u);
}

struct RefusalCase {
  const char* title;
  std::function<void(Scene&)> build;
  std::string message;
};

TEST(LoadSections, PartsThatCannotBeLoadedEndTheLink) {
  const std::vector<RefusalCase> cases = {
      {"a section without a memory",
       [](Scene& s) {
         add(s, withSection(".code", kCodeFlags, 2), "a.o");
         s.section({".code", Coff::code, 2});
       },
       ".code not allocated???"},
      {"odd parts that need more words than the range holds",
       [](Scene& s) {
         add(s, withSection(".code", kCodeFlags, 3), "a.o");
         add(s, withSection(".code", kCodeFlags, 3), "b.o");
         placeCode(s, 6);
       },
       "section '.code' of file 'b.o' does not fit in the range allocated to the section."},
      {"a part larger than the placed section",
       [](Scene& s) {
         add(s, withSection(".code", kCodeFlags, 8), "a.o");
         placeCode(s, 0);
       },
       "section '.code' of file 'a.o' does not fit in the range allocated to the section."},
      {"an overlay part larger than the placed section",
       [](Scene& s) {
         add(s, withSection(".code", kCodeFlags, 8), "a.o");
         placeCode(s, 4, true);
       },
       "section '.code' of file 'a.o' does not fit in the range allocated to the section."},
      {"a section twice in one input",
       [](Scene& s) {
         ObjectBuilder object = withSection(".code", kCodeFlags, 2);
         object.section(".code", kCodeFlags).data({1, 2});
         add(s, object, "a.o");
         placeCode(s, 4);
       },
       "section '.code' occurs more than once in file 'a.o'."},
  };
  for (const RefusalCase& c : cases) {
    Scene scene(14);
  addMemories(scene);
    c.build(scene);
    std::string error;
    EXPECT_FALSE(scene.linker().loadSections(error)) << c.title;
    EXPECT_EQ(error, c.message) << c.title;
  }
}

}  // namespace

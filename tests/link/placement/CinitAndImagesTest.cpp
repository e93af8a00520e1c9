// The .cinit table (its length, place and bytes) and the ROM images of
// initialized data (their names, lengths and places).
#include <gtest/gtest.h>

#include <vector>

#include "Message.h"
#include "Parser.h"
#include "PlacementTestSupport.h"
#include "StringUtil.h"

using namespace placementtest;

namespace {

// A part name with the width of its program-memory word in bits, which is passed to Scene.
struct FamilyPart {
  const char* part;
  std::uint16_t romWidthBits;
};
const FamilyPart kVelmo{"XT1110", 14};
const FamilyPart kQuisp{"XT2110", 16};
const FamilyPart kTarno{"XT3110", 12};
const FamilyPart kBrant{"XT4200", 8};
const FamilyPart kWelko{"XT5220", 14};

// One cinitSize case: the sizes of the idata sections, whether .cinit is stripped, the expected
// size and the text expected on standard output.
struct SizeCase {
  const char* title;
  FamilyPart part;
  std::vector<std::uint32_t> idataSizes;
  bool stripped;
  std::uint32_t expected;
  std::string output;
};

TEST(CinitTable, SizeInProgramMemory) {
  const std::string strippedError =
      "Error - Section .cinit may not be stripped because it is not empty\n";
  // The table is a 2-byte count plus one entry per non-empty idata section, 6 bytes in the short
  // form and 12 in the long form; e.g. {3, 2} gives 2 + 2 * 6 = 14 bytes, reported as 28 on 14-
  // and 12-bit parts and as 14 on QUISP, while BRANT gives 2 + 2 * 12 = 26.
  const std::vector<SizeCase> cases = {
      {"VELMO, two entries: one RETLW word per byte", kVelmo, {3, 2}, false, 28, ""},
      {"WELKO, two entries", kWelko, {3, 2}, false, 28, ""},
      {"TARNO, two entries", kTarno, {3, 2}, false, 28, ""},
      {"QUISP, two entries: bytes as they stand", kQuisp, {3, 2}, false, 14, ""},
      {"BRANT, two entries of 12 bytes", kBrant, {3, 2}, false, 26, ""},
      {"no idata section: the count alone", kVelmo, {}, false, 4, ""},
      {"an idata section of 0 bytes has no entry", kQuisp, {0, 5}, false, 8, ""},
      {"stripped and empty takes no space", kVelmo, {0}, true, 0, ""},
      {"stripped but not empty: an error, and the full length", kBrant, {1}, true, 14,
       strippedError},
  };
  // Errors are reset only after the loop, so the one case that expects an error must stay last;
  // each earlier case checks for an error count of 0.
  for (const SizeCase& c : cases) {
    loadPart(c.part.part);
    Scene scene(c.part.romWidthBits);
    for (std::size_t i = 0; i < c.idataSizes.size(); ++i) {
      scene.section({"d" + std::to_string(i), Coff::idata, c.idataSizes[i]});
    }
    // The code and udata sections add nothing to the size: with no idata only the count remains, 4
    // on VELMO.
    scene.section({"code", Coff::code, 0x40}).section({"u", Coff::udata, 9});
    if (c.stripped) scene.linker().addStripSection(".cinit");
    // The strip error is printed to standard output, so it is captured for each case.
    testing::internal::CaptureStdout();
    EXPECT_EQ(scene.linker().cinitSize(), c.expected) << c.title;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.title;
    EXPECT_EQ(Message::errorCount(), c.output.empty() ? 0 : 1) << c.title;
  }
  Message::resetForTests();
}

// alpha (3 bytes) at data 0x20 with its image at 0x0202; beta (2 bytes) at
// 0x30 with its image at 0x0200; an empty section at 0x38.
void placeIdata(Scene& scene) {
  scene.memory({MemoryList::code, "P", 0x200, 0x2FF})
      .memory({MemoryList::data, "D", 0x20, 0x3F})
      .section({"alpha", Coff::idata, 3})
      .section({"beta", Coff::idata, 2})
      .section({"empty", Coff::idata, 0});
  LinkerTestAccess& s = scene.state();
  // Reserves each section at a fixed address and records which memory holds it, so the table can
  // read both the data address and the image address.
  const auto place = [&s](Memory& memory, const std::string& name, std::uint32_t address,
                          std::uint32_t length) {
    memory.allocateAbsolute(name, address, length, false);
    s.cSections.setMemory(name, &memory);
  };
  Memory& page = s.cCodePage.front();
  Memory& bank = s.cDataBanks.front();
  place(bank, "alpha", 0x20, 3);
  place(bank, "beta", 0x30, 2);
  // empty is placed as well but gets no table entry, as the bytes below show.
  place(bank, "empty", 0x38, 0);
  // beta_i lies below alpha_i, which shows that the entries follow the order of the sections,
  // alpha first, and not the image addresses.
  place(page, "beta_i", 0x200, 2);
  place(page, "alpha_i", 0x202, 3);
  place(page, "empty_i", 0x210, 0);
}

std::vector<std::uint8_t> bytesOf(const RawData& data) {
  return std::vector<std::uint8_t>(data.data(), data.data() + data.size());
}

TEST(CinitTable, BytesOfTheShortForm) {
  loadPart(kVelmo.part);
  Scene scene(kVelmo.romWidthBits);
  placeIdata(scene);
  std::string error;
  ASSERT_TRUE(scene.linker().buildCinitTable(error));
  // Short form: the count 2, then for each entry the image address, the data address and the
  // length as little-endian 16-bit values, first alpha with 0x0202, 0x0020 and 3, then beta with
  // 0x0200, 0x0030 and 2; these 14 bytes give a size of 28.
  EXPECT_EQ(bytesOf(scene.state().cCinitData),
            (std::vector<std::uint8_t>{0x02, 0x00,                                  //
                                       0x02, 0x02, 0x20, 0x00, 0x03, 0x00,          //
                                       0x00, 0x02, 0x30, 0x00, 0x02, 0x00}));
  EXPECT_EQ(scene.linker().cinitSize(), 28u);
}

TEST(CinitTable, BytesOfTheLongForm) {
  loadPart(kBrant.part);
  Scene scene(kBrant.romWidthBits);
  placeIdata(scene);
  std::string error;
  ASSERT_TRUE(scene.linker().buildCinitTable(error));
  // Long form: the count stays 16 bits while each of the three fields takes 32 bits,
  // little-endian; 2 + 2 * 12 = 26 bytes, and the size equals that byte count.
  EXPECT_EQ(bytesOf(scene.state().cCinitData),
            (std::vector<std::uint8_t>{0x02, 0x00,                                  //
                                       0x02, 0x02, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00,
                                       0x03, 0x00, 0x00, 0x00,                      //
                                       0x00, 0x02, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00,
                                       0x02, 0x00, 0x00, 0x00}));
  EXPECT_EQ(scene.linker().cinitSize(), 26u);
}

TEST(CinitTable, QuispUsesTheShortForm) {
  loadPart(kQuisp.part);
  Scene scene(kQuisp.romWidthBits);
  placeIdata(scene);
  std::string error;
  ASSERT_TRUE(scene.linker().buildCinitTable(error));
  // QUISP's 16-bit words still use the short form: 2 + 2 * 6 = 14 bytes.
  EXPECT_EQ(scene.state().cCinitData.size(), 14u);
}

TEST(CinitTable, AbsoluteModeLeavesTheDataAlone) {
  loadPart(kVelmo.part);
  Scene scene(kVelmo.romWidthBits);
  placeIdata(scene);
  // absoluteMode is a global; it is restored right after the call so that later tests run without
  // it.
  absoluteMode = true;
  std::string error;
  EXPECT_TRUE(scene.linker().buildCinitTable(error));
  absoluteMode = false;
  EXPECT_EQ(scene.state().cCinitData.size(), 0u);
}

struct CinitPlaceCase {
  const char* title;
  std::vector<MemoryDecl> pages;
  std::vector<SectionDesc> statements;
  std::string expected;  // "memory address" or "error: ..."
};

TEST(CinitTable, PlacementAndTheCinitSymbol) {
  // G is the page the cases call protected; placement with no statement passes it over and takes
  // the start of P.
  const MemoryDecl guarded{MemoryList::code, "G", 0x000, 0x00F, true};
  const MemoryDecl page{MemoryList::code, "P", 0x010, 0x0FF};
  // In the last case T spans one address, and .cinit with no idata is only its 2-byte count, a
  // length of 4 on this 14-bit part, so it cannot fit.
  const std::vector<CinitPlaceCase> cases = {
      {"no statement: the unprotected page", {guarded, page}, {}, "P 0x00000010"},
      {"a statement may name a protected page", {guarded, page}, {SectionDesc(".cinit", "G", "")},
       "G 0x00000000"},
      {"a statement with RAM=",
       {page},
       {SectionDesc(".cinit", "P", "D")},
       "error: section '.cinit' contains initialized rom data and can not have a 'RAM' memory "
       "attribute specified in the linker command file."},
      {"a statement without ROM=",
       {page},
       {SectionDesc(".cinit", "", "")},
       "error: section '.cinit' has a memory '' which is not defined in the linker command "
       "file."},
      {"a page too small", {{MemoryList::code, "T", 0, 0}}, {SectionDesc(".cinit", "T", "")},
       "error: section '.cinit' has a memory 'T' which can not fit the section. Section "
       "'.cinit' length=0x00000004."},
  };
  for (const CinitPlaceCase& c : cases) {
    loadPart(kVelmo.part);
    Scene scene(14);
    for (const MemoryDecl& p : c.pages) scene.memory(p);
    for (const SectionDesc& d : c.statements) {
      scene.statement(d.getName(), d.getLoadMemory(), d.getRunMemory());
    }
    std::string error;
    const bool placed = scene.linker().allocateCinit(error);
    // A result reads as the memory name and hex address, e.g. "P 0x00000010", or as the error
    // text.
    const std::string result = placed ? scene.memoryOf(".cinit") + " " +
                                            toHexString(scene.addressOf(".cinit"), 4)
                                      : "error: " + error;
    EXPECT_EQ(result, c.expected) << c.title;
    if (placed) {
      // The .cinit symbol takes the address given to the section.
      EXPECT_EQ(scene.state().cCinitSym.n_value, scene.addressOf(".cinit")) << c.title;
    }
  }
}

TEST(RomImages, Names) {
  const std::vector<std::pair<std::string, std::string>> images = {
      {"mydata", "mydata_i"}, {"a_i", "a_i_i"}, {"", "_i"}};
  // initImageName appends "_i", even to an empty name or to one that already ends in it.
  for (const auto& [base, image] : images) EXPECT_EQ(Linker::initImageName(base), image);
  // baseOfInitImageName strips a single trailing "_i" only when something comes before it; "_i"
  // alone stays as it is, and names ending in "_I", in "i" or empty are left unchanged.
  const std::vector<std::pair<std::string, std::string>> bases = {
      {"mydata_i", "mydata"}, {"x_i", "x"},       {"_i", "_i"},         {"mydata", "mydata"},
      {"a_i_i", "a_i"},       {"data_I", "data_I"}, {"datai", "datai"}, {"i", "i"},
      {"", ""}};
  for (const auto& [name, base] : bases) EXPECT_EQ(Linker::baseOfInitImageName(name), base) << name;
}

// One case of allocateInitImage for d_i, the image of the idata section d.
struct ImageCase {
  const char* title;
  std::uint16_t romWidthBits;
  std::uint32_t idataSize;
  std::vector<SectionDesc> statements;
  std::string expected;  // "memory address bytes" or "error: ..."
};

TEST(RomImages, LengthAndPlace) {
  // On 14-bit words the image size is twice the byte count, e.g. 10 gives 20; 16-bit words round
  // up to whole words, so 5 gives 6; 0x1F0 bytes give 0x3E0, more than the 0xF0 addresses of P
  // from 0x010 to 0x0FF.
  const std::vector<ImageCase> cases = {
      {"14-bit words: one byte per word", 14, 10, {}, "P 0x00000010 20"},
      {"16-bit words: two bytes per word", 16, 10, {}, "P 0x00000010 10"},
      {"byte-addressed program memory", 8, 10, {}, "P 0x00000010 10"},
      {"16-bit words, odd length: rounded up to whole words", 16, 5, {}, "P 0x00000010 6"},
      {"an empty section has an empty image", 14, 0, {}, "P 0x00000010 0"},
      {"a statement with ROM= only: that page, even protected", 14, 4,
       {SectionDesc("d_i", "G", "")}, "G 0x00000000 8"},
      {"a statement with ROM= and RAM=", 14, 4, {SectionDesc("d_i", "P", "D")},
       "error: section 'd_i' can not have a 'RAM' memory attribute specified in the linker "
       "command file."},
      {"a statement with neither", 14, 4, {SectionDesc("d_i", "", "")},
       "error: section 'd_i' has a memory '' which is not defined in the linker command file."},
      {"too large for every unprotected page", 14, 0x1F0, {},
       "error: section 'd_i' can not fit the section. Section 'd_i' length=0x000003e0"},
  };
  for (const ImageCase& c : cases) {
    Scene scene(c.romWidthBits);
    scene.memory({MemoryList::code, "G", 0x000, 0x00F, true})
        .memory({MemoryList::code, "P", 0x010, 0x0FF})
        .section({"d", Coff::idata, c.idataSize});
    for (const SectionDesc& d : c.statements) {
      scene.statement(d.getName(), d.getLoadMemory(), d.getRunMemory());
    }
    std::string error;
    const bool placed = scene.linker().allocateInitImage("d_i", error);
    // The error text is kept only when placement fails; on success it is overwritten.
    std::string result = "error: " + error;
    if (placed) {
      const Memory& memory = scene.state().memoryAt("d_i");
      result = memory.getName() + " " + toHexString(memory.getAddress("d_i"), 4) + " " +
               std::to_string(memory.getSize("d_i"));
    }
    EXPECT_EQ(result, c.expected) << c.title;
    // The image gets a section type only when it is placed, and that type is romdata.
    EXPECT_EQ(scene.state().cSections.hasType("d_i"), placed) << c.title;
    if (placed) {
      EXPECT_EQ(scene.state().cSections.typeOf("d_i"), Coff::romdata) << c.title;
    }
  }
}

}  // namespace

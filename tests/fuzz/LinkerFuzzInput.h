// The input of the linker fuzz target: which part, which script, which
// switches, and the files of the link. The seed generator writes inputs in
// this form and the target reads them, so both go through this one codec.
//
// Layout (numbers little-endian):
//   byte 0      the part: an index into kLinkerFuzzParts
//   byte 1      the script: bits 0-1 choose its base (generic script of the
//               part, generic with _DEBUG, the family's compact script, none),
//               bit 2 adds the stack (_CRUNTIME, or a STACK statement)
//   bytes 2-3   the switches, LinkerFuzzSwitch bits
//   then fields, each a 2-byte length and its bytes, in this order: more
//   script text, object a.o, object b.o, the image of the library member
//   m.o of m.lib, the /z text "name=value", the /mod-init text, the
//   /strip-section name. A field cut short by the end takes what is there;
//   a missing one is empty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct LinkerFuzzPart {
  const char* name;        // as /p takes it
  const char* scriptName;  // its generic script
  int family;              // CoreFamily
};

// Every part of the example device database.
inline constexpr std::array<LinkerFuzzPart, 22> kLinkerFuzzParts = {{
    {"XT1110", "xt1110_g.lkr", 1}, {"XT1220", "xt1220_g.lkr", 1}, {"XT1440", "xt1440_g.lkr", 1},
    {"VELMO", "v14gen_g.lkr", 1},  {"XT2110", "xt2110_g.lkr", 2}, {"XT2440", "xt2440_g.lkr", 2},
    {"XT2816", "xt2816_g.lkr", 2}, {"QUISP", "q16gen_g.lkr", 2},  {"XT3110", "xt3110_g.lkr", 3},
    {"XT3220", "xt3220_g.lkr", 3}, {"XT3440", "xt3440_g.lkr", 3}, {"XT3480", "xt3480_g.lkr", 3},
    {"TARNO", "t12gen_g.lkr", 3},  {"XT4200", "xt4200_g.lkr", 4}, {"XT4420", "xt4420_g.lkr", 4},
    {"BRANT", "b16gen_g.lkr", 4},  {"XT5220", "xt5220_g.lkr", 5}, {"XT5440", "xt5440_g.lkr", 5},
    {"XT5880", "xt5880_g.lkr", 5}, {"XT5816", "xt5816_g.lkr", 5}, {"XT5F32", "xt5f32_g.lkr", 5},
    {"DUNSELK", "w14gen_g.lkr", 5},
}};

enum class LinkerFuzzScript : std::uint8_t { generic = 0, genericDebug = 1, compact = 2, none = 3 };

enum LinkerFuzzSwitch : std::uint16_t {
  kMapFile = 1 << 0,        // /m
  kStackReport = 1 << 1,    // /g
  kEvenFill = 1 << 2,       // /f
  kStrip = 1 << 3,          // /s
  kDefine = 1 << 4,         // /z with the /z text
  kModInit = 1 << 5,        // /mod-init with its text
  kStripSection = 1 << 6,   // /strip-section with its name
  kSecondObject = 1 << 7,   // b.o is linked
  kLibrary = 1 << 8,        // m.lib is linked
  kAbsolute = 1 << 9,       // the last object is marked absolute
  kHex8M = 1 << 10,         // the hex file of the output in INHX8M (else INHX32)
  kNoListing = 1 << 11,     // the COD file of the output without its listing
  kLibraryFirst = 1 << 12,  // m.lib named before the objects
};

struct LinkerFuzzInput {
  std::uint8_t part = 0;
  std::uint8_t script = 0;
  std::uint16_t switches = 0;
  std::string scriptText;
  std::string objectA;
  std::string objectB;
  std::string member;
  std::string define;
  std::string modInit;
  std::string stripSection;

  const LinkerFuzzPart& partInfo() const { return kLinkerFuzzParts[part % kLinkerFuzzParts.size()]; }
  LinkerFuzzScript scriptBase() const { return static_cast<LinkerFuzzScript>(script & 3); }
  bool withStack() const { return (script & 4) != 0; }
  bool has(LinkerFuzzSwitch flag) const { return (switches & flag) != 0; }

  // False when there are not even the four leading bytes.
  static bool decode(const std::uint8_t* data, std::size_t size, LinkerFuzzInput& input);
  std::string encode() const;
};

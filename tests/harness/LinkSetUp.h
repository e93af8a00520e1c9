// The inputs of the tests' whole links, made with the test-side object
// writer: main (in a.o) calls f (in b.o) and g (a library member); every
// function has its activation record, f and g a local in theirs. The
// complete-link tests, the linker fuzz targets and their seeds build their
// objects from these pieces and add the sections and symbols of their own.
//
//   ObjectBuilder a = linkObject(0x1220);
//   auto& text = codeSection(a, "text", mainCode);
//   auto& record = a.section("main_ar", kActRec).size(3);
//   addMainSymbols(a, text, record);
//   addFixes(a, text, mainCode);
//   ObjectBuilder b = functionObject({.procId = 0x1220, .name = "f", .source = "f.asm",
//                                     .code = fCode, .recordSize = 2});
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ObjectBuilder.h"

namespace testsupport {

// File-header flags.
inline constexpr std::uint16_t kAbsoluteObject = 0x10;
inline constexpr std::uint16_t kExtendedMode = 0x4000;
inline constexpr std::uint16_t kAnyProcessor = 0x8000;

// Section flags.
inline constexpr std::uint32_t kCode = 0x20;
inline constexpr std::uint32_t kIData = 0x40;
inline constexpr std::uint32_t kUData = 0x80;
inline constexpr std::uint32_t kRomData = 0x100;
inline constexpr std::uint32_t kAbs = 0x1000;
inline constexpr std::uint32_t kShared = 0x2000;
inline constexpr std::uint32_t kOverlay = 0x4000;
inline constexpr std::uint32_t kAccess = 0x8000;
inline constexpr std::uint32_t kActRec = 0x10000;

// Storage classes.
inline constexpr std::int8_t kExternal = 2;
inline constexpr std::int8_t kStatic = 3;
inline constexpr std::int8_t kLabel = 6;
inline constexpr std::int8_t kFunctionClass = 101;
inline constexpr std::int8_t kFileClass = 103;
// n_type of a function (first derived type 2).
inline constexpr std::uint32_t kFunctionType = 0x40;

// An object of the full form for the processor, with the file-header flags.
ObjectBuilder linkObject(std::uint32_t procId, std::uint16_t flags = 0);

// The bytes of program words as an object holds them, low byte first.
std::vector<std::uint8_t> bytesOf(const std::vector<std::uint16_t>& words);

// A relocation of code: at a word of its section, against a symbol (an
// empty name: entry 0), with the addend and the relocation type.
struct CodeFix {
  std::uint32_t word;
  std::string symbol;
  std::int16_t addend;
  std::uint16_t type;
};

struct ProgramCode {
  std::vector<std::uint16_t> words;  // as the assembler leaves them
  std::vector<CodeFix> fixes;
};

// A code section holding the words.
SectionBuilder& codeSection(ObjectBuilder& obj, const std::string& name, const ProgramCode& code);
// The code's relocations in its section; the symbols they name come first.
void addFixes(ObjectBuilder& obj, SectionBuilder& section, const ProgramCode& code);

// The symbols of main's object: ".file" main.asm, f and g undefined, and
// main in `text` with its record and its calls of f and g.
SymbolBuilder& addMainSymbols(ObjectBuilder& obj, const SectionBuilder& text,
                              const SectionBuilder& record, std::uint32_t mainSize = 0);

// The object of one function: its code in "<name>text", the initialised data
// of `dataSection` when one is named, the record "<name>_ar" with the local
// "<name>l" at its start. The functions it calls and the data it refers to
// are declared undefined before it.
struct FunctionModule {
  std::uint32_t procId = 0;
  std::string name = {};
  std::string source = {};  // the name its ".file" entry gives
  ProgramCode code = {};
  std::uint32_t recordSize = 0;
  std::string dataSection = {};
  std::vector<std::uint8_t> data = {};
  std::vector<std::string> callees = {};
  std::vector<std::string> dataReferences = {};
};

ObjectBuilder functionObject(const FunctionModule& module);

}  // namespace testsupport

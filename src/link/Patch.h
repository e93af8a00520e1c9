// What the relocation patchers of the five core families share: the
// relocation types, one relocation entry at its place (PatchSite), the link's
// tables that a patcher may read (PatchContext), the relocated value, the
// bit-field writer and the trace line. Each family's rules live in a file of
// its own (PatchVelmo.cpp, PatchQuisp.cpp, PatchTarno.cpp, PatchBrant.cpp,
// PatchWelko.cpp) behind the one signature of Linker::doPatchVELMO and its
// siblings; Patch.cpp holds the phase and the dispatcher.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "CoffFile.h"
#include "MemTarg.h"
#include "RawData.h"
#include "SectionTable.h"

class Linker;

// Relocation types (r_type).
enum RelocType : std::uint16_t {
  RELOCT_CALL = 1,
  RELOCT_GOTO = 2,
  RELOCT_HIGH = 3,
  RELOCT_LOW = 4,
  RELOCT_P = 5,
  RELOCT_BANKSEL = 6,
  RELOCT_PAGESEL = 7,
  RELOCT_ALL = 8,
  RELOCT_IBANKSEL = 9,
  RELOCT_F = 10,
  RELOCT_TRIS = 11,
  RELOCT_MOVLR = 12,
  RELOCT_MOVLB = 13,
  RELOCT_CALL2 = 14,
  RELOCT_FF1 = 15,
  RELOCT_FF2 = 16,
  RELOCT_LFSR1 = 17,
  RELOCT_LFSR2 = 18,
  RELOCT_BRA = 19,
  RELOCT_CONDBRA = 20,
  RELOCT_UPPER = 21,
  RELOCT_ACCESS = 22,
  RELOCT_PAGESEL_WREG = 23,
  RELOCT_PAGESEL_BITS = 24,
  RELOCT_SCNSZ_LOW = 25,
  RELOCT_SCNSZ_HIGH = 26,
  RELOCT_SCNSZ_UPPER = 27,
  RELOCT_SCNEND_LOW = 28,
  RELOCT_SCNEND_HIGH = 29,
  RELOCT_SCNEND_UPPER = 30,
  RELOCT_SCNEND_LFSR1 = 31,
  RELOCT_SCNEND_LFSR2 = 32,
  RELOCT_TRIS_4BIT = 33,
  RELOCT_MOVLP = 34,
  RELOCT_STKEVENT = 35,
  RELOCT_FNEND = 36,
  RELOCT_FNSTART = 37,
  RELOCT_BRANCH = 38,
};

// "RELOCT_CALL" ... "RELOCT_BRANCH"; "RELOCT_UNKNOWN" outside 1..38.
const char* relocTypeName(std::uint16_t type);

// The error text of every patcher for a type its family does not accept.
inline constexpr const char* kUnsupportedRelocType = "unsupported relocation type.";

// One relocation entry of one input file, at its place. The symbol is the
// entry's r_symndx, already checked to be a symbol of the file.
struct PatchSite {
  const Coff& file;
  std::uint32_t loadStart;  // of the file's contribution, in the memory's units
  RawData& data;            // the file's contents of the section, patched in place
  const CoffReloc& reloc;
  const CoffSymbol& symbol;
  // The link whose merged string tables may hold the symbol's name; null
  // for the file's own table. The name is looked up only when a patcher
  // needs it (a message, a section's size, a stack record).
  const Linker* names = nullptr;
};

// The link's tables that patchers read; owned by the Linker (or a test).
struct PatchContext {
  const SectionTable& sections;
  const std::list<Memory>& accessBanks;
  const std::map<std::uint32_t, std::uint16_t>& addrLineNum;
  const FlatMap<std::int32_t, std::string_view>& addrSymName;
  // The external references whose definition lies in program memory, in
  // ascending address order (made for the WELKO core only, whose patcher
  // marks program-memory addresses).
  const std::vector<const CoffSymbol*>& programMemoryRefs;
};

// True when the file's symbol lies in a code or romdata section of the link:
// a section of its own, not the definition an external reference stands for.
bool liesInProgramMemory(const SectionTable& sections, const Coff& file, const CoffSymbol& sym);

// V: the symbol's value plus the sign-extended addend, wrapping at 32 bits.
std::uint32_t relocatedValue(const CoffSymbol& symbol, const CoffReloc& reloc);
std::uint32_t relocatedValue(const PatchSite& site);
// The name of the entry's symbol.
std::string relocSymbolName(const PatchSite& site);

// The entry's symbol, or null with the error text set when r_symndx is not
// the index of a symbol of the file (past the table, or an aux entry).
const CoffSymbol* relocSymbol(const Coff& file, const CoffReloc& reloc, std::string& error);

// How every relocation message names its place: "file 'F', section 'S', "
// followed by the text.
std::string inFileSection(const Coff& file, const std::string& section, const std::string& text);

// The trace of a phase that visits relocation entries: "<phase>() -  file
// 'F', section 'S',    reloc=", a line break and the entry.
void traceRelocation(const char* phase, const Coff& file, const std::string& section,
                     const CoffReloc& reloc);

// One bit field of a relocation: bits srcBegin .. srcBegin + width - 1 of the
// value go to the width bits that start at bit dstBegin of byte rawOffset.
// The offset is 64-bit so that a word after the entry's place cannot wrap.
struct BitField {
  std::uint64_t rawOffset = 0;
  std::uint32_t value = 0;
  std::uint16_t srcBegin = 0;
  std::uint16_t dstBegin = 0;
  std::uint16_t width = 0;
};

// A whole 16-bit instruction word, `words` words after byte `rawOffset`.
BitField wholeWord(std::uint32_t rawOffset, unsigned words, std::uint16_t word);

// Writes the fields of one relocation, all or none: when any of them does
// not lie wholly inside the data, nothing is written and the error text
// names the offset.
bool writeFields(RawData& d, const std::vector<BitField>& fields, std::string& error);

// Copies bits srcBegin .. srcBegin + width - 1 of value into the width bits
// that start at bit dstBegin of byte rawOffset of d; every other bit keeps
// its value. The field must lie inside the data (callers check first).
void patchBits(RawData& d, std::uint32_t rawOffset, std::uint32_t value, std::uint16_t srcBegin,
               std::uint16_t dstBegin, std::uint16_t width);

// Writes one bit field of a value at the entry's place (r_vaddr); prints the
// patcher's trace line first when the patcher's trace key is on.
bool writeValueField(const char* patcher, const PatchSite& site, std::uint32_t value,
                     std::uint16_t srcBegin, std::uint16_t dstBegin, std::uint16_t width,
                     std::string& error);

// A whole instruction word that a select relocation writes, with the bit it
// carries as the trace shows it (no label: the trace shows no bit).
struct SelectWord {
  std::uint16_t word = 0;
  const char* bitLabel = nullptr;
  bool bit = false;
};
// Writes the words at the entry's place and the words after it, all or
// none; prints the patcher's trace line first when its key is on.
bool writeSelectWords(const char* patcher, const PatchSite& site,
                      const std::vector<SelectWord>& words, std::string& error);

// Bit `bit` of the value.
inline bool bitOf(std::uint32_t value, unsigned bit) { return ((value >> bit) & 1) != 0; }

// Instruction ids that the patchers build words of.
inline constexpr int kInstBCF = 10;
inline constexpr int kInstBSF = 19;
inline constexpr int kInstMOVLB = 58;
inline constexpr int kInstMOVLR = 60;
inline constexpr int kInstMOVLW = 61;
inline constexpr int kInstMOVWF = 65;
// BSF (set) or BCF of bit `bit` of file register `reg`, in the family's encoding.
std::uint16_t bitInstruction(bool set, std::uint32_t reg, std::uint32_t bit, int family);
// The instruction `id` with its first operand, in the family's encoding.
std::uint16_t operandInstruction(int id, std::uint32_t operand, int family);

// The common beginning of a patcher's trace line: "<patcher>() -  <type>,
// srcBegin=.., dstBegin=.., width=.., rawOffset=.." for the field.
std::string traceFieldHead(const char* patcher, std::uint16_t type, const BitField& field);
// ", <label>=0x...." with the low 16 bits of the value.
std::string traceHex(const char* label, std::uint32_t value);
// Prints one trace line followed by an empty line.
void printTraceLine(const std::string& line);
// Prints "<patcher>() - <text>" when the patcher's trace key is on: the line
// of a select relocation that by rule writes nothing.
void traceNothingWritten(const char* patcher, const char* text);

// A bench for the family patchers: one input file with one symbol, a section
// of a few instruction words, the link's tables the patchers read, and the
// loaded part of the example database.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "CoffFile.h"
#include "Linker.h"
#include "MemTarg.h"
#include "Patch.h"

namespace patchtest {

using Patcher = bool (*)(const PatchContext&, const PatchSite&, std::string&);

// Loads the part from the database in the build's bin directory; false when
// it is not there.
bool loadPart(const std::string& name);

// Instruction words as section bytes (low byte first) and back.
RawData wordsToData(const std::vector<std::uint16_t>& words);
std::vector<std::uint16_t> dataToWords(const RawData& data);

// One relocation applied to a section of words. `after` empty: the patcher
// must fail with `message` and leave the words as they were.
struct PatchRow {
  const char* title;
  const char* part;
  std::uint16_t type;
  std::uint32_t value;  // the symbol's n_value
  std::int16_t addend = 0;
  std::vector<std::uint16_t> before = {0};
  std::vector<std::uint16_t> after = {};
  std::string message = "";
  std::uint32_t loadStart = 0;
  std::uint32_t vaddr = 0;
  std::string symbol = "target";
  std::int16_t scnum = -1;  // the symbol's section number (absolute by default)
};

struct PatchResult {
  bool applied = false;
  std::string error;
  std::vector<std::uint16_t> words;
};

class PatchBench {
 public:
  PatchBench();

  // The one symbol of the file, at index 0; names over 8 characters go to
  // the string table.
  void setSymbol(const std::string& name, std::uint32_t value, std::int16_t scnum = -1,
                 std::int8_t sclass = 2);
  PatchContext context() const;
  PatchResult run(Patcher patcher, const CoffReloc& reloc, const std::vector<std::uint16_t>& words,
                  std::uint32_t loadStart = 0);
  // Runs a table row through the patcher and checks its outcome.
  void check(Patcher patcher, const PatchRow& row);

  SectionTable cSections;
  std::list<Memory> cAccessBanks;
  std::map<std::uint32_t, std::uint16_t> cAddrLineNum;
  FlatMap<std::int32_t, std::string_view> cAddrSymName;
  std::vector<const CoffSymbol*> cProgramMemoryRefs;
  Coff cFile;
};

// A data-memory block as an ACCESSBANK statement makes it.
Memory accessBank(const std::string& name, std::uint32_t start, std::uint32_t end);

}  // namespace patchtest

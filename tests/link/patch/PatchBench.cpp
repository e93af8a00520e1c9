/*
 * Runs one relocation through a family patcher in isolation. `setSymbol` replaces the file's
 * symbol table with a single symbol, `run` turns instruction words into section bytes, hands the
 * patcher a site built from that symbol, the load start and the relocation, then reads the words
 * back, and `check` drives a `PatchRow` through `run`.
 */
#include "PatchBench.h"

#include <gtest/gtest.h>

#include <cstring>

#include "DeviceDatabase.h"

namespace patchtest {

bool loadPart(const std::string& name) {
  static const std::string program = std::string(VARNEL_BIN_DIR) + "/_varnel";
  // A zero return from `resLoadPart` counts as success.
  return resLoadPart(name.c_str(), program.c_str()) == 0;
}

RawData wordsToData(const std::vector<std::uint16_t>& words) {
  std::vector<std::uint8_t> bytes;
  for (std::uint16_t word : words) {
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
  }
  return RawData(static_cast<std::uint32_t>(bytes.size()), bytes.data());
}

std::vector<std::uint16_t> dataToWords(const RawData& data) {
  std::vector<std::uint16_t> words;
  // Stops at `k + 1 < size`, so a trailing odd byte is dropped: 3 bytes give one word.
  for (std::uint32_t k = 0; k + 1 < data.size(); k += 2) {
    words.push_back(static_cast<std::uint16_t>(data.data()[k] | (data.data()[k + 1] << 8)));
  }
  return words;
}

PatchBench::PatchBench() { setSymbol("target", 0); }

void PatchBench::setSymbol(const std::string& name, std::uint32_t value, std::int16_t scnum,
                           std::int8_t sclass) {
  // Zero-initialised, so a name shorter than 8 bytes is left zero-padded in `_n_name`.
  CoffSymEntry entry{};
  if (name.size() <= 8) {
    std::memcpy(entry.sym._n_name, name.data(), name.size());
  } else {
    // The string is keyed by 4, the same value stored in `_n_offset`.
    cFile.cStringTbl[4] = name;
    entry.sym._n_zeroes = 0;
    entry.sym._n_offset = 4;
  }
  entry.sym.n_value = value;
  entry.sym.n_scnum = scnum;
  entry.sym.n_sclass = sclass;
  // Replaces the whole table, so the file has only this symbol, and `cAuxKind` keeps one matching
  // entry.
  cFile.cSymTbl = {entry};
  cFile.cAuxKind = {AuxNone};
}

PatchContext PatchBench::context() const {
  return PatchContext{cSections, cAccessBanks, cAddrLineNum, cAddrSymName, cProgramMemoryRefs};
}

PatchResult PatchBench::run(Patcher patcher, const CoffReloc& reloc,
                            const std::vector<std::uint16_t>& words, std::uint32_t loadStart) {
  RawData data = wordsToData(words);
  PatchResult result;
  // `data` is passed by reference, so `dataToWords` below reads back what the patcher wrote.
  const PatchSite site{cFile, loadStart, data, reloc, cFile.cSymTbl.front().sym};
  result.applied = patcher(context(), site, result.error);
  result.words = dataToWords(data);
  return result;
}

void PatchBench::check(Patcher patcher, const PatchRow& row) {
  SCOPED_TRACE(row.title);
  ASSERT_TRUE(loadPart(row.part)) << row.part;
  setSymbol(row.symbol, row.value, row.scnum);
  // Symbol index 0 is the bench's only symbol.
  const CoffReloc reloc{row.vaddr, 0, row.addend, row.type};
  const PatchResult result = run(patcher, reloc, row.before, row.loadStart);
  if (row.after.empty()) {
    EXPECT_FALSE(result.applied);
    EXPECT_EQ(result.error, row.message);
    EXPECT_EQ(result.words, row.before);
  } else {
    EXPECT_TRUE(result.applied) << result.error;
    EXPECT_EQ(result.words, row.after);
  }
}

Memory accessBank(const std::string& name, std::uint32_t start, std::uint32_t end) {
  return Memory(name, start, end, ram, false, false, false, "", "", 0);
}

}  // namespace patchtest

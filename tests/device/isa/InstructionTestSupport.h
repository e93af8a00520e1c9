// Shared names of the instruction-set tests: the core families and the
// instruction lists of each family, written out independently of the tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qzinsttest {

constexpr int kVelmo = 1;
constexpr int kQuisp = 2;
constexpr int kTarno = 3;
constexpr int kBrant = 4;
constexpr int kWelko = 5;
constexpr int kFamilies[] = {kVelmo, kQuisp, kTarno, kBrant, kWelko};

// Words of each family's width: 2^width.
std::uint32_t wordCount(int family);
// The bits of a word that belong to the family's instruction width.
std::uint16_t widthMask(int family);

// The mnemonics of each family's instruction set.
const std::vector<std::string>& familyMnemonics(int family);
// The eight mnemonics of the BRANT extended instruction set.
const std::vector<std::string>& brantExtendedMnemonics();
// All 117 mnemonics, index = id (index 0 empty).
const std::vector<std::string>& allMnemonics();

// Regular expression for the standard error of a broken contract.
inline const char* kContractBroken = "Assertion failed: 0, file .*InstructionSet\\.cpp, line [0-9]+";

}  // namespace qzinsttest

// Instruction table of the WELKO core family: the VELMO rows unchanged and
// eighteen rows of its own, 14 bits wide. Besides the VELMO overlaps, MOVLB
// comes before NOP (0x0020 is MOVLB 0), ADDFSR, MOVLP and BRA before MOVLW,
// LSLF, LSRF and ASRF before RETLW, ADDWFC before SUBLW and MOVI_OFF before
// ADDLW: the literal rows keep only the words that no newer row claims.
#include <algorithm>
#include <vector>

#include "InstructionTable.h"

namespace qzinst {
namespace {

constexpr InstRow kOwnRows[] = {
    row(1, "11 0001 0nkk kkkk", "nk").reloc(1, kRelocF).group(0).winsOverlap(),  // ADDFSR
    row(5, "11 1101 dfff ffff", "fd").reloc(1, kRelocF).group(0).winsOverlap(),  // ADDWFC
    row(8, "11 0111 dfff ffff", "fd").reloc(1, kRelocF).group(0).winsOverlap(),  // ASRF
    row(17, "11 001k kkkk kkkk", "k").reloc(1, kRelocBra).winsOverlap().group(0),  // BRA
    row(18, "00 0000 0000 1011", "").group(0),  // BRW
    row(25, "00 0000 0000 1010", "").group(0),  // CALLW
    row(39, "00 0000 0000 001k", "k").group(0),  // ZUL_IRQ
    row(40, "00 0000 0000 0110", "").group(0),  // ZUL_POP
    row(41, "00 0000 0000 0101", "").group(0),  // ZUL_PUSH
    row(42, "00 0000 0000 0100", "").group(0),  // ZUL_RET
    row(51, "11 0101 dfff ffff", "fd").reloc(1, kRelocF).group(0).winsOverlap(),  // LSLF
    row(52, "11 0110 dfff ffff", "fd").reloc(1, kRelocF).group(0).winsOverlap(),  // LSRF
    row(56, "11 1111 wnkk kkkk", "wnk").group(0).winsOverlap(),  // MOVI_OFF
    row(57, "00 0000 0001 wnmm", "wnm").group(0),  // MOVI_OP
    row(58, "00 0000 001k kkkk", "k").reloc(1, kRelocMovlb).winsOverlap().group(0),  // MOVLB
    row(59, "11 0001 1kkk kkkk", "k").reloc(1, kRelocMovlp).winsOverlap().group(0),  // MOVLP
    row(77, "00 0000 0000 0001", "").group(0),  // RESET
    row(95, "11 1011 dfff ffff", "fd").reloc(1, kRelocF).group(0),  // SUBWFB
};
constexpr InstFamilyTable kOwnTable = checkedTable(5, 14, kOwnRows);

std::vector<InstRow> buildRows() {
  const InstFamilyTable& velmo = velmoTable();
  std::vector<InstRow> rows(velmo.rows.begin(), velmo.rows.end());
  rows.insert(rows.end(), kOwnTable.rows.begin(), kOwnTable.rows.end());
  std::stable_sort(rows.begin(), rows.end(),
                   [](const InstRow& a, const InstRow& b) { return a.id < b.id; });
  return rows;
}

}  // namespace

const InstFamilyTable& welkoTable() {
  static const std::vector<InstRow> rows = buildRows();
  static const InstFamilyTable table{5, 14, rows};
  return table;
}

}  // namespace qzinst

// The instruction-set module: every operation follows the family's instruction
// table, so a word built by the encoder decodes to the id it was built from.
#include "InstructionSet.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "Platform.h"
#include "isa/InstructionTable.h"

// A caller broke the module's contract (unknown family, id, word or operand
// index): an internal error that ends the process.
#define QZINST_CONTRACT_BROKEN() ::platform::checkFailed("0", __FILE__, __LINE__)

namespace {

using qzinst::InstField;
using qzinst::InstFamilyTable;
using qzinst::InstRow;

// The family number whose table has extended rows, two-word instructions, relative branches
// printed as targets, and bracketed access-bank operands in disassembly.
constexpr int kFamilyBrant = 4;
// Id of the WORD2 row, which carries the rest of a family 4 two-word instruction; the disassembler
// takes in the next word only when it decodes to this id.
constexpr InstructionId kIdWord2 = 113;

// Indexed directly by InstructionId, so index 0 is an empty placeholder and the order must follow
// the fixed id numbers.
constexpr const char* kMnemonics[] = {
    "",  // ids start at 1
    "ADDFSR", "ADDLW", "ADDULNK", "ADDWF", "ADDWFC", "ANDLW", "ANDWF", "ASRF", "BC", "BCF",
    "BN", "BNC", "BNN", "BNOV", "BNZ", "BOV", "BRA", "BRW", "BSF", "BTFSC",
    "BTFSS", "BTG", "BZ", "CALL", "CALLW", "CLRF", "CLRW", "CLRWDT", "COMF", "CPFSEQ",
    "CPFSGT", "CPFSLT", "DAW", "DCFSNZ", "DECF", "DECFSZ", "GOTO", "HALT", "ZUL_IRQ", "ZUL_POP",
    "ZUL_PUSH", "ZUL_RET", "INCF", "INCFSZ", "INFSNZ", "IORLW", "IORWF", "LCALL", "LFSR", "LOG",
    "LSLF", "LSRF", "MOVF", "MOVFF", "MOVFP", "MOVI_OFF", "MOVI_OP", "MOVLB", "MOVLP", "MOVLR",
    "MOVLW", "MOVPF", "MOVSF", "MOVSS", "MOVWF", "MULLW", "MULWF", "NEGF", "NEGW", "NOP",
    "OPTION", "PAUSE", "POP", "PUSH", "PUSHL", "RCALL", "RESET", "RETFIE", "RETLW", "RETURN",
    "RLCF", "RLF", "RLNCF", "RRCF", "RRF", "RRNCF", "SETF", "SLEEP", "STOP", "SUBFSR",
    "SUBFWB", "SUBLW", "SUBULNK", "SUBWF", "SUBWFB", "SWAPF", "TABLRD", "TABLWT", "TBLRD", "TBLRDPOSTDEC",
    "TBLRDPOSTINC", "TBLRDPREINC", "TBLWT", "TBLWTPOSTDEC", "TBLWTPOSTINC", "TBLWTPREINC", "TLRD", "TLWT", "TRAP", "TRET",
    "TRIS", "TSTFSZ", "WORD2", "XORLW", "XORWF", "BANKSEL", "PAGESEL",
};
// 118 entries give 117. The static_assert stops the table from drifting away from the id range
// 1..117 that the header promises.
constexpr int kLastId = static_cast<int>(std::size(kMnemonics)) - 1;
static_assert(kLastId == 117);

// The row the word belongs to, the decoding precedence applied; null when no
// row matches. Without `withExtended`, family 4's extended rows do not count.
const InstRow* matchingRow(const InstFamilyTable& table, std::uint16_t word, bool withExtended) {
  // When several rows match, the lowest rank wins. Because the comparison is strict, the first row
  // seen keeps a tied rank.
  const InstRow* found = nullptr;
  for (const InstRow& row : table.rows) {
    if (!row.matches(word) || (row.extended && !withExtended)) continue;
    if (found == nullptr || row.rank < found->rank) found = &row;
  }
  return found;
}

// Always counts extended rows, so decoding and operand access see family 4's extended words
// whatever the caller's extended flag is. A word no row matches ends the process.
const InstRow& decodedRow(std::uint16_t word, int family) {
  const InstRow* row = matchingRow(qzinst::tableOfFamily(family), word, true);
  if (row == nullptr) QZINST_CONTRACT_BROKEN();
  return *row;
}

// Returns the first row carrying the id. An id the family lacks, such as 116 BANKSEL in any
// family, falls through to the contract check.
const InstRow& rowOfId(InstructionId id, int family) {
  for (const InstRow& row : qzinst::tableOfFamily(family).rows) {
    if (row.id == id) return row;
  }
  QZINST_CONTRACT_BROKEN();
}

// Only the three operand slots 0, 1 and 2 exist in a row.
int checkedIndex(int index) {
  if (index < 0 || index > 2) QZINST_CONTRACT_BROKEN();
  return index;
}

// Isolates the field and moves it to bit 0. For example, a mask of 0x0F00 with shift 8 turns
// 0x1234 into 0x2.
std::uint16_t fieldOf(std::uint16_t word, const InstField& field) {
  return static_cast<std::uint16_t>((word & field.mask()) >> field.shift);
}

// Finds the field by decoding the word as it is now, so the opcode must already be written with
// instSetOpcode. Otherwise the word may decode to another row or end the process. The value is cut
// to the field width before it replaces the field's old bits: width 8 turns 0x1FF into 0xFF.
void setOperand(std::uint16_t* word, std::uint32_t value, int family, int index) {
  const InstField& field = decodedRow(*word, family).operand[index];
  if (!field.present()) return;
  const auto bits = static_cast<std::uint16_t>((value & ((1u << field.width) - 1u)) << field.shift);
  *word = static_cast<std::uint16_t>((*word & ~field.mask()) | bits);
}

// --- Disassembly ---

std::string disassembly;  // the text of the last disassembly

// The value is widened to unsigned long to match %lx, and snprintf cuts any output longer than 31
// characters.
void appendFormatted(std::string& text, const char* format, std::uint32_t value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned long>(value));
  text += buffer;
}

// Appends the first operand with "0x%lx" and every further one with ",0x%lx".
void appendOperand(std::string& text, bool first, std::uint32_t value) {
  appendFormatted(text, first ? "0x%lx" : ",0x%lx", value);
}

// Returns the first present operand with that letter, or null when the row has none.
const InstField* fieldWithLetter(const InstRow& row, char letter) {
  for (const InstField& field : row.operand) {
    if (field.present() && field.letter == letter) return &field;
  }
  return nullptr;
}

// Stops at the first absent slot, so a row's operands are expected to fill the slots from index 0
// upward.
void appendPlainOperands(std::string& text, const InstRow& row, std::uint16_t word) {
  bool first = true;
  for (const InstField& field : row.operand) {
    if (!field.present()) break;
    appendOperand(text, first, fieldOf(word, field));
    first = false;
  }
}

// Family 4 rows with an access bit: with the extended set on, a register in
// the access bank (f at most 0x5F, a = 0) prints in brackets without a.
bool appendIndexedAccess(std::string& text, const InstRow& row, std::uint16_t word, int extended) {
  const InstField* access = fieldWithLetter(row, 'a');
  if (access == nullptr || extended == 0) return false;
  const std::uint16_t f = fieldOf(word, row.operand[0]);
  if (f > 0x5F || fieldOf(word, *access) != 0) return false;
  appendFormatted(text, "[0x%lx]", f);
  // When the second operand is the access bit itself, nothing more prints. Otherwise the second
  // operand follows the bracket and any third one is dropped.
  if (row.operand[1].letter != 'a') appendOperand(text, false, fieldOf(word, row.operand[1]));
  return true;
}

// Family 4 relative branches print their target: the address of the word
// + 2 + 2 times the sign-extended offset, modulo 2^32.
void appendBranchTarget(std::string& text, const InstField& offset, std::uint16_t word,
                        std::uint32_t address) {
  // Worked example with an 8-bit offset of 0xFE at address 0x100: the sign bit is 0x80, n becomes
  // 0xFFFFFFFE (-2), and the printed target is 0x100 + 2 - 4 = 0xFE.
  std::uint32_t n = fieldOf(word, offset);
  const std::uint32_t signBit = 1u << (offset.width - 1);
  n = (n ^ signBit) - signBit;  // sign extension in 32-bit arithmetic
  appendOperand(text, true, address + 2u + 2u * n);
}

// Family 4 two-word instructions; `second` is null when the next word is no
// WORD2 word, and the part it would carry prints as question marks.
void appendTwoWord(std::string& text, const InstRow& row, std::uint16_t word, const std::uint16_t* second) {
  const std::uint32_t first = fieldOf(word, row.operand[0]);
  // Only the low 12 bits of the second word carry operand bits. The unused 0 keeps the switch
  // uniform when the second word is missing.
  const std::uint32_t k2 = second != nullptr ? (*second & 0x0FFFu) : 0u;
  switch (row.id) {
    case 24:  // CALL k, s
    case 37:  // GOTO k
      // The first word gives the low 8 bits and the second word the high 12, counted in words and
      // doubled to a byte address. With first 0x34 and k2 0x012, this prints 0x2468.
      if (second != nullptr) appendOperand(text, true, ((k2 << 8) | first) * 2u);
      else text += "???";
      if (row.operand[1].present()) appendOperand(text, false, fieldOf(word, row.operand[1]));
      return;
    case 49:  // LFSR f, k
      appendOperand(text, true, first);
      // The first word's k supplies the high bits and the second word's low 8 bits the rest. With
      // k = 0x3 and k2 = 0x45, this prints 0x345.
      if (second != nullptr) appendOperand(text, false, (fieldOf(word, row.operand[1]) << 8) | (k2 & 0xFFu));
      else text += ",???";
      return;
    case 54:  // MOVFF f, f
      appendOperand(text, true, first);
      // The second register is the whole 12-bit field of the WORD2 word.
      if (second != nullptr) appendOperand(text, false, k2);
      else text += ",???";
      return;
    case 63:  // MOVSF [z], f
    case 64:  // MOVSS [z], [z]
      appendFormatted(text, "[0x%lx]", first);
      if (second == nullptr) text += ",???";
      else if (row.id == 63) appendOperand(text, false, k2);
      else appendFormatted(text, ",[0x%lx]", k2 & 0x7Fu);
      return;
    default:
      // Any other id marked two-word has no print rule here.
      QZINST_CONTRACT_BROKEN();
  }
}

}  // namespace

// Family numbers 1..5 map to the five tables; anything else ends the process.
const InstFamilyTable& qzinst::tableOfFamily(int family) {
  switch (family) {
    case 1: return velmoTable();
    case 2: return quispTable();
    case 3: return tarnoTable();
    case 4: return brantTable();
    case 5: return welkoTable();
    default: QZINST_CONTRACT_BROKEN();
  }
}

// Rejects 0, whose slot is empty, as well as ids past 117.
const char* instMnemonic(InstructionId id) {
  if (id < 1 || id > kLastId) QZINST_CONTRACT_BROKEN();
  return kMnemonics[id];
}

int instFromMnemonic(const char* text, InstructionId* id, int family, int extended) {
  // The table is fetched before the null test, so an invalid family ends the process even when
  // text is null.
  const InstFamilyTable& table = qzinst::tableOfFamily(family);
  if (text == nullptr) return 0;
  for (const InstRow& row : table.rows) {
    if (row.extended && extended == 0) continue;
    // Compares only against the fixed mnemonic strings and returns the first matching row in table
    // order.
    if (platform::equalNoCase(text, kMnemonics[row.id])) {
      if (id != nullptr) *id = row.id;
      return 1;
    }
  }
  return 0;
}

InstructionId instDecode(std::uint16_t word, int family) {
  return decodedRow(word, family).id;
}

std::uint16_t instGetOperand(std::uint16_t word, int family, int index) {
  // The index is checked before decoding, so a bad index fails even for a legal word.
  checkedIndex(index);
  const InstField& field = decodedRow(word, family).operand[index];
  return field.present() ? fieldOf(word, field) : 0;
}

std::uint16_t instGetOperand1(std::uint16_t word, int family) { return instGetOperand(word, family, 0); }
std::uint16_t instGetOperand2(std::uint16_t word, int family) { return instGetOperand(word, family, 1); }
std::uint16_t instGetOperand3(std::uint16_t word, int family) { return instGetOperand(word, family, 2); }

// Clears the row's opcode mask bits and ORs in its fixed value. Bits outside the mask, including
// operand fields, keep their values.
void instSetOpcode(std::uint16_t* word, InstructionId id, int family) {
  const InstRow& row = rowOfId(id, family);
  *word = static_cast<std::uint16_t>((*word & ~row.mask) | row.value);
}

void instSetOperand1(std::uint16_t* word, std::uint32_t value, int family) { setOperand(word, value, family, 0); }
void instSetOperand2(std::uint16_t* word, std::uint32_t value, int family) { setOperand(word, value, family, 1); }
void instSetOperand3(std::uint16_t* word, std::uint32_t value, int family) { setOperand(word, value, family, 2); }

int instIsLegal(std::uint16_t word, int family, int extended) {
  const InstFamilyTable& table = qzinst::tableOfFamily(family);
  // For the other families the extended flag is forced on, so any row they mark extended always
  // counts as legal.
  return matchingRow(table, word, family != kFamilyBrant || extended != 0) != nullptr ? 1 : 0;
}

const char* instDisassemble(std::uint32_t address, std::uint16_t word, std::uint16_t nextWord,
                            std::uint8_t* wordCount, int family, int extended) {
  // Decodes with extended rows included, so an extended family 4 word still disassembles when
  // `extended` is 0.
  const InstRow& row = decodedRow(word, family);
  std::uint8_t count = 1;
  char head[32];
  // Mnemonics longer than 10 characters, such as TBLRDPOSTDEC, are not cut, since the buffer holds
  // 31.
  std::snprintf(head, sizeof head, "%-10s", kMnemonics[row.id]);
  // The module-wide string is overwritten on every call; the returned pointer refers to it.
  disassembly = head;

  const InstField* offset = family == kFamilyBrant ? fieldWithLetter(row, 'n') : nullptr;
  if (family == kFamilyBrant && row.twoWord) {
    // The next word is consumed only when it is itself legal and decodes to WORD2. Otherwise the
    // missing part prints as question marks and the count stays 1.
    const bool hasSecond = instIsLegal(nextWord, family, extended) != 0 && instDecode(nextWord, family) == kIdWord2;
    appendTwoWord(disassembly, row, word, hasSecond ? &nextWord : nullptr);
    if (hasSecond) count = 2;
  } else if (offset != nullptr) {
    appendBranchTarget(disassembly, *offset, word, address);
  } else if (family != kFamilyBrant || !appendIndexedAccess(disassembly, row, word, extended)) {
    appendPlainOperands(disassembly, row, word);
  }
  if (wordCount != nullptr) *wordCount = count;
  return disassembly.c_str();
}

int instHasOperand(InstructionId id, int family, int index) {
  checkedIndex(index);
  const InstRow& row = rowOfId(id, family);
  // A row whose second operand lies in the following word still reports operand 2, even though its
  // first word has no such field.
  return row.operand[index].present() || (index == 1 && row.operand2InSecondWord) ? 1 : 0;
}

int instHasOperand1(InstructionId id, int family) { return instHasOperand(id, family, 0); }
int instHasOperand2(InstructionId id, int family) { return instHasOperand(id, family, 1); }
int instHasOperand3(InstructionId id, int family) { return instHasOperand(id, family, 2); }

int instIsTwoWord(InstructionId id, int family) { return rowOfId(id, family).twoWord ? 1 : 0; }

int instOperandRelocType(InstructionId id, int family, int index) {
  checkedIndex(index);
  // Reads the row's stored relocation number for that slot; the -1 meaning comes from the table.
  return rowOfId(id, family).relocType[index];
}

int instOperandRelocType1(InstructionId id, int family) { return instOperandRelocType(id, family, 0); }
int instOperandRelocType2(InstructionId id, int family) { return instOperandRelocType(id, family, 1); }
int instOperandRelocType3(InstructionId id, int family) { return instOperandRelocType(id, family, 2); }

// Same lookup for the relocation of the WORD2 word. An id the family lacks ends the process here
// as well.
int instWord2RelocType(InstructionId id, int family) { return rowOfId(id, family).word2RelocType; }

int instGroupCode(InstructionId id, int family) { return rowOfId(id, family).groupCode; }

/*
 * Supplies the tests with per-family facts: how many distinct words a family's width allows and
 * the mask of those bits, the mnemonics each family accepts, the BRANT names that need the
 * extended flag, and every mnemonic in id order. Each list is a function-local static built on
 * first call, so the returned references stay valid for the rest of the run.
 */
#include "InstructionTestSupport.h"

namespace qzinsttest {

// TARNO words have 12 bits and VELMO and WELKO words 14; every other value, including an unknown
// family, counts as 16 bits. The result is 32-bit because 0x10000 does not fit in 16.
std::uint32_t wordCount(int family) {
  return family == kTarno ? 0x1000u : (family == kVelmo || family == kWelko) ? 0x4000u : 0x10000u;
}

// 0x10000 - 1 gives 0xFFFF, which fits, while TARNO gives 0x0FFF and VELMO and WELKO 0x3FFF. Its
// complement marks the bits above the width.
std::uint16_t widthMask(int family) { return static_cast<std::uint16_t>(wordCount(family) - 1u); }

// A name found in several lists refers to the same id in allMnemonics; membership here matches the
// family checks ContractDeathTest relies on.
const std::vector<std::string>& familyMnemonics(int family) {
  static const std::vector<std::string> velmo = {
      "ADDLW", "ADDWF", "ANDLW", "ANDWF", "BCF", "BSF", "BTFSC", "BTFSS", "CALL", "CLRF",
      "CLRW", "CLRWDT", "COMF", "DECF", "DECFSZ", "GOTO", "INCF", "INCFSZ", "IORLW", "IORWF",
      "MOVF", "MOVLW", "MOVWF", "NOP", "OPTION", "RETFIE", "RETLW", "RETURN", "RLF", "RRF",
      "SLEEP", "SUBLW", "SUBWF", "SWAPF", "TRIS", "XORLW", "XORWF"};
  static const std::vector<std::string> quisp = {
      "ADDLW", "ADDWF", "ADDWFC", "ANDLW", "ANDWF", "BCF", "BSF", "BTFSC", "BTFSS", "BTG",
      "CALL", "CLRF", "CLRWDT", "COMF", "CPFSEQ", "CPFSGT", "CPFSLT", "DAW", "DCFSNZ", "DECF",
      "DECFSZ", "GOTO", "INCF", "INCFSZ", "INFSNZ", "IORLW", "IORWF", "LCALL", "LOG", "MOVFP",
      "MOVLB", "MOVLR", "MOVLW", "MOVPF", "MOVWF", "MULLW", "MULWF", "NEGW", "NOP", "PAUSE",
      "RETFIE", "RETLW", "RETURN", "RLCF", "RLNCF", "RRCF", "RRNCF", "SETF", "SLEEP", "STOP",
      "SUBLW", "SUBWF", "SUBWFB", "SWAPF", "TABLRD", "TABLWT", "TLRD", "TLWT", "TSTFSZ", "XORLW",
      "XORWF"};
  static const std::vector<std::string> tarno = {
      "ADDWF", "ANDLW", "ANDWF", "BCF", "BSF", "BTFSC", "BTFSS", "CALL", "CLRF", "CLRW",
      "CLRWDT", "COMF", "DECF", "DECFSZ", "GOTO", "INCF", "INCFSZ", "IORLW", "IORWF", "MOVF",
      "MOVLW", "MOVWF", "NOP", "OPTION", "RETLW", "RLF", "RRF", "SLEEP", "SUBWF", "SWAPF",
      "TRIS", "XORLW", "XORWF"};
  static const std::vector<std::string> brant = {
      "ADDFSR", "ADDLW", "ADDULNK", "ADDWF", "ADDWFC", "ANDLW", "ANDWF", "BC", "BCF", "BN",
      "BNC", "BNN", "BNOV", "BNZ", "BOV", "BRA", "BSF", "BTFSC", "BTFSS", "BTG",
      "BZ", "CALL", "CALLW", "CLRF", "CLRWDT", "COMF", "CPFSEQ", "CPFSGT", "CPFSLT", "DAW",
      "DCFSNZ", "DECF", "DECFSZ", "GOTO", "HALT", "INCF", "INCFSZ", "INFSNZ", "IORLW", "IORWF",
      "LFSR", "LOG", "MOVF", "MOVFF", "MOVLB", "MOVLW", "MOVSF", "MOVSS", "MOVWF", "MULLW",
      "MULWF", "NEGF", "NOP", "PAUSE", "POP", "PUSH", "PUSHL", "RCALL", "RESET", "RETFIE",
      "RETLW", "RETURN", "RLCF", "RLNCF", "RRCF", "RRNCF", "SETF", "SLEEP", "STOP", "SUBFSR",
      "SUBFWB", "SUBLW", "SUBULNK", "SUBWF", "SUBWFB", "SWAPF", "TBLRD", "TBLRDPOSTDEC", "TBLRDPOSTINC", "TBLRDPREINC",
      "TBLWT", "TBLWTPOSTDEC", "TBLWTPOSTINC", "TBLWTPREINC", "TRAP", "TRET", "TSTFSZ", "WORD2", "XORLW", "XORWF"};
  static const std::vector<std::string> welko = {
      "ADDFSR", "ADDLW", "ADDWF", "ADDWFC", "ANDLW", "ANDWF", "ASRF", "BCF", "BRA", "BRW",
      "BSF", "BTFSC", "BTFSS", "CALL", "CALLW", "CLRF", "CLRW", "CLRWDT", "COMF", "DECF",
      "DECFSZ", "GOTO", "ZUL_IRQ", "ZUL_POP", "ZUL_PUSH", "ZUL_RET", "INCF", "INCFSZ", "IORLW", "IORWF",
      "LSLF", "LSRF", "MOVF", "MOVI_OFF", "MOVI_OP", "MOVLB", "MOVLP", "MOVLW", "MOVWF", "NOP",
      "OPTION", "RESET", "RETFIE", "RETLW", "RETURN", "RLF", "RRF", "SLEEP", "SUBLW", "SUBWF",
      "SUBWFB", "SWAPF", "TRIS", "XORLW", "XORWF"};
  static const std::vector<std::string> none;
  switch (family) {
    case kVelmo: return velmo;
    case kQuisp: return quisp;
    case kTarno: return tarno;
    case kBrant: return brant;
    case kWelko: return welko;
    // An unknown family gets an empty list instead of an error, unlike the instruction-set calls,
    // which end the process for families 0, 6 and -1.
    default: return none;
  }
}

// The BRANT names whose words instIsLegal accepts only with a nonzero extended flag;
// DisassembleTest checks this for ADDFSR, ADDULNK, CALLW, MOVSF, PUSHL and SUBULNK words.
const std::vector<std::string>& brantExtendedMnemonics() {
  static const std::vector<std::string> extended = {"ADDFSR", "ADDULNK", "CALLW", "MOVSF",
                                                    "MOVSS",  "PUSHL",   "SUBFSR", "SUBULNK"};
  return extended;
}

const std::vector<std::string>& allMnemonics() {
  // Position equals id, as the ids annotated in the tests show: 27 CLRW, 39 ZUL_IRQ, 113 WORD2,
  // 116 BANKSEL, 117 PAGESEL. Entry 0 stands at id 0, which instMnemonic rejects. BANKSEL and
  // PAGESEL come last and are in no family list.
  static const std::vector<std::string> all = {
      "",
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
      "TRIS", "TSTFSZ", "WORD2", "XORLW", "XORWF", "BANKSEL", "PAGESEL"};
  return all;
}

}  // namespace qzinsttest

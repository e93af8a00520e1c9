// Instruction table of the BRANT core family. Patterns are 16 bits wide.
// ADDULNK and SUBULNK come before ADDFSR and SUBFSR (their words are the f = 3
// forms). CALL, GOTO,
// LFSR, MOVFF, MOVSF and MOVSS are followed by a WORD2 word carrying the rest
// of their operands; the extended instruction set is marked as such.
#include "InstructionTable.h"

namespace qzinst {
namespace {

constexpr InstRow kRows[] = {
    row(1, "1110 1000 ffkk kkkk", "fk").extendedSet(),  // ADDFSR
    row(2, "0000 1111 kkkk kkkk", "k").reloc(1, kRelocF),  // ADDLW
    row(3, "1110 1000 11kk kkkk", "k").extendedSet().winsOverlap(),  // ADDULNK
    row(4, "0010 01da ffff ffff", "fda").reloc(1, kRelocF),  // ADDWF
    row(5, "0010 00da ffff ffff", "fda").reloc(1, kRelocF),  // ADDWFC
    row(6, "0000 1011 kkkk kkkk", "k").reloc(1, kRelocF),  // ANDLW
    row(7, "0001 01da ffff ffff", "fda").reloc(1, kRelocF),  // ANDWF
    row(9, "1110 0010 nnnn nnnn", "n").reloc(1, kRelocCondBra),  // BC
    row(10, "1001 bbba ffff ffff", "fba").reloc(1, kRelocF),  // BCF
    row(11, "1110 0110 nnnn nnnn", "n").reloc(1, kRelocCondBra),  // BN
    row(12, "1110 0011 nnnn nnnn", "n").reloc(1, kRelocCondBra),  // BNC
    row(13, "1110 0111 nnnn nnnn", "n").reloc(1, kRelocCondBra),  // BNN
    row(14, "1110 0101 nnnn nnnn", "n").reloc(1, kRelocCondBra),  // BNOV
    row(15, "1110 0001 nnnn nnnn", "n").reloc(1, kRelocCondBra),  // BNZ
    row(16, "1110 0100 nnnn nnnn", "n").reloc(1, kRelocCondBra),  // BOV
    row(17, "1101 0nnn nnnn nnnn", "n").reloc(1, kRelocBra),  // BRA
    row(19, "1000 bbba ffff ffff", "fba").reloc(1, kRelocF),  // BSF
    row(20, "1011 bbba ffff ffff", "fba").reloc(1, kRelocF),  // BTFSC
    row(21, "1010 bbba ffff ffff", "fba").reloc(1, kRelocF),  // BTFSS
    row(22, "0111 bbba ffff ffff", "fba").reloc(1, kRelocF),  // BTG
    row(23, "1110 0000 nnnn nnnn", "n").reloc(1, kRelocCondBra),  // BZ
    row(24, "1110 110s kkkk kkkk", "ks").secondWord(false).reloc(1, kRelocCall).word2Reloc(kRelocCall2).group(1),  // CALL
    row(25, "0000 0000 0001 0100", "").extendedSet(),  // CALLW
    row(26, "0110 101a ffff ffff", "fa").reloc(1, kRelocF),  // CLRF
    row(28, "0000 0000 0000 0100", ""),  // CLRWDT
    row(29, "0001 11da ffff ffff", "fda").reloc(1, kRelocF),  // COMF
    row(30, "0110 001a ffff ffff", "fa").reloc(1, kRelocF),  // CPFSEQ
    row(31, "0110 010a ffff ffff", "fa").reloc(1, kRelocF),  // CPFSGT
    row(32, "0110 000a ffff ffff", "fa").reloc(1, kRelocF),  // CPFSLT
    row(33, "0000 0000 0000 0111", ""),  // DAW
    row(34, "0100 11da ffff ffff", "fda").reloc(1, kRelocF),  // DCFSNZ
    row(35, "0000 01da ffff ffff", "fda").reloc(1, kRelocF),  // DECF
    row(36, "0010 11da ffff ffff", "fda").reloc(1, kRelocF),  // DECFSZ
    row(37, "1110 1111 kkkk kkkk", "k").secondWord(false).reloc(1, kRelocGoto).word2Reloc(kRelocCall2).group(1),  // GOTO
    row(38, "0000 0000 0000 0001", ""),  // HALT
    row(43, "0010 10da ffff ffff", "fda").reloc(1, kRelocF),  // INCF
    row(44, "0011 11da ffff ffff", "fda").reloc(1, kRelocF),  // INCFSZ
    row(45, "0100 10da ffff ffff", "fda").reloc(1, kRelocF),  // INFSNZ
    row(46, "0000 1001 kkkk kkkk", "k").reloc(1, kRelocF),  // IORLW
    row(47, "0001 00da ffff ffff", "fda").reloc(1, kRelocF),  // IORWF
    row(49, "1110 1110 00ff kkkk", "fk").secondWord(false).reloc(2, kRelocLfsr1).word2Reloc(kRelocLfsr2).group(2),  // LFSR
    row(50, "0000 0000 0010 0001", ""),  // LOG
    row(53, "0101 00da ffff ffff", "fda").reloc(1, kRelocF),  // MOVF
    row(54, "1100 ffff ffff ffff", "f").secondWord(true).reloc(1, kRelocFf1).word2Reloc(kRelocFf2).group(2),  // MOVFF
    row(58, "0000 0001 kkkk kkkk", "k").reloc(1, kRelocMovlb),  // MOVLB
    row(61, "0000 1110 kkkk kkkk", "k").reloc(1, kRelocF),  // MOVLW
    row(63, "1110 1011 0zzz zzzz", "z").extendedSet().secondWord(true).word2Reloc(kRelocFf2).group(2),  // MOVSF
    row(64, "1110 1011 1zzz zzzz", "z").extendedSet().secondWord(true).group(2),  // MOVSS
    row(65, "0110 111a ffff ffff", "fa").reloc(1, kRelocF),  // MOVWF
    row(66, "0000 1101 kkkk kkkk", "k").reloc(1, kRelocF),  // MULLW
    row(67, "0000 001a ffff ffff", "fa").reloc(1, kRelocF),  // MULWF
    row(68, "0110 110a ffff ffff", "fa").reloc(1, kRelocF),  // NEGF
    row(70, "0000 0000 0000 0000", ""),  // NOP
    row(72, "0000 0000 0010 0010", ""),  // PAUSE
    row(73, "0000 0000 0000 0110", ""),  // POP
    row(74, "0000 0000 0000 0101", ""),  // PUSH
    row(75, "1110 1010 kkkk kkkk", "k").extendedSet().reloc(1, kRelocLow),  // PUSHL
    row(76, "1101 1nnn nnnn nnnn", "n").reloc(1, kRelocBra).group(0),  // RCALL
    row(77, "0000 0000 1111 1111", ""),  // RESET
    row(78, "0000 0000 0001 000s", "s"),  // RETFIE
    row(79, "0000 1100 kkkk kkkk", "k").reloc(1, kRelocF),  // RETLW
    row(80, "0000 0000 0001 001s", "s"),  // RETURN
    row(81, "0011 01da ffff ffff", "fda").reloc(1, kRelocF),  // RLCF
    row(83, "0100 01da ffff ffff", "fda").reloc(1, kRelocF),  // RLNCF
    row(84, "0011 00da ffff ffff", "fda").reloc(1, kRelocF),  // RRCF
    row(86, "0100 00da ffff ffff", "fda").reloc(1, kRelocF),  // RRNCF
    row(87, "0110 100a ffff ffff", "fa").reloc(1, kRelocF),  // SETF
    row(88, "0000 0000 0000 0011", ""),  // SLEEP
    row(89, "0000 0000 0010 0000", ""),  // STOP
    row(90, "1110 1001 ffkk kkkk", "fk").extendedSet(),  // SUBFSR
    row(91, "0101 01da ffff ffff", "fda").reloc(1, kRelocF),  // SUBFWB
    row(92, "0000 1000 kkkk kkkk", "k").reloc(1, kRelocF),  // SUBLW
    row(93, "1110 1001 11kk kkkk", "k").extendedSet().winsOverlap(),  // SUBULNK
    row(94, "0101 11da ffff ffff", "fda").reloc(1, kRelocF),  // SUBWF
    row(95, "0101 10da ffff ffff", "fda").reloc(1, kRelocF),  // SUBWFB
    row(96, "0011 10da ffff ffff", "fda").reloc(1, kRelocF),  // SWAPF
    row(99, "0000 0000 0000 1000", ""),  // TBLRD
    row(100, "0000 0000 0000 1010", ""),  // TBLRDPOSTDEC
    row(101, "0000 0000 0000 1001", ""),  // TBLRDPOSTINC
    row(102, "0000 0000 0000 1011", ""),  // TBLRDPREINC
    row(103, "0000 0000 0000 1100", ""),  // TBLWT
    row(104, "0000 0000 0000 1110", ""),  // TBLWTPOSTDEC
    row(105, "0000 0000 0000 1101", ""),  // TBLWTPOSTINC
    row(106, "0000 0000 0000 1111", ""),  // TBLWTPREINC
    row(109, "0000 0000 1110 0000", "").group(0),  // TRAP
    row(110, "0000 0000 1110 0001", "").group(0),  // TRET
    row(112, "0110 011a ffff ffff", "fa").reloc(1, kRelocF),  // TSTFSZ
    row(113, "1111 kkkk kkkk kkkk", "k"),  // WORD2
    row(114, "0000 1010 kkkk kkkk", "k").reloc(1, kRelocF),  // XORLW
    row(115, "0001 10da ffff ffff", "fda").reloc(1, kRelocF),  // XORWF
};
constexpr InstFamilyTable kTable = checkedTable(4, 16, kRows);

}  // namespace

const InstFamilyTable& brantTable() { return kTable; }

}  // namespace qzinst

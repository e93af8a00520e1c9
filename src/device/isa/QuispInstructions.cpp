// Instruction table of the QUISP core family. Patterns are 16 bits wide; no
// two rows overlap.
#include "InstructionTable.h"

namespace qzinst {
namespace {

constexpr InstRow kRows[] = {
    row(2, "1011 0001 kkkk kkkk", "k").reloc(1, kRelocF),  // ADDLW
    row(4, "0000 111d ffff ffff", "fd"),  // ADDWF
    row(5, "0001 000d ffff ffff", "fd"),  // ADDWFC
    row(6, "1011 0101 kkkk kkkk", "k"),  // ANDLW
    row(7, "0000 101d ffff ffff", "fd"),  // ANDWF
    row(10, "1000 1bbb ffff ffff", "fb"),  // BCF
    row(19, "1000 0bbb ffff ffff", "fb"),  // BSF
    row(20, "1001 1bbb ffff ffff", "fb"),  // BTFSC
    row(21, "1001 0bbb ffff ffff", "fb"),  // BTFSS
    row(22, "0011 1bbb ffff ffff", "fb"),  // BTG
    row(24, "111k kkkk kkkk kkkk", "k"),  // CALL
    row(26, "0010 100s ffff ffff", "fs"),  // CLRF
    row(28, "0000 0000 0000 0100", ""),  // CLRWDT
    row(29, "0001 001d ffff ffff", "fd"),  // COMF
    row(30, "0011 0001 ffff ffff", "f"),  // CPFSEQ
    row(31, "0011 0010 ffff ffff", "f"),  // CPFSGT
    row(32, "0011 0000 ffff ffff", "f"),  // CPFSLT
    row(33, "0010 111s ffff ffff", "fs"),  // DAW
    row(34, "0010 011d ffff ffff", "fd"),  // DCFSNZ
    row(35, "0000 011d ffff ffff", "fd"),  // DECF
    row(36, "0001 011d ffff ffff", "fd"),  // DECFSZ
    row(37, "110k kkkk kkkk kkkk", "k"),  // GOTO
    row(43, "0001 010d ffff ffff", "fd"),  // INCF
    row(44, "0001 111d ffff ffff", "fd"),  // INCFSZ
    row(45, "0010 010d ffff ffff", "fd"),  // INFSNZ
    row(46, "1011 0011 kkkk kkkk", "k"),  // IORLW
    row(47, "0000 100d ffff ffff", "fd"),  // IORWF
    row(48, "1011 0111 kkkk kkkk", "k"),  // LCALL
    row(50, "0000 0000 0000 1000", ""),  // LOG
    row(55, "011p pppp ffff ffff", "fp"),  // MOVFP
    row(58, "1011 1000 xxxx kkkk", "k"),  // MOVLB
    row(60, "1011 101x kkkk xxxx", "k"),  // MOVLR
    row(61, "1011 0000 kkkk kkkk", "k"),  // MOVLW
    row(62, "010p pppp ffff ffff", "pf"),  // MOVPF
    row(65, "0000 0001 ffff ffff", "f"),  // MOVWF
    row(66, "1011 1100 kkkk kkkk", "k"),  // MULLW
    row(67, "0011 0100 ffff ffff", "f"),  // MULWF
    row(69, "0010 110s ffff ffff", "fs"),  // NEGW
    row(70, "0000 0000 0000 0000", ""),  // NOP
    row(72, "0000 0000 0000 1110", ""),  // PAUSE
    row(78, "0000 0000 0000 0101", ""),  // RETFIE
    row(79, "1011 0110 kkkk kkkk", "k"),  // RETLW
    row(80, "0000 0000 0000 0010", ""),  // RETURN
    row(81, "0001 101d ffff ffff", "fd"),  // RLCF
    row(83, "0010 001d ffff ffff", "fd"),  // RLNCF
    row(84, "0001 100d ffff ffff", "fd"),  // RRCF
    row(86, "0010 000d ffff ffff", "fd"),  // RRNCF
    row(87, "0010 101s ffff ffff", "fs"),  // SETF
    row(88, "0000 0000 0000 0011", ""),  // SLEEP
    row(89, "0000 0000 0000 0001", ""),  // STOP
    row(92, "1011 0010 kkkk kkkk", "k"),  // SUBLW
    row(94, "0000 010d ffff ffff", "fd"),  // SUBWF
    row(95, "0000 001d ffff ffff", "fd"),  // SUBWFB
    row(96, "0001 110d ffff ffff", "fd"),  // SWAPF
    row(97, "1010 10ti ffff ffff", "tif"),  // TABLRD
    row(98, "1010 11ti ffff ffff", "tif"),  // TABLWT
    row(107, "1010 00tx ffff ffff", "tf"),  // TLRD
    row(108, "1010 01tx ffff ffff", "tf"),  // TLWT
    row(112, "0011 0011 ffff ffff", "f"),  // TSTFSZ
    row(114, "1011 0100 kkkk kkkk", "k"),  // XORLW
    row(115, "0000 110d ffff ffff", "fd"),  // XORWF
};
constexpr InstFamilyTable kTable = checkedTable(2, 16, kRows);

}  // namespace

const InstFamilyTable& quispTable() { return kTable; }

}  // namespace qzinst

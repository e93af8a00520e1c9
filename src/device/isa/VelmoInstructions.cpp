// Instruction table of the VELMO core family. Patterns are 14 bits wide.
// Where the fixed bits of two rows both match, OPTION, CLRWDT and SLEEP come
// before TRIS, and TRIS before NOP (0x0060 is TRIS 0).
#include "InstructionTable.h"

namespace qzinst {
namespace {

constexpr InstRow kRows[] = {
    row(2, "11 111x kkkk kkkk", "k"),  // ADDLW
    row(4, "00 0111 dfff ffff", "fd"),  // ADDWF
    row(6, "11 1001 kkkk kkkk", "k"),  // ANDLW
    row(7, "00 0101 dfff ffff", "fd"),  // ANDWF
    row(10, "01 00bb bfff ffff", "fb"),  // BCF
    row(19, "01 01bb bfff ffff", "fb"),  // BSF
    row(20, "01 10bb bfff ffff", "fb"),  // BTFSC
    row(21, "01 11bb bfff ffff", "fb"),  // BTFSS
    row(24, "10 0kkk kkkk kkkk", "k"),  // CALL
    row(26, "00 0001 1fff ffff", "f"),  // CLRF
    row(27, "00 0001 0xxx xxxx", ""),  // CLRW
    row(28, "00 0000 0110 0100", "").winsOverlap(),  // CLRWDT
    row(29, "00 1001 dfff ffff", "fd"),  // COMF
    row(35, "00 0011 dfff ffff", "fd"),  // DECF
    row(36, "00 1011 dfff ffff", "fd"),  // DECFSZ
    row(37, "10 1kkk kkkk kkkk", "k"),  // GOTO
    row(43, "00 1010 dfff ffff", "fd"),  // INCF
    row(44, "00 1111 dfff ffff", "fd"),  // INCFSZ
    row(46, "11 1000 kkkk kkkk", "k"),  // IORLW
    row(47, "00 0100 dfff ffff", "fd"),  // IORWF
    row(53, "00 1000 dfff ffff", "fd"),  // MOVF
    row(61, "11 00xx kkkk kkkk", "k"),  // MOVLW
    row(65, "00 0000 1fff ffff", "f"),  // MOVWF
    row(70, "00 0000 0xx0 0000", "").losesOverlap(),  // NOP
    row(71, "00 0000 0110 0010", "").winsOverlap(),  // OPTION
    row(78, "00 0000 0000 1001", ""),  // RETFIE
    row(79, "11 01xx kkkk kkkk", "k"),  // RETLW
    row(80, "00 0000 0000 1000", ""),  // RETURN
    row(82, "00 1101 dfff ffff", "fd"),  // RLF
    row(85, "00 1100 dfff ffff", "fd"),  // RRF
    row(88, "00 0000 0110 0011", "").winsOverlap(),  // SLEEP
    row(92, "11 110x kkkk kkkk", "k"),  // SUBLW
    row(94, "00 0010 dfff ffff", "fd"),  // SUBWF
    row(96, "00 1110 dfff ffff", "fd"),  // SWAPF
    row(111, "00 0000 0110 0fff", "f"),  // TRIS
    row(114, "11 1010 kkkk kkkk", "k"),  // XORLW
    row(115, "00 0110 dfff ffff", "fd"),  // XORWF
};
constexpr InstFamilyTable kTable = checkedTable(1, 14, kRows);

}  // namespace

const InstFamilyTable& velmoTable() { return kTable; }

}  // namespace qzinst

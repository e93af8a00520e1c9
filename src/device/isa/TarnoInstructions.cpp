// Instruction table of the TARNO core family. Patterns are 12 bits wide.
// SLEEP, NOP, CLRWDT and OPTION come before TRIS, whose 4-bit field covers
// their words.
#include "InstructionTable.h"

namespace qzinst {
namespace {

constexpr InstRow kRows[] = {
    row(4, "0001 11df ffff", "fd"),  // ADDWF
    row(6, "1110 kkkk kkkk", "k"),  // ANDLW
    row(7, "0001 01df ffff", "fd"),  // ANDWF
    row(10, "0100 bbbf ffff", "fb"),  // BCF
    row(19, "0101 bbbf ffff", "fb"),  // BSF
    row(20, "0110 bbbf ffff", "fb"),  // BTFSC
    row(21, "0111 bbbf ffff", "fb"),  // BTFSS
    row(24, "1001 kkkk kkkk", "k"),  // CALL
    row(26, "0000 011f ffff", "f"),  // CLRF
    row(27, "0000 0100 0000", ""),  // CLRW
    row(28, "0000 0000 0100", "").winsOverlap(),  // CLRWDT
    row(29, "0010 01df ffff", "fd"),  // COMF
    row(35, "0000 11df ffff", "fd"),  // DECF
    row(36, "0010 11df ffff", "fd"),  // DECFSZ
    row(37, "101k kkkk kkkk", "k"),  // GOTO
    row(43, "0010 10df ffff", "fd"),  // INCF
    row(44, "0011 11df ffff", "fd"),  // INCFSZ
    row(46, "1101 kkkk kkkk", "k"),  // IORLW
    row(47, "0001 00df ffff", "fd"),  // IORWF
    row(53, "0010 00df ffff", "fd"),  // MOVF
    row(61, "1100 kkkk kkkk", "k"),  // MOVLW
    row(65, "0000 001f ffff", "f"),  // MOVWF
    row(70, "0000 0000 0000", "").winsOverlap(),  // NOP
    row(71, "0000 0000 0010", "").winsOverlap(),  // OPTION
    row(79, "1000 kkkk kkkk", "k"),  // RETLW
    row(82, "0011 01df ffff", "fd"),  // RLF
    row(85, "0011 00df ffff", "fd"),  // RRF
    row(88, "0000 0000 0011", "").winsOverlap(),  // SLEEP
    row(94, "0000 10df ffff", "fd"),  // SUBWF
    row(96, "0011 10df ffff", "fd"),  // SWAPF
    row(111, "0000 0000 ffff", "f"),  // TRIS
    row(114, "1111 kkkk kkkk", "k"),  // XORLW
    row(115, "0001 10df ffff", "fd"),  // XORWF
};
constexpr InstFamilyTable kTable = checkedTable(3, 12, kRows);

}  // namespace

const InstFamilyTable& tarnoTable() { return kTable; }

}  // namespace qzinst

// The instruction sets of the five core families: plain functions over one
// constant instruction table per family. Every instruction is named by an
// InstructionId shared by all families; the core family (1 VELMO, 2 QUISP,
// 3 TARNO, 4 BRANT, 5 WELKO) is passed with every call and selects the table.
//
// A violated contract (a family outside 1..5, an id the family does not have,
// a word that is no instruction of the family, an operand index outside 0..2)
// ends the process through an internal check. Callers test a word with
// instIsLegal before they decode or disassemble it.
#pragma once

#include <cstdint>

// Instruction ids 1..117, fixed by number (for example 61 MOVLW, 65 MOVWF,
// 79 RETLW); 116 BANKSEL and 117 PAGESEL belong to no family.
using InstructionId = int;

// --- Ids and mnemonics ---

// The mnemonic text of an id in 1..117; a constant owned by the module.
const char* instMnemonic(InstructionId id);

// 1 with the id stored through `id` when `text` names an instruction of the
// family (whole text, case-insensitive); 0 with `id` untouched otherwise. For
// family 4 the extended instruction set is found only when `extended` is
// non-zero; the other families ignore the flag.
int instFromMnemonic(const char* text, InstructionId* id, int family, int extended);

// --- Decoding and operand fields ---
// Bits above the family's width (14, 16, 12, 16, 14 bits) are ignored.

InstructionId instDecode(std::uint16_t word, int family);

// The raw field of operand 1, 2 or 3 (index 0, 1, 2) of the word, shifted down
// to bit 0; 0 when the instruction has no such operand in this word.
std::uint16_t instGetOperand(std::uint16_t word, int family, int index);
std::uint16_t instGetOperand1(std::uint16_t word, int family);
std::uint16_t instGetOperand2(std::uint16_t word, int family);
std::uint16_t instGetOperand3(std::uint16_t word, int family);

// --- Encoding and operand insertion (the word is changed in place) ---
// Only the named bits change; bits above the family's width and ignored bits
// of a row keep their values.

// Writes the fixed opcode bits of the id's row; operand fields stay as they were.
void instSetOpcode(std::uint16_t* word, InstructionId id, int family);

// Decodes the word and writes the value, cut to the field's width, into the
// operand's field; a word without that operand is left unchanged.
void instSetOperand1(std::uint16_t* word, std::uint32_t value, int family);
void instSetOperand2(std::uint16_t* word, std::uint32_t value, int family);
void instSetOperand3(std::uint16_t* word, std::uint32_t value, int family);

// --- Legality and disassembly ---

// 1 when the word is an instruction of the family, else 0. For family 4 the
// extended instruction set counts only when `extended` is non-zero.
int instIsLegal(std::uint16_t word, int family, int extended);

// The instruction in assembler form: the mnemonic padded to 10 characters,
// then its operands in hexadecimal. `address` is the byte address of the word
// (used by the relative branches of family 4); `nextWord` is the word that
// follows. `wordCount` receives 2 when the next word was taken in as the
// second word of a family 4 two-word instruction, else 1. The text stays valid
// until the next call.
const char* instDisassemble(std::uint32_t address, std::uint16_t word, std::uint16_t nextWord,
                            std::uint8_t* wordCount, int family, int extended);

// --- Property queries by id ---

// 1 when the instruction has operand 1, 2 or 3 (index 0, 1, 2), else 0.
int instHasOperand(InstructionId id, int family, int index);
int instHasOperand1(InstructionId id, int family);
int instHasOperand2(InstructionId id, int family);
int instHasOperand3(InstructionId id, int family);

// 1 for the family 4 two-word instructions, else 0.
int instIsTwoWord(InstructionId id, int family);

// The relocation type number for an operand field or the second word, or -1.
int instOperandRelocType(InstructionId id, int family, int index);
int instOperandRelocType1(InstructionId id, int family);
int instOperandRelocType2(InstructionId id, int family);
int instOperandRelocType3(InstructionId id, int family);
int instWord2RelocType(InstructionId id, int family);

// The instruction's group code, or -1.
int instGroupCode(InstructionId id, int family);

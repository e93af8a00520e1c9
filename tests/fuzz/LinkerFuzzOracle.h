// What a correct link keeps of its inputs, held against what it wrote, with
// both sides read by the object reader. Each check appends one line per
// difference to `problems`; a correct link gives none.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CoffFile.h"

// The output's symbol table is the inputs' tables one after the other, in
// link order, then one absolute symbol per /z definition (in name order).
// Entry by entry: the same kind as the reader sees it; a symbol keeps its
// name, storage class and type, its section (by name) and, when absolute,
// its value; an aux entry keeps every field, except that the symbol indices
// of a first aux entry are moved by the input's place in the output, a
// function's line pointer is the output's own, and a file name is the same
// text in the output's string table. `inputs` are those the link kept.
void checkOutputSymbols(const Coff& output, const std::vector<const Coff*>& inputs,
                        const std::map<std::string, std::uint32_t>& defined,
                        std::vector<std::string>& problems);

// Every name defined as an external symbol of a section stands once in the
// output.
void checkUniqueDefinitions(const Coff& output, std::vector<std::string>& problems);

// The input defines `name` as an external symbol of one of its sections.
bool definesExternal(const Coff& input, const std::string& name);
// The input has a section of that name.
bool hasSectionNamed(const Coff& input, const std::string& name);

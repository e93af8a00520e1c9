/*
 * Converts names between the 8-byte name fields of section headers and symbols and the string
 * table, removes a section from an object's tables, and prints an object as text. A name of at
 * most 8 characters stands inline in its field; a longer one is a zero word followed by its
 * string-table offset. A lookup that finds no string is a fatal error report, which ends the
 * process. setName only points at strings already in the table, choosing the lowest offset that
 * holds the name.
 */
#include "CoffFile.h"

#include "Message.h"
#include "TextStream.h"

#include <cstdlib>
#include <cstring>

namespace {

// Stops at the first NUL byte or after 8 bytes, since a name of exactly 8 characters fills the
// field with no NUL.
std::string inlineName(const char (&field)[8]) { return std::string(field, strnlen(field, 8)); }

void storeInline(char (&field)[8], const std::string& name) {
  // Zeroing first pads a shorter name with NUL bytes; callers pass at most 8 characters.
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name.data(), name.size());
}

// The first offset whose string equals the name, in ascending offset order.
const std::int32_t* findOffset(const CoffStringTable& stringTbl, const std::string& name) {
  // A linear scan over ascending offsets, so when a string occurs twice the lower offset is
  // returned.
  for (const auto& [offset, text] : stringTbl) {
    if (text == name) return &offset;
  }
  return nullptr;
}

const std::string* lookUp(const CoffStringTable& stringTbl, std::uint32_t offset) {
  const auto found = stringTbl.find(static_cast<std::int32_t>(offset));
  return found == stringTbl.end() ? nullptr : &found->second;
}

[[noreturn]] void fatal(const std::string& where, const std::string& text) {
  Message::report(msgError, where, text, true);
  std::abort();  // not reached: a fatal report ends the process
}

[[noreturn]] void reportMissingName(const char* kind, const std::string& name) {
  TextStream text;
  text << "Could not find " << kind << " name '" << name << "' in string table." << '\0';
  Message::reportStream(msgError, "Coff::setName()", text, true);
  std::abort();  // not reached: a fatal report ends the process
}

// Fills an 8-byte name field: the name itself when it fits, else a zero word
// and the offset of the name's string, which must already be in the table.
void storeName(char (&field)[8], const CoffStringTable& stringTbl, const std::string& name,
               const char* kind) {
  if (name.size() <= 8) {
    storeInline(field, name);
    return;
  }
  const std::int32_t* offset = findOffset(stringTbl, name);
  if (!offset) reportMissingName(kind, name);
  // The zero first word marks the string-table form. For example, an 11-character name stored at
  // offset 4 gives the bytes of 0 and then of 4.
  const std::uint32_t words[2] = {0, static_cast<std::uint32_t>(*offset)};
  std::memcpy(field, words, sizeof field);
}

// A section's records one a line, and an empty line after them when there were any.
template <typename Record>
void printSectionRecords(TextStream& out, const FlatMap<std::string, std::vector<Record>>& table,
                         const std::string& name, void (*printer)(TextStream&, const Record&)) {
  const auto found = table.find(name);
  // A section with no records prints nothing, not even the empty line.
  if (found == table.end() || found->second.empty()) return;
  for (const Record& record : found->second) printer(out, record);
  out << endLine;
}

}  // namespace

std::string Coff::getName(const CoffScnHdr& hdr, const CoffStringTable& stringTbl) {
  if (!isScnNameInStringTbl(hdr)) return inlineName(hdr._s_name);
  const std::string* name = lookUp(stringTbl, hdr._s_offset);
  if (!name) fatal("Coff::getName()", "Unable to find section name in string table.");
  return *name;
}

std::string Coff::getName(const CoffSymbol& sym, const CoffStringTable& stringTbl) {
  return std::string(nameView(sym, stringTbl));
}

std::string_view Coff::nameView(const CoffSymbol& sym, const CoffStringTable& stringTbl) {
  // For an inline name the view points into `sym` itself, so it lasts only as long as that symbol.
  if (!isSymNameInStringTbl(sym)) return {sym._n_name, strnlen(sym._n_name, 8)};
  const std::string* name = lookUp(stringTbl, sym._n_offset);
  if (!name) fatal("Coff::getName()", "Unable to find symbol name in string table.");
  return *name;
}

std::string Coff::getName(const CoffAuxFile& aux, const CoffStringTable& stringTbl) {
  // Offset 0 is the length word, never a string: the reader gives it to an
  // empty file name.
  if (aux.x_offset == 0) return std::string();
  const std::string* name = lookUp(stringTbl, aux.x_offset);
  if (!name) fatal("Coff::getName()", "Unable to find aux_file name in string table.");
  return *name;
}

void Coff::setName(CoffScnHdr& hdr, const CoffStringTable& stringTbl, const std::string& name) {
  storeName(hdr._s_name, stringTbl, name, "section");
}

void Coff::setName(CoffSymbol& sym, const CoffStringTable& stringTbl, const std::string& name) {
  storeName(sym._n_name, stringTbl, name, "symbol");
}

void Coff::removeSection(const std::string& name) {
  // Only the first number mapped to this name is erased; the break also stops use of the iterator,
  // which the flat map's erase invalidates.
  for (auto it = cScnNum.begin(); it != cScnNum.end(); ++it) {
    if (it->second == name) {
      cScnNum.erase(it);
      break;
    }
  }
  cScnHdr.erase(name);
  cRawData.erase(name);
  cReloc.erase(name);
  cLineNum.erase(name);
  // Only entries that are not aux entries are compared, and only through their inline field, so a
  // name held in the string table reads as empty here.
  for (std::size_t i = 0; i < cSymTbl.size() && i < cAuxKind.size(); ++i) {
    if (cAuxKind[i] != AuxNone) continue;
    CoffSymbol& sym = cSymTbl[i].sym;
    if (inlineName(sym._n_name) == name) {
      // Only the first matching symbol is changed.
      sym.n_scnum = -3;
      break;
    }
  }
}

void Coff::print(TextStream& out) const {
  out << "CoffFile: " << endLine << endLine;
  printFileHdr(out, cFileHdr);
  out << endLine;
  printOptHdr(out, cOptHdr);
  out << endLine;
  for (const auto& [number, name] : cScnNum) {
    const auto hdr = cScnHdr.find(name);
    // A number whose name has no header prints a zero-filled header.
    printScnHdr(out, hdr == cScnHdr.end() ? CoffScnHdr{} : hdr->second);
    out << endLine;
    printSectionRecords(out, cLineNum, name, printLineNum);
    printSectionRecords(out, cReloc, name, printReloc);
    out << "Raw Data: " << endLine;
    const auto data = cRawData.find(name);
    if (data != cRawData.end()) {
      data->second.print(out);
      out << endLine << endLine;
    }
  }
  out << "Symbol Table: " << endLine;
  for (std::size_t i = 0; i < cSymTbl.size(); ++i) {
    out << "Index[" << i << "]= ";
    // Entries past the end of cAuxKind are printed as plain symbols.
    printSymEntry(out, cSymTbl[i], i < cAuxKind.size() ? cAuxKind[i] : AuxNone);
  }
  if (!cSymTbl.empty()) out << endLine;
  out << "String Table: " << endLine;
  for (const auto& [offset, text] : cStringTbl) {
    out << "Offset[" << offset << "]= " << text << endLine;
  }
  if (!cStringTbl.empty()) out << endLine;
}

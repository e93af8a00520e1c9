/*
 * Interprets and edits single object-file records. The name helpers tell an inline 8-byte name
 * from a string-table reference, the flag helpers read and rebuild a section's s_flags, and the
 * symbol predicates decode n_sclass, n_scnum and the 3-bit derived-type fields of n_type.
 * auxKindOf combines those predicates in a fixed order to decide how the aux entry after a symbol
 * is laid out, and printSymEntry uses such a kind to choose which member of the CoffSymEntry union
 * to print. The printers only write labelled fields to a TextStream.
 */
#include "CoffRecords.h"

#include "StringUtil.h"
#include "TextStream.h"

#include <cstring>
#include <ctime>
#include <string>

namespace {

// The inline form of a name field: its characters up to the first NUL, at
// most 8.
std::string inlineName(const char (&field)[8]) { return std::string(field, strnlen(field, 8)); }

// The name is in string-table form when the first 32-bit word (_s_zeroes or _n_zeroes) is 0, so a
// field whose first four bytes are NUL reads that way whatever its last four bytes hold.
bool startsWithZeroWord(const char (&field)[8]) {
  return field[0] == 0 && field[1] == 0 && field[2] == 0 && field[3] == 0;
}

// The low 5 bits of n_type; the derived-type fields sit above them.
std::uint32_t basicType(const CoffSymbol& sym) { return sym.n_type & 0x1F; }

// Field 'field' occupies 3 bits at bit 5 + 3*field, so field 0 is bits 5-7 and field 8 is bits
// 29-31. For example, n_type 0x340 gives field 0 = (0x340 >> 5) & 7 = 2 and field 1 = (0x340 >> 8)
// & 7 = 3.
std::uint32_t derivedType(const CoffSymbol& sym, int field) {
  return (sym.n_type >> (5 + 3 * field)) & 7;
}

std::string hex4(std::uint32_t value) { return toHexString(value, 4); }

}  // namespace

bool isScnNameInStringTbl(const CoffScnHdr& hdr) { return startsWithZeroWord(hdr._s_name); }
bool isSymNameInStringTbl(const CoffSymbol& sym) { return startsWithZeroWord(sym._n_name); }

// Kind bits are tested in this order and the first set one wins, so s_flags 0x60, with the code
// and idata bits both set, gives scnCode; attribute bits such as STYP_ABS never affect the result.
CoffScnType scnType(const CoffScnHdr& hdr) {
  if (hdr.s_flags & STYP_CODE) return scnCode;
  if (hdr.s_flags & STYP_IDATA) return scnIData;
  if (hdr.s_flags & STYP_UDATA) return scnUData;
  if (hdr.s_flags & STYP_ROMDATA) return scnRomData;
  if (hdr.s_flags & STYP_ACTREC) return scnActRec;
  return scnUnknown;
}

bool isScnUData(const CoffScnHdr& hdr) { return (hdr.s_flags & STYP_UDATA) != 0; }
bool isScnAbs(const CoffScnHdr& hdr) { return (hdr.s_flags & STYP_ABS) != 0; }
bool isScnShared(const CoffScnHdr& hdr) { return (hdr.s_flags & STYP_SHARED) != 0; }
bool isScnOverlay(const CoffScnHdr& hdr) { return (hdr.s_flags & STYP_OVERLAY) != 0; }
bool isScnAccess(const CoffScnHdr& hdr) { return (hdr.s_flags & STYP_ACCESS) != 0; }

// Builds s_flags from zero, so every bit not asked for is cleared, STYP_OVERLAY included, which
// this setter cannot set; scnUnknown leaves only the attribute bits.
void setScnFlags(CoffScnHdr& hdr, CoffScnType kind, bool absolute, bool shared, bool access) {
  std::uint32_t flags = 0;
  if (absolute) flags |= STYP_ABS;
  if (shared) flags |= STYP_SHARED;
  if (access) flags |= STYP_ACCESS;
  switch (kind) {
    case scnCode: flags |= STYP_CODE; break;
    case scnIData: flags |= STYP_IDATA; break;
    case scnUData: flags |= STYP_UDATA; break;
    case scnRomData: flags |= STYP_ROMDATA; break;
    case scnActRec: flags |= STYP_ACTREC; break;
    case scnUnknown: break;
  }
  hdr.s_flags = flags;
}

bool isLineFcnStart(const CoffLineNum& line) { return (line.l_flags & 0x0001) != 0; }

// Both tests use storage class 2: n_scnum above 0 counts as defined and exactly 0 as undefined, so
// a negative section number matches neither.
bool isDefinedExtern(const CoffSymbol& sym) { return sym.n_sclass == 2 && sym.n_scnum > 0; }
bool isUndefinedExtern(const CoffSymbol& sym) { return sym.n_sclass == 2 && sym.n_scnum == 0; }

// A symbol with n_scnum 0 or below is never relocatable; others are relocatable only for the
// storage classes listed.
bool isRelocatable(const CoffSymbol& sym) {
  if (sym.n_scnum <= 0) return false;
  switch (sym.n_sclass) {
    case 2: case 3: case 6: case 100: case 101: return true;
    default: return false;
  }
}

// Looks only at the outermost field, field 0; for example, n_type 0x40 gives (0x40 >> 5) & 7 = 2.
bool isFunction(const CoffSymbol& sym) { return derivedType(sym, 0) == 2; }

// Scans all nine fields, so an array anywhere in the derivation counts, not only the outermost
// one.
bool hasArrayType(const CoffSymbol& sym) {
  for (int field = 0; field < 9; ++field) {
    if (derivedType(sym, field) == 3) return true;
  }
  return false;
}

bool isTag(const CoffSymbol& sym) {
  return sym.n_sclass == 10 || sym.n_sclass == 12 || sym.n_sclass == 15;
}
bool isField(const CoffSymbol& sym) { return sym.n_sclass == 18; }

// Tests only the basic type, so a symbol with derived fields set over basic type 8, 9 or 10 also
// matches.
bool isAggregate(const CoffSymbol& sym) {
  const std::uint32_t type = basicType(sym);
  return type == 8 || type == 9 || type == 10;
}

// Storage class 109 always qualifies; class 3 qualifies only when the first byte of the name field
// is '.'.
bool isSectionSym(const CoffSymbol& sym) {
  return sym.n_sclass == 109 || (sym.n_sclass == 3 && sym._n_name[0] == '.');
}

// Order decides overlaps: classes 103 and 102 come first, then array before function, so n_type
// 0x340 (field 0 = 2, field 1 = 3) yields AuxArr, not AuxFcn. AuxCalls is never returned here.
AuxKind auxKindOf(const CoffSymbol& sym) {
  if (sym.n_numaux == 0) return AuxNone;
  if (sym.n_sclass == 103) return AuxFile;
  if (sym.n_sclass == 102) return AuxEos;
  if (hasArrayType(sym)) return AuxArr;
  if (isFunction(sym)) return AuxFcn;
  if (isField(sym)) return AuxField;
  // A name in the string table reads as empty here and matches none of these.
  const std::string name = isSymNameInStringTbl(sym) ? std::string() : inlineName(sym._n_name);
  // .bf and .bb share the AuxBobf layout and .ef and .eb share the AuxEobf layout; these name
  // tests run before the tag, aggregate and section tests.
  if (name == ".bf") return AuxBobf;
  if (name == ".ef") return AuxEobf;
  if (name == ".bb") return AuxBobf;
  if (name == ".eb") return AuxEobf;
  if (isTag(sym)) return AuxTag;
  if (isAggregate(sym)) return AuxVar;
  if (isSectionSym(sym)) return AuxScn;
  return AuxNone;
}

void printFileHdr(TextStream& out, const CoffFileHdr& hdr) {
  const std::time_t when = hdr.f_timdat;
  // ctime gives local time ending in a newline, which is cut off; a null result leaves the text
  // empty, and with no newline find returns npos, so substr keeps the whole string.
  const char* calendar = std::ctime(&when);
  std::string text = calendar ? calendar : "";
  text = text.substr(0, text.find('\n'));
  out << "File Header: " << endLine
      << "f_magic=" << hdr.f_magic << endLine
      << "f_nscns=" << hdr.f_nscns << endLine
      << "f_timdat=" << hdr.f_timdat << " (" << text << ") " << endLine
      << "f_symptr=" << hex4(hdr.f_symptr) << endLine
      << "f_nsyms=" << hdr.f_nsyms << endLine
      << "f_opthdr=" << hdr.f_opthdr << endLine
      << "f_flags=" << toHexString(hdr.f_flags, 2) << endLine;
}

void printOptHdr(TextStream& out, const CoffOptHdr& hdr) {
  out << "Optional Header: " << endLine
      << "magic=" << hdr.magic << endLine
      << "vstamp=" << hdr.vstamp << endLine
      << "proc_type=" << hex4(hdr.proc_type) << endLine
      << "rom_width_bits=" << hdr.rom_width_bits << endLine
      << "ram_width_bits=" << hdr.ram_width_bits << endLine;
}

void printScnHdr(TextStream& out, const CoffScnHdr& hdr) {
  out << "Section Header: " << endLine;
  // Prints the raw offset, since no string table is at hand to resolve it.
  if (isScnNameInStringTbl(hdr)) {
    out << "_s_offset=" << hdr._s_offset << endLine;
  } else {
    out << "_s_name=" << inlineName(hdr._s_name) << endLine;
  }
  out << "s_paddr=" << hex4(hdr.s_paddr) << endLine
      << "s_vaddr=" << hex4(hdr.s_vaddr) << endLine
      << "s_size=" << hex4(hdr.s_size) << endLine
      << "s_scnptr=" << hex4(hdr.s_scnptr) << endLine
      << "s_relptr=" << hex4(hdr.s_relptr) << endLine
      << "s_lnnoptr=" << hex4(hdr.s_lnnoptr) << endLine
      << "s_nreloc=" << hdr.s_nreloc << endLine
      << "s_nlnno=" << hdr.s_nlnno << endLine
      << "s_flags=" << hex4(hdr.s_flags) << endLine;
}

void printReloc(TextStream& out, const CoffReloc& reloc) {
  out << "Relocation: r_vaddr=" << hex4(reloc.r_vaddr) << ", r_symndx=" << reloc.r_symndx
      << ", r_offset=" << reloc.r_offset << ", r_type=" << reloc.r_type << endLine;
}

void printLineNum(TextStream& out, const CoffLineNum& line) {
  out << "Line Number: l_srcndx=" << line.l_srcndx << ", l_lnno=" << line.l_lnno
      << ", l_paddr=" << hex4(line.l_paddr) << ", l_flags=" << toHexString(line.l_flags, 2)
      << ", l_fcnndx=" << line.l_fcnndx << endLine;
}

void printGnuLineNum(TextStream& out, const CoffGnuLineNum& line) {
  out << "Gnu Line Number: " << endLine;
  if (line.l_lnno == 0) {
    // With l_lnno 0 the first field holds a symbol index, not an address, so it is printed under
    // that name and without hex4.
    out << "l_symndx=" << line.l_paddr << endLine;
  } else {
    out << "l_paddr=" << hex4(line.l_paddr) << endLine << "l_lnno=" << line.l_lnno << endLine;
  }
}

void printSymbol(TextStream& out, const CoffSymbol& sym) {
  out << "Symbol: ";
  if (isSymNameInStringTbl(sym)) {
    out << "_n_offset=" << sym._n_offset;
  } else {
    out << "_n_name=" << inlineName(sym._n_name);
  }
  out << ", n_value=" << hex4(sym.n_value) << ", n_scnum=" << sym.n_scnum
      << ", n_type=" << hex4(sym.n_type) << ", n_sclass=" << static_cast<int>(sym.n_sclass)
      << ", n_numaux=" << static_cast<unsigned>(sym.n_numaux) << endLine;
}

void printAuxFile(TextStream& out, const CoffAuxFile& aux) {
  out << "Aux File: x_offset=" << aux.x_offset << ", x_incline=" << aux.x_incline
      << ", x_flags=" << toHexString(aux.x_flags, 1) << endLine;
}

void printAuxScn(TextStream& out, const CoffAuxScn& aux) {
  out << "Aux Scn: x_scnlen=" << aux.x_scnlen << ", x_nreloc=" << aux.x_nreloc
      << ", x_nlinno=" << aux.x_nlinno << endLine;
}

void printAuxTag(TextStream& out, const CoffAuxTag& aux) {
  out << "Aux Tag: x_size=" << aux.x_size << ", x_endndx=" << aux.x_endndx << endLine;
}

void printAuxEos(TextStream& out, const CoffAuxEos& aux) {
  out << "Aux Eos: x_tagndx=" << aux.x_tagndx << ", x_size=" << aux.x_size << endLine;
}

void printAuxFcn(TextStream& out, const CoffAuxFcn& aux) {
  out << "Aux Fcn: x_tagndx=" << aux.x_tagndx << " (unused?)"
      << ", x_size=" << aux.x_size << " (unused?)"
      << ", x_lnnoptr=" << hex4(aux.x_lnnoptr) << ", x_endndx=" << aux.x_endndx
      << ", x_actscnum=" << aux.x_actscnum << endLine;
}

void printAuxArr(TextStream& out, const CoffAuxArr& aux) {
  out << "Aux Arr: x_tagndx=" << aux.x_tagndx << " (unused?)"
      << ", x_lnno=" << aux.x_lnno << " (unused?)"
      << ", x_size=" << aux.x_size << ", x_dimen[0]=" << aux.x_dimen[0]
      << ", x_dimen[1]=" << aux.x_dimen[1] << ", x_dimen[2]=" << aux.x_dimen[2]
      << ", x_dimen[3]=" << aux.x_dimen[3] << endLine;
}

void printAuxEobf(TextStream& out, const CoffAuxEobf& aux) {
  out << "Aux Eobf: x_srcndx=" << aux.x_srcndx << ", x_lnno=" << aux.x_lnno << endLine;
}

void printAuxBobf(TextStream& out, const CoffAuxBobf& aux) {
  out << "Aux Bobf: x_srcndx=" << aux.x_srcndx << ", x_lnno=" << aux.x_lnno
      << ", x_endndx=" << aux.x_endndx << endLine;
}

void printAuxVar(TextStream& out, const CoffAuxVar& aux) {
  out << "Aux Var: x_tagndx=" << aux.x_tagndx << ", x_size=" << aux.x_size << endLine;
}

void printAuxField(TextStream& out, const CoffAuxField& aux) {
  out << "Aux Field: x_size=" << aux.x_size << endLine;
}

void printAuxCalls(TextStream& out, const CoffAuxCalls& aux) {
  out << "Aux Calls: x_calleendx=" << aux.x_calleendx << ", x_is_interrupt=" << aux.x_is_interrupt
      << endLine;
}

// kind must be the kind recorded for this entry (AuxNone for a plain symbol); only that union
// member is read, so a wrong kind prints the same 20 bytes under another record's layout.
void printSymEntry(TextStream& out, const CoffSymEntry& entry, AuxKind kind) {
  switch (kind) {
    case AuxNone: printSymbol(out, entry.sym); break;
    case AuxFile: printAuxFile(out, entry.file); break;
    case AuxScn: printAuxScn(out, entry.scn); break;
    case AuxTag: printAuxTag(out, entry.tag); break;
    case AuxEos: printAuxEos(out, entry.eos); break;
    case AuxFcn: printAuxFcn(out, entry.fcn); break;
    case AuxArr: printAuxArr(out, entry.arr); break;
    case AuxEobf: printAuxEobf(out, entry.eobf); break;
    case AuxBobf: printAuxBobf(out, entry.bobf); break;
    case AuxVar: printAuxVar(out, entry.var); break;
    case AuxCalls: printAuxCalls(out, entry.calls); break;
    case AuxField: printAuxField(out, entry.field); break;
  }
}

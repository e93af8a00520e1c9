// The records of the object file format: file header, optional header,
// section header, relocation, line-number entry, symbol-table entry and the
// aux entries, each byte for byte as it stands in a file (little-endian,
// packed), so that readers and writers copy whole records. Beside them the
// small vocabulary over single records: section kinds, aux kinds, the
// predicates the programs test and the debug printers.
#pragma once

#include "TextStream.h"
#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "object file records are copied byte for byte: a little-endian host is required");

// Section kinds, from the kind bits of s_flags. The object class offers them
// as Coff::ScnType and Coff::code ... Coff::actrec.
enum CoffScnType : int {
  scnUnknown = 0,
  scnCode = 1,     // 0x20
  scnIData = 2,    // 0x40
  scnUData = 3,    // 0x80
  scnRomData = 4,  // 0x100
  scnActRec = 5,   // 0x10000
};

// Bits of s_flags.
inline constexpr std::uint32_t STYP_CODE = 0x20;
inline constexpr std::uint32_t STYP_IDATA = 0x40;
inline constexpr std::uint32_t STYP_UDATA = 0x80;
inline constexpr std::uint32_t STYP_ROMDATA = 0x100;
inline constexpr std::uint32_t STYP_ACTREC = 0x10000;
inline constexpr std::uint32_t STYP_ABS = 0x1000;
inline constexpr std::uint32_t STYP_SHARED = 0x2000;
inline constexpr std::uint32_t STYP_OVERLAY = 0x4000;
inline constexpr std::uint32_t STYP_ACCESS = 0x8000;

// What an entry of the symbol table is: 0 a symbol, otherwise the kind of
// aux entry.
enum AuxKind : std::uint8_t {
  AuxNone = 0,
  AuxFile = 1,
  AuxScn = 2,
  AuxTag = 3,
  AuxEos = 4,
  AuxFcn = 5,
  AuxArr = 6,
  AuxEobf = 7,
  AuxBobf = 8,
  AuxVar = 9,
  AuxCalls = 10,
  AuxField = 11,
};

// Magic values of f_magic.
inline constexpr std::uint16_t kCoffMagic = 0x1240;
inline constexpr std::uint16_t kCoffMagicOld = 0x1234;

#pragma pack(push, 1)

struct CoffFileHdr {
  std::uint16_t f_magic;
  std::uint16_t f_nscns;
  std::uint32_t f_timdat;
  std::uint32_t f_symptr;
  std::uint32_t f_nsyms;
  std::uint16_t f_opthdr;
  std::uint16_t f_flags;
};

struct CoffOptHdr {
  std::uint16_t magic;
  std::uint32_t vstamp;
  std::uint32_t proc_type;
  std::uint32_t rom_width_bits;
  std::uint32_t ram_width_bits;
};

struct CoffScnHdr {
  union {
    char _s_name[8];  // inline name, NUL-padded, no NUL at 8 characters
    struct {
      std::uint32_t _s_zeroes;  // 0 when the name is in the string table
      std::uint32_t _s_offset;  // its string-table offset then
    };
  };
  std::uint32_t s_paddr;
  std::uint32_t s_vaddr;
  std::uint32_t s_size;
  std::uint32_t s_scnptr;
  std::uint32_t s_relptr;
  std::uint32_t s_lnnoptr;
  std::uint16_t s_nreloc;
  std::uint16_t s_nlnno;
  std::uint32_t s_flags;
};

struct CoffReloc {
  std::uint32_t r_vaddr;
  std::uint32_t r_symndx;
  std::int16_t r_offset;
  std::uint16_t r_type;
};

struct CoffLineNum {
  std::uint32_t l_srcndx;
  std::uint16_t l_lnno;
  std::uint32_t l_paddr;
  std::uint16_t l_flags;
  std::uint32_t l_fcnndx;
};

struct CoffSymbol {
  union {
    char _n_name[8];
    struct {
      std::uint32_t _n_zeroes;
      std::uint32_t _n_offset;
    };
  };
  std::uint32_t n_value;
  std::int16_t n_scnum;
  std::uint32_t n_type;
  std::int8_t n_sclass;
  std::uint8_t n_numaux;
};

struct CoffAuxFile {
  std::uint32_t x_offset;
  std::uint32_t x_incline;
  std::uint8_t x_flags;
  std::uint8_t x_reserved[11];
};

struct CoffAuxScn {
  std::uint32_t x_scnlen;
  std::uint16_t x_nreloc;
  std::uint16_t x_nlinno;
  std::uint8_t x_reserved[12];
};

struct CoffAuxTag {
  std::uint8_t x_reserved0[6];
  std::uint16_t x_size;
  std::uint8_t x_reserved1[4];
  std::uint32_t x_endndx;
  std::uint8_t x_reserved2[4];
};

struct CoffAuxEos {
  std::uint32_t x_tagndx;
  std::uint8_t x_reserved0[2];
  std::uint16_t x_size;
  std::uint8_t x_reserved1[12];
};

struct CoffAuxFcn {
  std::uint32_t x_tagndx;
  std::uint32_t x_size;
  std::uint32_t x_lnnoptr;
  std::uint32_t x_endndx;
  std::int16_t x_actscnum;
  std::uint8_t x_reserved[2];
};

struct CoffAuxArr {
  std::uint32_t x_tagndx;
  std::uint16_t x_lnno;
  std::uint16_t x_size;
  std::uint16_t x_dimen[4];
  std::uint8_t x_reserved[4];
};

struct CoffAuxEobf {
  std::uint32_t x_srcndx;
  std::uint16_t x_lnno;
  std::uint8_t x_reserved[14];
};

struct CoffAuxBobf {
  std::uint32_t x_srcndx;
  std::uint16_t x_lnno;
  std::uint8_t x_reserved0[6];
  std::uint32_t x_endndx;
  std::uint8_t x_reserved1[4];
};

struct CoffAuxVar {
  std::uint32_t x_tagndx;
  std::uint8_t x_reserved0[2];
  std::uint16_t x_size;
  std::uint8_t x_reserved1[12];
};

struct CoffAuxCalls {
  std::uint32_t x_calleendx;  // 0xFFFFFFFF: a call through a pointer
  std::uint32_t x_is_interrupt;
  std::uint8_t x_reserved[12];
};

struct CoffAuxField {
  std::uint8_t x_reserved0[6];
  std::uint16_t x_size;
  std::uint8_t x_reserved1[12];
};

// One 20-byte entry of the symbol table: a symbol or an aux entry of the kind
// the object's cAuxKind names for it.
union CoffSymEntry {
  CoffSymbol sym;
  CoffAuxFile file;
  CoffAuxScn scn;
  CoffAuxTag tag;
  CoffAuxEos eos;
  CoffAuxFcn fcn;
  CoffAuxArr arr;
  CoffAuxEobf eobf;
  CoffAuxBobf bobf;
  CoffAuxVar var;
  CoffAuxCalls calls;
  CoffAuxField field;
  std::uint8_t bytes[20];
};

// The short records of objects without the optional header.
struct CoffGnuReloc {
  std::uint32_t r_vaddr;
  std::uint32_t r_symndx;
  std::uint16_t r_type;
};

struct CoffGnuLineNum {
  std::uint32_t l_paddr;  // l_symndx when l_lnno is 0
  std::uint16_t l_lnno;
};

#pragma pack(pop)

static_assert(sizeof(CoffFileHdr) == 20);
static_assert(sizeof(CoffOptHdr) == 18);
static_assert(sizeof(CoffScnHdr) == 40);
static_assert(sizeof(CoffReloc) == 12);
static_assert(sizeof(CoffLineNum) == 16);
static_assert(sizeof(CoffSymbol) == 20);
static_assert(sizeof(CoffAuxFile) == 20 && sizeof(CoffAuxScn) == 20 && sizeof(CoffAuxTag) == 20);
static_assert(sizeof(CoffAuxEos) == 20 && sizeof(CoffAuxFcn) == 20 && sizeof(CoffAuxArr) == 20);
static_assert(sizeof(CoffAuxEobf) == 20 && sizeof(CoffAuxBobf) == 20 && sizeof(CoffAuxVar) == 20);
static_assert(sizeof(CoffAuxCalls) == 20 && sizeof(CoffAuxField) == 20);
static_assert(sizeof(CoffSymEntry) == 20);
static_assert(sizeof(CoffGnuReloc) == 10);
static_assert(sizeof(CoffGnuLineNum) == 6);

// Name fields.
bool isScnNameInStringTbl(const CoffScnHdr& hdr);
bool isSymNameInStringTbl(const CoffSymbol& sym);

// Section kind and attributes.
CoffScnType scnType(const CoffScnHdr& hdr);
bool isScnUData(const CoffScnHdr& hdr);
bool isScnAbs(const CoffScnHdr& hdr);
bool isScnShared(const CoffScnHdr& hdr);
bool isScnOverlay(const CoffScnHdr& hdr);
bool isScnAccess(const CoffScnHdr& hdr);
// Replaces s_flags by the kind bit and the attribute bits asked for.
void setScnFlags(CoffScnHdr& hdr, CoffScnType kind, bool absolute, bool shared, bool access);

bool isLineFcnStart(const CoffLineNum& line);

// Symbols.
bool isDefinedExtern(const CoffSymbol& sym);
bool isUndefinedExtern(const CoffSymbol& sym);
bool isRelocatable(const CoffSymbol& sym);
bool isFunction(const CoffSymbol& sym);
bool hasArrayType(const CoffSymbol& sym);
bool isTag(const CoffSymbol& sym);
bool isField(const CoffSymbol& sym);
bool isAggregate(const CoffSymbol& sym);
bool isSectionSym(const CoffSymbol& sym);
// The kind of the symbol's first aux entry; AuxNone when it has none or none
// of the rules applies.
AuxKind auxKindOf(const CoffSymbol& sym);

// Debug printers: a heading, then the fields in record order.
void printFileHdr(TextStream& out, const CoffFileHdr& hdr);
void printOptHdr(TextStream& out, const CoffOptHdr& hdr);
void printScnHdr(TextStream& out, const CoffScnHdr& hdr);
void printReloc(TextStream& out, const CoffReloc& reloc);
void printLineNum(TextStream& out, const CoffLineNum& line);
void printGnuLineNum(TextStream& out, const CoffGnuLineNum& line);
void printSymbol(TextStream& out, const CoffSymbol& sym);
void printAuxFile(TextStream& out, const CoffAuxFile& aux);
void printAuxScn(TextStream& out, const CoffAuxScn& aux);
void printAuxTag(TextStream& out, const CoffAuxTag& aux);
void printAuxEos(TextStream& out, const CoffAuxEos& aux);
void printAuxFcn(TextStream& out, const CoffAuxFcn& aux);
void printAuxArr(TextStream& out, const CoffAuxArr& aux);
void printAuxEobf(TextStream& out, const CoffAuxEobf& aux);
void printAuxBobf(TextStream& out, const CoffAuxBobf& aux);
void printAuxVar(TextStream& out, const CoffAuxVar& aux);
void printAuxField(TextStream& out, const CoffAuxField& aux);
void printAuxCalls(TextStream& out, const CoffAuxCalls& aux);
// The entry printed as the record of its kind.
void printSymEntry(TextStream& out, const CoffSymEntry& entry, AuxKind kind);

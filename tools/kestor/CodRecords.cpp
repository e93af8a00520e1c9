/*
 * Turns the COD records into text and bytes. It looks up symbol type names, reads and writes the
 * length-prefixed text fields, and prints each record for a debug dump. The fixed-size records are
 * zeroed on construction and copied whole by the packers. The variable-size LongSymbol, the
 * LocalGroup header and DebugMsg build their file bytes here with the little-endian emitters. Text
 * fields are written with storeLengthText and read back with lengthText, which both clamp to the
 * field size and to one length byte.
 */
#include "CodRecords.h"

#include <algorithm>
#include <cstring>
#include <iomanip>

#include "Platform.h"
#include "RawData.h"
#include "StringUtil.h"
#include "TextStream.h"

namespace {

// Indexed by the type number held in Symbol::SymbolType or LongSymbol::Type. Counting from 0,
// entry 46 is "address" and entry 47 is "constant", which agrees with kSymbolTypeAddress and
// kSymbolTypeConstant.
const char* const kTypeNames[kSymbolTypeCount] = {
    "a_reg", "x_reg", "c_short", "c_long", "c_ushort", "c_ulong", "c_pointer", "c_upointer",
    "table", "m_byte", "m_boolean", "m_index", "byte_array", "u_byte_array", "word_array",
    "u_word_array", "func_void_none", "func_void_byte", "func_void_twobyte", "func_void_long",
    "func_void_undef", "func_int_none", "func_int_byte", "func_int_twobyte", "func_int_long",
    "func_int_undef", "func_long_none", "func_long_byte", "func_long_twobyte", "func_long_long",
    "func_long_undef", "pfun_void_none", "pfun_void_byte", "pfun_void_twobyte", "pfun_void_long",
    "pfun_void_undef", "pfun_int_none", "pfun_int_byte", "pfun_int_twobyte", "pfun_int_long",
    "pfun_int_undef", "pfun_long_none", "pfun_long_byte", "pfun_long_twobyte", "pfun_long_long",
    "pfun_long_undef", "address", "constant", "bad_und", "br_und", "upper_und", "byte_und",
    "add_und", "m_keyword", "add_mi_und", "c_vector", "port_w", "port_r", "port_rw", "port_rmw",
    "endif", "exundef", "macro_s", "macro_a", "macro_c", "c_keyword", "c_void", "c_enum",
    "c_typedef1", "c_utypedef1", "c_typedef2", "c_utypedef2", "cp_typedef1", "cp_utypedef1",
    "cp_typedef2", "cp_utypedef2", "c_struct", "i_struct", "l_const", "s_short", "s_ushort",
    "s_long", "s_ulong", "sa_short", "sa_ushort", "sa_long", "sa_ulong", "sp_short", "sp_ushort",
    "sp_long", "sp_ulong", "FixedPointer", "PointerFunction", "cc_reg", "PtrF_void_none",
    "PtrF_void_byte", "PtrF_void_twobyte", "PtrF_void_long", "PtrF_void_undef", "PtrF_int_none",
    "PtrF_int_byte", "PtrF_int_twobyte", "PtrF_int_long", "PtrF_int_undef", "PtrF_long_none",
    "PtrF_long_byte", "PtrF_long_twobyte", "PtrF_long_long", "PtrF_long_undef", "PfAR_void_none",
    "PfAR_void_byte", "PfAR_void_twobyte", "PfAR_void_long", "PfAR_void_undef", "PfAR_int_none",
    "PfAR_int_byte", "PfAR_int_twobyte", "PfAR_int_long", "PfAR_int_undef", "PfAR_long_none",
    "PfAR_long_byte", "PfAR_long_twobyte", "PfAR_long_long", "PfAR_long_undef", "FWDlit", "PFunc",
    "mgoto", "mcgoto", "mcgoto2", "mcgoto3", "mcgoto4", "mcgotoKR", "mcgotoQS", "mccallQS",
    "mcall", "mc_call", "res_word", "local", "unknown", "varlabel", "c_extern", "global",
    "segment", "Bankaddr", "bit_0", "bit_1", "bit_2", "bit_3", "bit_4", "bit_5", "bit_6",
    "bit_7"};

// Writes the low byte first: 0x1234 appends 0x34, then 0x12.
void putLe16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

// Shifts of 0, 8, 16 and 24 emit the least significant byte first: 0x11223344 appends 44 33 22 11.
void putLe32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// One-byte and 16-bit fields print as signed numbers.
int asSigned8(std::uint8_t value) { return static_cast<std::int8_t>(value); }
// A stored 0xFF prints as -1 and 0x8000 as -32768.
int asSigned16(std::uint16_t value) { return static_cast<std::int16_t>(value); }

}  // namespace

// Any index of kSymbolTypeCount or more gives null, so callers must check for it, as
// symbolTypeSuffix does.
const char* symbolTypeName(unsigned type) {
  return type < kSymbolTypeCount ? kTypeNames[type] : nullptr;
}

std::string symbolTypeSuffix(unsigned type) {
  const char* name = symbolTypeName(type);
  return name ? std::string(", <") + name + ">" : std::string(", <bad type>");
}

std::string lengthText(std::int8_t length, const char* field, std::size_t fieldSize) {
  // The length byte is read as unsigned, so a stored -1 counts 255 instead of going negative. The
  // clamp to fieldSize keeps the read inside the field: a 12-byte Symbol name with NameLen 20
  // reads at most 12 bytes, and strnlen stops earlier at a zero byte.
  const std::size_t counted = std::min<std::size_t>(static_cast<std::uint8_t>(length), fieldSize);
  return std::string(field, strnlen(field, counted));
}

void storeLengthText(std::int8_t& length, char* field, std::size_t fieldSize,
                     const std::string& text) {
  // The limit of 255 is what the length byte can count. A 70-character text stored into Source[63]
  // keeps 63 characters and sets the length to 63.
  const std::size_t stored = std::min({text.size(), fieldSize, std::size_t{255}});
  // Zero-filling first leaves the bytes after the text at zero, so lengthText stops at them and
  // the file carries no leftover bytes.
  std::memset(field, 0, fieldSize);
  std::memcpy(field, text.data(), stored);
  // Going through uint8_t keeps counts from 128 to 255 as their bit pattern: 200 is stored as -56
  // and lengthText reads it back as 200.
  length = static_cast<std::int8_t>(static_cast<std::uint8_t>(stored));
}

// ------------------------------------------------------------- Directory

Directory::Directory() {
  // Every field is a plain number or array, so zeroing the packed struct sets all Index entries,
  // lengths and Spare to 0 before CodType is set to 1.
  std::memset(static_cast<void*>(this), 0, sizeof *this);
  CodType = 1;
}

void Directory::print(std::ostream& out) const {
  out << "Directory: " << '\n';
  // Only nonzero entries are listed, so a zeroed directory prints no Index lines.
  for (int k = 0; k < 128; ++k) {
    if (Index[k] != 0) out << "   Index[" << k << "]=" << Index[k] << '\n';
  }
  const auto number = [&out](const char* name, int value) {
    out << "   " << name << "=" << value << '\n';
  };
  const auto text = [&out](const char* name, std::int8_t length, const char* field,
                           std::size_t size) {
    out << "   " << name << "=" << lengthText(length, field, size) << '\n';
  };
  number("SourceLen", SourceLen);
  text("Source", SourceLen, Source, sizeof Source);
  number("DateLen", DateLen);
  text("Date", DateLen, Date, sizeof Date);
  number("Time", Time);
  number("VersionLen", VersionLen);
  text("Version", VersionLen, Version, sizeof Version);
  number("CompilerLen", CompilerLen);
  text("Compiler", CompilerLen, Compiler, sizeof Compiler);
  number("NoticeLen", NoticeLen);
  text("Notice", NoticeLen, Notice, sizeof Notice);
  number("SymTab", SymTab);
  number("SymEnd", SymEnd);
  number("NamTab", NamTab);
  number("NamEnd", NamEnd);
  number("LineTab", LineTab);
  number("LineEnd", LineEnd);
  number("AddrSize", AddrSize);
  number("HighAddr", HighAddr);
  number("NextDir", NextDir);
  number("MemMapOfs", MemMapOfs);
  number("MemMapEnd", MemMapEnd);
  number("LocalVars", LocalVars);
  number("LocalEnd", LocalEnd);
  number("CodType", CodType);
  number("ProcessorLen", ProcessorLen);
  text("Processor", ProcessorLen, Processor, sizeof Processor);
  number("LSymTab", LSymTab);
  number("LSymEnd", LSymEnd);
  number("MessTab", MessTab);
  number("MessEnd", MessEnd);
  number("IsExtended", IsExtended);
  out << "   Spare=";
  // The cast to int prints each byte as a number rather than as a character.
  for (std::uint8_t byte : Spare) out << static_cast<int>(byte) << ' ';
  out << '\n';
}

// ----------------------------------------------------------------- Block

Block::Block() { std::memset(cData, 0, sizeof cData); }

void Block::print(std::ostream& out) const {
  out << "Block: " << "--sizeof(Block)=" << sizeof cData << '\n';
  TextStream dump;
  // RawData formats the 512 bytes into the TextStream, whose text is then copied to out.
  RawData(sizeof cData, cData).print(dump);
  out << dump.str();
  out << '\n';
}

// ---------------------------------------------------------------- Symbol

Symbol::Symbol() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

// Delegates to operator=, which sets every field, including zeroing Name, so no member is left
// uninitialised.
Symbol::Symbol(const Symbol& other) { *this = other; }

Symbol& Symbol::operator=(const Symbol& other) {
  // Without this check, the memset below would wipe Name before it is copied from itself.
  if (this == &other) return *this;
  std::memset(Name, 0, sizeof Name);
  NameLen = other.NameLen;
  // Only the counted bytes are copied, at most 12, and the rest of Name stays zero. A NameLen of
  // -1 (255) therefore copies 12 bytes.
  const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(NameLen), sizeof Name);
  std::memcpy(Name, other.Name, length);
  SymbolType = other.SymbolType;
  SymbolValue = other.SymbolValue;
  return *this;
}

void Symbol::print(std::ostream& out) const {
  out << "Symbol: " << "   NameLen=" << std::setw(3) << static_cast<int>(NameLen)
      << ",  Name=" << std::setw(13) << lengthText(NameLen, Name, sizeof Name)
      << ",  SymbolType=" << std::setw(3) << static_cast<unsigned>(SymbolType)
      << ",  SymbolValue=" << std::setw(4) << SymbolValue << symbolTypeSuffix(SymbolType) << '\n'
      << '\n';
}

// ------------------------------------------------------------ SourceName

SourceName::SourceName() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

SourceName::SourceName(const std::string& text) {
  const std::size_t len = text.size();
  VV_ASSERT(len < MAX_LENGTH);
  // Zeroing the whole field first keeps every byte after the name at zero. Because len is below
  // 300, at least one zero byte follows the name.
  std::memset(FileName, 0, sizeof FileName);
  std::memcpy(FileName, text.data(), len);
  // A length byte cannot count past 255: a longer name keeps its bytes, and
  // a reader that trusts the length byte sees its first 255 characters
  // rather than a wrapped, much shorter length.
  FileNameLen = static_cast<std::int8_t>(static_cast<std::uint8_t>(std::min<std::size_t>(len, 255)));
}

void SourceName::print(std::ostream& out) const {
  out << "SourceName: " << "   FileNameLen=" << std::setw(3) << static_cast<int>(FileNameLen)
      << ",  FileName=" << lengthText(FileNameLen, FileName, sizeof FileName) << '\n';
}

// ----------------------------------------------------- LineInfo, MemoryMap

void LineInfo::print(std::ostream& out) const {
  out << "LineInfo: " << "   FileNum=" << std::setw(3) << asSigned8(FileNum)
      << ",  Flags=" << std::setw(4) << toHexString(Flags, 1) << ",  Line=" << std::setw(5)
      << asSigned16(Line) << ",  CodeAddress=" << std::setw(5) << toHexString(CodeAddress, 2)
      << '\n';
}

void MemoryMap::print(std::ostream& out) const {
  out << "MemoryMap: " << "   Start=" << std::setw(5) << toHexString(Start, 2)
      << ",  Last=" << std::setw(5) << toHexString(Last, 2) << '\n';
}

// ------------------------------------------------------------ LongSymbol

std::string LongSymbol::bytes() const {
  // The name is counted by NameLen, so the record is NameLen + 7 bytes long, at most 262, which
  // fits in one 512-byte block.
  std::string out;
  out += static_cast<char>(NameLen);
  // append takes at most what Name holds, so a Name shorter than NameLen gives a shorter record,
  // not a read past the string.
  out.append(Name, 0, NameLen);
  putLe16(out, Type);
  // Reversing the bytes and then writing them low byte first puts the most significant byte first:
  // Value 0x00001234 is written as 00 00 12 34.
  putLe32(out, swapBytes32(Value));
  return out;
}

void LongSymbol::print(std::ostream& out) const {
  out << "LongSymbol: " << "   NameLen=" << std::setw(3) << asSigned8(NameLen)
      << ",  Type=" << std::setw(3) << asSigned16(Type) << ",  Value=" << std::setw(10)
      << toHexString(Value, 4) << ",  Name= " << Name << symbolTypeSuffix(Type) << '\n'
      << '\n';
}

// ------------------------------------------------------------ LocalGroup

std::string LocalGroup::headerBytes() const {
  std::string out;
  // The length byte 7 counts the seven characters of "__LOCAL". The header is 1 + 7 + 4 + 4 = 16
  // bytes, the same size as a Symbol, so headers and symbols share the packing grid.
  out += static_cast<char>(7);
  out += "__LOCAL";
  // Unlike LongSymbol::Value, the group addresses are written least significant byte first.
  putLe32(out, StartAddr);
  putLe32(out, EndAddr);
  return out;
}

void LocalGroup::print(std::ostream& out) const {
  out << "LocalGroup----{" << '\n'
      << "   StartAddr=" << std::setw(10) << toHexString(StartAddr, 4) << ",  EndAddr="
      << std::setw(10) << toHexString(EndAddr, 4) << '\n';
  // The symbols print in list order, which is the order packLocalGroups writes them after the
  // header.
  for (const Symbol& symbol : cSymbol) symbol.print(out);
  out << "}----LocalGroup" << '\n' << '\n';
}

// -------------------------------------------------------------- DebugMsg

DebugMsg::DebugMsg(std::uint32_t address, char type, std::uint8_t length, const std::string& text)
    : Address(swapBytes32(address)), Type(type), MsgLen(length), Msg(text) {}

// The constructor stored Address byte-reversed, and swapBytes32 undoes that. For address
// 0x00012345, Address holds 0x45230100 and the bytes written are 45 23 01 00.
std::string DebugMsg::bytes() const {
  std::string out;
  putLe32(out, swapBytes32(Address));
  out += Type;
  out += static_cast<char>(MsgLen);
  // As in LongSymbol::bytes, append stops at the end of Msg when MsgLen is larger than the text.
  out.append(Msg, 0, MsgLen);
  return out;
}

void DebugMsg::print(std::ostream& out) const {
  // Address prints in its stored, byte-reversed form, and MsgLen prints signed, so a length of 200
  // shows as -56.
  out << "DebugMsg: " << "   Address=" << std::setw(10) << toHexString(Address, 4)
      << ",  Type=" << std::setw(3) << Type << ",  MsgLen=" << std::setw(3) << asSigned8(MsgLen)
      << ",  Msg= " << Msg << '\n';
}

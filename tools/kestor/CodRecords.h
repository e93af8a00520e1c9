// The records of a COD debug file: the directory block, the raw 512-byte
// block, and the records of its tables. The fixed-size records are laid out
// in memory exactly as in the file (little-endian, packed), so the packers
// copy them whole; the two variable-size records carry their texts as strings
// and give their file bytes through bytes(). Each record also prints itself
// for a debug dump.
#pragma once

#include <cstdint>
#include <list>
#include <ostream>
#include <string>
#include <vector>

inline constexpr std::size_t kCodBlockSize = 512;

// Type names of `Symbol::SymbolType` and `LongSymbol::Type`, indexes 0..151.
inline constexpr int kSymbolTypeCount = 152;
inline constexpr std::uint8_t kSymbolTypeAddress = 46;   // in a code or romdata section
inline constexpr std::uint8_t kSymbolTypeConstant = 47;  // any other symbol
// ", <name>" for an index below 152, else ", <bad type>".
std::string symbolTypeSuffix(unsigned type);
const char* symbolTypeName(unsigned type);  // null for 152 and above

// A text field behind a length byte: the characters up to the first zero
// byte, never more than the length byte (read as unsigned) says.
std::string lengthText(std::int8_t length, const char* field, std::size_t fieldSize);
// Stores at most fieldSize characters, zero-fills the rest, and sets the
// length byte to the number stored.
void storeLengthText(std::int8_t& length, char* field, std::size_t fieldSize,
                     const std::string& text);

#pragma pack(push, 1)

struct Directory {
  Directory();

  std::int16_t Index[128];
  std::int8_t SourceLen;
  char Source[63];
  std::int8_t DateLen;
  char Date[7];
  std::int16_t Time;
  std::int8_t VersionLen;
  char Version[19];
  std::int8_t CompilerLen;
  char Compiler[11];
  std::int8_t NoticeLen;
  char Notice[63];
  std::int16_t SymTab, SymEnd;
  std::int16_t NamTab, NamEnd;
  std::int16_t LineTab, LineEnd;
  std::int8_t AddrSize;
  std::int16_t HighAddr;
  std::int16_t NextDir;
  std::int16_t MemMapOfs, MemMapEnd;
  std::int16_t LocalVars, LocalEnd;
  std::int16_t CodType;
  std::int8_t ProcessorLen;
  char Processor[8];
  std::int16_t LSymTab, LSymEnd;
  std::int16_t MessTab, MessEnd;
  std::int8_t IsExtended;
  std::uint8_t Spare[42];  // only the first 41 reach the file

  void print(std::ostream& out) const;
};

struct Block {
  Block();
  std::uint8_t cData[kCodBlockSize];
  void print(std::ostream& out) const;
};

struct Symbol {
  Symbol();
  Symbol(const Symbol& other);
  Symbol& operator=(const Symbol& other);

  std::int8_t NameLen;
  char Name[12];
  std::uint8_t SymbolType;
  std::int16_t SymbolValue;

  void print(std::ostream& out) const;
};

struct SourceName {
  static constexpr std::size_t MAX_LENGTH = 300;

  SourceName();
  // The name must be shorter than MAX_LENGTH (an internal check). It is kept
  // whole; the length byte counts at most 255 of its characters.
  explicit SourceName(const std::string& text);

  std::int8_t FileNameLen;
  char FileName[MAX_LENGTH];

  void print(std::ostream& out) const;
};

struct LineInfo {
  LineInfo() : FileNum(0), Flags(0), Line(0), CodeAddress(0) {}
  LineInfo(std::uint8_t fileNum, std::uint8_t flags, std::uint16_t line, std::uint16_t address)
      : FileNum(fileNum), Flags(flags), Line(line), CodeAddress(address) {}

  std::uint8_t FileNum;
  std::uint8_t Flags;
  std::uint16_t Line;
  std::uint16_t CodeAddress;

  void print(std::ostream& out) const;
};

struct MemoryMap {
  MemoryMap() : Start(0), Last(0) {}
  MemoryMap(std::uint16_t start, std::uint16_t last) : Start(start), Last(last) {}

  std::uint16_t Start;
  std::uint16_t Last;

  void print(std::ostream& out) const;
};

#pragma pack(pop)

static_assert(sizeof(Directory) == kCodBlockSize + 1);
static_assert(sizeof(Block) == kCodBlockSize);
static_assert(sizeof(Symbol) == 16);
static_assert(sizeof(SourceName) == 301);
static_assert(sizeof(LineInfo) == 6);
static_assert(sizeof(MemoryMap) == 4);

struct LongSymbol {
  // The longest name a record can count in its one length byte.
  static constexpr std::size_t kMaxNameLength = 255;

  std::uint8_t NameLen = 0;
  std::string Name;
  std::uint16_t Type = 0;
  std::uint32_t Value = 0;

  // Name length + 7 bytes: length, name, type (little-endian), value (most
  // significant byte first).
  std::string bytes() const;
  void print(std::ostream& out) const;
};

struct LocalGroup {
  LocalGroup() = default;
  LocalGroup(std::uint32_t start, std::uint32_t end, const std::list<Symbol>& symbols)
      : StartAddr(start), EndAddr(end), cSymbol(symbols) {}

  std::uint32_t StartAddr = 0;
  std::uint32_t EndAddr = 0;
  std::list<Symbol> cSymbol;

  // The 16-byte "__LOCAL" header record.
  std::string headerBytes() const;
  void print(std::ostream& out) const;
};

struct DebugMsg {
  DebugMsg() = default;
  // Keeps the address with its bytes reversed; the writer reverses it back.
  DebugMsg(std::uint32_t address, char type, std::uint8_t length, const std::string& text);

  std::uint32_t Address = 0;
  char Type = 0;
  std::uint8_t MsgLen = 0;
  std::string Msg;

  // Text length + 6 bytes: address (least significant byte first), type,
  // length, text.
  std::string bytes() const;
  void print(std::ostream& out) const;
};

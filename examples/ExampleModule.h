// One source module of the example, written line by line as an assembler
// would see it. Each line may open a section, define a label or function,
// or put instruction words, data bytes or reserved bytes into the current
// section; the module then gives its source text and the object file an
// assembler would make of it (through the test-side object writer).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace examples {

// Section flags, storage classes and relocation types of the object format.
inline constexpr uint32_t kCode = 0x20, kIData = 0x40, kUData = 0x80, kActRec = 0x10000;
inline constexpr uint32_t kAbsolute = 0x1000, kShared = 0x2000, kAccess = 0x8000;
inline constexpr int8_t kExternal = 2, kStatic = 3, kLabel = 6;
enum RelocType : uint16_t {
  kRelocCall = 1,
  kRelocGoto = 2,
  kRelocHigh = 3,
  kRelocLow = 4,
  kRelocBanksel = 6,
  kRelocPagesel = 7,
  kRelocF = 10,
  kRelocCall2 = 14,
  kRelocBra = 19,
  kRelocPageselBits = 24,
};

// The part a module is built for: its processor id and how program memory
// counts (bits per program word, bytes per program address).
struct Target {
  uint32_t procType;
  uint32_t romWidthBits;
  uint32_t bytesPerAddress;
};

// A relocated operand: which word of the line, which type, which symbol.
struct Use {
  unsigned word;
  RelocType type;
  std::string symbol;
  int16_t addend = 0;
};

// What the call-graph and overlay steps of the linker learn of a function.
struct FunctionInfo {
  std::string activationRecord = {};    // its actrec section in this module, or none
  std::vector<std::string> calls = {};  // functions it calls
  uint32_t interruptKind = 0;        // 1 for an interrupt routine
};

class Module {
 public:
  Module(std::string sourceName, Target target);

  // A line without code or data.
  Module& text(const std::string& line);
  // An "extern" line: the names become undefined external symbols.
  Module& externs(const std::string& line, const std::vector<std::string>& names);
  // A line that opens a section (absolute when `flags` holds kAbsolute).
  Module& section(const std::string& line, const std::string& name, uint32_t flags,
                  uint32_t address = 0);
  // A line that defines a label at the current place of the current section.
  Module& label(const std::string& line, const std::string& name, int8_t sclass);
  // As label, for a function; a ".bf" symbol marks where it begins.
  Module& function(const std::string& line, const std::string& name, int8_t sclass,
                   const FunctionInfo& info = {});
  // An instruction line that ends the open function: its last word carries the
  // ".ef" symbol.
  Module& lastOp(const std::string& line, std::initializer_list<uint16_t> words,
                 const std::vector<Use>& uses = {});
  // An instruction line: its program words and the operands to relocate.
  Module& op(const std::string& line, std::initializer_list<uint16_t> words,
             const std::vector<Use>& uses = {});
  // A data line of an idata section.
  Module& bytes(const std::string& line, std::initializer_list<uint8_t> values);
  // A reservation line of a udata or actrec section: `name` labels `count` bytes.
  Module& reserve(const std::string& line, const std::string& name, int8_t sclass,
                  uint32_t count);

  const std::string& sourceName() const { return cSourceName; }
  std::string source() const;
  std::string object() const;
  // The list file the tool chain's assembler QORSK writes for the module:
  // address, code words and line number in front of every source line, the
  // addresses counted from the start of each section.
  std::string assemblerListing() const;

 private:
  struct Fixup {
    uint32_t offset;  // byte offset of the word in the section
    Use use;
  };
  struct ListedLine {
    bool hasAddress = false;
    uint32_t address = 0;
    std::string code = {};  // hexadecimal words or bytes, blank-separated
  };
  struct LineEntry {
    uint16_t line;
    uint32_t address;  // program address of one word
  };
  struct Section {
    std::string name = {};
    uint32_t flags = 0;
    uint32_t address = 0;
    std::string bytes = {};
    uint32_t reserved = 0;  // size of a udata or actrec section
    std::vector<Fixup> fixups = {};
    std::vector<LineEntry> lines = {};
  };
  enum class SymbolKind { plain, function, beginFunction, endFunction };
  struct Symbol {
    SymbolKind kind = SymbolKind::plain;
    std::string name = {};
    int section = -1;  // index into cSections; -1 for an undefined external
    uint32_t value = 0;
    int8_t sclass = kExternal;
    FunctionInfo function = {};
    uint16_t line = 0;   // ".bf" and ".ef": the source line
    size_t partner = 0;  // function and ".bf": position of the function's ".ef"
  };

  Section& current();
  // The address of the current place of the current section, in its units.
  uint32_t here() const;
  uint16_t lineNumber() const { return static_cast<uint16_t>(cLines.size()); }
  void addSymbol(Symbol symbol);
  uint32_t symbolIndex(const std::string& name) const;
  uint32_t indexAt(size_t position) const;
  static uint32_t auxCount(const Symbol& symbol);
  int sectionNumber(const std::string& name) const;

  std::string cSourceName;
  Target cTarget;
  std::vector<std::string> cLines;
  std::vector<ListedLine> cListed;  // one per line of cLines
  std::vector<Section> cSections;
  std::vector<Symbol> cSymbols;
  size_t cOpenFunction = 0;  // position of the open function's symbol
};

}  // namespace examples

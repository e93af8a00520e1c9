/*
 * Records an assembler module one source line at a time and turns the record into the source text,
 * a listing and an object file. Every builder call first appends its line through text(), so
 * cLines and cListed stay the same length. It then fills in that line's listed address and code,
 * and grows the last section's bytes, fixups and line entries or appends symbols. Calls must
 * follow source order: a section must be open before labels, code or data, and lastOp closes the
 * function most recently opened by function(). object() numbers symbols with the same aux counts
 * it writes, so indexAt, auxCount and its emitting switch must agree.
 */
#include "ExampleModule.h"

#include <cctype>
#include <stdexcept>

#include "ObjectBuilder.h"

namespace examples {
namespace {

constexpr uint16_t kFileMagic = 0x1240;
constexpr uint16_t kOptionalMagic = 0x5678;
constexpr uint32_t kTimeStamp = 0x65A0C000;  // a fixed date keeps the objects reproducible
constexpr int8_t kFileClass = 103;
constexpr int8_t kEndOfFileClass = 107;
constexpr int8_t kFunctionClass = 101;  // ".bf" and ".ef"
constexpr int16_t kDebugSection = -2;
// Type given to each function symbol; plain, ".bf" and ".ef" entries are written with type 0.
constexpr uint32_t kFunctionType = 0x40;  // first derived type: function

}  // namespace

Module::Module(std::string sourceName, Target target)
    : cSourceName(std::move(sourceName)), cTarget(target) {}

// Every code, data and reservation line writes into the most recently opened section; the throw
// catches a module that emits before its first section().
Module::Section& Module::current() {
  if (cSections.empty()) throw std::logic_error(cSourceName + ": code outside a section");
  return cSections.back();
}

// Code sections count program addresses, so the byte count is divided by bytesPerAddress: a
// section at 0 holding 4 bytes gives 2 with two bytes per address, and 4 with one. Data sections
// count bytes and add what reserve() set aside. Needs at least one open section.
uint32_t Module::here() const {
  const Section& section = cSections.back();
  if (section.flags & kCode) {
    return section.address + static_cast<uint32_t>(section.bytes.size()) / cTarget.bytesPerAddress;
  }
  return section.address + static_cast<uint32_t>(section.bytes.size()) + section.reserved;
}

// Builders call this first and then overwrite cListed.back(), so lineNumber() is the 1-based
// number of the line just added.
Module& Module::text(const std::string& line) {
  cLines.push_back(line);
  cListed.emplace_back();
  return *this;
}

namespace {

// Writes exactly `digits` uppercase digits from the low end, zero-padding and dropping higher
// digits: hexText(0x2007, 4) is "2007", hexText(0x12345, 4) is "2345".
std::string hexText(uint32_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(digits, '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[i] = kDigits[value & 0xF];
  return text;
}

void appendCode(std::string& code, uint32_t value, int digits) {
  if (!code.empty()) code += ' ';
  code += hexText(value, digits);
}

}  // namespace

// Default fields give section -1 and class kExternal, so the listing skips these names and
// object() writes them with section number 0.
Module& Module::externs(const std::string& line, const std::vector<std::string>& names) {
  text(line);
  for (const std::string& name : names) addSymbol({.name = name});
  return *this;
}

Module& Module::section(const std::string& line, const std::string& name, uint32_t flags,
                        uint32_t address) {
  text(line);
  cSections.push_back({.name = name, .flags = flags, .address = address});
  return *this;
}

// here() is read before anything is appended, so the label marks the next word or byte of the last
// section.
Module& Module::label(const std::string& line, const std::string& name, int8_t sclass) {
  text(line);
  cListed.back() = {.hasAddress = true, .address = here()};
  addSymbol({.name = name, .section = static_cast<int>(cSections.size()) - 1, .value = here(),
             .sclass = sclass});
  return *this;
}

// The function and its ".bf" are added back to back; lastOp relies on the ".bf" sitting at
// cOpenFunction + 1. The ".bf" line number is the line after the label line.
Module& Module::function(const std::string& line, const std::string& name, int8_t sclass,
                         const FunctionInfo& info) {
  label(line, name, sclass);
  cSymbols.back().kind = SymbolKind::function;
  cSymbols.back().function = info;
  cOpenFunction = cSymbols.size() - 1;
  addSymbol({.kind = SymbolKind::beginFunction, .name = ".bf", .section = cSymbols.back().section,
             .value = here(), .sclass = kFunctionClass,
             .line = static_cast<uint16_t>(lineNumber() + 1)});
  return *this;
}

// The op is added first so its words exist; the position the ".ef" is about to take becomes
// partner of both the function and its ".bf". The ".ef" value is the address of the line's last
// word, e.g. 11 for a two-word op at 10 and 11.
Module& Module::lastOp(const std::string& line, std::initializer_list<uint16_t> words,
                       const std::vector<Use>& uses) {
  op(line, words, uses);
  cSymbols[cOpenFunction].partner = cSymbols.size();
  cSymbols[cOpenFunction + 1].partner = cSymbols.size();
  addSymbol({.kind = SymbolKind::endFunction, .name = ".ef",
             .section = static_cast<int>(cSections.size()) - 1,
             .value = current().lines.back().address, .sclass = kFunctionClass,
             .line = lineNumber()});
  return *this;
}

// A fixup offset is a byte offset from this line's first word: use.word 1 of an op starting at
// byte 6 gives 8. Each word gets a line entry with here() read before that word is appended, so a
// two-word op at 6 on a byte-addressed target records 6 and 8. Words are stored low byte first.
Module& Module::op(const std::string& line, std::initializer_list<uint16_t> words,
                   const std::vector<Use>& uses) {
  text(line);
  cListed.back() = {.hasAddress = true, .address = here()};
  for (uint16_t word : words) appendCode(cListed.back().code, word, 4);
  Section& section = current();
  const uint32_t start = static_cast<uint32_t>(section.bytes.size());
  for (const Use& use : uses) section.fixups.push_back({start + 2 * use.word, use});
  for (uint16_t word : words) {
    section.lines.push_back({lineNumber(), here()});
    section.bytes += static_cast<char>(word & 0xFF);
    section.bytes += static_cast<char>(word >> 8);
  }
  return *this;
}

Module& Module::bytes(const std::string& line, std::initializer_list<uint8_t> values) {
  text(line);
  cListed.back() = {.hasAddress = true, .address = here()};
  for (uint8_t value : values) {
    appendCode(cListed.back().code, value, 2);
    current().bytes += static_cast<char>(value);
  }
  return *this;
}

// The label takes here() before the count is added, so three 1-byte reservations in one data
// section label addresses 0, 1 and 2.
Module& Module::reserve(const std::string& line, const std::string& name, int8_t sclass,
                        uint32_t count) {
  label(line, name, sclass);
  current().reserved += count;
  return *this;
}

void Module::addSymbol(Symbol symbol) { cSymbols.push_back(std::move(symbol)); }

std::string Module::source() const {
  std::string text;
  for (const std::string& line : cLines) text += line + "\n";
  return text;
}

// Must match what object() writes per kind: one auxFcn, one auxCalls per callee and one more for a
// nonzero interruptKind, so three callees give 4. A mismatch shifts every later index.
uint32_t Module::auxCount(const Symbol& symbol) {
  switch (symbol.kind) {
    case SymbolKind::function:
      return 1 + static_cast<uint32_t>(symbol.function.calls.size()) +
             (symbol.function.interruptKind != 0 ? 1 : 0);
    case SymbolKind::beginFunction:
    case SymbolKind::endFunction:
      return 1;
    case SymbolKind::plain:
      break;
  }
  return 0;
}

std::string Module::assemblerListing() const {
  std::string name;
  for (char c : cSourceName) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string text = "QORSK 5.00.01 Released          " + name + "   Page  1\n" +
                     "LOC    OBJECT CODE    LINE SOURCE TEXT\n";
  for (size_t i = 0; i < cLines.size(); ++i) {
    const ListedLine& listed = cListed[i];
    std::string prefix = listed.hasAddress ? hexText(listed.address, 4) : "";
    prefix.resize(7, ' ');
    prefix += listed.code;
    prefix.resize(22, ' ');
    std::string number = std::to_string(i + 1);
    text += prefix + std::string(5 - number.size(), '0') + number + " " + cLines[i] + "\n";
  }
  text += "SYMBOL TABLE\n";
  for (const Symbol& symbol : cSymbols) {
    // Undefined externals and the ".bf"/".ef" entries are left out.
    if (symbol.section < 0 || symbol.name[0] == '.') continue;
    std::string row = symbol.name;
    row.resize(34, ' ');
    text += row + hexText(symbol.value, 8) + "\n";
  }
  return text;
}

// Symbol-table index of the symbol at a position of cSymbols: ".file" and
// its aux entry come first, and aux entries count as entries.
uint32_t Module::indexAt(size_t position) const {
  uint32_t index = 2;
  // With a plain extern followed by a function calling three others, indexAt(2) is 2 + 1 + (1 + 4)
  // = 8.
  for (size_t i = 0; i < position; ++i) index += 1 + auxCount(cSymbols[i]);
  return index;
}

// The first symbol with the name wins; an unknown name throws.
uint32_t Module::symbolIndex(const std::string& name) const {
  for (size_t i = 0; i < cSymbols.size(); ++i) {
    if (cSymbols[i].name == name) return indexAt(i);
  }
  throw std::logic_error(cSourceName + ": no symbol " + name);
}

int Module::sectionNumber(const std::string& name) const {
  for (size_t i = 0; i < cSections.size(); ++i) {
    if (cSections[i].name == name) return static_cast<int>(i) + 1;
  }
  throw std::logic_error(cSourceName + ": no section " + name);
}

// Writes headers, then each section (udata and actrec by their reserved size, the rest with
// bytes), then symbols framed by ".file" and ".eof", then relocations and line entries per 1-based
// section number. Indices in aux entries and relocations come from indexAt, which counts ".file"
// and its aux entry as 0 and 1.
std::string Module::object() const {
  testsupport::ObjectBuilder obj;
  obj.fileHeader(kFileMagic, 0, kTimeStamp)
      .optionalHeader(kOptionalMagic, 0, cTarget.procType, cTarget.romWidthBits, 8);
  for (const Section& section : cSections) {
    auto& built = obj.section(section.name, section.flags, section.address);
    if (section.flags & (kUData | kActRec)) {
      built.size(section.reserved);
    } else {
      built.data(section.bytes);
    }
  }

  obj.symbol(".file", 0, kDebugSection, 0, kFileClass).auxFile(cSourceName);
  for (const Symbol& symbol : cSymbols) {
    // Section -1 of an undefined external becomes 0.
    const int16_t scnum = static_cast<int16_t>(symbol.section + 1);
    // The entry after a function's ".ef" and its aux entry.
    const uint32_t afterEnd = indexAt(symbol.partner) + 2;
    switch (symbol.kind) {
      case SymbolKind::plain:
        obj.symbol(symbol.name, symbol.value, scnum, 0, symbol.sclass);
        break;
      case SymbolKind::function: {
        const FunctionInfo& info = symbol.function;
        auto& fn = obj.symbol(symbol.name, symbol.value, scnum, kFunctionType, symbol.sclass);
        const int actscnum =
            info.activationRecord.empty() ? 0 : sectionNumber(info.activationRecord);
        // actscnum stays 0 when the function names no activation record; otherwise it is that
        // section's 1-based number.
        fn.auxFcn({.endndx = afterEnd, .actscnum = static_cast<int16_t>(actscnum)});
        for (const std::string& callee : info.calls) {
          fn.auxCalls({.calleendx = symbolIndex(callee)});
        }
        if (info.interruptKind != 0) fn.auxCalls({.isInterrupt = info.interruptKind});
        break;
      }
      case SymbolKind::beginFunction:
        obj.symbol(".bf", symbol.value, scnum, 0, symbol.sclass)
            .auxBobf({.lnno = symbol.line, .endndx = afterEnd});
        break;
      case SymbolKind::endFunction:
        obj.symbol(".ef", symbol.value, scnum, 0, symbol.sclass).auxEobf({.lnno = symbol.line});
        break;
    }
  }
  obj.symbol(".eof", 0, kDebugSection, 0, kEndOfFileClass);

  for (size_t i = 0; i < cSections.size(); ++i) {
    auto& built = obj.sectionNumber(static_cast<int16_t>(i + 1));
    for (const Fixup& fixup : cSections[i].fixups) {
      built.reloc(fixup.offset, symbolIndex(fixup.use.symbol), fixup.use.addend, fixup.use.type);
    }
    for (const LineEntry& entry : cSections[i].lines) {
      built.line(0, entry.line, entry.address, 0, 0);
    }
  }
  return obj.bytes();
}

}  // namespace examples

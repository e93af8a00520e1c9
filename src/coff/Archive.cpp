#include "Archive.h"

#include "FileBytes.h"
#include "FileHandle.h"
#include "Message.h"
#include "Trace.h"

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <span>
#include <sstream>

namespace {

constexpr char kMagic[8] = {'!', '<', 'a', 'r', 'c', 'h', '>', '\n'};

void reportError(const char* where, std::ostringstream& text) {
  text << '\0';
  Message::reportStream(msgError, where, text, false);
}

// A number as "%ul" writes it (the digits and a letter l), cut to `keep`
// characters, NUL bytes after it.
void putNumberField(char* field, std::size_t width, std::size_t keep, std::uint32_t value) {
  const std::string text = std::to_string(value) + "l";
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min(text.size(), keep));
}

void buildHeader(char (&header)[Archive::kHeaderSize], const Coff& member) {
  putMemberName(header, member.cName);
  putNumberField(header + 256, 12, 11, member.cFileHdr.f_timdat);
  putNumberField(header + 268, 10, 9, member.size());
  header[278] = 0x60;
  header[279] = 0x0A;
}

// A member that was not checked may hold a symbol whose name is not in its
// string table; the object check reports it, the index leaves it out.
bool hasName(const CoffSymbol& sym, const CoffStringTable& stringTbl) {
  return !isSymNameInStringTbl(sym) || stringTbl.count(static_cast<std::int32_t>(sym._n_offset));
}

}  // namespace

std::string memberName(const char* field) {
  std::string name(field, strnlen(field, Archive::kNameFieldSize));
  const std::size_t slash = name.find('/');
  if (slash != std::string::npos) name.resize(slash);
  return name;
}

void putMemberName(char* field, const std::string& name) {
  const std::size_t length = std::min<std::size_t>(name.size(), Archive::kNameFieldSize - 1);
  for (std::size_t i = 0; i < length; ++i) field[i] = name[i] == '/' ? '\\' : name[i];
  field[length] = '/';
  std::memset(field + length + 1, ' ', Archive::kNameFieldSize - length - 1);
}

Archive::Archive(const Archive& other) : cName(other.cName) {
  cMembers.reserve(other.cMembers.size());
  for (const auto& member : other.cMembers) {
    cMembers.push_back(member ? std::make_unique<Coff>(*member) : nullptr);
  }
  makeSymbols();
}

std::unique_ptr<Archive> Archive::make(const std::string& name, MemberCheck check) {
  const FileHandle file = openInputFile(name, "rb");
  std::ostringstream text;
  if (!file) {
    text << "Could not open library file '" << name << "' for reading.";
    reportError("Archive::make()", text);
    return nullptr;
  }
  auto archive = std::make_unique<Archive>();
  archive->cName = name;
  // The whole library is read once; members, headers and tables are taken
  // from memory, and the pages of the members already read are handed back.
  FileBytes library = FileBytes::read(file.get(), 0);
  const std::span<const std::uint8_t> bytes = library.bytes();
  if (bytes.size() < sizeof kMagic) {
    text << "Could not read archive magic string in library file '" << name << "'.";
    reportError("Archive::make()", text);
    return nullptr;
  }
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    text << "File '" << name << "' is not a valid library file.";
    reportError("Archive::make()", text);
    return nullptr;
  }
  std::uint64_t offset = sizeof kMagic;
  // A trailing piece shorter than a header is no member.
  while (offset <= bytes.size() && bytes.size() - offset >= kHeaderSize) {
    const std::string member = memberName(reinterpret_cast<const char*>(bytes.data() + offset));
    offset += kHeaderSize;
    std::unique_ptr<Coff> coff = Coff::make(bytes.subspan(offset), member);
    // Members get the same check as object files before anything uses them.
    if (!coff || (check == MemberCheck::refuse && !coff->verify())) {
      text << "Could not build member '" << member << "' in library file '" << name << "'. ";
      reportError("Archive::make()", text);
      return nullptr;
    }
    offset += coff->size();
    archive->cMembers.push_back(std::move(coff));
    library.release(static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes.size())));
  }
  archive->makeSymbols();
  return archive;
}

bool Archive::write() {
  FileHandle file(std::fopen(cName.c_str(), "wb"));
  std::ostringstream text;
  if (!file) {
    text << "Could not open library file '" << cName << "' for writing.";
    reportError("Archive::write()", text);
    return false;
  }
  if (std::fwrite(kMagic, 1, sizeof kMagic, file.get()) != sizeof kMagic) {
    text << "Could not write archive magic string in library file '" << cName << "'. ";
    reportError("Archive::write()", text);
    return false;
  }
  std::int64_t offset = sizeof kMagic;
  for (const auto& member : cMembers) {
    if (!member) continue;
    // The image must be exactly what the reader steps over: a member read in
    // the short form or from another arrangement is laid out anew (its time
    // stamp stays).
    member->layOut();
    char header[kHeaderSize];
    buildHeader(header, *member);
    if (std::fwrite(header, 1, sizeof header, file.get()) != sizeof header) {
      text << "Could not write member header for '" << member->cName << "' in library file '"
           << cName << "'. ";
      reportError("Archive::write()", text);
      return false;
    }
    offset += kHeaderSize;
    if (!member->write(file.get(), offset)) return false;
    offset += member->size();
  }
  if (std::fclose(file.release()) != 0) {
    text << "Could not write library file '" << cName << "'.";
    reportError("Archive::write()", text);
    return false;
  }
  return true;
}

bool Archive::makeSymbols() {
  bool unique = true;
  cSymbols.clear();
  for (const auto& member : cMembers) {
    if (!member) continue;
    for (std::size_t i = 0; i < member->cSymTbl.size(); ++i) {
      if (i < member->cAuxKind.size() && member->cAuxKind[i] != AuxNone) continue;
      const CoffSymbol& sym = member->cSymTbl[i].sym;
      if (!isDefinedExtern(sym) || !hasName(sym, member->cStringTbl)) continue;
      const std::string name = Coff::getName(sym, member->cStringTbl);
      if (cSymbols.try_emplace(name, member.get()).second) continue;
      std::ostringstream text;
      text << "Symbol '" << name << "' has multiple external definitions.";
      reportError("Archive::makeSymbols()", text);
      unique = false;
    }
  }
  if (Trace::isOn(Trace::declare("Archive::makeSymbols"))) {
    std::cout << "  Symbols: " << std::endl;
    for (const auto& [name, member] : cSymbols) {
      std::cout << "    " << std::setw(15) << std::right << ("'" + name + "'") << " -> "
                << member->cName << std::endl;
    }
    std::cout << std::endl;
  }
  return unique;
}

bool Archive::hasSymbol(const std::string& symbol) const { return cSymbols.count(symbol) != 0; }

std::unique_ptr<Coff> Archive::getMember(const std::string& symbol) const {
  const auto found = cSymbols.find(symbol);
  if (found == cSymbols.end()) return nullptr;
  return std::make_unique<Coff>(*found->second);
}

void Archive::print(std::ostream& out) const {
  out << "Archive: " << std::endl << "  Symbols: " << std::endl;
  for (const auto& [name, member] : cSymbols) {
    out << "    '" << name << "' -> " << member->cName << std::endl;
  }
  out << std::endl << "  Members: " << std::endl;
  for (std::size_t i = 0; i < cMembers.size(); ++i) {
    out << "    Member[" << i << "] = ";
    if (cMembers[i]) cMembers[i]->print(out);
    out << std::endl;
  }
}

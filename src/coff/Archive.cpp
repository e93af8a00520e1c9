#include "Archive.h"

#include "FileBytes.h"
#include "FileHandle.h"
#include "Message.h"
#include "StringUtil.h"
#include "Trace.h"
#include "TextStream.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

namespace {

constexpr char kMagic[8] = {'!', '<', 'a', 'r', 'c', 'h', '>', '\n'};

void reportError(const char* where, TextStream& text) {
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
  // A 32-bit stamp has ten digits at most: with its letter it fits whole.
  putNumberField(header + 256, 12, 11, member.cFileHdr.f_timdat);
  // The size is never read back (the reader steps over the image as laid
  // out); from 10^8 bytes on it loses its letter, from 10^9 on digits too.
  putNumberField(header + 268, 10, 9, member.size());
  header[278] = 0x60;
  header[279] = 0x0A;
}

// A member that was not checked may hold a symbol whose name is not in its
// string table; the object check reports it, the index leaves it out.
bool hasName(const CoffSymbol& sym, const CoffStringTable& stringTbl) {
  return !isSymNameInStringTbl(sym) || stringTbl.count(static_cast<std::int32_t>(sym._n_offset));
}

// Adds the name under the value when it is not indexed yet; the name is
// left alone when it is.
template <typename Value>
bool tryEmplace(std::map<std::string, Value>& index, std::string&& name, Value value) {
  return index.try_emplace(std::move(name), value).second;
}
template <typename Value>
bool tryEmplace(NameOrderedMap<Value>& index, std::string&& name, Value value) {
  return index.tryEmplace(std::move(name), value);
}

// Adds the externals that the member defines to the index, each under
// `value`; a name already indexed stays with its first member and goes to
// `duplicates`.
template <typename Value, typename Index>
void indexExternals(const Coff& member, Value value, Index& index, std::vector<std::string>& duplicates) {
  for (std::size_t i = 0; i < member.cSymTbl.size(); ++i) {
    if (i < member.cAuxKind.size() && member.cAuxKind[i] != AuxNone) continue;
    const CoffSymbol& sym = member.cSymTbl[i].sym;
    if (!isDefinedExtern(sym) || !hasName(sym, member.cStringTbl)) continue;
    std::string name = Coff::getName(sym, member.cStringTbl);
    // try_emplace leaves the name alone when it is indexed already.
    if (!tryEmplace(index, std::move(name), value)) duplicates.push_back(std::move(name));
  }
}

// Reports each external that was defined again; false when there was one.
bool reportDuplicates(const std::vector<std::string>& duplicates) {
  for (const std::string& name : duplicates) {
    TextStream text;
    text << "Symbol '" << name << "' has multiple external definitions.";
    reportError("Archive::makeSymbols()", text);
  }
  return duplicates.empty();
}

// The index as its trace shows it: each symbol with its member's name.
template <typename Index, typename NameOf>
void traceIndex(const Index& index, NameOf nameOf) {
  if (!Trace::isOn(Trace::declare("Archive::makeSymbols"))) return;
  standardOutput() << "  Symbols: " << endLine;
  for (const auto& [name, value] : index) {
    standardOutput() << "    " << rightAligned("'" + name + "'", 15) << " -> " << nameOf(value)
                     << endLine;
  }
  standardOutput() << endLine;
}

}  // namespace

// The name ends at the first '/' of the field (or its first NUL). Made at its
// length: a string cut down from the whole field would keep the field's
// storage, a few hundred bytes for each member a library index holds.
std::string memberName(const char* field) {
  const std::string_view whole(field, strnlen(field, Archive::kNameFieldSize));
  return std::string(whole.substr(0, whole.find('/')));
}

void putMemberName(char* field, const std::string& name) {
  const std::size_t length = std::min<std::size_t>(name.size(), Archive::kNameFieldSize - 1);
  for (std::size_t i = 0; i < length; ++i) field[i] = name[i] == '/' ? '\\' : name[i];
  field[length] = '/';
  std::memset(field + length + 1, ' ', Archive::kNameFieldSize - length - 1);
}

Archive::Archive(const Archive& other)
    : cName(other.cName),
      cRecords(other.cRecords),
      cMemberOf(other.cMemberOf),
      cForm(other.cForm),
      cCheck(other.cCheck),
      cPages(other.cPages),
      cBytes(other.cBytes) {
  cMembers.reserve(other.cMembers.size());
  for (const auto& member : other.cMembers) {
    cMembers.push_back(member ? std::make_unique<Coff>(*member) : nullptr);
  }
  if (cForm == Form::whole) makeSymbols();
}

std::unique_ptr<Archive> Archive::make(const std::string& name, MemberCheck check, Form form,
                                       Pages pages) {
  const FileHandle file = openInputFile(name, "rb");
  TextStream text;
  if (!file) {
    text << "Could not open library file '" << name << "' for reading.";
    reportError("Archive::make()", text);
    return nullptr;
  }
  // The whole library is read once; members, headers and tables are taken
  // from memory, and the pages of the members already read are handed back
  // unless they are kept. The on-demand form that hands them back never
  // holds more than the index and a few pages.
  const auto paging =
      form == Form::whole ? FileBytes::Paging::atOnce : FileBytes::Paging::asTouched;
  FileBytes library = FileBytes::read(file.get(), 0, paging);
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
  auto archive = std::make_unique<Archive>();
  archive->cName = name;
  archive->cForm = form;
  archive->cCheck = check;
  archive->cPages = pages;
  if (!archive->readMembers(library)) return nullptr;
  if (form == Form::onDemand) {
    archive->cBytes = std::make_shared<const FileBytes>(std::move(library));
  }
  return archive;
}

bool Archive::readMembers(FileBytes& library) {
  const std::span<const std::uint8_t> bytes = library.bytes();
  // The on-demand form reads members again later: only pages that come back
  // from the file may be handed back.
  const bool release = cPages == Pages::handBack && (cForm == Form::whole || library.fromFile());
  std::vector<std::string> duplicates;
  std::uint64_t offset = sizeof kMagic;
  // A trailing piece shorter than a header is no member.
  while (offset <= bytes.size() && bytes.size() - offset >= kHeaderSize) {
    std::string name = memberName(reinterpret_cast<const char*>(bytes.data() + offset));
    offset += kHeaderSize;
    std::unique_ptr<Coff> coff = buildMember(bytes, offset, name, cCheck == MemberCheck::refuse);
    if (!coff) return false;
    const std::uint32_t size = coff->size();
    if (cForm == Form::whole) {
      cMembers.push_back(std::move(coff));
    } else {
      // A member that failed the check is checked again, aloud, by the
      // caller that shows it. One checked when taken is not checked here.
      const bool checked = cCheck == MemberCheck::refuse ||
                           (cCheck == MemberCheck::leaveToCaller && coff->verify(msgNone));
      indexExternals(*coff, cRecords.size(), cMemberOf, duplicates);
      cRecords.push_back({std::move(name), static_cast<std::size_t>(offset), size,
                          coff->cFileHdr.f_timdat, checked});
    }
    offset += size;
    if (release) {
      library.release(static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes.size())));
    }
  }
  if (cForm == Form::whole) {
    makeSymbols();
    return true;
  }
  cRecords.shrink_to_fit();
  // Nothing of the library stays in memory until a member is asked for.
  if (release) library.handBack(0, bytes.size());
  reportDuplicates(duplicates);
  traceIndex(cMemberOf,
             [&](std::size_t number) -> const std::string& { return cRecords[number].name; });
  return true;
}

std::unique_ptr<Coff> Archive::buildMember(std::span<const std::uint8_t> bytes, std::size_t offset,
                                           const std::string& name, bool check) const {
  std::unique_ptr<Coff> coff = Coff::make(bytes.subspan(offset), name);
  // Members get the same check as object files before anything uses them.
  if (!coff || (check && !coff->verify())) {
    TextStream text;
    text << "Could not build member '" << name << "' in library file '" << cName << "'. ";
    reportError("Archive::make()", text);
    return nullptr;
  }
  return coff;
}

std::unique_ptr<Coff> Archive::takeCopy(const Coff& member) const {
  auto copy = std::make_unique<Coff>(member);
  if (cCheck == MemberCheck::whenTaken && !copy->verify()) {
    TextStream text;
    text << "Could not build member '" << member.cName << "' in library file '" << cName << "'. ";
    reportError("Archive::make()", text);
    return nullptr;
  }
  return copy;
}

bool Archive::write() {
  FileHandle file(std::fopen(cName.c_str(), "wb"));
  TextStream text;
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
    // A member too large for 32-bit positions gets a cut size field, but its
    // write below refuses it and the library is reported as not written.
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
  std::vector<std::string> duplicates;
  cSymbols.clear();
  for (const auto& member : cMembers) {
    if (member) indexExternals(*member, member.get(), cSymbols, duplicates);
  }
  const bool unique = reportDuplicates(duplicates);
  traceIndex(cSymbols, [](const Coff* member) -> const std::string& { return member->cName; });
  return unique;
}

bool Archive::hasSymbol(const std::string& symbol) const {
  return cForm == Form::whole ? cSymbols.count(symbol) != 0 : cMemberOf.find(symbol) != nullptr;
}

std::size_t Archive::memberCount() const {
  return cForm == Form::whole ? cMembers.size() : cRecords.size();
}

std::optional<std::size_t> Archive::memberOf(const std::string& symbol) const {
  if (cForm == Form::onDemand) {
    const std::size_t* found = cMemberOf.find(symbol);
    if (found == nullptr) return std::nullopt;
    return *found;
  }
  const auto found = cSymbols.find(symbol);
  if (found == cSymbols.end()) return std::nullopt;
  const auto place =
      std::find_if(cMembers.begin(), cMembers.end(),
                   [&](const std::unique_ptr<Coff>& member) { return member.get() == found->second; });
  return static_cast<std::size_t>(place - cMembers.begin());
}

std::unique_ptr<Coff> Archive::member(std::size_t number) const {
  if (cForm == Form::whole) {
    if (number >= cMembers.size() || !cMembers[number]) return nullptr;
    return takeCopy(*cMembers[number]);
  }
  if (number >= cRecords.size()) return nullptr;
  const MemberRecord& record = cRecords[number];
  std::unique_ptr<Coff> coff =
      buildMember(cBytes->bytes(), record.offset, record.name, checksWhenTaken());
  if (cPages == Pages::handBack) cBytes->handBack(record.offset, record.offset + record.size);
  return coff;
}

std::unique_ptr<Coff> Archive::getMember(const std::string& symbol) const {
  if (cForm == Form::onDemand) {
    const std::optional<std::size_t> number = memberOf(symbol);
    return number ? member(*number) : nullptr;
  }
  const auto found = cSymbols.find(symbol);
  if (found == cSymbols.end()) return nullptr;
  return takeCopy(*found->second);
}

std::span<const std::uint8_t> Archive::libraryBytes() const {
  return cBytes ? cBytes->bytes() : std::span<const std::uint8_t>();
}

void Archive::print(TextStream& out) const {
  out << "Archive: " << endLine << "  Symbols: " << endLine;
  if (cForm == Form::whole) {
    for (const auto& [name, member] : cSymbols) {
      out << "    '" << name << "' -> " << member->cName << endLine;
    }
  } else {
    for (const auto& [name, number] : cMemberOf) {
      out << "    '" << name << "' -> " << cRecords[number].name << endLine;
    }
  }
  out << endLine << "  Members: " << endLine;
  for (std::size_t i = 0; i < memberCount(); ++i) {
    out << "    Member[" << i << "] = ";
    if (cForm == Form::whole) {
      if (cMembers[i]) cMembers[i]->print(out);
    } else if (const std::unique_ptr<Coff> made = member(i)) {
      made->print(out);
    }
    out << endLine;
  }
}

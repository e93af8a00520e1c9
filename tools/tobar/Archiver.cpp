#include "Archiver.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "Archive.h"
#include "CoffFile.h"
#include "FileHandle.h"
#include "FileReplacer.h"
#include "Message.h"
#include "Platform.h"
#include "StringUtil.h"
#include "Trace.h"
#include "TextStream.h"

namespace {

const char* commandName(int command) {
  switch (command) {
    case ::cmdCreate:
      return "cmdCreate";
    case ::cmdList:
      return "cmdList";
    case ::cmdDelete:
      return "cmdDelete";
    case ::cmdReplace:
      return "cmdReplace";
    case ::cmdExtract:
      return "cmdExtract";
    default:
      return "undefined";
  }
}

void reportError(const char* where, const std::string& text) {
  Message::report(msgError, where, text, false);
}

// The librarian reads members without refusing the library for one that
// fails the object check, so that it can still list, delete and replace it;
// each command checks the members it shows, keeps or hands out itself.
std::unique_ptr<Archive> readLibrary(const std::string& name,
                                     Archive::Form form = Archive::Form::whole) {
  return Archive::make(name, Archive::MemberCheck::leaveToCaller, form);
}

// The members a rewritten library keeps must pass the object check: the
// writer lays out only objects whose tables agree, and the linker would
// refuse the library anyway. Reports every fault as an error.
bool keptMembersPass(const Archive& archive, const std::set<const Coff*>& replaced = {}) {
  bool clean = true;
  for (const auto& member : archive.cMembers) {
    if (member && !replaced.count(member.get()) && !member->verify(msgError)) clean = false;
  }
  return clean;
}

// The first member added under exactly this name (case and separators
// count), or the end of the list.
auto findMember(Archive& archive, const std::string& name) {
  return std::find_if(
      archive.cMembers.begin(), archive.cMembers.end(),
      [&](const std::unique_ptr<Coff>& member) { return member && member->cName == name; });
}

// The file an extracted member is written to: the last component of the
// stored name ("/" and "\" both separate), without a drive. Empty when
// nothing usable is left ("", ".", "..").
std::string plainFileName(const std::string& stored) {
  std::string_view name(stored);
  const std::size_t separator = platform::lastSeparator(name);
  if (separator != std::string_view::npos) name.remove_prefix(separator + 1);
  if (name.size() >= 2 && name[1] == ':' && platform::isAlphaAscii(name[0])) name.remove_prefix(2);
  if (name == "." || name == "..") return std::string();
  return std::string(name);
}

// ctime's text without its line end; the platform's local time. The text
// of the last stamp is kept: the members of a library mostly share theirs,
// and ctime costs more than the rest of a listing's line.
class DateText {
 public:
  const std::string& of(std::uint32_t stamp) {
    if (!cText || stamp != cStamp) {
      cStamp = stamp;
      cText = make(stamp);
    }
    return *cText;
  }

 private:
  static std::string make(std::uint32_t stamp) {
    const std::time_t time = static_cast<std::time_t>(stamp);
    const char* text = std::ctime(&time);
    if (text == nullptr) return "(unknown date)";
    std::string date = text;
    const std::size_t newline = date.find('\n');
    if (newline != std::string::npos) date.resize(newline);
    return date;
  }

  std::uint32_t cStamp = 0;
  std::optional<std::string> cText;
};

}  // namespace

// The size is shown unsigned: an image of 2 GiB or more is no negative size.
std::string listingLine(const std::string& name, std::uint32_t size, const std::string& date) {
  const std::string quoted = "'" + name + "'";
  std::string line;
  appendFormatted(line, "Member: %-25s  Size: %-6u Date: %s \n", quoted.c_str(),
                  static_cast<unsigned>(size), date.c_str());
  return line;
}

bool Archiver::setCommand(int command, const std::string& library,
                          const std::vector<std::string>& members, std::string& /*error*/) {
  if (cHasCmd) return false;
  cCmd = command;
  cArchive = library;
  cMembers = members;
  cHasCmd = true;
  return true;
}

bool Archiver::execute() {
  if (!cHasCmd) return false;
  switch (cCmd) {
    case ::cmdCreate:
      return cmdCreate();
    case ::cmdList:
      return cmdList();
    case ::cmdDelete:
      return cmdDelete();
    case ::cmdReplace:
      return cmdReplace();
    case ::cmdExtract:
      return cmdExtract();
    default:
      return false;
  }
}

void Archiver::print(std::ostream& out) const {
  out << "Archiver:" << std::endl;
  out << "  cCmd=" << (cHasCmd ? commandName(cCmd) : "undefined") << std::endl;
  out << "  cArchive=" << cArchive << std::endl;
  out << "  cMembers=" << std::endl;
  for (const std::string& member : cMembers) out << "    " << member << std::endl;
  out << "  cHasCmd=" << cHasCmd << std::endl;
}

std::unique_ptr<Coff> Archiver::readObject(const std::string& name) {
  std::unique_ptr<Coff> object = Coff::make(name);
  // A member the library reader would refuse must not get into a library.
  if (object && !object->verify()) {
    reportError("Archiver::readObject", "Coff file '" + name + "' is not a valid object file.");
    return nullptr;
  }
  return object;
}

bool Archiver::saveLibrary(Archive& archive) {
  if (!archive.makeSymbols()) return false;
  const std::string name = archive.cName;
  FileReplacer replacer(name);
  if (!replacer.create()) {
    reportError("Archive::write()", "Could not open library file '" + name + "' for writing.");
    return false;
  }
  archive.cName = replacer.temporaryName();
  const bool written = archive.write();
  archive.cName = name;
  if (!written) return false;
  if (!replacer.commit()) {
    reportError("Archive::write()", "Could not write library file '" + name + "'.");
    return false;
  }
  return true;
}

bool Archiver::extractMember(const Coff& member) {
  const std::string fileName = plainFileName(member.cName);
  if (fileName.empty()) {
    reportError("Archiver::cmdExtract",
                "Member '" + member.cName + "' has no file name to extract to.");
    return false;
  }
  Coff copy(member);
  copy.cName = fileName;  // messages name the file the user gets
  // The image must stand in the writer's own arrangement: a member read in
  // the short form or with its parts in another order would not read back.
  copy.layOut();
  FileReplacer replacer(fileName);
  FileHandle file(replacer.create() ? std::fopen(replacer.temporaryName().c_str(), "wb") : nullptr);
  if (!file) {
    reportError("Coff::write()", "Could not open Coff file '" + fileName + "' for writing.");
    return false;
  }
  if (!copy.write(file.get(), 0)) return false;
  if (std::fclose(file.release()) != 0 || !replacer.commit()) {
    reportError("Coff::write()", "Coff file '" + fileName + "' could not be written.");
    return false;
  }
  return true;
}

bool Archiver::canExtract(const std::vector<const Coff*>& chosen) {
  bool clean = true;
  std::map<std::string, const Coff*> byFile;  // plain file name -> first member
  for (const Coff* member : chosen) {
    const auto [first, added] = byFile.try_emplace(plainFileName(member->cName), member);
    if (added) {
      // An extracted member is meant to be used again; the tools would refuse
      // one that fails the object check.
      if (!member->verify(msgError)) clean = false;
      continue;
    }
    // The same member named twice is written once; two members would be
    // written to one file, the first lost.
    if (first->second == member || first->first.empty()) continue;
    reportError("Archiver::cmdExtract", "Members '" + first->second->cName + "' and '" +
                                            member->cName + "' would both be extracted to '" +
                                            first->first + "'.");
    clean = false;
  }
  return clean;
}

void Archiver::reportNotMember(const std::string& name, const char* where) const {
  TextStream text;
  text << "'" << name << "' is not a member of library '" << cArchive << "'." << '\0';
  Message::reportStream(msgError, where, text, false);
}

bool Archiver::cmdCreate() {
  Archive archive;
  archive.cName = cArchive;
  for (const std::string& name : cMembers) {
    std::unique_ptr<Coff> object = readObject(name);
    if (!object) return false;
    archive.cMembers.push_back(std::move(object));
  }
  if (Trace::isOn(Trace::declare("Archiver::cmdCreate"))) archive.print(standardOutput());
  return saveLibrary(archive);
}

bool Archiver::cmdList() {
  // The listing needs no member kept: each line comes from the member's
  // record, and a member that failed the check is made again to show why.
  const std::unique_ptr<Archive> archive = readLibrary(cArchive, Archive::Form::onDemand);
  if (!archive) return false;
  if (Message::isQuiet()) return true;
  DateText dates;
  for (std::size_t number = 0; number < archive->cRecords.size(); ++number) {
    const Archive::MemberRecord& record = archive->cRecords[number];
    // A listing shows every member; one the linker would refuse is flagged.
    if (!record.checked) {
      if (const std::unique_ptr<Coff> member = archive->member(number)) member->verify(msgWarning);
    }
    const std::string line = listingLine(record.name, record.size, dates.of(record.timdat));
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return true;
}

bool Archiver::cmdDelete() {
  const std::unique_ptr<Archive> archive = readLibrary(cArchive);
  if (!archive) return false;
  bool allFound = true;
  for (const std::string& name : cMembers) {
    const auto found = findMember(*archive, name);
    if (found == archive->cMembers.end()) {
      reportNotMember(name, "Archiver::cmdDelete");
      allFound = false;
      continue;
    }
    archive->cMembers.erase(found);
  }
  if (!allFound) return false;
  if (!keptMembersPass(*archive)) return false;
  return saveLibrary(*archive);
}

bool Archiver::cmdReplace() {
  const std::unique_ptr<Archive> archive = readLibrary(cArchive);
  if (!archive) return false;
  std::vector<std::unique_ptr<Coff>> objects;  // each passed the check when read
  for (const std::string& name : cMembers) {
    std::unique_ptr<Coff> object = readObject(name);
    if (!object) return false;
    objects.push_back(std::move(object));
  }
  // The old members that stay in the library are checked.
  std::set<const Coff*> replaced;
  for (const std::string& name : cMembers) {
    const auto found = findMember(*archive, name);
    if (found != archive->cMembers.end()) replaced.insert(found->get());
  }
  if (!keptMembersPass(*archive, replaced)) return false;
  for (std::unique_ptr<Coff>& object : objects) {
    const auto found = findMember(*archive, object->cName);
    if (found != archive->cMembers.end()) {
      *found = std::move(object);
    } else {
      archive->cMembers.push_back(std::move(object));
    }
  }
  return saveLibrary(*archive);
}

bool Archiver::cmdExtract() {
  const std::unique_ptr<Archive> archive = readLibrary(cArchive);
  if (!archive) return false;
  std::vector<const Coff*> chosen;
  if (cMembers.empty()) {
    for (const auto& member : archive->cMembers) {
      if (member) chosen.push_back(member.get());
    }
  } else {
    bool allFound = true;
    for (const std::string& name : cMembers) {
      const auto found = findMember(*archive, name);
      if (found == archive->cMembers.end()) {
        reportNotMember(name, "Archiver::cmdExtract");
        allFound = false;
      } else {
        chosen.push_back(found->get());
      }
    }
    if (!allFound) return false;
  }
  if (!canExtract(chosen)) return false;
  for (const Coff* member : chosen) {
    if (!Message::isQuiet()) std::printf("Extracting member '%s'.\n", member->cName.c_str());
    if (!extractMember(*member)) return false;
  }
  return true;
}

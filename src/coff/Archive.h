// A library file in memory: its name, its member objects in file order and
// an index from each external symbol a member defines to that member.
//
// The file: the magic "!<arch>\n", then per member a 280-byte header (name
// 256, date 12, size 10, the bytes 0x60 0x0A) directly followed by the
// member's object image; nothing between members, no index member.
#pragma once

#include "CoffFile.h"

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class Archive {
 public:
  static constexpr std::size_t kHeaderSize = 280;
  static constexpr std::size_t kNameFieldSize = 256;

  Archive() = default;
  // A deep copy of every member, with the index rebuilt over the copies.
  Archive(const Archive& other);
  Archive& operator=(const Archive&) = delete;
  Archive(Archive&&) = default;
  Archive& operator=(Archive&&) = default;
  ~Archive() = default;

  // What reading does with a member that fails the object check: the linker
  // refuses the whole library; the librarian, which must still list, delete
  // and replace such a member, checks the members itself.
  enum class MemberCheck { refuse, leaveToCaller };

  // Reads a library; null after an error report.
  static std::unique_ptr<Archive> make(const std::string& name,
                                       MemberCheck check = MemberCheck::refuse);
  // Writes the library file cName; false after an error report.
  bool write();
  // Rebuilds the index; false when an external symbol is defined more than
  // once (the first definition in member order stays indexed). A symbol whose
  // name is missing from its member's string table is not indexed.
  bool makeSymbols();
  bool hasSymbol(const std::string& symbol) const;
  // A copy of the member that defines the symbol; null when none does.
  std::unique_ptr<Coff> getMember(const std::string& symbol) const;
  void print(std::ostream& out) const;

  std::string cName;
  std::vector<std::unique_ptr<Coff>> cMembers;
  std::map<std::string, Coff*> cSymbols;  // points into cMembers
};

// The member name held by a header's 256-byte name field: up to the first
// "/" (or NUL byte).
std::string memberName(const char* field);
// Fills all 256 bytes of a name field: at most 255 characters of the name,
// each "/" as a backslash, then "/" and blanks.
void putMemberName(char* field, const std::string& name);

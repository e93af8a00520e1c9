// A library file in memory: its name, its member objects in file order and
// an index from each external symbol a member defines to that member. In the
// on-demand form only a record of each member stays, with the library's
// bytes, and a member is made again from them when it is asked for.
//
// The file: the magic "!<arch>\n", then per member a 280-byte header (name
// 256, date 12, size 10, the bytes 0x60 0x0A) directly followed by the
// member's object image; nothing between members, no index member.
#pragma once

#include "CoffFile.h"
#include "FileBytes.h"
#include "NameOrderedMap.h"
#include "TextStream.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class Archive {
 public:
  static constexpr std::size_t kHeaderSize = 280;
  static constexpr std::size_t kNameFieldSize = 256;

  Archive() = default;
  // A deep copy of every member, with the index rebuilt over the copies; the
  // on-demand form shares the library's bytes with its copy.
  Archive(const Archive& other);
  Archive& operator=(const Archive&) = delete;
  Archive(Archive&&) = default;
  Archive& operator=(Archive&&) = default;
  ~Archive() = default;

  // What reading does with a member that fails the object check: refuse the
  // whole library; check a member only when it is taken out of the library
  // (the linker: a member the link never imports cannot fail it); or leave
  // the check to the librarian, which must still list, delete and replace
  // such a member.
  enum class MemberCheck { refuse, whenTaken, leaveToCaller };
  // What stays of a member once it is read, checked and indexed: the whole
  // object in cMembers (the librarian's commands that rewrite the library
  // change them), or only its record in cRecords, the member being made
  // again from the library's bytes on demand (the listing, the linker).
  enum class Form { whole, onDemand };
  // What becomes of the library's pages once read: handed back as the
  // members are read and after each member made again, so that the listing
  // of a large library holds only its index; or kept until the archive goes,
  // for the linker, which makes its members again at once and then lets its
  // libraries go (handing pages back cost more time than the memory was
  // worth there).
  enum class Pages { handBack, keep };

  // What the on-demand form keeps of a member without its object.
  struct MemberRecord {
    std::string name;
    std::size_t offset = 0;    // of its object image in the library's bytes
    std::uint32_t size = 0;    // of the image as read (what the reader steps over)
    std::uint32_t timdat = 0;  // the object's time stamp
    bool checked = false;      // it passed the object check made when it was read
  };

  // Reads a library; null after an error report.
  static std::unique_ptr<Archive> make(const std::string& name,
                                       MemberCheck check = MemberCheck::refuse,
                                       Form form = Form::whole,
                                       Pages pages = Pages::handBack);
  // Writes the library file cName; false after an error report.
  bool write();
  // Rebuilds the index of the whole form from cMembers; false when an
  // external symbol is defined more than once (the first definition in member
  // order stays indexed). A symbol whose name is missing from its member's
  // string table is not indexed.
  bool makeSymbols();
  bool hasSymbol(const std::string& symbol) const;
  std::size_t memberCount() const;
  // The number of the member (its place in file order) that defines the
  // symbol; none when no member does.
  std::optional<std::size_t> memberOf(const std::string& symbol) const;
  // A copy of member `number`: in the on-demand form made again from the
  // library's bytes, its pages handed back afterwards unless they are kept;
  // checked unless the check is left to the caller. Null for a number past
  // the last member, or after an error report.
  std::unique_ptr<Coff> member(std::size_t number) const;
  // A copy of the member that defines the symbol, checked as by member();
  // null when none does, or after an error report.
  std::unique_ptr<Coff> getMember(const std::string& symbol) const;
  // The library's bytes that the on-demand form keeps; none in the whole form.
  std::span<const std::uint8_t> libraryBytes() const;
  void print(TextStream& out) const;

  std::string cName;
  // The whole form.
  std::vector<std::unique_ptr<Coff>> cMembers;
  std::map<std::string, Coff*> cSymbols;  // points into cMembers
  // The on-demand form.
  std::vector<MemberRecord> cRecords;
  NameOrderedMap<std::size_t> cMemberOf;  // symbol -> member number; asked once per reference

 private:
  // Reads the members from the library's bytes into this archive's form and
  // indexes them; false after an error report.
  bool readMembers(FileBytes& library);
  // Makes the member whose object image starts at `offset` in the library's
  // bytes, and checks it when `check` is set; null after an error report.
  // The first reading and every later one go through here.
  std::unique_ptr<Coff> buildMember(std::span<const std::uint8_t> bytes, std::size_t offset,
                                    const std::string& name, bool check) const;
  // Whether a member taken out of the library is checked then.
  bool checksWhenTaken() const { return cCheck != MemberCheck::leaveToCaller; }
  // A copy of a member of the whole form, checked when taken; null after an
  // error report.
  std::unique_ptr<Coff> takeCopy(const Coff& member) const;

  Form cForm = Form::whole;
  MemberCheck cCheck = MemberCheck::refuse;
  Pages cPages = Pages::handBack;
  // The library's bytes, shared with copies; only in the on-demand form.
  std::shared_ptr<const FileBytes> cBytes;
};

// The member name held by a header's 256-byte name field: up to the first
// "/" (or NUL byte).
std::string memberName(const char* field);
// Fills all 256 bytes of a name field: at most 255 characters of the name,
// each "/" as a backslash, then "/" and blanks.
void putMemberName(char* field, const std::string& name);

// The librarian's command executor: takes the one command of the command
// line and carries it out on the library file and its member objects.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ArParserClient.h"

class Archive;
class Coff;

// One line of the listing: the member's name in quotes, the size in bytes of
// its image and its date.
std::string listingLine(const std::string& name, std::uint32_t size, const std::string& date);

class Archiver : public ArParserClient {
 public:
  bool setCommand(int command, const std::string& library, const std::vector<std::string>& members,
                  std::string& error) override;
  // Runs the command; false when there is none or it failed.
  bool execute();
  void print(std::ostream& out) const;

 private:
  bool cmdCreate();
  bool cmdList();
  bool cmdDelete();
  bool cmdReplace();
  bool cmdExtract();

  // Reads an object file to be added; null after an error report.
  static std::unique_ptr<Coff> readObject(const std::string& name);
  // Builds the symbol index and writes the library in place of the old one.
  static bool saveLibrary(Archive& archive);
  // Writes one member into the current directory under its plain file name.
  static bool extractMember(const Coff& member);
  // Whether the chosen members may be written: each passes the object check
  // and no two of them would be written to the same file. Reports every
  // fault before anything is written.
  static bool canExtract(const std::vector<const Coff*>& chosen);
  void reportNotMember(const std::string& name, const char* where) const;

  int cCmd = 0;
  std::string cArchive;
  std::vector<std::string> cMembers;
  bool cHasCmd = false;
};

// Device database files for the reader's tests, written in a temporary
// directory. The layout helper places the part blocks after the index and
// writes their offsets, so a test states only the lines it is about.
#pragma once

#include <string>
#include <vector>

#include "TestSupport.h"

namespace restest {

struct IndexEntry {
  std::string name;  // written as given
  int block;         // number of the block it points to
};

// Version line + index lines (offsets as eight hex digits) + blocks. Every
// block is its lines joined, each ended by `lineEnd`.
std::string layoutDatabase(const std::string& versionLine, const std::vector<IndexEntry>& index,
                           const std::vector<std::vector<std::string>>& blocks,
                           const std::string& lineEnd = "\n");

// A database in its own directory; `programPath()` names a program beside it.
class DatabaseDir {
 public:
  void write(const std::string& contents) const {
    testsupport::writeFile(cDir.file("8bit_device.info"), contents);
  }
  std::string programPath() const { return cDir.file("_varnel"); }
  std::string databasePath() const { return cDir.file("8bit_device.info"); }
  const std::string& path() const { return cDir.path(); }
  // Writes the database and loads the part from it.
  int load(const std::string& contents, const char* name) const;

 private:
  testsupport::TempDir cDir;
};

// Runs `body` with standard output sent to standard error, so that a death
// test can compare what a process-ending path printed.
void stdoutToStderr();

// A small valid part: processor id 4420, family fimbra, one register with a
// switch of two settings (the second one's description holds a stray ">").
std::vector<std::string> probeBlock(const std::string& name = "XT4420");

}  // namespace restest

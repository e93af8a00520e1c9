// File and directory names as the user wrote them. A file name is split at its
// last "/" or "\" into directory and file name, and the file name at its last
// dot into base name and extension (dot included).
#pragma once

#include "TextStream.h"
#include <string>

class FileName {
 public:
  explicit FileName(const std::string& text);

  std::string path() const { return cPath; }
  std::string name() const { return cBaseName + cExt; }
  std::string baseName() const { return cBaseName; }
  std::string ext() const { return cExt; }
  // The directory, "/" and the file name ("/" + name when there is no
  // directory).
  std::string fullName() const;

  bool hasPath() const { return !cPath.empty(); }
  bool hasName() const { return !cBaseName.empty(); }
  // The directory part names an existing directory.
  bool pathExists() const;
  // The file exists: tested at testedName(). False without a base name.
  bool fileExists() const;
  // The name the existence test uses, and so the one to open the file by:
  // fullName() when the name has a directory ("sub\\x.o" gives "sub/x.o"),
  // else the file name, relative to the current directory.
  std::string testedName() const;

  void print(TextStream& out) const;

 private:
  std::string cPath;      // before the last separator; "/" for a name in the root
  std::string cBaseName;  // file name without its extension
  std::string cExt;       // from the last dot of the file name; empty without one
};

// The name under which the file `text` was found, ready to be opened (its
// testedName()), or empty when no such file exists. Every search for a file
// takes its result from here, so that it opens the very name it tested.
std::string existingFileName(const std::string& text);

class DirName {
 public:
  explicit DirName(const std::string& text) : cName(text) {}

  std::string name() const { return cName; }
  // A directory of this name exists (false for a plain file or "").
  bool dirExists() const;

  void print(TextStream& out) const;

 private:
  std::string cName;
};

// File and directory names as the user wrote them. A file name is split at its
// last "/" or "\" into directory and file name, and the file name at its last
// dot into base name and extension (dot included).
#pragma once

#include <ostream>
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
  // The file exists: tested at fullName() when the name has a directory,
  // else relative to the current directory. False without a base name.
  bool fileExists() const;

  void print(std::ostream& out) const;

 private:
  std::string cPath;      // before the last separator; "/" for a name in the root
  std::string cBaseName;  // file name without its extension
  std::string cExt;       // from the last dot of the file name; empty without one
};

class DirName {
 public:
  explicit DirName(const std::string& text) : cName(text) {}

  std::string name() const { return cName; }
  // A directory of this name exists (false for a plain file or "").
  bool dirExists() const;

  void print(std::ostream& out) const;

 private:
  std::string cName;
};

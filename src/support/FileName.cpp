/*
 * Splits a written file name into directory, base name and extension, and tests the result against
 * the file system. existingFileName returns the spelling that was tested, so callers open exactly
 * what was checked. fullName rejoins the directory with "/", and a name in the root keeps "/" as
 * its directory.
 */
#include "FileName.h"

#include "Platform.h"
#include "TextStream.h"

FileName::FileName(const std::string& text) {
  std::string fileName = text;
  const std::size_t separator = platform::lastSeparator(text);
  if (separator != std::string::npos) {
    cPath = text.substr(0, separator);
    // A leading "/" is the root directory, not an empty directory part:
    // "/x.o" is an absolute name and must not be searched for elsewhere.
    if (separator == 0 && text[0] == '/') cPath.assign(1, '/');
    fileName = text.substr(separator + 1);
  }
  // Only the last dot splits: "x.tar.gz" gives base "x.tar" and extension ".gz", and ".hidden"
  // gives an empty base, so hasName() is false.
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) {
    cBaseName = fileName;
  } else {
    cBaseName = fileName.substr(0, dot);
    cExt = fileName.substr(dot);
  }
}

std::string FileName::fullName() const {
  // For a name in the root this avoids a doubled separator such as "//x.o".
  if (cPath == "/") return cPath + name();
  return cPath + "/" + name();
}

bool FileName::pathExists() const {
  return hasPath() && DirName(cPath).dirExists();
}

bool FileName::fileExists() const {
  if (!hasName()) return false;
  return platform::pathExists(testedName());
}

std::string FileName::testedName() const { return hasPath() ? fullName() : name(); }

std::string existingFileName(const std::string& text) {
  const FileName file(text);
  return file.fileExists() ? file.testedName() : std::string();
}

void FileName::print(TextStream& out) const {
  out << "path()='" << path() << "' " << endLine;
  out << "name()='" << name() << "' " << endLine;
  out << "ext()='" << ext() << "' " << endLine;
  out << "fullName()='" << fullName() << "' " << endLine;
  out << "hasName()=" << (hasName() ? 1 : 0) << endLine;
  out << "hasPath()=" << (hasPath() ? 1 : 0) << endLine;
  out << "pathExists()=" << (pathExists() ? 1 : 0) << endLine;
  out << "fileExists()=" << (fileExists() ? 1 : 0) << endLine;
}

bool DirName::dirExists() const {
  return !cName.empty() && platform::isDirectory(cName);
}

void DirName::print(TextStream& out) const {
  out << "name()='" << name() << "' " << endLine;
  out << "dirExists()=" << (dirExists() ? 1 : 0) << endLine;
}

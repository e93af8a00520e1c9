#include "FileName.h"

#include "Platform.h"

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
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) {
    cBaseName = fileName;
  } else {
    cBaseName = fileName.substr(0, dot);
    cExt = fileName.substr(dot);
  }
}

std::string FileName::fullName() const {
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

void FileName::print(std::ostream& out) const {
  out << "path()='" << path() << "' " << std::endl;
  out << "name()='" << name() << "' " << std::endl;
  out << "ext()='" << ext() << "' " << std::endl;
  out << "fullName()='" << fullName() << "' " << std::endl;
  out << "hasName()=" << (hasName() ? 1 : 0) << std::endl;
  out << "hasPath()=" << (hasPath() ? 1 : 0) << std::endl;
  out << "pathExists()=" << (pathExists() ? 1 : 0) << std::endl;
  out << "fileExists()=" << (fileExists() ? 1 : 0) << std::endl;
}

bool DirName::dirExists() const {
  return !cName.empty() && platform::isDirectory(cName);
}

void DirName::print(std::ostream& out) const {
  out << "name()='" << name() << "' " << std::endl;
  out << "dirExists()=" << (dirExists() ? 1 : 0) << std::endl;
}

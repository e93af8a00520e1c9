#include "FileReplacer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// What a file created with fopen would get: the target's own permissions,
// or the default ones less the umask.
mode_t modeFor(const std::string& target) {
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The temporary file's name beside the target: its directory and a short
// name of its own, so that it fits wherever the target's name fits (the
// target's name with a suffix would not when it is near the length limit).
std::string temporaryPattern(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  return directory + ".tobar.XXXXXX";
}

}  // namespace

FileReplacer::FileReplacer(std::string target) : cTarget(std::move(target)) {}

FileReplacer::~FileReplacer() {
  if (!cTemporary.empty()) std::remove(cTemporary.c_str());
}

bool FileReplacer::create() {
  std::string pattern = temporaryPattern(cTarget);
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  cTemporary = pattern;
  const bool ready = ::fchmod(fd, modeFor(cTarget)) == 0;
  ::close(fd);
  return ready;
}

bool FileReplacer::commit() {
  if (cTemporary.empty()) return false;
  if (std::rename(cTemporary.c_str(), cTarget.c_str()) != 0) return false;
  cTemporary.clear();
  return true;
}

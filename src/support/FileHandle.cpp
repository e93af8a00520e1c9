#include "FileHandle.h"

#include <sys/stat.h>

FileHandle openInputFile(const std::string& name, const char* mode) {
  FileHandle file(std::fopen(name.c_str(), mode));
  struct stat info {};
  // Asked of the open stream, so that the answer is about the file read.
  if (file && ::fstat(fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode)) file.reset();
  return file;
}

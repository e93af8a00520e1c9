// An open C stream that closes itself.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file) std::fclose(file);
  }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file for reading ("r" or "rb"); null when it cannot be opened or
// names a directory, which the C library here would open as an empty file.
FileHandle openInputFile(const std::string& name, const char* mode);

/*
 * Owns the two stdio files of a run. The input is opened for reading unless its name is a
 * directory. The output is created for writing with a 64 KiB full buffer of its own. Each close
 * resets the pointer, so a second close, or the destructor after a close, does nothing.
 */
#include "ExtractorFiles.h"

#include "Platform.h"

namespace extract {

InputFile::InputFile(const std::string& name) {
  if (!platform::isDirectory(name)) cFile = std::fopen(name.c_str(), "r");
}

InputFile::~InputFile() { close(); }

bool InputFile::readOk() const { return cFile != nullptr && !std::ferror(cFile); }

void InputFile::close() {
  if (cFile) std::fclose(cFile);
  cFile = nullptr;
}

namespace {

constexpr std::size_t kOutputBufferSize = 64 * 1024;

}  // namespace

OutputFile::OutputFile(const std::string& name) : cName(name), cFile(std::fopen(name.c_str(), "w")) {
  if (!cFile) return;
  cBuffer = std::make_unique_for_overwrite<char[]>(kOutputBufferSize);
  std::setvbuf(cFile, cBuffer.get(), _IOFBF, kOutputBufferSize);
}

OutputFile::~OutputFile() { close(); }

bool OutputFile::flush() { return cFile != nullptr && std::fflush(cFile) == 0 && !std::ferror(cFile); }

bool OutputFile::close() {
  if (!cFile) return false;
  // The error flag is read before fclose, because the FILE may not be used after it.
  bool written = !std::ferror(cFile);
  bool closed = std::fclose(cFile) == 0;
  cFile = nullptr;
  return written && closed;
}

void OutputFile::discard() {
  if (cFile) std::fclose(cFile);
  cFile = nullptr;
  std::remove(cName.c_str());
}

}  // namespace extract

// The text helpers of the common support on arbitrary input: number reading,
// splitting, word reading from a stream, name splitting and byte dumps.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FileName.h"
#include "RawData.h"
#include "StringUtil.h"
#include "TextStream.h"
#include "WordStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  toUnsigned(text);

  // Splitting loses nothing but separators and one trailing separator.
  std::string joined;
  for (const std::string& item : split(text, ';')) joined += item + ";";
  if (joined != text && joined != text + ";") __builtin_trap();

  // The script's word stream reads what an input string stream reads.
  WordStream words(text);
  std::istringstream standard(text);
  std::string ours, theirs;
  while (true) {
    const bool read = static_cast<bool>(words >> ours);
    if (read != static_cast<bool>(standard >> theirs) || ours != theirs) __builtin_trap();
    if (!read) break;
  }

  // Word reading always ends and never stores a double quote.
  WordStream in(text);
  std::string word;
  std::size_t stored = 0;
  while (readWord(in, word)) {
    if (word.find('"') != std::string::npos) __builtin_trap();
    stored += word.size();
    if (stored > size) __builtin_trap();
  }

  // Splitting a name keeps every character but the separator.
  const FileName name(text);
  if (name.baseName().size() + name.ext().size() + name.path().size() > size) __builtin_trap();
  if (!name.path().empty() && name.path() != "/" &&
      text != name.path() + text[name.path().size()] + name.name())
    __builtin_trap();

  RawData bytes(static_cast<std::uint32_t>(size), data);
  bytes.append(bytes);
  TextStream dump;
  bytes.print(dump);
  return 0;
}

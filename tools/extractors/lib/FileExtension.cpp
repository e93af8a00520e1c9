/*
 * Builds the list and debug-data file names by replacing the argument's extension. It also finds
 * the list file when the existing file differs from the forced name only in the case of the
 * extension.
 */
#include "FileExtension.h"

#include "Platform.h"

namespace extract {

namespace {

// Every case mix of the extension is tried: short extensions only ("LST").
constexpr std::size_t kMaxCaseMixLetters = 8;

}  // namespace

std::size_t findExtension(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    char c = path[i - 1];
    if (c == '.') return i - 1;
    // A dot before the last separator belongs to a directory, so "dir.v1/prog" has no extension
    // and gives 11.
    if (platform::isSeparator(c) || c == ':') break;
  }
  return path.size();
}

std::string forceExtension(std::string_view path, std::string_view extension) {
  std::string result(path.substr(0, findExtension(path)));
  result += '.';
  result += extension;
  return result;
}

std::string findInputFile(const std::string& forcedName) {
  if (platform::pathExists(forcedName)) return forcedName;
  std::size_t dot = findExtension(forcedName);
  std::size_t letters = forcedName.size() - (dot + 1);
  if (dot == forcedName.size() || letters == 0 || letters > kMaxCaseMixLetters) return forcedName;
  // All-lower case first, then every other mix in a fixed order.
  std::string candidate = forcedName;
  for (std::size_t i = dot + 1; i < candidate.size(); ++i) candidate[i] = platform::toLowerAscii(candidate[i]);
  if (platform::pathExists(candidate)) return candidate;
  // Bit i of mask sets the case of letter i. For "LST", mask 1 gives "Lst", and mask 7 gives "LST"
  // itself, which is skipped. At most 2^8 names are tried.
  for (unsigned mask = 0; mask < (1u << letters); ++mask) {
    for (std::size_t i = 0; i < letters; ++i) {
      char& c = candidate[dot + 1 + i];
      c = (mask >> i) & 1u ? platform::toUpperAscii(c) : platform::toLowerAscii(c);
    }
    if (candidate != forcedName && platform::pathExists(candidate)) return candidate;
  }
  return forcedName;
}

}  // namespace extract

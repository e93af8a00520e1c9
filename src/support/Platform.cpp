/*
 * Gathers the POSIX side of the program: its own path, path joining, stat tests, child processes
 * through posix_spawn, ASCII-only case and class helpers, a strtoul/strtol-like scan limited to 32
 * bits, line reading and the assertion exits. Case folding and character classes look only at
 * ASCII and ignore the locale.
 */
#include "Platform.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdlib>

extern char** environ;

namespace platform {

std::string programPath() {
  // readlink adds no terminator and truncates silently, so a length equal to the buffer size may
  // be cut. The buffer doubles, 256 then 512 and so on, until the link fits with room to spare.
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

void returnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

std::string programDirectory() {
  std::string path = programPath();
  std::size_t cut = lastSeparator(path);
  // "/usr/bin/tool" gives "/usr/bin" and "/tool" gives "/". A name without a separator, or an
  // empty path after a failed readlink, gives ".".
  if (cut == std::string::npos) return ".";
  if (cut == 0) return "/";
  return path.substr(0, cut);
}

// Both separators are accepted, so names written with "\" split the same way as those with "/".
bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::size_t lastSeparator(std::string_view text) { return text.find_last_of("/\\"); }

std::string joinPath(std::string_view directory, std::string_view name) {
  std::string result(directory);
  // An empty directory yields the name alone, and "dir/" plus "x" gives "dir/x" rather than
  // "dir//x".
  if (!result.empty() && !isSeparator(result.back())) result += '/';
  result += name;
  return result;
}

bool pathExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool isDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A leading "-" is always a switch. A leading "/" is one only when no such path exists, so "/q"
// stops being a switch if a file or directory "/q" exists.
bool isSwitch(std::string_view argument) {
  if (argument.empty()) return false;
  if (argument[0] == '-') return true;
  if (argument[0] != '/') return false;
  return !pathExists(std::string(argument));
}

ChildEnd runChild(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  // The program path is used as given, with no PATH search, and the child gets the current
  // environment.
  if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return {};
  ChildEnd end{.started = true, .status = -1};
  int status = 0;
  // The wait is retried when a signal interrupts it; any other failure returns a started result
  // with status -1.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return end;
  }
  // A child ended by a signal also leaves status at -1.
  if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
  return end;
}

int spawnAndWait(const std::string& program, const std::vector<std::string>& arguments) {
  ChildEnd end = runChild(program, arguments);
  return end.started ? end.status : -1;
}

char toLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char toUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string toLowerAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = toLowerAscii(c);
  return result;
}

std::string toUpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = toUpperAscii(c);
  return result;
}

bool isAlphaAscii(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigitAscii(char c) { return c >= '0' && c <= '9'; }
bool isXDigitAscii(char c) {
  return isDigitAscii(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isAlnumAscii(char c) { return isAlphaAscii(c) || isDigitAscii(c); }
bool isSpaceAscii(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int compareNoCase(std::string_view a, std::string_view b) {
  std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    int x = static_cast<unsigned char>(toLowerAscii(a[i]));
    int y = static_cast<unsigned char>(toLowerAscii(b[i]));
    if (x != y) return x - y;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool equalNoCase(std::string_view a, std::string_view b) { return compareNoCase(a, b) == 0; }

namespace {

int digitValue(char c) {
  if (isDigitAscii(c)) return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 99 is larger than any base from 2 to 36, so the digit loop stops on any non-digit character.
  return 99;
}

// The common scan of strtoul and strtol: sign, base prefix and digits, with
// the magnitude kept in 64 bits and clamped once it passes 32 bits.
struct NumberScan {
  bool negative = false;
  bool overflow = false;
  std::uint64_t magnitude = 0;
  std::size_t used = 0;
};

// Blanks and one sign are skipped first. "0x" counts as a hex prefix only when a hex digit
// follows, so "0x" alone with base 0 reads as octal "0" and stops at the "x".
NumberScan scanNumber(std::string_view text, int base) {
  NumberScan scan;
  std::size_t i = 0;
  while (i < text.size() && isSpaceAscii(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    scan.negative = text[i] == '-';
    ++i;
  }
  bool hexPrefix = i + 1 < text.size() && text[i] == '0' &&
                   (text[i + 1] == 'x' || text[i + 1] == 'X') &&
                   i + 2 < text.size() && isXDigitAscii(text[i + 2]);
  if ((base == 0 || base == 16) && hexPrefix) {
    base = 16;
    i += 2;
  } else if (base == 0) {
    base = (i < text.size() && text[i] == '0') ? 8 : 10;
  }
  if (base < 2 || base > 36) return scan;
  std::size_t firstDigit = i;
  while (i < text.size() && digitValue(text[i]) < base) {
    scan.magnitude = scan.magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digitValue(text[i]));
    // Clamping to 2^32 keeps the next multiply within 64 bits: the largest step is 2^32 times 36
    // plus 35.
    if (scan.magnitude > 0xFFFFFFFFull) {
      scan.overflow = true;
      scan.magnitude = 0xFFFFFFFFull + 1;
    }
    ++i;
  }
  // used is the offset just past the last digit, counting any blanks and sign before it, and 0
  // when no digit was read, as strtoul reports.
  scan.used = i == firstDigit ? 0 : i;
  return scan;
}

}  // namespace

std::uint32_t parseUnsigned32(std::string_view text, int base, std::size_t* end) {
  NumberScan scan = scanNumber(text, base);
  if (end) *end = scan.used;
  if (scan.used == 0) return 0;
  if (scan.overflow) return 0xFFFFFFFFu;
  std::uint32_t value = static_cast<std::uint32_t>(scan.magnitude);
  // A negative value wraps as in strtoul: "-1" gives 0xFFFFFFFF.
  return scan.negative ? static_cast<std::uint32_t>(0u - value) : value;
}

std::int32_t parseSigned32(std::string_view text, int base, std::size_t* end) {
  NumberScan scan = scanNumber(text, base);
  if (end) *end = scan.used;
  if (scan.used == 0) return 0;
  if (scan.negative) {
    // "-2147483648" gives INT32_MIN exactly, and any larger magnitude clamps to it.
    if (scan.overflow || scan.magnitude > 0x80000000ull) return INT32_MIN;
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(scan.magnitude));
  }
  if (scan.overflow || scan.magnitude > 0x7FFFFFFFull) return INT32_MAX;
  return static_cast<std::int32_t>(scan.magnitude);
}

bool readTextLine(std::FILE* file, std::string& line) {
  line.clear();
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  // "\r\n" loses its "\r" only when a newline ended the line, so a last line "abc\r" with no
  // newline keeps it.
  if (!line.empty() && line.back() == '\r' && c == '\n') line.pop_back();
  // A final line without a newline, and an empty line "\n", both return true; only end of file
  // with nothing read returns false.
  return any;
}

bool writeAll(std::FILE* file, const void* data, std::size_t size) {
  // A size of 0 returns true without touching the stream.
  return size == 0 || std::fwrite(data, 1, size, file) == size;
}

void checkFailed(const char* condition, const char* file, int line) {
  std::fflush(stdout);
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", condition, file, line);
  std::fflush(stderr);
#ifdef VARNEL_FUZZ_BUILD
  // The fuzzer sees an abort as a crash and keeps the input; an exit it
  // would take for the end of a normal run.
  std::abort();
#else
  // _Exit skips atexit handlers and stream flushing, so both streams are flushed above. Status 3
  // differs from the 1 that Message uses.
  std::_Exit(3);
#endif
}

void internalFault(const char* what, const char* file, int line) {
#ifdef VARNEL_FUZZ_BUILD
  checkFailed(what, file, line);
#else
  // Outside fuzz builds this does nothing and execution continues.
  static_cast<void>(what);
  static_cast<void>(file);
  static_cast<void>(line);
#endif
}

}  // namespace platform

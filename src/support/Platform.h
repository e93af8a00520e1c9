// The platform layer: the few places where Linux differs from the platform the
// tool chain was first written for. Every program goes through these helpers
// rather than asking the operating system itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Full path of the running program (no length limit).
std::string programPath();
// Directory of the running program, without a trailing separator.
std::string programDirectory();

// "/" and "\" both separate directories when a name is split.
bool isSeparator(char c);
// Index of the last "/" or "\" in the text, or npos.
std::size_t lastSeparator(std::string_view text);
// Joins a directory and a name with "/" (no separator added after an empty
// directory or one that already ends in a separator).
std::string joinPath(std::string_view directory, std::string_view name);

bool pathExists(const std::string& path);
bool isDirectory(const std::string& path);
bool isRegularFile(const std::string& path);

// Hands the pages of freed heap memory back to the system, so that a
// program's resident size follows what it holds rather than the most it has
// held. Does nothing where the C library cannot.
void returnFreedMemory();

// An argument that starts with "/" or "-" is a switch, except that one
// starting with "/" which names an existing file or directory is a path.
bool isSwitch(std::string_view argument);

// Starts the program with the argument vector (argv[0] included) and waits for
// it; never through a shell. Returns the exit status, or -1 when the program
// could not be started or was ended by a signal.
int spawnAndWait(const std::string& program, const std::vector<std::string>& arguments);

// How a child run by runChild ended: a driver tells "could not be started"
// apart from "started and failed".
struct ChildEnd {
  bool started = false;
  int status = -1;  // the exit status; -1 when a signal ended the child
};
// As spawnAndWait, with the two kinds of failure kept apart.
ChildEnd runChild(const std::string& program, const std::vector<std::string>& arguments);

// ASCII-only character classes and case folding on unsigned char.
char toLowerAscii(char c);
char toUpperAscii(char c);
std::string toLowerAscii(std::string_view text);
std::string toUpperAscii(std::string_view text);
bool isAlphaAscii(char c);
bool isDigitAscii(char c);
bool isXDigitAscii(char c);
bool isAlnumAscii(char c);
bool isSpaceAscii(char c);
// Case-insensitive comparison (ASCII): <0, 0 or >0 as strcmp.
int compareNoCase(std::string_view a, std::string_view b);
bool equalNoCase(std::string_view a, std::string_view b);

// Reads an unsigned number as strtoul does on a 32-bit platform: leading white
// space, optional sign, base 0/8/10/16 rules; saturates at 0xFFFFFFFF. `end`
// receives the number of characters used (0 when no digits were read).
std::uint32_t parseUnsigned32(std::string_view text, int base, std::size_t* end = nullptr);
// As strtol on a 32-bit platform: saturates at the 32-bit limits.
std::int32_t parseSigned32(std::string_view text, int base, std::size_t* end = nullptr);

// Reads one text line without its line end; "\r\n" and "\n" both end a line
// and byte 0x1A is an ordinary character. False at end of file with nothing
// read. A last line without a line end is returned.
bool readTextLine(std::FILE* file, std::string& line);

// Writes a whole buffer; false when any byte could not be written.
bool writeAll(std::FILE* file, const void* data, std::size_t size);

// Ends the process after an internal check failed. Never returns.
[[noreturn]] void checkFailed(const char* condition, const char* file, int line);

// A fault of the program's own making that a normal build reports as an
// error of its own (such as an output that fails its check): there it
// returns, and the caller reports. A fuzz build ends the process as at a
// failed check, so that the fuzzer keeps the input.
void internalFault(const char* what, const char* file, int line);

}  // namespace platform

// An always-on internal check: prints the condition, source file and line and
// ends the process with a non-zero status. Only for programming errors; bad
// input always gets an error message instead.
#define VV_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::platform::checkFailed(#condition, __FILE__, __LINE__))

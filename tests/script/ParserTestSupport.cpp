/*
 * Provides the shared fixtures for the parser tests. There is a small device database text, the
 * expected texts of successful and failed runs, a fake object-file header, and a runner. The
 * runner writes a case's files into a fresh temporary directory and starts the parser_driver
 * program there. It replaces "$T" in the arguments with that directory, and the directory in the
 * output with "$T", so expected texts stay fixed. runCases sends each DriverCase through runDriver
 * and checks output, status and an empty error stream.
 */
#include "ParserTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace parsertest {
namespace {

// Database fields are written as text in angle brackets.
std::string field(const std::string& text) { return "<" + text + ">"; }

// A PART_INFO_TYPE record; every part gets the same trailing fields, and only name and family
// differ.
std::string partLine(const std::string& name, const std::string& family) {
  return field("PART_INFO_TYPE") + field("1234") + field(name) + field(family) +
         "<0><2><0><4><0><0><0><0><0>\n";
}

// Searching resumes after the inserted text, so a replacement that contains `from` is not scanned
// again and cannot loop forever.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

std::string deviceDatabase() {
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"XT4420", partLine("XT4420", "tarno")},
      {"QZ880", partLine("QZ880", "fimbra")},
      {"TARNO", partLine("VV_TN100", "tarno")},
  };
  std::string text = field("RES_FILE_VERSION_INFO_TYPE") + field("1.00") + "\n";
  // Index lines have offsets of eight hex digits, so their length is known.
  std::size_t offset = text.size();
  // Each index line is the two fields plus "<", eight hex digits, ">" and "\n", 11 characters. For
  // XT4420 that is 18 + 8 + 11 = 37. Summing the lines before building them gives where the first
  // part block starts.
  for (const auto& part : parts) offset += (field("PARTS_INDEX_TYPE") + field(part.first)).size() + 11;
  std::string index, blocks;
  for (const auto& part : parts) {
    char hex[16];
    // Each entry points at its own block: the first block's offset plus the length of the blocks
    // already appended. %08zX gives the eight uppercase digits the length count assumes.
    std::snprintf(hex, sizeof hex, "%08zX", offset + blocks.size());
    index += field("PARTS_INDEX_TYPE") + field(part.first) + field(hex) + "\n";
    blocks += part.second;
  }
  return text + index + blocks;
}

// exePath is "$T/db/x" because runDriver passes "/b $T/db/x". Empty flags mean the all-zero flag
// line.
std::string header(const std::string& device, const std::string& flags) {
  return "device: " + device + "\nexePath: $T/db/x\n" +
         (flags.empty() ? std::string("absoluteMode=0 stackAnalysis=0 evenFillStart=0 strip=0")
                        : flags) +
         "\n";
}

std::string dump(const std::string& lines, const std::string& device, const std::string& flags) {
  // Every successful dump ends with the default library directory, shown relative to the program
  // directory.
  return header(device, flags) + lines + "libpath: <bin>/../lib\n";
}

std::string error(const std::string& message) {
  return "Error - " + message + "\nErrors    : 1\n\n";
}

// Byte 0 and byte 1 are fixed. The flags go little-endian into bytes 18 and 19: flags 0x0102 gives
// byte 18 = 0x02 and byte 19 = 0x01.
std::string objectHeader(unsigned flags) {
  std::string bytes(20, '\0');
  bytes[0] = '\x40';
  bytes[1] = '\x12';
  bytes[18] = static_cast<char>(flags & 0xFF);
  bytes[19] = static_cast<char>(flags >> 8);
  return bytes;
}

testsupport::RunResult runDriver(const Files& files, const std::vector<std::string>& args,
                                 bool useDatabase) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.file("db"));
  // The database is written even when useDatabase is false; then nothing on the command line
  // points at it.
  testsupport::writeFile(dir.file("db/8bit_device.info"), deviceDatabase());
  for (const auto& [name, content] : files) {
    const std::filesystem::path path = dir.file(name);
    std::filesystem::create_directories(path.parent_path());
    testsupport::writeFile(path.string(), content);
  }
  std::vector<std::string> arguments;
  // "/b" and its path come before the case's own arguments.
  if (useDatabase) {
    arguments.push_back("/b");
    arguments.push_back(dir.file("db/x"));
  }
  for (std::string arg : args) {
    replaceAll(arg, "$T", dir.path());
    arguments.push_back(arg);
  }
  testsupport::RunResult result =
      testsupport::runProgram(testsupport::programPath("parser_driver"), arguments, dir.path());
  replaceAll(result.output, dir.path(), "$T");
  return result;
}

void runCases(const std::vector<DriverCase>& cases, bool useDatabase) {
  for (const DriverCase& c : cases) {
    SCOPED_TRACE(c.title);
    const testsupport::RunResult result = runDriver(c.files, c.args, useDatabase);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.status, c.status);
    // Messages go to standard output, so the error stream must stay empty even in failing cases.
    EXPECT_EQ(result.errors, "");
  }
}

}  // namespace parsertest

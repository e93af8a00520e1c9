// Running an extractor on a list file of our own in a fresh directory.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "CharStream.h"
#include "LineConverter.h"
#include "TestSupport.h"

namespace extracttest {

// A list line with each text placed at its column (blanks between).
inline std::string at(const std::vector<std::pair<std::size_t, std::string>>& parts) {
  std::string line;
  for (const auto& [column, text] : parts) {
    if (line.size() < column) line.resize(column, ' ');
    line += text;
  }
  return line;
}

// One list line through a converter: what became of it and, when it is
// written, its debug-data line.
struct LineCase {
  const char* name;
  std::string line;
  extract::LineOutcome outcome;
  std::string record;
};

// A stream that collects what is written to it (the extractors' console).
class CollectingStream : public extract::CharStream {
 public:
  int getChar() override { return -1; }
  void ungetChar(int) override {}
  int putChar(int c) override {
    cText.push_back(static_cast<char>(c));
    return c;
  }
  int seek(long, int) override { return -1; }
  void flush() override {}
  std::string cText;
};

// A list file of tests/extractors/data.
inline std::string fixture(const std::string& name) {
  return testsupport::readFile(std::string(VARNEL_SOURCE_DIR) + "/tests/extractors/data/" + name);
}

struct ExtractorRun {
  int status = -1;
  std::string output;  // standard output
  std::string sdi;     // the debug-data file, empty when not written
  bool sdiWritten = false;
};

// Writes the list bytes as dir/listName, runs the program in dir with the
// arguments, and reads dir/sdiName back.
inline ExtractorRun runExtractor(const std::string& program, const std::string& listName,
                                 const std::string& listBytes, const std::vector<std::string>& arguments,
                                 const std::string& sdiName) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file(listName), listBytes);
  testsupport::RunResult result = testsupport::runProgram(testsupport::programPath(program), arguments, dir.path());
  ExtractorRun run;
  run.status = result.status;
  run.output = result.output;
  run.sdiWritten = testsupport::fileExists(dir.file(sdiName));
  if (run.sdiWritten) run.sdi = testsupport::readFile(dir.file(sdiName));
  return run;
}

// The text with every "\n" turned into "\r\n".
inline std::string withCrLf(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

}  // namespace extracttest

/*
 * Builds device database text for the reader's tests and loads parts from it. layoutDatabase first
 * joins each block's lines, then adds up the length of the version line and of every index line to
 * find where each block will start, and only then writes the index with those offsets followed by
 * the blocks. DatabaseDir::load writes that text beside a program path and hands the path to
 * resLoadPart. probeBlock supplies a small valid part block, and stdoutToStderr points standard
 * output at standard error.
 */
#include "DatabaseFiles.h"

#include <unistd.h>

#include <cstdio>

#include "DeviceDatabase.h"

namespace restest {

std::string layoutDatabase(const std::string& versionLine, const std::vector<IndexEntry>& index,
                           const std::vector<std::vector<std::string>>& blocks,
                           const std::string& lineEnd) {
  std::vector<std::string> blockTexts;
  for (const std::vector<std::string>& block : blocks) {
    std::string text;
    for (const std::string& line : block) text += line + lineEnd;
    blockTexts.push_back(text);
  }
  // Every index line has the same length: kind, name, eight hex digits.
  std::size_t position = versionLine.size() + lineEnd.size();
  // An index line is the kind prefix (19 characters), the name, "><" (2), eight hex digits, ">"
  // (1) and lineEnd. For XT4420 with "\n" that is 19+6+2+8+1+1 = 37 characters.
  for (const IndexEntry& entry : index) {
    position += std::string("<PARTS_INDEX_TYPE><").size() + entry.name.size() + 2 + 8 + 1 +
                lineEnd.size();
  }
  std::vector<std::size_t> offsets;
  for (const std::string& text : blockTexts) {
    offsets.push_back(position);
    position += text.size();
  }
  std::string database = versionLine + lineEnd;
  for (const IndexEntry& entry : index) {
    char offset[16];
    std::snprintf(offset, sizeof offset, "%08zX", offsets.at(static_cast<std::size_t>(entry.block)));
    database += "<PARTS_INDEX_TYPE><" + entry.name + "><" + offset + ">" + lineEnd;
  }
  for (const std::string& text : blockTexts) database += text;
  return database;
}

int DatabaseDir::load(const std::string& contents, const char* name) const {
  write(contents);
  return resLoadPart(name, programPath().c_str());
}

void stdoutToStderr() {
  std::fflush(stdout);
  ::dup2(2, 1);
}

std::vector<std::string> probeBlock(const std::string& name) {
  return {
      "<PART_INFO_TYPE><4420><" + name + "><fimbra><4><1><6><10><8><9><A><B><1>",
      "<CONFIGREG_INFO_TYPE><300001><27><7><1>",
      "<SWITCH_INFO_TYPE><OSC><Oscillator selection><7><2>",
      "<SETTING_VALUE_TYPE><LP><Low-power crystal><0>",
      "<SETTING_VALUE_TYPE><HS><Vdd > 4.5 V><2>",
  };
}

}  // namespace restest

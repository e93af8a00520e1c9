// DREMOLT: list files of the QORSK assembler (current and version-2 layout) to
// debug data, reporting the assembler's error lines.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "CharStream.h"
#include "LineConverter.h"
#include "ListLine.h"

namespace extract::dremolt {

struct DremoltOptions {
  std::string cMacroPrefix = "- ";  // written before the source of a macro line
  std::string cMacroSuffix;         // written after it
};

// Reads "/MP=", "-MP=", "/MS=" and "-MS=" (any case) from the arguments that
// follow the list-file name; a later option replaces an earlier one.
DremoltOptions parseOptions(std::span<const std::string> arguments);

class DremoltConverter : public LineConverter {
 public:
  // Error lines, with the line before them, and layout notes go to console.
  DremoltConverter(const DremoltOptions& options, CharStream& console);

  LineOutcome convertLine(std::string_view line, std::string& record) override;
  LineCount lineCount() const { return cLineCount; }
  LineCount errorCount() const { return cErrorCount; }

 private:
  struct ColumnSet {
    std::size_t cMinimumLength;
    std::size_t cCodeField;
    std::size_t cLineNumber;
    std::size_t cSource;
    bool cMacroLines;
  };

  bool isVersion2Header(const ListLine& line) const;
  bool isErrorLine(const ListLine& line) const;
  bool isMacroLine(const ListLine& line) const;
  bool hasSkippedSource(const ListLine& line) const;
  bool isOriginLine(const ListLine& line) const;
  std::string_view codeField(const ListLine& line) const;
  std::string_view sourceText(const ListLine& line, bool macro);

  static const ColumnSet kCurrentColumns;
  static const ColumnSet kVersion2Columns;

  DremoltOptions cOptions;
  CharStream& cConsole;
  const ColumnSet* cColumns = &kCurrentColumns;
  std::string cPreviousLine;
  // Kept from line to line, so that a line costs no allocation.
  ListLine cLine;
  std::string cCode;
  std::string cLabel;
  std::string cMacroSource;
  LineCount cLineCount = 0;
  LineCount cErrorCount = 0;
};

// Converts the whole list file; returns the number of lines counted and adds
// the error lines found to errorCount.
LineCount convertListFile(CharStream& input, CharStream& output, CharStream& console,
                          const DremoltOptions& options, LineCount& errorCount);

}  // namespace extract::dremolt

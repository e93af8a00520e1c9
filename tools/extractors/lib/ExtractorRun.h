// One run of an extractor over its two files: the list file it reads and the
// debug-data file it writes, with the program's own texts for their failures.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "CharStream.h"
#include "ExtractorFiles.h"

namespace extract {

// A failure is printed as before, the file's name, after.
struct FailureText {
  std::string_view cBefore;
  std::string_view cAfter;
};

struct FailureTexts {
  FailureText cListNotOpened;
  FailureText cDebugDataNotOpened;
  FailureText cListNotRead;
  FailureText cDebugDataNotWritten;
};

// The texts of TORLEX and DREMOLT ("Cannot open prog.LST").
constexpr FailureTexts kPlainFailureTexts = {
    {"Cannot open ", "\n"}, {"Cannot open ", "\n"}, {"Cannot read ", "\n"}, {"Cannot write ", "\n"}};

class ExtractorRun {
 public:
  // Opens the list file, the argument with the extension "LST" (or that name
  // with the extension in another case), then creates the debug-data file, the
  // argument with "SDI". When one does not open its failure is printed and
  // the run is not open; no debug-data file is created for a missing list.
  ExtractorRun(const std::string& argument, const FailureTexts& texts);
  ExtractorRun(const ExtractorRun&) = delete;
  ExtractorRun& operator=(const ExtractorRun&) = delete;

  bool isOpen() const { return cOutput && cOutput->isOpen(); }
  CharStream& input() { return cInputStream; }
  CharStream& output() { return cOutputStream; }
  // After the conversion, before its summary: false, with the failure printed
  // and the debug-data file removed, when a read or a write failed.
  bool conversionComplete();
  // Closes both files; false, with the failure printed and the debug-data
  // file removed, when the debug-data file could not be completed.
  bool close();

 private:
  void report(const FailureText& text, const std::string& name) const;
  bool failWrite();

  FailureTexts cTexts;
  std::string cInputName;
  std::string cOutputName;
  InputFile cInput;
  std::optional<OutputFile> cOutput;
  FileStream cInputStream;
  FileStream cOutputStream;
};

}  // namespace extract

/*
 * Opens the list file and then the debug-data file. Only when both are open are they attached to
 * the two streams the converter uses. After the conversion, conversionComplete and then close
 * check for failures. Each failure prints its text with the file's name to standard output and
 * removes the debug-data file.
 */
#include "ExtractorRun.h"

#include <cstdio>

#include "FileExtension.h"
#include "Platform.h"

namespace extract {

ExtractorRun::ExtractorRun(const std::string& argument, const FailureTexts& texts)
    : cTexts(texts),
      cInputName(findInputFile(forceExtension(argument, "LST"))),
      cOutputName(forceExtension(argument, "SDI")),
      cInput(cInputName) {
  if (!cInput.isOpen()) {
    report(cTexts.cListNotOpened, cInputName);
    return;
  }
  cOutput.emplace(cOutputName);
  if (!cOutput->isOpen()) {
    report(cTexts.cDebugDataNotOpened, cOutputName);
    return;
  }
  cInputStream.setFile(cInput.get());
  cOutputStream.setFile(cOutput->get());
}

bool ExtractorRun::conversionComplete() {
  VV_ASSERT(isOpen());
  if (!cInput.readOk()) {
    report(cTexts.cListNotRead, cInputName);
    cOutput->discard();
    return false;
  }
  return cOutput->flush() || failWrite();
}

bool ExtractorRun::close() {
  VV_ASSERT(isOpen());
  cInput.close();
  return cOutput->close() || failWrite();
}

void ExtractorRun::report(const FailureText& text, const std::string& name) const {
  std::string message;
  message.append(text.cBefore).append(name).append(text.cAfter);
  std::fputs(message.c_str(), stdout);
}

bool ExtractorRun::failWrite() {
  report(cTexts.cDebugDataNotWritten, cOutputName);
  cOutput->discard();
  return false;
}

}  // namespace extract

/*
 * Sends each piece either straight to the C stream the object was made with or into its string.
 * endLine and flush are the manipulators, and standardOutput is one shared stream on stdout, built
 * on first use.
 */
#include "TextStream.h"

TextStream& TextStream::operator<<(std::string_view text) {
  if (cFile != nullptr) {
    std::fwrite(text.data(), 1, text.size(), cFile);
  } else {
    cText += text;
  }
  return *this;
}

std::string TextStream::take() {
  // A moved-from string is only valid, not necessarily empty, so clear makes the stream empty for
  // certain.
  std::string text = std::move(cText);
  cText.clear();
  return text;
}

void TextStream::flush() {
  if (cFile != nullptr) std::fflush(cFile);
}

TextStream& endLine(TextStream& out) {
  out << '\n';
  out.flush();
  return out;
}

TextStream& flush(TextStream& out) {
  out.flush();
  return out;
}

TextStream& standardOutput() {
  static TextStream out(stdout);
  return out;
}

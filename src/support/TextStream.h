// Text put together with <<, the way the programs write their messages,
// trace lines and dumps: strings, characters, and numbers in decimal. It
// stands in for the C++ stream library, whose locale machinery would be most
// of the text of a program that never uses a locale.
#pragma once

#include <concepts>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

class TextStream {
 public:
  // Collects the text, for str() and take().
  TextStream() = default;
  // Writes each piece to the C stream as it comes, so that it keeps its
  // place among the other writes to that stream.
  explicit TextStream(std::FILE* file) : cFile(file) {}
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  TextStream& operator<<(std::string_view text);
  TextStream& operator<<(const char* text) { return *this << std::string_view(text); }
  TextStream& operator<<(const std::string& text) { return *this << std::string_view(text); }
  // Characters, of every char type, are written as characters.
  TextStream& operator<<(char c) { return *this << std::string_view(&c, 1); }
  TextStream& operator<<(signed char c) { return *this << static_cast<char>(c); }
  TextStream& operator<<(unsigned char c) { return *this << static_cast<char>(c); }
  // Other integers, bool and enumerations in decimal (bool as 0 or 1).
  template <typename Number>
  requires std::integral<Number> TextStream& operator<<(Number value) {
    return *this << std::string_view(std::to_string(widened(value)));
  }
  template <typename Enumeration>
  requires std::is_enum_v<Enumeration> TextStream& operator<<(Enumeration value) {
    return *this << static_cast<std::underlying_type_t<Enumeration>>(value);
  }
  // endLine and flush.
  TextStream& operator<<(TextStream& (*manipulator)(TextStream&)) { return manipulator(*this); }

  // The text collected so far.
  const std::string& str() const { return cText; }
  // The text collected so far; the stream is empty afterwards.
  std::string take();
  void clear() { cText.clear(); }
  // Hands what was written on to the file's own buffer's destination.
  void flush();

 private:
  template <typename Number>
  static auto widened(Number value) {
    if constexpr (std::is_signed_v<Number>) {
      return static_cast<long long>(value);
    } else {
      return static_cast<unsigned long long>(value);
    }
  }

  std::FILE* cFile = nullptr;
  std::string cText;
};

// A line end, then a flush (as std::endl).
TextStream& endLine(TextStream& out);
TextStream& flush(TextStream& out);

// The process's standard output as a TextStream.
TextStream& standardOutput();

// Text put together with <<: every kind of value the programs write comes
// out as the standard string stream writes it.
#include "TextStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

enum Plain { plainZero, plainOne, plainMinus = -3 };
enum class Wide : std::uint16_t { big = 0xFFFF };

// The same pieces through both streams.
template <typename... Pieces>
void expectAsStandard(const Pieces&... pieces) {
  TextStream ours;
  std::ostringstream standard;
  ((ours << pieces), ...);
  ((standard << pieces), ...);
  EXPECT_EQ(ours.str(), standard.str());
}

TEST(TextStream, WritesAsTheStandardStream) {
  expectAsStandard("text", std::string("string"), 'c', std::string_view("view"));
  expectAsStandard(0, -1, INT_MIN, INT_MAX, 42u, UINT_MAX);
  expectAsStandard(static_cast<std::int16_t>(-300), static_cast<std::uint16_t>(65535));
  expectAsStandard(LLONG_MIN, ULLONG_MAX, static_cast<long>(-5), static_cast<unsigned long>(5));
  expectAsStandard(true, false);
  // Every char type is a character, as a string stream writes it.
  expectAsStandard(static_cast<std::uint8_t>('A'), static_cast<std::int8_t>('b'),
                   static_cast<unsigned char>(0xE9));
  // Unscoped enumerations as their value.
  expectAsStandard(plainZero, plainOne, plainMinus);
  expectAsStandard(std::string(1, '\0'), "after");
}

TEST(TextStream, EnumerationsOfEveryKindAreNumbers) {
  TextStream out;
  out << Wide::big << ' ' << plainMinus;
  EXPECT_EQ(out.str(), "65535 -3");
}

TEST(TextStream, TakeEmptiesAndClearDiscards) {
  TextStream out;
  out << "one" << 1;
  EXPECT_EQ(out.take(), "one1");
  EXPECT_EQ(out.str(), "");
  out << "two";
  out.clear();
  out << "three" << endLine;
  EXPECT_EQ(out.str(), "three\n");
}

TEST(TextStream, AFileStreamWritesInPlaceAmongOtherWrites) {
  char buffer[64] = {};
  std::FILE* file = fmemopen(buffer, sizeof buffer, "w");
  ASSERT_NE(file, nullptr);
  TextStream out(file);
  out << "a" << 1;
  std::fputs("|", file);
  out << 'b' << endLine;
  std::fputs("c", file);
  out << flush;
  EXPECT_EQ(std::string(buffer), "a1|b\nc");
  EXPECT_EQ(out.str(), "");
  std::fclose(file);
}

}  // namespace

// The object files of the bundled example are made by the test-side object
// writer; this test keeps the committed files equal to what it describes.
// Run with VARNEL_WRITE_EXAMPLES=1 to write them anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ObjectBuilder.h"
#include "TestSupport.h"

namespace {

using testsupport::ObjectBuilder;

constexpr uint16_t kOptMagic = 0x5678;
constexpr uint32_t kPart = 0x1220;  // XT1220, a VELMO part: 14-bit program words
constexpr uint32_t kCode = 0x20;
constexpr uint32_t kRomData = 0x100;
constexpr uint32_t kAbsolute = 0x1000;
constexpr int8_t kExternal = 2;
constexpr int8_t kStatic = 3;
constexpr int8_t kFile = 103;
constexpr uint16_t kRelocCall = 1;

// The start-up code and main program: a call of the library routine _util.
ObjectBuilder mainObject() {
  ObjectBuilder obj;
  obj.fileHeader(0x1240, 0, 0x5F5E1000).optionalHeader(kOptMagic, 0, kPart, 14, 8);
  auto& startup = obj.section("STARTUP", kCode);
  startup.data({0x05, 0x28, 0x00, 0x00});  // goto 0x5, nop
  auto& prog = obj.section("PROG", kCode);
  obj.symbol(".file", 0, -2, 0, kFile).auxFile("main.asm");
  obj.symbol("_main", 0, prog, 0, kExternal);
  obj.symbol("_util", 0, 0, 0, kExternal);
  prog.data({0x00, 0x20, 0xFF, 0x30, 0x82, 0x00, 0x05, 0x28})  // call _util; movlw; movwf; goto
      .reloc(0, obj.indexOf("_util"), 0, kRelocCall)
      .line(0, 12, 0, 0, 0);
  return obj;
}

// The library routine.
ObjectBuilder utilObject() {
  ObjectBuilder obj;
  obj.fileHeader(0x1240, 0, 0x5F5E1000).optionalHeader(kOptMagic, 0, kPart, 14, 8);
  auto& code = obj.section("UTILCODE", kCode);
  code.data({0xA0, 0x00, 0x08, 0x00});  // movwf 0x20; return
  obj.symbol(".file", 0, -2, 0, kFile).auxFile("util.asm");
  obj.symbol("_util", 0, code, 0, kExternal);
  obj.symbol("_temp", 0x20, 0, 0, kStatic);
  return obj;
}

// A linked program as the linker leaves it: absolute sections at their word
// addresses, a table in the second page and the configuration word.
ObjectBuilder linkedProgram() {
  ObjectBuilder obj;
  obj.fileHeader(0x1240, 0x0002, 0x5F5E1000).optionalHeader(kOptMagic, 44200, kPart, 14, 8);
  obj.section("STARTUP", kCode | kAbsolute, 0x0).data({0x05, 0x28, 0x00, 0x00});
  obj.section("PROG", kCode, 0x5)
      .data({0x09, 0x20, 0xFF, 0x30, 0x82, 0x00, 0x05, 0x28});
  obj.section("UTILCODE", kCode, 0x9).data({0xA0, 0x00, 0x08, 0x00});
  obj.section("TABLE", kRomData, 0x800).data({0x48, 0x34, 0x69, 0x34, 0x21});  // odd length
  obj.section("CONFIG", kCode | kAbsolute, 0x2007).data({0xF2, 0x3F});
  obj.symbol("_main", 0x5, 2, 0, kExternal);
  obj.symbol("_util", 0x9, 3, 0, kExternal);
  return obj;
}

void checkExample(const std::string& name, const std::string& bytes) {
  std::string path = std::string(VARNEL_SOURCE_DIR) + "/examples/" + name;
  if (std::getenv("VARNEL_WRITE_EXAMPLES")) testsupport::writeFile(path, bytes);
  EXPECT_EQ(testsupport::readFile(path), bytes) << name << " differs from its description";
}

TEST(ExampleObjects, CommittedFilesMatchTheirDescription) {
  checkExample("main.o", mainObject().bytes());
  checkExample("util.o", utilObject().bytes());
  checkExample("app.out", linkedProgram().bytes());
}

}  // namespace

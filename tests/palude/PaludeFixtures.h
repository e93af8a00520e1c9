// Fixtures of the hex converter tests: linked objects made by the test-side
// object writer, the memory image they should give, and running the built
// palude in a temporary directory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ObjectBuilder.h"
#include "TestSupport.h"
#include "ToolRunSupport.h"

namespace palude_test {

// A linked object with program words of `widthBits` bits and no sections.
testsupport::ObjectBuilder linkedObject(std::uint32_t widthBits);
// Adds a code section (flags 0x20) at the word address with the bytes.
void addCode(testsupport::ObjectBuilder& object, const std::string& name, std::uint32_t address,
             const std::vector<std::uint8_t>& bytes, std::uint32_t flags = 0x20);

// The bytes 0, 1, 2, ... count - 1 plus `first`.
// The bytes of a 14-bit-family object whose only code is the word 01 02 at
// address 0, and the INHX32 file it gives.
std::string twoByteObject();
std::string twoByteHex();

std::vector<std::uint8_t> counting(std::size_t count, std::uint8_t first = 0);

// The program memory the object should give, byte address -> byte: the code
// and romdata sections, odd two-byte-word sections completed with 0x00, cut
// to the word-address ranges when there are any.
using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
std::map<std::uint32_t, std::uint8_t> expectedImage(const testsupport::ObjectBuilder& object,
                                                    std::uint32_t widthBits,
                                                    const Ranges& ranges = {});

// One Intel-hex record line (with its line end), checksum worked out here.
std::string record(std::uint8_t type, std::uint16_t address, const std::vector<std::uint8_t>& data);
std::string dataRecord(std::uint16_t address, const std::vector<std::uint8_t>& data);
std::string extendedAddress(std::uint16_t upper);
inline const std::string kEndRecord = ":00000001FF\n";

std::string banner();
std::string summary(int errors);

testsupport::RunResult palude(const std::string& cwd, const std::vector<std::string>& arguments);
testsupport::RunResult paludeWithFileSizeLimit(const std::string& cwd,
                                               const std::vector<std::string>& arguments,
                                               unsigned long limit);

using testsupport::directoryNames;

}  // namespace palude_test

// Helpers of the object-file tests: reading an image held in memory,
// writing an object to bytes, capturing the messages printed meanwhile and
// comparing two objects table by table.
#pragma once

#include "CoffFile.h"
#include "ObjectBuilder.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace cofftest {

struct ReadResult {
  std::unique_ptr<Coff> coff;
  std::string output;  // what the reader printed
};

// Reads the image as if it stood at `offset` of a file (the bytes before it
// are filler).
ReadResult readImage(const std::string& image, const std::string& name = "t.o",
                     std::int64_t offset = 0);
std::unique_ptr<Coff> readQuietly(const std::string& image, const std::string& name = "t.o");

// The bytes Coff::write(file, 0) writes.
std::string writtenBytes(const Coff& coff);

// Standard output printed while `action` runs.
std::string captureOutput(const std::function<void()>& action);

// Every table of the two objects holds the same records (byte for byte).
void expectSameObject(const Coff& expected, const Coff& actual);

// The block of pages the system brings in around a page of a file's
// mapping that is touched (its default "fault-around").
constexpr std::size_t kFaultAroundBytes = std::size_t{64} << 10;

// The resident size of the mapping that holds `address`, from the process's
// own memory map.
std::size_t residentBytesAt(const void* address);

// A symbol-table entry from a symbol record.
CoffSymEntry symbolEntry(const std::string& inlineName, std::uint32_t value, std::int16_t scnum,
                         std::uint32_t type, std::int8_t sclass, std::uint8_t numaux = 0);
// Appends an entry to the object's symbol table with its kind.
void addEntry(Coff& coff, const CoffSymEntry& entry, AuxKind kind = AuxNone);

}  // namespace cofftest

namespace cofftest {
// A record field by value: the records are packed, so their fields must not
// be bound to references (as EXPECT_EQ does).
template <typename T>
T val(T value) {
  return value;
}
}  // namespace cofftest

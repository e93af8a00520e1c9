/*
 * Test helpers that drive the reader and the writer through temporary files and compare objects
 * record by record. `readImage` writes filler bytes and then the image to a temporary file, and
 * calls `Coff::make` while standard output is captured. `writtenBytes` runs `Coff::write` and
 * reads the file back. `expectSameObject` compares the headers and records by their raw bytes, and
 * the lookup tables with `==`. `symbolEntry` and `addEntry` build symbol tables while keeping
 * `cSymTbl` and `cAuxKind` in step. `residentBytesAt` reads the process's `smaps`.
 */
#include "CoffTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace cofftest {

std::string captureOutput(const std::function<void()>& action) {
  // Flushing before the capture starts keeps output buffered earlier out of the result. The second
  // flush pushes the action's own output in before the capture ends.
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  action();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

ReadResult readImage(const std::string& image, const std::string& name, std::int64_t offset) {
  ReadResult result;
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  // For example, an offset of 16 writes 16 'F' bytes, so the image starts at byte 16 of the file.
  const std::string filler(static_cast<std::size_t>(offset), 'F');
  std::fwrite(filler.data(), 1, filler.size(), file);
  std::fwrite(image.data(), 1, image.size(), file);
  std::fflush(file);
  // The reader is given the file at its start, along with the offset where the image begins.
  std::rewind(file);
  result.output = captureOutput([&] { result.coff = Coff::make(file, offset, name); });
  std::fclose(file);
  return result;
}

std::unique_ptr<Coff> readQuietly(const std::string& image, const std::string& name) {
  ReadResult result = readImage(image, name);
  // Any message the reader printed fails the test, but the object is still returned.
  EXPECT_EQ(result.output, "");
  return std::move(result.coff);
}

std::string writtenBytes(const Coff& coff) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  EXPECT_TRUE(coff.write(file, 0));
  std::fflush(file);
  // The size is taken as the file position after the write and flush. The file is then rewound and
  // read back whole.
  const long length = std::ftell(file);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  std::rewind(file);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
  return bytes;
}

namespace {

template <typename T>
std::string asBytes(const T& record) {
  // The record's bytes are copied as they sit in memory, so two records are equal only if every
  // byte matches.
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

template <typename T>
std::string asBytes(const std::vector<T>& records) {
  std::string bytes;
  for (const T& record : records) bytes += asBytes(record);
  return bytes;
}

std::string asBytes(const RawData& data) {
  // Empty contents yield an empty string without reading through `data()`.
  return data.size() == 0 ? std::string()
                          : std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

// Both tables hold the same names, each with the same bytes.
template <typename Table>
void expectSameTable(const Table& expected, const Table& actual) {
  // Equal sizes, together with every expected name being present, mean the two tables have the
  // same set of names.
  ASSERT_EQ(expected.size(), actual.size());
  for (const auto& [name, value] : expected) {
    ASSERT_TRUE(actual.count(name)) << name;
    EXPECT_EQ(asBytes(value), asBytes(actual.at(name))) << name;
  }
}

}  // namespace

void expectSameObject(const Coff& expected, const Coff& actual) {
  EXPECT_EQ(expected.cName, actual.cName);
  EXPECT_EQ(asBytes(expected.cFileHdr), asBytes(actual.cFileHdr));
  EXPECT_EQ(asBytes(expected.cOptHdr), asBytes(actual.cOptHdr));
  EXPECT_EQ(expected.cScnNum, actual.cScnNum);
  expectSameTable(expected.cScnHdr, actual.cScnHdr);
  expectSameTable(expected.cRawData, actual.cRawData);
  expectSameTable(expected.cReloc, actual.cReloc);
  expectSameTable(expected.cLineNum, actual.cLineNum);
  // The whole symbol table is compared as one byte string, so entry order counts as well.
  EXPECT_EQ(asBytes(expected.cSymTbl), asBytes(actual.cSymTbl));
  EXPECT_EQ(expected.cAuxKind, actual.cAuxKind);
  EXPECT_EQ(expected.cStringTbl, actual.cStringTbl);
}

CoffSymEntry symbolEntry(const std::string& inlineName, std::uint32_t value, std::int16_t scnum,
                         std::uint32_t type, std::int8_t sclass, std::uint8_t numaux) {
  CoffSymEntry entry{};
  // Names longer than eight bytes are cut to eight. Shorter ones leave the remaining bytes zero,
  // because the entry starts value-initialized.
  std::memcpy(entry.sym._n_name, inlineName.data(), std::min<std::size_t>(inlineName.size(), 8));
  entry.sym.n_value = value;
  entry.sym.n_scnum = scnum;
  entry.sym.n_type = type;
  entry.sym.n_sclass = sclass;
  entry.sym.n_numaux = numaux;
  return entry;
}

void addEntry(Coff& coff, const CoffSymEntry& entry, AuxKind kind) {
  // Both vectors grow together, so index i of each describes the same entry.
  coff.cSymTbl.push_back(entry);
  coff.cAuxKind.push_back(kind);
}

std::size_t residentBytesAt(const void* address) {
  std::ifstream maps("/proc/self/smaps");
  const auto wanted = reinterpret_cast<std::uintptr_t>(address);
  std::string line;
  bool inside = false;
  while (std::getline(maps, line)) {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    char dash = 0;
    std::istringstream fields(line);
    // Each mapping's header line starts with "start-end" in hex and resets `inside`. The check for
    // '-' rejects field lines such as "AnonHugePages:", whose leading 'A' also parses as hex.
    if (fields >> std::hex >> start >> dash >> end && dash == '-') {
      inside = start <= wanted && wanted < end;
    } else if (inside && line.rfind("Rss:", 0) == 0) {
      // The first Rss line of the matching mapping is in kB. For example, "Rss: 128 kB" gives
      // 131072 bytes.
      return std::stoul(line.substr(4)) * 1024;
    }
  }
  // This is reached when no mapping contains the address, or when that mapping has no Rss line.
  ADD_FAILURE() << "no mapping holds the address";
  return 0;
}

}  // namespace cofftest

// The hex image of a linked object file: the bytes of its code and romdata
// sections with the byte address of each run (Hex.cpp), and the Intel-hex
// writer that turns it into INHX32, INHX8M or INHX8S files (HexWrite.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "AddrRange.h"
#include "HexRange.h"

class Coff;
struct CoffSectionView;

enum HexFormat : int {
  INHX8M = 0,  // byte addresses below 64 KB, one ".hex" file
  INHX8S = 1,  // word addresses below 64 K, low bytes ".hxl", high bytes ".hxh"
  INHX32 = 2,  // byte addresses with extended linear address records
};

class Hex {
 public:
  // Fills the image from the object, cut to the word-address ranges when
  // there are any. False when ranges were given and select nothing (`error`
  // stays empty), or when the object cannot be converted (`error` says why).
  // The runs hold copies of their bytes.
  bool build(const Coff& coff, const std::vector<AddrRange>& ranges, std::string& error);
  // The same from the contents of the sections as Coff::make gives them
  // without copies (one view per name, in name order; views of names that
  // have no section header are passed over): the runs point into those
  // bytes, which must outlive the image. The same runs as above, the same
  // bytes at the same addresses.
  bool build(const Coff& coff, const std::vector<CoffSectionView>& contents,
             const std::vector<AddrRange>& ranges, std::string& error);
  // Orders the runs by start address (runs of equal start keep their order).
  void sortRanges();

  // Writes the hex file or files; false after an error report, or without
  // one for an unknown format.
  bool write(int format);
  // Before each data record: writes the extended linear address record that
  // is due (INHX32), or ends the run when the address is beyond the
  // format's 64 K (INHX8M, INHX8S).
  void doLinearAddressRecord(std::FILE* file, std::uint32_t address, int format, bool first);

  void print(std::ostream& out) const;

  std::string cFileBaseName;
  std::vector<HexRange> cRanges;

 private:
  bool writeOneFile(int format);
  bool writeSplitFiles();

  std::uint32_t cLinearAddress = 0;  // where the last extended address record was due
};

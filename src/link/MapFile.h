// The map file of a finished link: every output section with its kind,
// address, memory and size; the program-memory ranges in use with the
// utilization; the program's symbols sorted by name and by address. All of
// it is read from the laid-out output object.
#pragma once

#include <cstdint>
#include <string>

#include "CoffFile.h"
#include "TextStream.h"

// Where a section or symbol lies.
enum MapLocation : int { progMem = 0, dataMem = 1 };

// One row of the section table.
class SectionInfo {
 public:
  SectionInfo() = default;
  SectionInfo(const std::string& name, std::uint32_t address, std::uint32_t size,
              MapLocation location, CoffScnType type, bool isAbs, bool isShared, bool isAccess);

  // Address order.
  static bool lessByAddress(const SectionInfo& a, const SectionInfo& b) {
    return a.cAddress < b.cAddress;
  }
  // Debug dump, one field per line.
  void print(TextStream& out) const;

  std::string cName;
  std::uint32_t cAddress = 0;  // s_paddr, in the memory's address units
  std::uint32_t cSize = 0;     // s_size, in bytes
  MapLocation cLocation = progMem;
  CoffScnType cType = scnUnknown;
  bool cAbs = false;
  bool cShared = false;
  bool cAccess = false;
};

// One row of the symbol tables.
class SymbolInfo {
 public:
  enum StorageClass : int { ext = 0, stat = 1 };
  enum Kind : int { function = 0, variable = 1 };

  SymbolInfo() = default;
  SymbolInfo(const std::string& name, std::uint32_t address, MapLocation location,
             StorageClass storageClass, Kind kind, const std::string& file);

  static bool lessByAddress(const SymbolInfo& a, const SymbolInfo& b) {
    return a.cAddress < b.cAddress;
  }
  // Byte order of the names, case-sensitive.
  static bool lessByName(const SymbolInfo& a, const SymbolInfo& b) { return a.cName < b.cName; }
  void print(TextStream& out) const;

  std::string cName;
  std::uint32_t cAddress = 0;  // n_value
  MapLocation cLocation = progMem;
  StorageClass cStorageClass = ext;
  Kind cKind = variable;
  std::string cFile;  // source file the symbol stands in; empty when none
};

// The texts the map file shows for the row fields.
std::string sectionTypeText(int type);     // "code", ...; empty for an unknown value
std::string locationText(int location);    // "program" or "data"
std::string storageClassText(int storage); // "extern" or "static"; empty otherwise

class MapFile {
 public:
  MapFile() = delete;

  // Writes the map file of the output object; `totalProgramAddresses` counts
  // the addresses of every code page. False after an error report when the
  // file cannot be opened or written.
  static bool write(const std::string& mapFileName, const Coff& output,
                    std::uint32_t totalProgramAddresses);
  // Replaces the file with the text. False after an error report (with
  // `where` as its context) when it cannot be opened or written.
  static bool writeTextFile(const std::string& fileName, const std::string& text,
                            const std::string& where);
};

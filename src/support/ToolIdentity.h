// The identity texts of the tool chain: one banner line per tool, the version
// number and the notice line. None of the texts carries a line end. The
// linker's device database version line lives with the database reader.
#pragma once

#include <string>

std::string linkerBanner();               // "VARNEL 4.42, Linker"
std::string librarianBanner();            // "TOBAR 4.42, Librarian"
std::string debugConverterShortBanner();  // "KESTOR 4.42"
std::string debugConverterBanner();       // "KESTOR 4.42, COFF to COD File Converter"
std::string hexConverterBanner();         // "PALUDE 4.42, COFF to HEX File Converter"
std::string coffDumpBanner();             // "GRENOT 4.42, COFF Dump Utility"
std::string codDumpBanner();              // "FIRAM 4.42, COD Dump Utility"
std::string coffDisassemblerBanner();     // "LUVRA 4.42, COFF Disassembler"
std::string databaseReaderBanner();       // "Database Reader v1.1"

// The tool version in units of 1/10000 (44200), the version stamp of the
// linker's output file.
int linkerVersionNumber();

// The notice line printed after the banner.
std::string copyrightLine();

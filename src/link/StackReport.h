// The stack-analysis report "report.txt" of option /g: one record per event
// (file, function start and end, call, stack adjustment, branch, branch
// target), collected in one process-wide list by the BRANT patcher and by
// Linker::buildStackRecords, sorted by address once, written and released.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct StackRecord {
  std::string kind;  // ".file", ".bf", ".ef", ".stkadj", ".call", ".branch", ".label"
  std::uint32_t address = 0;
  std::uint32_t line = 0;       // source line at the address; 0 when none is known
  std::int32_t order = 0;       // the kind's place among records of one address
  std::string file;             // ".file", ".bf"
  std::string name;             // ".bf": the function
  std::string storage;          // ".bf": "external", "static", "unknown type" or "visibility"
  std::int32_t adjust = 0;      // ".stkadj"
  std::uint32_t target = 0;     // ".branch", ".label"
  std::string callee;           // ".call"
  std::int32_t callOffset = 0;  // ".call"
};

// A record of the kind at the address, with its order and the source line
// that the address-to-line table holds for the address.
StackRecord makeStackRecord(const std::string& kind, std::uint32_t address,
                            const std::map<std::uint32_t, std::uint16_t>& addrLineNum);

// The process-wide list, in creation order until sortStackRecords.
const std::vector<StackRecord>& stackRecords();
// Function name -> the file of its ".bf" record, rebuilt by every sort.
const std::map<std::string, std::string>& functionFiles();
// Empties the list and the function files (a second link in one process).
void resetStackRecords();

void appendStackRecord(StackRecord record);
// Sorts the list by address (signed), then by the kind's order, with a
// selection sort that exchanges records: records equal in both keys can
// change places. Then rebuilds the function files.
void sortStackRecords();
// Writes "report.txt" in the current directory from the sorted list, then
// releases the records (the function files stay until the next sort). False with the error text when the file cannot be
// created or written; no partial report is left behind then.
bool writeStackReport(std::string& error);

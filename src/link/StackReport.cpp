// The stack-analysis records and "report.txt". The BRANT patcher adds the
// records of the stack-analysis relocations while it patches; with /g the
// link adds those of the ".file", ".bf" and ".ef" symbols, sorts the list
// and writes it.
#include "StackReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <queue>
#include <tuple>
#include <utility>

#include "FileHandle.h"
#include "Linker.h"
#include "SymbolWalk.h"

namespace {

constexpr const char* kReportName = "report.txt";

struct StackRecordList {
  std::vector<StackRecord> records;
  std::map<std::string, std::string> functionFile;
};

StackRecordList& theList() {
  static StackRecordList list;
  return list;
}

// Records of one address come out in this order of kinds.
std::int32_t orderOfKind(const std::string& kind) {
  static const std::map<std::string, std::int32_t> kOrder = {
      {".file", 1},   {".bf", 2},   {".label", 3}, {".stkadj", 4},
      {".branch", 5}, {".call", 6}, {".ef", 7}};
  const auto found = kOrder.find(kind);
  return found == kOrder.end() ? 0 : found->second;
}

// The name held in the entry itself, up to its first NUL; a name kept in the
// string table gives the empty text.
std::string inlineName(const CoffSymbol& sym) {
  return std::string(sym._n_name, strnlen(sym._n_name, sizeof sym._n_name));
}

const char* storageOf(const CoffSymbol* function) {
  if (function == nullptr) return "unknown type";
  if (function->n_sclass == 2) return "external";
  if (function->n_sclass == 3) return "static";
  return "unknown type";
}

// The lines of the report; each returns false when the write failed.
bool writeFileLine(std::FILE* out, const std::string& file) {
  return std::fprintf(out, "%s\t\t0x%x\t%d\t\"%s\"\n", "FILE", 0u, 0, file.c_str()) >= 0;
}

bool writeRecordLine(std::FILE* out, const StackRecord& r, const std::string& calleeFile) {
  const unsigned address = r.address;
  const int line = static_cast<int>(r.line);  // a 16-bit line, from makeStackRecord
  if (r.kind == ".bf") {
    return std::fprintf(out, "%s\t0x%x\t%d\t\"%s\"\t\"%s\"\t\"%s\"\t\n", "FN_START", address, line,
                        r.file.c_str(), r.name.c_str(), r.storage.c_str()) >= 0;
  }
  if (r.kind == ".ef") return std::fprintf(out, "%s\t\t0x%x\t%d\t\n", "FN_END", address, line) >= 0;
  if (r.kind == ".stkadj") {
    return std::fprintf(out, "%s\t\t0x%x\t%d\t%d\n", "ADJUST", address, line, r.adjust) >= 0;
  }
  if (r.kind == ".call") {
    return std::fprintf(out, "%s\t\t0x%x\t%d\t\"%s\"\t\"%s\"\t%d\n", "CALL", address, line,
                        calleeFile.c_str(), r.callee.c_str(), r.callOffset) >= 0;
  }
  const char* word = r.kind == ".branch" ? "BRANCH" : r.kind == ".label" ? "LABEL" : nullptr;
  if (word == nullptr) return true;  // ".file" records give no line of their own
  return std::fprintf(out, "%s\t0x%x\t%d\t0x%x\n", word, address, line,
                      static_cast<unsigned>(r.target)) >= 0;
}

// Every line of the report from the sorted list. The remembered file starts
// empty: while it is, every function start writes a FILE line.
bool writeLines(std::FILE* out) {
  const StackRecordList& list = theList();
  std::string remembered;
  for (const StackRecord& record : list.records) {
    if (record.kind == ".bf") {
      if (remembered.empty()) {
        remembered = record.file;
        if (!writeFileLine(out, remembered)) return false;
      }
      if (remembered != record.file) {
        remembered = record.file;
        if (!writeFileLine(out, remembered)) return false;
      }
    }
    std::string calleeFile;
    if (record.kind == ".call") {
      const auto found = list.functionFile.find(record.callee);
      if (found != list.functionFile.end()) calleeFile = found->second;
    }
    if (!writeRecordLine(out, record, calleeFile)) return false;
  }
  return true;
}

// The sort key of a record: address (signed), then the kind's order.
std::pair<std::int32_t, std::int32_t> keyOf(const StackRecord& record) {
  // Wraps on purpose: addresses from 0x80000000 on sort first, as negatives.
  return {static_cast<std::int32_t>(record.address), record.order};
}

// Selection sort by exchange: for each position, the first smallest record
// from there on changes places with the record at the position, which moves
// to where that one was. Records of equal keys may so change their order,
// and the report shows it. A heap of (key, position) finds that record
// without a scan per position; an entry of a position already passed is
// stale and skipped, every later position has exactly one live entry.
void selectionSort(std::vector<StackRecord>& records) {
  using Entry = std::tuple<std::int32_t, std::int32_t, std::size_t>;
  std::vector<Entry> entries;
  entries.reserve(records.size());
  for (std::size_t k = 0; k < records.size(); ++k) {
    const auto [address, order] = keyOf(records[k]);
    entries.emplace_back(address, order, k);
  }
  std::priority_queue heap(std::greater<Entry>(), std::move(entries));
  for (std::size_t position = 0; position + 1 < records.size(); ++position) {
    while (std::get<2>(heap.top()) < position) heap.pop();
    const std::size_t smallest = std::get<2>(heap.top());
    heap.pop();
    if (smallest == position) continue;
    std::swap(records[position], records[smallest]);
    const auto [address, order] = keyOf(records[smallest]);
    heap.emplace(address, order, smallest);
  }
}

}  // namespace

StackRecord makeStackRecord(const std::string& kind, std::uint32_t address,
                            const std::map<std::uint32_t, std::uint16_t>& addrLineNum) {
  StackRecord record;
  record.kind = kind;
  record.address = address;
  record.order = orderOfKind(kind);
  const auto line = addrLineNum.find(address);
  if (line != addrLineNum.end()) record.line = line->second;
  return record;
}

const std::vector<StackRecord>& stackRecords() { return theList().records; }

const std::map<std::string, std::string>& functionFiles() { return theList().functionFile; }

void resetStackRecords() {
  theList().records.clear();
  theList().functionFile.clear();
}

void appendStackRecord(StackRecord record) { theList().records.push_back(std::move(record)); }

void sortStackRecords() {
  StackRecordList& list = theList();
  list.functionFile.clear();
  selectionSort(list.records);
  for (const StackRecord& record : list.records) {
    if (record.kind == ".bf") list.functionFile[record.name] = record.file;
  }
}

bool writeStackReport(std::string& error) {
  FileHandle out(std::fopen(kReportName, "w"));
  const bool opened = out != nullptr;
  bool written = opened && writeLines(out.get());
  if (opened) written = std::fclose(out.release()) == 0 && written;
  theList().records.clear();
  if (written) return true;
  if (!opened) {
    error = std::string("Could not open stack report file '") + kReportName + "' for writing.";
    return false;
  }
  // A report cut short must not pass for a whole one.
  std::remove(kReportName);
  error = std::string("Could not write stack report file '") + kReportName + "'.";
  return false;
}

bool Linker::buildStackRecords(std::string&) {
  // The current file carries over from one input to the next.
  std::string currentFile;
  for (const std::unique_ptr<Coff>& input : cCoff) {
    const Coff& file = *input;
    const CoffSymbol* previous = nullptr;  // the symbol before a ".bf": its function
    for (const auto& [index, sym, aux] : symbolsOf(file)) {
      const std::string name = inlineName(sym);
      if (name == ".file") {
        // A ".file" without its name entry names no file.
        const bool named =
            !aux.empty() && index + 1 < file.cAuxKind.size() && file.cAuxKind[index + 1] == AuxFile;
        currentFile = named ? nameOf(file, aux.front().file) : "";
        StackRecord record = makeStackRecord(name, sym.n_value, cAddrLineNum);
        record.file = currentFile;
        appendStackRecord(std::move(record));
      } else if (name == ".bf") {
        StackRecord record = makeStackRecord(name, sym.n_value, cAddrLineNum);
        record.file = currentFile;
        if (previous != nullptr) record.name = nameOf(file, *previous);
        record.storage = storageOf(previous);
        appendStackRecord(std::move(record));
      } else if (name == ".ef") {
        appendStackRecord(makeStackRecord(name, sym.n_value, cAddrLineNum));
      }
      previous = &sym;
    }
  }
  return true;
}

// The inputs of a link: the object files, the libraries, and the library
// members that satisfy external references no input defines.
#include "Linker.h"
#include "Platform.h"

#include "FileName.h"
#include "NameHash.h"
#include "SymbolWalk.h"
#include "Trace.h"

#include <functional>
#include <optional>
#include <queue>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Where a file named without a directory is looked for in directory `dir`:
// "/" joins them unless the directory is empty or already ends with a
// separator ("/" or "\\").
std::string candidatePath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/' || dir.back() == '\\') return dir + name;
  return dir + "/" + name;
}

// The name under which the file was found and is to be opened, or empty: a
// name with a directory part is tested as it stands, any other in `dirs` in
// order.
std::string locate(const std::string& name, const std::list<std::string>& dirs) {
  if (FileName(name).hasPath()) return existingFileName(name);
  for (const std::string& dir : dirs) {
    std::string path = existingFileName(candidatePath(dir, name));
    if (!path.empty()) return path;
  }
  return std::string();
}

// Replaces every name of the list by the path it is found under; false with
// the message at the first name not found.
bool locateAll(std::list<std::string>& names, const std::list<std::string>& dirs,
               std::string& error) {
  for (std::string& name : names) {
    std::string path = locate(name, dirs);
    if (path.empty()) {
      error = "could not find file '" + name + "'.";
      return false;
    }
    name = std::move(path);
  }
  return true;
}

using NameSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;
template <typename Value>
using NameMap = std::unordered_map<std::string, Value, NameHash, std::equal_to<>>;

// The state of the member import, kept up to date input by input instead of
// being rebuilt per import: the names the inputs define, and the names they
// reference without a definition that some library offers, each with the
// first library (in the order opened) that does.
class MemberImport {
 public:
  explicit MemberImport(const std::list<std::unique_ptr<Archive>>& archives)
      : cArchives(archives) {}

  // Takes the definitions and references of one more input into account.
  void add(const Coff& input) {
    for (const auto& item : symbolsOf(input)) {
      if (!isDefinedExtern(item.sym)) continue;
      const std::string_view name = Coff::nameView(item.sym, input.cStringTbl);
      if (const auto missing = cMissing.find(name); missing != cMissing.end()) {
        cMissing.erase(missing);
      }
      if (!cDefined.contains(name)) cDefined.emplace(name);
    }
    for (const auto& item : symbolsOf(input)) {
      if (!isUndefinedExtern(item.sym)) continue;
      const std::string_view view = Coff::nameView(item.sym, input.cStringTbl);
      if (cDefined.contains(view) || cMissing.contains(view)) continue;
      std::string name(view);
      if (const Archive* archive = firstArchiveWith(name)) {
        cMissing.emplace(name, archive);
        cByName.push(std::move(name));
      }
    }
  }

  // A member of one of the libraries: the library and the member's number.
  using Member = std::pair<const Archive*, std::size_t>;

  // The next member to import: the one the first library holding the
  // byte-wise smallest missing name indexes under it. None when none is
  // left. A member already imported is never taken twice (a name the library
  // index holds but the member does not define stays missing).
  std::optional<Member> next(std::string& symbol) {
    while (!cByName.empty()) {
      std::string name = cByName.top();
      cByName.pop();
      // A name defined since it went missing is no longer looked for.
      const auto missing = cMissing.find(name);
      if (missing == cMissing.end()) continue;
      const Archive* archive = missing->second;
      cMissing.erase(missing);
      const Member member(archive, *archive->memberOf(name));
      if (!cImported.insert(member).second) continue;
      symbol = std::move(name);
      return member;
    }
    return std::nullopt;
  }

 private:
  const Archive* firstArchiveWith(const std::string& name) const {
    for (const auto& archive : cArchives) {
      if (archive && archive->hasSymbol(name)) return archive.get();
    }
    return nullptr;
  }

  const std::list<std::unique_ptr<Archive>>& cArchives;
  NameSet cDefined;
  NameMap<const Archive*> cMissing;
  // The missing names, smallest first; a name defined since stays here
  // until it comes up, and is then passed over.
  std::priority_queue<std::string, std::vector<std::string>, std::greater<>> cByName;
  std::set<Member> cImported;
};

}  // namespace

bool Linker::readObjectFiles(std::string& error) {
  if (cObjectFile.empty()) {
    error = "no input object files specified.";
    return false;
  }
  std::list<std::string> dirs = cLibPath;
  dirs.push_front(".");
  if (!locateAll(cObjectFile, dirs, error)) return false;
  for (const std::string& name : cObjectFile) {
    std::unique_ptr<Coff> input = Coff::make(name);
    if (!input || !input->verify()) return false;
    addInput(std::move(input));
  }
  return true;
}

bool Linker::openLibraryFiles(std::string& error) {
  if (!locateAll(cLibraryFile, cLibPath, error)) return false;
  for (const std::string& name : cLibraryFile) {
    // The libraries keep no member: the few that the link imports are made
    // again from the library's bytes and checked then, so a member the link
    // never imports cannot fail it. The library's pages stay until the
    // import is done and the libraries go.
    std::unique_ptr<Archive> archive = Archive::make(
        name, Archive::MemberCheck::whenTaken, Archive::Form::onDemand, Archive::Pages::keep);
    if (!archive) return false;
    cArchives.push_back(std::move(archive));
  }
  return true;
}

bool Linker::importLibraryMembers(std::string&) {
  const bool tracing = Trace::isOn(Trace::declare("Linker::importLibraryMembers"));
  MemberImport import(cArchives);
  for (const auto& input : cCoff) import.add(*input);
  std::string symbol;
  while (const auto chosen = import.next(symbol)) {
    std::unique_ptr<Coff> member = chosen->first->member(chosen->second);
    if (!member) return false;
    if (tracing) {
      standardOutput() << "Linker::importLibraryMembers() - member '" << member->cName
                       << "' for symbol '" << symbol << "'" << endLine;
    }
    import.add(*member);
    addInput(std::move(member));
  }
  // Every member the link needs is now an input of its own; the libraries
  // are not looked at again, and the rest of the link is the peak of memory.
  cArchives.clear();
  platform::returnFreedMemory();
  return true;
}

const std::string& Linker::inputKey(const Coff& input) const { return cInputKey.at(&input); }

void Linker::addInput(std::unique_ptr<Coff> input) {
  // The position in cCoff makes the key unique; the name keeps it readable
  // in the memories' debug dumps.
  cInputKey[input.get()] = std::to_string(cCoff.size()) + ":" + input->cName;
  cCoff.push_back(std::move(input));
}

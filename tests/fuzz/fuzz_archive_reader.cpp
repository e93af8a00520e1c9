// The library reader on arbitrary bytes, in both forms: the on-demand form
// accepts what the whole form accepts, with the same index, and makes again
// every member the index names, equal in size to the whole form's; a library
// accepted is written and read back, and must hold the same members and
// index.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "Archive.h"

namespace {

std::string scratchName(const char* what) {
  return "/tmp/fuzz_archive_" + std::to_string(getpid()) + "_" + what + ".lib";
}

bool writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!std::freopen("/dev/null", "w", stdout)) return 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = scratchName("in");
  if (!writeFile(input, data, size)) return 0;
  std::unique_ptr<Archive> archive = Archive::make(input);
  const std::unique_ptr<Archive> onDemand =
      Archive::make(input, Archive::MemberCheck::refuse, Archive::Form::onDemand);
  const std::unique_ptr<Archive> unchecked =
      Archive::make(input, Archive::MemberCheck::leaveToCaller, Archive::Form::onDemand);
  std::remove(input.c_str());
  if (!onDemand != !archive) __builtin_trap();
  if (onDemand && !unchecked) __builtin_trap();
  if (unchecked) {
    // Every member made again, even one that fails the check.
    for (std::size_t i = 0; i < unchecked->memberCount(); ++i) {
      const std::unique_ptr<Coff> member = unchecked->member(i);
      if (!member || member->size() != unchecked->cRecords[i].size) __builtin_trap();
      if (member->verify(msgNone) != unchecked->cRecords[i].checked) __builtin_trap();
    }
  }
  if (!archive) return 0;
  if (onDemand->memberCount() != archive->memberCount()) __builtin_trap();
  if (onDemand->cMemberOf.size() != archive->cSymbols.size()) __builtin_trap();
  for (const auto& [symbol, member] : archive->cSymbols) {
    if (!archive->hasSymbol(symbol) || !archive->getMember(symbol)) __builtin_trap();
    const std::optional<std::size_t> number = onDemand->memberOf(symbol);
    if (!number || number != archive->memberOf(symbol)) __builtin_trap();
    const std::unique_ptr<Coff> made = onDemand->getMember(symbol);
    if (!made || made->size() != member->size() || made->cName != member->cName) __builtin_trap();
  }
  archive->cName = scratchName("out");
  if (!archive->write()) __builtin_trap();
  std::unique_ptr<Archive> back = Archive::make(archive->cName);
  std::remove(archive->cName.c_str());
  if (!back) __builtin_trap();
  if (back->cMembers.size() != archive->cMembers.size()) __builtin_trap();
  if (back->cSymbols.size() != archive->cSymbols.size()) __builtin_trap();
  for (std::size_t i = 0; i < back->cMembers.size(); ++i) {
    if (back->cMembers[i]->size() != archive->cMembers[i]->size()) __builtin_trap();
  }
  return 0;
}

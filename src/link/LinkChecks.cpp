// Checks that the inputs belong together: processor and instruction mode
// against the /p device and each other, and the sources of the
// configuration bits.
#include "Linker.h"

#include "StringUtil.h"
#include "SymbolWalk.h"

#include <map>
#include <optional>

namespace {

constexpr std::uint16_t kExtendedModeFlag = 0x4000;
constexpr std::uint16_t kAnyProcessorFlag = 0x8000;

// An input built for no one processor takes part in no processor comparison.
bool isProcessorFree(const Coff& input) { return (input.cFileHdr.f_flags & kAnyProcessorFlag) != 0; }
bool isExtended(const Coff& input) { return (input.cFileHdr.f_flags & kExtendedModeFlag) != 0; }

bool isConfigPrefixed(const std::string& name) { return name.rfind(".config_", 0) == 0; }

// What the configuration check has met so far in the inputs.
class ConfigSources {
 public:
  // False with the message when the input repeats the macro or a
  // configuration address.
  bool addSymbols(const Coff& input, std::string& error) {
    for (const auto& item : symbolsOf(input)) {
      if (Coff::getName(item.sym, input.cStringTbl) != "_configuration") continue;
      if (cMacroInput) {
        error = "The _CONFIG_DECL macro can only be specified in one module.  Found in '" +
                input.cName + "', previously found in '" + *cMacroInput + "'";
        return false;
      }
      cMacroInput = input.cName;
    }
    return true;
  }

  bool addSections(const Coff& input, std::string& error) {
    for (const auto& [number, name] : input.cScnNum) {
      if (name == ".config") {
        cDirectiveInput = input.cName;
      } else if (isConfigPrefixed(name)) {
        cPragmaInput = input.cName;
        const auto header = input.cScnHdr.find(name);
        if (header == input.cScnHdr.end()) continue;
        const std::uint32_t address = header->second.s_paddr;
        const auto [earlier, isNew] = cAddressInput.emplace(address, input.cName);
        if (!isNew) {
          error = "Configuration settings have been specified for address " +
                  toHexString(address, 4) + " in more than one object module.  Found in '" +
                  input.cName + "', previously found in '" + earlier->second + "'";
          return false;
        }
      }
    }
    return true;
  }

  // False with the message when two of the three ways have been met.
  bool checkMixing(std::string& error) const {
    if (cDirectiveInput && cPragmaInput) {
      error = "QORSK's __CONFIG directive (found in '" + *cDirectiveInput +
              "') cannot be used with either ORMIX Tellic's #pragma config directive or QORSK's "
              "CONFIG directive (found in '" + *cPragmaInput + "')";
      return false;
    }
    if (cMacroInput && cDirectiveInput) {
      error = "The _CONFIG_DECL macro (found in '" + *cMacroInput +
              "') cannot be used with QORSK's __CONFIG directive (found in '" + *cDirectiveInput +
              "')";
      return false;
    }
    if (cMacroInput && cPragmaInput) {
      error = "The _CONFIG_DECL macro (found in '" + *cMacroInput +
              "') cannot be used with either ORMIX Tellic's #pragma config directive or QORSK's "
              "CONFIG directive (found in '" + *cPragmaInput + "')";
      return false;
    }
    return true;
  }

 private:
  // Input names; none while nothing was met (a library member may carry an
  // empty name). The macro keeps its first input, the two section kinds
  // their most recent one.
  std::optional<std::string> cMacroInput;
  std::optional<std::string> cDirectiveInput;  // ".config"
  std::optional<std::string> cPragmaInput;     // ".config_..."
  std::map<std::uint32_t, std::string> cAddressInput;
};

}  // namespace

bool Linker::checkProcessor(std::string& error) {
  // The first input tied to a processor must be built for the /p device.
  for (const auto& input : cCoff) {
    if (isProcessorFree(*input)) continue;
    if (!procIsId(input->cOptHdr.proc_type)) {
      error = "Mismatch between processors from /p option and in file '" + input->cName + "'";
      return false;
    }
    break;
  }
  cCoreFamily = procFamily();
  cRomWidthBits = static_cast<std::uint16_t>(procProgWordBits());
  cRamWidthBits = static_cast<std::uint16_t>(procDataWordBits());

  const std::uint32_t deviceId = resGetProcId();
  bool first = true;
  for (const auto& input : cCoff) {
    if (!isProcessorFree(*input) && input->cOptHdr.proc_type != deviceId) {
      error = "processor types do not agree across all input files.";
      return false;
    }
    if (first) {
      cExtendedMode = isExtended(*input);
      first = false;
    } else if (isExtended(*input) != cExtendedMode) {
      error = "mixing extended and non-extended mode modules not allowed.";
      return false;
    }
  }

  for (Memory& page : cCodePage) page.setWidthBits(cRomWidthBits);
  for (auto* banks : {&cDataBanks, &cShareBanks, &cAccessBanks}) {
    for (Memory& bank : *banks) bank.setWidthBits(cRamWidthBits);
  }
  return true;
}

bool Linker::checkConfigSettings(std::string& error) {
  ConfigSources sources;
  for (const auto& input : cCoff) {
    if (!sources.addSymbols(*input, error)) return false;
    if (!sources.addSections(*input, error)) return false;
    if (!sources.checkMixing(error)) return false;
  }
  return true;
}

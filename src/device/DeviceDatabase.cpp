// The loaded part record: accessors, configuration-register look-ups and the
// core-family traits. The file reader that fills the record lives in
// DeviceDatabaseFile.cpp.
#include "DeviceDatabase.h"

#include <algorithm>
#include <memory>
#include <span>

#include "DeviceDatabaseInternal.h"
#include "Platform.h"

std::optional<std::string> deviceName;

namespace {

// The one loaded part. startNewRecord replaces it and resFreePart drops it; either ends the life
// of any reference the accessors handed out.
std::unique_ptr<PartInfo> gLoadedPart;

PartInfo& loaded() {
  // Every accessor and family query comes through here, so a call with no record loaded stops at
  // this check instead of reading through null.
  VV_ASSERT(gLoadedPart != nullptr);
  return *gLoadedPart;
}

// Every walk is bounded by the count the database gave and by the nodes that
// were actually read (a failed load leaves fewer nodes than the count).
template <typename Nodes>
auto counted(Nodes& nodes, std::uint32_t count) {
  // Example: cConfigRegCount 3 with only 2 registers read before a failure gives a span of 2.
  return std::span(nodes.data(), std::min<std::size_t>(nodes.size(), count));
}

std::span<const ConfigRegInfo> registers() {
  const PartInfo& part = loaded();
  return counted(part.cConfigRegs, part.cConfigRegCount);
}

// The only writable view of the registers, used by resApplySetting.
std::span<ConfigRegInfo> registersForUpdate() {
  PartInfo& part = loaded();
  return counted(part.cConfigRegs, part.cConfigRegCount);
}

std::span<const SwitchInfo> switchesOf(const ConfigRegInfo& reg) {
  return counted(reg.cSwitches, reg.cSwitchCount);
}

std::span<const SettingValue> settingsOf(const SwitchInfo& sw) {
  return counted(sw.cSettings, sw.cSettingCount);
}

// Returns the first register with the address; a later register with the same address is never
// seen by the address look-ups.
const ConfigRegInfo* findRegister(std::uint32_t address) {
  for (const ConfigRegInfo& reg : registers()) {
    if (reg.cAddress == address) return &reg;
  }
  return nullptr;
}

// The switch of this name as the look-ups by name see it: the first of the
// name within a register, the last register that has one.
struct SwitchMatch {
  const ConfigRegInfo* reg = nullptr;
  const SwitchInfo* sw = nullptr;
};

SwitchMatch findSwitch(std::string_view name) {
  SwitchMatch match;
  // The break leaves only the switch loop, so each later register with a switch of the name
  // overwrites match: two registers that both hold "WDT" give the second register's first "WDT".
  for (const ConfigRegInfo& reg : registers()) {
    for (const SwitchInfo& sw : switchesOf(reg)) {
      if (sw.cName == name) {
        match = {&reg, &sw};
        break;
      }
    }
  }
  return match;
}

// The setting look-ups look at every switch of the name and keep the last
// matching setting.
const SettingValue* findSetting(std::string_view switchName, std::string_view settingName) {
  const SettingValue* found = nullptr;
  for (const ConfigRegInfo& reg : registers()) {
    for (const SwitchInfo& sw : switchesOf(reg)) {
      if (sw.cName != switchName) continue;
      for (const SettingValue& setting : settingsOf(sw)) {
        // There is no break at any level: the last matching setting of the last matching switch
        // wins, which need not be on the switch findSwitch picks when one register holds two
        // switches of the name.
        if (setting.cName == settingName) found = &setting;
      }
    }
  }
  return found;
}

// The traits of one core family, chosen by the family string.
struct FamilyTraits {
  const char* familyString;
  CoreFamily family;
  // The right shift that turns a data address into its bank number in procBankOf.
  unsigned bankShift;
  unsigned progWordBits;
  std::uint32_t pageSize;
  std::uint32_t progAddrMask;
  std::uint32_t dataAddrMask;
};

// The family strings are the device database's own texts for the five cores
// (they differ from the CoreFamily names on purpose): keep them as they are.
constexpr FamilyTraits kFamilies[] = {
    {"cerdan", VELMO, 7, 14, 0x800, 0x1fff, 0x1ff},
    {"pilvos", QUISP, 8, 16, 0x2000, 0xffff, 0xfff},
    {"tarno", TARNO, 5, 12, 0x200, 0x7ff, 0x7f},
    {"fimbra", BRANT, 8, 8, 0x200000, 0x1fffff, 0x1fff},
    {"tolvar", WELKO, 7, 14, 0x800, 0x7fff, 0x7ff},
};

// An unknown family string is an internal error: there is no fallback.
const FamilyTraits& traits() {
  const std::string& family = loaded().cFamilyName;
  for (const FamilyTraits& entry : kFamilies) {
    // Compared as exact text with the lower-case database strings, so a different case matches
    // nothing.
    if (family == entry.familyString) return entry;
  }
  VV_ASSERT(0);
  // Reached only if the check above returns; the first family's traits are then used.
  return kFamilies[0];
}

}  // namespace

// ------------------------------------------------------------ record life

namespace partrecord {

// readPartLine refuses a part with code 17 when this fails, which keeps traits() away from its
// internal check after a successful load.
bool isKnownFamily(const std::string& familyName) {
  for (const FamilyTraits& entry : kFamilies) {
    if (familyName == entry.familyString) return true;
  }
  return false;
}

PartInfo& startNewRecord() {
  // The old record is freed here, before the part line is parsed, so a load that fails from this
  // point on leaves a partly filled record, not the previous part.
  gLoadedPart = std::make_unique<PartInfo>();
  return *gLoadedPart;
}

}  // namespace partrecord

// After this, every accessor hits the check in loaded() until the next load.
void resFreePart() { gLoadedPart.reset(); }

const PartInfo* resLoadedPart() { return gLoadedPart.get(); }

// ------------------------------------------------------------ accessors

std::uint32_t resGetProcId() { return loaded().cProcId; }
const std::string& resGetRequestedName() { return loaded().cRequestedName; }
const std::string& resGetPartName() { return loaded().cPartName; }
const std::string& resGetFamilyName() { return loaded().cFamilyName; }
std::uint32_t resGetFlags() { return loaded().cFlags; }
std::uint32_t resGetPageCount() { return loaded().cPageCount; }
std::uint32_t resGetInfo6() { return loaded().cInfo6; }
std::uint32_t resGetBankCount() { return loaded().cBankCount; }
std::uint32_t resGetInfo8() { return loaded().cInfo8; }
std::uint32_t resGetInfo9() { return loaded().cInfo9; }
std::uint32_t resGetInfo10() { return loaded().cInfo10; }
std::uint32_t resGetConfigRegCount() { return loaded().cConfigRegCount; }

// The result is 0 for a match, in the same 0-means-found sense as the res*Missing functions.
int resIsGenericCore() {
  static constexpr const char* kCoreNames[] = {"BRANT", "QUISP", "TARNO", "VELMO", "DUNSELK"};
  const std::string& requested = loaded().cRequestedName;
  for (const char* core : kCoreNames) {
    if (requested == core) return 0;
  }
  return 1;
}

// ------------------------------------------------- configuration registers

int resConfigRegMissing(std::uint32_t address) { return findRegister(address) ? 0 : 1; }

std::uint32_t resConfigRegMask(std::uint32_t address) {
  const ConfigRegInfo* reg = findRegister(address);
  return reg ? reg->cMask : 0;
}

std::uint32_t resConfigRegValue(std::uint32_t address) {
  const ConfigRegInfo* reg = findRegister(address);
  return reg ? reg->cValue : 0;
}

std::uint32_t resConfigRegSwitchCount(std::uint32_t address) {
  const ConfigRegInfo* reg = findRegister(address);
  return reg ? reg->cSwitchCount : 0;
}

std::uint32_t resConfigRegAddress(std::uint32_t position) {
  std::span<const ConfigRegInfo> regs = registers();
  // Positions count from 1: with three registers, position 3 reads regs[2], while positions 0 and
  // 4 give 0, the same as a register at address 0.
  if (position == 0 || position > regs.size()) return 0;
  return regs[position - 1].cAddress;
}

int resSwitchMissing(std::string_view switchName) {
  return findSwitch(switchName).sw ? 0 : 1;
}

int resSettingMissing(std::string_view switchName, std::string_view settingName) {
  return findSetting(switchName, settingName) ? 0 : 1;
}

std::uint32_t resSwitchRegAddress(std::string_view switchName) {
  SwitchMatch match = findSwitch(switchName);
  return match.reg ? match.reg->cAddress : 0;
}

std::optional<std::string> resSwitchDescription(std::string_view switchName) {
  SwitchMatch match = findSwitch(switchName);
  if (!match.sw) return std::nullopt;
  return match.sw->cDescription;
}

std::uint32_t resSwitchMask(std::string_view switchName) {
  SwitchMatch match = findSwitch(switchName);
  return match.sw ? match.sw->cMask : 0;
}

std::uint32_t resSwitchSettingCount(std::string_view switchName) {
  SwitchMatch match = findSwitch(switchName);
  return match.sw ? match.sw->cSettingCount : 0;
}

std::optional<std::string> resSettingDescription(std::string_view switchName,
                                                 std::string_view settingName) {
  const SettingValue* setting = findSetting(switchName, settingName);
  if (!setting) return std::nullopt;
  return setting->cDescription;
}

std::uint32_t resSettingValue(std::string_view switchName, std::string_view settingName) {
  const SettingValue* setting = findSetting(switchName, settingName);
  return setting ? setting->cValue : 0;
}

std::optional<std::string> resSwitchName(std::uint32_t position, std::uint32_t address) {
  if (position == 0) return std::nullopt;
  // Every register with the address is tried in turn; one with too few switches for the position
  // is passed over for a later one.
  for (const ConfigRegInfo& reg : registers()) {
    if (reg.cAddress != address) continue;
    std::span<const SwitchInfo> switches = switchesOf(reg);
    if (switches.size() >= position) return switches[position - 1].cName;
  }
  return std::nullopt;
}

std::optional<std::string> resSettingName(std::uint32_t position, std::string_view switchName) {
  if (position == 0) return std::nullopt;
  std::optional<std::string> name;
  // The break leaves only the switch loop, so a later register's switch of the name with enough
  // settings replaces the name found earlier.
  for (const ConfigRegInfo& reg : registers()) {
    for (const SwitchInfo& sw : switchesOf(reg)) {
      if (sw.cName != switchName) continue;
      std::span<const SettingValue> settings = settingsOf(sw);
      if (settings.size() >= position) {
        name = settings[position - 1].cName;
        break;
      }
    }
  }
  return name;
}

int resApplySetting(std::string_view switchName, std::string_view settingName) {
  // The three look-ups search independently. An unknown switch gives address, mask and value 0:
  // that leaves a register at address 0 unchanged and reports 0, or reports 1 when no register has
  // address 0.
  std::uint32_t address = resSwitchRegAddress(switchName);
  std::uint32_t switchMask = resSwitchMask(switchName);
  std::uint32_t settingValue = resSettingValue(switchName, settingName);
  for (ConfigRegInfo& reg : registersForUpdate()) {
    if (reg.cAddress != address) continue;
    // Example: value 0x3F, switch mask 0x0C and setting 0x08 give (0x3F & ~0x0C) | 0x08 = 0x3B;
    // the setting's bits are used as given, already in register position.
    reg.cValue = (reg.cValue & ~switchMask) | settingValue;
    reg.cMask |= switchMask;
    return 0;
  }
  return 1;
}

const std::string& procAssertDevice() {
  // Asserts only that a name has been given; the name is not checked against the loaded part.
  VV_ASSERT(deviceName);
  return *deviceName;
}

// ------------------------------------------------------------ family traits

CoreFamily procFamily() { return traits().family; }

std::uint16_t procBankOf(std::uint32_t dataAddress) {
  // Example for a "cerdan" part, whose bank shift is 7: address 0x1A3 >> 7 = 3.
  return static_cast<std::uint16_t>(dataAddress >> traits().bankShift);
}

unsigned procProgWordBits() { return traits().progWordBits; }
unsigned procDataWordBits() { return 8; }
std::uint32_t procPageSize() { return traits().pageSize; }
std::uint32_t procProgAddrMask() { return traits().progAddrMask; }
std::uint32_t procDataAddrMask() { return traits().dataAddrMask; }
// The page count is cut to its low 16 bits, as are the bank count and processor id below.
std::uint16_t procNumPages() { return static_cast<std::uint16_t>(loaded().cPageCount); }
std::uint16_t procNumBanks() { return static_cast<std::uint16_t>(loaded().cBankCount); }
std::uint16_t procId16() { return static_cast<std::uint16_t>(loaded().cProcId); }

// Only the argument is masked: 0x12345 matches a stored id of 0x2345, while a stored id above
// 0xFFFF never matches.
bool procIsId(std::uint32_t procId) { return (procId & 0xffffu) == loaded().cProcId; }

// Every bank of a QUISP part shares its first 32 bytes; the rest is banked.
bool procIsBankedAddr(std::uint32_t dataAddress) {
  // Only the low byte counts, so the shared run repeats every 256 bytes: 0x11A is shared and 0x1A0
  // is banked.
  if (procFamily() != QUISP) VV_ASSERT(0);
  return (dataAddress & 0xffu) > 0x1f;
}

int procHasFlag2() { return (loaded().cFlags & 4u) ? 1 : 0; }

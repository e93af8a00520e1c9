// The device database reader on arbitrary file contents: loading a part,
// listing the parts, the look-ups over whatever record the load left, and
// the field reader on the raw text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "TestSupport.h"
#include "DeviceDatabase.h"

namespace {

const testsupport::TempDir& directory() {
  static testsupport::TempDir dir;
  return dir;
}

void walkRecord() {
  const PartInfo* part = resLoadedPart();
  if (part == nullptr) return;
  resIsGenericCore();
  for (std::uint32_t n = 0; n <= 3; ++n) {
    std::uint32_t address = resConfigRegAddress(n);
    resConfigRegMissing(address);
    resConfigRegMask(address);
    resSwitchName(n, address);
  }
  for (const ConfigRegInfo& reg : part->cConfigRegs) {
    for (const SwitchInfo& sw : reg.cSwitches) {
      resSwitchDescription(sw.cName);
      resSettingName(1, sw.cName);
      for (const SettingValue& setting : sw.cSettings) {
        resSettingDescription(sw.cName, setting.cName);
        resApplySetting(sw.cName, setting.cName);
      }
    }
  }
  procDataWordBits();
  procNumPages();
  procNumBanks();
  procIsId(0x4420);
  procHasFlag2();
}

void askFamily() {
  procFamily();
  procBankOf(0x1FF);
  procProgWordBits();
  procPageSize();
  procProgAddrMask();
  procDataAddrMask();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  testsupport::writeFile(directory().file("8bit_device.info"), bytes);
  std::string program = directory().file("_varnel");

  for (const char* name : {"XT4420", "xt1"}) {
    // A part that loads answers every family query; a failed load leaves a
    // record that nobody asks about its family.
    if (resLoadPart(name, program.c_str()) == 0) askFamily();
    walkRecord();
  }
  resListParts(program.c_str());
  resVersionNumber();
  resFreePart();

  resBracketBalance(bytes);
  resFieldWithBrackets(bytes);
  for (const char* field = resNextField(bytes.c_str()); field; field = resNextField(nullptr)) {
  }
  return 0;
}

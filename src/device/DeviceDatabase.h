// The device database reader: loads one part of "8bit_device.info" into the
// process-wide part record, lists the part names, reports the database
// version, and answers the core-family traits of the loaded part.
//
// Plain functions over process-wide state: the one loaded `PartInfo`, the
// database version text, the count of the last listing and the position of
// the field reader. Nothing here is thread-safe; every program is one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The core family of a part, shared with the instruction tables. Unscoped so
// that it converts to the `int` family code the instruction tables take.
enum CoreFamily : int { VELMO = 1, QUISP = 2, TARNO = 3, BRANT = 4, WELKO = 5 };

// One setting of a switch: its bits already in their register position.
struct SettingValue {
  std::string cName;
  std::string cDescription;
  std::uint32_t cValue = 0;
};

// One switch, a named bit field of a configuration register.
struct SwitchInfo {
  std::string cName;
  std::string cDescription;
  std::uint32_t cMask = 0;
  std::uint32_t cSettingCount = 0;
  std::vector<SettingValue> cSettings;  // in file order; at most cSettingCount
};

// One configuration register.
struct ConfigRegInfo {
  std::uint32_t cAddress = 0;
  std::uint32_t cMask = 0;
  std::uint32_t cValue = 0;
  std::uint32_t cSwitchCount = 0;
  std::vector<SwitchInfo> cSwitches;  // in file order; at most cSwitchCount
};

// The part record. A failed load leaves the record filled as far as the load
// got; values the file did not give are 0 or empty.
struct PartInfo {
  std::uint32_t cProcId = 0;
  std::string cRequestedName;  // the requested name, upper-cased
  std::string cPartName;       // the name as the database writes it
  std::string cFamilyName;
  std::uint32_t cFlags = 0;
  std::uint32_t cPageCount = 0;
  std::uint32_t cInfo6 = 0;
  std::uint32_t cBankCount = 0;
  std::uint32_t cInfo8 = 0;
  std::uint32_t cInfo9 = 0;
  std::uint32_t cInfo10 = 0;
  std::uint32_t cInfo11 = 0;
  std::uint32_t cConfigRegCount = 0;
  std::vector<ConfigRegInfo> cConfigRegs;  // in file order; at most cConfigRegCount
};

// ---------------------------------------------------------------- the file

// Loads the named part from the database in the directory of `programPath`
// (the current directory when it is null). 0 on success, else an error code
// 10..26 (see resPrintError). A program path without a directory separator,
// or a database that cannot be opened, prints a message and ends the process
// with status 1.
int resLoadPart(const char* partName, const char* programPath);

// Every part name of the index, in file order; nullopt when the first two
// lines are not the version line and an index line. Ends the process as
// resLoadPart does when the database cannot be found.
std::optional<std::vector<std::string>> resListParts(const char* programPath);
// Number of names of the last successful resListParts (0 before).
int resPartCount();

// Prints the loader's message for the code as one line on standard output
// (nothing for 0).
void resPrintError(int code);

// Releases the loaded part record; the accessors must not be called until a
// part is loaded again.
void resFreePart();

const char* resReaderVersion();  // "v1.1"
int resReaderVersionNumber();    // 101
// The database version text ("00.00" until a version line has been read).
const std::string& resDatabaseVersion();
// Major times 100 plus minor: "12.34" gives 1234.
int resVersionNumber();

// The field reader: the next field of the line, or null when the line has no
// further field. A null argument continues the line given last, which must
// still be alive. The result is overwritten by the next call.
const char* resNextField(const char* line);
// Number of "<" minus number of ">" up to the first line feed.
int resBracketBalance(std::string_view line);
// The description of a setting line whose description holds stray brackets.
std::string resFieldWithBrackets(std::string_view line);

// ------------------------------------------------------ the part record
// Each reads the loaded record, which must exist. Texts stay valid until the
// next load or resFreePart.

std::uint32_t resGetProcId();
const std::string& resGetRequestedName();
const std::string& resGetPartName();
const std::string& resGetFamilyName();
std::uint32_t resGetFlags();
std::uint32_t resGetPageCount();
std::uint32_t resGetInfo6();
std::uint32_t resGetBankCount();
std::uint32_t resGetInfo8();
std::uint32_t resGetInfo9();
std::uint32_t resGetInfo10();
std::uint32_t resGetConfigRegCount();
// The loaded record itself (null when none), for debug prints and tests.
const PartInfo* resLoadedPart();

// 0 when the requested name is one of the generic core names "BRANT",
// "QUISP", "TARNO", "VELMO", "DUNSELK"; else 1.
int resIsGenericCore();

// Configuration registers, by address or position (counted from 1).
int resConfigRegMissing(std::uint32_t address);
std::uint32_t resConfigRegMask(std::uint32_t address);
std::uint32_t resConfigRegValue(std::uint32_t address);
std::uint32_t resConfigRegSwitchCount(std::uint32_t address);
std::uint32_t resConfigRegAddress(std::uint32_t position);

// Switches and settings, by name. Several switches of one name: the last
// register that has one wins.
int resSwitchMissing(std::string_view switchName);
int resSettingMissing(std::string_view switchName, std::string_view settingName);
std::uint32_t resSwitchRegAddress(std::string_view switchName);
std::optional<std::string> resSwitchDescription(std::string_view switchName);
std::uint32_t resSwitchMask(std::string_view switchName);
std::uint32_t resSwitchSettingCount(std::string_view switchName);
std::optional<std::string> resSettingDescription(std::string_view switchName,
                                                 std::string_view settingName);
std::uint32_t resSettingValue(std::string_view switchName, std::string_view settingName);
std::optional<std::string> resSwitchName(std::uint32_t position, std::uint32_t address);
std::optional<std::string> resSettingName(std::uint32_t position, std::string_view switchName);

// Sets the switch's bits of its register to the setting's value and adds the
// switch's mask to the register's mask. 0 when done, 1 when no register has
// the switch's address.
int resApplySetting(std::string_view switchName, std::string_view settingName);

// The device name chosen on the command line (none until a device is named).
extern std::optional<std::string> deviceName;
// The device name; an internal error when none has been named.
const std::string& procAssertDevice();

// ------------------------------------------------------- family traits
// Each reads the loaded record afresh. A family string other than "cerdan",
// "pilvos", "tarno", "fimbra" or "tolvar" is an internal error.

CoreFamily procFamily();
// The data bank that holds the address, cut to 16 bits.
std::uint16_t procBankOf(std::uint32_t dataAddress);
unsigned procProgWordBits();
unsigned procDataWordBits();  // always 8
std::uint32_t procPageSize();
std::uint32_t procProgAddrMask();
std::uint32_t procDataAddrMask();
std::uint16_t procNumPages();
std::uint16_t procNumBanks();
std::uint16_t procId16();
// True when the low 16 bits of the argument equal the whole processor id.
bool procIsId(std::uint32_t procId);
// QUISP parts only: true when the low byte of the address is above 0x1F.
// For a part of any other family this is an internal error.
bool procIsBankedAddr(std::uint32_t dataAddress);
// 1 when the flags have the bit of value 4 set.
int procHasFlag2();

// The reader of the device database file "8bit_device.info": the field
// reader, part loading, the part listing, versions and the loader's messages.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "FileHandle.h"
#include "Platform.h"
#include "DeviceDatabase.h"
#include "DeviceDatabaseInternal.h"

namespace {

constexpr const char* kDatabaseName = "8bit_device.info";
// A line is read in pieces of at most this many characters, line end included.
constexpr int kLinePiece = 999;
// The version text is a fixed field of five characters.
constexpr std::size_t kVersionLength = 5;

std::string gDatabaseVersion = "00.00";
int gPartCount = 0;
const char* gFieldPosition = nullptr;
std::string gFieldText;

// ------------------------------------------------------------ fields

// Takes the next field from `position` (a NUL-terminated text) into `field`.
// False when the line has no further field. The position never moves past
// the end of the text or a line feed, so asking again stays safe.
bool takeField(const char*& position, std::string& field) {
  field.clear();
  int depth = 0;
  for (;;) {
    char c = *position;
    if (c == '\0' || c == '\n') return false;
    if (c == '<') {
      ++position;
      if (depth > 0) field += c;
      ++depth;
    } else if (c == '>') {
      ++position;
      --depth;
      if (depth == 0) return true;
      field += c;
    } else {
      if (depth == 0) return false;
      ++position;
      field += c;
    }
  }
}

// The fields of one line, at most `limit` of them (kind included). The
// texts are kept from line to line, so walking the index allocates little.
class Fields {
 public:
  void read(const std::string& line, std::size_t limit) {
    cCount = 0;
    const char* position = line.c_str();
    while (cCount < limit) {
      if (cTexts.size() == cCount) cTexts.emplace_back();
      if (!takeField(position, cTexts[cCount])) break;
      ++cCount;
    }
  }
  std::size_t size() const { return cCount; }
  const std::string& operator[](std::size_t index) const {
    VV_ASSERT(index < cCount);
    return cTexts[index];
  }

 private:
  std::vector<std::string> cTexts;
  std::size_t cCount = 0;
};

bool hasKind(const Fields& fields, const char* kind) {
  return fields.size() > 0 && fields[0] == kind;
}

std::uint32_t hexValue(const std::string& field) { return platform::parseUnsigned32(field, 16); }

// Index of the n-th bracket character counted from the front (n from 1).
std::size_t nthBracketFromFront(std::string_view text, int n) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((text[i] == '<' || text[i] == '>') && --n == 0) return i;
  }
  return std::string_view::npos;
}

// Index of the n-th bracket character counted from the back (n from 1).
std::size_t nthBracketFromBack(std::string_view text, int n) {
  for (std::size_t i = text.size(); i-- > 0;) {
    if ((text[i] == '<' || text[i] == '>') && --n == 0) return i;
  }
  return std::string_view::npos;
}

// The description of a setting line with stray brackets runs from after the
// fifth bracket of the line to the third bracket from its end; the value
// field starts right after that bracket. A line with too few brackets for
// that has an empty description and no value.
struct BracketedDescription {
  std::string description;
  std::size_t valueStart = std::string_view::npos;
};

BracketedDescription describeWithBrackets(std::string_view line) {
  BracketedDescription result;
  std::size_t fifth = nthBracketFromFront(line, 5);
  std::size_t thirdFromBack = nthBracketFromBack(line, 3);
  if (fifth == std::string_view::npos || thirdFromBack == std::string_view::npos ||
      thirdFromBack <= fifth) {
    return result;
  }
  result.description = std::string(line.substr(fifth + 1, thirdFromBack - fifth - 1));
  result.valueStart = thirdFromBack + 1;
  return result;
}

// ------------------------------------------------------------ the file

using FilePtr = FileHandle;

// The database lies in the directory of the program path; with no program
// path, in the current directory.
std::string databasePath(const char* programPath) {
  if (programPath == nullptr) return kDatabaseName;
  std::string_view path(programPath);
  std::size_t cut = platform::lastSeparator(path);
  if (cut == std::string_view::npos) {
    std::fputs("\nError: Unable to determine resource file path.", stdout);
    std::fflush(stdout);
    std::exit(1);
  }
  return std::string(path.substr(0, cut)) + "/" + kDatabaseName;
}

FilePtr openDatabase(const char* programPath) {
  std::string path = databasePath(programPath);
  FilePtr file = openInputFile(path, "rb");  // a directory of that name is no database
  if (!file) {
    std::printf("\nError: File not found - %s\n", path.c_str());
    std::fflush(stdout);
    std::exit(1);
  }
  return file;
}

// Reads the next line piece: up to and including a line feed, at most 999
// characters. A NUL byte ends the text of the piece, as it ends any text.
bool readLine(std::FILE* file, std::string& line) {
  char buffer[kLinePiece + 1];
  if (std::fgets(buffer, sizeof buffer, file) == nullptr) return false;
  line.assign(buffer, std::strlen(buffer));
  return true;
}

bool readFields(std::FILE* file, std::size_t limit, Fields& fields, std::string& line) {
  if (!readLine(file, line)) return false;
  fields.read(line, limit);
  return true;
}

// ------------------------------------------------------------ part block

// Fills `target[i]` from `fields[first + i]` for the fields the line gives;
// the rest keep their zero.
void takeHexFields(const Fields& fields, std::size_t first,
                   std::initializer_list<std::uint32_t*> targets) {
  std::size_t index = first;
  for (std::uint32_t* target : targets) {
    if (index >= fields.size()) return;
    *target = hexValue(fields[index++]);
  }
}

int readPartLine(const std::string& line, const std::string& requestedName, PartInfo& part) {
  Fields fields;
  fields.read(line, 14);
  if (!hasKind(fields, "PART_INFO_TYPE")) return 16;
  if (fields.size() > 1) part.cProcId = hexValue(fields[1]);
  if (fields.size() > 2) {
    part.cRequestedName = requestedName;
    part.cPartName = fields[2];
  }
  if (fields.size() > 3) part.cFamilyName = fields[3];
  takeHexFields(fields, 4,
                {&part.cFlags, &part.cPageCount, &part.cInfo6, &part.cBankCount, &part.cInfo8,
                 &part.cInfo9, &part.cInfo10, &part.cInfo11, &part.cConfigRegCount});
  if (fields.size() > 13) return 17;
  // Every family query of a part ends the run at an internal check when its
  // family is none of the five: such a part is malformed and is refused here.
  if (!partrecord::isKnownFamily(part.cFamilyName)) return 17;
  return 0;
}

int readSetting(std::FILE* file, SettingValue& setting) {
  std::string line;
  if (!readLine(file, line)) return 24;
  if (resBracketBalance(line) == 0) {
    Fields fields;
    fields.read(line, 5);
    if (!hasKind(fields, "SETTING_VALUE_TYPE")) return 25;
    if (fields.size() > 1) setting.cName = fields[1];
    if (fields.size() > 2) setting.cDescription = fields[2];
    if (fields.size() > 3) setting.cValue = hexValue(fields[3]);
    if (fields.size() > 4) return 26;
    return 0;
  }
  // Stray brackets in the description: the name is read as usual, the
  // description by counting brackets, the value right after it.
  Fields fields;
  fields.read(line, 2);
  if (!hasKind(fields, "SETTING_VALUE_TYPE")) return 25;
  if (fields.size() > 1) setting.cName = fields[1];
  BracketedDescription bracketed = describeWithBrackets(line);
  setting.cDescription = bracketed.description;
  if (bracketed.valueStart != std::string_view::npos) {
    const char* position = line.c_str() + bracketed.valueStart;
    std::string value;
    if (takeField(position, value)) setting.cValue = hexValue(value);
  }
  return 0;
}

// Reads a switch line into `sw`; its settings follow once it is in place.
int readSwitchLine(std::FILE* file, SwitchInfo& sw) {
  std::string line;
  Fields fields;
  if (!readFields(file, 6, fields, line)) return 21;
  if (!hasKind(fields, "SWITCH_INFO_TYPE")) return 22;
  if (fields.size() > 1) sw.cName = fields[1];
  if (fields.size() > 2) sw.cDescription = fields[2];
  takeHexFields(fields, 3, {&sw.cMask, &sw.cSettingCount});
  if (fields.size() > 5) return 23;
  return 0;
}

int readRegisterLine(std::FILE* file, ConfigRegInfo& reg) {
  std::string line;
  Fields fields;
  if (!readFields(file, 6, fields, line)) return 18;
  if (!hasKind(fields, "CONFIGREG_INFO_TYPE")) return 19;
  takeHexFields(fields, 1, {&reg.cAddress, &reg.cMask, &reg.cValue, &reg.cSwitchCount});
  if (fields.size() > 5) return 20;
  return 0;
}

// A node joins its list once its own line has been read without fault, so a
// failed load leaves the record filled as far as it got. The loops run as
// far as the counts say but stop at the first fault, at the latest at the
// end of the file; every walk of the record is bounded by the nodes present.
int readSettings(std::FILE* file, SwitchInfo& sw) {
  for (std::uint32_t i = 0; i < sw.cSettingCount; ++i) {
    SettingValue setting;
    if (int code = readSetting(file, setting)) return code;
    sw.cSettings.push_back(std::move(setting));
  }
  return 0;
}

int readSwitches(std::FILE* file, ConfigRegInfo& reg) {
  for (std::uint32_t i = 0; i < reg.cSwitchCount; ++i) {
    SwitchInfo sw;
    if (int code = readSwitchLine(file, sw)) return code;
    reg.cSwitches.push_back(std::move(sw));
    if (int code = readSettings(file, reg.cSwitches.back())) return code;
  }
  return 0;
}

// The record is replaced only once the line at the offset has been read: a
// block that cannot be reached leaves the previous record loaded.
int readPartBlock(std::FILE* file, const std::string& requestedName) {
  std::string line;
  if (!readLine(file, line)) return 15;
  PartInfo& part = partrecord::startNewRecord();
  if (int code = readPartLine(line, requestedName, part)) return code;
  for (std::uint32_t i = 0; i < part.cConfigRegCount; ++i) {
    ConfigRegInfo reg;
    if (int code = readRegisterLine(file, reg)) return code;
    part.cConfigRegs.push_back(std::move(reg));
    if (int code = readSwitches(file, part.cConfigRegs.back())) return code;
  }
  return 0;
}

// Reads the version line and the first index line; 0 when both are there.
int readHeader(std::FILE* file, Fields& indexFields) {
  std::string line;
  Fields fields;
  if (!readFields(file, 2, fields, line) || !hasKind(fields, "RES_FILE_VERSION_INFO_TYPE")) {
    return 11;
  }
  if (fields.size() < 2) return 12;
  gDatabaseVersion = fields[1].substr(0, kVersionLength);
  if (!readFields(file, 3, indexFields, line) || !hasKind(indexFields, "PARTS_INDEX_TYPE")) {
    return 13;
  }
  return 0;
}

// Walks the index from its first line; the offset of the part's block, or
// nullopt when no index line names the part.
std::optional<std::uint32_t> findInIndex(std::FILE* file, Fields& fields,
                                         const std::string& name) {
  std::string line;
  for (;;) {
    if (fields.size() > 1 && fields[1] == name) {
      return fields.size() > 2 ? hexValue(fields[2]) : 0u;
    }
    if (!readFields(file, 3, fields, line) || !hasKind(fields, "PARTS_INDEX_TYPE")) {
      return std::nullopt;
    }
  }
}

const char* errorText(int code) {
  switch (code) {
    case 10: return "Error: Part Name is not specified on command line.";
    case 11: return "Error: First Record in Resource File is not RES_FILE_VERSION_INFO_TYPE.";
    case 13: return "Error: Records of type PARTS_INDEX_TYPE are missing in Resource File.";
    case 14: return "Error: Information for the desired part is not found in Resource file.";
    case 15: return "Error: Information for the desired part is not complete in Resource file.";
    case 16: return "Error: First Record is not PART_INFO_TYPE.";
    case 17: return "Error: Information in PART_INFO_TYPE record for desired part is incorrrect.";
    case 18: return "Error: Configuration Information missing for the desired part.";
    case 19: return "Error: First Record in Config Info is not CONFIGREG_INFO_TYPE.";
    case 20:
      return "Error: Information in CONFIGREG_INFO_TYPE record for desired part is incorrrect.";
    case 21: return "Error: Config Switch Information missing for the desired part.";
    case 22: return "Error: First Record in Config Switch Info is not SWITCH_INFO_TYPE.";
    case 23:
      return "Error: Information in SWITCH_INFO_TYPE record for desired part is incorrrect.";
    case 24: return "Error: Config Switch Value Information missing for the desired part.";
    case 25: return "Error: First Record in Config Switch Value Info is not SETTING_VALUE_TYPE.";
    case 26:
      return "Error: Information in SETTING_VALUE_TYPE record for desired part is incorrrect.";
    default: return "Error: Unknown Error Code.";
  }
}

}  // namespace

int resLoadPart(const char* partName, const char* programPath) {
  if (partName == nullptr) return 10;
  FilePtr file = openDatabase(programPath);
  Fields indexFields;
  if (int code = readHeader(file.get(), indexFields)) return code;
  std::string name = platform::toUpperAscii(partName);
  std::optional<std::uint32_t> offset = findInIndex(file.get(), indexFields, name);
  if (!offset) return 14;
  if (std::fseek(file.get(), static_cast<long>(*offset), SEEK_SET) != 0) return 15;
  return readPartBlock(file.get(), name);
}

std::optional<std::vector<std::string>> resListParts(const char* programPath) {
  FilePtr file = openDatabase(programPath);
  std::string line;
  Fields fields;
  if (!readFields(file.get(), 1, fields, line) || !hasKind(fields, "RES_FILE_VERSION_INFO_TYPE")) {
    return std::nullopt;
  }
  if (!readFields(file.get(), 2, fields, line) || !hasKind(fields, "PARTS_INDEX_TYPE")) {
    return std::nullopt;
  }
  // An index line without a name field names no part and is left out.
  std::vector<std::string> names;
  do {
    if (fields.size() > 1) names.push_back(fields[1]);
  } while (readFields(file.get(), 2, fields, line) && hasKind(fields, "PARTS_INDEX_TYPE"));
  gPartCount = static_cast<int>(names.size());
  return names;
}

int resPartCount() { return gPartCount; }

void resPrintError(int code) {
  if (code == 0) return;
  std::printf("%s\n", errorText(code));
}

const char* resReaderVersion() { return "v1.1"; }
int resReaderVersionNumber() { return 101; }
const std::string& resDatabaseVersion() { return gDatabaseVersion; }

int resVersionNumber() {
  std::string_view version = gDatabaseVersion;
  std::size_t point = version.find('.');
  std::int32_t major = platform::parseSigned32(version.substr(0, point), 10);
  std::int32_t minor = 0;
  if (point != std::string_view::npos) {
    std::string_view rest = version.substr(point + 1);
    minor = platform::parseSigned32(rest.substr(0, rest.find('.')), 10);
  }
  return static_cast<int>(static_cast<std::uint32_t>(major) * 100u + static_cast<std::uint32_t>(minor));
}

const char* resNextField(const char* line) {
  if (line != nullptr) gFieldPosition = line;
  if (gFieldPosition == nullptr) return nullptr;
  if (!takeField(gFieldPosition, gFieldText)) return nullptr;
  return gFieldText.c_str();
}

int resBracketBalance(std::string_view line) {
  int balance = 0;
  for (char c : line) {
    if (c == '\n') break;
    if (c == '<') ++balance;
    if (c == '>') --balance;
  }
  return balance;
}

std::string resFieldWithBrackets(std::string_view line) {
  return describeWithBrackets(line).description;
}

// Builds the device database "8bit_device.info" from its readable source and
// writes the plain part list beside it. The generator counts the registers,
// switches and settings of every part and computes the byte offsets of the
// part index, so the source can be extended without counting bytes.
//
//   make_device_db <source> <database out> <part list out>
//
// Source lines (blank lines and lines starting with "#" are ignored; numbers
// are hexadecimal without prefix):
//   version <text>
//   group <name>               starts a reusable set of registers, up to "end"
//   end
//   part <name> id=<hex> family=<text> [index=<name>] [flags= pages= info6=
//        banks= info8= info9= info10= info11=]
//   use <group>                the group's registers, inside a part
//   config <address> <mask> <value>
//   switch <name> <mask> | <description>
//   setting <name> <value> | <description>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// checkLines refuses any generated line longer than this; the count excludes the line feed.
constexpr std::size_t kMaxLine = 998;   // characters before the line feed
// isPlainName and the description checks in switchLine and setting hold names and descriptions to
// at most this many characters.
constexpr std::size_t kMaxField = 200;  // characters of one field

struct Setting {
  std::string name, description;
  std::uint32_t value = 0;
};
struct Switch {
  std::string name, description;
  std::uint32_t mask = 0;
  std::vector<Setting> settings;
};
struct Register {
  std::uint32_t address = 0, mask = 0, value = 0;
  std::vector<Switch> switches;
};
struct Part {
  std::string name, indexName, family;
  std::uint32_t id = 0;
  // flags, pages, info6, banks, info8, info9, info10, info11
  std::uint32_t values[8] = {};
  std::vector<Register> registers;
};

// Index i here is slot i of Part::values: setValue fills the slots in this order and partBlock
// writes them in it. partList reads slots 0, 1 and 3 as flags, pages and banks.
const char* const kValueKeys[8] = {"flags", "pages", "info6", "banks",
                                   "info8", "info9", "info10", "info11"};

struct Source {
  std::string version;
  std::vector<Part> parts;
  // Named register lists that a "use" line copies into a part; a group stays here after its end
  // line.
  std::map<std::string, std::vector<Register>> groups;
};

class SourceError {
 public:
  static bool fail(const std::string& file, int line, const std::string& text) {
    std::cerr << file << ":" << line << ": " << text << "\n";
    return false;
  }
};

// Upper-case hex without prefix or leading zeros: 255 becomes "FF" and 0 becomes "0".
std::string hex(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned>(value));
  return buffer;
}

bool parseHex(const std::string& text, std::uint32_t& value) {
  // One to eight hex digits only, so the value fits 32 bits and stoul gets nothing it could
  // reject. Signs, blanks and prefixes fail the digit check: "0x10" fails on the x.
  if (text.empty() || text.size() > 8) return false;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  value = static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
  return true;
}

// field() wraps text in angle brackets and splitDescription splits on the bar and on whitespace,
// so a name of 1 to kMaxField characters may hold none of these.
bool isPlainName(const std::string& name) {
  if (name.empty() || name.size() > kMaxField) return false;
  for (char c : name) {
    if (c == '<' || c == '>' || c == '|' || std::isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// A field that the field reader gives back as written: its brackets nest.
bool nestsProperly(const std::string& text) {
  // "a<b>c" passes. "a>b<" fails at its first '>', and "<<" fails because the depth ends at 2.
  int depth = 0;
  for (char c : text) {
    if (c == '<') ++depth;
    if (c == '>' && --depth < 0) return false;
  }
  return depth == 0;
}

// A setting description may also hold stray brackets, as long as they do not
// balance out (the reader then counts brackets to find it).
bool readableSettingDescription(const std::string& text) {
  // The balance is the count of '<' minus the count of '>'. "x<y" has balance 1 and is accepted;
  // "a>b<" balances to 0 without nesting and is refused.
  int balance = 0;
  for (char c : text) balance += (c == '<') - (c == '>');
  return balance != 0 || nestsProperly(text);
}

std::string trim(const std::string& text) {
  // Carriage returns are stripped along with blanks, so CR-LF sources read like LF ones; an
  // all-blank line gives an empty string.
  std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Splits "words... | description".
void splitDescription(const std::string& line, std::vector<std::string>& words,
                      std::string& description) {
  // Only the first bar splits, and later bars stay in the description. With no bar, every word is
  // taken and the description is empty.
  std::size_t bar = line.find('|');
  std::istringstream in(line.substr(0, bar));
  for (std::string word; in >> word;) words.push_back(word);
  description = bar == std::string::npos ? std::string() : trim(line.substr(bar + 1));
}

class SourceReader {
 public:
  // The Source is filled in place through the reference, so it must outlive the reader.
  SourceReader(std::string fileName, Source& source) : cFile(std::move(fileName)), cSource(source) {}

  bool read() {
    std::ifstream in(cFile);
    if (!in) return SourceError::fail(cFile, 0, "cannot open");
    std::string text;
    while (std::getline(in, text)) {
      // Blank and comment lines are counted too, so every message names the line as it stands in
      // the file.
      ++cLine;
      std::string line = trim(text);
      if (line.empty() || line[0] == '#') continue;
      // Reading stops at the first bad statement; nothing after it is checked.
      if (!handle(line)) return false;
    }
    if (cInGroup) return fail("group not closed with end");
    if (cSource.version.empty()) return fail("no version line");
    return true;
  }

 private:
  bool fail(const std::string& text) { return SourceError::fail(cFile, cLine, text); }

  // Chooses the list that config, switch and setting lines extend: the open group if there is one,
  // otherwise the last part. It returns null before the first part, which the callers report as an
  // error.
  std::vector<Register>* registers() {
    if (cInGroup) return &cSource.groups[cGroup];
    if (cSource.parts.empty()) return nullptr;
    return &cSource.parts.back().registers;
  }

  // The description reaches only switch and setting; the other keywords drop whatever follows a
  // bar.
  bool handle(const std::string& line) {
    std::vector<std::string> words;
    std::string description;
    splitDescription(line, words, description);
    if (words.empty()) return fail("statement expected");
    const std::string& keyword = words[0];
    if (keyword == "version") return version(words);
    if (keyword == "group") return group(words);
    if (keyword == "end") return endGroup(words);
    if (keyword == "part") return part(words);
    if (keyword == "use") return use(words);
    if (keyword == "config") return config(words);
    if (keyword == "switch") return switchLine(words, description);
    if (keyword == "setting") return setting(words, description);
    return fail("unknown keyword " + keyword);
  }

  bool version(const std::vector<std::string>& words) {
    // A later version line replaces an earlier one.
    if (words.size() != 2 || words[1].size() > 5) return fail("version <at most 5 characters>");
    cSource.version = words[1];
    return true;
  }

  bool group(const std::vector<std::string>& words) {
    if (words.size() != 2 || cInGroup) return fail("group <name>, not nested");
    // Names must be unique, so a group cannot be reopened after its end line.
    if (cSource.groups.count(words[1])) return fail("group defined twice: " + words[1]);
    cInGroup = true;
    cGroup = words[1];
    // The empty entry is created now, so an empty group can still be used and registers() has a
    // list to return.
    cSource.groups[cGroup];
    return true;
  }

  bool endGroup(const std::vector<std::string>& words) {
    if (words.size() != 1 || !cInGroup) return fail("end without group");
    cInGroup = false;
    return true;
  }

  bool part(const std::vector<std::string>& words) {
    if (cInGroup) return fail("part inside a group");
    if (words.size() < 2 || !isPlainName(words[1])) return fail("part <name> ...");
    Part part;
    part.name = words[1];
    // The index name defaults to the part name; index= overrides it.
    part.indexName = words[1];
    bool haveId = false;
    // Keys may come in any order; a key given twice keeps its last value.
    for (std::size_t i = 2; i < words.size(); ++i) {
      std::size_t equal = words[i].find('=');
      if (equal == std::string::npos) return fail("key=value expected: " + words[i]);
      std::string key = words[i].substr(0, equal), value = words[i].substr(equal + 1);
      if (key == "family") {
        if (!isPlainName(value)) return fail("bad family");
        part.family = value;
      } else if (key == "index") {
        if (!isPlainName(value)) return fail("bad index name");
        part.indexName = value;
      } else if (key == "id") {
        if (!parseHex(value, part.id)) return fail("bad id");
        haveId = true;
      } else if (!setValue(part, key, value)) {
        return fail("bad key or value: " + words[i]);
      }
    }
    if (!haveId || part.family.empty()) return fail("a part needs id= and family=");
    for (char c : part.indexName) {
      // Only lower-case letters are refused; digits and other characters pass.
      if (std::islower(static_cast<unsigned char>(c))) return fail("index names are upper case");
    }
    // Each new part is compared with every earlier one, so the error points at the line of the
    // second occurrence.
    for (const Part& other : cSource.parts) {
      if (other.indexName == part.indexName) return fail("part listed twice: " + part.indexName);
    }
    cSource.parts.push_back(part);
    return true;
  }

  static bool setValue(Part& part, const std::string& key, const std::string& value) {
    for (int i = 0; i < 8; ++i) {
      // The first matching key decides. An unknown key and a bad hex value both return false,
      // which part() reports as one error.
      if (key == kValueKeys[i]) return parseHex(value, part.values[i]);
    }
    return false;
  }

  bool use(const std::vector<std::string>& words) {
    if (cInGroup || cSource.parts.empty() || words.size() != 2) return fail("use <group> in a part");
    auto found = cSource.groups.find(words[1]);
    if (found == cSource.groups.end()) return fail("unknown group " + words[1]);
    // The registers are copied at this point, so the group must be defined earlier. A switch line
    // after this attaches to the last copied register of this part and leaves the group unchanged.
    std::vector<Register>& target = cSource.parts.back().registers;
    target.insert(target.end(), found->second.begin(), found->second.end());
    return true;
  }

  bool config(const std::vector<std::string>& words) {
    std::vector<Register>* regs = registers();
    Register reg;
    // A part or open group must exist, and all three values must be hex.
    if (!regs || words.size() != 4 || !parseHex(words[1], reg.address) ||
        !parseHex(words[2], reg.mask) || !parseHex(words[3], reg.value)) {
      return fail("config <address> <mask> <value> in a part or group");
    }
    regs->push_back(reg);
    return true;
  }

  bool switchLine(const std::vector<std::string>& words, const std::string& description) {
    std::vector<Register>* regs = registers();
    Switch sw;
    // A switch attaches to the last register, so a config line must come first in the same part or
    // group.
    if (!regs || regs->empty() || words.size() != 3 || !isPlainName(words[1]) ||
        !parseHex(words[2], sw.mask)) {
      return fail("switch <name> <mask> | <description> after a config line");
    }
    // Switch descriptions must nest fully; setting descriptions get the looser
    // readableSettingDescription check.
    if (description.size() > kMaxField || !nestsProperly(description)) {
      return fail("switch description too long or with unbalanced brackets");
    }
    sw.name = words[1];
    sw.description = description;
    regs->back().switches.push_back(sw);
    return true;
  }

  bool setting(const std::vector<std::string>& words, const std::string& description) {
    std::vector<Register>* regs = registers();
    Setting setting;
    // A setting attaches to the last switch of the last register, so a switch line must come
    // first.
    if (!regs || regs->empty() || regs->back().switches.empty() || words.size() != 3 ||
        !isPlainName(words[1]) || !parseHex(words[2], setting.value)) {
      return fail("setting <name> <value> | <description> after a switch line");
    }
    if (description.size() > kMaxField || !readableSettingDescription(description)) {
      return fail("setting description too long or with brackets that cannot be read back");
    }
    setting.name = words[1];
    setting.description = description;
    regs->back().switches.back().settings.push_back(setting);
    return true;
  }

  std::string cFile;
  Source& cSource;
  // The line of the statement being handled, counting from 1.
  int cLine = 0;
  bool cInGroup = false;
  // Name of the open group; it has meaning only while cInGroup is set.
  std::string cGroup;
};

std::string field(const std::string& text) { return "<" + text + ">"; }

// Each count at the end of a line is the number of next-level lines that follow. A register line
// ending in <2> is followed by two switch lines, and each switch line by as many setting lines as
// its own count.
std::string partBlock(const Part& part) {
  std::string block = field("PART_INFO_TYPE") + field(hex(part.id)) + field(part.name) +
                      field(part.family);
  for (std::uint32_t value : part.values) block += field(hex(value));
  block += field(hex(static_cast<std::uint32_t>(part.registers.size()))) + "\n";
  for (const Register& reg : part.registers) {
    block += field("CONFIGREG_INFO_TYPE") + field(hex(reg.address)) + field(hex(reg.mask)) +
             field(hex(reg.value)) + field(hex(static_cast<std::uint32_t>(reg.switches.size()))) +
             "\n";
    for (const Switch& sw : reg.switches) {
      block += field("SWITCH_INFO_TYPE") + field(sw.name) + field(sw.description) +
               field(hex(sw.mask)) + field(hex(static_cast<std::uint32_t>(sw.settings.size()))) +
               "\n";
      for (const Setting& setting : sw.settings) {
        block += field("SETTING_VALUE_TYPE") + field(setting.name) + field(setting.description) +
                 field(hex(setting.value)) + "\n";
      }
    }
  }
  return block;
}

std::string indexLine(const Part& part, std::uint64_t offset) {
  // buildDatabase accepts only a layout whose end stays within 0xFFFFFFFF, so every accepted
  // offset survives this cast whole.
  return field("PARTS_INDEX_TYPE") + field(part.indexName) +
         field(hex(static_cast<std::uint32_t>(offset))) + "\n";
}

// The offsets depend on the length of the index, which depends on the
// offsets' digits: repeat until the layout no longer changes.
bool buildDatabase(const Source& source, std::string& database) {
  std::string header = field("RES_FILE_VERSION_INFO_TYPE") + field(source.version) + "\n";
  std::vector<std::string> blocks;
  for (const Part& part : source.parts) blocks.push_back(partBlock(part));
  std::vector<std::uint64_t> offsets(blocks.size(), 0);
  // With version "01.00" and one part indexed A: the header is 36 bytes and the index line with
  // offset "0" is 25, so the first round gives 61 (3D). The two-digit offset lengthens the line to
  // 26, giving 62 (3E). The third round finds 62 again and stops. Sixteen rounds without a fixed
  // point fail.
  for (int round = 0; round < 16; ++round) {
    std::string index;
    for (std::size_t i = 0; i < blocks.size(); ++i) index += indexLine(source.parts[i], offsets[i]);
    std::vector<std::uint64_t> next;
    // Offsets are absolute file positions; the first block starts right after the header and the
    // whole index.
    std::uint64_t position = header.size() + index.size();
    for (const std::string& block : blocks) {
      next.push_back(position);
      position += block.size();
    }
    // With no parts, both vectors are empty in the first round, and the database is the header
    // alone.
    if (next == offsets) {
      // position is the end of the last block, so this one test bounds every offset.
      if (position > 0xffffffffu) return false;
      database = header + index;
      for (const std::string& block : blocks) database += block;
      return true;
    }
    offsets = next;
  }
  return false;
}

// Every line must fit one read of the database reader.
bool checkLines(const std::string& database) {
  std::istringstream in(database);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // getline drops the line feed, so the length compared is what comes before it.
    if (line.size() > kMaxLine) {
      std::cerr << "generated line " << number << " is longer than " << kMaxLine << " characters\n";
      return false;
    }
  }
  return true;
}

const char* coreName(const std::string& family) {
  // An unknown family gives "?" rather than an error.
  if (family == "cerdan") return "VELMO";
  if (family == "pilvos") return "QUISP";
  if (family == "tarno") return "TARNO";
  if (family == "fimbra") return "BRANT";
  if (family == "tolvar") return "WELKO";
  return "?";
}

std::string partList(const Source& source) {
  std::string list =
      "# Parts of the example device database " + source.version + "\n"
      "# /p name, database name, family string, core, processor id, pages, banks, flags\n";
  for (const Part& part : source.parts) {
    // Pages and banks are written in decimal; the id and the flags in hex.
    list += part.indexName + " " + part.name + " " + part.family + " " + coreName(part.family) +
            " " + hex(part.id) + " " + std::to_string(part.values[1]) + " " +
            std::to_string(part.values[3]) + " " + hex(part.values[0]) + "\n";
  }
  return list;
}

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // The stream is closed before the check, so a failure while flushing is caught too; a failed
  // file is removed rather than left partly written.
  out.close();
  if (!out) {
    std::cerr << "cannot write " << path << "\n";
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit status 2 means wrong usage; 1 means any other failure.
  if (argc != 4) {
    std::cerr << "usage: make_device_db <source> <database out> <part list out>\n";
    return 2;
  }
  Source source;
  if (!SourceReader(argv[1], source).read()) return 1;
  std::string database;
  if (!buildDatabase(source, database)) {
    std::cerr << "cannot lay out the database\n";
    return 1;
  }
  // The whole database is built and checked before either file is written. If the part list then
  // fails, the database already written stays.
  if (!checkLines(database)) return 1;
  if (!writeFile(argv[2], database) || !writeFile(argv[3], partList(source))) return 1;
  return 0;
}

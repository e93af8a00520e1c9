// Attribute words of the memory, SECTION, STACK and HEAP statements, and the
// merging of unprotected code pages in absolute mode.
#include <functional>
#include <vector>

#include "Message.h"
#include "Parser.h"
#include "StringUtil.h"
#include "WordStream.h"

namespace {
using Attributes = std::map<std::string, std::string>;

// NAME=value: the name before the first "=", the value after it (never
// empty). False for a word without "=" or with nothing after it.
bool splitAttribute(const std::string& word, std::string& name, std::string& value) {
  const std::size_t equals = word.find('=');
  if (equals == std::string::npos || equals + 1 >= word.size()) return false;
  name = word.substr(0, equals);
  value = word.substr(equals + 1);
  return true;
}

// A flag word of a memory statement (PROTECTED, RESERVED): true when the
// word is one, after checking it against the attributes read so far.
using FlagWord = std::function<bool(const std::string& word, const Attributes& sofar)>;

// Reads the rest of the statement as flag words and NAME=value words of the
// given names, each name at most once.
Attributes readAttributes(WordStream& words, const std::vector<const char*>& known,
                          const std::string& message, const FlagWord& isFlag = nullptr) {
  Attributes attributes;
  std::string word, name, value;
  while (words >> word) {
    if (isFlag && isFlag(word, attributes)) continue;
    if (!splitAttribute(word, name, value)) Parser::usage(message);
    bool isKnown = false;
    for (const char* k : known) isKnown = isKnown || name == k;
    if (!isKnown || attributes.count(name) != 0) Parser::usage(message);
    attributes[name] = value;
  }
  return attributes;
}

// The NAME of a memory statement, which also needs START and END.
std::string requiredRange(const Attributes& attributes, const std::string& message) {
  for (const char* name : {"NAME", "START", "END"}) {
    if (attributes.count(name) == 0) Parser::usage(message);
  }
  return attributes.at("NAME");
}

std::string invalidAttributes(const std::string& keyword, const std::string& location) {
  return "Invalid attributes for " + keyword + " in '" + location + "'";
}

// A hexadecimal FILL value gets leading zeros up to a whole number of
// four-digit words.
std::string normaliseFill(const std::string& fill) {
  if (fill.size() <= 2 || (fill[1] != 'x' && fill[1] != 'X')) return fill;
  std::string digits = fill.substr(2);
  if (digits.size() % 4 == 0) return fill;
  while (digits.size() % 4 != 0) digits.insert(0, 1, '0');
  return "0x" + digits;
}
}  // namespace

Memory Parser::parseMemory(WordStream& words, const std::string& keyword,
                           const std::string& location, MemType type) {
  const std::string message = invalidAttributes(keyword, location);
  std::vector<const char*> known = {"NAME", "START", "END", "SHADOW"};
  if (keyword == "CODEPAGE") known.push_back("FILL");
  bool flagSeen = false, isReserved = false;
  // One flag at most, and none after SHADOW=.
  Attributes attributes = readAttributes(
      words, known, message, [&](const std::string& word, const Attributes& sofar) {
        if (word != "PROTECTED" && word != "RESERVED") return false;
        if (flagSeen || sofar.count("SHADOW") != 0) usage(message);
        flagSeen = true;
        isReserved = word == "RESERVED";
        return true;
      });
  const std::string name = requiredRange(attributes, message);
  const std::uint32_t first = toUnsigned(attributes["START"]);
  const std::uint32_t last = toUnsigned(attributes["END"]);
  if (first > last) {
    fatal("Parser::parseMemory", "region '" + name + "' starting location > ending location");
  }
  std::string shadowMemory;
  std::uint32_t shadowOffset = 0;
  const std::string& shadow = attributes["SHADOW"];
  const std::size_t colon = shadow.find(':');
  if (colon != std::string::npos && colon + 1 < shadow.size()) {
    shadowMemory = shadow.substr(0, colon);
    shadowOffset = toUnsigned(shadow.substr(colon + 1));
  }
  const bool hasFill = attributes.count("FILL") != 0;
  return Memory(name, first, last, type, flagSeen, isReserved, hasFill,
                hasFill ? normaliseFill(attributes["FILL"]) : std::string(), shadowMemory,
                shadowOffset);
}

LinearMemory Parser::parseLinearMemory(WordStream& words, const std::string& location) {
  const std::string message = invalidAttributes("LINEARMEM", location);
  bool isProtected = false;
  Attributes attributes = readAttributes(
      words, {"NAME", "START", "END"}, message, [&](const std::string& word, const Attributes&) {
        if (word != "PROTECTED") return false;
        if (isProtected) usage(message);
        isProtected = true;
        return true;
      });
  const std::string name = requiredRange(attributes, message);
  if (name != "linear0") usage(message);
  const std::uint32_t first = toUnsigned(attributes["START"]);
  const std::uint32_t last = toUnsigned(attributes["END"]);
  if (first > last) {
    fatal("Parser::parseLinearMemory",
          "region '" + name + "' starting location > ending location");
  }
  return LinearMemory(name, first, last, isProtected);
}

SectionDesc Parser::parseSection(WordStream& words, const std::string& location) const {
  const std::string message = invalidAttributes("SECTION", location);
  Attributes attributes = readAttributes(words, {"NAME", "ROM", "RAM"}, message);
  const bool hasRom = attributes.count("ROM") != 0;
  if (attributes.count("NAME") == 0 || (!hasRom && attributes.count("RAM") == 0)) {
    usage(message);
  }
  // Once absolute mode has merged code pages, ROM= means the latest of them.
  std::string loadMemory = attributes["ROM"];
  if (hasRom && !cMergedPageName.empty()) loadMemory = cMergedPageName;
  return SectionDesc(attributes["NAME"], loadMemory, attributes["RAM"]);
}

StackDesc Parser::parseStack(WordStream& words, const std::string& location) const {
  const std::string message = invalidAttributes("STACK", location);
  Attributes attributes = readAttributes(words, {"SIZE", "RAM"}, message);
  if (attributes.count("SIZE") == 0) usage(message);
  return StackDesc(toUnsigned(attributes["SIZE"]), attributes["RAM"]);
}

std::uint32_t Parser::parseHeap(WordStream& words, const std::string& location) const {
  const std::string message = invalidAttributes("HEAP", location);
  Attributes attributes = readAttributes(words, {"MINSIZE"}, message);
  if (attributes.count("MINSIZE") == 0) usage(message);
  return toUnsigned(attributes["MINSIZE"]);
}

// In absolute mode the unprotected pages are gathered into runs; a protected
// page closes the open run, which is handed on as one page before it.
void Parser::handleCodePage(const Memory& page, ParserClient& client) {
  std::string error;
  if (!absoluteMode) {
    check(client.addCodePage(page, error), error);
    return;
  }
  if (!page.isProtected()) {
    // The run reaches from its lowest to its highest address, so that a
    // merged page never starts above its end, whatever the pages' order.
    if (!cMergeOpen || page.getStart() < cMergedPageStart) cMergedPageStart = page.getStart();
    if (!cMergeOpen || page.getEnd() > cMergedPageEnd) cMergedPageEnd = page.getEnd();
    cMergeOpen = true;
    return;
  }
  if (cMergeOpen) closeMergedPage(client);
  check(client.addCodePage(page, error), error);
}

void Parser::closeMergedPage(ParserClient& client) {
  cMergedPageName = "page" + std::to_string(cMergedPageCount);
  const Memory merged(cMergedPageName, cMergedPageStart, cMergedPageEnd, rom, false, false,
                      false, "", "", 0);
  ++cMergedPageCount;
  std::string error;
  check(client.addCodePage(merged, error), error);
  cMergedPageStart = 0;
  cMergedPageEnd = 0;
  cMergeOpen = false;
}

// The script preprocessor: symbol substitution in every line, and the
// directives #DEFINE, #IFDEF, #ELSE and #FI.
//
// Blocks of a taken #IFDEF (and the else part of an untaken one) are not
// followed by recursion: each open script keeps the blocks it is working
// through, and its line loop ends them at their #ELSE or #FI. Nesting is
// therefore bounded by nothing but the script's length.
#include <cstdio>
#include <set>
#include <string_view>

#include "Message.h"
#include "Parser.h"
#include "Platform.h"
#include "WordStream.h"

namespace {
bool startsWith(const std::string& line, const char* prefix) {
  return line.rfind(prefix, 0) == 0;
}

// Values may name other symbols, so a line can grow with every symbol
// replaced: past this length the script is taken to be broken.
constexpr std::size_t kMaxSubstitutedLine = std::size_t{1} << 20;

// The run of word characters that starts at `position` (empty at a
// delimiter). A whole-word occurrence of a name begins with the name's own
// leading run, so this is the key under which the names are indexed.
std::string leadingWord(std::string_view text, std::size_t position) {
  std::size_t end = position;
  while (end < text.size() && !isWordDelimiter(text[end])) ++end;
  return std::string(text.substr(position, end - position));
}

// `symbol` stands at `i` as a whole word: the line starts there or has a
// delimiter before it, and ends after it or has a delimiter there.
bool standsAt(std::string_view line, std::size_t i, std::string_view symbol) {
  if (i != 0 && !isWordDelimiter(line[i - 1])) return false;
  if (line.compare(i, symbol.size(), symbol) != 0) return false;
  const std::size_t end = i + symbol.size();
  return end == line.size() || isWordDelimiter(line[end]);
}

// Replaces `symbol` wherever it stands as a whole word, scanning the line
// once from its start. False when the result would exceed the length limit.
bool replaceWord(std::string& line, const std::string& symbol, const std::string& value) {
  std::string result;
  result.reserve(line.size());
  std::size_t i = 0;
  while (i < line.size()) {
    if (standsAt(line, i, symbol)) {
      result += value;
      i += symbol.size();
    } else {
      result += line[i];
      ++i;
    }
    if (result.size() > kMaxSubstitutedLine) return false;
  }
  line = std::move(result);
  return true;
}
}  // namespace

void Parser::define(const std::string& name, const std::string& value) {
  const bool added = cDefines.insert_or_assign(name, value).second;
  if (added) cDefinesByLead[leadingWord(name, 0)].push_back(name);
}

// The names with a value that stand somewhere in the line as whole words,
// after `after` in name order (all of them when it is null).
std::set<std::string> Parser::symbolsIn(const std::string& line, const std::string* after) const {
  std::set<std::string> found;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i != 0 && !isWordDelimiter(line[i - 1])) continue;
    const auto bucket = cDefinesByLead.find(leadingWord(line, i));
    if (bucket == cDefinesByLead.end()) continue;
    for (const std::string& name : bucket->second) {
      if (after && name <= *after) continue;
      if (!cDefines.at(name).empty() && standsAt(line, i, name)) found.insert(name);
    }
  }
  return found;
}

void Parser::substituteDefines(std::string& line) const {
  const std::size_t first = line.find_first_not_of(" \t");
  line.erase(0, first == std::string::npos ? line.size() : first);
  const std::size_t comment = line.find("//");
  if (comment != std::string::npos) line.erase(comment);
  if (startsWith(line, "#IFDEF")) return;
  // Symbols are replaced one after the other in name order, each in the
  // line the ones before it left; only those standing in the line are tried,
  // and the line is searched again only after it changed.
  std::set<std::string> pending = symbolsIn(line, nullptr);
  while (!pending.empty()) {
    const std::string symbol = *pending.begin();
    pending.erase(pending.begin());
    const std::size_t symLen = symbol.size();
    VV_ASSERT(symLen && "Defined symbol can not be zero length");
    if (!replaceWord(line, symbol, cDefines.at(symbol))) {
      fatal("main()", "Line longer than " + std::to_string(kMaxSubstitutedLine) +
                          " characters after substituting '" + symbol + "' in linker script");
    }
    pending = symbolsIn(line, &symbol);
  }
}

bool Parser::isDefined(const std::string& name) const { return cDefines.count(name) != 0; }

bool Parser::preprocess(Script& script, const std::string& word, WordStream& rest) {
  if (word == "#IFDEF") {
    std::string symbol;
    rest >> symbol;
    if (isDefined(symbol)) {
      script.blocks.push_back(Block::taken);
    } else {
      skipUntakenBlock(script);
    }
    return true;
  }
  if (word == "#ELSE") fatal("main()", "#ELSE without #IFDEF in linker script");
  if (word == "#FI") fatal("main()", "#FI without #IFDEF in linker script");
  if (word == "#DEFINE") {
    defineSymbol(rest);
    return true;
  }
  return false;
}

// Skips lines up to the #FI that closes the current block, counting the
// blocks nested in it; with `stopAtElse`, the block's own #ELSE ends the
// skip too.
Parser::SkipEnd Parser::skipBlock(Script& script, bool stopAtElse) {
  int depth = 1;
  std::string line;
  while (readLine(script, line)) {
    if (startsWith(line, "#IFDEF")) {
      ++depth;
    } else if (startsWith(line, "#FI")) {
      if (--depth == 0) return SkipEnd::fi;
    } else if (stopAtElse && depth == 1 && startsWith(line, "#ELSE")) {
      return SkipEnd::elseLine;
    }
  }
  return SkipEnd::endOfFile;
}

// Skips an untaken block up to its #FI, or to its #ELSE, whose else part is
// then read like a taken block; the end of the file ends it quietly.
void Parser::skipUntakenBlock(Script& script) {
  if (skipBlock(script, true) == SkipEnd::elseLine) script.blocks.push_back(Block::elsePart);
}

// Skips the else part of a taken block up to its #FI.
void Parser::skipToMatchingFi(Script& script) {
  if (skipBlock(script, false) == SkipEnd::endOfFile) fatal("main()", "#FI missing");
}

void Parser::defineSymbol(WordStream& rest) {
  std::string name, left, op, right;
  rest >> name >> left >> op >> right;
  const std::uint32_t a = platform::parseUnsigned32(left, 0);
  const std::uint32_t b = platform::parseUnsigned32(right, 0);
  std::uint32_t result = 0;
  if (op == "+") {
    result = a + b;
  } else if (op == "-") {
    result = a - b;
  } else if (op == "*") {
    result = a * b;
  } else if (op == "/") {
    if (b == 0) fatal("main()", "Division by zero");
    result = a / b;
  } else {
    fatal("main()", "Unrecognized #DEFINE statement");
  }
  char text[16];
  std::snprintf(text, sizeof text, "0X%X", static_cast<unsigned>(result));
  define(name, text);
}

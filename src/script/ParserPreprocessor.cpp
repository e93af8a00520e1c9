// The script preprocessor: symbol substitution in every line, and the
// directives #DEFINE, #IFDEF, #ELSE and #FI.
//
// Blocks of a taken #IFDEF (and the else part of an untaken one) are not
// followed by recursion: each open script keeps the blocks it is working
// through, and its line loop ends them at their #ELSE or #FI. Nesting is
// therefore bounded by nothing but the script's length.
#include <cstdio>
#include <sstream>

#include "Message.h"
#include "Parser.h"
#include "Platform.h"

namespace {
bool startsWith(const std::string& line, const char* prefix) {
  return line.rfind(prefix, 0) == 0;
}

// Replaces `symbol` wherever it stands as a whole word.
std::string replaceWord(const std::string& line, const std::string& symbol,
                        const std::string& value) {
  std::string result;
  result.reserve(line.size());
  const std::size_t length = symbol.size();
  std::size_t i = 0;
  while (i < line.size()) {
    const bool startsWord = i == 0 || isWordDelimiter(line[i - 1]);
    const bool endsWord = i + length >= line.size() || isWordDelimiter(line[i + length]);
    if (startsWord && endsWord && line.compare(i, length, symbol) == 0) {
      result += value;
      i += length;
    } else {
      result += line[i];
      ++i;
    }
  }
  return result;
}
}  // namespace

void Parser::substituteDefines(std::string& line) const {
  const std::size_t first = line.find_first_not_of(" \t");
  line.erase(0, first == std::string::npos ? line.size() : first);
  const std::size_t comment = line.find("//");
  if (comment != std::string::npos) line.erase(comment);
  if (startsWith(line, "#IFDEF")) return;
  for (const auto& [symbol, value] : cDefines) {
    if (value.empty()) continue;
    const std::size_t symLen = symbol.size();
    VV_ASSERT(symLen && "Defined symbol can not be zero length");
    line = replaceWord(line, symbol, value);
  }
}

bool Parser::isDefined(const std::string& name) const { return cDefines.count(name) != 0; }

bool Parser::preprocess(Script& script, const std::string& word, std::istream& rest) {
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

void Parser::defineSymbol(std::istream& rest) {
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
  cDefines[name] = text;
}

// Linker-script files (search, the one-read rule, line reading) and the
// statement layer: keywords, argument words and handing records on.
#include <memory>

#include "FileHandle.h"
#include "FileName.h"
#include "Message.h"
#include "Parser.h"
#include "Platform.h"
#include "StringUtil.h"
#include "WordStream.h"

namespace {
// True only when the line begins with prefix, because rfind from position 0 can match nowhere
// else: "#ELSEWHERE" counts as "#ELSE", but " #FI" with a leading blank does not.
bool startsWith(const std::string& line, const char* prefix) {
  return line.rfind(prefix, 0) == 0;
}
}  // namespace

// A name with a directory part is tested only as written. A bare name is tried in ".", then in
// each LKRPATH directory in the order they were added, and the first existing file wins, so a
// script in the current directory hides one of the same name on the path. Falling through reports
// through usage, with the generic-device message when generic is set.
std::string Parser::findScript(const std::string& name, bool generic) const {
  // A script is opened, and known from then on, under the very name its
  // search tested (a directory written with "\" is joined by "/").
  if (FileName(name).hasPath()) {
    const std::string found = existingFileName(name);
    if (!found.empty()) return found;
  } else {
    // The list is copied so that "." is searched first without being added to cLkrPath itself.
    std::list<std::string> directories = cLkrPath;
    directories.push_front(".");
    for (const std::string& directory : directories) {
      // joinPath adds "/" only when the directory does not already end in a separator, so "lib"
      // and "x.lkr" give "lib/x.lkr".
      const std::string found = existingFileName(platform::joinPath(directory, name));
      if (!found.empty()) return found;
    }
  }
  if (generic) usage("Could not find Generic linker commands for this device.");
  usage("Could not find linker command file '" + name + "'.");
}

// The repeat check compares names as found. A bare "x.lkr" found in "." becomes "./x.lkr", which
// is also what "./x.lkr" written directly gives, so both spellings count as the same script.
void Parser::parseFile(const std::string& name, ParserClient& client, bool generic) {
  const std::string found = findScript(name, generic);
  FileHandle file = openInputFile(found, "r");
  if (!file) usage("Could not open '" + found + "'");
  for (const std::string& done : cCommandFiles) {
    if (done == found) usage("Multliple inclusion of linker command file '" + found + "' ");
  }
  // The name is recorded after the open succeeds but before any line is read, so a script that
  // includes itself, directly or through another script, is caught at the nested INCLUDE.
  cCommandFiles.push_back(found);

  // The Script borrows the raw stream, and `file` keeps it open until readScript returns, since
  // both live in this call.
  Script script;
  script.file = file.get();
  script.name = found;
  readScript(script, client);
}

// Reads one line of any length, prepares it and counts it; false at the end
// of the file.
bool Parser::readLine(Script& script, std::string& line) {
  if (!platform::readTextLine(script.file, line)) return false;
  // The line is changed before any keyword test, so the #ELSE and #FI checks and parseLine all see
  // the substituted text.
  substituteDefines(line);
  ++script.lineNumber;
  return true;
}

// #ELSE and #FI are handled here only while a conditional block is open; otherwise they reach
// parseLine like any other line. An #ELSE in the if-part closes the block and skips the else-part,
// and each #FI closes the innermost block.
void Parser::readScript(Script& script, ParserClient& client) {
  std::string line;
  while (readLine(script, line)) {
    if (!script.blocks.empty()) {
      // The innermost open block ends at its #ELSE or #FI.
      if (startsWith(line, "#ELSE")) {
        // An elsePart entry means this block has already had its #ELSE, so a second one is fatal.
        if (script.blocks.back() == Block::elsePart) {
          fatal("main()", "#ELSE without #IFDEF in linker script");
        }
        // The block is popped before skipping, because the skip consumes its #FI and nothing else
        // would pop it.
        script.blocks.pop_back();
        skipToMatchingFi(script);
        continue;
      }
      if (startsWith(line, "#FI")) {
        script.blocks.pop_back();
        continue;
      }
    }
    parseLine(line, script, client);
  }
}

// Only the first statement of a line is handled, because every keyword branch ends at the return
// below. The exception is LIBPATH and LKRPATH, after which the loop reads the next keyword from
// the same line. A blank line yields no word and does nothing.
void Parser::parseLine(const std::string& line, Script& script, ParserClient& client) {
  // For example "app.lkr:12", used in every usage message of the statement.
  const std::string location = script.name + ":" + std::to_string(script.lineNumber);
  WordStream words(line + " ");
  std::string word;
  std::string error;
  while (words >> word) {
    // Each word goes to preprocess first; a true result ends the line with nothing else parsed.
    if (preprocess(script, word, words)) return;
    if (word == "ERROR") {
      fatal("main()", line + " ");
    } else if (word == "LIBPATH" || word == "LKRPATH") {
      handlePathList(words, word, location, client);
      continue;  // one argument word; what follows is a new statement
    } else if (word == "FILES") {
      handleFiles(words, location, client);
    } else if (word == "INCLUDE") {
      handleInclude(words, location, client);
    } else if (word == "CODEPAGE") {
      // CODEPAGE describes rom memory, while the three bank keywords below describe ram.
      handleCodePage(parseMemory(words, word, location, rom), client);
    } else if (word == "DATABANK") {
      // The client's result and the error text it fills are handed together to check.
      check(client.addDataBank(parseMemory(words, word, location, ram), error), error);
    } else if (word == "SHAREBANK") {
      check(client.addShareBank(parseMemory(words, word, location, ram), error), error);
    } else if (word == "ACCESSBANK") {
      check(client.addAccessBank(parseMemory(words, word, location, ram), error), error);
    } else if (word == "LINEARMEM") {
      check(client.addLinearMemory(parseLinearMemory(words, location), error), error);
    } else if (word == "SECTION") {
      check(client.addSectionDesc(parseSection(words, location), error), error);
    } else if (word == "STACK") {
      check(client.setStackDesc(parseStack(words, location), error), error);
    } else if (word == "HEAP") {
      check(client.setMinHeapSize(parseHeap(words, location), error), error);
    } else {
      usage("Unrecognized input in '" + location + "': " + word);
    }
    return;
  }
}

void Parser::handlePathList(WordStream& words, const std::string& keyword,
                            const std::string& location, ParserClient& client) {
  const bool libPath = keyword == "LIBPATH";
  const std::string message = (libPath ? "Illegal <libpath> for LIBPATH in '"
                                       : "Illegal <lkrpath> for LKRPATH in '") +
                              location + "'";
  std::string word;
  if (!readWord(words, word)) usage(message);
  // "a;b" gives two directories. Each one must pass isDirectoryName, and an empty split also ends
  // in usage. LKRPATH entries go to cLkrPath, so they affect only INCLUDEs that come later.
  const std::vector<std::string> pieces = split(word, ';');
  if (pieces.empty()) usage(message);
  std::string error;
  for (const std::string& piece : pieces) {
    if (!isDirectoryName(piece)) usage(message);
    if (libPath) {
      check(client.addLibPath(piece, error), error);
    } else {
      cLkrPath.push_back(piece);
    }
  }
}

// Every remaining word on the line is taken as a file, and at least one is required. The first
// word that is neither an object nor a library file ends in usage.
void Parser::handleFiles(WordStream& words, const std::string& location, ParserClient& client) {
  const std::string message = "Illegal <filename> for FILES in '" + location + "'";
  std::string word;
  bool any = false;
  while (readWord(words, word)) {
    any = true;
    if (!addInputFile(word, client)) usage(message);
  }
  if (!any) usage(message);
}

// Hands an object or library file name on; false for any other name.
bool Parser::addInputFile(const std::string& name, ParserClient& client) {
  std::string error;
  // The object test comes first, so a name that would pass both tests is handed on as an object
  // file.
  if (isObjectFile(name)) {
    check(client.addObjectFile(name, error), error);
  } else if (isLibraryFile(name)) {
    check(client.addLibraryFile(name, error), error);
  } else {
    return false;
  }
  return true;
}

// Each word must be a command file. Each included script is read completely, nested, before the
// next word, so its statements come before those of later names.
void Parser::handleInclude(WordStream& words, const std::string& location, ParserClient& client) {
  const std::string message = "Illegal <filename> for INCLUDE in '" + location + "'";
  std::string word;
  bool any = false;
  while (readWord(words, word)) {
    any = true;
    if (!isCommandFile(word)) usage(message);
    parseFile(word, client);
  }
  if (!any) usage(message);
}

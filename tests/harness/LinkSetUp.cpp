/*
 * Builds the objects for the tests' whole links on top of ObjectBuilder: every object gets the
 * same file and optional header for its processor, and program words become section bytes with the
 * low byte first. Each CodeFix becomes a relocation at twice its word index, against the index its
 * symbol has when addFixes runs, so the symbols it names must be declared before then.
 * addMainSymbols and functionObject declare callees as undefined externals before the function,
 * then give the function an fcn aux naming its activation-record section and one calls aux per
 * callee.
 */
#include "LinkSetUp.h"

namespace testsupport {

ObjectBuilder linkObject(std::uint32_t procId, std::uint16_t flags) {
  ObjectBuilder obj;
  // Every object gets the same headers, with romWidthBits 14 and ramWidthBits 8, so only procId
  // and flags tell objects apart.
  obj.fileHeader(0x1240, flags).optionalHeader(0x5678, 44200, procId, 14, 8);
  return obj;
}

std::vector<std::uint8_t> bytesOf(const std::vector<std::uint16_t>& words) {
  std::vector<std::uint8_t> bytes;
  for (std::uint16_t word : words) {
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
  }
  return bytes;
}

SectionBuilder& codeSection(ObjectBuilder& obj, const std::string& name, const ProgramCode& code) {
  return obj.section(name, kCode).data(bytesOf(code.words));
}

void addFixes(ObjectBuilder& obj, SectionBuilder& section, const ProgramCode& code) {
  for (const CodeFix& fix : code.fixes) {
    const std::uint32_t index = fix.symbol.empty() ? 0 : obj.indexOf(fix.symbol);
    // The relocation's address is a byte offset, so word 3 gives 6; a name never declared gets
    // indexOf's total entry count as its index.
    section.reloc(2 * fix.word, index, fix.addend, fix.type);
  }
}

SymbolBuilder& addMainSymbols(ObjectBuilder& obj, const SectionBuilder& text,
                              const SectionBuilder& record, std::uint32_t mainSize) {
  obj.symbol(".file", 0, -2, 0, kFileClass).auxFile("main.asm");
  // f and g must come before main, because the calls aux entries look up their indices when main
  // is added.
  obj.symbol("f", 0, 0, kFunctionType, kExternal);
  obj.symbol("g", 0, 0, kFunctionType, kExternal);
  return obj.symbol("main", 0, text, kFunctionType, kExternal)
      .auxFcn({.size = mainSize, .actscnum = record.number()})
      .auxCalls({.calleendx = obj.indexOf("f")})
      .auxCalls({.calleendx = obj.indexOf("g")});
}

ObjectBuilder functionObject(const FunctionModule& module) {
  ObjectBuilder obj = linkObject(module.procId);
  auto& text = codeSection(obj, module.name + "text", module.code);
  if (!module.dataSection.empty()) obj.section(module.dataSection, kIData).data(module.data);
  auto& record = obj.section(module.name + "_ar", kActRec).size(module.recordSize);
  obj.symbol(".file", 0, -2, 0, kFileClass).auxFile(module.source);
  for (const std::string& callee : module.callees) {
    obj.symbol(callee, 0, 0, kFunctionType, kExternal);
  }
  for (const std::string& name : module.dataReferences) obj.symbol(name, 0, 0, 0, kExternal);
  auto& function = obj.symbol(module.name, 0, text, kFunctionType, kExternal)
                       .auxFcn({.actscnum = record.number()});
  for (const std::string& callee : module.callees) {
    function.auxCalls({.calleendx = obj.indexOf(callee)});
  }
  // The local sits at value 0 of the record section, so it starts the record.
  obj.symbol(module.name + "l", 0, record, 0, kStatic);
  addFixes(obj, text, module.code);
  return obj;
}

}  // namespace testsupport

/*
 * Builds the well-formed objects that the bad-input tests break, and predicts the reader's result
 * for an image cut short. richObject and sectionsOnlyObject share the same four sections and the
 * same relocation and line records, and richObject adds the symbol table and strings.
 * expectedForCut walks the builder's layout in the order the reader reports: file header, optional
 * header, then either the string table for objects with symbols, or each section's header, raw
 * data, line entries and relocations.
 */
#include "BadInputFixtures.h"

namespace badinput {

using testsupport::ObjectBuilder;

std::string error(const std::string& text) { return "Error - " + text + "\n"; }

namespace {

// Section numbers 1 to 4 follow this order: code with 16 bytes, idata with 4 bytes, udata with
// size 8 but no bytes, and an empty section.
void addSections(ObjectBuilder& obj, bool longName) {
  auto& code = obj.section(".code", 0x20, 0x100);
  code.data(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10", 16));
  obj.section(longName ? ".idata_with_long_name" : ".idata", 0x40, 0x20).data({0xAA, 0xBB, 0xCC, 0xDD});
  obj.section(".udata", 0x80, 0x30).size(8);
  obj.section(".empty", 0x20, 0x200);
}

void addRecords(ObjectBuilder& obj, bool shortForm, uint32_t fileIndex, uint32_t fcnIndex,
                uint32_t dataIndex) {
  auto& code = obj.sectionNumber(1);
  code.reloc(0, fcnIndex, 0, 1).reloc(4, dataIndex, 2, 2);
  if (shortForm) {
    code.shortLine(fcnIndex, 0).shortLine(0x100, 10).shortLine(0x102, 11);
  } else {
    code.line(fileIndex, 10, 0x100, 1, fcnIndex).line(fileIndex, 11, 0x102, 0, fcnIndex);
    code.line(fileIndex, 12, 0x104, 0, fcnIndex);
  }
  obj.sectionNumber(2).reloc(0, dataIndex, -1, 3);
}

}  // namespace

ObjectBuilder richObject(bool shortForm) {
  ObjectBuilder obj;
  if (shortForm) {
    obj.shortForm();
  } else {
    obj.optionalHeader(0x5678, 44200, 0x2550, 14, 8);
  }
  obj.fileHeader(0x1240, 0x10, 1700000000);
  addSections(obj, true);
  obj.symbol(".file", 0, -2, 0, 103).auxFile("main.c", 0, 1);             // 0, 1
  obj.symbol(".code", 0, 1, 0, 3).auxScn({.scnlen = 16, .nreloc = 2, .nlinno = 3});  // 2, 3
  auto& tag = obj.symbol("_tag", 0, -2, 8, 10);                            // 4, 5
  auto& fcn = obj.symbol("_main", 0, 1, 0x40, 2);                          // 6, 7, 8
  obj.symbol(".bf", 0, 1, 0, 101).auxBobf({.srcndx = 0, .lnno = 10, .endndx = 11});  // 9, 10
  obj.symbol(".ef", 6, 1, 0, 101).auxEobf({.srcndx = 0, .lnno = 12});     // 11, 12
  obj.symbol(".eos", 2, -2, 0, 102).auxEos({.tagndx = 4, .size = 2});     // 13, 14
  obj.symbol("_arr", 0, 2, 0x64, 2).auxArr({.tagndx = 4, .lnno = 3, .size = 4, .dimen = {2}});  // 15, 16
  obj.symbol("_var", 0, 2, 8, 2).auxVar({.tagndx = 4, .size = 2});        // 17, 18
  obj.symbol("_fld", 0, -1, 4, 18).auxField({.size = 3});                 // 19, 20
  obj.symbol("a_very_long_symbol_name", 2, 2, 0, 2);                      // 21
  // _tag's aux entry sits at index 5 although it is added later, as the index comments show.
  tag.auxTag({.size = 2, .endndx = 15});
  fcn.auxFcn({.size = 6, .endndx = 13, .actscnum = 0}).auxCalls({.calleendx = 0xFFFFFFFF});
  // The relocations name _main (index 6) and _arr (index 15).
  addRecords(obj, shortForm, 0, fcn.index(), obj.indexOf("_arr"));
  return obj;
}

ObjectBuilder sectionsOnlyObject(bool shortForm) {
  ObjectBuilder obj;
  if (shortForm) obj.shortForm();
  addSections(obj, false);
  addRecords(obj, shortForm, 0, 0, 0);
  obj.setSymPtr(0);
  return obj;
}

Expected expectedForCut(const ObjectBuilder& object, size_t length, const std::string& name,
                        bool sectionsOnly) {
  const auto place = object.layout();
  const std::string coff = "Coff file '" + name + "' ";
  if (length < 20) return {false, error(coff + "could not read file header.")};
  std::string messages;
  // A short-form image gets its missing-header message first and reads on, while a full-form image
  // needs 38 bytes for both headers.
  if (object.isShortForm()) {
    messages = error(coff + "missing optional file header.");
  } else if (length < 38) {
    return {false, error(coff + "could not read optional file header.")};
  }
  auto fail = [&](const char* what) { return Expected{false, messages + error(coff + what)}; };
  // With symbols, the string table decides the result, so any cut before its length word or its
  // end fails there.
  if (!sectionsOnly) {
    if (length < place.stringTable + 4) return fail("could not read string table length.");
    if (length < place.end) return fail("could not read string table.");
    return {true, messages};
  }
  const uint32_t lineSize = object.isShortForm() ? 6 : 16;
  const uint32_t relocSize = object.isShortForm() ? 10 : 12;
  // Each header is checked together with its own parts, so a cut inside the second header is
  // reported as the first section's raw data.
  for (size_t k = 0; k < object.sections().size(); ++k) {
    const auto& section = object.sections()[k];
    const auto& at = place.sections[k];
    if (length < at.header + 40) return fail("could not read section header.");
    // A section with no contents skips every check but its header's.
    if (section.contentSize() == 0) continue;
    // A raw data pointer of 0, as udata has, means nothing is read.
    if (at.scnptr != 0 && length < at.scnptr + section.contentSize())
      return fail("could not read raw data.");
    if (section.lineCount() > 0 && length < at.lnnoptr + lineSize * section.lineCount())
      return fail("could not read line numbers.");
    if (section.relocCount() > 0 && length < at.relptr + relocSize * section.relocCount())
      return fail("could not read relocation info.");
  }
  return {true, messages};
}

}  // namespace badinput

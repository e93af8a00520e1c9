// Fixtures and helpers shared by the bad-input tests of the object and
// library readers: well-formed objects to break, a reader run that captures
// the messages it prints, and the message the reader gives first for an
// object image cut short, worked out from the fixture's own layout.
#pragma once

#include <string>

#include "ObjectBuilder.h"

namespace badinput {

// A full-form (or short-form) object with four sections (code with
// relocations and line entries, idata with a long name, udata, an empty one),
// symbols with every kind of aux entry and a string table. It passes the
// object check.
testsupport::ObjectBuilder richObject(bool shortForm);

// The same sections with inline names, no symbols and f_symptr 0: the
// reader takes no string table, so a cut shows in the section parts.
testsupport::ObjectBuilder sectionsOnlyObject(bool shortForm);

// What the reader gives for the object image `object` cut to `length` bytes
// and read under `name`: whether an object comes back, and the messages it
// prints, one "Error - " line each. `sectionsOnly` selects the rules of
// sectionsOnlyObject.
struct Expected {
  bool reads = false;
  std::string output;
};
Expected expectedForCut(const testsupport::ObjectBuilder& object, size_t length,
                        const std::string& name, bool sectionsOnly);

std::string error(const std::string& text);  // "Error - " + text + "\n"

}  // namespace badinput

// ROM images: the initial values of an idata section S are kept in program
// memory, in the section "S_i", from where the start-up code copies them.
#include "Linker.h"
#include "PlacementSupport.h"

std::string Linker::initImageName(const std::string& scnName) { return scnName + "_i"; }

std::string Linker::baseOfInitImageName(const std::string& name) {
  const std::size_t n = name.size();
  if (n > 2 && name.compare(n - 2, 2, "_i") == 0) return name.substr(0, n - 2);
  return name;
}

bool Linker::allocateInitImage(const std::string& imageName, std::string& error) {
  const std::string base = baseOfInitImageName(imageName);
  std::uint32_t length = cSections.sizeOf(base);
  // One data byte per program word when the word is not a whole number of
  // bytes; otherwise the bytes fill the words.
  if ((cRomWidthBits & 7u) != 0) length = doubledLength(length);
  const std::string image = initImageName(base);
  auto statement = cSectionDescs.begin();
  if (!hasName(cSectionDescs, statement, image)) {
    if (!allocateRelUnassigned(cCodePage, image, length, false, error)) return false;
  } else if (!statement->getRunMemory().empty()) {
    error = "section '" + image +
            "' can not have a 'RAM' memory attribute specified in the linker command file.";
    return false;
  } else if (!allocateRelAssigned(cCodePage, statement->getLoadMemory(), image, length, false,
                                  error)) {
    return false;
  }
  cSections.setType(imageName, Coff::romdata);
  return true;
}

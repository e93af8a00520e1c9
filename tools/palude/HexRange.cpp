#include "HexRange.h"

#include "StringUtil.h"

void HexRange::print(std::ostream& out) const {
  out << "HexRange: cStart=" << toHexString(cStart, 2) << ", cData=" << std::endl;
  cData.print(out);
  out << std::endl;
}

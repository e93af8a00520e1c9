// The converter's identity texts: the COD directory's Version field and the
// banner of the console and of every listing page.
#pragma once

#include <string>

#include "ToolIdentity.h"

inline std::string kestorVersion() { return debugConverterShortBanner(); }  // "KESTOR 4.42"
inline std::string kestorBanner() { return debugConverterBanner(); }

// File-name extensions of the extractors' input and output files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace extract {

// Index of the '.' that starts the file name's extension, or the path's
// length when the name has none. "/", "\" and ":" end the search.
std::size_t findExtension(std::string_view path);
// The path with its extension replaced by (or extended with) "." + extension,
// the extension written exactly as passed.
std::string forceExtension(std::string_view path, std::string_view extension);
// The name of the list file to open for a name with a forced extension: the
// name itself when it exists, else the first existing name that differs only
// in the case of the extension's letters, else the name itself.
std::string findInputFile(const std::string& forcedName);

}  // namespace extract

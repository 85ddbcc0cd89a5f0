// modProperties: the path functions that the batch run and the main window share. Both "\" and "/" separate
// folders, so names written either way split alike.
#pragma once

#include <string>
#include <string_view>

namespace karvelo::batch {

// The part after the last separator; a path without one comes back whole.
std::string FileNameFromPath(std::string_view path);
// The part before the last separator, with that separator when includeSeparator is true; "" when the path has
// no separator.
std::string FolderFromPath(std::string_view path, bool includeSeparator);

}  // namespace karvelo::batch

// Files of the data folder. Callers name the folder with "\" or "/" and usually a trailing separator; names
// are found without regard to case (the installed files and their callers do not agree on case), and every
// text line ends with CR LF.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"

namespace karvelo::translit {

// The path of `name` in `folder`: an existing file whose name differs only in case is taken; otherwise the
// name as given (for a file that is to be created).
std::filesystem::path dataFile(std::string_view folder, std::string_view name);
// The same in two steps, for a call that opens several files of one folder: the folder as a path, found
// without regard to case, and a file in it.
std::filesystem::path dataFolderPath(std::string_view folder);
std::filesystem::path fileIn(const std::filesystem::path& dir, std::string_view name);

// Reads every line (CR dropped). False when the file cannot be opened.
bool readLines(const std::filesystem::path& file, std::vector<std::string>& lines);

// Appends the lines, each followed by CR LF (the file is created if missing). False when it cannot be written.
bool appendLines(const std::filesystem::path& file, const std::vector<std::string>& lines);

// Files are replaced through a temporary file and a rename (see files.h).
using karvelo::Durability;
using karvelo::replaceFile;

}  // namespace karvelo::translit

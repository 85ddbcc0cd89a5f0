// Files of the data folder. Callers name the folder with "\" or "/" and usually a trailing separator; names
// are found without regard to case (the installed files and their callers do not agree on case), and every
// text line ends with CR LF.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace karvelo::translit {

// The path of `name` in `folder`: an existing file whose name differs only in case is taken; otherwise the
// name as given (for a file that is to be created).
std::filesystem::path dataFile(std::string_view folder, std::string_view name);

// Reads every line (CR dropped). False when the file cannot be opened.
bool readLines(const std::filesystem::path& file, std::vector<std::string>& lines);

// Appends the lines, each followed by CR LF (the file is created if missing). False when it cannot be written.
bool appendLines(const std::filesystem::path& file, const std::vector<std::string>& lines);

// Writes `content` to a fresh temporary file beside `file` whose name starts with `tempPrefix` followed by
// the file's name, and renames it over `file`. On any failure `file` stays as it was. A durable replacement is
// flushed to the disk before the rename (dictionary files); scratch files skip that.
enum class Durability { Scratch, Durable };
bool replaceFile(const std::filesystem::path& file, std::string_view content, std::string_view tempPrefix,
                 Durability durability);

}  // namespace karvelo::translit

// modProperties: the path functions that the batch run and the main window share, the type names of the table
// formats and the select list of a table copy. Both "\" and "/" separate folders, so names written either way
// split alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace karvelo::batch {

// The part after the last separator; a path without one comes back whole.
std::string FileNameFromPath(std::string_view path);
// The part before the last separator, with that separator when includeSeparator is true; "" when the path has
// no separator.
std::string FolderFromPath(std::string_view path, bool includeSeparator);

// The type name of a table type code, as a connect clause names the format ("dBASE III", "Excel 8.0", "HTML
// Export", "Text" ...); "" for the Access codes 1 and 2 and for every code without a name.
std::string IsamTypeName(int code);

// The select list of a table copy: each field name in brackets, separated by commas ("[a],[b],[c]"); "" when
// the first name is empty. A "]" inside a name is doubled, so a name never ends its bracket early. Throws
// RunTimeError 9 (subscript out of range) for a list without a first element.
std::string BracketFieldList(const std::vector<std::string>& fields);

}  // namespace karvelo::batch

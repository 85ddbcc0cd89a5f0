/*
 * Splits paths at their last separator and builds the text pieces of a table copy: the format name
 * of a type code and the bracketed select list. The functions keep no state and return new
 * strings.
 */
#include "properties.h"

#include "documenttranscoder.h"
#include "filepaths.h"

namespace karvelo::batch {

namespace {

// The position just after the last separator; 0 when there is none.
size_t afterLastSeparator(std::string_view path) {
  // i stands one past the character it tests, so the unsigned counter ends at 0 without wrapping;
  // "a/bc" gives 2.
  for (size_t i = path.size(); i > 0; --i)
    if (paths::isSeparator(path[i - 1])) return i;
  return 0;
}

}  // namespace

std::string FileNameFromPath(std::string_view path) { return std::string(path.substr(afterLastSeparator(path))); }

std::string FolderFromPath(std::string_view path, bool includeSeparator) {
  const size_t p = afterLastSeparator(path);
  if (p == 0) return {};
  // p - 1 drops the separator itself: "a/bc" gives "a/" or "a", and "/bc" gives "/" or "".
  return std::string(path.substr(0, includeSeparator ? p : p - 1));
}

std::string IsamTypeName(int code) {
  switch (code) {
    case 11: return "dBASE III";
    case 12: return "dBASE IV";
    case 13: return "dBASE 5.0";
    case 21: return "Excel 3.0";
    case 22: return "Excel 4.0";
    case 23: return "Excel 5.0";
    case 24: return "Excel 97";
    case 25: return "Excel 8.0";
    case 31: return "HTML Export";
    case 41: return "Paradox 3.x";
    case 42: return "Paradox 4.x";
    case 43: return "Paradox 5.x";
    case 51: return "Text";
    default: return {};
  }
}

std::string BracketFieldList(const std::vector<std::string>& fields) {
  if (fields.empty()) throw RunTimeError(9, "Subscript out of range");
  if (fields[0].empty()) return {};
  std::string list;
  for (const std::string& f : fields) {
    // The first name has left at least its brackets here, so an empty later name still gets its
    // comma.
    if (!list.empty()) list += ",";
    list += "[";
    for (char c : f) list += c == ']' ? std::string("]]") : std::string(1, c);
    list += "]";
  }
  return list;
}

}  // namespace karvelo::batch

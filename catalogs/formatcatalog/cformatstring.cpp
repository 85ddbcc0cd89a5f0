/*
 * Loads a format list from the shared install folder into lines_ and cuts fields out of its lines
 * at commas and bars. The filter, connect string and list-filling methods reload the file on every
 * call, replacing what setFormatString or an earlier load left. The helpers count characters from
 * 1, which frees 0 to mean "not found". GetConnectString turns a FormatListError into ""; the
 * others let it through.
 */
#include "cformatstring.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "addcodelist.h"
#include "files.h"
#include "textcodec.h"

namespace karvelo::catalogs {
namespace fs = std::filesystem;

namespace {

// The install folder that every CFormatString of the process shares.
fs::path& sharedInstallFolder() {
  // Built on first use, so a CFormatString constructed during static initialisation finds it
  // ready.
  static fs::path folder;
  return folder;
}

// 1-based positions as the lists' layout counts them; 0 when not found.
size_t position(const std::string& text, char c, size_t from = 1) {
  if (from == 0) from = 1;
  // A field start just past a trailing comma lands here and counts as not found.
  if (from > text.size()) return 0;
  const size_t at = text.find(c, from - 1);
  return at == std::string::npos ? 0 : at + 1;
}

// The characters from `first` to `last` (1-based, inclusive); a negative length is a faulty line.
std::string between(const std::string& text, size_t first, size_t last, const char* what) {
  // Compared as last + 1 because the values are unsigned. Two adjacent commas at 2 and 3 give
  // first 3 and last 2, a valid empty field.
  if (last + 1 < first) throw FormatListError(std::string("the format line has no ") + what + ": " + text);
  return text.substr(first - 1, last + 1 - first);
}

}  // namespace

std::string FormatListFileName(std::string_view FileType) {
  const std::string t(FileType);
  const bool number = !t.empty() && std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); });
  return "format" + (number ? CodeListType(t) : t) + ".dll";
}

CFormatString::CFormatString() { sharedInstallFolder() = installFolder(reinterpret_cast<const void*>(&FormatListFileName)); }

std::vector<std::string>& CFormatString::FormatString() {
  if (!lines_) lines_ = std::make_unique<std::vector<std::string>>();
  return *lines_;
}

void CFormatString::AddFormatListItemSet(const std::string& FileType) {
  const fs::path file = findNoCase(sharedInstallFolder(), FormatListFileName(FileType));
  std::ifstream in(file, std::ios::binary);
  // Tested before the old lines are dropped, which keeps the previous list when the open fails.
  if (!in) throw FormatListError("File not found: " + file.string());
  std::vector<std::string>& lines = FormatString();
  while (!lines.empty()) lines.pop_back();
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode leaves the CR of a CRLF ending in place. Blank lines are stored too, so they
    // count in Index.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
}

const std::string& CFormatString::line(int Index) {
  const std::vector<std::string>& lines = FormatString();
  // The first test is needed for 0, which would pass the size test alone.
  if (Index < 1 || static_cast<size_t>(Index) > lines.size())
    throw FormatListError("the format list has no format " + std::to_string(Index));
  // The reference points into lines_ and dangles after the next load.
  return lines[Index - 1];
}

std::string CFormatString::GetFilterString(const std::string& FileType, int Index) {
  AddFormatListItemSet(FileType);
  const std::string& l = line(Index);
  // For "Text,TX,Plain|*.txt,01", b is 5, c is 8 and d is 20, so characters 9 to 19 give
  // "Plain|*.txt".
  const size_t b = position(l, ',');
  const size_t c = position(l, ',', b + 1);
  if (b == 0 || c == 0) throw FormatListError("the format line has no filter: " + l);
  // The filter holds at least one character, so its end is looked for from the second one on.
  const size_t d = position(l, ',', c + 2);
  if (d == 0) throw FormatListError("the format line has no item data after its filter: " + l);
  return between(l, c + 1, d - 1, "filter");
}

void CFormatString::AddComboList(ui::ListControl& cmbObj, const std::string& FileType) {
  AddFormatListItemSet(FileType);
  // Removes from the end so that the indexes still to be visited do not shift.
  for (int i = cmbObj.ListCount() - 1; i >= 0; --i) cmbObj.RemoveItem(i);
  const std::vector<std::string>& lines = FormatString();
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t comma = position(lines[i], ',');
    if (comma == 0) throw FormatListError("the format line has no comma: " + lines[i]);
    cmbObj.AddItem(lines[i].substr(0, comma - 1));
    // Index i fits the item just added because the box was emptied and every line adds one item.
    cmbObj.setItemData(static_cast<int>(i), LastTwoValue(lines[i]));
  }
}

void CFormatString::AddPattrenList(ui::ListControl& cmbObj, const std::string& FileType) {
  AddFormatListItemSet(FileType);
  for (int i = cmbObj.ListCount() - 1; i >= 0; --i) cmbObj.RemoveItem(i);
  for (const std::string& l : FormatString()) {
    const size_t b = position(l, '|');
    // Without a bar b is 0, so both the search and the cut start at character 1.
    const size_t e = position(l, ',', b + 1);
    if (e == 0) throw FormatListError("the format line has no comma after its pattern: " + l);
    cmbObj.AddItem(between(l, b + 1, e - 1, "pattern"));
  }
}

std::string CFormatString::GetConnectString(const std::string& FileType, int Index) {
  try {
    AddFormatListItemSet(FileType);
    const std::string& l = line(Index);
    const size_t p = position(l, ',');
    // Returned directly, as is an empty field, so callers cannot tell the two apart.
    if (p == 0) return "";
    const size_t q = position(l, ',', p + 1);
    if (q == 0) return "";
    return between(l, p + 1, q - 1, "connect string");
  } catch (const FormatListError&) {
    return "";
  }
}

}  // namespace karvelo::catalogs

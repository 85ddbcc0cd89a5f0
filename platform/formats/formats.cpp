// The format registry over its generated table.
#include "formats.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "formats_table.inc"

namespace karvelo::formats {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: tolower is undefined for negative values, which bytes above
  // 127 have where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The text after the last "." of the last path component ("" when there is none).
std::string_view extensionOf(std::string_view path) {
  // Folders are cut off first, so the dot in "data.v2/report" does not count as the start of an
  // extension.
  const size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool listed(std::string_view list, std::string_view word) {
  // Words are compared byte for byte, so callers fold the word to the case the table uses before
  // asking.
  for (std::string_view w : extensions(list))
    if (w == word) return true;
  return false;
}

bool knownFor(const Format& f, std::string_view ext, bool output) {
  // These extensions count in both directions; the other lists apply to either input or output.
  if (listed(f.alsoExtensions, ext)) return true;
  return output ? listed(f.outputExtensions, ext) : listed(f.inputExtensions, ext) || listed(f.officeExtensions, ext);
}

}  // namespace

std::vector<std::string_view> extensions(std::string_view list) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start < list.size()) {
    size_t semi = list.find(';', start);
    if (semi == std::string_view::npos) semi = list.size();
    // Empty pieces are dropped: "htm;;html;" gives "htm" and "html". The results are views into
    // list, so its text must outlive them.
    if (semi > start) out.push_back(list.substr(start, semi - start));
    start = semi + 1;
  }
  return out;
}

const Format* byConnect(std::string_view connect) {
  // The first entry with this connect string decides: if it is refused, the search ends with null
  // and later entries are not tried.
  for (const Format& f : table::kFormats)
    if (f.connect == connect) return f.refused ? nullptr : &f;
  return nullptr;
}

// Unlike byConnect(), this also returns refused formats, and it leads a dialect's connect string
// to its parent format through the index in the dialect's row.
const Format* family(std::string_view connect) {
  for (const Format& f : table::kFormats)
    if (f.connect == connect) return &f;
  for (const table::Dialect& d : table::kDialects)
    if (d.connect == connect) return &table::kFormats[d.format];
  return nullptr;
}

bool isDocumentTag(std::string_view connect) {
  const Format* f = byConnect(connect);
  return f && !f->table;
}

Road roadOf(std::string_view connect) {
  const Format* f = byConnect(connect);
  // Unknown and refused connect strings fall to Database along with the table formats, so this
  // result alone does not prove that the format exists.
  return f && !f->table ? f->road : Road::Database;
}

bool textRoad(std::string_view connect) {
  const Road r = roadOf(connect);
  return r == Road::Text || r == Road::Rtf;
}

bool ownApplication(std::string_view connect) {
  const Road r = roadOf(connect);
  return r == Road::Word || r == Road::Publication || r == Road::Workbook;
}

std::string_view documentTag(Road road) {
  for (const Format& f : table::kFormats)
    if (!f.table && f.road == road) return f.connect;
  return {};
}

const Format* forFile(std::string_view path, bool hasTable, bool output) {
  const std::string ext = lower(extensionOf(path));
  if (ext.empty()) return nullptr;
  for (const Format& f : table::kFormats) {
    // Refused formats, the wrong kind and the wrong direction are passed over before extensions
    // are compared. When several formats share an extension, the first in the table wins, so the
    // order of its rows matters.
    if (f.refused || f.table != hasTable || !(output ? f.output : f.input)) continue;
    if (knownFor(f, ext, output)) return &f;
  }
  return nullptr;
}

const Format* refusedFile(std::string_view path) {
  const std::string ext = lower(extensionOf(path));
  if (ext.empty()) return nullptr;
  for (const Format& f : table::kFormats)
    if (f.refused && listed(f.alsoExtensions, ext)) return &f;
  return nullptr;
}

const Format* byTag(std::string_view path) {
  // At most three characters are kept, then put in upper case: "page.html" gives "HTM". Refused
  // formats can be returned here too.
  std::string tag(extensionOf(path).substr(0, 3));
  for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (tag.empty()) return nullptr;
  for (const Format& f : table::kFormats)
    if (listed(f.tags, tag)) return &f;
  return nullptr;
}

std::vector<const Format*> all() {
  std::vector<const Format*> out;
  for (const Format& f : table::kFormats)
    if (!f.refused) out.push_back(&f);
  return out;
}

std::vector<ListEntry> list(std::string_view type) {
  std::string t(type);
  // A single digit is padded to the two-character form before the comparison, so "3" finds the
  // rows of type "03", while "12" is used as it is.
  if (t.size() == 1 && std::isdigit(static_cast<unsigned char>(t[0]))) t = "0" + t;
  std::vector<ListEntry> out;
  for (const table::ListRow& r : table::kLists)
    if (r.type == t) out.push_back({&table::kFormats[r.format], r.description, r.pattern});
  return out;
}

}  // namespace karvelo::formats

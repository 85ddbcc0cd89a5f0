// Workbooks: every worksheet is a table named "Sheet$", every defined name of a range a table of its own.
// .xlsx files are read and written (a zip of XML parts, libzip and pugixml); legacy .xls files are read through
// freexl. With HDR=YES (the default) the first row of the used range names the columns (an empty cell gives
// F1, F2 ...); with HDR=NO every row is a record and the columns are F1, F2 ... With IMEX=1 every column is
// text; otherwise a column whose cells are all numbers is a number column.
//
// A table made here is a new worksheet of the workbook (a new workbook when the file does not exist yet) with
// the field names in its first row; records are written as inline strings and numbers. The package layer
// (platform/ooxml) reads the parts and writes the workbook back with every other part as it was, under a
// temporary name renamed into place; a worksheet being written goes to a file of its own record by record and
// into the package when its recordset closes.
#include <freexl.h>
#include <sys/stat.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "cp1252.h"
#include "files.h"
#include "ooxml.h"
#include "store.h"

namespace karvelo::tables {

namespace fs = std::filesystem;

namespace {

using Cells = std::vector<std::vector<std::optional<Value>>>;  // rows of cells from the used range's corner

// ---- cell references and text escapes --------------------------------------------------------------------

std::string columnName(size_t index) {
  std::string s;
  for (size_t n = index + 1; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}

// The rows and columns a worksheet can have.
constexpr size_t kWorkbookRows = 1048576, kWorkbookColumns = 16384;

// Whether a cell reference has more letters or digits than any cell of a workbook (so its number overflowed).
bool parseOverflowed(std::string_view ref) {
  size_t letters = 0, digits = 0;
  for (char ch : ref) {
    if (std::isalpha(static_cast<unsigned char>(ch))) ++letters;
    if (std::isdigit(static_cast<unsigned char>(ch))) ++digits;
  }
  return letters > 3 || digits > 7;
}

// "C12" -> (11, 2); false when the text is not a cell reference.
bool parseRef(std::string_view ref, size_t& row, size_t& col) {
  size_t i = 0, c = 0, r = 0;
  while (i < ref.size() && (ref[i] == '$')) ++i;
  size_t letters = 0;
  while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) {
    c = c * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
    ++i, ++letters;
  }
  if (i < ref.size() && ref[i] == '$') ++i;
  size_t digits = 0;
  while (i < ref.size() && std::isdigit(static_cast<unsigned char>(ref[i]))) {
    r = r * 10 + (ref[i] - '0');
    ++i, ++digits;
  }
  if (!letters || !digits || i != ref.size() || r == 0) return false;
  row = r - 1, col = c - 1;
  return true;
}

// Text of a cell as bytes: OOXML escapes characters that XML cannot carry as _xHHHH_.
std::string fromCellText(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    if (utf8.compare(i, 2, "_x") == 0 && i + 7 <= utf8.size() && utf8[i + 6] == '_' &&
        std::all_of(utf8.begin() + i + 2, utf8.begin() + i + 6, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
      char32_t ch = static_cast<char32_t>(std::stoul(utf8.substr(i + 2, 4), nullptr, 16));
      auto b = cp1252::fromUnicode(ch);
      out += b ? static_cast<char>(*b) : '?';
      i += 7;
      continue;
    }
    size_t j = i + 1;
    while (j < utf8.size() && utf8[j] != '_') ++j;
    out += cp1252::fromUtf8(utf8.substr(i, j - i));
    i = j;
  }
  return out;
}

std::string toCellXml(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) {
      char esc[8];
      snprintf(esc, sizeof esc, "_x%04X_", c);
      out += esc;
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '_': out += "_x005F_"; break;
      default: out += cp1252::toUtf8(std::string(1, static_cast<char>(c)));
    }
  }
  return out;
}

std::string xmlAttr(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// ---- the package --------------------------------------------------------------------------------------

using ooxml::Package;

Package openPackage(const fs::path& file) {
  try {
    return Package::open(file);
  } catch (const ooxml::OoxmlError& e) {
    fail(kUnrecognisedFormat, "'" + file.string() + "' is not a workbook: " + e.what());
  }
}

pugi::xml_document xmlPart(const Package& package, const std::string& name, bool required = true) {
  if (!package.has(name)) {
    if (required) fail(kUnrecognisedFormat, "the workbook has no part " + name);
    return pugi::xml_document();
  }
  try {
    return package.readXml(name);
  } catch (const ooxml::OoxmlError& e) {
    fail(kUnrecognisedFormat, e.what());
  }
}

// Writes the package to `file` (a new workbook) or back over the file it came from.
void savePackage(const Package& package, const fs::path& file, bool inPlace) {
  try {
    if (inPlace) package.saveInPlace();
    else package.save(file);
  } catch (const ooxml::OoxmlError& e) {
    fail(kDiskFull, "cannot write '" + file.string() + "': " + e.what());
  }
}

// The workbook part (from the package's officeDocument relationship).
std::string workbookPart(const Package& package) {
  std::string part = package.packageTarget("/officeDocument");
  if (part.empty()) fail(kUnrecognisedFormat, "'" + package.name() + "' is not a workbook: it has no workbook part");
  return part;
}

// The element children of a node: the package layer keeps the whitespace and comments between them.
pugi::xml_node elementFrom(pugi::xml_node n) {
  while (n && n.type() != pugi::node_element) n = n.next_sibling();
  return n;
}

struct Elements {
  pugi::xml_node first;
  struct Iterator {
    pugi::xml_node node;
    pugi::xml_node operator*() const { return node; }
    Iterator& operator++() {
      node = elementFrom(node.next_sibling());
      return *this;
    }
    bool operator!=(const Iterator& other) const { return node != other.node; }
  };
  Iterator begin() const { return {elementFrom(first)}; }
  Iterator end() const { return {}; }
};

Elements elements(const pugi::xml_node& n) { return {n.first_child()}; }

const char* local(const pugi::xml_node& n) {
  const char* name = n.name();
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

pugi::xml_node child(const pugi::xml_node& n, const char* name) {
  for (auto c : n.children()) {
    if (std::strcmp(local(c), name) == 0) return c;
  }
  return {};
}

const char* attr(const pugi::xml_node& n, const char* name) {
  for (auto a : n.attributes()) {
    const char* an = a.name();
    const char* colon = std::strchr(an, ':');
    if (std::strcmp(colon ? colon + 1 : an, name) == 0 && (colon == nullptr || std::strcmp(name, "id") == 0)) {
      return a.value();
    }
  }
  return "";
}

struct SheetEntry {
  std::string name;  // as the workbook shows it (bytes)
  std::string part;  // "xl/worksheets/sheet1.xml"
  std::string rid;
};

struct DefinedRange {
  std::string name;
  std::string sheet;
  size_t r0 = 0, c0 = 0, r1 = 0, c1 = 0;
};

struct XlsxIndex {
  std::string workbook;  // the workbook part
  std::string rels;      // its relationship part
  std::vector<SheetEntry> sheets;
  std::vector<DefinedRange> ranges;
  std::vector<std::string> shared;
};

void textOfSi(const pugi::xml_node& si, std::string& out) {
  for (auto c : si.children()) {
    if (std::strcmp(local(c), "t") == 0) out += c.text().get();
    else if (std::strcmp(local(c), "r") == 0) textOfSi(c, out);
  }
}

XlsxIndex indexOf(const Package& package) {
  XlsxIndex ix;
  ix.workbook = workbookPart(package);
  ix.rels = ooxml::relationshipPartOf(ix.workbook);
  auto wb = xmlPart(package, ix.workbook);
  std::map<std::string, std::string> targets;
  std::string sharedStrings;
  try {
    for (const ooxml::Relationship& r : package.relationships(ix.workbook)) {
      if (r.external) continue;
      targets[r.id] = r.target;
      if (r.type.ends_with("/sharedStrings")) sharedStrings = r.target;
    }
  } catch (const ooxml::OoxmlError& e) {
    fail(kUnrecognisedFormat, e.what());
  }
  auto root = wb.document_element();
  for (auto s : elements(child(root, "sheets"))) {
    std::string rid = attr(s, "id");
    auto t = targets.find(rid);
    if (t == targets.end()) continue;
    ix.sheets.push_back(SheetEntry{fromCellText(s.attribute("name").value()), t->second, rid});
  }
  for (auto d : elements(child(root, "definedNames"))) {
    std::string name = d.attribute("name").value();
    if (name.rfind("_xlnm.", 0) == 0) continue;  // print areas and the like
    std::string ref = d.text().get();
    auto bang = ref.rfind('!');
    if (bang == std::string::npos) continue;
    DefinedRange r;
    r.name = fromCellText(name);
    r.sheet = ref.substr(0, bang);
    if (r.sheet.size() >= 2 && r.sheet.front() == '\'') r.sheet = r.sheet.substr(1, r.sheet.size() - 2);
    r.sheet = fromCellText(r.sheet);
    std::string area = ref.substr(bang + 1);
    auto colon = area.find(':');
    std::string a = area.substr(0, colon), b = colon == std::string::npos ? a : area.substr(colon + 1);
    if (!parseRef(a, r.r0, r.c0) || !parseRef(b, r.r1, r.c1)) continue;
    ix.ranges.push_back(r);
  }
  if (sharedStrings.empty()) return ix;
  auto sst = xmlPart(package, sharedStrings, false);
  for (auto si : elements(sst.document_element())) {
    std::string s;
    textOfSi(si, s);
    ix.shared.push_back(fromCellText(s));
  }
  return ix;
}

Cells readSheet(const Package& package, const XlsxIndex& ix, const std::string& part) {
  auto doc = xmlPart(package, part);
  Cells cells;
  size_t nextRow = 0;
  for (auto row : elements(child(doc.document_element(), "sheetData"))) {
    size_t r = nextRow;
    if (auto ra = row.attribute("r")) r = static_cast<size_t>(std::max(1LL, std::atoll(ra.value()))) - 1;
    nextRow = r + 1;
    size_t nextCol = 0;
    for (auto c : elements(row)) {
      size_t rr = r, cc = nextCol;
      if (auto ref = c.attribute("r")) parseRef(ref.value(), rr, cc);
      nextCol = cc + 1;
      // The cells are held row by row: an address past the last a workbook can have (XFD1048576) is no cell of a
      // sound workbook, and would claim memory for every row and column before it.
      if (rr >= kWorkbookRows || cc >= kWorkbookColumns || parseOverflowed(c.attribute("r").value())) {
        fail(kUnrecognisedFormat, part + " has a cell " +
                                      (c.attribute("r") ? std::string(c.attribute("r").value())
                                                        : "in row " + std::to_string(rr + 1)) +
                                      " past XFD1048576, the last cell a workbook can have");
      }
      std::string t = c.attribute("t").value();
      std::optional<Value> v;
      if (t == "inlineStr") {
        std::string s;
        textOfSi(child(c, "is"), s);
        v = Value(fromCellText(s));
      } else if (auto vn = child(c, "v")) {
        std::string text = vn.text().get();
        if (t == "s") {
          size_t k = static_cast<size_t>(std::atol(text.c_str()));
          if (k < ix.shared.size()) v = Value(ix.shared[k]);
        } else if (t == "str" || t == "e") {
          v = Value(fromCellText(text));
        } else if (t == "b") {
          v = Value(text == "1" ? -1 : 0);
        } else {
          char* end = nullptr;
          double d = std::strtod(text.c_str(), &end);
          if (end && *end == '\0' && !text.empty()) {
            if (std::floor(d) == d && std::fabs(d) < 9e15) v = Value(static_cast<long long>(d));
            else v = Value(d);
          } else {
            v = Value(text);
          }
        }
      }
      if (!v || (v->isText() && v->text().empty())) continue;
      if (cells.size() <= rr) cells.resize(rr + 1);
      if (cells[rr].size() <= cc) cells[rr].resize(cc + 1);
      cells[rr][cc] = std::move(v);
    }
  }
  return cells;
}

Cells readXlsSheet(const void* h, unsigned index) {
  if (freexl_select_active_worksheet(h, static_cast<unsigned short>(index)) != FREEXL_OK) {
    fail(kUnrecognisedFormat, "a worksheet cannot be read");
  }
  unsigned rows = 0;
  unsigned short cols = 0;
  if (freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) fail(kUnrecognisedFormat, "a worksheet cannot be read");
  Cells cells(rows);
  for (unsigned r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < cols; ++c) {
      FreeXL_CellValue cell;
      if (freexl_get_cell_value(h, r, c, &cell) != FREEXL_OK) continue;
      std::optional<Value> v;
      switch (cell.type) {
        case FREEXL_CELL_INT: v = Value(cell.value.int_value); break;
        case FREEXL_CELL_DOUBLE: v = Value(cell.value.double_value); break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          if (cell.value.text_value && *cell.value.text_value) v = Value(cp1252::fromUtf8(cell.value.text_value));
          break;
        default: break;
      }
      if (!v) continue;
      if (cells[r].size() <= c) cells[r].resize(c + 1);
      cells[r][c] = std::move(v);
    }
  }
  return cells;
}

// The table a block of cells makes, by HDR and IMEX.
struct Sheet {
  std::vector<Field> fields;
  Cells rows;  // the records, each as long as the fields
};

Sheet sheetOf(Cells cells, bool hdr, bool imex) {
  // The used range: from the first row and column that hold a value.
  size_t top = 0;
  while (top < cells.size() && std::none_of(cells[top].begin(), cells[top].end(), [](auto& v) { return v.has_value(); })) ++top;
  size_t left = SIZE_MAX, width = 0;
  for (auto& r : cells) {
    for (size_t c = 0; c < r.size(); ++c) {
      if (r[c]) left = std::min(left, c), width = std::max(width, c + 1);
    }
  }
  Sheet s;
  if (left == SIZE_MAX) {
    s.fields.push_back(Field{"F1", dbText, 255});
    return s;
  }
  while (!cells.empty() && std::none_of(cells.back().begin(), cells.back().end(), [](auto& v) { return v.has_value(); })) cells.pop_back();
  const size_t columns = width - left;
  size_t first = top;
  std::vector<std::string> names(columns);
  if (hdr && first < cells.size()) {
    for (size_t c = 0; c < columns; ++c) {
      if (left + c < cells[first].size() && cells[first][left + c]) names[c] = cells[first][left + c]->text();
    }
    ++first;
  }
  std::vector<bool> numeric(columns, true), any(columns, false);
  std::vector<size_t> longest(columns, 0);
  for (size_t r = first; r < cells.size(); ++r) {
    std::vector<std::optional<Value>> row(columns);
    for (size_t c = 0; c < columns; ++c) {
      if (left + c < cells[r].size() && cells[r][left + c]) {
        Value v = *cells[r][left + c];
        any[c] = true;
        if (v.isText()) numeric[c] = false;
        longest[c] = std::max(longest[c], v.text().size());
        if (imex) v = Value(v.text());
        row[c] = std::move(v);
      }
    }
    s.rows.push_back(std::move(row));
  }
  for (size_t c = 0; c < columns; ++c) {
    Field f{names[c].empty() ? "F" + std::to_string(c + 1) : names[c], dbText, 255};
    if (!imex && any[c] && numeric[c]) f.Type = dbDouble, f.Size = 8;
    else if (longest[c] > 255) f.Type = dbMemo, f.Size = 0;
    s.fields.push_back(f);
  }
  return s;
}

class SheetCursor : public Cursor {
 public:
  explicit SheetCursor(Sheet s) : s_(std::move(s)) {}
  bool next(std::vector<Value>& row) override {
    if (at_ >= s_.rows.size()) return false;
    row.assign(s_.fields.size(), Value{});
    auto& cells = s_.rows[at_++];
    for (size_t i = 0; i < cells.size() && i < row.size(); ++i) {
      if (cells[i]) row[i] = std::move(*cells[i]);
    }
    return true;
  }

 private:
  Sheet s_;
  size_t at_ = 0;
};

std::string cellXml(size_t row, size_t col, const Value& v) {
  const std::string ref = columnName(col) + std::to_string(row + 1);
  if (v.isNull()) return {};
  if (auto* n = std::get_if<int64_t>(&v.raw())) return "<c r=\"" + ref + "\"><v>" + std::to_string(*n) + "</v></c>";
  if (auto* d = std::get_if<double>(&v.raw())) {
    char buf[32];
    snprintf(buf, sizeof buf, "%.17g", *d);
    return "<c r=\"" + ref + "\"><v>" + buf + "</v></c>";
  }
  return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + toCellXml(v.text()) + "</t></is></c>";
}

std::string rowXml(size_t row, const std::vector<Value>& values) {
  std::string s = "<row r=\"" + std::to_string(row + 1) + "\">";
  for (size_t c = 0; c < values.size(); ++c) s += cellXml(row, c, values[c]);
  return s + "</row>";
}

const char* const kSheetHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const char* const kSheetTail = "</sheetData></worksheet>";
const char* const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const kSheetType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char* const kSheetContent = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

std::string newWorkbookPart(const std::string& sheetName) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" + kRelNs +
         "\"><sheets><sheet name=\"" + xmlAttr(cp1252::toUtf8(sheetName)) + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

// Records go to a worksheet part of their own, written beside the workbook as they come, which the package
// takes in whole when the recordset closes.
class XlsxWriter : public Writer {
 public:
  XlsxWriter(const fs::path& file, const std::string& part) : file_(file), part_(part), temp_(tempBeside(file)) {
    Package package = openPackage(file);
    XlsxIndex ix = indexOf(package);
    Cells existing = readSheet(package, ix, part);
    out_.open(temp_, std::ios::binary | std::ios::trunc);
    out_ << kSheetHead;
    for (size_t r = 0; r < existing.size(); ++r) {
      std::vector<Value> row;
      for (auto& c : existing[r]) row.push_back(c ? *c : Value{});
      out_ << rowXml(r, row);
    }
    next_ = existing.size();
    if (!out_) fail(kDiskFull, "cannot write '" + file.string() + "'");
  }
  ~XlsxWriter() override {
    try {
      commit();
    } catch (const TableError&) {
      // A destructor cannot report; Close is where callers learn of a failed write.
    }
    std::error_code ec;
    fs::remove(temp_, ec);
  }
  void append(const std::vector<Value>& row) override {
    out_ << rowXml(next_++, row);
    if (!out_) fail(kDiskFull, "cannot write '" + file_.string() + "'");
  }
  void commit() override {
    if (!out_.is_open()) return;
    out_ << kSheetTail;
    out_.flush();
    const bool ok = static_cast<bool>(out_);
    out_.close();
    if (!ok) fail(kDiskFull, "cannot write '" + file_.string() + "'");
    Package package = openPackage(file_);
    package.replaceFromFile(part_, temp_);
    savePackage(package, file_, true);
  }

 private:
  fs::path file_;
  std::string part_;
  fs::path temp_;
  std::ofstream out_;
  size_t next_ = 0;
};

// The parts of a workbook that say which tables it has, changed together and written back in one go.
struct Parts {
  explicit Parts(Package p)
      : package(std::move(p)), ix(indexOf(package)), wb(xmlPart(package, ix.workbook)), rels(xmlPart(package, ix.rels)),
        types(xmlPart(package, "[Content_Types].xml")) {}
  // Takes a table out: a named range's definition, or a worksheet with its part. False when there is none.
  bool remove(const std::string& table) {
    auto names = child(wb.document_element(), "definedNames");
    for (auto& r : ix.ranges) {
      if (r.name != table) continue;
      for (auto d : elements(names)) {
        if (fromCellText(d.attribute("name").value()) == table) {
          names.remove_child(d);
          break;
        }
      }
      return true;
    }
    for (auto& s : ix.sheets) {
      if (s.name + "$" != table) continue;
      auto sheets = child(wb.document_element(), "sheets");
      for (auto e : elements(sheets)) {
        if (std::string(attr(e, "id")) == s.rid) {
          sheets.remove_child(e);
          break;
        }
      }
      for (auto r : elements(rels.document_element())) {
        if (std::string(r.attribute("Id").value()) == s.rid) {
          rels.document_element().remove_child(r);
          break;
        }
      }
      for (auto o : elements(types.document_element())) {
        if (std::string(o.attribute("PartName").value()) == "/" + s.part) {
          types.document_element().remove_child(o);
          break;
        }
      }
      package.remove(s.part);
      return true;
    }
    return false;
  }
  // Writes the workbook back over its own file, or (`elsewhere`) to `file`.
  void save(const fs::path& file, bool elsewhere = false) {
    package.replaceXml(ix.workbook, wb);
    package.replaceXml(ix.rels, rels);
    package.replaceXml("[Content_Types].xml", types);
    savePackage(package, file, !elsewhere);
  }

  Package package;
  XlsxIndex ix;
  pugi::xml_document wb, rels, types;
};

class WorkbookStore : public Store {
 public:
  WorkbookStore(const fs::path& file, bool hdr, bool imex, bool readOnly, bool hidden = false)
      : file_(file), hdr_(hdr), imex_(imex), readOnly_(readOnly), hidden_(hidden) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
      if (readOnly && !hidden) fail(kFileNotFound, "could not find file '" + file.string() + "'");
      return;  // a workbook to be made by the first table
    }
    std::ifstream in(file, std::ios::binary);
    unsigned char magic[4] = {};
    in.read(reinterpret_cast<char*>(magic), 4);
    if (magic[0] == 0xD0 && magic[1] == 0xCF && magic[2] == 0x11 && magic[3] == 0xE0) {
      legacy_ = true;
      const void* h = nullptr;
      if (freexl_open(file.c_str(), &h) != FREEXL_OK) fail(kUnrecognisedFormat, "'" + file.string() + "' is not a workbook");
      xls_ = h;
    } else if (magic[0] != 'P' || magic[1] != 'K') {
      fail(kUnrecognisedFormat, "'" + file.string() + "' is not a workbook");
    }
  }
  ~WorkbookStore() override {
    if (xls_) freexl_close(xls_);
  }

  std::vector<std::string> tableNames() override {
    std::vector<std::string> names;
    if (legacy_) {
      unsigned count = 0;
      freexl_get_info(xls_, FREEXL_BIFF_SHEET_COUNT, &count);
      for (unsigned i = 0; i < count; ++i) {
        const char* n = nullptr;
        if (freexl_get_worksheet_name(xls_, static_cast<unsigned short>(i), &n) == FREEXL_OK && n) {
          names.push_back(cp1252::fromUtf8(n) + "$");
        }
      }
      return names;
    }
    if (!exists()) return names;
    XlsxIndex ix = indexOf(package());
    for (auto& s : ix.sheets) names.push_back(s.name + "$");
    for (auto& r : ix.ranges) names.push_back(r.name);
    return names;
  }
  // "Sheet1" names the worksheet Sheet1$ when no defined name is called so.
  std::optional<std::string> resolve(std::string_view name) override {
    if (auto* copy = hiddenCopy(std::string(name))) {
      if (!copy->exists()) return std::nullopt;
      return copy->resolve(name);
    }
    auto names = tableNames();
    for (auto& t : names) {
      if (sameNoCase(t, name)) return t;
    }
    for (auto& t : names) {
      if (!t.empty() && t.back() == '$' && sameNoCase(t.substr(0, t.size() - 1), name)) return t;
    }
    return std::nullopt;
  }
  std::vector<Field> fields(const std::string& table) override {
    if (auto* copy = hiddenCopy(table)) return copy->fields(table);
    return sheet(table).fields;
  }
  std::unique_ptr<Cursor> read(const std::string& table) override {
    if (auto* copy = hiddenCopy(table)) return copy->read(table);
    return std::make_unique<SheetCursor>(sheet(table));
  }
  std::unique_ptr<Writer> write(const std::string& table, const std::vector<Field>& fields) override {
    if (!writable()) fail(kReadOnly, "'" + file_.string() + "' is read-only");
    if (auto* copy = hiddenCopy(table)) return copy->write(table, fields);
    XlsxIndex ix = indexOf(package());
    for (auto& s : ix.sheets) {
      if (s.name + "$" == table) return std::make_unique<XlsxWriter>(file_, s.part);
    }
    fail(kReadOnly, "a named range cannot take new records");
  }
  void create(const TableDef& def) override {
    if (!writable()) fail(kReadOnly, "'" + file_.string() + "' is read-only");
    if (auto* copy = hiddenCopy(def.Name)) {
      std::error_code ec;
      fs::copy_file(file_, copy->file_, fs::copy_options::overwrite_existing, ec);
      if (ec) fail(kDiskFull, "cannot copy '" + file_.string() + "': " + ec.message());
      copy->create(def);
      return;
    }
    std::string name = def.Name;
    if (!name.empty() && name.back() == '$') name.pop_back();
    if (name.empty() || name.size() > 31 || name.find_first_of("[]:*?/\\") != std::string::npos) {
      fail(kInvalidArgument, "'" + def.Name + "' is not a valid worksheet name");
    }
    std::vector<Value> header;
    for (auto& f : def.Fields) header.emplace_back(f.Name);
    const std::string sheetXml = std::string(kSheetHead) + rowXml(0, header) + kSheetTail;
    if (!exists()) {
      Package created = Package::create(file_.string());
      created.replace("[Content_Types].xml",
          std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
          "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + kSheetContent + "\"/></Types>");
      created.replace("_rels/.rels",
          std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
      created.replace("xl/workbook.xml", newWorkbookPart(name));
      created.replace("xl/_rels/workbook.xml.rels",
          std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"" + kSheetType + "\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
      created.replace("xl/worksheets/sheet1.xml", sheetXml);
      savePackage(created, file_, false);
      return;
    }
    Package workbook = openPackage(file_);
    XlsxIndex ix = indexOf(workbook);
    auto wb = xmlPart(workbook, ix.workbook);
    auto rels = xmlPart(workbook, ix.rels);
    auto types = xmlPart(workbook, "[Content_Types].xml");
    // A free part name, relationship id and sheet id.
    int n = 1;
    std::string part;
    do part = "xl/worksheets/sheet" + std::to_string(n++) + ".xml";
    while (workbook.has(part));
    std::set<std::string> ids;
    for (auto r : elements(rels.document_element())) ids.insert(r.attribute("Id").value());
    std::string rid;
    n = 1;
    do rid = "rId" + std::to_string(n++);
    while (ids.count(rid));
    unsigned sheetId = 0;
    auto sheets = child(wb.document_element(), "sheets");
    for (auto s : elements(sheets)) sheetId = std::max(sheetId, s.attribute("sheetId").as_uint());
    std::string prefix;
    if (const char* colon = std::strchr(sheets.name(), ':')) prefix = std::string(sheets.name(), colon + 1);
    auto s = sheets.append_child((prefix + "sheet").c_str());
    s.append_attribute("name") = cp1252::toUtf8(name).c_str();
    s.append_attribute("sheetId") = sheetId + 1;
    // The relationship namespace's prefix as the workbook declares it.
    std::string relPrefix = "r";
    for (auto a : wb.document_element().attributes()) {
      if (std::string(a.value()) == kRelNs && std::strncmp(a.name(), "xmlns:", 6) == 0) relPrefix = a.name() + 6;
    }
    if (!wb.document_element().attribute(("xmlns:" + relPrefix).c_str())) {
      wb.document_element().append_attribute(("xmlns:" + relPrefix).c_str()) = kRelNs;
    }
    s.append_attribute((relPrefix + ":id").c_str()) = rid.c_str();
    auto r = rels.document_element().append_child("Relationship");
    r.append_attribute("Id") = rid.c_str();
    r.append_attribute("Type") = kSheetType;
    r.append_attribute("Target") = ("/" + part).c_str();
    auto o = types.document_element().append_child("Override");
    o.append_attribute("PartName") = ("/" + part).c_str();
    o.append_attribute("ContentType") = kSheetContent;
    workbook.replaceXml(ix.workbook, wb);
    workbook.replaceXml(ix.rels, rels);
    workbook.replaceXml("[Content_Types].xml", types);
    workbook.replace(part, sheetXml);
    savePackage(workbook, file_, true);
  }
  void drop(const std::string& table) override {
    if (!writable()) fail(kReadOnly, "'" + file_.string() + "' is read-only");
    if (hiddenCopy(table)) {
      std::error_code ec;
      fs::remove(copyOf(table), ec);
      return;
    }
    Parts parts(openPackage(file_));
    for (auto& s : parts.ix.sheets) {
      if (s.name + "$" != table) continue;
      size_t count = 0;
      for (auto e : elements(child(parts.wb.document_element(), "sheets"))) (void)e, ++count;
      if (count <= 1) {
        // A workbook cannot be left without a worksheet: the file goes with its last sheet.
        std::error_code ec;
        if (!fs::remove(file_, ec) || ec) fail(kAccessError, "cannot delete '" + file_.string() + "'");
        return;
      }
    }
    if (!parts.remove(table)) fail(kItemNotFound, "item not found in this collection");
    parts.save(file_);
  }
  // The new table of a replacement is a worksheet under a hidden name in a copy of the workbook beside it
  // (".NAME.karvelo-tmp-PID-TAG.xlsx"), made when the table is made; the workbook itself is not touched until
  // finishing removes the earlier table from the copy, gives the worksheet its name and writes the copy over the
  // workbook (renamed into place whole). A killed run leaves the workbook as it was, and its copy to the
  // temporaries sweep.
  TableReplacement beginReplacement(const std::string& table, const std::string& name) override {
    sweepFolder(file_.parent_path());
    return TableReplacement{table, name, hiddenTableName() + "$"};
  }
  void finishReplacement(const TableReplacement& replacement) override {
    if (!writable()) fail(kReadOnly, "'" + file_.string() + "' is read-only");
    const fs::path copy = copyOf(replacement.writeAs);
    std::error_code ec;
    if (!fs::exists(copy, ec)) fail(kTableNotFound, "the new table '" + replacement.name + "' was not written");
    Parts parts(openPackage(copy));
    std::string rid;
    for (auto& s : parts.ix.sheets) {
      if (s.name + "$" == replacement.writeAs) rid = s.rid;
    }
    if (rid.empty()) fail(kTableNotFound, "the new table '" + replacement.name + "' was not written");
    parts.remove(replacement.table);
    std::string name = replacement.name;
    if (!name.empty() && name.back() == '$') name.pop_back();
    for (auto e : elements(child(parts.wb.document_element(), "sheets"))) {
      if (std::string(attr(e, "id")) == rid) e.attribute("name") = cp1252::toUtf8(name).c_str();
    }
    parts.save(file_, true);
    fs::remove(copy, ec);
  }
  void abandonReplacement(const TableReplacement& replacement) override {
    std::error_code ec;
    fs::remove(copyOf(replacement.writeAs), ec);
  }
  fs::path file(const std::string&) override { return file_; }
  bool writable() const override { return !readOnly_ && !legacy_; }

 private:
  bool exists() const {
    std::error_code ec;
    return fs::exists(file_, ec);
  }
  // The copy of the workbook that holds a replacement's new table "karvelo~PID~TAG$":
  // ".NAME.karvelo-tmp-PID-TAGTAG.xlsx" (the tag written twice, to the length the temporaries sweep knows).
  fs::path copyOf(const std::string& hidden) const {
    std::string rest = hidden.substr(std::string_view("karvelo~").size());
    if (!rest.empty() && rest.back() == '$') rest.pop_back();
    const size_t tilde = rest.find('~');
    const std::string pid = rest.substr(0, tilde), tag = tilde == std::string::npos ? "" : rest.substr(tilde + 1);
    return file_.parent_path() /
           ("." + file_.stem().string() + ".karvelo-tmp-" + pid + "-" + tag + tag + file_.extension().string());
  }
  // The store of that copy, for a hidden table's name; nothing for the workbook's own tables.
  WorkbookStore* hiddenCopy(const std::string& table) {
    if (hidden_ || !table.starts_with("karvelo~") || legacy_) return nullptr;
    const fs::path copy = copyOf(table);
    if (!copy_ || copy_->file_ != copy) {
      copy_ = std::make_unique<WorkbookStore>(copy, hdr_, imex_, readOnly_, true);
    }
    return copy_.get();
  }
  // The workbook as it stands on disk, read again only when the file has changed since.
  const Package& package() {
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0) fail(kFileNotFound, "could not find file '" + file_.string() + "'");
    const Stamp now{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    if (!package_ || !(now == stamp_)) {
      package_ = std::make_unique<Package>(openPackage(file_));
      stamp_ = now;
    }
    return *package_;
  }
  Sheet sheet(const std::string& table) {
    if (legacy_) {
      auto names = tableNames();
      for (unsigned i = 0; i < names.size(); ++i) {
        if (names[i] == table) return sheetOf(readXlsSheet(xls_, i), hdr_, imex_);
      }
      fail(kTableNotFound, "cannot find the table '" + table + "'");
    }
    const Package& workbook = package();
    XlsxIndex ix = indexOf(workbook);
    for (auto& s : ix.sheets) {
      if (s.name + "$" == table) return sheetOf(readSheet(workbook, ix, s.part), hdr_, imex_);
    }
    for (auto& r : ix.ranges) {
      if (r.name != table) continue;
      for (auto& s : ix.sheets) {
        if (s.name != r.sheet) continue;
        Cells all = readSheet(workbook, ix, s.part);
        Cells part;
        for (size_t row = r.r0; row <= r.r1 && row < all.size(); ++row) {
          std::vector<std::optional<Value>> cells;
          for (size_t c = r.c0; c <= r.c1; ++c) cells.push_back(c < all[row].size() ? all[row][c] : std::nullopt);
          part.push_back(std::move(cells));
        }
        return sheetOf(std::move(part), hdr_, imex_);
      }
    }
    fail(kTableNotFound, "cannot find the table '" + table + "'");
  }

  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t seconds = 0;
    long nanoseconds = 0;
    bool operator==(const Stamp&) const = default;
  };

  fs::path file_;
  bool hdr_, imex_, readOnly_;
  bool legacy_ = false;
  const void* xls_ = nullptr;
  std::unique_ptr<Package> package_;
  Stamp stamp_;
  bool hidden_ = false;                   // the store of a copy that holds a replacement's new table
  std::unique_ptr<WorkbookStore> copy_;   // the store of such a copy
};

}  // namespace

std::unique_ptr<Store> openWorkbookStore(const fs::path& file, bool hdr, bool imex, bool readOnly) {
  return std::make_unique<WorkbookStore>(file, hdr, imex, readOnly);
}

}  // namespace karvelo::tables

// HTML tables. "HTML Import;" opens one HTML file whose <table> elements are its tables, named by their
// <caption> (else Table1, Table2 ...); the file's own name, with or without its extension, names its first
// table. "HTML Export;" opens a folder in which every .htm/.html file is one table named by its file name.
//
// Reading goes through libxml2's HTML parser (which recovers from the usual faults of hand-made pages and
// never fetches anything). The header row is the first row when it is made of <th> cells; otherwise the
// columns are F1, F2 ... Cell text has its white space folded as a browser shows it. Writing is ours: one
// document with one table, every byte above 127 written as a character reference (through the Windows-1252
// bridge), so the file is plain ASCII and reads the same in any browser or spreadsheet.
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "cp1252.h"
#include "files.h"
#include "store.h"

namespace karvelo::tables {

namespace fs = std::filesystem;

namespace {

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// How deep libxml2's parser follows nested elements (its xmlParserMaxDepth without XML_PARSE_HUGE).
constexpr int kDeepestHtml = 256;

bool named(const xmlNode* n, const char* name) {
  return n && n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

Doc parse(const fs::path& file) {
  std::ifstream probe(file, std::ios::binary);
  std::string head(2048, '\0');
  probe.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(probe.gcount()));
  if (!probe && head.empty() && !fs::exists(file)) fail(kFileNotFound, "could not find file '" + file.string() + "'");
  // A page that does not name its character set is taken as Windows-1252, the system's ANSI code page.
  const bool namesCharset = upper(head).find("CHARSET") != std::string::npos;
  std::unique_ptr<htmlParserCtxt, void (*)(htmlParserCtxtPtr)> context(htmlNewParserCtxt(), htmlFreeParserCtxt);
  if (!context) fail(kUnrecognisedFormat, "'" + file.string() + "' cannot be read as HTML");
  Doc doc(htmlCtxtReadFile(context.get(), file.c_str(), namesCharset ? nullptr : "windows-1252",
                           HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
  if (!doc) fail(kUnrecognisedFormat, "'" + file.string() + "' cannot be read as HTML");
  // The parser recovers from the usual faults of a page and reads on; the faults it cannot recover from stop it
  // where they stand, and the rest of the page would be lost without a word. Elements nested deeper than the
  // parser follows (tables in tables in tables ...) are the one a page can carry.
  if (context->disableSAX) {
    const xmlError* e = xmlCtxtGetLastError(context.get());
    const std::string reason = e && e->message ? e->message : "";
    if (reason.find("depth") != std::string::npos) {
      fail(kUnrecognisedFormat, "'" + file.string() + "' nests its elements (tables inside tables) more than " +
                                    std::to_string(kDeepestHtml) +
                                    " levels deep, deeper than the reader follows; the text inside them cannot be "
                                    "read, so the page is refused");
    }
    fail(kUnrecognisedFormat, "'" + file.string() + "' cannot be read to its end: " +
                                  reason.substr(0, reason.find_last_not_of('\n') + 1));
  }
  return doc;
}

// Every table of the page in document order, nested tables too, found by walking the tree without recursion.
void collectTables(xmlNode* root, std::vector<xmlNode*>& out) {
  for (xmlNode* n = root; n;) {
    if (named(n, "table")) out.push_back(n);
    if (n->children) {
      n = n->children;
      continue;
    }
    while (n && n != root && !n->next) n = n->parent;
    if (!n || n == root) break;
    n = n->next;
  }
}

std::string folded(const std::string& utf8) {
  std::string out;
  bool space = false;
  for (char c : utf8) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

std::string textOf(xmlNode* n) {
  xmlChar* s = xmlNodeGetContent(n);
  std::string t = s ? reinterpret_cast<const char*>(s) : "";
  xmlFree(s);
  return cp1252::fromUtf8(folded(t));
}

std::string captionOf(xmlNode* table) {
  for (xmlNode* c = table->children; c; c = c->next) {
    if (named(c, "caption")) return textOf(c);
  }
  return {};
}

// The rows of a table (not of the tables nested in it), each as its cells.
void collectRows(xmlNode* n, std::vector<xmlNode*>& rows) {
  for (; n; n = n->next) {
    if (named(n, "tr")) rows.push_back(n);
    else if (named(n, "thead") || named(n, "tbody") || named(n, "tfoot")) collectRows(n->children, rows);
  }
}

struct Grid {
  std::vector<Field> fields;
  std::vector<std::vector<std::optional<std::string>>> rows;
};

Grid gridOf(xmlNode* table) {
  std::vector<xmlNode*> rows;
  collectRows(table->children, rows);
  Grid g;
  size_t columns = 0;
  bool header = false;
  for (size_t r = 0; r < rows.size(); ++r) {
    std::vector<std::optional<std::string>> cells;
    bool allTh = true;
    for (xmlNode* c = rows[r]->children; c; c = c->next) {
      if (named(c, "td") || named(c, "th")) {
        if (!named(c, "th")) allTh = false;
        std::string t = textOf(c);
        cells.push_back(t.empty() ? std::nullopt : std::optional(t));
      }
    }
    if (r == 0 && allTh && !cells.empty()) {
      header = true;
      for (size_t i = 0; i < cells.size(); ++i) {
        g.fields.push_back(Field{cells[i] ? *cells[i] : "", dbText, 255});
      }
      columns = cells.size();
      continue;
    }
    columns = std::max(columns, cells.size());
    g.rows.push_back(std::move(cells));
  }
  (void)header;
  g.fields.resize(std::max<size_t>(columns, 1), Field{"", dbText, 255});
  for (size_t i = 0; i < g.fields.size(); ++i) {
    if (g.fields[i].Name.empty()) g.fields[i].Name = "F" + std::to_string(i + 1);
    for (auto& row : g.rows) {
      if (i < row.size() && row[i] && row[i]->size() > 255) g.fields[i] = Field{g.fields[i].Name, dbMemo, 0};
    }
  }
  return g;
}

class GridCursor : public Cursor {
 public:
  explicit GridCursor(Grid g) : g_(std::move(g)) {}
  bool next(std::vector<Value>& row) override {
    if (at_ >= g_.rows.size()) return false;
    row.assign(g_.fields.size(), Value{});
    const auto& cells = g_.rows[at_++];
    for (size_t i = 0; i < cells.size() && i < row.size(); ++i) {
      if (cells[i]) row[i] = Value(*cells[i]);
    }
    return true;
  }

 private:
  Grid g_;
  size_t at_ = 0;
};

std::string escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (c < 0x80) {
          out += static_cast<char>(c);
        } else {
          char ref[16];
          snprintf(ref, sizeof ref, "&#%u;", static_cast<unsigned>(cp1252::toUnicode(c)));
          out += ref;
        }
    }
  }
  return out;
}

std::string documentHead(const std::string& title, const std::vector<Field>& fields) {
  std::string s =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + escaped(title) +
      "</title>\n</head>\n<body>\n<table border=\"1\">\n<caption>" + escaped(title) + "</caption>\n<thead>\n<tr>";
  for (const Field& f : fields) s += "<th>" + escaped(f.Name) + "</th>";
  return s + "</tr>\n</thead>\n<tbody>\n";
}

const char* const kDocumentTail = "</tbody>\n</table>\n</body>\n</html>\n";

// Writes the whole document again as a file without a name (see ReplacementFile): the rows the file had, then
// the new ones; a run killed on the way leaves nothing beside it.
class HtmlWriter : public Writer {
 public:
  HtmlWriter(const fs::path& file, const std::string& title, const std::vector<Field>& fields)
      : file_(file), out_(file) {
    if (!out_.isOpen()) fail(kDiskFull, "cannot write '" + file.string() + "': " + std::strerror(errno));
    if (!out_.write(documentHead(title, fields))) failWrite();
    Doc doc = parse(file);
    std::vector<xmlNode*> tables;
    collectTables(xmlDocGetRootElement(doc.get()), tables);
    if (!tables.empty()) {
      Grid g = gridOf(tables.front());
      std::vector<Value> row;
      GridCursor c(std::move(g));
      while (c.next(row)) append(row);
    }
  }
  ~HtmlWriter() override {
    try {
      commit();
    } catch (...) {
    }
  }
  void append(const std::vector<Value>& row) override {
    std::string s = "<tr>";
    for (const Value& v : row) s += "<td>" + (v.isNull() ? std::string() : escaped(v.text())) + "</td>";
    s += "</tr>\n";
    if (!out_.write(s)) failWrite();
  }
  void commit() override {
    if (done_) return;
    done_ = true;
    if (!out_.write(kDocumentTail) || !out_.commit(Durability::Durable)) failWrite();
  }

 private:
  [[noreturn]] void failWrite() {
    done_ = true;
    fail(kDiskFull, "cannot write '" + file_.string() + "': " + std::strerror(errno));
  }
  fs::path file_;
  ReplacementFile out_;
  bool done_ = false;
};

class HtmlImportStore : public Store {
 public:
  explicit HtmlImportStore(const fs::path& file) : file_(file), doc_(parse(file)) {
    collectTables(xmlDocGetRootElement(doc_.get()), tables_);
    for (size_t i = 0; i < tables_.size(); ++i) {
      std::string name = captionOf(tables_[i]);
      if (name.empty()) name = "Table" + std::to_string(i + 1);
      names_.push_back(name);
    }
  }
  std::vector<std::string> tableNames() override { return names_; }
  std::optional<std::string> resolve(std::string_view name) override {
    for (auto& n : names_) {
      if (sameNoCase(n, name)) return n;
    }
    // The page's own name stands for its first table.
    if (!names_.empty() && (sameNoCase(name, file_.filename().string()) || sameNoCase(name, file_.stem().string()))) {
      return names_.front();
    }
    return std::nullopt;
  }
  std::vector<Field> fields(const std::string& table) override { return gridOf(tableNode(table)).fields; }
  std::unique_ptr<Cursor> read(const std::string& table) override {
    return std::make_unique<GridCursor>(gridOf(tableNode(table)));
  }
  std::unique_ptr<Writer> write(const std::string&, const std::vector<Field>&) override {
    fail(kReadOnly, "an imported HTML page is read-only");
  }
  void create(const TableDef&) override { fail(kReadOnly, "an imported HTML page is read-only"); }
  void drop(const std::string&) override { fail(kReadOnly, "an imported HTML page is read-only"); }
  fs::path file(const std::string&) override { return file_; }
  bool writable() const override { return false; }

 private:
  xmlNode* tableNode(const std::string& table) {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (names_[i] == table) return tables_[i];
    }
    fail(kTableNotFound, "cannot find the table '" + table + "'");
  }
  fs::path file_;
  Doc doc_;
  std::vector<xmlNode*> tables_;
  std::vector<std::string> names_;
};

bool isHtml(const fs::path& p) {
  return sameNoCase(p.extension().string(), ".htm") || sameNoCase(p.extension().string(), ".html");
}

class HtmlExportStore : public Store {
 public:
  explicit HtmlExportStore(const fs::path& folder) : folder_(folder) { completeSwaps(folder); }
  std::vector<std::string> tableNames() override {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder_, ec)) {
      if (e.is_regular_file() && isHtml(e.path())) names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::optional<std::string> resolve(std::string_view name) override {
    fs::path f = entryNoCase(folder_, fileOf(std::string(name)));
    if (f.empty() || !fs::is_regular_file(f)) return std::nullopt;
    return f.filename().string();
  }
  std::vector<Field> fields(const std::string& table) override { return gridOf(first(table).second).fields; }
  std::unique_ptr<Cursor> read(const std::string& table) override {
    return std::make_unique<GridCursor>(gridOf(first(table).second));
  }
  std::unique_ptr<Writer> write(const std::string& table, const std::vector<Field>& fields) override {
    return std::make_unique<HtmlWriter>(file(table), titleOf(table), fields);
  }
  // The new table of a replacement: ".NAME.karvelo-tmp-PID-TAG.htm".
  std::string hiddenName(const std::string& table) override {
    return temporaryBeside(file(table), true).filename().string();
  }
  void create(const TableDef& def) override {
    const std::string name = fileOf(def.Name);
    if (name.find('/') != std::string::npos || name == "." || name == "..") {
      fail(kInvalidArgument, "'" + def.Name + "' is not a valid table name");
    }
    const std::string content = documentHead(titleOf(name), def.Fields) + kDocumentTail;
    if (!replaceFile(folder_ / name, content, Durability::Durable)) {
      fail(kDiskFull, "cannot create '" + (folder_ / name).string() + "'");
    }
  }
  void drop(const std::string& table) override {
    std::error_code ec;
    if (!fs::remove(file(table), ec) || ec) fail(kAccessError, "cannot delete '" + file(table).string() + "'");
  }
  fs::path file(const std::string& table) override {
    fs::path f = entryNoCase(folder_, fileOf(table));
    return f.empty() ? folder_ / fileOf(table) : f;
  }
  int32_t missingTable() const override { return kObjectNotFound; }

 private:
  static std::string fileOf(const std::string& table) {
    return isHtml(table) ? table : table + ".htm";
  }
  // A page's title and caption: its file's name without the extension (the name of the table it replaces, for a
  // page written under a hidden name).
  static std::string titleOf(const std::string& table) {
    const std::string name = fileOf(table);
    return fs::path(hiddenFileTarget(name).value_or(name)).stem().string();
  }
  std::pair<Doc, xmlNode*> first(const std::string& table) {
    // The document stays alive with the store's cache while the grid is made from it.
    cache_ = parse(file(table));
    std::vector<xmlNode*> tables;
    collectTables(xmlDocGetRootElement(cache_.get()), tables);
    if (tables.empty()) fail(kObjectNotFound, "'" + table + "' holds no table");
    return {Doc{}, tables.front()};
  }
  fs::path folder_;
  Doc cache_;
};

}  // namespace

std::unique_ptr<Store> openHtmlImportStore(const fs::path& file) { return std::make_unique<HtmlImportStore>(file); }
std::unique_ptr<Store> openHtmlExportStore(const fs::path& folder) { return std::make_unique<HtmlExportStore>(folder); }

}  // namespace karvelo::tables

// Delimited text tables: a folder of text files, each one table named after its file with "#" for the dot
// ("people#txt" is people.txt), described by the folder's Schema.ini:
//
//   [people.txt]
//   ColNameHeader=True
//   Format=TabDelimited | CSVDelimited | Delimited(;)
//   CharacterSet=ANSI
//
// A file without a section is comma-separated with a header row. Quoted values may hold the delimiter, doubled
// quotes and line breaks. Every column is text; one whose longest value does not fit a text field (255) is a
// memo. A row with more values than the header gets columns of its own (F4, F5 ...), so nothing of it is lost;
// a shorter row leaves the rest Null. A quote left open at the end of the file is refused (3343).
#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

#include "files.h"
#include "store.h"

namespace karvelo::tables {

namespace fs = std::filesystem;

namespace {

struct Layout {
  char delimiter = ',';
  bool header = true;
};

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  return s.substr(b);
}

// The section of Schema.ini for one file, or the defaults. The new table of a replacement, written under a hidden
// name, is described by its own section when it has one, else by the section of the table it replaces.
Layout layoutOf(const fs::path& folder, const std::string& fileName) {
  Layout layout;
  fs::path ini = entryNoCase(folder, "Schema.ini");
  if (ini.empty()) return layout;
  std::ifstream in(ini, std::ios::binary);
  std::string line;
  bool inSection = false, found = false;
  const std::optional<std::string> replaced = hiddenFileTarget(fileName);
  bool ownSection = false;
  while (std::getline(in, line)) {
    line = trimmed(line);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      const std::string section = line.substr(1, line.size() - 2);
      if (sameNoCase(section, fileName)) {
        // A hidden table's own section holds over its target's, read so far.
        if (ownSection) break;
        layout = Layout{};
        inSection = found = ownSection = true;
        continue;
      }
      if (replaced && !found && sameNoCase(section, *replaced)) {
        inSection = found = true;
        continue;
      }
      if (found && !replaced) break;  // the first section for the file holds
      inSection = false;
      continue;
    }
    if (!inSection) continue;
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = upper(trimmed(line.substr(0, eq)));
    std::string value = trimmed(line.substr(eq + 1));
    std::string uv = upper(value);
    if (key == "FORMAT") {
      if (uv == "TABDELIMITED") layout.delimiter = '\t';
      else if (uv == "CSVDELIMITED") layout.delimiter = ',';
      else if (uv.rfind("DELIMITED(", 0) == 0 && value.size() >= 12) layout.delimiter = value[10];
    } else if (key == "COLNAMEHEADER") {
      layout.header = uv != "FALSE";
    }
  }
  return layout;
}

// Schema.ini with the section of `from` given to `to` in place of the section `to` had; without a section of
// `from`, the content as it was. An empty `to` removes the section of `from`.
std::optional<std::string> movedSection(const std::string& content, const std::string& from, const std::string& to) {
  std::string out;
  bool skipping = false, moved = false;
  size_t at = 0;
  while (at < content.size()) {
    size_t end = content.find('\n', at);
    end = end == std::string::npos ? content.size() : end + 1;
    const std::string line = content.substr(at, end - at);
    at = end;
    const std::string bare = trimmed(line);
    if (!bare.empty() && bare.front() == '[' && bare.back() == ']') {
      const std::string section = bare.substr(1, bare.size() - 2);
      skipping = false;
      if (sameNoCase(section, from)) {
        moved = true;
        if (to.empty()) {
          skipping = true;
          continue;
        }
        out += "[" + to + "]\r\n";
        continue;
      }
      if (!to.empty() && sameNoCase(section, to)) {
        skipping = true;
        continue;
      }
    }
    if (!skipping) out += line;
  }
  if (!moved) return std::nullopt;
  return out;
}

// The names of the sections of Schema.ini.
std::vector<std::string> sectionsOf(const std::string& content) {
  std::vector<std::string> names;
  size_t at = 0;
  while (at < content.size()) {
    size_t end = content.find('\n', at);
    end = end == std::string::npos ? content.size() : end + 1;
    const std::string bare = trimmed(content.substr(at, end - at));
    at = end;
    if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') names.push_back(bare.substr(1, bare.size() - 2));
  }
  return names;
}

std::string contentOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads delimited records one at a time.
class Parser {
 public:
  Parser(const fs::path& file, char delimiter) : in_(file, std::ios::binary), delimiter_(delimiter) {
    if (!in_) fail(kAccessError, "cannot read '" + file.string() + "'");
  }
  // The next record's values (nullopt for an empty value); false at the end of the file.
  bool next(std::vector<std::optional<std::string>>& values) {
    values.clear();
    int c = get();
    // Blank lines between records are not records.
    while (c == '\r' || c == '\n') c = get();
    if (c == EOF) return false;
    ++record_;
    std::string value;
    bool any = false;
    for (;;) {
      if (c == '"' && !any && value.empty()) {
        any = true;
        for (;;) {
          c = get();
          if (c == EOF) fail(kUnrecognisedFormat, "a quoted value of record " + std::to_string(record_) + " is not closed");
          if (c == '"') {
            int d = get();
            if (d == '"') {
              value += '"';
              continue;
            }
            c = d;
            break;
          }
          value += static_cast<char>(c);
        }
        // Anything between the closing quote and the delimiter belongs to the value.
        while (c != EOF && c != delimiter_ && c != '\r' && c != '\n') {
          value += static_cast<char>(c);
          c = get();
        }
      }
      if (c == delimiter_) {
        values.push_back(any || !value.empty() ? std::optional(value) : std::nullopt);
        value.clear();
        any = false;
        c = get();
        continue;
      }
      if (c == EOF || c == '\r' || c == '\n') {
        values.push_back(any || !value.empty() ? std::optional(value) : std::nullopt);
        if (c == '\r') {
          int d = get();
          if (d != '\n' && d != EOF) unget();
        }
        return true;
      }
      value += static_cast<char>(c);
      c = get();
    }
  }

 private:
  int get() {
    if (pos_ == len_) {
      in_.read(buf_, sizeof buf_);
      len_ = static_cast<size_t>(in_.gcount());
      pos_ = 0;
      if (len_ == 0) return EOF;
    }
    last_ = static_cast<unsigned char>(buf_[pos_++]);
    return last_;
  }
  void unget() { --pos_; }
  std::ifstream in_;
  char delimiter_;
  char buf_[65536];
  size_t pos_ = 0, len_ = 0;
  int last_ = 0;
  int64_t record_ = 0;
};

struct Shape {
  std::vector<Field> fields;
  fs::file_time_type stamp;
  uintmax_t size = 0;
};

class TextCursor : public Cursor {
 public:
  TextCursor(const fs::path& file, const Layout& layout, size_t columns)
      : parser_(std::make_unique<Parser>(file, layout.delimiter)), columns_(columns) {
    if (layout.header) parser_->next(values_);
  }
  bool next(std::vector<Value>& row) override {
    if (!parser_->next(values_)) return false;
    row.assign(columns_, Value{});
    for (size_t i = 0; i < values_.size() && i < columns_; ++i) {
      if (values_[i]) row[i] = Value(*values_[i]);
    }
    return true;
  }

 private:
  std::unique_ptr<Parser> parser_;
  size_t columns_;
  std::vector<std::optional<std::string>> values_;
};

std::string quoted(const std::string& v, char delimiter) {
  if (v.find_first_of(std::string("\"\r\n") + delimiter) == std::string::npos) return v;
  std::string out = "\"";
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

// Writes the table's file again as a file without a name (see ReplacementFile): the rows it had, then the new
// ones; a run killed on the way leaves nothing beside it.
class TextWriter : public Writer {
 public:
  TextWriter(const fs::path& file, char delimiter) : file_(file), out_(file), delimiter_(delimiter) {
    if (!out_.isOpen()) fail(kDiskFull, "cannot write '" + file.string() + "': " + std::strerror(errno));
    std::ifstream earlier(file, std::ios::binary);
    if (!earlier) fail(kDiskFull, "cannot copy '" + file.string() + "': " + std::strerror(errno));
    std::string piece(1 << 16, '\0');
    while (earlier.read(piece.data(), static_cast<std::streamsize>(piece.size())) || earlier.gcount() > 0) {
      if (!out_.write(std::string_view(piece.data(), static_cast<size_t>(earlier.gcount())))) failWrite();
    }
    if (earlier.bad()) fail(kDiskFull, "cannot copy '" + file.string() + "'");
  }
  ~TextWriter() override {
    try {
      commit();
    } catch (...) {
    }
  }
  void append(const std::vector<Value>& row) override {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      if (i) line += delimiter_;
      if (!row[i].isNull()) line += quoted(row[i].text(), delimiter_);
    }
    line += "\r\n";
    if (!out_.write(line)) failWrite();
  }
  void commit() override {
    if (done_) return;
    done_ = true;
    if (!out_.commit(Durability::Durable)) failWrite();
  }

 private:
  [[noreturn]] void failWrite() {
    done_ = true;
    fail(kDiskFull, "cannot write '" + file_.string() + "': " + std::strerror(errno));
  }
  fs::path file_;
  ReplacementFile out_;
  char delimiter_;
  bool done_ = false;
};

bool isTextExtension(const fs::path& p) {
  for (const char* e : {".txt", ".csv", ".tab", ".asc"}) {
    if (sameNoCase(p.extension().string(), e)) return true;
  }
  return false;
}

class TextStore : public Store {
 public:
  explicit TextStore(const fs::path& folder) : folder_(folder) { completeSwaps(folder); }

  std::vector<std::string> tableNames() override {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder_, ec)) {
      if (e.is_regular_file() && isTextExtension(e.path())) names.push_back(tableOf(e.path().filename().string()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::optional<std::string> resolve(std::string_view name) override {
    fs::path f = entryNoCase(folder_, fileOf(std::string(name)));
    if (f.empty() || !fs::is_regular_file(f)) return std::nullopt;
    return tableOf(f.filename().string());
  }
  std::vector<Field> fields(const std::string& table) override { return shape(table).fields; }
  std::unique_ptr<Cursor> read(const std::string& table) override {
    const size_t columns = shape(table).fields.size();
    return std::make_unique<TextCursor>(file(table), layoutOf(folder_, fileOf(table)), columns);
  }
  std::unique_ptr<Writer> write(const std::string& table, const std::vector<Field>&) override {
    return std::make_unique<TextWriter>(file(table), layoutOf(folder_, fileOf(table)).delimiter);
  }
  // The file's bytes are the values' bytes: UTF-8 text is read and written as it stands.
  bool keepsUnicode() const override { return true; }
  std::unique_ptr<Cursor> readUnicode(const std::string& table) override { return read(table); }
  std::unique_ptr<Writer> writeUnicode(const std::string& table, const std::vector<Field>& fields) override {
    return write(table, fields);
  }
  void create(const TableDef& def) override {
    const std::string name = fileOf(def.Name);
    if (name.find('/') != std::string::npos || name == "." || name == "..") {
      fail(kInvalidArgument, "'" + def.Name + "' is not a valid table name");
    }
    const Layout layout = layoutOf(folder_, name);
    std::string content;
    if (layout.header) {
      for (size_t i = 0; i < def.Fields.size(); ++i) {
        if (i) content += layout.delimiter;
        content += quoted(def.Fields[i].Name, layout.delimiter);
      }
      content += "\r\n";
    }
    if (!replaceFile(folder_ / name, content, Durability::Durable)) {
      fail(kDiskFull, "cannot create '" + (folder_ / name).string() + "'");
    }
  }
  void drop(const std::string& table) override {
    std::error_code ec;
    if (!fs::remove(file(table), ec) || ec) fail(kAccessError, "cannot delete '" + file(table).string() + "'");
  }
  // The new table of a replacement: ".NAME.karvelo-tmp-PID-TAG.txt".
  std::string hiddenName(const std::string& table) override {
    return tableOf(temporaryBeside(file(table), true).filename().string());
  }
  // The new table's file takes the place of the earlier one, and a section of Schema.ini written for it takes the
  // place of the earlier table's section, in the same swap.
  Swap swapOf(const TableReplacement& replacement) override {
    const fs::path from = file(replacement.writeAs), to = file(replacement.table);
    Swap swap;
    const fs::path ini = entryNoCase(folder_, "Schema.ini");
    if (!ini.empty()) {
      if (auto content = movedSection(contentOf(ini), from.filename().string(), to.filename().string())) {
        const fs::path staged = temporaryBeside(ini, true);
        if (!replaceFile(staged, *content, Durability::Durable, ".")) {
          fail(kDiskFull, "cannot write '" + ini.string() + "': " + std::strerror(errno));
        }
        swap.renames.emplace_back(staged, ini);
      }
    }
    swap.renames.emplace_back(from, to);
    return swap;
  }
  // Besides the files of runs that are gone, the sections of Schema.ini written for their new tables go.
  TableReplacement beginReplacement(const std::string& table, const std::string& name) override {
    TableReplacement replacement = Store::beginReplacement(table, name);
    const fs::path ini = entryNoCase(folder_, "Schema.ini");
    if (ini.empty()) return replacement;
    std::string content = contentOf(ini);
    bool changed = false;
    for (const std::string& section : sectionsOf(content)) {
      if (!hiddenFileOfGoneRun(section)) continue;
      if (auto without = movedSection(content, section, "")) content = *without, changed = true;
    }
    if (changed && !replaceFile(ini, content, Durability::Durable)) {
      fail(kDiskFull, "cannot write '" + ini.string() + "': " + std::strerror(errno));
    }
    return replacement;
  }
  // The new table's file goes, and the section of Schema.ini written for it.
  void abandonReplacement(const TableReplacement& replacement) override {
    const std::string hidden = fileOf(replacement.writeAs);
    Store::abandonReplacement(replacement);
    const fs::path ini = entryNoCase(folder_, "Schema.ini");
    if (ini.empty()) return;
    if (auto content = movedSection(contentOf(ini), hidden, "")) replaceFile(ini, *content, Durability::Durable);
  }
  fs::path file(const std::string& table) override {
    fs::path f = entryNoCase(folder_, fileOf(table));
    return f.empty() ? folder_ / fileOf(table) : f;
  }
  int32_t missingTable() const override { return kObjectNotFound; }

 private:
  static std::string tableOf(const std::string& fileName) {
    std::string t = fileName;
    auto dot = t.rfind('.');
    if (dot != std::string::npos) t[dot] = '#';
    return t;
  }
  static std::string fileOf(const std::string& table) {
    std::string f = table;
    auto hash = f.rfind('#');
    if (hash != std::string::npos) f[hash] = '.';
    else if (f.find('.') == std::string::npos) f += ".txt";
    return f;
  }
  // The columns of a table: the header's names (F1, F2 ... where it has none), as many as the widest row.
  const Shape& shape(const std::string& table) {
    const fs::path f = file(table);
    std::error_code ec;
    const auto stamp = fs::last_write_time(f, ec);
    const auto size = fs::file_size(f, ec);
    if (ec) fail(kObjectNotFound, "cannot find '" + f.string() + "'");
    Shape& s = shapes_[f.string()];
    if (!s.fields.empty() && s.stamp == stamp && s.size == size) return s;
    const Layout layout = layoutOf(folder_, fileOf(table));
    Parser parser(f, layout.delimiter);
    std::vector<std::optional<std::string>> values;
    std::vector<std::string> names;
    std::vector<size_t> longest;
    if (layout.header && parser.next(values)) {
      for (auto& v : values) names.push_back(v ? *v : "");
    }
    while (parser.next(values)) {
      if (values.size() > longest.size()) longest.resize(values.size(), 0);
      for (size_t i = 0; i < values.size(); ++i) {
        if (values[i]) longest[i] = std::max(longest[i], values[i]->size());
      }
    }
    const size_t columns = std::max(names.size(), longest.size());
    s.fields.clear();
    for (size_t i = 0; i < columns; ++i) {
      std::string name = i < names.size() ? names[i] : "";
      if (name.empty()) name = "F" + std::to_string(i + 1);
      const bool memo = i < longest.size() && longest[i] > 255;
      s.fields.push_back(Field{name, memo ? dbMemo : dbText, memo ? 0 : 255});
    }
    if (s.fields.empty()) s.fields.push_back(Field{"F1", dbText, 255});
    s.stamp = stamp;
    s.size = size;
    return s;
  }

  fs::path folder_;
  std::map<std::string, Shape> shapes_;
};

}  // namespace

std::unique_ptr<Store> openTextStore(const fs::path& folder) { return std::make_unique<TextStore>(folder); }

}  // namespace karvelo::tables

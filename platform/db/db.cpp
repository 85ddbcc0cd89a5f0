/*
 * Gives the program its tables on top of SQLite, with legacy-font bytes on the caller's side and
 * UTF-8 in the file. Database::open finds or makes a connection shared by the handles on one file,
 * and each handle adds its own read-only flag. Tables linked from other files are attached, and
 * Impl::target turns a table name into the SQL name that is read and written. A Recordset loads
 * its rows at once and writes back by rowid, while Reader and Inserter work row by row through one
 * prepared statement. SQLite failures become DbError in raise.
 */
#include "db.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include "cp1252.h"

namespace karvelo::db {
namespace fs = std::filesystem;

namespace {

constexpr const char* kLinkTable = "MSysKarveloLinks";
constexpr const char* kRowIdColumn = "__karvelo_rowid";
constexpr const char* kConnectPrefix = ";DATABASE=";

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && sameNoCase(s.substr(0, prefix.size()), prefix);
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds ASCII letters only; other bytes compare as they are. tableNames sorts with it, so "alpha"
// comes before "Beta".
bool lessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return lower(x) < lower(y); });
}

// The name inside an SQLite message such as "no such table: main.Foo".
std::string nameAfterColon(const std::string& msg) {
  size_t colon = msg.find(": ");
  std::string name = colon == std::string::npos ? std::string() : msg.substr(colon + 2);
  if (size_t dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1);
  return name;
}

[[noreturn]] void raise(sqlite3* db, int rc, std::string_view context = {}) {
  // The extended code comes from the connection, because it tells a duplicate key from an empty
  // required field where the plain code says only "constraint". The message is copied at once, as
  // the next SQLite call may overwrite it.
  int extended = db ? sqlite3_extended_errcode(db) : rc;
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  std::string where = context.empty() ? std::string() : " (" + std::string(context) + ")";
  // The low byte of an extended code is its primary code: 2067 (unique constraint) & 0xFF gives
  // 19, SQLITE_CONSTRAINT. Cases that break out end in the kReservedError throw at the bottom.
  switch (rc & 0xFF) {
    case SQLITE_CONSTRAINT:
      if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY)
        throw DbError(kDuplicateKey,
                      "The changes were not made because they would create duplicate values in the index, "
                      "primary key or relationship: " + msg);
      if (extended == SQLITE_CONSTRAINT_NOTNULL) throw DbError(kFieldRequired, "A required field is empty: " + msg);
      break;
    case SQLITE_READONLY:
      throw DbError(kReadOnly, "Cannot update. Database or object is read-only" + where + ".");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      throw DbError(kRecordLocked, "Could not update; currently locked" + where + ".");
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      throw DbError(kUnrecognisedFormat, "Unrecognized database format" + where + ".");
    case SQLITE_FULL:
    case SQLITE_IOERR:
      throw DbError(kDiskFull, "The disk refused the write" + where + ": " + msg + ".");
    case SQLITE_CANTOPEN:
      throw DbError(kCannotOpenFile, "Cannot open the database file" + where + ".");
    case SQLITE_ERROR:
      // SQLite reports a missing table or column under its general error code, so the start of the
      // message text is the only thing that tells them apart.
      if (msg.rfind("no such table", 0) == 0 || msg.rfind("no such view", 0) == 0)
        throw DbError(kTableNotFound, "Cannot find the input table or query '" + nameAfterColon(msg) +
                                          "'. Make sure it exists and that its name is spelled correctly.");
      if (msg.rfind("no such column", 0) == 0)
        throw DbError(kTooFewParameters, "Too few parameters: no field '" + nameAfterColon(msg) + "'.");
      break;
    default: break;
  }
  throw DbError(kReservedError, msg + where);
}

// In a URI filename '?', '#' and '%' have meanings of their own, so a path holding them would be
// cut or misread. Slashes stay as they are; a blank becomes %20. The buffer of four holds '%', two
// digits and the terminator.
std::string percentEncode(std::string_view path) {
  std::string out;
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// The path is made absolute, so the URI does not depend on the working directory. connect adds a
// "c" to the end of this string to turn mode=rw into mode=rwc, so the mode has to stay last.
std::string fileUri(const fs::path& file, bool readOnly) {
  return "file:" + percentEncode(fs::absolute(file).string()) + (readOnly ? "?mode=ro" : "?mode=rw");
}

// One prepared statement, finalised when it goes.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) : db_(db) {
    // A failed prepare leaves stmt_ null, so nothing is lost when the constructor throws and the
    // destructor does not run.
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) raise(db, rc);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // The count is checked first because SQLite would treat an unbound parameter as NULL without a
  // word. Vector positions count from 0, SQLite's slots from 1.
  void bind(const Params& params) {
    int expected = sqlite3_bind_parameter_count(stmt_);
    if (static_cast<int>(params.size()) != expected)
      throw DbError(kTooFewParameters, "The statement takes " + std::to_string(expected) + " values, " +
                                           std::to_string(params.size()) + " given.");
    for (int i = 0; i < expected; ++i) bindOne(i + 1, params[static_cast<size_t>(i)]);
  }

  // Refuses a statement that would change the database, for a Database that is read-only.
  void requireReadOnly() const {
    // SQLite decides this from the compiled statement, so it can be asked before the first step,
    // while nothing has been changed yet.
    if (!sqlite3_stmt_readonly(stmt_)) throw DbError(kReadOnly, "Cannot update. Database or object is read-only.");
  }

  // binary matters only for text values: their bytes are stored as a blob, without conversion,
  // while a number or null bound to a binary column keeps its own type. Other text is converted
  // from legacy bytes to UTF-8, unless form says it is UTF-8 already.
  void bindOne(int slot, const Value& v, bool binary = false, TextForm form = TextForm::Bytes) {
    int rc = SQLITE_OK;
    const auto& raw = v.raw();
    if (binary && v.isText()) {
      const std::string& bytes = std::get<std::string>(raw);
      rc = sqlite3_bind_blob(stmt_, slot, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    } else if (std::holds_alternative<std::monostate>(raw)) {
      rc = sqlite3_bind_null(stmt_, slot);
    } else if (auto* i = std::get_if<int64_t>(&raw)) {
      rc = sqlite3_bind_int64(stmt_, slot, *i);
    } else if (auto* d = std::get_if<double>(&raw)) {
      rc = sqlite3_bind_double(stmt_, slot, *d);
    } else if (form == TextForm::Unicode) {
      const std::string& utf8 = std::get<std::string>(raw);
      rc = sqlite3_bind_text(stmt_, slot, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    } else {
      std::string utf8 = cp1252::toUtf8(std::get<std::string>(raw));
      // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed here because utf8 is gone
      // at the end of this block.
      rc = sqlite3_bind_text(stmt_, slot, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) raise(db_, rc);
  }

  // Clearing the bindings as well means a value from the previous run cannot slip into the next
  // one.
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

  // True while there is a row.
  bool step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    raise(db_, rc);
  }

  int columnCount() const { return sqlite3_column_count(stmt_); }
  std::string columnName(int i) const {
    const char* n = sqlite3_column_name(stmt_, i);
    return n ? cp1252::fromUtf8(n) : std::string();
  }

  // A blob comes back as its raw bytes whatever the form. Text is turned into legacy bytes, or
  // left as UTF-8 when form is Unicode.
  Value column(int i, TextForm form = TextForm::Bytes) const {
    switch (sqlite3_column_type(stmt_, i)) {
      case SQLITE_NULL: return Value();
      case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_column_int64(stmt_, i)));
      case SQLITE_FLOAT: return Value(sqlite3_column_double(stmt_, i));
      case SQLITE_BLOB: {
        const void* p = sqlite3_column_blob(stmt_, i);
        int n = sqlite3_column_bytes(stmt_, i);
        return Value(std::string(static_cast<const char*>(p), static_cast<size_t>(n)));
      }
      default: {
        // The text is fetched before its length, so that sqlite3_column_bytes counts the UTF-8
        // form just returned.
        const unsigned char* p = sqlite3_column_text(stmt_, i);
        int n = sqlite3_column_bytes(stmt_, i);
        const std::string_view utf8(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
        return Value(form == TextForm::Unicode ? std::string(utf8) : cp1252::fromUtf8(utf8));
      }
    }
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// An identifier as it goes into the SQL text: in UTF-8 like every text of the file, quoted.
std::string sqlName(std::string_view name) { return quoteIdentifier(cp1252::toUtf8(name)); }

// A file that holds anything must begin with the SQLite header: SQLite itself takes a file shorter than its
// header for an empty database, and would write a short text file over as one.
void requireDatabaseHeader(const fs::path& file, const fs::path& requested) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // An empty file passes, since SQLite takes it for a new database. A size that cannot be read
  // also passes and is left for the open to report.
  if (ec || size == 0) return;
  std::ifstream in(file, std::ios::binary);
  char head[16] = {};
  in.read(head, sizeof head);
  // The length 16 is given explicitly because the header ends in a zero byte, which a plain string
  // literal would lose. A file shorter than that leaves zeros in head and fails the comparison.
  if (std::string_view(head, sizeof head) != std::string_view("SQLite format 3\0", 16))
    throw DbError(kUnrecognisedFormat, "Unrecognized database format '" + requested.string() + "'.");
}

// Declared types are written into the SQL text as they stand, so only plain ones are taken: letters, digits,
// blanks and one parenthesised size ("TEXT(50)", "DECIMAL(10, 2)").
bool plainType(std::string_view type) {
  // Counts the opening parentheses so far. A comma or ')' before the first one is refused, and so
  // is anything after a second '(', so "A(1)(2)" fails. An empty type passes, and createTable then
  // writes the column without one.
  int open = 0;
  for (char c : type) {
    const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
    if (c == '(') ++open;
    if (!word && !(c == '(' && open == 1) && !(c == ')' && open == 1) && !(c == ',' && open == 1)) return false;
  }
  return open <= 1;
}

struct Link {
  std::string name;
  std::string connect;
  std::string sourceTable;
  fs::path sourceFile;
  std::string schema;  // the attached schema, empty when the source could not be attached
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Value

void Value::appendText(std::string_view bytes) {
  // A number is turned into its text form before the bytes are added, so 12 with "a" appended
  // becomes "12a"; a null starts from the empty string.
  if (!isText()) v_ = text();
  std::get<std::string>(v_).append(bytes);
}

std::string Value::text() const {
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  if (auto* i = std::get_if<int64_t>(&v_)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v_)) {
    // Whole doubles print without a fraction or exponent, so 3.0 reads "3" like an integer. From
    // 1e15 on, %.15g takes over and gives "1e+15"; infinities and NaN go that way too.
    if (std::isfinite(*d) && *d == std::floor(*d) && std::fabs(*d) < 1e15)
      return std::to_string(static_cast<int64_t>(*d));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", *d);
    return buf;
  }
  return "";
}

// Gives a number only when the value is exactly a whole one. The text " +42 " gives 42, because
// blanks and one plus sign are stripped first, while "42.0", "4x", blank text and digits beyond 64
// bits give nothing.
std::optional<int64_t> Value::integer() const {
  if (auto* i = std::get_if<int64_t>(&v_)) return *i;
  if (auto* d = std::get_if<double>(&v_)) {
    if (std::isfinite(*d) && *d == std::floor(*d)) return static_cast<int64_t>(*d);
    return std::nullopt;
  }
  if (auto* s = std::get_if<std::string>(&v_)) {
    std::string_view t = *s;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int64_t out = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    if (ec == std::errc() && end == t.data() + t.size() && !t.empty()) return out;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------------
// Database

struct Database::Impl {
  sqlite3* db = nullptr;
  fs::path file;
  bool readOnly = false;  // the connection itself is read-only (the file cannot be written)
  dev_t device = 0;       // the file the connection holds, which a rename may have put another file in place of
  ino_t inode = 0;
  std::vector<Link> links;
  std::map<std::string, std::string> attached;  // absolute source path -> schema
  std::vector<std::string> schemaOrder;         // attached schemas in the order of attachment
  int schemasMade = 0;                          // names each attached schema anew

  ~Impl() {
    // The v2 close waits for statements that are still open and frees the connection after the
    // last of them, where the older call would refuse to close.
    if (db) sqlite3_close_v2(db);
  }

  const Link* findLink(std::string_view name) const {
    for (const auto& l : links) {
      if (sameNoCase(l.name, name)) return &l;
    }
    return nullptr;
  }

  bool mainHasTable(std::string_view name) const {
    // sqlite_master holds names as they were created, so NOCASE is needed to find "words" when the
    // table is called "Words".
    Statement st(db, "SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE");
    st.bind({Value(std::string(name))});
    return st.step();
  }

  bool schemaHasTable(const std::string& schema, std::string_view name) const {
    Statement st(db, "SELECT 1 FROM " + quoteIdentifier(schema) +
                         ".sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE");
    st.bind({Value(std::string(name))});
    return st.step();
  }

  std::vector<std::string> columnsOf(const std::string& qualified) const {
    // The statement is prepared but never stepped: the column names are known once it is compiled.
    Statement st(db, "SELECT * FROM " + qualified + " LIMIT 0");
    std::vector<std::string> cols;
    for (int i = 0; i < st.columnCount(); ++i) cols.push_back(st.columnName(i));
    return cols;
  }

  void exec(const std::string& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) raise(db, rc);
  }

  // Attaches the source of a link (once per file). A link whose source table has its own name is then reached
  // by SQLite's own name resolution (temp, main, then the attached databases in order), for reading and
  // writing alike. A link to a table of another name, or one that an earlier attached database would shadow,
  // gets a temporary view of its name instead, which queries read; the recordsets write its source directly.
  void activate(Link& link) {
    // The normalised absolute path is the key, so two links that spell the same source file
    // differently share one attachment.
    link.sourceFile = resolveNoCase(link.sourceFile);
    std::string key = fs::absolute(link.sourceFile).lexically_normal().string();
    auto it = attached.find(key);
    if (it == attached.end()) {
      std::error_code ec;
      // Returning with schema still empty is how an unreachable link is marked. It stays in the
      // list, target throws when it is used, and refreshLinks tries it again at a later open of
      // the file.
      if (!fs::is_regular_file(link.sourceFile, ec)) return;
      // The number only goes up. A schema whose DETACH failed may still be there under its old
      // name, and a reused name would collide with it.
      std::string schema = "link" + std::to_string(++schemasMade);
      try {
        Statement st(db, "ATTACH DATABASE ? AS " + quoteIdentifier(schema));
        st.bind({Value(fileUri(link.sourceFile, readOnly))});
        st.step();
      } catch (const DbError&) {
        return;
      }
      it = attached.emplace(key, schema).first;
      schemaOrder.push_back(schema);
    }
    if (!schemaHasTable(it->second, link.sourceTable)) return;
    link.schema = it->second;

    // Suppose link1 and link2 are attached, both with a table Words, and this link means the one
    // in link2. SQLite would resolve the bare name to link1, so the loop below finds Words there
    // before it reaches link2, and a temporary view takes the name instead.
    bool direct = sameNoCase(link.name, link.sourceTable) && !mainHasTable(link.name);
    for (const auto& schema : schemaOrder) {
      if (schema == link.schema) break;
      if (schemaHasTable(schema, link.name)) direct = false;
    }
    if (direct) return;
    // An older view of this name may still stand, because refreshLinks activates a link again
    // after a failed clean-up, and CREATE would then fail.
    exec("DROP VIEW IF EXISTS temp." + sqlName(link.name));
    exec("CREATE TEMP VIEW " + sqlName(link.name) + " AS SELECT * FROM " + quoteIdentifier(link.schema) + "." +
         sqlName(link.sourceTable));
  }

  // A connection that a later open shares shows the links as a fresh connection would: a source file that has
  // gone since it was attached is let go (its links then fail as missing), and a source that has come back is
  // attached again.
  void refreshLinks() {
    for (auto it = attached.begin(); it != attached.end();) {
      std::error_code ec;
      if (fs::is_regular_file(it->first, ec)) {
        ++it;
        continue;
      }
      const std::string schema = it->second;
      // The links are marked unreachable before any SQL runs, so that even a failing DROP or
      // DETACH leaves none of them pointing at the lost file.
      std::vector<std::string> views;
      for (auto& l : links) {
        if (l.schema != schema) continue;
        l.schema.clear();
        views.push_back(l.name);
      }
      try {
        for (const std::string& view : views) exec("DROP VIEW IF EXISTS temp." + sqlName(view));
        exec("DETACH DATABASE " + quoteIdentifier(schema));
      } catch (const DbError&) {
        // Still in use by a statement of this connection: the links are let go all the same, and the
        // connection gives up the file when it closes.
      }
      std::erase(schemaOrder, schema);
      it = attached.erase(it);
    }
    // Covers the links let go just above as well as those that could not be reached earlier, which
    // gives a source that has appeared since then its chance.
    for (auto& l : links) {
      if (l.schema.empty()) activate(l);
    }
  }

  void loadLinks() {
    if (!mainHasTable(kLinkTable)) return;
    Statement st(db, std::string("SELECT Name, Connect, ForeignName FROM ") + kLinkTable);
    while (st.step()) {
      Link l;
      l.name = st.column(0).text();
      l.connect = st.column(1).text();
      l.sourceTable = st.column(2).text();
      std::string_view c = l.connect;
      if (startsWithNoCase(c, kConnectPrefix)) c.remove_prefix(std::string_view(kConnectPrefix).size());
      l.sourceFile = fs::path(std::string(c));
      links.push_back(std::move(l));
    }
    // Activation waits until the query above has run to its end, so ATTACH and CREATE VIEW do not
    // run in the middle of reading the link table.
    for (auto& l : links) activate(l);
  }

  // The SQL name that reads and writes a table: the source table of a link, else the table itself.
  std::string target(std::string_view table) const {
    if (const Link* l = findLink(table)) {
      if (l->schema.empty())
        throw DbError(kFileNotFound, "Could not find the source of the linked table '" + l->name + "' (" +
                                         l->sourceFile.string() + " or its table " + l->sourceTable + ").");
      return quoteIdentifier(l->schema) + "." + sqlName(l->sourceTable);
    }
    if (!mainHasTable(table))
      throw DbError(kTableNotFound, "Cannot find the input table or query '" + std::string(table) +
                                        "'. Make sure it exists and that its name is spelled correctly.");
    return "main." + sqlName(table);
  }
};

Database::Database(std::shared_ptr<Impl> impl, bool readOnly) : impl_(std::move(impl)), readOnly_(readOnly) {}
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

namespace {

// Every connection of the process, found again by the file it holds.
std::mutex connectionsMutex;
// Weak pointers keep this list from holding a connection open: the file closes when its last user
// goes, and open clears out the dead entries. Take connectionsMutex before touching the list.
std::vector<std::weak_ptr<Database::Impl>>& connections() {
  static std::vector<std::weak_ptr<Database::Impl>> all;
  return all;
}

// A new connection to `file`, writable whenever the file allows it, so that a later writer of the same file
// shares it; a Database opened read-only refuses changes itself.
std::shared_ptr<Database::Impl> connect(const fs::path& file, const fs::path& requested, bool exists) {
  auto impl = std::make_shared<Database::Impl>();
  impl->file = file;
  impl->readOnly = exists && ::access(file.c_str(), W_OK) != 0;
  int flags = SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX |
              (impl->readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  std::string uri = fileUri(file, impl->readOnly);
  // The open flags allow creating, but the mode in the URI narrows that. A file that existed at
  // the check and has since vanished is therefore reported as an error and not made anew.
  if (!exists) uri += "c";  // mode=rwc: create
  int rc = sqlite3_open_v2(uri.c_str(), &impl->db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = impl->db ? sqlite3_errmsg(impl->db) : sqlite3_errstr(rc);
    throw DbError(kCannotOpenFile, "Cannot open the file '" + requested.string() + "': " + msg + ".");
  }
  // The steps from here have an order: the extended codes are on before anything can fail through
  // raise, and the probe proves the file is a database before the links are read from it.
  sqlite3_extended_result_codes(impl->db, 1);
  // A statement that meets a lock held by another connection keeps trying for up to 10 seconds
  // before it fails as kRecordLocked.
  sqlite3_busy_timeout(impl->db, 10000);
  // A file that is not a database shows itself at the first read.
  {
    sqlite3_stmt* probe = nullptr;
    rc = sqlite3_prepare_v2(impl->db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(probe) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(impl->db);
    sqlite3_finalize(probe);
    if (rc == SQLITE_NOTADB)
      throw DbError(kUnrecognisedFormat, "Unrecognized database format '" + requested.string() + "'.");
    if (rc != SQLITE_OK) raise(impl->db, rc, requested.string());
  }
  struct stat st {};
  // The identity is taken after opening, since a new file had none before. If the call fails both
  // numbers stay 0.
  if (::stat(file.c_str(), &st) == 0) {
    impl->device = st.st_dev;
    impl->inode = st.st_ino;
  }
  impl->exec("PRAGMA foreign_keys = ON");
  impl->loadLinks();
  return impl;
}

}  // namespace

Database Database::open(const fs::path& requested, OpenOptions options) {
  fs::path file = resolveNoCase(requested);
  std::error_code ec;
  bool exists = fs::exists(file, ec);
  // A read-only open never creates a file, even when options.create is set.
  if (!exists && (options.readOnly || !options.create))
    throw DbError(kFileNotFound, "Could not find file '" + requested.string() + "'.");
  if (exists && !fs::is_regular_file(file, ec))
    throw DbError(kCannotOpenFile, "Cannot open the file '" + requested.string() + "': it is not a file.");
  if (exists) requireDatabaseHeader(file, requested);

  // The lock is held through both the search and the connecting. Otherwise two threads opening the
  // same file could each find nothing and make a connection of their own.
  std::lock_guard lock(connectionsMutex);
  auto& all = connections();
  std::erase_if(all, [](const std::weak_ptr<Impl>& c) { return c.expired(); });
  std::shared_ptr<Impl> impl;
  struct stat st {};
  if (exists && ::stat(file.c_str(), &st) == 0) {
    for (const auto& c : all) {
      auto held = c.lock();
      // Device and inode identify the file itself, so two paths to one file share a connection,
      // while a new file renamed over the old path gets its own.
      if (held && held->device == st.st_dev && held->inode == st.st_ino) {
        impl = std::move(held);
        break;
      }
    }
  }
  if (impl) {
    impl->refreshLinks();
  } else {
    impl = connect(file, requested, exists);
    all.push_back(impl);
  }
  // The flag belongs to this handle alone: a read-only Database can sit on a connection that
  // another handle writes through.
  const bool readOnly = options.readOnly || impl->readOnly;
  return Database(std::move(impl), readOnly);
}

std::vector<fs::path> openConnections() {
  std::lock_guard lock(connectionsMutex);
  std::vector<fs::path> files;
  for (const auto& c : connections()) {
    if (auto held = c.lock()) files.push_back(held->file);
  }
  return files;
}

Database Database::openDataSource(std::string_view dsn, const clsRegistry& registry, const Login&,
                                  OpenOptions options) {
  fs::path file = dataSourceFile(registry, dsn);
  if (file.empty())
    throw DbError(kOdbcConnectionFailed,
                  "ODBC--connection to '" + std::string(dsn) + "' failed: data source name not found.");
  return open(file, options);
}

const fs::path& Database::path() const { return impl_->file; }
bool Database::readOnly() const { return readOnly_; }
sqlite3* Database::handle() const { return impl_->db; }

int64_t Database::execute(std::string_view sql, const Params& params) {
  Statement st(impl_->db, sql);
  if (readOnly_) st.requireReadOnly();
  st.bind(params);
  // Rows that the statement yields are dropped; stepping to the end is what completes it.
  while (st.step()) {
  }
  return sqlite3_changes64(impl_->db);
}

// The '!' escape makes the underscore in "sqlite_" literal, as LIKE would otherwise let it stand
// for any character. Links are listed even when their source is missing. Views are not listed,
// although hasTable finds them.
std::vector<std::string> Database::tableNames(bool systemTables) const {
  std::vector<std::string> names;
  Statement st(impl_->db,
               std::string("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'") +
                   (systemTables ? "" : " AND name NOT LIKE 'MSys%'"));
  while (st.step()) names.push_back(st.column(0).text());
  for (const auto& l : impl_->links) names.push_back(l.name);
  std::sort(names.begin(), names.end(), lessNoCase);
  return names;
}

bool Database::hasTable(std::string_view name) const {
  return impl_->findLink(name) != nullptr || impl_->mainHasTable(name);
}

std::vector<std::string> Database::columnNames(std::string_view table) const {
  return impl_->columnsOf(impl_->target(table));
}

void Database::dropTable(std::string_view name) {
  auto& links = impl_->links;
  for (auto it = links.begin(); it != links.end(); ++it) {
    if (!sameNoCase(it->name, name)) continue;
    requireWritable();
    // Dropping a link removes its stored row, its view and its entry here; the source table keeps
    // its data. The entry is erased last because the SQL before it still reads it->name.
    execute(std::string("DELETE FROM ") + kLinkTable + " WHERE Name = ? COLLATE NOCASE", {Value(it->name)});
    impl_->exec("DROP VIEW IF EXISTS temp." + sqlName(it->name));
    links.erase(it);
    return;
  }
  if (!impl_->mainHasTable(name))
    throw DbError(kItemNotFound, "Item not found in this collection: no table '" + std::string(name) + "'.");
  requireWritable();
  impl_->exec("DROP TABLE main." + sqlName(name));
}

void Database::linkTable(std::string_view name, const fs::path& sourceFile, std::string_view sourceTable) {
  if (hasTable(name)) throw DbError(kTableExists, "Table '" + std::string(name) + "' already exists.");
  fs::path source = resolveNoCase(sourceFile);
  std::error_code ec;
  if (!fs::is_regular_file(source, ec))
    throw DbError(kFileNotFound, "Could not find file '" + sourceFile.string() + "'.");
  Link link{std::string(name), kConnectPrefix + fs::absolute(source).string(), std::string(sourceTable), source, {}};
  // The link is tried out before its row is stored, so a source without that table raises an error
  // and leaves no broken link in the file.
  impl_->activate(link);
  if (link.schema.empty())
    throw DbError(kObjectNotFound, "Could not find the object '" + std::string(sourceTable) + "' in '" +
                                       sourceFile.string() + "'.");
  requireWritable();
  impl_->exec(std::string("CREATE TABLE IF NOT EXISTS ") + kLinkTable +
              " (Name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, Connect TEXT NOT NULL, ForeignName TEXT NOT NULL)");
  execute(std::string("INSERT INTO ") + kLinkTable + " (Name, Connect, ForeignName) VALUES (?, ?, ?)",
          {Value(link.name), Value(link.connect), Value(link.sourceTable)});
  impl_->links.push_back(std::move(link));
}

std::string Database::linkConnect(std::string_view name) const {
  const Link* l = impl_->findLink(name);
  return l ? l->connect : std::string();
}

void Database::requireWritable() const {
  // Tests the handle's flag and not the connection's, which may be writable on behalf of another
  // Database.
  if (readOnly_) throw DbError(kReadOnly, "Cannot update. Database or object is read-only.");
}

std::vector<Column> Database::columns(std::string_view table) const {
  std::string schema = "main";
  std::string name(table);
  if (const Link* l = impl_->findLink(table)) {
    impl_->target(table);  // 3024 when the source is missing
    schema = l->schema;
    name = l->sourceTable;
  } else if (!impl_->mainHasTable(table)) {
    // With neither a link nor a table of this name, target is called just for the exception it
    // throws.
    impl_->target(table);  // 3078
  }
  Statement st(impl_->db, "SELECT name, type FROM pragma_table_info(?, ?)");
  st.bind({Value(name), Value(schema)});
  std::vector<Column> out;
  while (st.step()) out.push_back(Column{st.column(0).text(), st.column(1).text()});
  return out;
}

void Database::createTable(std::string_view name, const std::vector<Column>& columns) {
  requireWritable();
  if (hasTable(name)) throw DbError(kTableExists, "Table '" + std::string(name) + "' already exists.");
  if (columns.empty()) throw DbError(kInvalidArgument, "The table '" + std::string(name) + "' has no columns.");
  std::string sql = "CREATE TABLE main." + sqlName(name) + " (";
  for (size_t i = 0; i < columns.size(); ++i) {
    // A type goes into the SQL unquoted, unlike the names, so anything but a plain one must be
    // refused before the text is built.
    if (!plainType(columns[i].type))
      throw DbError(kInvalidArgument, "The column type '" + columns[i].type + "' cannot be written.");
    sql += (i ? ", " : "") + sqlName(columns[i].name) + (columns[i].type.empty() ? "" : " " + columns[i].type);
  }
  impl_->exec(sql + ")");
}

void Database::renameTable(std::string_view from, std::string_view to) {
  requireWritable();
  if (!impl_->mainHasTable(from)) impl_->target(from);  // 3078, or 3024 for a link
  if (!sameNoCase(from, to) && hasTable(to)) throw DbError(kTableExists, "Table '" + std::string(to) + "' already exists.");
  impl_->exec("ALTER TABLE main." + sqlName(from) + " RENAME TO " + sqlName(to));
}

struct Reader::Impl {
  Impl(std::shared_ptr<Database::Impl> o, const std::string& sql, TextForm f)
      : owner(std::move(o)), st(owner->db, sql), form(f) {}
  // owner must stay declared before st. Members are built in this order, so st can use the
  // connection, and destroyed in reverse, so the statement is finalised before the connection can
  // close.
  std::shared_ptr<Database::Impl> owner;  // keeps the connection open
  Statement st;
  TextForm form;
  bool done = false;
};

Reader::Reader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Reader::Reader(Reader&&) noexcept = default;
Reader& Reader::operator=(Reader&&) noexcept = default;
Reader::~Reader() = default;

bool Reader::next(std::vector<Value>& row) {
  // done is remembered because stepping a finished statement would start it again from the first
  // row, and a caller asking once more after the end would get the table a second time.
  if (impl_->done || !impl_->st.step()) {
    impl_->done = true;
    return false;
  }
  const int n = impl_->st.columnCount();
  row.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) row[static_cast<size_t>(i)] = impl_->st.column(i, impl_->form);
  return true;
}

// Rows are fetched as next asks for them, so the statement stays active on the shared connection
// until the last row is read or the Reader goes.
Reader Database::read(std::string_view table, TextForm form) {
  return Reader(std::make_unique<Reader::Impl>(impl_, "SELECT * FROM " + impl_->target(table), form));
}

struct Inserter::Impl {
  Impl(std::shared_ptr<Database::Impl> o, const std::string& sql) : owner(std::move(o)), st(owner->db, sql) {}
  std::shared_ptr<Database::Impl> owner;
  Statement st;
  std::vector<bool> binary;  // per column: text goes in as bytes
  TextForm form = TextForm::Bytes;
};

Inserter::Inserter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Inserter::Inserter(Inserter&&) noexcept = default;
Inserter& Inserter::operator=(Inserter&&) noexcept = default;
Inserter::~Inserter() = default;

void Inserter::append(const std::vector<Value>& row) {
  Impl& r = *impl_;
  // Resetting first, and not after the step, lets an append that follows a failed one start
  // afresh.
  r.st.reset();
  // The number of columns decides, not the row: with three columns and a row of two values the
  // third is set to NULL, and values beyond the third are ignored.
  for (size_t i = 0; i < r.binary.size(); ++i) r.st.bindOne(static_cast<int>(i) + 1, i < row.size() ? row[i] : Value(), r.binary[i], r.form);
  while (r.st.step()) {
  }
}

// The order of names is the order in which append expects its values. Each name must match a
// declared column, apart from case, and the declared type settles whether its text is stored as
// raw bytes. Without names, every append adds a row of default values.
Inserter Database::inserter(std::string_view table, const std::vector<std::string>& names, TextForm form) {
  requireWritable();
  const std::string target = impl_->target(table);
  const std::vector<Column> declared = columns(table);
  std::string cols, marks;
  std::vector<bool> binary;
  for (const std::string& n : names) {
    auto c = std::find_if(declared.begin(), declared.end(), [&](const Column& d) { return sameNoCase(d.name, n); });
    if (c == declared.end()) throw DbError(kItemNotFound, "Item not found in this collection: field '" + n + "'.");
    cols += (cols.empty() ? "" : ", ") + sqlName(c->name);
    marks += marks.empty() ? "?" : ", ?";
    binary.push_back(isBinaryType(c->type));
  }
  const std::string sql = names.empty() ? "INSERT INTO " + target + " DEFAULT VALUES"
                                        : "INSERT INTO " + target + " (" + cols + ") VALUES (" + marks + ")";
  auto impl = std::make_unique<Inserter::Impl>(impl_, sql);
  impl->binary = std::move(binary);
  impl->form = form;
  return Inserter(std::move(impl));
}

// A savepoint belongs to the connection, so it also covers changes made meanwhile through another
// Database that shares it. Unless release is called, the destructor undoes them.
Savepoint::Savepoint(Database& database, std::string name) : impl_(database.impl_), name_(std::move(name)) {
  impl_->exec("SAVEPOINT " + quoteIdentifier(name_));
}

Savepoint::~Savepoint() {
  try {
    rollback();
  } catch (const DbError&) {
    // Nothing to report to from a destructor; the connection drops the savepoint when it closes.
  }
}

void Savepoint::release() {
  if (!open_) return;
  open_ = false;
  impl_->exec("RELEASE " + quoteIdentifier(name_));
}

void Savepoint::rollback() {
  if (!open_) return;
  open_ = false;
  // ROLLBACK TO undoes the changes but leaves the savepoint itself in place, so RELEASE has to
  // follow to remove it.
  impl_->exec("ROLLBACK TO " + quoteIdentifier(name_));
  impl_->exec("RELEASE " + quoteIdentifier(name_));
}

bool isBinaryType(std::string_view declaredType) {
  // Compares only the beginning, so a type with a size, such as "BLOB(100)", counts too.
  return startsWithNoCase(declaredType, "LONGBINARY") || startsWithNoCase(declaredType, "BLOB");
}

// ---------------------------------------------------------------------------------------------------------
// Recordset

struct Recordset::Impl {
  std::shared_ptr<Database::Impl> owner;  // keeps the connection open
  sqlite3* db = nullptr;
  bool readOnlyDb = true;
  std::string target;  // empty for a query snapshot
  std::vector<std::string> names;
  struct Row {
    int64_t rowid = 0;
    std::vector<Value> values;
    bool deleted = false;
  };
  std::vector<Row> rows;
  // -1 before the first row, rows.size() after the last.
  int64_t pos = 0;
  enum class EditMode { None, Edit, AddNew } mode = EditMode::None;
  std::vector<Value> buffer;
  std::vector<bool> changed;

  bool onRow() const { return pos >= 0 && pos < static_cast<int64_t>(rows.size()); }

  const Row& current() const {
    if (!onRow()) throw DbError(kNoCurrentRecord, "No current record.");
    const Row& r = rows[static_cast<size_t>(pos)];
    if (r.deleted) throw DbError(kRecordDeleted, "Record is deleted.");
    return r;
  }

  int64_t firstLive() const {
    for (size_t i = 0; i < rows.size(); ++i)
      if (!rows[i].deleted) return static_cast<int64_t>(i);
    return -1;
  }

  int64_t lastLive() const {
    for (size_t i = rows.size(); i-- > 0;)
      if (!rows[i].deleted) return static_cast<int64_t>(i);
    return -1;
  }

  // Reads a row back after a write, so that it shows what the database really holds, including
  // column defaults and values converted to the column's type.
  void reread(Row& row) {
    Statement st(db, "SELECT * FROM " + target + " WHERE rowid = ?");
    st.bind({Value(static_cast<long long>(row.rowid))});
    if (!st.step()) throw DbError(kRecordDeleted, "Record is deleted.");
    for (int i = 0; i < st.columnCount() && i < static_cast<int>(row.values.size()); ++i) row.values[static_cast<size_t>(i)] = st.column(i);
  }

  void requireUpdatable() const {
    if (target.empty() || readOnlyDb) throw DbError(kReadOnly, "Cannot update. Database or object is read-only.");
  }
};

Recordset::Recordset(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

namespace {
Recordset::Impl& live(const std::unique_ptr<Recordset::Impl>& impl) {
  if (!impl) throw DbError(kReservedError, "The recordset is closed.");
  return *impl;
}
}  // namespace

bool Recordset::Bof() const {
  auto& r = live(impl_);
  // With no live row left both Bof and Eof are true, whatever pos says, so a loop that runs until
  // Eof ends at once on an empty or fully deleted set.
  return r.pos < 0 || r.firstLive() < 0;
}

bool Recordset::Eof() const {
  auto& r = live(impl_);
  return r.pos >= static_cast<int64_t>(r.rows.size()) || r.firstLive() < 0;
}

int64_t Recordset::RecordCount() const {
  auto& r = live(impl_);
  return std::count_if(r.rows.begin(), r.rows.end(), [](const Impl::Row& row) { return !row.deleted; });
}

void Recordset::MoveFirst() {
  auto& r = live(impl_);
  int64_t p = r.firstLive();
  if (p < 0) throw DbError(kNoCurrentRecord, "No current record.");
  r.pos = p;
  r.mode = Impl::EditMode::None;
}

void Recordset::MoveLast() {
  auto& r = live(impl_);
  int64_t p = r.lastLive();
  if (p < 0) throw DbError(kNoCurrentRecord, "No current record.");
  r.pos = p;
  r.mode = Impl::EditMode::None;
}

void Recordset::MoveNext() {
  auto& r = live(impl_);
  const int64_t n = static_cast<int64_t>(r.rows.size());
  if (r.pos >= n || r.firstLive() < 0) throw DbError(kNoCurrentRecord, "No current record.");
  // With rows live, deleted, live, pos goes 0, 2, 3. Stepping off the last row is allowed and
  // makes Eof true; a further MoveNext throws. MovePrevious mirrors this down to -1.
  do {
    ++r.pos;
  } while (r.pos < n && r.rows[static_cast<size_t>(r.pos)].deleted);
  r.mode = Impl::EditMode::None;
}

void Recordset::MovePrevious() {
  auto& r = live(impl_);
  if (r.pos < 0 || r.firstLive() < 0) throw DbError(kNoCurrentRecord, "No current record.");
  do {
    --r.pos;
  } while (r.pos >= 0 && r.rows[static_cast<size_t>(r.pos)].deleted);
  r.mode = Impl::EditMode::None;
}

int Recordset::FieldCount() const { return static_cast<int>(live(impl_).names.size()); }

const std::string& Recordset::FieldName(int index) const {
  auto& r = live(impl_);
  if (index < 0 || index >= static_cast<int>(r.names.size()))
    throw DbError(kItemNotFound, "Item not found in this collection: field " + std::to_string(index) + ".");
  return r.names[static_cast<size_t>(index)];
}

int Recordset::FieldIndex(std::string_view name) const {
  auto& r = live(impl_);
  for (size_t i = 0; i < r.names.size(); ++i) {
    if (sameNoCase(r.names[i], name)) return static_cast<int>(i);
  }
  throw DbError(kItemNotFound, "Item not found in this collection: field '" + std::string(name) + "'.");
}

const Value& Recordset::Field(int index) const {
  auto& r = live(impl_);
  // Called for its range check alone; the name it returns is not used.
  FieldName(index);
  // During an edit the pending values are read, so a field shows what SetField put there before
  // Update. After AddNew the fields not yet set read as null.
  if (r.mode != Impl::EditMode::None) return r.buffer[static_cast<size_t>(index)];
  return r.current().values[static_cast<size_t>(index)];
}

const Value& Recordset::Field(std::string_view name) const { return Field(FieldIndex(name)); }

bool Recordset::Updatable() const {
  auto& r = live(impl_);
  return !r.target.empty() && !r.readOnlyDb;
}

void Recordset::AddNew() {
  auto& r = live(impl_);
  r.requireUpdatable();
  // pos does not move until Update succeeds, so CancelUpdate returns to the row that was current
  // before.
  r.buffer.assign(r.names.size(), Value());
  r.changed.assign(r.names.size(), false);
  r.mode = Impl::EditMode::AddNew;
}

void Recordset::Edit() {
  auto& r = live(impl_);
  r.requireUpdatable();
  // current throws when there is no row or it has been deleted, and it does so before mode
  // changes.
  r.buffer = r.current().values;
  r.changed.assign(r.names.size(), false);
  r.mode = Impl::EditMode::Edit;
}

void Recordset::SetField(int index, Value value) {
  auto& r = live(impl_);
  FieldName(index);
  if (r.mode == Impl::EditMode::None) throw DbError(kUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
  r.buffer[static_cast<size_t>(index)] = std::move(value);
  r.changed[static_cast<size_t>(index)] = true;
}

void Recordset::SetField(std::string_view name, Value value) { SetField(FieldIndex(name), std::move(value)); }

void Recordset::Update() {
  auto& r = live(impl_);
  if (r.mode == Impl::EditMode::None) throw DbError(kUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
  std::string cols, marks, sets;
  Params params;
  for (size_t i = 0; i < r.names.size(); ++i) {
    // Only fields set since Edit or AddNew are written, so other columns keep their values or
    // defaults. With b and c set, an edit sends SET "b" = ?, "c" = ? and params holds the two
    // values in the same order.
    if (!r.changed[i]) continue;
    std::string c = sqlName(r.names[i]);
    cols += (params.empty() ? "" : ", ") + c;
    marks += params.empty() ? "?" : ", ?";
    sets += (params.empty() ? "" : ", ") + c + " = ?";
    params.push_back(r.buffer[i]);
  }
  if (r.mode == Impl::EditMode::AddNew) {
    std::string sql = params.empty() ? "INSERT INTO " + r.target + " DEFAULT VALUES"
                                     : "INSERT INTO " + r.target + " (" + cols + ") VALUES (" + marks + ")";
    Statement st(r.db, sql);
    st.bind(params);
    st.step();
    // The rowid must be read before anything else inserts on this connection. The row starts with
    // nulls and reread fills it in; it then goes to the end of the set, whatever the sort order,
    // and becomes current.
    Impl::Row row{sqlite3_last_insert_rowid(r.db), std::vector<Value>(r.names.size()), false};
    r.reread(row);
    r.rows.push_back(std::move(row));
    r.pos = static_cast<int64_t>(r.rows.size()) - 1;
  } else if (!params.empty()) {
    Impl::Row& row = r.rows[static_cast<size_t>(r.pos)];
    // The rowid goes in last, matching the final ? in the WHERE clause. When no field was set this
    // whole branch is skipped and no SQL runs.
    params.push_back(Value(static_cast<long long>(row.rowid)));
    Statement st(r.db, "UPDATE " + r.target + " SET " + sets + " WHERE rowid = ?");
    st.bind(params);
    st.step();
    r.reread(row);
  }
  // Reached only on success: if the statement throws, the edit stays pending with its values, and
  // the caller can correct a field and call Update again, or cancel.
  r.mode = Impl::EditMode::None;
}

void Recordset::CancelUpdate() {
  auto& r = live(impl_);
  if (r.mode == Impl::EditMode::None) throw DbError(kUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
  r.mode = Impl::EditMode::None;
}

void Recordset::Delete() {
  auto& r = live(impl_);
  r.requireUpdatable();
  const Impl::Row& row = r.current();
  Statement st(r.db, "DELETE FROM " + r.target + " WHERE rowid = ?");
  st.bind({Value(static_cast<long long>(row.rowid))});
  st.step();
  // pos stays on the deleted row, so reading a field throws kRecordDeleted until the caller moves.
  r.rows[static_cast<size_t>(r.pos)].deleted = true;
  r.mode = Impl::EditMode::None;
}

// Frees the rows and this recordset's hold on the connection. Later calls that go through live
// then throw.
void Recordset::Close() { impl_.reset(); }

namespace {

std::unique_ptr<Recordset::Impl> snapshot(sqlite3* db, std::string_view sql, const Params& params, bool withRowId,
                                          bool readOnly) {
  auto impl = std::make_unique<Recordset::Impl>();
  impl->db = db;
  Statement st(db, sql);
  if (readOnly) st.requireReadOnly();
  st.bind(params);
  // openTable selects the rowid in front of the table's own columns. It is stored in row.rowid and
  // left out of names and values, so field 0 is the first real column.
  const int first = withRowId ? 1 : 0;
  for (int i = first; i < st.columnCount(); ++i) impl->names.push_back(st.columnName(i));
  while (st.step()) {
    Recordset::Impl::Row row;
    if (withRowId) row.rowid = st.column(0).integer().value_or(0);
    row.values.reserve(impl->names.size());
    for (int i = first; i < st.columnCount(); ++i) row.values.push_back(st.column(i));
    impl->rows.push_back(std::move(row));
  }
  impl->pos = impl->rows.empty() ? -1 : 0;
  return impl;
}

}  // namespace

Recordset Database::openQuery(std::string_view sql, const Params& params) {
  auto impl = snapshot(impl_->db, sql, params, false, readOnly_);
  impl->owner = impl_;
  // A query result also has no target, so AddNew, Edit and Delete refuse it even on a writable
  // Database.
  impl->readOnlyDb = true;
  return Recordset(std::move(impl));
}

Recordset Database::openTable(std::string_view table, std::string_view where, const Params& params,
                              std::string_view orderBy) {
  std::string target = impl_->target(table);
  // where and orderBy are pieces of SQL, with ? marks for the values in params. The rowid is
  // fetched along with each row because Update and Delete find the row by it.
  std::string sql = std::string("SELECT rowid AS ") + kRowIdColumn + ", * FROM " + target;
  if (!where.empty()) sql += " WHERE " + std::string(where);
  if (!orderBy.empty()) sql += " ORDER BY " + std::string(orderBy);
  auto impl = snapshot(impl_->db, sql, params, true, readOnly_);
  impl->owner = impl_;
  impl->target = target;
  impl->readOnlyDb = readOnly_;
  return Recordset(std::move(impl));
}

// ---------------------------------------------------------------------------------------------------------
// Helpers

std::string quoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    // A quote inside the name is doubled, as SQL requires: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string escapeLike(std::string_view text, char escape) {
  std::string out;
  for (char c : text) {
    // The escape character is escaped too, so it keeps its literal meaning. With '!' the text
    // 50%_a becomes 50!%!_a, and the statement has to name the same character in its ESCAPE
    // clause.
    if (c == '%' || c == '_' || c == escape) out += escape;
    out += c;
  }
  return out;
}

std::string dataSourceKey(std::string_view dsn) { return "Software\\ODBC\\ODBC.INI\\" + std::string(dsn); }

fs::path dataSourceFile(const clsRegistry& registry, std::string_view dsn) {
  return fs::path(registry.ReadValue(kHkeyLocalMachine, dataSourceKey(dsn), "DBQ"));
}

// The DBQ value written here is the one dataSourceFile reads back, so openDataSource can find the
// file by its name.
void registerDataSource(clsRegistry& registry, std::string_view dsn, const fs::path& file) {
  registry.WriteValue(kHkeyLocalMachine, dataSourceKey(dsn), "Driver", "SQLite 3 (Karvelo)");
  registry.WriteValue(kHkeyLocalMachine, dataSourceKey(dsn), "DBQ", file.string());
}

Login defaultLogin(const clsRegistry& registry) {
  Login login;
  login.user = registry.ReadValue(kHkeyLocalMachine, "Software\\Karvelo\\Database", "User");
  if (login.user.empty()) login.user = "sa";
  // The password comes from the environment and not from the registry; when the variable is not
  // set, login.password stays as Login initialises it.
  if (const char* pw = std::getenv("KARVELO_DB_PASSWORD")) login.password = pw;
  return login;
}

}  // namespace karvelo::db

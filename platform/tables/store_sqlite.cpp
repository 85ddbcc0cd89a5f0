// Access databases as SQLite 3 files. The DAO type and size of a field live in the column's declared type
// ("TEXT(50)", "LONGTEXT", "LONG", ...), so a table made here reads back with the layout it was made with.
// Every identifier is quoted and every value bound. Databases of one file share one connection in this
// process, so an input table can be read while an output table of the same file is written.
#include <sqlite3.h>

#include <unistd.h>

#include <fstream>
#include <map>
#include <mutex>
#include <random>

#include "cp1252.h"
#include "files.h"
#include "store.h"

namespace karvelo::tables {

namespace fs = std::filesystem;
using karvelo::db::quoteIdentifier;

namespace {

struct Connection {
  sqlite3* db = nullptr;
  ~Connection() {
    if (db) sqlite3_close_v2(db);
  }
};

std::mutex connectionsMutex;
std::map<std::string, std::weak_ptr<Connection>> connections;

[[noreturn]] void sqlFail(sqlite3* db, const std::string& what) {
  int code = db ? sqlite3_errcode(db) : SQLITE_ERROR;
  std::string text = what + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: fail(kLocked, text);
    case SQLITE_FULL:
    case SQLITE_IOERR: fail(kDiskFull, text);
    case SQLITE_READONLY: fail(kReadOnly, text);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: fail(kUnrecognisedFormat, text);
    case SQLITE_CANTOPEN: fail(kAccessError, text);
    default: fail(3000, text);
  }
}

class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st_, nullptr) != SQLITE_OK) sqlFail(db, "prepare");
  }
  ~Statement() { sqlite3_finalize(st_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() { return st_; }
  bool step() {
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlFail(db_, "step");
  }
  void bindText(int i, const std::string& utf8) {
    sqlite3_bind_text(st_, i, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
};

void exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    sqlite3_free(err);
    sqlFail(db, "statement");
  }
}

std::string declaredType(const Field& f) {
  switch (f.Type) {
    case dbBoolean: return "BIT";
    case dbByte: return "BYTE";
    case dbInteger: return "SHORT";
    case dbLong: return "LONG";
    case dbCurrency: return "CURRENCY";
    case dbSingle: return "SINGLE";
    case dbDouble: return "DOUBLE";
    case dbDate: return "DATETIME";
    case dbLongBinary: return "LONGBINARY";
    case dbMemo: return "LONGTEXT";
    default: return "TEXT(" + std::to_string(f.Size > 0 ? f.Size : 255) + ")";
  }
}

Field fieldOf(const std::string& name, const std::string& declared) {
  Field f{name, dbText, 255};
  std::string t = upper(declared);
  auto sizeIn = [&](int fallback) {
    auto open = t.find('(');
    if (open == std::string::npos) return fallback;
    try {
      return std::stoi(t.substr(open + 1));
    } catch (...) {
      return fallback;
    }
  };
  auto starts = [&](const char* p) { return t.rfind(p, 0) == 0; };
  if (t.empty()) {
    f = {name, dbMemo, 0};
  } else if (starts("LONGTEXT") || starts("MEMO") || starts("CLOB")) {
    f = {name, dbMemo, 0};
  } else if (starts("TEXT") || starts("VARCHAR") || starts("CHAR") || starts("NVARCHAR")) {
    f = {name, dbText, sizeIn(255)};
  } else if (starts("BIT") || starts("BOOL")) {
    f = {name, dbBoolean, 1};
  } else if (starts("BYTE") || starts("TINYINT")) {
    f = {name, dbByte, 1};
  } else if (starts("SHORT") || starts("SMALLINT")) {
    f = {name, dbInteger, 2};
  } else if (starts("LONGBINARY") || starts("BLOB")) {
    f = {name, dbLongBinary, 0};
  } else if (starts("LONG") || starts("INT") || starts("COUNTER")) {
    f = {name, dbLong, 4};
  } else if (starts("CURRENCY") || starts("MONEY")) {
    f = {name, dbCurrency, 8};
  } else if (starts("SINGLE")) {
    f = {name, dbSingle, 4};
  } else if (starts("DOUBLE") || starts("REAL") || starts("FLOAT") || starts("NUMERIC") || starts("DECIMAL")) {
    f = {name, dbDouble, 8};
  } else if (starts("DATE") || starts("TIME")) {
    f = {name, dbDate, 8};
  }
  return f;
}

Value readColumn(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(st, i));
    case SQLITE_TEXT: {
      const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      return Value(cp1252::fromUtf8(std::string_view(p, sqlite3_column_bytes(st, i))));
    }
    case SQLITE_BLOB: {
      const char* p = static_cast<const char*>(sqlite3_column_blob(st, i));
      return Value(std::string(p ? p : "", sqlite3_column_bytes(st, i)));
    }
    default: return Value{};
  }
}

class SqliteCursor : public Cursor {
 public:
  SqliteCursor(std::shared_ptr<Connection> c, const std::string& table)
      : conn_(std::move(c)), st_(conn_->db, "SELECT * FROM " + quoteIdentifier(table)) {}
  bool next(std::vector<Value>& row) override {
    if (done_ || !st_.step()) {
      done_ = true;
      return false;
    }
    int n = sqlite3_column_count(st_.get());
    row.resize(n);
    for (int i = 0; i < n; ++i) row[i] = readColumn(st_.get(), i);
    return true;
  }

 private:
  std::shared_ptr<Connection> conn_;
  Statement st_;
  bool done_ = false;
};

class SqliteWriter : public Writer {
 public:
  SqliteWriter(std::shared_ptr<Connection> c, const std::string& table, const std::vector<Field>& fields)
      : conn_(std::move(c)), fields_(fields) {
    std::string cols, marks;
    for (size_t i = 0; i < fields.size(); ++i) {
      cols += (i ? "," : "") + quoteIdentifier(fields[i].Name);
      marks += i ? ",?" : "?";
    }
    // A savepoint, not BEGIN: a reader of the same connection may hold its own statement open.
    exec(conn_->db, "SAVEPOINT karvelo_table_write");
    open_ = true;
    st_ = std::make_unique<Statement>(conn_->db,
                                      "INSERT INTO " + quoteIdentifier(table) + " (" + cols + ") VALUES (" + marks + ")");
  }
  ~SqliteWriter() override {
    try {
      commit();
    } catch (...) {
    }
  }
  void append(const std::vector<Value>& row) override {
    sqlite3_stmt* st = st_->get();
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    for (size_t i = 0; i < row.size() && i < fields_.size(); ++i) {
      const int k = static_cast<int>(i) + 1;
      const auto& raw = row[i].raw();
      if (row[i].isNull()) {
        sqlite3_bind_null(st, k);
      } else if (auto* n = std::get_if<int64_t>(&raw)) {
        sqlite3_bind_int64(st, k, *n);
      } else if (auto* d = std::get_if<double>(&raw)) {
        sqlite3_bind_double(st, k, *d);
      } else if (fields_[i].Type == dbLongBinary) {
        const std::string& b = std::get<std::string>(raw);
        sqlite3_bind_blob(st, k, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      } else {
        st_->bindText(k, cp1252::toUtf8(std::get<std::string>(raw)));
      }
    }
    st_->step();
  }
  void commit() override {
    if (!open_) return;
    open_ = false;
    st_.reset();
    exec(conn_->db, "RELEASE karvelo_table_write");
  }

 private:
  std::shared_ptr<Connection> conn_;
  std::vector<Field> fields_;
  std::unique_ptr<Statement> st_;
  bool open_ = false;
};

class SqliteStore : public Store {
 public:
  SqliteStore(const fs::path& file, bool readOnly, bool create) : file_(file) {
    std::error_code ec;
    // SQLite takes a file shorter than its header for an empty database; a file that holds anything must begin
    // with the SQLite header, so a short text file is never mistaken for a database (and later written).
    if (!create && fs::file_size(file, ec) > 0 && !ec) {
      std::ifstream in(file, std::ios::binary);
      char head[16] = {};
      in.read(head, 16);
      if (std::string_view(head, 16) != std::string_view("SQLite format 3\0", 16)) {
        fail(kUnrecognisedFormat, "'" + file.string() + "' is not a database");
      }
    }
    fs::path key = fs::weakly_canonical(file, ec);
    std::lock_guard lock(connectionsMutex);
    if (!create) conn_ = connections[key.string()].lock();
    if (!conn_) {
      conn_ = std::make_shared<Connection>();
      // Opened writable whenever the file allows it, so a later writer of the same file shares the
      // connection; the layer itself refuses changes through a read-only Database.
      int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
      if (!create && access(file.c_str(), W_OK) != 0) flags = SQLITE_OPEN_READONLY;
      if (sqlite3_open_v2(file.c_str(), &conn_->db, flags, nullptr) != SQLITE_OK) {
        sqlFail(conn_->db, "cannot open '" + file.string() + "'");
      }
      sqlite3_busy_timeout(conn_->db, 5000);
      // A file that is not a database shows itself at the first read.
      Statement probe(conn_->db, "SELECT count(*) FROM sqlite_master");
      probe.step();
      connections[key.string()] = conn_;
    }
    writable_ = !readOnly && !sqlite3_db_readonly(conn_->db, "main");
  }

  std::vector<std::string> tableNames() override {
    std::vector<std::string> names;
    Statement st(conn_->db,
                 "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite\\_%' "
                 "ESCAPE '\\' ORDER BY rowid");
    while (st.step()) {
      const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
      names.push_back(cp1252::fromUtf8(p ? p : ""));
    }
    return names;
  }

  std::vector<Field> fields(const std::string& table) override {
    std::vector<Field> out;
    Statement st(conn_->db, "SELECT name, type FROM pragma_table_info(?)");
    st.bindText(1, cp1252::toUtf8(table));
    while (st.step()) {
      const char* n = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
      out.push_back(fieldOf(cp1252::fromUtf8(n ? n : ""), t ? t : ""));
    }
    return out;
  }

  std::unique_ptr<Cursor> read(const std::string& table) override {
    return std::make_unique<SqliteCursor>(conn_, cp1252::toUtf8(table));
  }
  std::unique_ptr<Writer> write(const std::string& table, const std::vector<Field>& fields) override {
    std::vector<Field> utf = fields;
    for (auto& f : utf) f.Name = cp1252::toUtf8(f.Name);
    return std::make_unique<SqliteWriter>(conn_, cp1252::toUtf8(table), utf);
  }
  void create(const TableDef& def) override {
    std::string sql = "CREATE TABLE " + quoteIdentifier(cp1252::toUtf8(def.Name)) + " (";
    for (size_t i = 0; i < def.Fields.size(); ++i) {
      sql += (i ? ", " : "") + quoteIdentifier(cp1252::toUtf8(def.Fields[i].Name)) + " " + declaredType(def.Fields[i]);
    }
    if (def.Fields.empty()) fail(kInvalidArgument, "a table needs at least one field");
    exec(conn_->db, sql + ")");
  }
  void drop(const std::string& table) override {
    exec(conn_->db, "DROP TABLE " + quoteIdentifier(cp1252::toUtf8(table)));
  }
  // SQLite writes its file in place, so a table is set aside inside the database under another name.
  TableAside setAside(const std::string& table) override {
    static std::mt19937_64 rng{std::random_device{}()};
    char tag[17];
    snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(rng()));
    TableAside aside;
    aside.table = table;
    aside.keptAs = std::string("karvelo_kept_") + tag;
    exec(conn_->db, "ALTER TABLE " + quoteIdentifier(cp1252::toUtf8(table)) + " RENAME TO " +
                        quoteIdentifier(aside.keptAs));
    return aside;
  }
  void putBack(const TableAside& aside) override {
    exec(conn_->db, "SAVEPOINT karvelo_put_back");
    try {
      if (auto now = resolve(aside.table)) exec(conn_->db, "DROP TABLE " + quoteIdentifier(cp1252::toUtf8(*now)));
      exec(conn_->db, "ALTER TABLE " + quoteIdentifier(aside.keptAs) + " RENAME TO " +
                          quoteIdentifier(cp1252::toUtf8(aside.table)));
      exec(conn_->db, "RELEASE karvelo_put_back");
    } catch (...) {
      exec(conn_->db, "ROLLBACK TO karvelo_put_back");
      exec(conn_->db, "RELEASE karvelo_put_back");
      throw;
    }
  }
  void forget(const TableAside& aside) override { exec(conn_->db, "DROP TABLE IF EXISTS " + quoteIdentifier(aside.keptAs)); }
  fs::path file(const std::string&) override { return file_; }
  bool writable() const override { return writable_; }

 private:
  fs::path file_;
  std::shared_ptr<Connection> conn_;
  bool writable_ = true;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const fs::path& file, bool readOnly, bool create) {
  return std::make_unique<SqliteStore>(file, readOnly, create);
}

}  // namespace karvelo::tables

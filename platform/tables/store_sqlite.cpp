// Access databases as SQLite 3 files, reached through the database layer (platform/db). The DAO type and size of
// a field live in the column's declared type ("TEXT(50)", "LONGTEXT", "LONG", ...), so a table made here reads
// back with the layout it was made with. The database layer keeps one connection per file in the process, so an
// input table can be read while an output table of the same file is written.
#include "db.h"
#include "files.h"
#include "store.h"

namespace karvelo::tables {

namespace fs = std::filesystem;

namespace {

// The table layer's callers branch on its own numbers where the two layers number a failure differently: a
// locked file is 3050 here (the table dialogs retry it), a file that cannot be opened 75.
[[noreturn]] void rethrow(const db::DbError& e) {
  switch (e.number()) {
    case db::kRecordLocked: fail(kLocked, e.what());
    case db::kCannotOpenFile: fail(kAccessError, e.what());
    default: fail(e.number(), e.what());
  }
}

// Runs `f`, turning a failure of the database layer into the table layer's.
template <typename F>
auto guarded(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const db::DbError& e) {
    rethrow(e);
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
  } else if (db::isBinaryType(t)) {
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

class SqliteCursor : public Cursor {
 public:
  explicit SqliteCursor(db::Reader reader) : reader_(std::move(reader)) {}
  bool next(std::vector<Value>& row) override {
    return guarded([&] { return reader_.next(row); });
  }

 private:
  db::Reader reader_;
};

// The records of one writer go in under one savepoint, so a table is written in one transaction; a writer
// dropped without commit keeps what it wrote (a stopped conversion keeps its records).
class SqliteWriter : public Writer {
 public:
  SqliteWriter(db::Database& database, const std::string& table, const std::vector<Field>& fields,
               db::TextForm form)
      : savepoint_(guarded([&] { return std::make_unique<db::Savepoint>(database, "karvelo_table_write"); })) {
    std::vector<std::string> names;
    for (const Field& f : fields) names.push_back(f.Name);
    inserter_ = guarded([&] { return std::make_unique<db::Inserter>(database.inserter(table, names, form)); });
  }
  ~SqliteWriter() override {
    try {
      commit();
    } catch (const TableError&) {
      // A destructor cannot report; Close is where callers learn of a failed write.
    }
  }
  void append(const std::vector<Value>& row) override {
    guarded([&] { inserter_->append(row); });
  }
  void commit() override {
    if (!savepoint_) return;
    inserter_.reset();
    auto savepoint = std::move(savepoint_);
    guarded([&] { savepoint->release(); });
  }

 private:
  std::unique_ptr<db::Savepoint> savepoint_;
  std::unique_ptr<db::Inserter> inserter_;
};

class SqliteStore : public Store {
 public:
  SqliteStore(const fs::path& file, bool readOnly, bool create)
      : file_(file), db_(guarded([&] { return db::Database::open(file, {.readOnly = readOnly, .create = create}); })) {}

  std::vector<std::string> tableNames() override {
    return guarded([&] { return db_.tableNames(true); });
  }

  std::vector<Field> fields(const std::string& table) override {
    std::vector<Field> out;
    for (const db::Column& c : guarded([&] { return db_.columns(table); })) out.push_back(fieldOf(c.name, c.type));
    return out;
  }

  std::unique_ptr<Cursor> read(const std::string& table) override {
    return std::make_unique<SqliteCursor>(guarded([&] { return db_.read(table); }));
  }
  std::unique_ptr<Writer> write(const std::string& table, const std::vector<Field>& fields) override {
    return std::make_unique<SqliteWriter>(db_, table, fields, db::TextForm::Bytes);
  }
  // SQLite keeps its text as UTF-8.
  bool keepsUnicode() const override { return true; }
  std::unique_ptr<Cursor> readUnicode(const std::string& table) override {
    return std::make_unique<SqliteCursor>(guarded([&] { return db_.read(table, db::TextForm::Unicode); }));
  }
  std::unique_ptr<Writer> writeUnicode(const std::string& table, const std::vector<Field>& fields) override {
    return std::make_unique<SqliteWriter>(db_, table, fields, db::TextForm::Unicode);
  }
  void create(const TableDef& def) override {
    std::vector<db::Column> columns;
    for (const Field& f : def.Fields) columns.push_back(db::Column{f.Name, declaredType(f)});
    guarded([&] { db_.createTable(def.Name, columns); });
  }
  void drop(const std::string& table) override {
    guarded([&] { db_.dropTable(table); });
  }
  // The new table is a table of the database under a hidden name; finishing drops the earlier table and gives
  // the new one its name in one transaction, so a killed process (whose open transaction rolls back) leaves the
  // earlier table whole. The hidden tables of runs that are gone are dropped when the next replacement begins.
  TableReplacement beginReplacement(const std::string& table, const std::string& name) override {
    for (const std::string& t : tableNames()) {
      if (hiddenTableOfGoneRun(t)) drop(t);
    }
    return TableReplacement{table, name, hiddenTableName()};
  }
  void finishReplacement(const TableReplacement& replacement) override {
    guarded([&] {
      if (!db_.hasTable(replacement.writeAs))
        fail(kTableNotFound, "the new table '" + replacement.name + "' was not written");
      db::Savepoint savepoint(db_, "karvelo_replace");
      if (auto now = resolve(replacement.table)) db_.dropTable(*now);
      db_.renameTable(replacement.writeAs, replacement.name);
      savepoint.release();
    });
  }
  void abandonReplacement(const TableReplacement& replacement) override {
    guarded([&] {
      if (db_.hasTable(replacement.writeAs)) db_.dropTable(replacement.writeAs);
    });
  }
  fs::path file(const std::string&) override { return file_; }
  bool writable() const override { return !db_.readOnly(); }

 private:
  fs::path file_;
  db::Database db_;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const fs::path& file, bool readOnly, bool create) {
  return std::make_unique<SqliteStore>(file, readOnly, create);
}

}  // namespace karvelo::tables

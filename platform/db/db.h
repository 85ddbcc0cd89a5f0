// The database layer.
//
// The system's Jet databases (Main.dll, User.dll, captions.dll, Devmsg.dll, filters97.dll, filelist97.dll,
// Access tables) are SQLite 3 files kept under their own names. This layer gives them the behaviour the
// components count on:
//   - files are found by name without regard to letter case ("main.dll" opens Main.dll);
//   - failures carry the Jet error numbers the components branch on (3021 no current record, 3022 duplicate
//     value, 3078 no such table or query, ...), see JetError;
//   - every value travels as a bound parameter and every identifier is quoted; name columns are declared
//     COLLATE NOCASE by the schemas, so names compare without case as Jet compares them;
//   - text is 8-bit inside the system and UTF-8 in the file, through the one Windows-1252 bridge;
//   - linked tables (a table of one database that stands for a table of another, as User.dll's FontCode,
//     Product and Vender stand for those of Main.dll) are kept in the system table MSysKarveloLinks with the
//     Jet connect text ";DATABASE=<path>", and are reached through ATTACH (and a temporary view where the
//     source table has another name), so that queries, reads and writes through the linking database reach
//     the source rows (the source database's other tables can be read through the linking database too;
//     callers name only the links);
//   - one connection per database file in a process: every open of a file that is open already shares its
//     connection (with its links), so a table of a file can be read while another table of the same file is
//     written, and no component of the process waits on a lock that another one holds; a Database opened
//     read-only refuses every change itself;
//   - ODBC data source names ("dsn_main", "dsn_user") are entries of the registry store: the value DBQ of
//     HKEY_LOCAL_MACHINE\Software\ODBC\ODBC.INI\<name> names the database file.
//
// A Recordset is a static snapshot of its rows, like the static cursors and snapshots the components open;
// one opened on a table (openTable) can also add, change and delete rows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "files.h"
#include "registry.h"

struct sqlite3;

namespace karvelo::db {

// The Jet error numbers this layer raises.
enum JetError : int32_t {
  kReservedError = 3000,         // anything without a number of its own
  kInvalidArgument = 3001,       // a column type the layer does not write
  kTableExists = 3010,           // a table or link of that name is already there
  kObjectNotFound = 3011,        // the source table of a link does not exist
  kUpdateWithoutEdit = 3020,     // Update or CancelUpdate without AddNew or Edit
  kNoCurrentRecord = 3021,       // no current record
  kDuplicateKey = 3022,          // the change would duplicate a value of a unique index
  kFileNotFound = 3024,          // the database file does not exist
  kDiskFull = 3026,              // the disk refused the write (full, or an input/output failure)
  kReadOnly = 3027,              // the database or the recordset is read-only
  kCannotOpenFile = 3051,        // the file exists but cannot be opened
  kTooFewParameters = 3061,      // a query names a field that does not exist
  kTableNotFound = 3078,         // no table or query of that name
  kOdbcConnectionFailed = 3151,  // a data source name that the registry does not know
  kRecordDeleted = 3167,         // the current record has been deleted
  kRecordLocked = 3218,          // another connection holds the file locked
  kItemNotFound = 3265,          // no field (or table, for dropTable) of that name
  kFieldRequired = 3314,         // a required field left empty
  kUnrecognisedFormat = 3343,    // the file is not a database
};

class DbError : public std::runtime_error {
 public:
  DbError(int32_t number, const std::string& description) : std::runtime_error(description), number_(number) {}
  int32_t number() const { return number_; }

 private:
  int32_t number_;
};

// One field value: Null, a whole number, a floating-point number or text (8-bit bytes).
class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(int v) : v_(static_cast<int64_t>(v)) {}
  Value(long v) : v_(static_cast<int64_t>(v)) {}
  Value(long long v) : v_(static_cast<int64_t>(v)) {}
  Value(double v) : v_(v) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(std::string_view v) : v_(std::string(v)) {}
  Value(const char* v) : v_(std::string(v)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool isInteger() const { return std::holds_alternative<int64_t>(v_); }
  bool isReal() const { return std::holds_alternative<double>(v_); }
  bool isText() const { return std::holds_alternative<std::string>(v_); }

  // The value as text: "" for Null, decimal digits for numbers (as the components' text conversion gives).
  std::string text() const;
  // The value as a whole number: nothing for Null and for text that is not a whole number.
  std::optional<int64_t> integer() const;
  // Adds bytes to the end of the value's text where it stands (a Null or a number becomes its text first), so a
  // long value written in pieces costs its length once.
  void appendText(std::string_view bytes);

  const std::variant<std::monostate, int64_t, double, std::string>& raw() const { return v_; }
  bool operator==(const Value&) const = default;

 private:
  std::variant<std::monostate, int64_t, double, std::string> v_;
};

using Params = std::vector<Value>;

class Database;

// A column of a table as the schema declares it: its name and its declared type ("TEXT(50)", "LONG", ...).
struct Column {
  std::string name;
  std::string type;
  bool operator==(const Column&) const = default;
};

// How text values of a Reader or an Inserter cross the layer: 8-bit bytes through the Windows-1252 bridge, or
// Unicode text handed over as the UTF-8 it is in the file (text in code 1040109).
enum class TextForm { Bytes, Unicode };

// Whether a declared type holds bytes rather than text ("LONGBINARY", "BLOB ..."): text given for such a
// column is stored as it stands, not through the Windows-1252 bridge.
bool isBinaryType(std::string_view declaredType);

// Reads the rows of a table one at a time, in the table's order, without holding them all. Keeps the
// connection open while it lives.
class Reader {
 public:
  Reader(Reader&&) noexcept;
  Reader& operator=(Reader&&) noexcept;
  ~Reader();
  // Fills `row` with the next row (one value per column); false at the end.
  bool next(std::vector<Value>& row);

  struct Impl;

 private:
  friend class Database;
  explicit Reader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Adds rows to a table through one prepared statement, values bound to the columns named when it was made.
class Inserter {
 public:
  Inserter(Inserter&&) noexcept;
  Inserter& operator=(Inserter&&) noexcept;
  ~Inserter();
  // One value per column (fewer leave the rest Null); text for a binary column goes in as bytes.
  void append(const std::vector<Value>& row);

  struct Impl;

 private:
  friend class Database;
  explicit Inserter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

class Recordset {
 public:
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;
  ~Recordset();

  // Position. A new recordset stands on its first row; an empty one is at both ends.
  bool Bof() const;
  bool Eof() const;
  int64_t RecordCount() const;  // rows not deleted
  void MoveFirst();             // 3021 when there is no row
  void MoveLast();              // 3021 when there is no row
  void MoveNext();              // 3021 when already past the last row
  void MovePrevious();          // 3021 when already before the first row

  // Fields, in the order of the query (or of the table); names are matched without case.
  int FieldCount() const;
  const std::string& FieldName(int index) const;
  int FieldIndex(std::string_view name) const;  // 3265 when there is no such field
  const Value& Field(int index) const;          // 3021 without a current record, 3167 on a deleted one
  const Value& Field(std::string_view name) const;

  // Changes (recordsets opened with openTable only; others raise 3027).
  bool Updatable() const;
  void AddNew();                                  // starts a new row, every field Null
  void Edit();                                    // starts changing the current row (3021 without one)
  void SetField(int index, Value value);          // 3020 outside AddNew/Edit
  void SetField(std::string_view name, Value value);
  void Update();                                  // writes the row; the new or changed row is current
  void CancelUpdate();
  void Delete();                                  // deletes the current row; no record is current until a move

  void Close();

  struct Impl;  // the rows and the position; opaque to callers

 private:
  friend class Database;
  explicit Recordset(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

struct OpenOptions {
  bool readOnly = false;
  bool create = false;  // create the file when it does not exist (never for a read-only open)
};

// The login that the components pass with a data source. SQLite files carry no users, so it is taken and not
// checked; it is a setting rather than a constant in the code: the user is the registry value User of
// HKEY_LOCAL_MACHINE\Software\Karvelo\Database (default "sa"), the password comes from the environment
// variable KARVELO_DB_PASSWORD (default empty) and is never written to a file.
struct Login {
  std::string user;
  std::string password;
};
Login defaultLogin(const clsRegistry& registry);

class Database {
 public:
  // Opens a database file; the name is resolved without regard to case. 3024 when it does not exist,
  // 3343 when it is not a database, 3051 when it cannot be opened.
  static Database open(const std::filesystem::path& file, OpenOptions options = {});
  // Opens the database that an ODBC data source name stands for (3151 when the name is not registered).
  static Database openDataSource(std::string_view dsn, const clsRegistry& registry, const Login& login = {},
                                 OpenOptions options = {});

  Database(Database&&) noexcept;
  Database& operator=(Database&&) noexcept;
  ~Database();

  const std::filesystem::path& path() const;
  // True when this Database refuses changes: opened read-only, or the file cannot be written.
  bool readOnly() const;

  // Runs one statement with its values bound to the "?" placeholders; gives the number of rows changed.
  int64_t execute(std::string_view sql, const Params& params = {});
  // A read-only snapshot of a query's rows.
  Recordset openQuery(std::string_view sql, const Params& params = {});
  // An updatable snapshot of a table's (or link's) rows, optionally filtered and ordered by SQL fragments
  // whose values are bound to their "?" placeholders. 3078 when there is no such table.
  Recordset openTable(std::string_view table, std::string_view where = {}, const Params& params = {},
                      std::string_view orderBy = {});

  // Tables and links in name order, without the system tables ("MSys...") unless asked for them, as DAO's
  // TableDefs list them for the table layer (whose dialogs leave them out).
  std::vector<std::string> tableNames(bool systemTables = false) const;
  bool hasTable(std::string_view name) const;
  // Columns of a table, link or query name, in order (3078 when there is none).
  std::vector<std::string> columnNames(std::string_view table) const;
  // Columns of a table or link with their declared types, in order (3078 when there is none).
  std::vector<Column> columns(std::string_view table) const;

  // Makes a table of the columns given. 3010 when the name is taken, 3001 for a declared type that is not
  // letters, digits, blanks and one "(size)".
  void createTable(std::string_view name, const std::vector<Column>& columns);
  // Gives a table another name (3078 when there is none, 3010 when the new name is taken).
  void renameTable(std::string_view from, std::string_view to);
  // Streams the rows of a table or link (3078 when there is none).
  Reader read(std::string_view table, TextForm form = TextForm::Bytes);
  // Adds rows to the named columns of a table or link (3078 when there is none, 3265 for a missing column).
  Inserter inserter(std::string_view table, const std::vector<std::string>& columns,
                    TextForm form = TextForm::Bytes);

  // Removes a table, or only the link when the name is a link (3265 when there is neither).
  void dropTable(std::string_view name);
  // Makes `name` a link to `sourceTable` of the database `sourceFile`. 3010 when the name is taken,
  // 3024 when the source database is missing, 3011 when it has no such table.
  void linkTable(std::string_view name, const std::filesystem::path& sourceFile, std::string_view sourceTable);
  // The connect text of a link (";DATABASE=<path>"), or "" for a name that is not a link.
  std::string linkConnect(std::string_view name) const;

  sqlite3* handle() const;

  struct Impl;  // the connection; recordsets share it, so they may outlive the Database object

 private:
  friend class Savepoint;
  Database(std::shared_ptr<Impl> impl, bool readOnly);
  void requireWritable() const;  // 3027 for a read-only Database
  std::shared_ptr<Impl> impl_;
  bool readOnly_ = false;
};

// A named savepoint: the changes made while it stands are kept by release() and undone by rollback(); one
// that goes with neither undoes them. Savepoints rather than BEGIN, because a reader of the same connection
// may hold a statement open.
class Savepoint {
 public:
  Savepoint(Database& database, std::string name);
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  ~Savepoint();
  void release();
  void rollback();

 private:
  std::shared_ptr<Database::Impl> impl_;
  std::string name_;
  bool open_ = true;
};

// The database files this process holds connections to, one entry per connection.
std::vector<std::filesystem::path> openConnections();

// "name" with inner double quotes doubled: the only way identifiers enter the layer's SQL.
std::string quoteIdentifier(std::string_view name);
// Escapes %, _ and the escape character itself for "LIKE ? ESCAPE '\'".
std::string escapeLike(std::string_view text, char escape = '\\');

// The registry key of an ODBC data source, its database file ("" path when it is not registered), and its
// registration (the DBQ value and the driver name).
std::string dataSourceKey(std::string_view dsn);
std::filesystem::path dataSourceFile(const clsRegistry& registry, std::string_view dsn);
void registerDataSource(clsRegistry& registry, std::string_view dsn, const std::filesystem::path& file);

}  // namespace karvelo::db

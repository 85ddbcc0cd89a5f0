// The table layer: every table the document converter reads or writes, whatever file holds it, reached through
// one DAO-shaped interface (a workspace that opens and creates databases, table definitions with their fields,
// recordsets that read record by record and add new records).
//
// The connect string chooses the kind of store, as it chose the ISAM driver:
//   ""  or "Access 2000;"       an Access database: an SQLite 3 file (a genuine Jet .mdb is read, never written,
//                               through mdbtools); "ACCESS97;" and "ACCESS2000;" (the folder program's
//                               output formats) name it too;
//   "dBASE III;" ... "FoxPro 3.0;"  a folder of .dbf tables (shapelib), memo fields in .dbt/.fpt files;
//   "Text;"                     a folder of delimited text tables ("people#txt" is people.txt) described by the
//                               folder's Schema.ini;
//   "Excel 3.0;" ... "Excel 8.0;" with HDR= and IMEX=   a workbook: .xlsx read and written, .xls read (freexl);
//                               worksheets are the tables "Name$";
//   "HTML Import;"              the tables of one HTML file (libxml2);
//   "HTML Export;"              a folder in which each table is one HTML file ("report.htm");
//   "Lotus WK1;" ... and the document tags ("TXT;", "DOC;" ...)   refused: 3170, no driver for that format.
//
// Rules every store keeps:
//   - names of tables and fields are matched without regard to case, as Jet matched them;
//   - text is 8-bit bytes (the legacy font encodings) inside the system; only stores that keep Unicode (SQLite,
//     .xlsx, HTML) pass through the one Windows-1252 bridge. A recordset opened for Unicode text
//     (TextForm::Unicode, text in code 1040109) hands text over as UTF-8 instead; the SQLite and delimited text
//     stores hold it, the others refuse it;
//   - no SQL text is ever built from a table name or a value: identifiers are quoted, values are bound;
//   - reading streams record by record, so a large table needs no more memory than a small one;
//   - a table file is written under a temporary name and renamed into place when the recordset is closed, so a
//     failure never leaves a half-written file where a good one stood; an SQLite table is written in one
//     transaction;
//   - a table that replaces an earlier one is written under a hidden name and takes its place in one step at the
//     end (BeginReplacement), so a run that is stopped, fails or is killed leaves the earlier table whole;
//   - an input is never written: a recordset opened on a read-only database refuses changes (3027).
//
// Failures throw TableError with the Jet error number the callers branch on.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db.h"

namespace karvelo::tables {

enum JetError : int32_t {
  kPathNotFound = 76,            // a folder that does not exist (ISAM stores name a folder)
  kAccessError = 75,             // the file cannot be read or written
  kOverflow = 6,
  kInvalidArgument = 3001,       // a field definition the store cannot take (a dBASE name over 10 characters)
  kTableExists = 3010,
  kObjectNotFound = 3011,        // the table's file is not in the folder
  kNoCurrentRecord = 3021,
  kFileNotFound = 3024,          // the database file does not exist
  kDiskFull = 3026,              // writing failed (no space left, or the device refused)
  kReadOnly = 3027,
  kUpdateWithoutAddNew = 3020,
  kLocked = 3050,
  kTableNotFound = 3078,
  kFieldTooSmall = 3163,         // the text is longer than the field
  kNoIsam = 3170,                // no store for that connect string (Lotus, document tags)
  kItemNotFound = 3265,
  kUnrecognisedFormat = 3343,    // the file is not of the kind the connect string says, or it is damaged
};

class TableError : public std::runtime_error {
 public:
  TableError(int32_t number, const std::string& description) : std::runtime_error(description), number_(number) {}
  int32_t number() const { return number_; }

 private:
  int32_t number_;
};

// DAO field type codes.
enum FieldType : int32_t {
  dbBoolean = 1, dbByte = 2, dbInteger = 3, dbLong = 4, dbCurrency = 5, dbSingle = 6, dbDouble = 7, dbDate = 8,
  dbText = 10, dbLongBinary = 11, dbMemo = 12,
};

using Value = karvelo::db::Value;
using TextForm = karvelo::db::TextForm;

struct Field {
  std::string Name;
  int32_t Type = dbText;
  int32_t Size = 0;  // characters for text, bytes for the others, 0 for memo and long binary
};

// A table definition: the name and the fields in order. CreateField appends a field to a new definition.
struct TableDef {
  std::string Name;
  std::vector<Field> Fields;
  Field& CreateField(std::string name, int32_t type, int32_t size = 0);
};

// What the connect string says. `kind` is the store; `hdr` and `imex` the workbook options.
struct Connect {
  enum Kind { Access, Xbase, Text, Workbook, HtmlImport, HtmlExport, Refused } kind = Access;
  bool foxPro = false;
  bool hdr = true;
  bool imex = false;
  static Connect parse(std::string_view connect);
};

// A new table written beside an earlier one of the same name, to take its place in one step when it is whole
// (BeginReplacement): the earlier table stays as it is, under its name, while the new one is made and written
// under a hidden name of its own (`writeAs`).
struct TableReplacement {
  std::string table;    // the earlier table, as the store spells it
  std::string name;     // the name the new table takes (as the caller spelt it, where the store keeps spellings)
  std::string writeAs;  // the hidden name the new table is made and written under
  bool empty() const { return table.empty(); }
};

class Store;     // one kind of store, opened on one database
class Cursor;    // reading side of a recordset
class Writer;    // writing side of a recordset

class Recordset {
 public:
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;
  ~Recordset();  // closes (a pending table file is put in place, as by Close)

  // Reading: a new recordset stands on its first record (EOF at once when the table is empty).
  bool Eof() const;
  void MoveNext();    // 3021 past the end
  void MoveFirst();   // reads again from the start
  void MoveLast();    // walks to the last record
  // The records of the table, counted by reading it through (the position is kept).
  int64_t RecordCount();

  int FieldCount() const;
  const Field& FieldInfo(int index) const;         // 3265 outside 0..FieldCount()-1
  int FieldIndex(std::string_view name) const;     // 3265 when there is no such field
  const Value& FieldValue(int index) const;        // the current record (the new one during AddNew)
  // The length of a memo value of the current record, and a piece of it.
  int64_t FieldSize(int index) const;
  std::string GetChunk(int index, int64_t offset, int64_t length) const;

  // Writing: AddNew starts a new record with every field Null, Update adds it to the table.
  bool Updatable() const;
  void AddNew();
  void SetField(int index, Value value);          // 3020 outside AddNew; 3163 for text longer than the field
  void AppendChunk(int index, std::string_view bytes);
  void Update();

  void Close();

 private:
  friend class Database;
  struct Impl;
  explicit Recordset(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

class Database {
 public:
  Database(Database&&) noexcept;
  Database& operator=(Database&&) noexcept;
  ~Database();

  const std::string& Name() const;
  const std::string& Connect() const;
  bool ReadOnly() const;

  // The table definitions in the store's order (for a workbook: every worksheet as "Name$"). Tables being
  // written under a replacement's hidden name are not among them.
  std::vector<TableDef> TableDefs();
  std::vector<std::string> TableNames();
  TableDef GetTableDef(std::string_view name);     // 3078 (3011 for a folder store) when there is none
  // A fresh definition to fill with CreateField and hand to AppendTableDef.
  static TableDef CreateTableDef(std::string name) { return TableDef{std::move(name), {}}; }
  void AppendTableDef(const TableDef& def);         // 3010 when a table of that name exists
  void DeleteTableDef(std::string_view name);       // 3265 when there is none
  // Replaces a table so that no moment, not even a killed process, leaves a partial table under its name: the
  // caller makes the new table under `writeAs` (AppendTableDef) and writes it there (OpenRecordset), then
  // FinishReplacement puts it in the earlier table's place in one step (a database: one transaction; a folder:
  // renames that a killed run's successor completes), or AbandonReplacement removes it and the earlier table stays
  // as it was. What a killed run wrote under its hidden name is removed by the next replacement in the database.
  // 3265 when there is no such table.
  TableReplacement BeginReplacement(std::string_view name);
  void FinishReplacement(const TableReplacement& replacement);
  void AbandonReplacement(const TableReplacement& replacement);
  // Opens a table by name (never a statement): 3078/3011 when there is none. With TextForm::Unicode its text is
  // read and written as UTF-8 (3170 when the store cannot hold Unicode text; see KeepsUnicode).
  Recordset OpenRecordset(std::string_view table, TextForm form = TextForm::Bytes);
  // Whether the store holds Unicode text as such.
  bool KeepsUnicode() const;
  // The file that holds a table (for a store of one file: the file itself). Used to tell whether an output
  // table is the input table.
  std::filesystem::path TableFile(std::string_view table);

  int QueryTimeout = 5;  // kept for the callers that set it; the stores do not wait
  void Close();

  struct Impl;

 private:
  friend class Workspace;
  explicit Database(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The default workspace of the engine.
class Workspace {
 public:
  // Opens the database that the connect string names: a file (Access, workbook, HTML import) or a folder
  // (dBASE, FoxPro, text, HTML export). `exclusive` is accepted and not needed (the stores hold no lock that
  // other readers would notice); `readOnly` refuses every change.
  static Database OpenDatabase(const std::string& name, bool exclusive = false, bool readOnly = false,
                               const std::string& connect = {});
  // Creates a new Access database (an empty SQLite file); 3204 when the file exists. The locale text is taken
  // and not needed (text is stored as Unicode).
  static Database CreateDatabase(const std::string& name, const std::string& locale);
};

// A hold on one table of a database file for writing, which every process and thread writing through this layer
// respects: two runs into the same table take turns, so neither adds its records to the other's table. It lives
// in a lock file beside the database (".<name>.lock", removed by the last holder) and ends when it is destroyed or
// released.
class TableHold {
 public:
  TableHold() = default;
  TableHold(TableHold&&) noexcept;
  TableHold& operator=(TableHold&&) noexcept;
  TableHold(const TableHold&) = delete;
  TableHold& operator=(const TableHold&) = delete;
  ~TableHold();
  bool Held() const { return fd_ >= 0; }
  void Release();
  // The lock file of a database file.
  static std::filesystem::path LockFileOf(const std::filesystem::path& database);

 private:
  friend TableHold HoldTable(const std::filesystem::path&, std::string_view, std::chrono::milliseconds,
                             const std::function<bool()>&);
  int fd_ = -1;
  std::filesystem::path lockFile_;
};

// Takes the hold on `table` (its name without regard to case) of the database file `database`, which need not
// exist yet. While another run holds it, waits up to `wait` and then fails with 3050 (kLocked), naming the table;
// a hold that `stopped` ends while waiting is returned not held. 75 when the lock file cannot be made.
TableHold HoldTable(const std::filesystem::path& database, std::string_view table, std::chrono::milliseconds wait,
                    const std::function<bool()>& stopped = {});

// True when the connect string is one the layer serves (false for Lotus and the document tags).
bool IsTableConnect(std::string_view connect);

// True when the store that the connect string names for writing holds Unicode text (an Access database and
// delimited text tables).
bool ConnectKeepsUnicode(std::string_view connect);

}  // namespace karvelo::tables

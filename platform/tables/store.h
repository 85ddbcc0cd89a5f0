// The stores behind the table layer: one per kind of file. Private to the layer.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tables.h"

namespace karvelo::tables {

// Reads the records of one table in order.
class Cursor {
 public:
  virtual ~Cursor() = default;
  // Fills `row` (one value per field) with the next record; false at the end.
  virtual bool next(std::vector<Value>& row) = 0;
};

// Adds records to one table; commit puts the table in place. A writer dropped without commit keeps what
// commit would keep only when the store cannot do otherwise; the file stores put the records saved so far in
// place (a stopped conversion keeps them).
class Writer {
 public:
  virtual ~Writer() = default;
  virtual void append(const std::vector<Value>& row) = 0;
  virtual void commit() = 0;
};

class Store {
 public:
  virtual ~Store() = default;
  virtual std::vector<std::string> tableNames() = 0;
  // The name as the store spells it, found without regard to case (nothing when there is no such table).
  virtual std::optional<std::string> resolve(std::string_view name);
  virtual std::vector<Field> fields(const std::string& table) = 0;
  virtual std::unique_ptr<Cursor> read(const std::string& table) = 0;
  virtual std::unique_ptr<Writer> write(const std::string& table, const std::vector<Field>& fields) = 0;
  // The same for text in UTF-8 (TextForm::Unicode), in the stores that hold Unicode text; the others refuse it
  // (3170).
  virtual bool keepsUnicode() const { return false; }
  virtual std::unique_ptr<Cursor> readUnicode(const std::string& table);
  virtual std::unique_ptr<Writer> writeUnicode(const std::string& table, const std::vector<Field>& fields);
  virtual void create(const TableDef& def) = 0;
  virtual void drop(const std::string& table) = 0;
  virtual std::filesystem::path file(const std::string& table) = 0;
  // Every file that holds the table (a dBASE table has its memo file, a delimited text table its folder's
  // Schema.ini); the files that exist are kept when the table is set aside.
  virtual std::vector<std::filesystem::path> files(const std::string& table) { return {file(table)}; }
  // Setting a table aside: by default its files are kept under hidden names (linked, else copied) and the table
  // is dropped; putting it back drops the table that stands in its place and renames the kept files back.
  // The stores write every file under a temporary name and rename it into place, so a link keeps the old
  // content whatever is written later. A store that writes in place overrides all three.
  virtual TableAside setAside(const std::string& table);
  virtual void putBack(const TableAside& aside);
  virtual void forget(const TableAside& aside);
  // The error of a missing table: 3078 in a database file, 3011 in a folder of table files.
  virtual int32_t missingTable() const { return kTableNotFound; }
  virtual bool writable() const { return true; }
};

std::unique_ptr<Store> openSqliteStore(const std::filesystem::path& file, bool readOnly, bool create);
std::unique_ptr<Store> openMdbStore(const std::filesystem::path& file);
std::unique_ptr<Store> openXbaseStore(const std::filesystem::path& folder, bool foxPro);
std::unique_ptr<Store> openTextStore(const std::filesystem::path& folder);
std::unique_ptr<Store> openWorkbookStore(const std::filesystem::path& file, bool hdr, bool imex, bool readOnly);
std::unique_ptr<Store> openHtmlImportStore(const std::filesystem::path& file);
std::unique_ptr<Store> openHtmlExportStore(const std::filesystem::path& folder);

// Helpers the stores share.
[[noreturn]] void fail(int32_t number, const std::string& text);
std::string upper(std::string_view s);
// A temporary name beside `file` for writing it (temporaryBeside: ".<name>" with the writer's process id and a
// random tag, then ".tmp"). With `keepExtension` the temporary name ends with the file's own extension, for
// libraries that insist on it. The temporaries that killed runs left in the folder are removed first.
std::filesystem::path tempBeside(const std::filesystem::path& file, bool keepExtension = false);
// Renames `from` over `to`; 3026 when that fails.
void putInPlace(const std::filesystem::path& from, const std::filesystem::path& to);
// The entry of `folder` named `name` without regard to case (empty when there is none).
std::filesystem::path entryNoCase(const std::filesystem::path& folder, std::string_view name);

}  // namespace karvelo::tables

// The stores behind the table layer: one per kind of file. Private to the layer.
#pragma once

#include <filesystem>
#include <functional>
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
  // Replacing a table (see Database::BeginReplacement). By default the new table is a table of the folder under a
  // hidden name (hiddenName), and finishing renames its files over the earlier table's through a swap note
  // (swapOf) that a killed run's successor completes; abandoning drops it. Stores of one database file
  // override all three.
  virtual TableReplacement beginReplacement(const std::string& table, const std::string& name);
  virtual void finishReplacement(const TableReplacement& replacement);
  virtual void abandonReplacement(const TableReplacement& replacement);
  // The name of a table that is written to replace `table`: its files carry the writer's process and a random
  // tag beside the table's own (the shape of temporaryBeside), so the temporaries sweep removes them once the
  // writer is gone.
  virtual std::string hiddenName(const std::string& table) { return table; }
  // The renames that put the new table's files in place of the earlier ones, and the files of the earlier table
  // that go with it.
  struct Swap {
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> renames;  // (from, to)
    std::vector<std::filesystem::path> removals;
  };
  virtual Swap swapOf(const TableReplacement& replacement);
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
// A hidden name for a table written inside a database file to replace another: "karvelo~PID~TAG" (short enough
// for a worksheet's name); hiddenTableOfGoneRun tells one whose writer is gone.
std::string hiddenTableName();
bool hiddenTableOfGoneRun(std::string_view table);
// Whether a table name is the hidden name of a table being written to replace another (it is left out of the
// tables a database lists).
bool isHiddenTable(std::string_view table);
// The file a hidden file name of temporaryBeside's shape (with its extension kept) stands beside:
// ".people.karvelo-tmp-PID-TAG.txt" is "people.txt"; nothing for other names.
std::optional<std::string> hiddenFileTarget(std::string_view fileName);
// Whether a file name is a hidden name of temporaryBeside's shape whose writer is gone.
bool hiddenFileOfGoneRun(std::string_view fileName);
// Carries out a swap in `folder`: a note naming every rename and removal is written first (atomically, as
// ".NAME.karvelo-swap-PID-TAG"), then the renames and removals are made and the note removed. A run killed on
// the way leaves the note, and the next run in the folder completes it (completeSwaps), so the folder never
// keeps half of an earlier table and half of a new one.
void runSwap(const std::filesystem::path& folder, const Store::Swap& swap);
// For tests: called with the number of renames made so far after each rename of a swap (a test kills the process
// there to leave a swap half done).
extern std::function<void(size_t)> afterSwapRename;
// Completes the swaps that runs which are gone left half done in `folder` (a folder store does so when it opens,
// so a table is never read half swapped).
void completeSwaps(const std::filesystem::path& folder);
// Completes the swaps that killed runs left in `folder`, then removes their temporaries.
void sweepFolder(const std::filesystem::path& folder);
// A temporary name beside `file` for writing it (temporaryBeside: ".<name>" with the writer's process id and a
// random tag, then ".tmp"). With `keepExtension` the temporary name ends with the file's own extension, for
// libraries that insist on it. The temporaries that killed runs left in the folder are removed first.
std::filesystem::path tempBeside(const std::filesystem::path& file, bool keepExtension = false);
// Renames `from` over `to`; 3026 when that fails.
void putInPlace(const std::filesystem::path& from, const std::filesystem::path& to);
// The entry of `folder` named `name` without regard to case (empty when there is none).
std::filesystem::path entryNoCase(const std::filesystem::path& folder, std::string_view name);

}  // namespace karvelo::tables

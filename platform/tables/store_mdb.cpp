// Genuine Access (Jet) databases, read through mdbtools. They are never written: a converted table goes to an
// Access database of ours (an SQLite file). mdbtools hands text over as UTF-8, which the Windows-1252 bridge
// turns back into the legacy bytes the text was typed in.
#include "store.h"

#ifdef KARVELO_HAVE_MDBTOOLS
#include <mdbtools.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "cp1252.h"
#include "files.h"

namespace karvelo::tables {

namespace fs = std::filesystem;

namespace {

struct MdbCloser {
  void operator()(MdbHandle* h) const {
    if (h) mdb_close(h);
  }
};

struct TableCloser {
  void operator()(MdbTableDef* t) const {
    if (t) mdb_free_tabledef(t);
  }
};

int32_t typeOf(int mdbType) {
  switch (mdbType) {
    case MDB_BOOL: return dbBoolean;
    case MDB_BYTE: return dbByte;
    case MDB_INT: return dbInteger;
    case MDB_LONGINT: return dbLong;
    case MDB_MONEY: return dbCurrency;
    case MDB_FLOAT: return dbSingle;
    case MDB_DOUBLE: return dbDouble;
    case MDB_DATETIME: return dbDate;
    case MDB_MEMO: return dbMemo;
    case MDB_TEXT: return dbText;
    default: return dbText;
  }
}

// Dates as the other stores give them: ISO 8601, the time left out when there is none (as Access shows such a
// date). mdbtools would otherwise write them by the locale, two-digit years and all.
constexpr const char* kDateFormat = "%Y-%m-%d %H:%M:%S";
constexpr const char* kShortDateFormat = "%Y-%m-%d";
constexpr std::string_view kMidnight = " 00:00:00";

// mdbtools cuts every value at its bind size, and by default that is 16 KiB of UTF-8: a memo of some 6,000
// characters in a legacy font. A memo's UTF-8 is at most twice the bytes it takes in the file, so twice the
// file's size is a size nothing is cut at. It is kept between mdbtools' default and 16 MiB: mdbtools allocates a
// buffer of the bind size for every value it converts, and above the C library's largest heap block (32 MiB)
// each of those is a fresh mapping, which makes reading some thirty times slower. The buffers are never cleared,
// so only what a value fills takes memory.
constexpr size_t kMaxBindSize = size_t{16} << 20;

size_t bindSizeFor(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return kMaxBindSize;
  return std::clamp<size_t>(2 * static_cast<size_t>(size) + 64, MDB_BIND_SIZE, kMaxBindSize);
}

class MdbCursor : public Cursor {
 public:
  MdbCursor(std::shared_ptr<MdbHandle> mdb, MdbCatalogEntry* entry, std::string name)
      : mdb_(std::move(mdb)), table_(mdb_read_table(entry)), name_(std::move(name)) {
    if (!table_) fail(kUnrecognisedFormat, "the table cannot be read");
    mdb_read_columns(table_.get());
    mdb_rewind_table(table_.get());
    const int n = table_->num_cols;
    bindSize_ = mdb_->bind_size;
    buffers_.resize(n);
    lengths_.assign(n, 0);
    types_.resize(n);
    for (int i = 0; i < n; ++i) {
      auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, i));
      types_[i] = typeOf(col->col_type);
      buffers_[i].reset(new char[bindSize_]);
      mdb_bind_column(table_.get(), i + 1, buffers_[i].get(), &lengths_[i]);
    }
  }
  bool next(std::vector<Value>& row) override {
    if (!mdb_fetch_row(table_.get())) {
      // mdbtools passes over a data page it does not recognise as one of the table's, so a page overwritten on
      // disk reads as records that are simply not there. The table's definition keeps the number of records
      // Jet wrote: fewer read means the file is damaged, never a shorter table.
      if (read_ != table_->num_rows) {
        fail(kUnrecognisedFormat, "the table '" + name_ + "' is damaged: it holds " +
                                      std::to_string(table_->num_rows) + " records, of which " +
                                      std::to_string(read_) + " can be read");
      }
      return false;
    }
    ++read_;
    row.assign(buffers_.size(), Value{});
    for (size_t i = 0; i < buffers_.size(); ++i) {
      if (lengths_[i] <= 0) continue;
      // A value that fills its buffer to the last character may have been cut: refuse it rather than pass on a
      // shortened memo as if it were whole.
      if (static_cast<size_t>(lengths_[i]) + 4 >= bindSize_) {
        fail(kUnrecognisedFormat, "a value in the table '" + name_ + "' is too long to be read whole");
      }
      std::string text(buffers_[i].get(), static_cast<size_t>(lengths_[i]));
      if (types_[i] == dbDate) {
        if (text.size() > kMidnight.size() && text.ends_with(kMidnight)) text.resize(text.size() - kMidnight.size());
        row[i] = Value(text);
      } else if (types_[i] == dbText || types_[i] == dbMemo) {
        row[i] = Value(cp1252::fromUtf8(text));
      } else if (types_[i] == dbDouble || types_[i] == dbSingle || types_[i] == dbCurrency) {
        row[i] = Value(std::strtod(text.c_str(), nullptr));
      } else {
        row[i] = Value(static_cast<long long>(std::strtoll(text.c_str(), nullptr, 10)));
      }
    }
    return true;
  }

 private:
  std::shared_ptr<MdbHandle> mdb_;
  std::unique_ptr<MdbTableDef, TableCloser> table_;
  std::string name_;
  size_t bindSize_ = 0;
  unsigned read_ = 0;
  std::vector<std::unique_ptr<char[]>> buffers_;
  std::vector<int> lengths_;
  std::vector<int32_t> types_;
};

class MdbStore : public Store {
 public:
  explicit MdbStore(const fs::path& file) : file_(file) {
    MdbHandle* h = mdb_open(file.c_str(), MDB_NOFLAGS);
    if (!h) fail(kUnrecognisedFormat, "'" + file.string() + "' cannot be read as an Access database");
    mdb_.reset(h, MdbCloser{});
    mdb_set_date_fmt(h, kDateFormat);
    mdb_set_shortdate_fmt(h, kShortDateFormat);
    mdb_set_bind_size(h, bindSizeFor(file));
    checkCatalog();
    if (!mdb_read_catalog(h, MDB_TABLE)) fail(kUnrecognisedFormat, "'" + file.string() + "' has no readable catalog");
  }
  std::vector<std::string> tableNames() override {
    std::vector<std::string> names;
    for (unsigned i = 0; i < mdb_->num_catalog; ++i) {
      auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
      if (e->object_type == MDB_TABLE && !mdb_is_system_table(e)) names.push_back(cp1252::fromUtf8(e->object_name));
    }
    return names;
  }
  std::vector<Field> fields(const std::string& table) override {
    std::unique_ptr<MdbTableDef, TableCloser> t(mdb_read_table(entry(table)));
    if (!t) fail(kUnrecognisedFormat, "the table cannot be read");
    mdb_read_columns(t.get());
    std::vector<Field> out;
    for (unsigned i = 0; i < t->num_cols; ++i) {
      auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
      const int32_t type = typeOf(col->col_type);
      out.push_back(Field{cp1252::fromUtf8(col->name), type, type == dbText ? col->col_size / 2 : type == dbMemo ? 0 : col->col_size});
      if (type == dbText && out.back().Size <= 0) out.back().Size = 255;
    }
    return out;
  }
  std::unique_ptr<Cursor> read(const std::string& table) override {
    return std::make_unique<MdbCursor>(mdb_, entry(table), table);
  }
  std::unique_ptr<Writer> write(const std::string&, const std::vector<Field>&) override { readOnly(); }
  void create(const TableDef&) override { readOnly(); }
  void drop(const std::string&) override { readOnly(); }
  fs::path file(const std::string&) override { return file_; }
  bool writable() const override { return false; }

 private:
  // A damaged catalog page would otherwise read as a database with fewer tables or none. The catalog
  // (MSysObjects) is the table whose definition is on page 2 of every Jet file; its records are counted as the
  // records of any table are.
  void checkCatalog() {
    MdbCatalogEntry catalog{};
    catalog.mdb = mdb_.get();
    catalog.object_type = MDB_TABLE;
    catalog.table_pg = 2;
    std::snprintf(catalog.object_name, sizeof catalog.object_name, "%s", "MSysObjects");
    std::unique_ptr<MdbTableDef, TableCloser> def(mdb_read_table(&catalog));
    if (!def) fail(kUnrecognisedFormat, "'" + file_.string() + "' has no readable catalog");
    mdb_read_columns(def.get());
    mdb_rewind_table(def.get());
    unsigned read = 0;
    while (mdb_fetch_row(def.get())) ++read;
    if (read != def->num_rows) {
      fail(kUnrecognisedFormat, "'" + file_.string() + "' is damaged: its catalog holds " +
                                    std::to_string(def->num_rows) + " objects, of which " + std::to_string(read) +
                                    " can be read");
    }
  }
  [[noreturn]] void readOnly() { fail(kReadOnly, "an Access (Jet) database is read, never written"); }
  MdbCatalogEntry* entry(const std::string& table) {
    for (unsigned i = 0; i < mdb_->num_catalog; ++i) {
      auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
      if (e->object_type == MDB_TABLE && cp1252::fromUtf8(e->object_name) == table) return e;
    }
    fail(kTableNotFound, "cannot find the table '" + table + "'");
  }
  fs::path file_;
  std::shared_ptr<MdbHandle> mdb_;
};

}  // namespace

std::unique_ptr<Store> openMdbStore(const fs::path& file) { return std::make_unique<MdbStore>(file); }

}  // namespace karvelo::tables

#else

namespace karvelo::tables {

std::unique_ptr<Store> openMdbStore(const std::filesystem::path& file) {
  fail(kUnrecognisedFormat, "'" + file.string() + "' is an Access (Jet) database; reading one needs mdbtools");
}

}  // namespace karvelo::tables

#endif

/*
 * Gives one set of database, recordset and table-definition classes over several kinds of table
 * file. A connect string is parsed to choose a store, the database passes table names and
 * definitions to it, and a recordset pulls rows through a cursor and appends them through a writer
 * that commits on Close. Databases and recordsets share ownership of the store. The rest is the
 * crash recovery for replacing a table: a note is written before files are renamed, and a later
 * run finishes what the note lists if its writer has gone.
 */
#include "tables.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>

#include "files.h"
#include "store.h"

namespace karvelo::tables {

namespace fs = std::filesystem;

// ---- helpers shared by the stores ------------------------------------------------------------------------

namespace {

// The text with every hidden name of temporaryBeside's shape given as the name of the file it stands for: the
// user hears of the table's file, never of the name it is written under.
std::string withShownNames(std::string text) {
  constexpr std::string_view marker = ".karvelo-tmp-";
  // For example, ".ORDERS.karvelo-tmp-41-9f.dbf" loses ".karvelo-tmp-41-9f" and then its leading
  // dot, which leaves "ORDERS.dbf".
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
    size_t start = at;
    while (start > 0 && text[start - 1] != '/' && text[start - 1] != '\'' && text[start - 1] != ' ') --start;
    size_t end = at + marker.size();
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    // The marker alone is not enough: the name must begin with a dot, and at least one digit and a
    // dash must follow the marker. Anything else is left as it was written.
    const bool shaped = start < at && text[start] == '.' && end > at + marker.size() && end < text.size() &&
                        text[end] == '-';
    if (!shaped) {
      // Without this step the next search would find the same marker again and the loop would not
      // end.
      at += marker.size();
      continue;
    }
    ++end;
    while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end]))) ++end;
    // A closing ".tmp" goes with the tag, but not when a letter or digit follows it, so ".tmpl"
    // stays.
    if (text.compare(end, 4, ".tmp") == 0 &&
        (end + 4 == text.size() || !std::isalnum(static_cast<unsigned char>(text[end + 4])))) {
      end += 4;
    }
    // The later part is erased first, so that start still points at the leading dot for the second
    // erase.
    text.erase(at, end - at);
    text.erase(start, 1);
    at = start;
  }
  return text;
}

}  // namespace

// Throws in every case, which is why callers with a return type can end in it without a return
// statement.
void fail(int32_t number, const std::string& text) { throw TableError(number, withShownNames(text)); }

std::string upper(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The sweep comes before the new name is made, so swaps left half done by a gone run are finished
// before a caller copies or replaces the file.
fs::path tempBeside(const fs::path& file, bool keepExtension) {
  sweepFolder(file.parent_path());
  return temporaryBeside(file, keepExtension);
}

// Both paths must be on one file system, as a rename does not cross to another. An existing target
// is replaced in one step, and when the rename fails the temporary is removed before the error is
// raised.
void putInPlace(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) {
    fs::remove(from, ec);
    fail(kDiskFull, "cannot put " + to.string() + " in place");
  }
}

// An exact spelling wins over one that differs in case. If several entries differ from the name in
// case alone, the first in directory order is taken, and that order is not specified. An empty
// path means nothing was found.
fs::path entryNoCase(const fs::path& folder, std::string_view name) {
  std::error_code ec;
  if (fs::exists(folder / std::string(name), ec)) return folder / std::string(name);
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (sameNoCase(e.path().filename().string(), name)) return e.path();
  }
  return {};
}

// The answer of a store that does not override it. OpenRecordset asks keepsUnicode first, so such
// a store is normally refused before this is reached.
std::unique_ptr<Cursor> Store::readUnicode(const std::string& table) {
  fail(kNoIsam, "the table '" + table + "' cannot hold Unicode text in this kind of file");
}

std::unique_ptr<Writer> Store::writeUnicode(const std::string& table, const std::vector<Field>&) {
  fail(kNoIsam, "the table '" + table + "' cannot hold Unicode text in this kind of file");
}

// ---- replacing a table ----------------------------------------------------------------------------------

namespace {

constexpr std::string_view kHiddenTable = "karvelo~";
// Must agree with the marker in withShownNames and with the names temporaryBeside makes, or hidden
// files would be neither recognised nor shown under their table's name.
constexpr std::string_view kTempMarker = ".karvelo-tmp-";
constexpr std::string_view kSwapMarker = ".karvelo-swap-";

// Takes the first digits of a 16-digit hexadecimal number, so digits must lie between 0 and 16.
// Each thread has its own generator and needs no lock.
std::string randomTag(int digits) {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  char tag[17];
  snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(rng()));
  return std::string(tag, static_cast<size_t>(digits));
}

// The digits at the start of `s` as a process id (0 when there are none, or they are not followed by `end`).
pid_t pidAt(std::string_view s, char end) {
  long long pid = 0;
  size_t i = 0;
  // Ten digits at most are read, which a long long holds without overflow; an eleventh digit then
  // fails the test for the end character. With '-' as end, "4127-9f" gives 4127 and "4127" gives
  // 0.
  for (; i < s.size() && i < 10 && s[i] >= '0' && s[i] <= '9'; ++i) pid = pid * 10 + (s[i] - '0');
  if (i == 0 || i >= s.size() || s[i] != end) return 0;
  return static_cast<pid_t>(pid);
}

// The swaps in a note: "R" from to, "D" path, every field ended by a NUL (file names within the folder).
std::string noteOf(const Store::Swap& swap) {
  std::string note;
  // A NUL cannot occur in a file name, so it separates the fields without any escaping.
  const auto field = [&](const std::string& f) { note.append(f).push_back('\0'); };
  for (const auto& [from, to] : swap.renames) field("R"), field(from.filename().string()), field(to.filename().string());
  for (const auto& gone : swap.removals) field("D"), field(gone.filename().string());
  return note;
}

// Carries out a note. Only what a swap does is done: a hidden file of temporaryBeside's shape renamed to the file
// it stands for, and a file removed that shares its name (but for the extension) with such a file.
void carryOut(const fs::path& folder, const std::string& note) {
  // The whole note is split and checked before the first file is touched. Errors of the file
  // operations are not reported, since this is clean-up for another run.
  std::vector<std::string> fields;
  for (size_t at = 0; at < note.size();) {
    size_t end = note.find('\0', at);
    if (end == std::string::npos) break;  // a note cut short is not carried further
    fields.push_back(note.substr(at, end - at));
    at = end + 1;
  }
  // A name with a slash, or one of the two dot entries, could lead out of the folder once joined
  // to it.
  const auto inFolder = [](const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
  };
  std::vector<std::pair<std::string, std::string>> renames;
  std::vector<std::string> removals;
  for (size_t i = 0; i < fields.size();) {
    if (fields[i] == "R" && i + 2 < fields.size()) {
      // The source must decode to the target named beside it: a hidden file standing for
      // "ORDERS.dbf" may become "orders.dbf" but not "CUSTOMERS.dbf".
      const auto target = hiddenFileTarget(fields[i + 1]);
      if (inFolder(fields[i + 1]) && inFolder(fields[i + 2]) && target && sameNoCase(*target, fields[i + 2]))
        renames.emplace_back(fields[i + 1], fields[i + 2]);
      i += 3;
    } else if (fields[i] == "D" && i + 1 < fields.size()) {
      if (inFolder(fields[i + 1])) removals.push_back(fields[i + 1]);
      i += 2;
    } else {
      // After an unknown or incomplete entry the field boundaries can no longer be relied on, so
      // reading stops; the entries already accepted are still carried out.
      break;
    }
  }
  std::error_code ec;
  for (const auto& [from, to] : renames) {
    // A source that is gone was renamed before the run stopped. Skipping it lets the same note be
    // carried out more than once with the same result.
    if (fs::exists(folder / from, ec)) fs::rename(folder / from, folder / to, ec);
  }
  for (const std::string& gone : removals) {
    // A note that renames a file to "ORDERS.dbf" may remove "ORDERS.cdx" but not "CUSTOMERS.cdx".
    const bool companion = std::any_of(renames.begin(), renames.end(), [&](const auto& r) {
      return sameNoCase(fs::path(r.second).stem().string(), fs::path(gone).stem().string());
    });
    if (companion) fs::remove(folder / gone, ec);
  }
}

bool writerGone(pid_t pid) {
  // Signal 0 delivers nothing and just tests for the process. ESRCH alone means that it is gone; a
  // process of another user gives EPERM and counts as running. The 0 that pidAt returns for a
  // malformed name must be excluded first, because kill would take it as the caller's own process
  // group.
  return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

void completeSwaps(const fs::path& folder) {
  std::error_code ec;
  // The parent path of a bare file name is empty, and an empty path cannot be listed.
  const fs::path where = folder.empty() ? fs::path(".") : folder;
  // The loop advances with an error code, so a folder that cannot be read ends the sweep quietly
  // and does not throw into the operation that asked for it.
  for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The last marker is used, because the table's own name may contain the same text earlier.
    const size_t marker = name.rfind(kSwapMarker);
    if (name.empty() || name[0] != '.' || marker == std::string::npos) continue;
    if (!writerGone(pidAt(std::string_view(name).substr(marker + kSwapMarker.size()), '-'))) continue;
    // Only a note of this user's own runs is followed: a file another user left in a shared folder never
    // renames or removes anything.
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link is not followed and fails the
    // regular-file test.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    const std::string note((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    carryOut(where, note);
    std::error_code removed;
    // The note goes after its work is done. If this run stops in between, the next sweep reads the
    // note again and finds the renames already made.
    fs::remove(it->path(), removed);
  }
}

bool isHiddenTable(std::string_view table) {
  // Covers both hidden forms: the prefix that hiddenTableName gives, and the marker inside a file
  // name used as a table name. Database::TableNames filters by this.
  return table.starts_with(kHiddenTable) || table.find(kTempMarker) != std::string_view::npos;
}

std::string hiddenTableName() {
  // Gives names such as "karvelo~4127~0a1b2c3d". hiddenTableOfGoneRun reads the process id back
  // from between the two tildes.
  return std::string(kHiddenTable) + std::to_string(::getpid()) + "~" + randomTag(8);
}

bool hiddenTableOfGoneRun(std::string_view table) {
  if (!table.starts_with(kHiddenTable)) return false;
  return writerGone(pidAt(table.substr(kHiddenTable.size()), '~'));
}

bool hiddenFileOfGoneRun(std::string_view fileName) {
  // Names of a running process, of this process, or without a readable process id all give false,
  // so their files are left alone.
  const size_t marker = fileName.rfind(kTempMarker);
  if (fileName.empty() || fileName[0] != '.' || marker == std::string_view::npos) return false;
  return writerGone(pidAt(fileName.substr(marker + kTempMarker.size()), '-'));
}

// Rebuilds the visible name from the parts around the marker and tag:
// ".ORDERS.karvelo-tmp-4127-0123456789abcdef.dbf" gives "ORDERS.dbf".
std::optional<std::string> hiddenFileTarget(std::string_view fileName) {
  const size_t marker = fileName.rfind(kTempMarker);
  // A marker position of at least 2 leaves room for the dot and one character of the real name.
  if (fileName.size() < 2 || fileName[0] != '.' || marker == std::string_view::npos || marker < 2) return std::nullopt;
  std::string_view rest = fileName.substr(marker + kTempMarker.size());
  const size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  size_t end = dash + 1;
  while (end < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[end]))) ++end;
  // The digits start one past the dash, so this asks for at least 16 of them, the length of a full
  // tag.
  if (end < dash + 17) return std::nullopt;
  return std::string(fileName.substr(1, marker - 1)) + std::string(rest.substr(end));
}

// When set, it is called after each rename of a swap with the number made so far. It is a plain
// global without a lock, so it must not be changed while a swap runs.
std::function<void(size_t)> afterSwapRename;

// The order is what makes a swap recoverable: check the sources, write the note, rename, remove
// the leftovers, delete the note. A stop after the note is written can be completed from it by
// completeSwaps.
void runSwap(const fs::path& folder, const Store::Swap& swap) {
  std::error_code ec;
  for (const auto& [from, to] : swap.renames) {
    // Every source is checked before anything changes, so a missing file leaves the earlier table
    // as it was.
    if (!fs::exists(from, ec)) fail(kObjectNotFound, "the new table's file '" + from.string() + "' is missing");
  }
  if (swap.renames.empty()) return;
  // The note takes its name from the last rename, as in ".ORDERS.dbf.karvelo-swap-4127-" and a
  // 16-digit tag. completeSwaps depends on the leading dot, the marker and the dash after the
  // process id.
  const fs::path note = folder / ("." + swap.renames.back().second.filename().string() + std::string(kSwapMarker) +
                                  std::to_string(::getpid()) + "-" + randomTag(16));
  // The note must be stored durably before the first rename, or a crash could leave renamed files
  // with nothing to say what remains to be done.
  if (!replaceFile(note, noteOf(swap), Durability::Durable)) {
    fail(kDiskFull, "cannot write in '" + folder.string() + "': " + std::strerror(errno));
  }
  // The first rename decides: until it is made, the earlier table stands whole and the note can go.
  fs::rename(swap.renames.front().first, swap.renames.front().second, ec);
  if (ec) {
    // The reason is saved first because removing the note overwrites ec.
    const std::string why = ec.message();
    fs::remove(note, ec);
    fail(kAccessError, "cannot put '" + swap.renames.front().second.string() + "' in place: " + why);
  }
  if (afterSwapRename) afterSwapRename(1);
  for (size_t i = 1; i < swap.renames.size(); ++i) {
    fs::rename(swap.renames[i].first, swap.renames[i].second, ec);
    // The note stays behind here on purpose, since some files already have their new names. It is
    // followed once this process has ended, because completeSwaps passes over notes of running
    // processes.
    if (ec) fail(kAccessError, "cannot put '" + swap.renames[i].second.string() + "' in place: " + ec.message());
    if (afterSwapRename) afterSwapRename(i + 1);
  }
  // The earlier table's leftover files go after the last rename. A failure to remove one is
  // ignored, as the new table is already in place.
  for (const fs::path& gone : swap.removals) fs::remove(gone, ec);
  fs::remove(note, ec);
}

void sweepFolder(const fs::path& folder) {
  // Swaps are completed first: a note may still need to rename a hidden file of a gone run, which
  // the clearing of stale temporaries could otherwise take.
  completeSwaps(folder);
  removeStaleTemporaries(folder);
}

TableReplacement Store::beginReplacement(const std::string& table, const std::string& name) {
  sweepFolder(file(table).parent_path());
  // Nothing is created yet. The caller makes and fills the table under the hidden name, then calls
  // finishReplacement or abandonReplacement.
  return TableReplacement{table, name, hiddenName(table)};
}

Store::Swap Store::swapOf(const TableReplacement& replacement) {
  // Suits a table that is a single file: one rename and nothing to remove. Stores with companion
  // files, such as the dBASE one, override it.
  return Swap{{{file(replacement.writeAs), file(replacement.table)}}, {}};
}

void Store::finishReplacement(const TableReplacement& replacement) {
  runSwap(file(replacement.table).parent_path(), swapOf(replacement));
}

void Store::abandonReplacement(const TableReplacement& replacement) {
  // Resolving first makes this harmless when the new table was never created.
  if (auto made = resolve(replacement.writeAs)) drop(*made);
}

std::optional<std::string> Store::resolve(std::string_view name) {
  for (auto& t : tableNames()) {
    // Returns the store's own spelling, which later calls use in place of what the user typed.
    if (sameNoCase(t, name)) return t;
  }
  return std::nullopt;
}

// ---- definitions and connect strings ---------------------------------------------------------------------

Field& TableDef::CreateField(std::string name, int32_t type, int32_t size) {
  Fields.push_back(Field{std::move(name), type, size});
  // The reference holds until another field is added, as growing the vector may move its elements.
  return Fields.back();
}

namespace {

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace

Connect Connect::parse(std::string_view connect) {
  Connect c;
  std::vector<std::string> parts;
  size_t start = 0;
  // The test includes the end position, so an empty string still yields one empty part. For "Excel
  // 8.0;HDR=NO" the parts are "Excel 8.0" and "HDR=NO".
  while (start <= connect.size()) {
    size_t semi = connect.find(';', start);
    if (semi == std::string_view::npos) semi = connect.size();
    parts.push_back(trim(connect.substr(start, semi - start)));
    start = semi + 1;
  }
  const std::string kind = upper(parts.empty() ? "" : parts[0]);
  for (size_t i = 1; i < parts.size(); ++i) {
    // Options match as a whole and in either case, unknown ones are passed over, and when one is
    // repeated the last wins.
    std::string p = upper(parts[i]);
    if (p == "HDR=NO") c.hdr = false;
    if (p == "HDR=YES") c.hdr = true;
    if (p == "IMEX=1") c.imex = true;
    if (p == "IMEX=0") c.imex = false;
  }
  // An empty kind means Access, so both "" and ";HDR=NO" choose it.
  if (kind.empty() || kind == "ACCESS 2000" || kind == "ACCESS" || kind == "ACCESS97" || kind == "ACCESS2000") {
    // The kind does not yet settle the file format: OpenDatabase looks into the file to tell a Jet
    // database from an SQLite one.
    c.kind = Access;
  } else if (kind.rfind("DBASE", 0) == 0) {
    c.kind = Xbase;
  } else if (kind.rfind("FOXPRO", 0) == 0) {
    c.kind = Xbase;
    c.foxPro = true;
  } else if (kind == "TEXT") {
    c.kind = Text;
  } else if (kind.rfind("EXCEL", 0) == 0) {
    c.kind = Workbook;
  } else if (kind == "HTML IMPORT") {
    c.kind = HtmlImport;
  } else if (kind == "HTML EXPORT") {
    c.kind = HtmlExport;
  } else {
    c.kind = Refused;  // Lotus, the document tags and anything unknown
  }
  return c;
}

bool IsTableConnect(std::string_view connect) { return Connect::parse(connect).kind != Connect::Refused; }

bool ConnectKeepsUnicode(std::string_view connect) {
  // Judges by the connect string alone, before any file is opened; Database::KeepsUnicode asks the
  // opened store.
  const Connect::Kind kind = Connect::parse(connect).kind;
  return kind == Connect::Access || kind == Connect::Text;
}

// Takes the place of a cursor that MoveLast has read to its end, so the following MoveNext reports
// the end without asking the spent cursor again.
struct EndCursor : Cursor {
  bool next(std::vector<Value>&) override { return false; }
};

// ---- Recordset -------------------------------------------------------------------------------------------

struct Recordset::Impl {
  // Shared with the database, so an open recordset goes on working after Database::Close.
  std::shared_ptr<Store> store;
  std::string table;
  std::vector<Field> fields;
  bool readOnly = false;
  TextForm form = TextForm::Bytes;

  std::unique_ptr<Cursor> cursor;
  std::vector<Value> current;
  bool eof = true;

  // Made by the first Update, not on opening: for a dBASE table, making a writer copies the whole
  // file.
  std::unique_ptr<Writer> writer;
  std::vector<Value> pending;
  bool adding = false;
  bool closed = false;

  std::unique_ptr<Cursor> read() const {
    return form == TextForm::Unicode ? store->readUnicode(table) : store->read(table);
  }
  void openCursor() {
    cursor = read();
    // The row is sized before the first read, and an empty table sets eof at once.
    current.assign(fields.size(), Value{});
    eof = !cursor->next(current);
  }
  void checkIndex(int i) const {
    if (i < 0 || i >= static_cast<int>(fields.size())) fail(kItemNotFound, "item not found in this collection");
  }
  const Value& value(int i) const {
    checkIndex(i);
    // While a record is being added its pending values are what callers read, even when the
    // recordset stands at the end.
    if (adding) return pending[i];
    if (eof) fail(kNoCurrentRecord, "no current record");
    return current[i];
  }
};

Recordset::Recordset(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() {
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; Close is where callers learn of a failed write.
  }
}

bool Recordset::Eof() const { return impl_->eof; }

void Recordset::MoveNext() {
  if (impl_->eof) fail(kNoCurrentRecord, "no current record");
  impl_->eof = !impl_->cursor->next(impl_->current);
}

// Starts a new read from the first record. Records added to a dBASE table do not appear until
// Close, because its writer works on a copy until it commits.
void Recordset::MoveFirst() { impl_->openCursor(); }

void Recordset::MoveLast() {
  if (impl_->eof) fail(kNoCurrentRecord, "no current record");
  // Rows are read into a spare and swapped in on success, so the read that meets the end cannot
  // disturb the last record.
  std::vector<Value> next(impl_->fields.size());
  while (impl_->cursor->next(next)) impl_->current.swap(next);
  // The cursor is spent; the last record stays current until the caller moves on.
  impl_->cursor = std::make_unique<EndCursor>();
}

int64_t Recordset::RecordCount() {
  // Counts with a cursor of its own, which leaves the current record alone but costs a full read
  // of the table at each call.
  auto c = impl_->read();
  std::vector<Value> row(impl_->fields.size());
  int64_t n = 0;
  while (c->next(row)) ++n;
  return n;
}

int Recordset::FieldCount() const { return static_cast<int>(impl_->fields.size()); }

const Field& Recordset::FieldInfo(int index) const {
  impl_->checkIndex(index);
  return impl_->fields[index];
}

int Recordset::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < impl_->fields.size(); ++i) {
    if (sameNoCase(impl_->fields[i].Name, name)) return static_cast<int>(i);
  }
  fail(kItemNotFound, "item not found in this collection");
}

const Value& Recordset::FieldValue(int index) const { return impl_->value(index); }

int64_t Recordset::FieldSize(int index) const {
  const Value& v = impl_->value(index);
  // The size is in bytes even for Unicode text, which matches the offsets of GetChunk; SetField
  // counts characters instead.
  if (auto* t = std::get_if<std::string>(&v.raw())) return static_cast<int64_t>(t->size());
  return v.isNull() ? 0 : static_cast<int64_t>(v.text().size());
}

std::string Recordset::GetChunk(int index, int64_t offset, int64_t length) const {
  const Value& v = impl_->value(index);
  if (v.isNull() || offset < 0 || length <= 0) return {};
  // A long value is read piece by piece: each piece is cut from the value where it stands, never from a copy
  // of the whole, so reading a value costs its length once.
  if (auto* t = std::get_if<std::string>(&v.raw())) {
    if (offset >= static_cast<int64_t>(t->size())) return {};
    // The last piece may be shorter: with 10 bytes, offset 8 and length 4 give 2 bytes, and offset
    // 10 gives an empty string, which ends a reading loop.
    return t->substr(static_cast<size_t>(offset), static_cast<size_t>(length));
  }
  const std::string t = v.text();
  if (offset >= static_cast<int64_t>(t.size())) return {};
  return t.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
}

bool Recordset::Updatable() const { return !impl_->readOnly && impl_->store->writable(); }

void Recordset::AddNew() {
  if (!Updatable()) fail(kReadOnly, "the table is read-only");
  // Every field starts empty, and a record begun earlier but not passed to Update is discarded.
  impl_->pending.assign(impl_->fields.size(), Value{});
  impl_->adding = true;
}

void Recordset::SetField(int index, Value value) {
  impl_->checkIndex(index);
  if (!impl_->adding) fail(kUpdateWithoutAddNew, "update or cancel update without add new or edit");
  const Field& f = impl_->fields[index];
  // A field's size counts characters: in UTF-8, the bytes that do not continue a character.
  auto length = [&](const std::string& text) {
    if (impl_->form == TextForm::Bytes) return text.size();
    // Continuation bytes have 10 as their top two bits. An accented letter stored as C3 A9 counts
    // once, because A9 masked with C0 gives 80.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  // A size of 0 sets no limit. The test comes before the assignment, so a refused value leaves the
  // pending one unchanged.
  if (f.Type == dbText && f.Size > 0 && value.isText() && length(value.text()) > static_cast<size_t>(f.Size)) {
    fail(kFieldTooSmall, "the field is too small to accept the amount of data");
  }
  impl_->pending[index] = std::move(value);
}

void Recordset::AppendChunk(int index, std::string_view bytes) {
  impl_->checkIndex(index);
  if (!impl_->adding) fail(kUpdateWithoutAddNew, "update or cancel update without add new or edit");
  // The pieces of a long value grow it where it stands: a copy of the whole for every piece would make writing
  // a long value cost the square of its length.
  impl_->pending[index].appendText(bytes);
}

void Recordset::Update() {
  if (!impl_->adding) fail(kUpdateWithoutAddNew, "update or cancel update without add new or edit");
  if (!impl_->writer)
    impl_->writer = impl_->form == TextForm::Unicode ? impl_->store->writeUnicode(impl_->table, impl_->fields)
                                                     : impl_->store->write(impl_->table, impl_->fields);
  // Cleared before the append, so a record that fails to write is given up and the caller must
  // start again with AddNew.
  impl_->adding = false;
  impl_->writer->append(impl_->pending);
}

void Recordset::Close() {
  if (!impl_ || impl_->closed) return;
  // Set before the commit, so that when it throws, the destructor's own call to Close does not try
  // again.
  impl_->closed = true;
  // The reader lets go of its files before the commit puts new ones in their place.
  impl_->cursor.reset();
  if (impl_->writer) {
    // Held in a local, the writer is destroyed on leaving this block even if commit throws.
    auto w = std::move(impl_->writer);
    w->commit();
  }
}

// ---- Database --------------------------------------------------------------------------------------------

struct Database::Impl {
  std::shared_ptr<Store> store;
  std::string name;
  std::string connect;
  bool readOnly = false;

  std::string resolve(std::string_view table) {
    auto r = store->resolve(table);
    // The error number comes from the store, as the kinds of database report a missing table
    // differently.
    if (!r) fail(store->missingTable(), "cannot find the table '" + std::string(table) + "'");
    return *r;
  }
  void checkWritable() {
    if (readOnly || !store->writable()) fail(kReadOnly, "the database is read-only");
  }
};

Database::Database(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

const std::string& Database::Name() const { return impl_->name; }
const std::string& Database::Connect() const { return impl_->connect; }
bool Database::ReadOnly() const { return impl_->readOnly || !impl_->store->writable(); }

std::vector<std::string> Database::TableNames() {
  std::vector<std::string> names = impl_->store->tableNames();
  std::erase_if(names, [](const std::string& n) { return isHiddenTable(n); });
  return names;
}

std::vector<TableDef> Database::TableDefs() {
  std::vector<TableDef> defs;
  // Reads the fields of each table in turn, so one table that cannot be read makes the whole call
  // fail.
  for (auto& n : TableNames()) defs.push_back(TableDef{n, impl_->store->fields(n)});
  return defs;
}

TableDef Database::GetTableDef(std::string_view name) {
  std::string t = impl_->resolve(name);
  return TableDef{t, impl_->store->fields(t)};
}

void Database::AppendTableDef(const TableDef& def) {
  impl_->checkWritable();
  // resolve ignores case, so a new table may not differ from an existing one in case alone.
  if (impl_->store->resolve(def.Name)) fail(kTableExists, "table '" + def.Name + "' already exists");
  if (def.Name.empty()) fail(kInvalidArgument, "a table needs a name");
  impl_->store->create(def);
}

void Database::DeleteTableDef(std::string_view name) {
  impl_->checkWritable();
  auto t = impl_->store->resolve(name);
  if (!t) fail(kItemNotFound, "item not found in this collection");
  impl_->store->drop(*t);
}

TableReplacement Database::BeginReplacement(std::string_view name) {
  impl_->checkWritable();
  auto t = impl_->store->resolve(name);
  if (!t) fail(kItemNotFound, "item not found in this collection");
  // Passes on both the stored spelling and the caller's own; the replacement carries the two side
  // by side.
  return impl_->store->beginReplacement(*t, std::string(name));
}

void Database::FinishReplacement(const TableReplacement& replacement) {
  impl_->checkWritable();
  if (!replacement.empty()) impl_->store->finishReplacement(replacement);
}

void Database::AbandonReplacement(const TableReplacement& replacement) {
  if (!replacement.empty()) impl_->store->abandonReplacement(replacement);
}

Recordset Database::OpenRecordset(std::string_view table, TextForm form) {
  auto impl = std::make_unique<Recordset::Impl>();
  impl->store = impl_->store;
  impl->table = impl_->resolve(table);
  if (form == TextForm::Unicode && !impl_->store->keepsUnicode())
    fail(kNoIsam, "the table '" + impl->table + "' cannot hold Unicode text in this kind of file");
  impl->fields = impl_->store->fields(impl->table);
  impl->readOnly = ReadOnly();
  impl->form = form;
  // The recordset is handed out already standing on its first record, or at the end if there is
  // none.
  impl->openCursor();
  return Recordset(std::move(impl));
}

bool Database::KeepsUnicode() const { return impl_->store && impl_->store->keepsUnicode(); }

fs::path Database::TableFile(std::string_view table) {
  auto t = impl_->store->resolve(table);
  // A name that matches no table is passed on as given, which for a dBASE folder yields the path a
  // new file would have.
  return impl_->store->file(t ? *t : std::string(table));
}

// Gives up this object's share of the store. Methods that go on to use the store must not be
// called afterwards; KeepsUnicode tests for it and returns false.
void Database::Close() { impl_->store.reset(); }

// ---- Workspace -------------------------------------------------------------------------------------------

namespace {

bool isJetFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[20] = {};
  in.read(head, sizeof head);
  // Both signatures are 15 characters long and start at byte 4. A shorter file leaves zeros in the
  // buffer and matches neither.
  std::string_view magic(head + 4, 15);
  return magic == "Standard Jet DB" || magic == "Standard ACE DB";
}

}  // namespace

Database Workspace::OpenDatabase(const std::string& name, bool, bool readOnly, const std::string& connect) {
  const Connect c = Connect::parse(connect);
  auto impl = std::make_unique<Database::Impl>();
  impl->name = name;
  impl->connect = connect;
  impl->readOnly = readOnly;
  std::error_code ec;
  switch (c.kind) {
    case Connect::Refused:
      // fail throws, so control does not run on into the next case.
      fail(kNoIsam, "could not find installable ISAM for '" + connect + "'");
    case Connect::Access: {
      fs::path file = resolveNoCase(name);
      if (!fs::is_regular_file(file, ec)) fail(kFileNotFound, "could not find file '" + name + "'");
      if (isJetFile(file)) {
        impl->store = openMdbStore(file);
        // A Jet file is opened for reading whatever the caller asked for, so AddNew and the table
        // changes are refused.
        impl->readOnly = true;
      } else {
        impl->store = openSqliteStore(file, readOnly, false);
      }
      break;
    }
    case Connect::Xbase:
    case Connect::Text:
    case Connect::HtmlExport: {
      // An empty name means the current folder. For these kinds the database is a folder and each
      // table a file in it.
      fs::path folder = resolveNoCase(name.empty() ? "." : name);
      if (!fs::is_directory(folder, ec)) fail(kPathNotFound, "'" + name + "' is not a valid path");
      if (c.kind == Connect::Xbase) impl->store = openXbaseStore(folder, c.foxPro);
      if (c.kind == Connect::Text) impl->store = openTextStore(folder);
      if (c.kind == Connect::HtmlExport) impl->store = openHtmlExportStore(folder);
      break;
    }
    case Connect::Workbook: {
      fs::path file = resolveNoCase(name);
      impl->store = openWorkbookStore(file, c.hdr, c.imex, readOnly);
      break;
    }
    case Connect::HtmlImport: {
      fs::path file = resolveNoCase(name);
      if (!fs::is_regular_file(file, ec)) fail(kFileNotFound, "could not find file '" + name + "'");
      impl->store = openHtmlImportStore(file);
      impl->readOnly = true;
      break;
    }
  }
  return Database(std::move(impl));
}

Database Workspace::CreateDatabase(const std::string& name, const std::string&) {
  std::error_code ec;
  if (fs::exists(name, ec)) fail(3204, "database '" + name + "' already exists");
  auto impl = std::make_unique<Database::Impl>();
  impl->name = name;
  // A new database is an SQLite file. Its connect string stays empty, which parse reads as Access,
  // so opening it again with an empty string reaches the SQLite store.
  impl->store = openSqliteStore(name, false, true);
  return Database(std::move(impl));
}

}  // namespace karvelo::tables

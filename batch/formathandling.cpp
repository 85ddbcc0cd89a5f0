/*
 * Reads the document formats from table FORMAT and answers what the open dialog and the batch run
 * ask about them. Callers pass either a filter entry such as "Text Files|*.txt" or the bare format
 * type; FormatTypeOf cuts the first down to the second. The methods that read the table call
 * open(), which checks the password digest, and the lookups of a single format go through row(),
 * which throws for an unknown type. Nothing is kept between calls except the WordInstalled value
 * in the registry.
 */
#include "formathandling.h"

#include <QCryptographicHash>

#include <fnmatch.h>

#include <array>

#include "cp1252.h"
#include "files.h"
#include "officefonts.h"

namespace karvelo::batch {
namespace fs = std::filesystem;
using db::Database;
using db::Recordset;
using db::Value;

namespace {

constexpr const char* kProductKey = "Software\\Karvelo";
constexpr const char* kDatabaseKey = "Software\\Karvelo\\Database";

// The Jet ISAM formats whose files the batch run copies table by table.
constexpr std::array<std::string_view, 12> kDatabaseConnects = {
    "Excel 3.0;",  "Excel 4.0;",  "Excel 5.0;",  "Excel 8.0;",   "FoxPro 2.0;", "FoxPro 2.5;",
    "FoxPro 2.6;", "FoxPro 3.0;", "HTML Import;", "Lotus WK1;", "Lotus WK3;",  "Lotus WK4;"};

// Gives lower-case hexadecimal, 64 characters, and is compared as text, so the stored digest must
// have the same form.
std::string digest(const std::string& password) {
  return QCryptographicHash::hash(QByteArray::fromStdString(password), QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

}  // namespace

std::string FormatTypeOf(std::string_view filterEntry) {
  // Without a "|" find gives npos and substr keeps the whole text, so a bare format type passes
  // through unchanged.
  return std::string(filterEntry.substr(0, filterEntry.find('|')));
}

bool FitsFilterEntry(std::string_view filterEntry, std::string_view path) {
  const size_t bar = filterEntry.find('|');
  if (bar == std::string_view::npos || bar + 1 == filterEntry.size()) return true;
  // Both separators count, so "C:\docs\A.TXT" is tested as "A.TXT", which fits "*.txt" because
  // case is folded.
  const size_t slash = path.find_last_of("/\\");
  const std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  std::string_view patterns = filterEntry.substr(bar + 1);
  for (size_t from = 0; from <= patterns.size();) {
    size_t end = patterns.find_first_of(";|", from);
    if (end == std::string_view::npos) end = patterns.size();
    const std::string pattern(patterns.substr(from, end - from));
    if (!pattern.empty() && ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    // A second "|" ends this entry's patterns: in "Text Files|*.txt;*.aci|Other|*.x" only the
    // first two are tried.
    if (end == patterns.size() || patterns[end] == '|') break;
    from = end + 1;
  }
  return false;
}

std::string KindOfConnect(std::string_view connect) {
  if (connect.empty()) return "DATABASE";
  for (std::string_view c : kDatabaseConnects)
    if (c == connect) return "DATABASE";
  return "NOTDATABASE";
}

basFormatHandling::basFormatHandling(fs::path installFolder, clsRegistry& registry, std::function<bool()> officeFound)
    : installFolder_(std::move(installFolder)), registry_(registry), officeFound_(std::move(officeFound)) {
  // A caller may pass its own test; an empty function is replaced here so that IsWordInstalled can
  // call it without checking.
  if (!officeFound_) officeFound_ = [] { return !office::libreOfficeProgram().empty(); };
}

std::string basFormatHandling::password() const {
  // Read from the registry at each call, so a changed setting takes effect at the next open.
  const std::string set = registry_.ReadValue(kHkeyLocalMachine, kDatabaseKey, "FiltersPassword");
  return set.empty() ? std::string(KARVELO_FILTERS_PASSWORD) : set;
}

// Opened for each call and closed before it returns, as every reader of the table does.
Database basFormatHandling::open() const {
  Database database = Database::open(installFolder_ / "filters97.dll", {.readOnly = true});
  Recordset rs = database.openQuery("SELECT Value FROM MSysKarveloInfo WHERE Key = 'PasswordDigest'");
  // The digest is checked before the database is handed out, so a wrong setting stops each reader
  // here.
  if (!rs.Eof() && rs.Field(0).text() != digest(password()))
    throw db::DbError(kNotAValidPassword, "Not a valid password.");
  return database;
}

Recordset basFormatHandling::row(Database& database, std::string_view formatType) const {
  Recordset rs = database.openQuery("SELECT * FROM FORMAT WHERE FormatType = ?", {Value(formatType)});
  // Callers read fields from the result at once, so a missing row must not get past this point.
  if (rs.Eof()) throw db::DbError(db::kNoCurrentRecord, "No format " + std::string(formatType) + " in filters97.dll");
  return rs;
}

std::string basFormatHandling::BuildFormatFilter() {
  std::string query = "SELECT * FROM FORMAT WHERE FormatInput = 'DEFAULT'";
  if (IsWordInstalled()) query += " UNION SELECT * FROM FORMAT WHERE FormatInput = 'WORDINST'";
  // ORDER BY comes after the UNION and so sorts both groups as one list.
  query += " ORDER BY FormatType";
  Database database = open();
  std::string filter;
  for (Recordset rs = database.openQuery(query); !rs.Eof(); rs.MoveNext())
    filter += rs.Field("FormatType").text() + "|" + rs.Field("Extention").text() + "|";
  // Each row ends in "|"; dropping the last turns "A|*.a|B|*.b|" into "A|*.a|B|*.b".
  if (!filter.empty()) filter.pop_back();
  return filter;
}

bool basFormatHandling::IsWordInstalled() {
  const std::string cached = registry_.ReadValue(kHkeyLocalMachine, kProductKey, "WordInstalled");
  // A cached "FALSE" also answers without a new test, so a suite installed later is noticed only
  // once the value is emptied.
  if (!cached.empty()) return cached == "TRUE";
  // Once the suite was found, "TRUE" stays: a later failure has nothing to do with whether it is installed.
  bool found = false;
  // A test that throws counts as not found.
  try {
    found = officeFound_();
  } catch (const std::exception&) {
  }
  // A registry that cannot be written does not change the answer; with nothing cached, the next
  // call tests again.
  try {
    registry_.WriteValue(kHkeyLocalMachine, kProductKey, "WordInstalled", found ? "TRUE" : "FALSE");
  } catch (const RegistryError&) {
  }
  return found;
}

void basFormatHandling::FillOutputFormats(std::string_view filterEntry, QComboBox& combo) {
  Database database = open();
  // SelectOutput names a group, and every format whose FormatOutput carries the same name is
  // offered.
  const std::string group = row(database, FormatTypeOf(filterEntry)).Field("SelectOutput").text();
  for (Recordset rs = database.openQuery("SELECT FormatType FROM FORMAT WHERE FormatOutput = ? ORDER BY FormatType",
                                         {Value(group)});
       !rs.Eof(); rs.MoveNext())
    combo.addItem(QString::fromStdString(cp1252::toUtf8(rs.Field(0).text())));
  // An empty box has no entry to select. Entries added earlier by the caller stay in front, so the
  // first of those would be selected.
  if (combo.count() > 0) combo.setCurrentIndex(0);
}

std::string basFormatHandling::FormatConnectString(std::string_view formatType) {
  Database database = open();
  return row(database, formatType).Field("ConnectionString").text();
}

std::string basFormatHandling::FormatExtension(std::string_view formatType) {
  Database database = open();
  const std::string pattern = row(database, formatType).Field("Extention").text();
  // The last dot counts, so a pattern with several parts such as "*.htm;*.html" gives ".html".
  const size_t dot = pattern.rfind('.');
  return dot == std::string::npos ? std::string() : pattern.substr(dot);
}

std::string basFormatHandling::FormatKind(std::string_view filterEntry) {
  // An unknown format type throws in row() and is not reported as "NOTDATABASE".
  return KindOfConnect(FormatConnectString(FormatTypeOf(filterEntry)));
}

}  // namespace karvelo::batch

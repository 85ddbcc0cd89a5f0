/*
 * Turns FontCode rows of Main.dll into the entries that form lists show, and reads, stores and
 * restores the default font of a code. LoadCodes fills the vector behind Code() and AddComboList
 * copies it into a box, while AddComboListEngOp goes from query to box without touching it.
 * Constructing an object sets the folder that openMain uses, so that comes before any read of
 * Main.dll; saving and restoring look the folder up for themselves.
 */
#include "addcodelist.h"

#include <algorithm>
#include <cctype>

#include "db.h"
#include "files.h"
#include "registry.h"
#include "runner.h"
#include "textcodec.h"

namespace karvelo::catalogs {
namespace fs = std::filesystem;
using db::Database;
using db::Recordset;
using db::Value;

namespace {

constexpr const char* kMainDatabase = "Main.dll";
constexpr const char* kUserDatabase = "User.dll";
constexpr const char* kSharedFolder = "Karvelo Shared";
constexpr const char* kEnglishEntry = "Ascii (English) Files";

// The install folder that every AddCodeList of the process shares.
fs::path& sharedInstallFolder() {
  static fs::path folder;
  return folder;
}

fs::path readInstallFolder() { return installFolder(reinterpret_cast<const void*>(&CodeListType)); }

Database openMain(bool readOnly) {
  return Database::open(sharedInstallFolder() / kMainDatabase, {.readOnly = readOnly});
}

}  // namespace

std::string CodeListType(std::string_view type) {
  std::string t(type);
  // The empty test is needed because all_of is true for an empty range. "007" becomes "7" and then
  // "07", "000" becomes "0" and then "00", and "123" stays as it is.
  if (!t.empty() && std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); })) {
    const auto first = t.find_first_not_of('0');
    t = first == std::string::npos ? "0" : t.substr(first);
    if (t.size() < 2) t.insert(0, 2 - t.size(), '0');
    return t;
  }
  if (sameNoCase(t, "WI")) return "IP";
  return t;
}

std::string CodeListEntry(std::string_view fontCode, int64_t fontCodeId, std::string_view opType) {
  return std::string(fontCode) + ";" + std::to_string(fontCodeId) + "," + std::string(opType);
}

std::string EntryDisplayText(std::string_view entry) { return std::string(entry.substr(0, entry.find(';'))); }

// Reads at most two characters, so the result lies between 0 and 99: "X;12,05" gives 5, a tail of
// " 7" gives 7, and a tail that begins with a letter or a comma gives 0.
int32_t LastTwoValue(std::string_view text) {
  std::string_view tail = text.size() > 2 ? text.substr(text.size() - 2) : text;
  while (!tail.empty() && (tail.front() == ' ' || tail.front() == '\t')) tail.remove_prefix(1);
  int32_t value = 0;
  for (char c : tail) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

fs::path UserDatabasePath() {
  std::string common = clsRegistry().ReadValue(kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                                               "CommonFilesDir");
  const fs::path folder = common.empty() ? stateFolder() : fs::path(common);
  return resolveNoCase(folder / kSharedFolder / kUserDatabase);
}

// The folder is one value for the whole process, so a new object also changes where existing ones
// look for Main.dll.
AddCodeList::AddCodeList() { sharedInstallFolder() = readInstallFolder(); }

std::vector<std::string>& AddCodeList::Code() {
  // A later setCode replaces the vector, so a reference returned here must not be kept across that
  // call.
  if (!code_) code_ = std::make_unique<std::vector<std::string>>();
  return *code_;
}

void AddCodeList::LoadCodes(const std::string& type) {
  const std::string t = CodeListType(type);
  Database db = openMain(true);
  // The list type is a literal inside the pattern: its own % and _ match only themselves.
  Recordset rs = db.openQuery("SELECT * FROM FontCode WHERE FileType LIKE ? ESCAPE '\\' ORDER BY Font_Code",
                              {Value("%" + db::escapeLike(t) + "%")});
  // The old entries go only after the query has succeeded, so an earlier failure keeps them.
  // MoveLast below throws when no row matched, and by then the list is already empty.
  std::vector<std::string>& code = Code();
  while (!code.empty()) code.pop_back();
  rs.MoveLast();
  rs.MoveFirst();
  const int64_t n = rs.RecordCount();
  for (int64_t i = 0; i < n; ++i) {
    const Value& id = rs.Field(0);
    // Fields 0 and 1 are taken by position, so the id and the name must stay the first two columns
    // of FontCode.
    code.push_back(CodeListEntry(rs.Field(1).text(), id.integer().value_or(0), rs.Field("OPType").text()));
    rs.MoveNext();
  }
  rs.Close();
}

void AddCodeList::AddComboList(ui::ListControl& cmbObj, const std::string& FileType) {
  // A list that cannot be loaded leaves Code as it was (or empty, when the list type matched nothing), and
  // the box shows what Code then holds.
  try {
    LoadCodes(FileType);
  } catch (const std::exception&) {
  }
  // Removing from the end keeps the indexes still to be visited valid.
  for (int i = cmbObj.ListCount() - 1; i >= 0; --i) cmbObj.RemoveItem(i);
  const std::vector<std::string>& code = Code();
  for (size_t i = 0; i < code.size(); ++i) {
    cmbObj.AddItem(EntryDisplayText(code[i]));
    cmbObj.setItemData(static_cast<int>(i), LastTwoValue(code[i]));
  }
}

void AddCodeList::AddComboListEng(ui::ListControl& cmbObj, const std::string& FileType) {
  cmbObj.Clear();
  if (FileType == "ETH") cmbObj.AddItem(kEnglishEntry);
}

// The box is cleared before the database is opened, so a failure leaves it empty.
void AddCodeList::AddComboListEngOp(ui::ListControl& cmbObj) {
  cmbObj.Clear();
  Database db = openMain(true);
  Recordset rs = db.openQuery("SELECT * FROM FontCode WHERE FileType NOT IN ('03','IP02','NA') ORDER BY Font_Code");
  rs.MoveLast();
  rs.MoveFirst();
  for (; !rs.Eof(); rs.MoveNext()) cmbObj.AddItem(rs.Field(1).text());
}

std::string AddCodeList::GetCodeItem(const std::string& FontCode) {
  sharedInstallFolder() = readInstallFolder();
  Database db = openMain(true);
  Recordset rs = db.openQuery("SELECT * FROM FontCode WHERE Font_Code = ?", {Value(FontCode)});
  rs.MoveLast();
  rs.MoveFirst();
  return rs.Field("Font_Code_Id").text();
}

std::string AddCodeList::ReadDefaultFont(const std::string& FontCode) {
  try {
    Database db = Database::open(UserDatabasePath(), {.readOnly = true});
    Recordset rs = db.openQuery("SELECT * FROM FontCode WHERE Font_Code = ?", {Value(FontCode)});
    // Field throws when the query found no row, so a missing code and an unreadable database both
    // end in the handler and give "".
    return rs.Field("DefaultFont").text();
  } catch (const std::exception&) {
    return "";
  }
}

void AddCodeList::SaveDefaultFont(const std::string& strFontCode, const std::string& strFont) {
  const fs::path folder = readInstallFolder();
  Database db = Database::open(folder / kMainDatabase);
  Recordset rs = db.openTable("FontCode", "Font_Code = ?", {Value(strFontCode)});
  // MoveLast throws for a code without a row, before anything is edited. With several rows of that
  // name, the last one is changed.
  rs.MoveLast();
  rs.Edit();
  rs.SetField("DefaultFont", Value(strFont));
  rs.Update();
}

// The row counts and then all the names are compared before the first Update, so a mismatch leaves
// User.dll unchanged.
void AddCodeList::RestoreDefaultFonts() {
  const fs::path folder = readInstallFolder();
  Database source = Database::open(folder / kMainDatabase, {.readOnly = true});
  Database target = Database::open(UserDatabasePath());
  Recordset from = source.openQuery("SELECT * FROM FontCode ORDER BY Font_Code");
  Recordset to = target.openTable("FontCode", {}, {}, "Font_Code");
  from.MoveLast();
  from.MoveFirst();
  to.MoveLast();
  to.MoveFirst();
  if (from.RecordCount() != to.RecordCount()) {
    ui::formRunner().plainMessage("Karvelo", "Error while restoring default font data", ui::BoxIcon::None);
    return;
  }
  // Rows are paired by their place in Font_Code order; a pair whose names differ would give one code the
  // default font of another, so the copy refuses it as it refuses lists of different lengths.
  for (; !from.Eof(); from.MoveNext()) {
    if (!sameNoCase(from.Field("Font_Code").text(), to.Field("Font_Code").text())) {
      ui::formRunner().plainMessage("Karvelo", "Error while restoring default font data", ui::BoxIcon::None);
      return;
    }
    to.MoveNext();
  }
  // The comparison left both recordsets past their last row, so they are rewound for the copy.
  from.MoveFirst();
  to.MoveFirst();
  for (; !from.Eof(); from.MoveNext(), to.MoveNext()) {
    to.Edit();
    to.SetField("DefaultFont", from.Field("DefaultFont"));
    to.Update();
  }
}

}  // namespace karvelo::catalogs

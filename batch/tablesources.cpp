/*
 * Lists the tables of an input database, opens one for display and copies chosen fields of it into
 * another store. A source's GetTables opens the connection that its later calls rely on; Convert
 * turns the output type code into a CopyStatement, keeps its rendered text for Statement(), and
 * passes the structure through execute to RunCopy. RunCopy opens databases of its own, so what it
 * takes from the source object is the CopySource in connected_ and the hooks. Errors travel as
 * exceptions up to the source methods, which turn standard exceptions into an empty list, nullptr
 * or false.
 */
#include "tablesources.h"

#include "cp1252.h"
#include "db.h"
#include "documenttranscoder.h"
#include "filepaths.h"
#include "files.h"
#include "properties.h"

namespace karvelo::batch {
namespace fs = std::filesystem;

namespace {

// Writes each c twice, so that a closing bracket or quote inside a name does not end the quoted
// part: "a]b" becomes "a]]b".
std::string doubled(const std::string& text, char c) {
  std::string out;
  for (char x : text) {
    out += x;
    if (x == c) out += c;
  }
  return out;
}

}  // namespace

// A file of a folder: the two joined with one separator (a folder given without its closing separator still
// holds the file, rather than lending it its name).
std::string JoinPath(const std::string& folder, const std::string& file) {
  if (folder.empty() || paths::isSeparator(folder.back())) return folder + file;
  return folder + "/" + file;
}

std::string WorkbookFile(const std::string& database) {
  // The dot is looked for in the file name alone, so a dotted folder does not count as an
  // extension: "/data.v1/Out" becomes "/data.v1/Out.xls".
  return FileNameFromPath(database).find('.') == std::string::npos ? database + ".xls" : database;
}

// Decides how both Convert methods fill the output database and table of a statement. A code that
// is not listed gives None, which they answer with false before anything is rendered or created.
OutputFamily FamilyOf(int code) {
  switch (code) {
    case 1: case 2: return OutputFamily::Access;
    case 11: case 12: case 13: case 41: case 42: case 43: case 51: return OutputFamily::Flat;
    case 21: case 22: case 23: case 24: case 25: return OutputFamily::Excel;
    case 31: return OutputFamily::Html;
    default: return OutputFamily::None;
  }
}

// Throws through BracketFieldList when fields has no element at all. An empty first name renders
// as an empty select list, which RunCopy then refuses.
std::string CopyStatement::render() const {
  const std::string crlf = "\r\n";
  std::string s = "SELECT " + BracketFieldList(fields) + crlf;
  if (form == Form::Access) {
    s += "INTO [" + doubled(intoTable, ']') + "]" + crlf + "IN '" + doubled(outputDatabase, '\'') + "'" + crlf;
  } else {
    // The type and the path sit in one bracket and are doubled together: type "Text", folder "x]y"
    // and table "a.txt" give "INTO [Text;Database=x]]y].[a.txt]".
    s += "INTO [" + doubled(isamType + ";Database=" + outputDatabase, ']') + "].[" + doubled(intoTable, ']') + "]" +
         crlf;
  }
  return s + "FROM [" + doubled(sourceTable, ']') + "]";
}

void RunCopy(const CopyStatement& statement, const CopySource& source, const CopyHooks& hooks) {
  using namespace tables;
  // The select list is checked as the statement would be: an empty first name is an empty list.
  if (statement.fields.empty() || statement.fields[0].empty())
    throw TableError(kInvalidArgument, "the copy of '" + statement.sourceTable + "' names no field");
  Database in = Workspace::OpenDatabase(source.database, false, true, source.connect);
  // Through a link, the table to read has another name than the one the statement shows;
  // source.table then wins, and the messages below name the table really read.
  const std::string table = source.table.empty() ? statement.sourceTable : source.table;
  const TableDef def = in.GetTableDef(table);
  std::vector<int> picks;
  TableDef made = Database::CreateTableDef(statement.intoTable);
  for (const std::string& name : statement.fields) {
    int at = -1;
    // The search runs on after a match, so of several fields whose names differ only in case the
    // last one is taken.
    for (size_t i = 0; i < def.Fields.size(); ++i)
      if (sameNoCase(def.Fields[i].Name, name)) at = static_cast<int>(i);
    // An unknown field ends the copy here, before the output is opened or an earlier table is
    // touched.
    if (at < 0) throw TableError(kItemNotFound, "the table '" + table + "' has no field '" + name + "'");
    // picks and made.Fields grow together: output column k has the definition made.Fields[k] and
    // is read from source field picks[k]. The order is that of the select list, so for source
    // fields a, b, c the list "c, a" gives picks 2, 0.
    picks.push_back(at);
    made.Fields.push_back(def.Fields[static_cast<size_t>(at)]);
  }

  // rfind with position 0 tests for a leading "Excel". Only those types have their database name
  // completed to a file name; for the other ISAM types it is passed on unchanged.
  const bool workbook = statement.form == CopyStatement::Form::Isam && statement.isamType.rfind("Excel", 0) == 0;
  Database out = Workspace::OpenDatabase(workbook ? WorkbookFile(statement.outputDatabase) : statement.outputDatabase,
                                         false, false, statement.outputConnect());
  // An earlier table of the name stays as it was until the copy is whole, and then gives way in one step.
  TableReplacement earlier;
  try {
    // The store finds the table by any of its names ("Items.txt" is the text table "Items#txt").
    earlier = out.BeginReplacement(statement.intoTable);
  } catch (const TableError& e) {
    // Not found only means that there is no table to replace, and earlier stays empty. Any other
    // error must end the copy, since an existing table could not be set up for replacement.
    if (e.number() != kItemNotFound) throw;
  }
  // With an earlier table present the records go to the name the replacement supplies, and
  // FinishReplacement makes the exchange at the end.
  const std::string into = earlier.empty() ? statement.intoTable : earlier.writeAs;
  made.Name = into;
  // Set only once the table has been added, so that the cleanup below does not delete a table this
  // copy did not make.
  bool appended = false;
  try {
    out.AppendTableDef(made);
    appended = true;
    Recordset writer = out.OpenRecordset(into, hooks.writeAs);
    Recordset reader = in.OpenRecordset(table, hooks.readAs);
    // A text that is not converted keeps its characters from one form to the other; one that has characters
    // a font's bytes cannot hold fails the copy rather than reach the output as question marks.
    auto kept = [&](const Value& value, const Field& field) {
      // Only text that crosses between the two forms needs work; numbers, other non-text values
      // and text of the same form pass unchanged.
      if (hooks.readAs == hooks.writeAs || !value.isText()) return value;
      // The forms differ here, so writing Unicode means the text was read as Windows-1252 bytes.
      // The code after this line handles the opposite direction, the only one that can lose
      // characters.
      if (hooks.writeAs == TextForm::Unicode) return Value(cp1252::toUtf8(value.text()));
      bool lossless = true;
      std::string bytes = cp1252::fromUtf8(value.text(), &lossless);
      if (!lossless)
        throw TableError(kNoIsam, "the Unicode text of the field '" + field.Name + "' of '" + table +
                                      "' could not be converted and has no form in the output");
      return Value(std::move(bytes));
    };
    // n is reported after its record has been written, so three records report 0, 1 and 2; an
    // empty source makes a table without records and reports nothing.
    for (int64_t n = 0; !reader.Eof(); reader.MoveNext(), ++n) {
      writer.AddNew();
      for (size_t k = 0; k < picks.size(); ++k) {
        const Value& value = reader.FieldValue(picks[k]);
        if (hooks.convert) {
          // The hook sees the output column's definition together with the value as read. An empty
          // result means no change and leads to kept below.
          if (std::optional<Value> changed = hooks.convert(made.Fields[k], value)) {
            try {
              // A converted value skips kept, so the hook has to return text already in the
              // writeAs form. Only the hook's result is moved from; value stays intact for the
              // fallback.
              writer.SetField(static_cast<int>(k), std::move(*changed));
              continue;
            } catch (const TableError&) {
              // A converted value its column does not take: the value stays as it was.
            }
          }
        }
        // Reached without a hook, without a change, or after a refused conversion. An error here
        // is not caught per field: it fails the whole copy.
        writer.SetField(static_cast<int>(k), kept(value, made.Fields[k]));
      }
      writer.Update();
      if (hooks.progress) hooks.progress(n);
    }
    // The writer is closed before the earlier table gives way, so the exchange happens only after
    // the last record is in and the writer is finished.
    writer.Close();
    if (!earlier.empty()) out.FinishReplacement(earlier);
  } catch (...) {
    // The recordsets were local to the try block and are already destroyed, so neither is still
    // open on the table during the cleanup. The inner try keeps an error of the cleanup from
    // replacing the first one, which the closing throw passes on.
    try {
      if (!earlier.empty()) {
        out.AbandonReplacement(earlier);
      } else if (appended) {
        // Without an earlier table, into equals statement.intoTable, so this removes the partly
        // filled table just made.
        out.DeleteTableDef(statement.intoTable);
      }
    } catch (...) {
      // The failure of the copy is what the caller hears of.
    }
    throw;
  }
}

void CreateEmptyMDB(const std::string& strMdbFileName, int iVersion) {
  std::error_code ec;
  // An existing file keeps its tables and its mark, so several copies can go into one database. An
  // error in the check itself counts as "does not exist".
  if (fs::exists(strMdbFileName, ec)) return;
  if (iVersion != 1 && iVersion != 2) return;
  db::Database d = db::Database::open(strMdbFileName, {.create = true});
  // user_version is an integer that SQLite stores in the file header and does not interpret.
  // EmptyMdbVersion reads it back: 351 becomes 1 and 400 becomes 2.
  d.execute(iVersion == 1 ? "PRAGMA user_version = 351" : "PRAGMA user_version = 400");
}

int EmptyMdbVersion(const fs::path& file) {
  try {
    db::Database d = db::Database::open(file, {.readOnly = true});
    db::Recordset rs = d.openQuery("PRAGMA user_version");
    const std::optional<int64_t> version = rs.Eof() ? std::nullopt : rs.Field(0).integer();
    // An SQLite file that never had its user_version set reports 0, and so falls to the last case
    // like any other number.
    return version == 351 ? 1 : version == 400 ? 2 : 0;
  } catch (const db::DbError&) {
    // A file that cannot be opened or queried as a database counts as unmarked instead of raising
    // an error.
    return 0;
  }
}

// ---- clsSuper: the interface's own bodies, and what the sources share ------------------------------------

std::vector<std::string> clsSuper::GetTables(const std::string&, int, const std::string&, const std::string&,
                                             const std::string&, const std::string&, const std::string&) {
  return {};
}

tables::Recordset* clsSuper::GetFields(const std::string&, int, const std::string&, const std::string&,
                                       const std::string&, const std::string&, const std::string&,
                                       const std::string&) {
  return nullptr;
}

int64_t clsSuper::GetTotalRecords() { return totalRecords_; }

bool clsSuper::Convert(const std::vector<std::string>&, const std::string&, int, const std::string&,
                       const std::string&, const std::string&, const std::string&, const std::string&,
                       const std::string&, const std::string&, int, const std::string&, const std::string&,
                       const std::string&, const std::string&, const std::string&, const std::string&) {
  return false;
}

void clsSuper::openConnection(const CopySource& source) {
  closeConnection();
  connection_.emplace(tables::Workspace::OpenDatabase(source.database, false, true, source.connect));
  // Recorded only after the open succeeded. If the open throws, connection_ is empty while
  // connected_ still names the previous source, so check connection_ before using connected_.
  connected_ = source;
}

void clsSuper::closeConnection() {
  // The recordset reads from the connection's database, so it goes first. Pointers handed out by
  // GetFields end here.
  closeRecordset();
  connection_.reset();
}

// Needs an open connection, since connection_ is dereferenced unchecked. The pointer returned
// belongs to this object and lasts until the next openRecordset, closeRecordset or
// closeConnection.
tables::Recordset* clsSuper::openRecordset(const std::string& table) {
  recordset_.emplace(connection_->OpenRecordset(table));
  const int64_t count = recordset_->RecordCount();
  if (count < 1) {
    totalRecords_ = 0;
  } else {
    // A recordset with records is handed over standing on its last one; a caller that wants to
    // read from the start has to move back first.
    recordset_->MoveLast();
    totalRecords_ = count;
  }
  return &*recordset_;
}

void clsSuper::closeRecordset() { recordset_.reset(); }

void clsSuper::execute(const CopyStatement& statement) { RunCopy(statement, connected_, hooks); }

// ---- clsAccess --------------------------------------------------------------------------------------------

std::vector<std::string> clsAccess::GetTables(const std::string&, int, const std::string& strSourceDatabaseFile,
                                              const std::string& strSourceDatabaseFilePath, const std::string&,
                                              const std::string&, const std::string&) {
  try {
    closeConnection();
    const std::string file = JoinPath(strSourceDatabaseFilePath, strSourceDatabaseFile);
    // This text is only kept for ConnectionString(); the open below gets the plain file name and
    // an empty connect string.
    connectionString_ = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";Persist Security Info=False";
    openConnection({file, "", ""});
    std::vector<std::string> names;
    // The file is first read directly as SQLite, which can tell links from own tables. A DbError
    // sends the listing to the connection opened above instead.
    try {
      // The tables of the database's own: no system table, no link.
      db::Database d = db::Database::open(file, {.readOnly = true});
      for (const std::string& n : d.tableNames(false))
        if (d.linkConnect(n).empty()) names.push_back(n);
    } catch (const db::DbError&) {
      // A Jet file read through mdbtools has no links; its system tables are left out by name.
      for (const std::string& n : connection_->TableNames())
        if (n.rfind("MSys", 0) != 0) names.push_back(n);
    }
    return names;
  } catch (const std::exception&) {
    return {};
  }
}

tables::Recordset* clsAccess::GetFields(const std::string&, int, const std::string&, const std::string&,
                                        const std::string& strSourceDatabaseTableName, const std::string&,
                                        const std::string&, const std::string&) {
  try {
    closeRecordset();
    // The file arguments are ignored: the table is looked up in the database that the last
    // GetTables opened, and without one there is nothing to show.
    if (!connection_) return nullptr;
    return openRecordset(strSourceDatabaseTableName);
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool clsAccess::Convert(const std::vector<std::string>& strFields, const std::string&, int, const std::string&,
                        const std::string&, const std::string& strSourceDatabaseTableName, const std::string&,
                        const std::string&, const std::string&, const std::string&, int intDestDatabaseType,
                        const std::string& strDestDatabaseFile, const std::string& strDestDatabaseFilePath,
                        const std::string& strDestDatabaseTableName, const std::string&, const std::string&,
                        const std::string&) {
  // Cleared first, so that after an early failure Statement() does not return the text of the
  // previous copy.
  statement_.clear();
  try {
    CopyStatement st;
    st.fields = strFields;
    st.sourceTable = strSourceDatabaseTableName;
    st.form = CopyStatement::Form::Isam;
    st.isamType = IsamTypeName(intDestDatabaseType);
    switch (FamilyOf(intDestDatabaseType)) {
      case OutputFamily::Access:
        st.form = CopyStatement::Form::Access;
        st.outputDatabase = JoinPath(strDestDatabaseFilePath, strDestDatabaseFile);
        // The file has to exist before RunCopy opens it. The Access codes 1 and 2 are also the
        // version numbers expected here.
        CreateEmptyMDB(st.outputDatabase, intDestDatabaseType);
        st.intoTable = strDestDatabaseTableName;
        break;
      case OutputFamily::Flat:
      case OutputFamily::Html:
        // For these formats the folder is the database and the file name is the table: folder
        // "/out" and file "Items.txt" give "[Text;Database=/out].[Items.txt]". The table name
        // argument plays no part.
        st.outputDatabase = strDestDatabaseFilePath;
        st.intoTable = strDestDatabaseFile;
        break;
      case OutputFamily::Excel:
        st.outputDatabase = JoinPath(strDestDatabaseFilePath, strDestDatabaseFile);
        st.intoTable = strDestDatabaseTableName;
        break;
      case OutputFamily::None: return false;
    }
    // Rendered before the connection is checked, so Statement() shows the intended copy even when
    // nothing is open or the copy fails.
    statement_ = st.render();
    if (!connection_ || statement_.empty()) return false;
    // A copy that fails is reported as such, never as done.
    execute(st);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- clsExcel ---------------------------------------------------------------------------------------------

bool IsWorksheetName(const std::string& name) {
  // The last "$" stands at one of the last three places (counted from 1, 0 when there is none).
  const size_t dollar = name.rfind('$');
  const size_t at = dollar == std::string::npos ? 0 : dollar + 1;
  // For "Sheet1$Print_Area" at is 7 and the length 17, so 9 falls short. For "Sheet1$" both are 7.
  // Without a "$" at is 0, and only names of up to two characters pass.
  return at + 2 >= name.size();
}

std::vector<std::string> clsExcel::GetTables(const std::string&, int, const std::string& strSourceDatabaseFile,
                                             const std::string& strSourceDatabaseFilePath, const std::string&,
                                             const std::string&, const std::string&) {
  try {
    closeConnection();
    const std::string file = JoinPath(strSourceDatabaseFilePath, strSourceDatabaseFile);
    connectionString_ = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";Extended Properties=Excel 8.0;";
    // Remembered apart from connected_, because Convert closes the connection and opens this
    // workbook again.
    stored_ = {file, "Excel 8.0;", ""};
    openConnection(stored_);
    std::vector<std::string> names;
    for (const std::string& n : connection_->TableNames())
      if (IsWorksheetName(n)) names.push_back(n);
    return names;
  } catch (const std::exception&) {
    return {};
  }
}

tables::Recordset* clsExcel::GetFields(const std::string&, int, const std::string& strSourceDatabaseFile,
                                       const std::string& strSourceDatabaseFilePath,
                                       const std::string& strSourceDatabaseTableName, const std::string&,
                                       const std::string&, const std::string&) {
  try {
    closeConnection();
    // Opens the workbook named by the arguments, so no GetTables is needed first. stored_ is left
    // as it was: a later Convert still reads the workbook of the last GetTables.
    openConnection({JoinPath(strSourceDatabaseFilePath, strSourceDatabaseFile), "Excel 8.0;", ""});
    return openRecordset(strSourceDatabaseTableName);
  } catch (const std::exception&) {
    return nullptr;
  }
}

namespace {

// The part of a name before the first `c`: a name without it has no such part (RunTimeError 5).
std::string before(const std::string& name, char c) {
  const size_t at = name.find(c);
  if (at == std::string::npos) throw RunTimeError(5, "Invalid procedure call or argument");
  return name.substr(0, at);
}

}  // namespace

bool clsExcel::Convert(const std::vector<std::string>& strFields, const std::string&, int, const std::string&,
                       const std::string&, const std::string& strSourceDatabaseTableName, const std::string&,
                       const std::string&, const std::string&, const std::string&, int intDestDatabaseType,
                       const std::string& strDestDatabaseFile, const std::string& strDestDatabaseFilePath,
                       const std::string& strDestDatabaseTableName, const std::string&, const std::string&,
                       const std::string&) {
  statement_.clear();
  try {
    CopyStatement st;
    st.fields = strFields;
    st.sourceTable = strSourceDatabaseTableName;
    st.form = CopyStatement::Form::Isam;
    st.isamType = IsamTypeName(intDestDatabaseType);
    const std::string& f = strDestDatabaseFile;
    switch (FamilyOf(intDestDatabaseType)) {
      case OutputFamily::Access:
        st.form = CopyStatement::Form::Access;
        st.outputDatabase = JoinPath(strDestDatabaseFilePath, f);
        CreateEmptyMDB(st.outputDatabase, 2);
        st.intoTable = strDestDatabaseTableName;
        break;
      case OutputFamily::Flat:
        st.outputDatabase = strDestDatabaseFilePath;
        st.intoTable = f;
        break;
      case OutputFamily::Excel:
        // The extension is cut off here and RunCopy puts ".xls" back through WorkbookFile:
        // "Out.xls" becomes "Out" and is written as "Out.xls".
        st.outputDatabase = JoinPath(strDestDatabaseFilePath, f.find('.') == std::string::npos ? f : before(f, '.'));
        // The new sheet is named after the source sheet without its "$" ("Sheet1$" gives
        // "Sheet1"), not after the table name argument. A source name without "$" makes before
        // throw.
        st.intoTable = before(strSourceDatabaseTableName, '$');
        break;
      case OutputFamily::Html:
        st.outputDatabase = strDestDatabaseFilePath;
        // Any extension becomes ".htm", as in "list.html" to "list.htm"; a file name without a dot
        // makes before throw.
        st.intoTable = before(f, '.') + ".htm";
        break;
      case OutputFamily::None: return false;
    }
    statement_ = st.render();
    // The connection is closed again after each copy, so every Convert needs a GetTables or
    // GetFields before it. clsAccess, by contrast, keeps its connection for further copies.
    if (!connection_ || statement_.empty()) return false;
    closeConnection();
    // Sets connected_ back to the workbook of GetTables, which is what execute reads from, and
    // drops any recordset that GetFields left open.
    openConnection(stored_);
    try {
      execute(st);
    } catch (...) {
      // Releases the workbook on failure too; the rethrown error then becomes false in the outer
      // handler if it is a standard exception.
      closeConnection();
      throw;
    }
    closeConnection();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace karvelo::batch

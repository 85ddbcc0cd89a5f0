// clsdBASE: dBASE and FoxPro tables read through a link of the scratch database temp.mdb. A link is a row of
// the scratch database's table MSysKarveloIsamLinks: its name, the type name of the format that reads it, the
// folder and the table file, with the link options.
#include "db.h"
#include "documenttranscoder.h"
#include "properties.h"
#include "tablesources.h"

namespace karvelo::batch {
namespace fs = std::filesystem;

namespace {

constexpr const char* kLinks = "MSysKarveloIsamLinks";

// Opens the scratch database for writing and adds the link table when it is missing, so the INSERT
// of CreateLink and the DELETE of RemoveLink find their table even in a database that has just
// been made.
db::Database openScratch(const fs::path& scratch) {
  db::Database d = db::Database::open(scratch);
  if (!d.hasTable(kLinks))
    d.createTable(kLinks, {{"Name", "TEXT(255)"},
                           {"CreateLink", "BIT"},
                           {"CacheLinkNamePassword", "BIT"},
                           {"ExclusiveLink", "BIT"},
                           {"TableHiddenInAccess", "BIT"},
                           {"LinkProviderString", "TEXT(255)"},
                           {"LinkDatasource", "MEMO"},
                           {"RemoteTableName", "TEXT(255)"}});
  return d;
}

std::string connectionStringOf(const fs::path& scratch) {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + scratch.string() + ";Persist Security Info=False";
}

}  // namespace

clsdBASE::clsdBASE(fs::path stateFolder) : scratch_(std::move(stateFolder) / "temp.mdb") {
  connectionString_ = connectionStringOf(scratch_);
}

// Every "." becomes "_", so "sales.dbf" is linked as "sales_dbf". GetTables hands this name out
// and Convert works it out again from the file name, so both must go through here. "a.b.dbf" and
// "a_b.dbf" give the same name, "a_b_dbf"; both callers empty the link table before they add a
// link.
std::string clsdBASE::LinkName(const std::string& file) {
  std::string name = file;
  for (char& c : name)
    if (c == '.') c = '_';
  return name;
}

// Opens the file read-only and so never adds the link table: without one the list is empty.
// Ordering by rowid keeps a fixed order.
std::vector<clsdBASE::Link> clsdBASE::Links(const fs::path& scratch) {
  std::vector<Link> links;
  db::Database d = db::Database::open(scratch, {.readOnly = true});
  if (!d.hasTable(kLinks)) return links;
  // The columns are read by position, so the SELECT list, the field indexes and the member order
  // of Link must change together.
  for (db::Recordset rs = d.openQuery(std::string("SELECT Name, LinkProviderString, LinkDatasource, RemoteTableName FROM ") +
                                      db::quoteIdentifier(kLinks) + " ORDER BY rowid");
       !rs.Eof(); rs.MoveNext())
    links.push_back({rs.Field(0).text(), rs.Field(1).text(), rs.Field(2).text(), rs.Field(3).text()});
  return links;
}

// Reports failure by its result and lets no std::exception out. GetTables and Convert do not look
// at the result: a link that was not made shows up later, as a name absent from Links.
bool clsdBASE::CreateLink(const std::string& strMdbFileName, const std::string& strLinkedDatabaseName,
                          const std::string& strTableName, const std::string& strLinkName,
                          int intSourceDatabaseType) {
  try {
    db::Database d = openScratch(strMdbFileName);
    // A link shares its names with the real tables of the scratch database, so a name taken by
    // either is refused. Among links case does not count: "SALES_DBF" blocks "sales_dbf".
    if (d.hasTable(strLinkName)) return false;
    for (const Link& l : Links(strMdbFileName))
      if (sameNoCase(l.name, strLinkName)) return false;
    // The names are bound as parameters, so a quote in a file name needs no escaping. The values
    // follow the order name, type name, folder, table file.
    d.execute(std::string("INSERT INTO ") + db::quoteIdentifier(kLinks) +
                  " (Name, CreateLink, CacheLinkNamePassword, ExclusiveLink, TableHiddenInAccess, LinkProviderString,"
                  " LinkDatasource, RemoteTableName) VALUES (?, 1, 0, 0, 0, ?, ?, ?)",
              {db::Value(strLinkName), db::Value(IsamTypeName(intSourceDatabaseType)), db::Value(strLinkedDatabaseName),
               db::Value(strTableName)});
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Empties the whole link table rather than removing one link; the table itself stays.
bool clsdBASE::RemoveLink(const std::string& strMdbFileName) {
  try {
    db::Database d = openScratch(strMdbFileName);
    d.execute(std::string("DELETE FROM ") + db::quoteIdentifier(kLinks));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// An empty state folder leaves scratch_ as plain "temp.mdb", with no parent folder to make.
// Failing to make the folder throws, so callers run this inside their try blocks.
void clsdBASE::makeScratch() const {
  // The state folder is the program's own; it is made with the scratch database when it is not there yet.
  if (!scratch_.parent_path().empty()) fs::create_directories(scratch_.parent_path());
  CreateEmptyMDB(scratch_.string(), 1);
}

// Turns a stored link into the three parts an open or a copy needs: the folder as the database,
// the type name with ";" added as the connect string, and the file as the table. An empty folder
// becomes ".", the current one. Throws when no link has the name, ignoring case.
CopySource clsdBASE::linkSource(const std::string& link) const {
  for (const Link& l : Links(scratch_))
    if (sameNoCase(l.name, link)) return {l.datasource.empty() ? "." : l.datasource, l.provider + ";", l.remoteTable};
  throw tables::TableError(tables::kTableNotFound, "the scratch database has no link '" + link + "'");
}

// Links the one file and returns the names of the links, so a file normally yields a single table.
// The connection left open here matters later: Convert refuses to copy without one.
std::vector<std::string> clsdBASE::GetTables(const std::string&, int intSourceDatabaseType,
                                             const std::string& strSourceDatabaseFile,
                                             const std::string& strSourceDatabaseFilePath, const std::string&,
                                             const std::string&, const std::string&) {
  try {
    makeScratch();
    // The old links go first; otherwise listing the same file twice would make CreateLink refuse
    // the name.
    RemoveLink(scratch_.string());
    CreateLink(scratch_.string(), strSourceDatabaseFilePath, strSourceDatabaseFile, LinkName(strSourceDatabaseFile),
               intSourceDatabaseType);
    closeConnection();
    openConnection({scratch_.string(), "", ""});
    std::vector<std::string> names;
    for (const Link& l : Links(scratch_)) names.push_back(l.name);
    return names;
  } catch (const std::exception&) {
    return {};
  }
}

// The table name must be a link name as GetTables returned it, not the file name. The result
// points into recordset_, which this object owns, so the caller must not delete it.
tables::Recordset* clsdBASE::GetFields(const std::string&, int, const std::string&, const std::string&,
                                       const std::string& strSourceDatabaseTableName, const std::string&,
                                       const std::string&, const std::string&) {
  try {
    if (!connection_) openConnection({scratch_.string(), "", ""});
    // A recordset still open is not closed first: opening it again fails.
    if (recordset_) return nullptr;
    const CopySource link = linkSource(strSourceDatabaseTableName);
    tables::Database linked = tables::Workspace::OpenDatabase(link.database, false, true, link.connect);
    recordset_.emplace(linked.OpenRecordset(link.table));
    const int64_t count = recordset_->RecordCount();
    // A count below 1 is stored as 0, and MoveLast is skipped for an empty table, which has no
    // last record. Otherwise the recordset is handed over standing on its last record, not its
    // first.
    totalRecords_ = count < 1 ? 0 : count;
    if (count > 0) recordset_->MoveLast();
    return &*recordset_;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Describes the copy in a CopyStatement, keeps its text in statement_, then runs it. After a false
// result an empty statement_ means that the failure came before the copy was started.
bool clsdBASE::Convert(const std::vector<std::string>& strFields, const std::string&, int intSourceDatabaseType,
                       const std::string& strSourceDatabaseFile, const std::string& strSourceDatabaseFilePath,
                       const std::string& strSourceDatabaseTableName, const std::string&, const std::string&,
                       const std::string&, const std::string&, int intDestDatabaseType,
                       const std::string& strDestDatabaseFile, const std::string& strDestDatabaseFilePath,
                       const std::string& strDestDatabaseTableName, const std::string&, const std::string&,
                       const std::string&) {
  statement_.clear();
  try {
    CopyStatement st;
    st.fields = strFields;
    st.form = CopyStatement::Form::Isam;
    st.isamType = IsamTypeName(intDestDatabaseType);
    const std::string& f = strDestDatabaseFile;
    const OutputFamily family = FamilyOf(intDestDatabaseType);
    if (family == OutputFamily::None) return false;
    // This branch makes no link: it relies on the one GetTables left in the scratch database, and
    // the source table name must match it.
    if (family == OutputFamily::Access) {
      st.form = CopyStatement::Form::Access;
      st.outputDatabase = JoinPath(strDestDatabaseFilePath, f);
      CreateEmptyMDB(st.outputDatabase, intDestDatabaseType);
      st.intoTable = strDestDatabaseTableName;
      st.sourceTable = strSourceDatabaseTableName;
    } else {
      makeScratch();
      RemoveLink(scratch_.string());
      const std::string link = LinkName(strSourceDatabaseFile);
      CreateLink(scratch_.string(), strSourceDatabaseFilePath, strSourceDatabaseFile, link, intSourceDatabaseType);
      st.sourceTable = link;
      // The first "." counts, not the last: for an Excel output "a.b.xls" is cut to "a", and for
      // HTML "a.b.htm" becomes "a.htm".
      const size_t dot = f.find('.');
      if (family == OutputFamily::Flat) {
        st.outputDatabase = strDestDatabaseFilePath;
        st.intoTable = f;
      } else if (family == OutputFamily::Excel) {
        // The exception is caught below, so an Excel name without a "." ends as false with
        // statement_ still empty.
        if (dot == std::string::npos) throw RunTimeError(5, "Invalid procedure call or argument");
        st.outputDatabase = JoinPath(strDestDatabaseFilePath, f.substr(0, dot));
        st.intoTable = strDestDatabaseTableName;
      } else {
        // An HTML output named without a "." (the batch run names it so) keeps its whole name.
        st.outputDatabase = strDestDatabaseFilePath;
        st.intoTable = f.substr(0, dot) + ".htm";
      }
    }
    statement_ = st.render();
    // Tested after rendering, so statement_ holds the text even when a missing connection stops
    // the copy.
    if (statement_.empty() || !connection_) return false;
    closeConnection();
    openConnection({scratch_.string(), "", ""});
    RunCopy(st, linkSource(st.sourceTable), hooks);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace karvelo::batch

// The table sources of the folder program: one class per kind of input database, all behind clsSuper. A source
// lists the tables of one input file (GetTables), opens one to show its fields (GetFields) and copies chosen
// fields of it into the output, in the output's format (Convert).
//
// A copy is described by a CopyStatement: the select list, the output (its family, database and table) and the
// source table. It renders as the SELECT ... INTO statement that states it (for the log and for tests), but it
// is carried out through the table layer: names and paths are handed over as they are and never become part of
// a statement that something parses.
//
// Table type codes name the formats (IsamTypeName): 1 and 2 Access (an SQLite file), 11-13 dBASE, 21-25 Excel,
// 31 HTML, 41-43 Paradox (no store: such a copy fails), 51 delimited text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tables.h"

namespace karvelo::batch {

// A file of a folder: the folder and the name joined with one separator ("" folder: the name alone).
std::string JoinPath(const std::string& folder, const std::string& file);

// The file of a workbook database: a database named without an extension is the workbook "<name>.xls", as the
// Excel driver of the old engine took it (so the sources' "<folder>Out" names the file Out.xls).
std::string WorkbookFile(const std::string& database);

// The families of output type codes that a copy knows.
enum class OutputFamily { None, Access, Flat, Excel, Html };
OutputFamily FamilyOf(int outputCode);

struct CopyStatement {
  enum class Form { Access, Isam };
  Form form = Form::Access;
  std::vector<std::string> fields;  // the select list's names ("" first: every field, an empty select list)
  std::string intoTable;            // the output table
  std::string outputDatabase;       // Access form: the output file; ISAM form: the database of the clause
  std::string isamType;             // ISAM form: the type name of the clause
  std::string sourceTable;          // the table (or link) read

  // The statement: "SELECT <list>" CR LF "INTO [<table>]" CR LF "IN '<file>'" CR LF "FROM [<source>]" (Access
  // form) or "SELECT <list>" CR LF "INTO [<type>;Database=<db>].[<table>]" CR LF "FROM [<source>]" (ISAM form).
  // A "]" in a name is doubled, a "'" in the file name too.
  std::string render() const;
  // The connect string of the output store (for the Access form: "").
  std::string outputConnect() const { return form == Form::Access ? std::string() : isamType + ";"; }
};

// Where the records of a copy come from: a database of the table layer, by name and connect string.
struct CopySource {
  std::string database;
  std::string connect;
  std::string table;  // the table read, where the statement names it otherwise (a link); "": the statement's
};

// What the caller of a copy may add to it: a converter of each value on its way (nothing: the value is copied
// as it is), a report after each record written (its index from 0), and the forms the text of the source is read
// in and the text of the output written in (Unicode text as UTF-8 for a table in code 1040109).
struct CopyHooks {
  std::function<std::optional<tables::Value>(const tables::Field& field, const tables::Value& value)> convert;
  std::function<void(int64_t record)> progress;
  tables::TextForm readAs = tables::TextForm::Bytes;
  tables::TextForm writeAs = tables::TextForm::Bytes;
};

// Carries out a copy. The output table is made with the source's field definitions (the fields of the select
// list, or every field); an output table of that name that is there already is kept aside while the new one is
// written and comes back when the copy fails. A converted value that its column does not take (too long) keeps
// the value it had; a text kept as it was crosses between the two text forms through Windows-1252. Throws
// tables::TableError (or db::DbError) when the copy fails.
void RunCopy(const CopyStatement& statement, const CopySource& source, const CopyHooks& hooks = {});

// Creates an empty Access database (an SQLite file, marked as a version 1 "Jet 3.51" or 2 "Jet 4.0" database)
// when no file of that name exists; other versions, and an existing file, are left alone.
void CreateEmptyMDB(const std::string& strMdbFileName, int iVersion = 0);
// The version mark of an Access database made by CreateEmptyMDB: 1, 2, or 0 for any other file.
int EmptyMdbVersion(const std::filesystem::path& file);

// The interface of every table source. Results: GetTables the table names in order (empty when there are none
// or a step failed); GetFields the source's own recordset over the table (nullptr when a step failed); Convert
// true when the copy was carried out. No member shows a message or throws.
class clsSuper {
 public:
  virtual ~clsSuper() = default;
  virtual std::vector<std::string> GetTables(const std::string& strSourceDatabaseName = {},
                                             int intSourceDatabaseType = 0,
                                             const std::string& strSourceDatabaseFile = {},
                                             const std::string& strSourceDatabaseFilePath = {},
                                             const std::string& strSourceDatabaseUserName = {},
                                             const std::string& strSourceDatabasePassword = {},
                                             const std::string& strSourceDatabaseServerName = {});
  virtual tables::Recordset* GetFields(const std::string& strSourceDatabaseName = {}, int intSourceDatabaseType = 0,
                                       const std::string& strSourceDatabaseFile = {},
                                       const std::string& strSourceDatabaseFilePath = {},
                                       const std::string& strSourceDatabaseTableName = {},
                                       const std::string& strSourceDatabaseUserName = {},
                                       const std::string& strSourceDatabasePassword = {},
                                       const std::string& strSourceDatabaseServerName = {});
  virtual int64_t GetTotalRecords();
  virtual bool Convert(const std::vector<std::string>& strFields, const std::string& strSourceDatabaseName = {},
                       int intSourceDatabaseType = 0, const std::string& strSourceDatabaseFile = {},
                       const std::string& strSourceDatabaseFilePath = {},
                       const std::string& strSourceDatabaseTableName = {},
                       const std::string& strSourceDatabaseUserName = {},
                       const std::string& strSourceDatabasePassword = {},
                       const std::string& strSourceDatabaseServerName = {},
                       const std::string& strDestDatabaseName = {}, int intDestDatabaseType = 0,
                       const std::string& strDestDatabaseFile = {}, const std::string& strDestDatabaseFilePath = {},
                       const std::string& strDestDatabaseTableName = {},
                       const std::string& strDestDatabaseUserName = {},
                       const std::string& strDestDatabasePassword = {},
                       const std::string& strDestDatabaseServerName = {});

  // The statement the last Convert built ("" when it built none).
  const std::string& Statement() const { return statement_; }
  // The connection string that GetTables built.
  const std::string& ConnectionString() const { return connectionString_; }
  // Whether the connection is open (State 1).
  bool ConnectionOpen() const { return connection_.has_value(); }
  // What the batch run adds to the copies of this source (the conversion of the values, progress).
  CopyHooks hooks;

 protected:
  // Opens the connection on the database of the table layer (closing an open one first).
  void openConnection(const CopySource& source);
  void closeConnection();
  // The recordset over a table of the connection, and the total record count read from it.
  tables::Recordset* openRecordset(const std::string& table);
  void closeRecordset();
  // Runs the built statement reading from the connection's database.
  void execute(const CopyStatement& statement);

  std::optional<tables::Database> connection_;
  CopySource connected_;
  std::optional<tables::Recordset> recordset_;
  std::string connectionString_;
  std::string statement_;
  int64_t totalRecords_ = 0;
};

// An Access database (an SQLite file, or a Jet .mdb read through mdbtools).
class clsAccess : public clsSuper {
 public:
  std::vector<std::string> GetTables(const std::string& strSourceDatabaseName = {}, int intSourceDatabaseType = 0,
                                     const std::string& strSourceDatabaseFile = {},
                                     const std::string& strSourceDatabaseFilePath = {},
                                     const std::string& strSourceDatabaseUserName = {},
                                     const std::string& strSourceDatabasePassword = {},
                                     const std::string& strSourceDatabaseServerName = {}) override;
  tables::Recordset* GetFields(const std::string& strSourceDatabaseName = {}, int intSourceDatabaseType = 0,
                               const std::string& strSourceDatabaseFile = {},
                               const std::string& strSourceDatabaseFilePath = {},
                               const std::string& strSourceDatabaseTableName = {},
                               const std::string& strSourceDatabaseUserName = {},
                               const std::string& strSourceDatabasePassword = {},
                               const std::string& strSourceDatabaseServerName = {}) override;
  bool Convert(const std::vector<std::string>& strFields, const std::string& strSourceDatabaseName = {},
               int intSourceDatabaseType = 0, const std::string& strSourceDatabaseFile = {},
               const std::string& strSourceDatabaseFilePath = {}, const std::string& strSourceDatabaseTableName = {},
               const std::string& strSourceDatabaseUserName = {}, const std::string& strSourceDatabasePassword = {},
               const std::string& strSourceDatabaseServerName = {}, const std::string& strDestDatabaseName = {},
               int intDestDatabaseType = 0, const std::string& strDestDatabaseFile = {},
               const std::string& strDestDatabaseFilePath = {}, const std::string& strDestDatabaseTableName = {},
               const std::string& strDestDatabaseUserName = {}, const std::string& strDestDatabasePassword = {},
               const std::string& strDestDatabaseServerName = {}) override;
};

// Whether a table name of a workbook is a worksheet's: it ends in "$" (or "$'", or one more character), so
// "Sheet1$" and "'My Sheet$'" are and the named range "Sheet1$Print_Area" is not; a name of at most two
// characters is taken too.
bool IsWorksheetName(const std::string& name);

// The worksheets of a workbook ("Excel 8.0;" for workbooks of every version).
class clsExcel : public clsSuper {
 public:
  std::vector<std::string> GetTables(const std::string& strSourceDatabaseName = {}, int intSourceDatabaseType = 0,
                                     const std::string& strSourceDatabaseFile = {},
                                     const std::string& strSourceDatabaseFilePath = {},
                                     const std::string& strSourceDatabaseUserName = {},
                                     const std::string& strSourceDatabasePassword = {},
                                     const std::string& strSourceDatabaseServerName = {}) override;
  tables::Recordset* GetFields(const std::string& strSourceDatabaseName = {}, int intSourceDatabaseType = 0,
                               const std::string& strSourceDatabaseFile = {},
                               const std::string& strSourceDatabaseFilePath = {},
                               const std::string& strSourceDatabaseTableName = {},
                               const std::string& strSourceDatabaseUserName = {},
                               const std::string& strSourceDatabasePassword = {},
                               const std::string& strSourceDatabaseServerName = {}) override;
  bool Convert(const std::vector<std::string>& strFields, const std::string& strSourceDatabaseName = {},
               int intSourceDatabaseType = 0, const std::string& strSourceDatabaseFile = {},
               const std::string& strSourceDatabaseFilePath = {}, const std::string& strSourceDatabaseTableName = {},
               const std::string& strSourceDatabaseUserName = {}, const std::string& strSourceDatabasePassword = {},
               const std::string& strSourceDatabaseServerName = {}, const std::string& strDestDatabaseName = {},
               int intDestDatabaseType = 0, const std::string& strDestDatabaseFile = {},
               const std::string& strDestDatabaseFilePath = {}, const std::string& strDestDatabaseTableName = {},
               const std::string& strDestDatabaseUserName = {}, const std::string& strDestDatabasePassword = {},
               const std::string& strDestDatabaseServerName = {}) override;

 private:
  CopySource stored_;
};

// The source made for HTML inputs: it has no members, and is no clsSuper.
class clsHtml {};

// dBASE and FoxPro tables, read through a link in a scratch database (dbase.cpp). The scratch database is
// "temp.mdb" in the state folder given (the program's own, so two programs never remove each other's links);
// it is made when it is missing and lasts from run to run.
class clsdBASE : public clsSuper {
 public:
  explicit clsdBASE(std::filesystem::path stateFolder);

  std::vector<std::string> GetTables(const std::string& strSourceDatabaseName = {}, int intSourceDatabaseType = 0,
                                     const std::string& strSourceDatabaseFile = {},
                                     const std::string& strSourceDatabaseFilePath = {},
                                     const std::string& strSourceDatabaseUserName = {},
                                     const std::string& strSourceDatabasePassword = {},
                                     const std::string& strSourceDatabaseServerName = {}) override;
  tables::Recordset* GetFields(const std::string& strSourceDatabaseName = {}, int intSourceDatabaseType = 0,
                               const std::string& strSourceDatabaseFile = {},
                               const std::string& strSourceDatabaseFilePath = {},
                               const std::string& strSourceDatabaseTableName = {},
                               const std::string& strSourceDatabaseUserName = {},
                               const std::string& strSourceDatabasePassword = {},
                               const std::string& strSourceDatabaseServerName = {}) override;
  bool Convert(const std::vector<std::string>& strFields, const std::string& strSourceDatabaseName = {},
               int intSourceDatabaseType = 0, const std::string& strSourceDatabaseFile = {},
               const std::string& strSourceDatabaseFilePath = {}, const std::string& strSourceDatabaseTableName = {},
               const std::string& strSourceDatabaseUserName = {}, const std::string& strSourceDatabasePassword = {},
               const std::string& strSourceDatabaseServerName = {}, const std::string& strDestDatabaseName = {},
               int intDestDatabaseType = 0, const std::string& strDestDatabaseFile = {},
               const std::string& strDestDatabaseFilePath = {}, const std::string& strDestDatabaseTableName = {},
               const std::string& strDestDatabaseUserName = {}, const std::string& strDestDatabasePassword = {},
               const std::string& strDestDatabaseServerName = {}) override;

  // Makes the link `strLinkName` in the scratch database to the table file `strTableName` of the folder
  // `strLinkedDatabaseName`, read as the type `intSourceDatabaseType` names. False when it cannot be made.
  bool CreateLink(const std::string& strMdbFileName, const std::string& strLinkedDatabaseName,
                  const std::string& strTableName, const std::string& strLinkName, int intSourceDatabaseType);
  // Removes every link of the scratch database. False when that fails.
  bool RemoveLink(const std::string& strMdbFileName);

  // A link as the scratch database keeps it.
  struct Link {
    std::string name, provider, datasource, remoteTable;
  };
  // The links of a scratch database, in the order they were made.
  static std::vector<Link> Links(const std::filesystem::path& scratch);
  // The link name of a file name: every "." replaced by "_".
  static std::string LinkName(const std::string& file);

  const std::filesystem::path& ScratchPath() const { return scratch_; }

 private:
  // Makes the scratch database, and the folder it lies in, when they are missing.
  void makeScratch() const;
  // The database and connect string that a link reads its table through.
  CopySource linkSource(const std::string& link) const;

  std::filesystem::path scratch_;
};

}  // namespace karvelo::batch

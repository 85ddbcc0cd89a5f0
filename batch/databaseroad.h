// The batch run's road for lists of database files (Access databases, workbooks, dBASE and FoxPro tables):
// every table of every file is copied into the output by a table source and every text field of every record is
// converted on its way. Here: the rules of the road that need no window.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tablesources.h"

namespace karvelo::batch {

// The table source of an input connect string and its source type code: clsAccess 1 for "" (Access), clsExcel
// 21 for "Excel 3.0;" ... "Excel 8.0;", clsdBASE 11 for "FoxPro 2.0;" ... "FoxPro 3.0;", clsHtml 31 for "HTML
// Import;", none 0 otherwise.
enum class SourceKind { None, Access, Excel, dBASE, Html };
SourceKind SourceKindOf(std::string_view inputConnect);
int SourceTypeCode(std::string_view inputConnect);

// The output type code of an output connect string: "ACCESS2000;" 2, "ACCESS97;" 1, "Excel 3.0;" 21, "Excel
// 4.0;" 22, "Excel 5.0;" 23, "Excel 8.0;" 25, the FoxPro strings 13, "HTML Import;" (and "HTML Export;", the
// name the format table gives HTML output) 31, "Text;" 51, anything else 0.
int OutputTypeCode(std::string_view outputConnect);

// The values of one listed file.
struct FileValues {
  std::string sourceFile;    // the input's file name
  std::string sourceFolder;  // its folder with the closing separator
  std::string B;             // the file name without its last extension
  std::string checkFolder;   // the destination folder (with its closing separator), or the input's folder
  std::string checkName;     // "Cnv_" + the source file without its last extension + the output extension
  std::string C;             // the check name without its last extension
  std::string D;             // the check folder without its closing separator ("/" for the root)
};
FileValues ValuesOfFile(const std::string& key, const std::string& text, bool differentFolder,
                        const std::string& destination, const std::string& outputExtension);

// The output of one table, as a table source is told it.
struct TableOutput {
  std::string folder;      // strDestDatabaseFilePath
  std::string file;        // strDestDatabaseFile
  std::string table;       // strDestDatabaseTableName
  std::string path;        // the database the copy is found in afterwards
  std::string makeFolder;  // the subfolder made before the copy ("" for none)
  std::string written;     // the file the copy writes (the one the overwrite question is about)
};

// Sets the output of table T by the naming rules of the output type code; false (and `out` unchanged) for a code
// without a rule. `sourceCode` 11 (dBASE and FoxPro inputs) names the output after the file, every other source
// after the table.
bool NameTable(int outputCode, int sourceCode, const FileValues& file, const std::string& T, TableOutput& out);

// The table source of a kind (nullptr for none and for clsHtml, which offers none of the operations).
std::unique_ptr<clsSuper> MakeTableSource(SourceKind kind, const std::filesystem::path& stateFolder);

}  // namespace karvelo::batch

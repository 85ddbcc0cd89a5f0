// Which table of a database or workbook a conversion reads or writes.
#pragma once

#include <string>

#include "documenttranscoder.h"

namespace karvelo::tableroad {

// True for the files that hold several tables (MDB, XLS, WKS, WK1, WK3, WK4 by the first three letters of the
// extension).
bool DisplayTable(const std::string& strFileName);
// The table name for a file: through the dialog for multi-table files, derived from the name otherwise
// ("Not a Database File___/" for text and RTF files); for an input table the field choice follows.
std::string GetTableName(CFormatConv& conv, const std::string& strFileName, const std::string& ConnectStr, bool IsIpTbl);
// Lists the tables of a database or the sheets and ranges of a workbook in the dialog that suits the connect
// string and the file's existence, shows it and returns the chosen or typed name ("" after Cancel, and for a
// connect string without a dialog: every call starts from no name).
std::string GetTableNameDialog(CFormatConv& conv, const std::string& strDatabadse, std::string& strConnect,
                               bool* DisplayTbl);

}  // namespace karvelo::tableroad

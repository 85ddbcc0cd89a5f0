// The members of the format converter that belong to the database road and the table dialogs: they hand over
// to the DatabaseRoad that the table layer's code installs.
#include "documenttranscoder.h"

namespace karvelo {

namespace {

DatabaseRoad& road(TranscoderModule& m) {
  if (!m.databaseRoad) throw RunTimeError(429, "The table layer is not available");
  return *m.databaseRoad;
}

}  // namespace

std::string CFormatConv::GetTableName(const std::string& strFileName, const std::string& ConnectStr, bool IsIpTbl) {
  return road(*module_).GetTableName(*this, strFileName, ConnectStr, IsIpTbl);
}

ConvertResult CFormatConv::SelFields(const std::string& strFileName, const std::string& strTblName,
                                     const std::string& ConnectStr, bool* AllFields) {
  try {
    return road(*module_).SelFields(*this, strFileName, strTblName, ConnectStr, AllFields);
  } catch (const std::exception& e) {
    report("convfor_lumbotxt", e);
    return {};
  }
}

bool CFormatConv::DisplayTable(const std::string& strFileName) {
  return road(*module_).DisplayTable(*this, strFileName);
}

std::string CFormatConv::GetTableNameDialog(const std::string& strDatabadse, std::string& strConnect,
                                            bool* DisplayTbl) {
  try {
    return road(*module_).GetTableNameDialog(*this, strDatabadse, strConnect, DisplayTbl);
  } catch (const std::exception& e) {
    report("GetTbleName", e);
    return {};
  }
}

}  // namespace karvelo

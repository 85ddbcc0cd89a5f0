/*
 * Settles which columns of a table get converted, either through the selection form (SelFields) or
 * from a list of names (TakeFields). Both open the table read-only and walk its fields in order.
 * The choice lives in flag arrays of the shared TranscoderModule, indexed by position and not by
 * name, so it outlasts the call. SelFields turns standard exceptions into a message or a report,
 * while TakeFields lets them reach its caller.
 */
#include "field_choice.h"

#include <QApplication>

#include <algorithm>
#include <stdexcept>

#include "convfront.h"
#include "runner.h"
#include "table_dialogs.h"
#include "tables.h"
#include "txtprogress.h"

namespace karvelo::tableroad {

using namespace karvelo::tables;

void addEntry(QListWidget* list, const std::string& bytes);
std::string entryText(QListWidget* list, int row);

namespace {

constexpr int32_t kPreviewCode = 1260104;
constexpr int32_t kEnglish = 1100004;

}  // namespace

ConvertResult SelFields(CFormatConv& conv, const std::string& strFileName, const std::string& strTblName,
                        const std::string& ConnectStr, bool* AllFields) {
  if (strFileName.empty() || strTblName.empty()) return {};
  TranscoderModule& m = conv.module();
  TableDialogs& dialogs = TableDialogs::instance();
  dialogs.bind(m);
  frmSelfields& form = dialogs.selFields();
  // The form holds pointers into the module, not copies, and the lambda below captures it by
  // reference. They stay set after the return, so the module must outlive any later use of the
  // form.
  form.fieldConvert = &m.fieldConvert;
  form.fieldSelection = &m.fieldSelection;
  form.inputConnect = [&m] { return m.readSetting("Software\\Karvelo\\Input", "ConnectString"); };
  const bool all = AllFields && *AllFields;
  if (all) form.lstSelFields->clear();
  try {
    // Both worksheet spellings become "Excel 8.0;", so the single comparison below picks the
    // worksheet branch for either.
    const std::string connect = ConnectStr == "Excel 8.0; HDR=NO; IMEX=1;" ? std::string("Excel 8.0;") : ConnectStr;
    // The input is opened read-only whatever its attributes.
    Database db = Workspace::OpenDatabase(strFileName, false, true, connect == "Access 2000;" ? "" : connect);
    Recordset rs = db.OpenRecordset(strTblName);
    form.lstSelFields->clear();
    form.lstSelFieldsDummy->clear();
    const int fields = rs.FieldCount();
    if (connect != "Excel 8.0;") {
      form.lstSelFields->setFont(QFont("MS Sans Serif"));
      for (int i = 0; i < fields; ++i) {
        if (all) {
          if (i < 501) m.fieldConvert[i] = false;
          form.optSelAllFields->setChecked(false);
        } else {
          addEntry(form.lstSelFields, rs.FieldInfo(i).Name);
        }
      }
      // This branch adds each field in table order, so row i is column i; positions past 500 start
      // unselected.
      for (int i = 0; i < form.lstSelFields->count(); ++i) {
        form.lstSelFields->item(i)->setSelected(i < 501 && m.fieldConvert[i]);
      }
    } else {
      // Code() throws when the code text is not a number; the handlers below then report it and
      // the form is not shown.
      const int32_t inCode = conv.FileIp().Code();
      ClsNewModara& front = m.front();
      for (int i = 0; i < fields; ++i) {
        const std::string name = rs.FieldInfo(i).Name;
        std::string s;
        if (!frmSelfields::CheckForFNumeric(name)) {
          if (inCode != kEnglish) {
            form.lstSelFields->setFont(QFont("DVB-TTMarvikEN", 14));
            s = front.RemoveEngMark(front.ConvertCode(name, inCode, kPreviewCode));
            addEntry(form.lstSelFields, s);
          } else {
            form.lstSelFields->setFont(QFont("MS Sans Serif"));
            addEntry(form.lstSelFields, name);
          }
        }
        // The dummy list receives every field, including those CheckForFNumeric keeps out of the
        // visible one.
        form.lstSelFieldsDummy->setFont(QFont("DVB-TTMarvikEN"));
        addEntry(form.lstSelFieldsDummy, s.empty() ? name : s);
      }
      // Reached when every name was held back. None was recoded then, so the plain font suits the
      // copied names.
      if (form.lstSelFields->count() == 0 && form.lstSelFieldsDummy->count() > 0) {
        form.lstSelFields->setFont(QFont("MS Sans Serif"));
        for (int i = 0; i < form.lstSelFieldsDummy->count(); ++i) {
          addEntry(form.lstSelFields, entryText(form.lstSelFieldsDummy, i));
        }
      }
      // Rows can differ from columns here: if the second of three fields was held back, the third
      // is row 1.
      for (int i = 0; i < form.lstSelFields->count(); ++i) {
        form.lstSelFields->item(i)->setSelected(i < 501 && m.fieldSelection[i]);
      }
    }
    // Closed before the modal form, so the table is not held open while the user decides.
    rs.Close();
    db.Close();
    // Computed from the preselection, before the form runs. An empty list leaves it true.
    conv.AllFieldOption = true;
    for (int i = 0; i < form.lstSelFields->count(); ++i) {
      if (!form.lstSelFields->item(i)->isSelected()) conv.AllFieldOption = false;
    }
    if (!all) {
      try {
        ChangeFormWallPaper(&form, "msgbx", m.appPath);
      } catch (...) {
        // A missing background leaves the form plain.
      }
      form.ScriptButton1->RefreshForm("");
      ui::formRunner().runModal(form);
    }
  } catch (const TableError& e) {
    // Number 75, which errorNumber gives for file failures, shows msg034; other numbers go to the
    // reporter.
    if (e.number() == 75) m.messageBox("msg034");
    else m.errors().ReportError("convfor_lumbotxt", e.number());
  } catch (const std::exception& e) {
    if (errorNumber(e) == 75) m.messageBox("msg034");
    else m.errors().ReportError("convfor_lumbotxt", errorNumber(e));
  }
  return {};
}

namespace {

// Comparing as QString folds case beyond ASCII, so "État" matches "ÉTAT".
bool sameName(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

FieldChoice TakeFields(CFormatConv& conv, const std::vector<std::string>& names) {
  TranscoderModule& m = conv.module();
  const CFileInfo& ip = conv.FileIp();
  // The table as the road will open it: a worksheet without a heading row, Access under its blank string.
  std::string connect = ip.ConnectStr();
  if (connect == "Excel 8.0;") connect = "Excel 8.0; HDR=NO; IMEX=1;";
  if (connect == "Access 2000;") connect.clear();
  Database db = Workspace::OpenDatabase(ip.FileDatabase(), false, true, connect);
  Recordset rs = db.OpenRecordset(ip.TableName());
  const int fields = rs.FieldCount();
  // This pass only checks, so a rejected name throws before any flag changes.
  for (const std::string& name : names) {
    int at = 0;
    while (at < fields && !sameName(rs.FieldInfo(at).Name, name)) ++at;
    if (at == fields) throw std::invalid_argument("the table " + ip.TableName() + " has no field \"" + name + "\"");
    const int32_t type = rs.FieldInfo(at).Type;
    if (type != dbText && type != dbMemo)
      throw std::invalid_argument("the field \"" + name + "\" of " + ip.TableName() + " holds no text");
    if (at >= static_cast<int>(m.fieldConvert.size()))
      throw std::invalid_argument("the field \"" + name + "\" of " + ip.TableName() + " lies past the " +
                                  std::to_string(m.fieldConvert.size()) + " fields that can be converted");
  }
  FieldChoice choice;
  // Clears what an earlier choice left in the shared module.
  m.fieldConvert.fill(false);
  for (int i = 0; i < fields; ++i) {
    const Field& f = rs.FieldInfo(i);
    if (f.Type != dbText && f.Type != dbMemo) continue;
    const bool named = names.empty() || std::any_of(names.begin(), names.end(), [&](const std::string& n) {
                         return sameName(f.Name, n);
                       });
    // With fields ID (numeric), Name and Note and names {"name"}, the flags become false, true,
    // false; Name is taken, Note left, and ID listed in neither. With no names given, a text field
    // past the array goes to left instead of throwing.
    if (named && i < static_cast<int>(m.fieldConvert.size())) {
      m.fieldConvert[i] = true;
      choice.taken.push_back(f.Name);
    } else {
      choice.left.push_back(f.Name);
    }
  }
  rs.Close();
  db.Close();
  return choice;
}

}  // namespace karvelo::tableroad

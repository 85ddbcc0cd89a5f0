/*
 * Settles the table name a conversion works with, from the file's extension and its connect
 * string. GetTableName sends files that hold several tables through GetTableNameDialog and derives
 * the name from the file name for single-table kinds; for an input table it then passes that name
 * to the field choice. The dialog function fills a form with the store's tables, runs it modally
 * and picks the result up from the shared TableDialogs state, where the form leaves it. That state
 * outlives a call, so the name is cleared at the start of each one.
 */
#include "table_choice.h"

#include <algorithm>

#include "field_choice.h"
#include "formats.h"
#include "output_table.h"
#include "runner.h"
#include "table_dialogs.h"
#include "tables.h"
#include "txtprogress.h"

namespace karvelo::tableroad {

using namespace karvelo::tables;

// Has to stay outside the unnamed namespace below: declared inside it, this would name a separate
// internal function and the calls would not link.
void addEntry(QListWidget* list, const std::string& bytes);

namespace {

std::string upperAscii(std::string s) {
  // The cast matters for bytes above 127: std::toupper is undefined for negative values other than
  // EOF, which a signed char would give.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The first three letters of the extension, upper-cased ("" when the last "." lies in a folder name).
std::string kindOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  // The search for a separator starts at the dot, so "C:\data.old\names" gives no kind, while
  // "page.html" gives "HTM".
  if (dot == std::string::npos || name.find_first_of("\\/", dot) != std::string::npos) return {};
  return upperAscii(name.substr(dot + 1, 3));
}

bool oneOf(const std::string& s, std::initializer_list<const char*> list) {
  return std::any_of(list.begin(), list.end(), [&](const char* x) { return s == x; });
}

std::string lastComponent(const std::string& path) {
  const size_t sep = path.find_last_of("\\/");
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

}  // namespace

// Access databases, workbooks and Lotus files hold several tables, by the converter's extension tags.
bool DisplayTable(const std::string& strFileName) {
  const formats::Format* f = formats::byTag(strFileName);
  return f && (f->store == formats::Store::Access || f->store == formats::Store::Worksheet ||
               f->store == formats::Store::Lotus);
}

std::string GetTableName(CFormatConv& conv, const std::string& strFileName, const std::string& ConnectStr, bool IsIpTbl) {
  TableDialogs::instance().state.IsInputTable = IsIpTbl;
  const std::string kind = kindOf(strFileName);
  if (DisplayTable(strFileName)) {
    // A copy, because the dialog function may rewrite the connect string; the field choice below
    // then gets the rewritten one.
    std::string connect = ConnectStr;
    // False asks for the dialog to be shown; true would suppress it.
    bool display = false;
    std::string name = GetTableNameDialog(conv, strFileName, connect, &display);
    if (IsIpTbl) {
      bool allFields = true;
      conv.SelFields(strFileName, name, connect, &allFields);
    }
    return name;
  }
  if (kind == "DBF") {
    std::string file = lastComponent(strFileName);
    std::string name = StripExtensionOf(file);
    // Cuts the table name to eight characters: "customers" becomes "customer". The folder, not the
    // file, is then passed as the database.
    if (name.size() > 8) name.resize(8);
    if (IsIpTbl) {
      std::string path = strFileName;
      bool allFields = true;
      conv.SelFields(FolderOfPath(path), name, ConnectStr, &allFields);
    }
    return name;
  }
  if (kind == "HTM") return lastComponent(strFileName);
  if (kind == "RTF" || kind == "TXT" || kind == "ACI") return "Not a Database File___/";
  return {};
}

std::string GetTableNameDialog(CFormatConv& conv, const std::string& strDatabadse, std::string& strConnect,
                               bool* DisplayTbl) {
  TranscoderModule& m = conv.module();
  TableDialogs& dialogs = TableDialogs::instance();
  dialogs.bind(m);
  DialogState& state = dialogs.state;
  // Every call starts from no name: a call that shows nothing never hands back an earlier file's table.
  state.SelectedTableName.clear();
  try {
    // Goes before the family lookup and the opening, which both get the empty string; the caller's
    // string changes too.
    if (strConnect == "Access 2000;") strConnect.clear();
    // Replaces the flag GetTableName has set: from here on the stored setting decides between
    // input and output.
    state.IsInputTable = m.readSetting("Software\\Karvelo", "CurrentForm") == "2";
    const formats::Format* family = formats::family(strConnect);
    const bool tableFamily =
        family && (family->store == formats::Store::Access || family->store == formats::Store::Lotus);
    // Compared whole, so a difference in case or spacing means no sheet dialog and an empty name.
    const bool sheetFamily = oneOf(strConnect, {"Excel 8.0;", "Excel 5.0;", "Excel 3.0;", "Excel 4.0;",
                                                "Excel 8.0; HDR=NO;", "Excel 8.0; HDR=YES; IMEX=0;"});
    if (!tableFamily && !sheetFamily) return state.SelectedTableName;
    const bool exists = FileExists(strDatabadse, 0);
    const bool show = !DisplayTbl || !*DisplayTbl;
    if (tableFamily) {
      frmSelTbl& form = state.IsInputTable || exists ? dialogs.selTbl() : dialogs.newSelTbl();
      form.txtTableNm->clear();
      if (state.IsInputTable) {
        form.setHeightTwips(form.collapsedHeight(300));
        form.swfNew->hide();
        form.cmdNew->hide();
      } else {
        form.swfNew->show();
        form.cmdNew->show();
        if (form.existing) form.setHeightTwips(form.collapsedHeight(300));
      }
      form.setOkAllowed(false);
      form.ScriptButton1->RefreshForm("");
      if (form.existing) {
        form.lstTable->clear();
        std::optional<Database> db;
        try {
          db = Workspace::OpenDatabase(strDatabadse, false, true, strConnect);
        } catch (const TableError& e) {
          // A locked database is tried once more with the second argument true. A missing file
          // leaves db empty and the dialog still appears with an empty list; other errors reach
          // the outer handler, which reports them and returns no name.
          if (e.number() == kLocked) db = Workspace::OpenDatabase(strDatabadse, true, true, strConnect);
          else if (e.number() != kFileNotFound) throw;
        }
        // A failure while listing is swallowed, so the dialog still opens with the names added so
        // far.
        try {
          if (db) {
            for (const std::string& t : db->TableNames()) {
              // Leaves out names that begin with "MSys" or end in "$"; the empty test keeps back()
              // from being called on an empty string.
              if (t.rfind("MSys", 0) != 0 && (t.empty() || t.back() != '$')) addEntry(form.lstTable, t);
            }
            db->Close();
          }
        } catch (...) {
        }
      }
      if (show) {
        // The wallpaper is decoration: failing to load it must not keep the dialog from appearing.
        try {
          ChangeFormWallPaper(&form, "msgbx", m.appPath);
        } catch (...) {
        }
        form.activate();
        ui::formRunner().runModal(form);
      }
      return state.SelectedTableName;
    }
    frmSelXL& form = state.IsInputTable || exists ? dialogs.selXL() : dialogs.newSelXl();
    form.txtTableNm->clear();
    if (state.IsInputTable) {
      form.setHeightTwips(form.collapsedHeight(250));
      form.cmdNew->hide();
    } else {
      form.swfNew->show();
      form.cmdNew->show();
      if (form.existing && state.NewSheetEntryShown) {
        form.lblTableNm->hide();
        form.setHeightTwips(form.collapsedHeight(250));
      }
    }
    form.setOkAllowed(!form.txtTableNm->text().isEmpty());
    form.ScriptButton1->RefreshForm("");
    if (form.existing) {
      // Opened outside the inner try, unlike the listing: a workbook that cannot be opened ends
      // the call with a reported error and no dialog.
      Database db = Workspace::OpenDatabase(strDatabadse, true, true, strConnect);
      try {
        form.FlushLst();
        for (const std::string& t : db.TableNames()) {
          // "Sheet1$" fails this test and goes to the first list, "Prices" passes it and goes to
          // the second.
          if (t.rfind("MSys", 0) != 0 && (t.empty() || t.back() != '$')) addEntry(form.lstTable[1], t);
          else addEntry(form.lstTable[0], t);
        }
        db.Close();
      } catch (...) {
      }
    }
    if (show) {
      try {
        ChangeFormWallPaper(&form, "submn", m.appPath);
      } catch (...) {
      }
      form.activate();
      ui::formRunner().runModal(form);
    }
    return state.SelectedTableName;
  } catch (const TableError& e) {
    m.errors().ReportError("GetTbleName", e.number());
    // The caller sees the same empty name as after Cancel; the error number goes to the error
    // report alone.
    return {};
  } catch (const std::exception& e) {
    m.errors().ReportError("GetTbleName", errorNumber(e));
    return {};
  }
}

}  // namespace karvelo::tableroad

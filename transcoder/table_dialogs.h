// The field, table and worksheet dialogs of the format converter:
//   frmSelfields   "Select Fields": which fields of the input table are converted;
//   frmSelTbl      an existing Access database: its tables, and a new table name for an output;
//   FrmNewSelTbl   an Access database not yet there: the new table's name;
//   frmSelXL       an existing workbook: worksheets and named ranges, and a new sheet name for an output;
//   FrmNewSelXl    a workbook not yet there: the new sheet's name.
// Each exists once per process (TableDialogs), is hidden by OK and Cancel and keeps its control states between
// calls. They wait through the toolkit's form runner, so tests script them.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "quenbutton.h"
#include "scriptbutton.h"

namespace karvelo {
class CFormatConv;
class TranscoderModule;
}  // namespace karvelo

namespace karvelo::tableroad {

// The component-wide state of the table dialogs.
struct DialogState {
  std::string SelectedTableName;
  bool IsInputTable = false;
  bool NewTableEntryShown = false;
  bool NewSheetEntryShown = false;
};

// What the dialogs use of the component: its message box (with a script: "" for the current one), its error
// reporter and the registry.
struct DialogHost {
  std::function<void(const std::string& msgId, const std::string& script)> message;
  std::function<void(const std::string& tag, int32_t number)> report;
  std::function<void(const std::string& subkey, const std::string& name, const std::string& value)> writeSetting;
  std::function<std::string(const std::string& subkey, const std::string& name)> readSetting;
};

class frmSelfields : public QDialog {
  Q_OBJECT
 public:
  frmSelfields();
  QLabel* imgMain;
  QLabel* lblSelFields;
  QListWidget* lstSelFields;
  QListWidget* lstSelFieldsDummy;
  QCheckBox* optSelAllFields;
  QLabel* lblSelAllFields;
  ui::QuenButton* swfOk;
  ui::QuenButton* swfCancel;
  QLabel* cmdOk;
  QLabel* cmdCancel;
  ui::ScriptButton* ScriptButton1;
  bool ListClicked = false;

  // Set by the owner: where OK stores the choice.
  std::array<bool, 501>* fieldConvert = nullptr;
  std::array<bool, 501>* fieldSelection = nullptr;
  std::function<std::string()> inputConnect;  // the registry's Input\ConnectString

  void okClick();
  void cancelClick();
  void listClick();
  void checkClick();
  void labelClick();
  static bool CheckForFNumeric(const std::string& FieldName);
};

// The table dialogs (frmSelTbl when `existing`, FrmNewSelTbl otherwise).
class frmSelTbl : public QDialog {
  Q_OBJECT
 public:
  frmSelTbl(bool existing, DialogState& state, DialogHost& host);
  const bool existing;
  QLabel* imgMain;
  QLabel* lblTbl;
  QListWidget* lstTable;
  ui::QuenButton* swfOk;
  ui::QuenButton* swfCancel;
  ui::QuenButton* swfNew;
  QLabel* cmdOk;
  QLabel* cmdCancel;
  QLabel* cmdNew;
  QLabel* lblTableNm;
  QLineEdit* txtTableNm;
  ui::ScriptButton* ScriptButton1;

  void setOkAllowed(bool allowed);
  bool okAllowed() const;
  int collapsedHeight(int margin) const;
  int expandedHeight() const;
  void setHeightTwips(int twips);
  int heightTwips() const;

  void activate();
  void okClick();
  void cancelClick();
  void newClick();
  void listClick();
  void listDoubleClick();
  void textChanged();
  // A key typed in the name box: false when it is refused.
  bool keyTyped(char key);

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  bool matchAndHide(const std::string& name);
  DialogState& state_;
  DialogHost& host_;
};

// The worksheet dialogs (frmSelXL when `existing`, FrmNewSelXl otherwise).
class frmSelXL : public QDialog {
  Q_OBJECT
 public:
  frmSelXL(bool existing, DialogState& state, DialogHost& host);
  const bool existing;
  QLabel* imgMain;
  QLabel* lblHead;
  std::array<QRadioButton*, 2> Opt;
  QLabel* Label1;
  QLabel* Label2;
  std::array<QListWidget*, 2> lstTable;
  ui::QuenButton* swfOk;
  ui::QuenButton* swfCancel;
  ui::QuenButton* swfNew;
  QLabel* cmdOk;
  QLabel* cmdCancel;
  QLabel* cmdNew;
  QLabel* lblTableNm;
  QLineEdit* txtTableNm;
  QLabel* lblSample;
  ui::ScriptButton* ScriptButton1;
  std::string SelectedSheetName;

  void setOkAllowed(bool allowed);
  bool okAllowed() const;
  int collapsedHeight(int margin) const;
  int expandedHeight() const;
  void setHeightTwips(int twips);
  int heightTwips() const;
  void FlushLst();

  void activate();
  void okClick();
  void cancelClick();
  void newClick();
  void optClick(int index);
  void listClick(int index);
  void listDoubleClick(int index);
  void textChanged();
  bool keyTyped(char key);

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  bool matchAndHide(const std::string& name);
  DialogState& state_;
  DialogHost& host_;
};

// The dialogs of the process, made on first use.
class TableDialogs {
 public:
  static TableDialogs& instance();
  DialogState state;
  DialogHost host;
  frmSelfields& selFields();
  frmSelTbl& selTbl();
  frmSelTbl& newSelTbl();
  frmSelXL& selXL();
  frmSelXL& newSelXl();
  // Host services from a module (message box, error reporter, registry file).
  void bind(TranscoderModule& module);
  // Drops every form (the converter's release unloads the component's forms).
  void unload();

 private:
  std::unique_ptr<frmSelfields> selFields_;
  std::unique_ptr<frmSelTbl> selTbl_, newSelTbl_;
  std::unique_ptr<frmSelXL> selXL_, newSelXl_;
};

}  // namespace karvelo::tableroad

// ScriptDialogs: the script-aware file dialog component CDialog with its open and save form frmDialog, the
// folder dialog frmBrowFolder and the new-folder dialog frmCreateFolder; also the font form frmFonts and the
// format list CFormatInfo, which nothing in the product uses (CDialog::ShowFont does nothing).
//
// On Linux a "drive" is a mounted file system (its mount point stands where a drive letter stood), and the
// drive list lists the mounted file systems; network shares are mounted by the system, so the Network button
// lists them afresh rather than connecting one. Every form waits through the form runner.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "msgboxdv.h"
#include "quenbutton.h"
#include "scriptbutton.h"

namespace karvelo::ui {

// The formats a side offers, as entries: display names with their item data, patterns and connect strings by
// list type (a list that does not exist throws). formatLists() gives the format registry's lists, which the
// build generates from the same rows as the installed format<type>.dll; the catalog, a tool or a test may
// install lists of their own with setFormatLists (nullptr puts the registry's back), which the open and save
// form then shows in their place.
class FormatLists {
 public:
  virtual ~FormatLists() = default;
  struct Entry {
    std::string name, connect, pattern;
    int itemData = 0;
  };
  virtual std::vector<Entry> list(const std::string& type) = 0;
};
void setFormatLists(std::shared_ptr<FormatLists> lists);
FormatLists& formatLists();

// The dialog state, one for the thread, shared by every CDialog and the forms.
struct DialogState {
  std::string chosenFile, chosenFolder, chosenFileName, connectString, pattern, formatName, newFolder, appPath;
  bool accepted = false, cancelled = false;
  std::string fontName;  // set by frmFonts
  int32_t fontSize = 0;
};
DialogState& dialogState();

// The folder list: the open folder, its parents and its subfolders.
class FolderList : public QListWidget {
  Q_OBJECT
 public:
  explicit FolderList(QWidget* parent = nullptr);
  const std::string& path() const { return path_; }
  // Opens a folder; throws std::system_error when it cannot be listed (the list stays where it was).
  void setPath(const std::string& path);
  std::string highlighted() const;  // the selected entry's folder, or the open folder
  std::function<void()> Change;

 private:
  std::string path_;
};

// The file list: the files of a folder that match a pattern list ("*.txt;*.doc").
class FileList : public QListWidget {
  Q_OBJECT
 public:
  explicit FileList(QWidget* parent = nullptr);
  void show(const std::string& folder, const std::string& pattern);
};

// The drive list: the mounted file systems.
class DriveList : public QComboBox {
  Q_OBJECT
 public:
  explicit DriveList(QWidget* parent = nullptr);
  void refresh();
  std::string drive() const { return currentData().toString().toStdString(); }
  // Selects the drive (mount point) that holds `path`, adding it when it is not listed.
  void setDriveOf(const std::string& path);
  std::function<void()> Change;
};

// The mount point of the file system that holds a path.
std::string driveOf(const std::string& path);

std::string MapNetworkDrive(QWidget* owner);

// The folder dialog's handlers of its drive list, its network button and its activation, over the form's drive
// list and folder list. Every folder dialog of the system runs these same handlers: this toolkit's and the
// folder program's own.
class FolderBrowsing {
 public:
  FolderBrowsing(QWidget& form, DriveList& drives, FolderList& folders)
      : form_(form), drives_(drives), folders_(folders) {}
  // Activation: ends a pending restore and remembers the open folder.
  void activate();
  // The drive list changed: the folder list follows the drive; an unreadable drive is reported and the lists
  // go back to the remembered folder.
  void driveChange();
  // Network: the system's network connection, then the drive list afresh.
  void networkClick();

 private:
  QWidget& form_;
  DriveList& drives_;
  FolderList& folders_;
  std::string remembered_;
  bool restore_ = false;
};

class frmCreateFolder : public QDialog {
  Q_OBJECT
 public:
  explicit frmCreateFolder(QWidget* parent = nullptr);
  QLabel *lblName, *lblCurDirIs, *lblCurDir, *imgMain;
  QLineEdit* txtNewFolder;
  QuenButton *swfOk, *swfCancel;
  void okClick();
  void cancelClick();
};

class frmBrowFolder : public QDialog {
  Q_OBJECT
 public:
  explicit frmBrowFolder(QWidget* parent = nullptr);
  QLabel *Label1, *Label2, *cmdNetwork, *imgMain;
  DriveList* Drive1;
  FolderList* Dir1;
  QuenButton *swfNetwork, *swfNewFold, *swfOk, *swfCancel;
  ScriptButton* ScriptButton1;
  void activate();
  void driveChange();
  void okClick();
  void cancelClick();
  void networkClick();
  void newFolderClick();

 private:
  std::unique_ptr<FolderBrowsing> browsing_;  // made once the lists are
};

// The font form: a font name and a size, each picked from a list under its search box. Nothing fills the
// name list; the size list holds 12, 13, 14 and 16.
class frmFonts : public QDialog {
  Q_OBJECT
 public:
  explicit frmFonts(QWidget* parent = nullptr);
  QGroupBox* fraFont;
  QLineEdit *txtSearch, *Text1;
  QListWidget *lstSearch, *List1;
  QPushButton* cmdOk;
  // Keeps the chosen name and the chosen size (0 when none is chosen) in the dialog
  // state and hides the form.
  void okClick();
};

// A list of 101 formats (indexes 0 to 100), each a connect string with its file pattern.
class CFormatInfo {
 public:
  static constexpr int kCount = 101;
  // Splits "connect,pattern" at its first comma; a text without a comma is all connect string, with an
  // empty pattern. Throws std::out_of_range for an index outside 0..100 (nothing is written).
  void AddString(const std::string& InputStr, int Index);
  // Throw std::out_of_range for an index outside 0..100.
  const std::string& Pattern(int Index) const;
  const std::string& ConnectStr(int Index) const;

 private:
  std::array<std::string, kCount> pattern_, connect_;
};

class frmDialog : public QDialog {
  Q_OBJECT
 public:
  explicit frmDialog(QWidget* parent = nullptr);
  DriveList* Drive1;
  FolderList* Dir1;
  FileList* File1;
  QLineEdit* txtFileNm;
  QComboBox *cmbFormat, *cmbPatt, *cmbCode;
  QLabel *lblPath1, *lblInfo, *lblInfo1, *lblFormat, *lblDrive, *lblFileNm, *lblPath, *lblCode;
  QLabel *cmdOk, *cmdCancel, *cmdMapdrive, *imgMain;
  QuenButton *swfOk, *swfCancel, *swfView, *swfNewFold, *swfNetwork;
  ScriptButton* ScriptButton1;
  std::string script;

  bool inputSide() const { return !txtFileNm->isEnabled(); }
  void activate();
  void formatChange();
  void nameChange();
  void okClick();
  void cancelClick();
  void unload();
  void fileClick();
  void fileDoubleClick();
  void fileEnter();
  void folderChange();
  void driveChange();
  void networkClick();
  void NewFolder();
  void viewClick();

  // The file viewer that View calls (file, database, connect string, code, table name).
  static CMsgBoxDv::Viewer viewer;

 protected:
  void closeEvent(QCloseEvent*) override;

 private:
  std::string folder() const { return Dir1->path(); }
  std::string saved_;
  bool restoring_ = false;
  bool unloaded_ = false;
};

// The message box the dialogs ask through ("" script: the registry's).
std::string askMessage(const std::string& id, int32_t style);

void FillFormatCombos(const std::string& type, QComboBox* combo, QComboBox* patterns);
std::string ValidateFileName(const std::string& name, const std::string& pattern);
void ShowCreateFolder(const std::string& folder);

class objFont {
 public:
  std::string Name;
  int32_t Size = 0;
  bool Bold = false, Italic = false, UnderLine = false, StrikeThru = false;
};

class CDialog {
 public:
  CDialog();
  std::shared_ptr<objFont> Font();
  void setFont(std::shared_ptr<objFont> font) { font_ = std::move(font); }
  void ShowOpen();
  void ShowFont() {}
  void ShowSaveAs();
  std::string FileName, FileNameOnly, Path, Tag, FormatFile;
  const std::string& DialogTitle() const { return title_; }
  void setDialogTitle(const std::string& title);
  void setFilter(const std::string& filter);  // throws std::out_of_range past 101 entries
  const std::string& Filter() const { return filter_; }
  std::string GetDefPattern() const { return dialogState().pattern; }
  int16_t FilterIndex();
  std::string FontName() const { return {}; }
  int32_t FontSize() const { return 0; }
  std::string Script;
  std::string BrowseForFolder(const std::string& vstrPath);
  std::string ConnectStr() const { return dialogState().connectString; }
  void setConnectStr(const std::string&) {}
  std::string FormateSelected() const { return dialogState().formatName; }
  void setFormateSelected(const std::string&) {}
  static bool WriteAccess(const std::string& strDirName);
  static bool DirExists(const std::string& strDirName);
  static std::string StripExt(std::string& sFilename);
  bool IsCancelClick = false;

  const std::array<std::string, 101>& descriptions() const { return descriptions_; }
  const std::array<std::string, 101>& patterns() const { return patterns_; }
  frmDialog& form();  // the open/save form, loaded when first touched

 private:
  std::shared_ptr<objFont> font_;
  std::string title_, filter_;
  std::array<std::string, 101> descriptions_, patterns_;
};

}  // namespace karvelo::ui

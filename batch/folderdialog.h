// The folder program's folder dialog (basFolder): BrowseFolder shows frmBrowFolder, a drive list and a folder
// list with OK, Cancel, Network and New Folder, and hands back the chosen folder; New Folder asks for a name in
// frmCreateFolder and makes that folder in the open one.
//
// The two results live with the program (Globals, batch.h) and carry over from one use to the next:
// SelectedFolder, the folder frmBrowFolder handed back, and NewFolderPath, the folder frmCreateFolder made.
// The drive list's handler, the network button's and the activation's are the toolkit's own folder-dialog
// handlers (ui::FolderBrowsing); everything else of the two forms is the program's.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <string>

#include "batch.h"
#include "dialogs.h"
#include "quenbutton.h"

namespace karvelo::batch {

// Asks for the name of a new folder and makes it in the folder its lblCurDir shows. Loaded once and only
// ever hidden.
class frmCreateFolder : public QDialog {
  Q_OBJECT
 public:
  explicit frmCreateFolder(Globals& globals, QWidget* parent = nullptr);

  QLabel *lblName, *lblCurDirIs, *lblCurDir;
  QLineEdit* txtNewFolder;
  ui::QuenButton *swfOk, *swfCancel;
  QPushButton *cmdOK, *Command2;

  // OK: makes the folder and sets NewFolderPath; a name of blanks only hides the form and keeps NewFolderPath.
  // A folder that exists, a name that would reach outside the shown folder (a separator, "." or "..") and a
  // name the file system refuses show "<number>unable to create specified folder" and empty NewFolderPath.
  void okClick();
  // Cancel: empties NewFolderPath.
  void cancelClick();

 private:
  Globals& g_;
};

// The folder dialog: the open folder of its folder list is the folder handed back.
class frmBrowFolder : public QDialog {
  Q_OBJECT
 public:
  explicit frmBrowFolder(Globals& globals, QWidget* parent = nullptr);

  QLabel *Label1, *Label2;
  ui::DriveList* Drive1;
  ui::FolderList* Dir1;
  ui::QuenButton *swfOk, *swfCancel, *swfNetwork;
  QPushButton *cmdOK, *Command2, *cmdNetwork, *cmdNewFolder;

  void activate();                 // the toolkit's activation handler
  void driveChange();              // the toolkit's drive-list handler
  void networkClick();             // the toolkit's network handler
  void okClick();                  // SelectedFolder := the open folder; hides the form
  void cancelClick();              // the Cancel image button: SelectedFolder := ""; hides the form
  void command2Click();            // the "&Cancel" button: unloads the form, SelectedFolder kept
  void newFolderClick();           // frmCreateFolder in the open folder, then opens the new folder
  void folderKeyPress(int key);    // Enter in the folder list opens the highlighted folder

  // True once the form has been unloaded ("&Cancel" or the close box): the next use loads it afresh.
  bool unloaded() const { return unloaded_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Globals& g_;
  std::unique_ptr<ui::FolderBrowsing> browsing_;
  bool unloaded_ = false;
};

// Shows frmBrowFolder (loading it when it is not loaded), opened at `start` when that is not empty, and returns
// SelectedFolder. Throws std::system_error when `start` cannot be opened.
std::string BrowseFolder(Globals& globals, const std::string& start);

}  // namespace karvelo::batch

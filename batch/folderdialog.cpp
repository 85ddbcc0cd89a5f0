/*
 * Lets the user pick a folder, and make a new one on the way, through two modal dialogs that pass
 * their results through the shared Globals. BrowseFolder prepares the picker, runs it and returns
 * SelectedFolder. From the picker, the create dialog is run on the open folder, and the picker
 * then moves to NewFolderPath unless that is empty. Both forms are kept in Globals and hidden
 * rather than destroyed, so their contents must be set again before reuse; the picker alone is
 * dropped when it marks itself unloaded.
 */
#include "folderdialog.h"

#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "controls.h"
#include "paths.h"
#include "runner.h"
#include "skin.h"

namespace karvelo::batch {
namespace {

constexpr const char* kTitle = "BatchConverter";

// Paths go to the screen through q and come back through s. The create dialog reads its current
// folder back from a label, so the two must stay exact opposites.
QString q(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string s(const QString& path) { return QFile::encodeName(path).toStdString(); }

QPushButton* commandButton(QWidget* form, const char* name, const char* caption, int left, int top, int width) {
  auto* b = ui::make<QPushButton>(form, "CommandButton", name, left, top, width, 375);
  ui::setDesignCaption(b, caption);
  return b;
}

// The number the failure message of the new-folder dialog shows, as the run-time errors of folder creation
// number them.
int creationError(int err) {
  // Besides the errno of a failed mkdir, okClick passes codes of its own choosing: EINVAL for a
  // refused name, shown as 52, and EEXIST for a folder already there, shown as 58.
  switch (err) {
    case EEXIST: return 58;  // file already exists
    case ENOENT: return 76;  // path not found
    case EACCES: case EPERM: case EROFS: return 70;  // permission denied
    case EINVAL: case ENAMETOOLONG: return 52;  // bad file name
    default: return 75;  // path/file access error
  }
}

// A name that would make a folder anywhere but inside the shown one: a separator of either kind, or the
// names of the folder itself and of its parent.
bool reachesOutside(const std::string& name) {
  // "." and ".." are compared as whole names, so "a..b" is still allowed. Without a separator the
  // new folder can only lie directly in the current one.
  return name == "." || name == ".." || name.find('/') != std::string::npos || name.find('\\') != std::string::npos;
}

void showFailure(const std::string& detail) {
  ui::formRunner().plainMessage(kTitle, q(detail), ui::BoxIcon::Critical);
}

}  // namespace

// ------------------------------------------------------------------------------------------ frmCreateFolder

frmCreateFolder::frmCreateFolder(Globals& globals, QWidget* parent) : QDialog(parent), g_(globals) {
  setObjectName("frmCreateFolder");
  setWindowTitle("Create Folder");
  setFixedSize(ui::px(5400), ui::px(2520));
  lblName = ui::captionLabel(this, "lblName", 240, 270, 900, 315, "Name:");
  txtNewFolder = ui::make<QLineEdit>(this, "TextBox", "txtNewFolder", 1200, 240, 3960, 375);
  lblCurDirIs = ui::captionLabel(this, "lblCurDirIs", 240, 780, 1800, 315, "Current Folder: ");
  lblCurDir = ui::make<QLabel>(this, "Label", "lblCurDir", 240, 1110, 4920, 315);
  lblCurDir->setTextFormat(Qt::PlainText);  // a folder's name is shown as it is, never read as markup
  swfOk = ui::imageButton(this, "swfOk", 240, 1680);
  swfCancel = ui::imageButton(this, "swfCancel", 840, 1680);
  cmdOK = commandButton(this, "cmdOK", "&OK", 2760, 1740, 1140);
  Command2 = commandButton(this, "Command2", "&Cancel", 4020, 1740, 1140);
  cmdOK->setDefault(true);
  swfOk->Click = [this] { okClick(); };
  swfCancel->Click = [this] { cancelClick(); };
  connect(cmdOK, &QPushButton::clicked, this, [this] { okClick(); });
  connect(Command2, &QPushButton::clicked, this, [this] { cancelClick(); });
  ui::AddMoviesToswfButts(this);
}

// The empty path tells newFolderClick to leave the folder list where it is.
void frmCreateFolder::cancelClick() {
  g_.NewFolderPath.clear();
  hide();
}

void frmCreateFolder::okClick() {
  const std::string typed = s(txtNewFolder->text());
  if (typed.find_first_not_of(' ') == std::string::npos) {
    hide();
    return;
  }
  std::string current = s(lblCurDir->text());
  // The separator is added only when it is missing: "/home" becomes "/home/", while the root "/"
  // stays as it is, so "new" there gives "/new" and not "//new".
  if (current.empty() || current.back() != '/') {
    current += '/';
    lblCurDir->setText(q(current));
  }
  // The name as typed, blanks included; one that would reach outside the shown folder is refused as a name
  // no folder can bear.
  g_.NewFolderPath = current + typed;
  // The order matters: a refused name never reaches the file system, and mkdir runs only when both
  // tests pass. errno is read straight after mkdir, before another call can change it. A plain
  // file of that name passes the folder test and is reported by mkdir itself.
  int failure = 0;
  if (reachesOutside(typed)) failure = creationError(EINVAL);
  else if (ui::FolderExists(g_.NewFolderPath)) failure = creationError(EEXIST);
  else if (::mkdir(g_.NewFolderPath.c_str(), 0777) != 0) failure = creationError(errno);
  if (failure != 0) {
    ui::formRunner().plainMessage(kTitle, QString::number(failure) + "unable to create specified folder",
                                  ui::BoxIcon::None);
    // The path was set before the attempt, so it must be cleared again, or the picker would try to
    // open a folder that was not made. The dialog closes after a failure too.
    g_.NewFolderPath.clear();
  }
  hide();
}

// -------------------------------------------------------------------------------------------- frmBrowFolder

frmBrowFolder::frmBrowFolder(Globals& globals, QWidget* parent) : QDialog(parent), g_(globals) {
  setObjectName("frmBrowFolder");
  setWindowTitle("Browse for folder");
  setFixedSize(ui::px(6300), ui::px(5340));
  Label1 = ui::captionLabel(this, "Label1", 240, 180, 2400, 315, "Select Folder ");
  Dir1 = ui::make<ui::FolderList>(this, "DirListBox", "Dir1", 240, 510, 4200, 3120);
  Label2 = ui::captionLabel(this, "Label2", 240, 3780, 1200, 315, "Drive");
  Drive1 = ui::make<ui::DriveList>(this, "DriveListBox", "Drive1", 240, 4110, 4200, 375);
  cmdOK = commandButton(this, "cmdOK", "&OK", 4680, 510, 1380);
  Command2 = commandButton(this, "Command2", "&Cancel", 4680, 1005, 1380);
  cmdNewFolder = commandButton(this, "cmdNewFolder", "New Folder", 4680, 1500, 1380);
  cmdNetwork = commandButton(this, "cmdNetwork", "&Network", 4680, 4110, 1380);
  swfOk = ui::imageButton(this, "swfOk", 4680, 2220);
  swfCancel = ui::imageButton(this, "swfCancel", 5280, 2220);
  swfNetwork = ui::imageButton(this, "swfNetwork", 4680, 4620);
  cmdOK->setDefault(true);
  // Takes references to both lists, so it can be made only after Drive1 and Dir1 exist.
  browsing_ = std::make_unique<ui::FolderBrowsing>(*this, *Drive1, *Dir1);

  swfOk->Click = [this] { okClick(); };
  swfCancel->Click = [this] { cancelClick(); };
  swfNetwork->Click = [this] { networkClick(); };
  connect(cmdOK, &QPushButton::clicked, this, [this] { okClick(); });
  // Unlike in the create dialog, the two cancel buttons differ. The image button clears
  // SelectedFolder and keeps the form; this one leaves SelectedFolder alone and marks the form to
  // be dropped.
  connect(Command2, &QPushButton::clicked, this, [this] { command2Click(); });
  connect(cmdNetwork, &QPushButton::clicked, this, [this] { networkClick(); });
  connect(cmdNewFolder, &QPushButton::clicked, this, [this] { newFolderClick(); });
  Drive1->Change = [this] { driveChange(); };
  Dir1->installEventFilter(this);
  ui::AddMoviesToswfButts(this);

  // A folder list opens where the program runs.
  const std::string here = std::filesystem::current_path().string();
  {
    // The drive list's signals are held back only inside these braces, as the folder is set
    // directly afterwards.
    const QSignalBlocker block(Drive1);
    Drive1->setDriveOf(here);
  }
  Dir1->setPath(here);
}

void frmBrowFolder::activate() { browsing_->activate(); }
void frmBrowFolder::driveChange() { browsing_->driveChange(); }
void frmBrowFolder::networkClick() { browsing_->networkClick(); }

void frmBrowFolder::okClick() {
  // The open folder, not one that is only highlighted.
  g_.SelectedFolder = Dir1->path();
  hide();
}

void frmBrowFolder::cancelClick() {
  g_.SelectedFolder.clear();
  hide();
}

void frmBrowFolder::command2Click() {
  unloaded_ = true;
  hide();
}

void frmBrowFolder::closeEvent(QCloseEvent* event) {
  unloaded_ = true;
  QDialog::closeEvent(event);
}

// Return and Enter in the folder list are consumed here, so they open the highlighted folder
// instead of reaching the dialog and pressing its default button, OK.
bool frmBrowFolder::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Dir1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      folderKeyPress(13);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// 13 is the character code of Enter. A folder that cannot be opened is reported here, because an
// exception must not escape through Qt's event handling.
void frmBrowFolder::folderKeyPress(int key) {
  if (key != 13) return;
  try {
    Dir1->setPath(Dir1->highlighted());
  } catch (const std::system_error& e) {
    showFailure(e.what());
  }
}

// The create dialog is made once and reused, so the name is cleared and the current folder written
// anew each time.
void frmBrowFolder::newFolderClick() {
  const std::string open = Dir1->path();
  if (!g_.createFolder) g_.createFolder = std::make_unique<frmCreateFolder>(g_);
  frmCreateFolder& f = *g_.createFolder;
  f.txtNewFolder->clear();
  f.lblCurDir->setText(q(open));
  ui::formRunner().runModal(f);
  if (g_.NewFolderPath.empty()) return;
  try {
    // The picker moves into the new folder, so pressing OK next selects it.
    Dir1->setPath(g_.NewFolderPath);
  } catch (const std::system_error& e) {
    showFailure(e.what());
  }
}

// With an empty start a kept form stays at its last folder, and a new one at the program's current
// directory. An error from opening the start folder is not caught here and reaches the caller
// before the dialog is shown.
std::string BrowseFolder(Globals& globals, const std::string& start) {
  if (!globals.browFolder) globals.browFolder = std::make_unique<frmBrowFolder>(globals);
  frmBrowFolder& f = *globals.browFolder;
  if (!start.empty()) {
    // The drive must be set before the folder: changing the drive moves the folder list, which
    // would lose the start folder.
    f.Drive1->refresh();
    f.Drive1->setDriveOf(start);  // the folder list follows the drive
    f.Dir1->setPath(start);
  }
  f.activate();
  ui::formRunner().runModal(f);
  // "&Cancel" and the close box unload the form: the next use loads it afresh.
  if (f.unloaded()) globals.browFolder.reset();
  // Read from Globals and not from f, which no longer exists once the form has been reset.
  return globals.SelectedFolder;
}

}  // namespace karvelo::batch

/*
 * Runs the file, folder, new-folder and font dialogs and the CDialog object through which callers
 * use them. The forms hand results back through dialogState, one record per thread.
 * CDialog::ShowOpen prepares a frmDialog from the registry, activates it, runs it modally, calls
 * unload to settle cancellation, destroys it and then copies the results. Inside the form, a
 * change of drive opens a folder in Dir1, whose Change callback refills File1, and a change of
 * format reloads the pattern and connect string used to check names. Code that fills a control
 * without wanting these reactions blocks its signals.
 */
#include "dialogs.h"

#include <QCloseEvent>
#include <QDir>
#include <QStorageInfo>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

#include "controls.h"
#include "filepaths.h"
#include "formats.h"
#include "listcontrol.h"
#include "paths.h"
#include "registry.h"
#include "runner.h"
#include "skin.h"
#include "textcodec.h"
#include "tooltip.h"

namespace karvelo::ui {
namespace fs = std::filesystem;

namespace {

constexpr const char* kKarvelo = "Software\\Karvelo";
constexpr const char* kInput = "Software\\Karvelo\\Input";
constexpr const char* kOutput = "Software\\Karvelo\\Output";

std::shared_ptr<FormatLists>& installedLists() {
  static std::shared_ptr<FormatLists> l;
  return l;
}

// The lists a test or tool installed in place of the registry's, or none.
FormatLists* replacedLists() { return installedLists().get(); }

// The document-format lists of the format registry, generated from the same rows as the installed
// format<type>.dll files.
class RegistryFormatLists : public FormatLists {
 public:
  // Throws on an empty list instead of returning it: formatChange then works with no connect
  // string, and FillFormatCombos shows the text as a message.
  std::vector<Entry> list(const std::string& type) override {
    const std::vector<formats::ListEntry> rows = formats::list(type);
    if (rows.empty()) throw std::runtime_error("There is no document-format list \"" + type + "\".");
    std::vector<Entry> out;
    for (const formats::ListEntry& r : rows)
      out.push_back({std::string(r.format->name), std::string(r.format->connect), std::string(r.pattern),
                     r.format->itemData});
    return out;
  }
};

std::string read(const char* key, const char* name) { return clsRegistry().ReadValue(kHkeyLocalMachine, key, name); }
void write(const char* key, const char* name, const std::string& v) {
  clsRegistry().WriteValue(kHkeyLocalMachine, key, name, v);
}

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& q) { return q.toStdString(); }
// Strips spaces only, so tabs stay. For "  a b " the first kept position is 2 and the last 4,
// which gives the 3 characters "a b"; a text of spaces alone gives an empty string.
std::string trim(const std::string& t) {
  const auto b = t.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : t.substr(b, t.find_last_not_of(' ') - b + 1);
}
std::string withSep(std::string f) {
  if (f.empty() || f.back() != '/') f += '/';
  return f;
}

// Word, RTF and text documents, which View shows as they are.
bool viewableDocument(const std::string& connect) {
  const formats::Road road = formats::roadOf(connect);
  return road == formats::Road::Word || road == formats::Road::Rtf || road == formats::Road::Text;
}
// rfind with position 0 can match only at the start, so this is a prefix test; the space after the
// word is part of it.
bool foxPro(const std::string& connect) { return connect.rfind("FoxPro ", 0) == 0; }
// The file formats: the viewable documents and the FoxPro tables (a file each); every other connect string
// names a table format.
bool fileFormat(const std::string& connect) {
  const formats::Format* family = formats::family(connect);
  return viewableDocument(connect) || (family && family->store == formats::Store::Xbase && foxPro(connect));
}

// The list type of a format list as installed lists are named: a number has at least two digits.
std::string listType(std::string t) {
  // "5" becomes "05"; "12", "WI" and an empty type pass unchanged.
  if (!t.empty() && std::all_of(t.begin(), t.end(), ::isdigit) && t.size() < 2) t = "0" + t;
  return t;
}

void critical(const QString& title, const QString& text) { formRunner().plainMessage(title, text, BoxIcon::Critical); }

// Loading a form: its pictures and tips (the tips need the form's caption table).
void dress(QDialog* form) {
  AddMoviesToswfButts(form);
  SetToolTip(form);
}

}  // namespace

// Null brings the registry's lists back. References obtained earlier from formatLists may dangle
// once the old lists are released.
void setFormatLists(std::shared_ptr<FormatLists> l) { installedLists() = std::move(l); }
FormatLists& formatLists() {
  static RegistryFormatLists registry;
  return replacedLists() ? *replacedLists() : registry;
}

// Thread-local, so the forms and CDialog objects of one thread share one record and each thread
// has its own. Later dialogs overwrite what earlier ones left, so results are to be read before
// the next dialog runs.
DialogState& dialogState() {
  thread_local DialogState state;
  return state;
}

std::string askMessage(const std::string& id, int32_t style) {
  static thread_local std::unique_ptr<CMsgBoxDv> box;
  if (!box) box = std::make_unique<CMsgBoxDv>();
  return box->MsgBoxDv(id, "", MBoxButtons(style));
}

// Gives the mount point that holds the path; a path without valid storage information counts as on
// the root.
std::string driveOf(const std::string& path) {
  QStorageInfo info(q(path));
  return info.isValid() ? s(info.rootPath()) : std::string("/");
}

// ---------------------------------------------------------------------------------------------- lists

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
  // The path is copied out of the item before setPath runs, since setPath clears the list and
  // deletes the item. A folder that cannot be opened is ignored and the list stays as it was.
  connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* it) {
    try {
      setPath(s(it->data(Qt::UserRole).toString()));
    } catch (const std::system_error&) {
    }
  });
}

// Opens and reads the folder before touching path_ or the rows, so a folder that cannot be opened
// throws and leaves the list on its old folder. The restore steps of the drive handlers depend on
// this.
void FolderList::setPath(const std::string& path) {
  std::error_code ec;
  std::vector<std::string> subfolders;
  fs::directory_iterator it(path.empty() ? "/" : path, ec);
  if (ec) throw std::system_error(ec, path);
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code dirEc;
    if (it->is_directory(dirEc)) subfolders.push_back(it->path().filename().string());
  }
  std::sort(subfolders.begin(), subfolders.end());
  // Normalised as text, without asking the file system: "/home/a/../b/" becomes "/home/b/", and
  // the next line drops the final separator but keeps a lone "/".
  path_ = fs::path(path).lexically_normal().string();
  if (path_.size() > 1 && path_.back() == '/') path_.pop_back();
  clear();
  // The open folder's chain from the root, then its subfolders, as a folder list shows them.
  std::vector<fs::path> chain;
  // Walks up from the open folder, so "/home/docs" gives "/", "/home", "/home/docs". The parent of
  // "/" is "/" itself, which is why the loop needs its own break.
  for (fs::path p = path_; !p.empty(); p = p.parent_path()) {
    chain.insert(chain.begin(), p);
    if (p == p.parent_path()) break;
  }
  int depth = 0;
  for (const fs::path& p : chain) {
    // Indents two spaces for each level. filename() of the root is empty, so the root shows its
    // whole path; the full path goes into UserRole because the text no longer holds it.
    auto* item = new QListWidgetItem(QString(depth * 2, ' ') + q(p == p.root_path() ? p.string() : p.filename().string()), this);
    item->setData(Qt::UserRole, q(p.string()));
    ++depth;
  }
  // Done before the subfolders are added, so the current row is the open folder and highlighted()
  // equals path() until the user moves.
  setCurrentRow(count() - 1);
  for (const std::string& sub : subfolders) {
    auto* item = new QListWidgetItem(QString(depth * 2, ' ') + q(sub), this);
    item->setData(Qt::UserRole, q((fs::path(path_) / sub).string()));
  }
  if (Change) Change();
}

std::string FolderList::highlighted() const {
  auto* it = currentItem();
  return it ? s(it->data(Qt::UserRole).toString()) : path_;
}

FileList::FileList(QWidget* parent) : QListWidget(parent) {}

// A pattern such as "*.txt; *.doc" is split at the semicolons and trimmed into two filters; with
// no pattern the filter is "*". Hidden files are listed too.
void FileList::show(const std::string& folder, const std::string& pattern) {
  clear();
  QStringList filters;
  for (const QString& p : q(pattern).split(';', Qt::SkipEmptyParts)) filters << p.trimmed();
  if (filters.isEmpty()) filters << "*";
  QDir dir(q(folder));
  dir.setNameFilters(filters);
  dir.setFilter(QDir::Files | QDir::Hidden);
  dir.setSorting(QDir::Name | QDir::IgnoreCase);
  addItems(dir.entryList());
}

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
  refresh();
  connect(this, &QComboBox::currentIndexChanged, this, [this] {
    if (Change) Change();
  });
}

void DriveList::refresh() {
  // Emptying and refilling would otherwise raise Change, and the forms would answer by opening the
  // drive's root in the folder list.
  const QSignalBlocker block(this);
  const QString was = currentData().toString();
  clear();
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    if (!v.isValid()) continue;
    addItem(v.rootPath() + "  [" + QString::fromUtf8(v.fileSystemType()) + "]", v.rootPath());
  }
  if (findData("/") < 0) insertItem(0, "/", "/");
  const int at = findData(was);
  setCurrentIndex(at >= 0 ? at : 0);
}

// Raises Change when the selected row changes. A caller that has already placed the folder list
// blocks signals or sets a restore flag, as otherwise the handler would move the list to the mount
// point.
void DriveList::setDriveOf(const std::string& path) {
  const QString root = q(driveOf(path));
  int at = findData(root);
  if (at < 0) {
    addItem(root, root);
    at = count() - 1;
  }
  setCurrentIndex(at);
}

// Linux mounts network shares outside the program; the dialogs list them with the other file systems.
std::string MapNetworkDrive(QWidget*) { return {}; }

// ----------------------------------------------------------------------------------- new-folder dialog

frmCreateFolder::frmCreateFolder(QWidget* parent) : QDialog(parent) {
  setObjectName("frmCreateFolder");
  setWindowTitle("Create Folder");
  setFixedSize(px(5400), px(2400));
  imgMain = formBackground(this, 5400, 2400);
  lblName = make<QLabel>(this, "Label", "lblName", 240, 240, 1200, 315);
  txtNewFolder = make<QLineEdit>(this, "TextBox", "txtNewFolder", 1500, 200, 3600, 375);
  lblCurDirIs = make<QLabel>(this, "Label", "lblCurDirIs", 240, 780, 1800, 315);
  lblCurDir = make<QLabel>(this, "Label", "lblCurDir", 240, 1110, 4900, 315);
  swfOk = imageButton(this, "swfOk", 1920, 1620);
  swfCancel = imageButton(this, "swfCancel", 2880, 1620);
  setDesignCaption(lblName, "Name:");
  setDesignCaption(lblCurDirIs, "Current Folder: ");
  swfOk->Click = [this] { okClick(); };
  swfCancel->Click = [this] { cancelClick(); };
  dress(this);
}

void frmCreateFolder::cancelClick() {
  dialogState().newFolder.clear();
  hide();
}

void frmCreateFolder::okClick() {
  const std::string typed = s(txtNewFolder->text());
  if (trim(typed).empty()) {
    hide();
    return;
  }
  std::string current = s(lblCurDir->text());
  if (current.empty() || current.back() != '/') {
    current += '/';
    lblCurDir->setText(q(current));
  }
  // One folder inside the current one: a name that would reach elsewhere ("..", a separator) is refused as
  // a name folders cannot bear, so nothing is made outside the folder the user chose.
  const bool reachesOut = typed.find('/') != std::string::npos || trim(typed) == "." || trim(typed) == "..";
  const std::string folder = current + typed;
  if (!reachesOut && FolderExists(folder)) {
    // An existing folder is offered as the result; any other answer keeps the form open for
    // another name.
    if (QString::fromStdString(askMessage("msg056", mbYesNo)).toUpper() == "OK") {
      dialogState().newFolder = folder;
      hide();
    }
    return;
  }
  errno = reachesOut ? EINVAL : 0;
  if (reachesOut || ::mkdir(folder.c_str(), 0777) != 0) {
    // ENOENT, a missing parent, gives 76 like a refused name; other failures, such as EEXIST or
    // EACCES, give 75.
    const int number = reachesOut ? 76 : errno == ENOENT ? 76 : 75;  // path not found; path/file access error
    formRunner().plainMessage("Karvelo", QString::number(number) + "unable to create specified folder", BoxIcon::None);
    dialogState().newFolder.clear();
    hide();
    return;
  }
  dialogState().newFolder = folder;
  hide();
}

void ShowCreateFolder(const std::string& folder) {
  frmCreateFolder form;
  form.txtNewFolder->clear();
  form.lblCurDir->setText(q(folder));
  ChangeWallPaper(&form);
  formRunner().runModal(form);
}

// --------------------------------------------------------------------------------------- font form

frmFonts::frmFonts(QWidget* parent) : QDialog(parent) {
  setObjectName("frmFonts");
  setWindowTitle("Font");
  setFixedSize(px(5040), px(4320));
  fraFont = make<QGroupBox>(this, "Frame", "fraFont", 120, 120, 4800, 3480);
  txtSearch = make<QLineEdit>(fraFont, "TextBox", "txtSearch", 120, 420, 2880, 375);
  lstSearch = make<QListWidget>(fraFont, "ListBox", "lstSearch", 120, 840, 2880, 2460);
  Text1 = make<QLineEdit>(fraFont, "TextBox", "Text1", 3120, 420, 1560, 375);
  List1 = make<QListWidget>(fraFont, "ListBox", "List1", 3120, 840, 1560, 2460);
  cmdOk = make<QPushButton>(this, "CommandButton", "cmdOk", 3720, 3720, 1200, 420);
  setDesignCaption(fraFont, "Select Font Name and Size");
  setDesignCaption(cmdOk, "OK");
  List1->addItems({"12", "13", "14", "16"});
  connect(cmdOk, &QPushButton::clicked, this, [this] { okClick(); });
}

void frmFonts::okClick() {
  const QListWidgetItem* name = lstSearch->currentItem();
  const QListWidgetItem* size = List1->currentItem();
  dialogState().fontName = name ? s(name->text()) : std::string();
  dialogState().fontSize = size ? size->text().toInt() : 0;
  hide();
}

// --------------------------------------------------------------------------------------- format list

namespace {
void checkFormatIndex(int index) {
  if (index < 0 || index >= CFormatInfo::kCount)
    throw std::out_of_range("format index " + std::to_string(index) + " is outside 0 to 100");
}
}  // namespace

void CFormatInfo::AddString(const std::string& InputStr, int Index) {
  checkFormatIndex(Index);
  // Only the first comma splits: "Text,*.txt,*.asc" gives "Text" and "*.txt,*.asc". Without a
  // comma the whole text is the connect string and the pattern is empty.
  const size_t comma = InputStr.find(',');
  connect_[Index] = InputStr.substr(0, comma);
  pattern_[Index] = comma == std::string::npos ? std::string() : InputStr.substr(comma + 1);
}

const std::string& CFormatInfo::Pattern(int Index) const {
  checkFormatIndex(Index);
  return pattern_[Index];
}

const std::string& CFormatInfo::ConnectStr(int Index) const {
  checkFormatIndex(Index);
  return connect_[Index];
}

// --------------------------------------------------------------------------------------- folder dialog

frmBrowFolder::frmBrowFolder(QWidget* parent) : QDialog(parent) {
  setObjectName("frmBrowFolder");
  setWindowTitle("Browse for folder");
  setFixedSize(px(5000), px(5200));
  imgMain = formBackground(this, 5000, 5200);
  Label1 = make<QLabel>(this, "Label", "Label1", 240, 360, 2400, 300);
  Dir1 = make<FolderList>(this, "DirListBox", "Dir1", 240, 700, 4500, 2700);
  Label2 = make<QLabel>(this, "Label", "Label2", 240, 3500, 1200, 300);
  Drive1 = make<DriveList>(this, "DriveListBox", "Drive1", 240, 3820, 4500, 360);
  cmdNetwork = make<QLabel>(this, "Label", "cmdNetwork", 240, 4440, 1200, 300);
  swfNetwork = imageButton(this, "swfNetwork", 1500, 4380);
  swfNewFold = imageButton(this, "swfNewFold", 2220, 4380);
  swfOk = imageButton(this, "swfOk", 3060, 4380);
  swfCancel = imageButton(this, "swfCancel", 3780, 4380);
  ScriptButton1 = new ScriptButton(this);
  // Set in from the form's top left corner, so that the matras of a Devanagari caption stay inside the form.
  ScriptButton1->move(px(120), px(0));
  ScriptButton1->captionAlso({"Label1", "Label2"});
  setDesignCaption(Label1, "Select Folder ");
  setDesignCaption(Label2, "Drive");
  setDesignCaption(cmdNetwork, "Network");
  swfOk->Click = [this] { okClick(); };
  swfCancel->Click = [this] { cancelClick(); };
  swfNetwork->Click = [this] { networkClick(); };
  swfNewFold->Click = [this] { newFolderClick(); };
  // Takes references to the form, Drive1 and Dir1, so it is built after them, and before the
  // Change handler that calls through it is set.
  browsing_ = std::make_unique<FolderBrowsing>(*this, *Drive1, *Dir1);
  Drive1->Change = [this] { driveChange(); };
  dress(this);
}

void frmBrowFolder::activate() { browsing_->activate(); }

void frmBrowFolder::okClick() {
  dialogState().chosenFolder = Dir1->path();
  hide();
}

void frmBrowFolder::cancelClick() {
  dialogState().chosenFolder.clear();
  hide();
}

void frmBrowFolder::networkClick() { browsing_->networkClick(); }

void frmBrowFolder::newFolderClick() {
  ShowCreateFolder(Dir1->path());
  if (!dialogState().newFolder.empty()) {
    try {
      Dir1->setPath(dialogState().newFolder);
    } catch (const std::system_error&) {
    }
  }
}

void frmBrowFolder::driveChange() { browsing_->driveChange(); }

void FolderBrowsing::activate() {
  restore_ = false;
  remembered_ = folders_.path();
}

void FolderBrowsing::networkClick() {
  MapNetworkDrive(&form_);
  drives_.refresh();
}

// When the chosen drive cannot be opened, the message is shown, the old folder is reopened and the
// combo is put back on its drive. Putting it back raises Change and re-enters this method, so
// restore_ makes the inner call reopen the remembered folder instead of the drive's root.
void FolderBrowsing::driveChange() {
  const std::string chosen = drives_.drive();
  remembered_ = folders_.path();
  try {
    if (!restore_) {
      folders_.setPath(chosen);
    } else {
      folders_.setPath(remembered_);
      restore_ = false;
    }
  } catch (const std::system_error& e) {
    critical("Karvelo", q(chosen) + "\\ not accessible\nDevice not ready");
    try {
      folders_.setPath(remembered_);
    } catch (const std::system_error&) {
    }
    restore_ = true;
    drives_.setDriveOf(remembered_);
    // Reset here too, because no inner call happens when the combo's row did not change.
    restore_ = false;
  }
}

// ----------------------------------------------------------------------------------------- open form

CMsgBoxDv::Viewer frmDialog::viewer;

frmDialog::frmDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmDialog");
  setFixedSize(px(8400), px(6000));
  imgMain = formBackground(this, 8400, 6000);
  lblFileNm = make<QLabel>(this, "Label", "lblFileNm", 240, 360, 3600, 300);
  txtFileNm = make<QLineEdit>(this, "TextBox", "txtFileNm", 240, 680, 3800, 360);
  File1 = make<FileList>(this, "FileListBox", "File1", 240, 1100, 3800, 2700);
  lblPath = make<QLabel>(this, "Label", "lblPath", 4320, 360, 1800, 300);
  lblPath1 = make<QLabel>(this, "Label", "lblPath1", 4320, 680, 3800, 300);
  Dir1 = make<FolderList>(this, "DirListBox", "Dir1", 4320, 1100, 3800, 2700);
  lblFormat = make<QLabel>(this, "Label", "lblFormat", 240, 3900, 3600, 300);
  cmbFormat = make<QComboBox>(this, "ComboBox", "cmbFormat", 240, 4220, 3800, 360);
  // Row i of this hidden list holds the pattern of row i of cmbFormat, so both must be filled and
  // emptied together.
  cmbPatt = make<QComboBox>(this, "ComboBox", "cmbPatt", 240, 4220, 3800, 360);
  cmbPatt->hide();
  lblDrive = make<QLabel>(this, "Label", "lblDrive", 4320, 3900, 1800, 300);
  Drive1 = make<DriveList>(this, "DriveListBox", "Drive1", 4320, 4220, 3800, 360);
  lblCode = make<QLabel>(this, "Label", "lblCode", 240, 4700, 1500, 300);
  lblCode->hide();
  cmbCode = make<QComboBox>(this, "ComboBox", "cmbCode", 1800, 4700, 2200, 360);
  cmbCode->hide();
  lblInfo = make<QLabel>(this, "Label", "lblInfo", 240, 4700, 4000, 300);
  lblInfo1 = make<QLabel>(this, "Label", "lblInfo1", 240, 4700, 4000, 300);
  swfOk = imageButton(this, "swfOk", 4800, 5160);
  swfCancel = imageButton(this, "swfCancel", 5520, 5160);
  swfView = imageButton(this, "swfView", 6240, 5160);
  swfNewFold = imageButton(this, "swfNewFold", 6960, 5160);
  swfNetwork = imageButton(this, "swfNetwork", 7680, 5160);
  // The labels that carry the OK, Cancel and Network actions are one pixel high and lie under the background,
  // so their captions never show as a cut line of text.
  cmdOk = make<QLabel>(this, "Label", "cmdOk", 4800, 5640, 480, kTwips);
  cmdCancel = make<QLabel>(this, "Label", "cmdCancel", 5520, 5640, 480, kTwips);
  cmdMapdrive = make<QLabel>(this, "Label", "cmdMapdrive", 7680, 5640, 480, kTwips);
  for (QLabel* l : {cmdOk, cmdCancel, cmdMapdrive}) l->lower();
  ScriptButton1 = new ScriptButton(this);
  for (auto [w, c] : {std::pair{lblFileNm, "File name"}, {lblPath, "Folder"}, {lblFormat, "File type"},
                      {lblDrive, "Drive"}, {lblCode, "Font code"}, {lblInfo, ""}, {lblInfo1, ""}})
    setDesignCaption(w, c);

  swfOk->Click = [this] { okClick(); };
  swfCancel->Click = [this] { cancelClick(); };
  swfView->Click = [this] { viewClick(); };
  swfNewFold->Click = [this] { NewFolder(); };
  swfNetwork->Click = [this] { networkClick(); };
  connect(cmbFormat, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= 0) formatChange();
  });
  connect(txtFileNm, &QLineEdit::textChanged, this, [this] { nameChange(); });
  connect(txtFileNm, &QLineEdit::returnPressed, this, [this] { okClick(); });
  connect(File1, &QListWidget::itemClicked, this, [this] { fileClick(); });
  connect(File1, &QListWidget::itemDoubleClicked, this, [this] { fileDoubleClick(); });
  Dir1->Change = [this] { folderChange(); };
  Drive1->Change = [this] { driveChange(); };

  // Load.
  cmdOk->setEnabled(false);
  AddMoviesToswfButts(this);
  swfOk->setEnabled(false);
  ChangeWallPaper(this);
  SetToolTip(this);
}

// Expects the combos to be filled already: the remembered row is applied only if it is a number
// inside the present list, otherwise the first row is taken.
void frmDialog::activate() {
  restoring_ = false;
  saved_ = folder();
  dialogState().cancelled = false;
  txtFileNm->clear();
  script = read(kKarvelo, "ScriptName");
  ScriptButton1->RefreshForm(script);
  lblPath1->setText(q(ShortenFileName(folder(), 30)));
  const std::string prev = read(inputSide() ? kInput : kOutput, "PrevFormat");
  int at = -1;
  try {
    at = std::stoi(prev);
  } catch (const std::exception&) {
  }
  if (at >= 0 && at < cmbFormat->count()) cmbFormat->setCurrentIndex(at);
  else if (cmbFormat->count() > 0) cmbFormat->setCurrentIndex(0);
  // Called directly because selecting the row that is already current raises no signal.
  if (cmbFormat->currentIndex() >= 0) formatChange();
}

// Brings what depends on the format into step: the pattern row, the file list, the connect string
// in dialogState and the info labels. On the input side it also records the row's item data as the
// reference list type.
void frmDialog::formatChange() {
  const int at = cmbFormat->currentIndex();
  cmbPatt->setCurrentIndex(at);
  Drive1->refresh();
  File1->show(folder(), s(cmbPatt->currentText()));
  std::string connect;
  if (inputSide()) {
    txtFileNm->clear();
    const int data = cmbFormat->itemData(at).toInt();
    char t[16];
    // Two digits, so 5 is stored as "05", the form that listType gives.
    std::snprintf(t, sizeof t, "%02d", data);
    // The comparison has to come before the next write, which replaces the earlier value it reads.
    write(kOutput, "IpFormatChanged", t == read(kOutput, "PrevRefFormatFile") ? "0" : "1");
    write(kOutput, "PrevRefFormatFile", t);
  }
  const std::string type = read(inputSide() ? kInput : kOutput, "PrevRefFormatFile");
  try {
    const auto list = formatLists().list(listType(type));
    if (at >= 0 && size_t(at) < list.size()) connect = list[size_t(at)].connect;
  } catch (const std::exception&) {
    // A list that is not there has no connect string, as a position past its end has none.
  }
  DialogState& st = dialogState();
  st.connectString = connect;
  st.pattern = s(cmbPatt->currentText());
  st.formatName = s(cmbFormat->currentText());
  lblInfo->setVisible(fileFormat(connect));
  lblInfo1->setVisible(!fileFormat(connect));
  swfView->setEnabled(false);
}

// Runs on each change of the text, typed or set by code, and decides whether OK and View are
// enabled. With a file format the whole name is validated each time, which may ask the user about
// a folder; a table name is accepted as typed.
void frmDialog::nameChange() {
  const std::string typed = s(txtFileNm->text());
  if (trim(typed).empty()) {
    swfOk->setEnabled(false);
    swfView->setEnabled(false);
    cmdOk->setEnabled(false);
    return;
  }
  if (fileFormat(dialogState().connectString)) {
    const std::string full = ValidateFileName(withSep(folder()) + typed, dialogState().pattern);
    if (full.empty()) {
      // Clearing re-enters this method with an empty text, which disables the buttons; the return
      // keeps the lines below from enabling OK again.
      txtFileNm->clear();
      return;
    }
    swfView->setEnabled(FileExist(full, 0));
  }
  swfOk->setEnabled(true);
  cmdOk->setEnabled(true);
}

void frmDialog::okClick() {
  // Return in the name field arrives here as well, so the disabled label blocks it.
  if (!cmdOk->isEnabled()) return;
  DialogState& st = dialogState();
  st.accepted = true;
  st.cancelled = false;
  try {
    // A highlighted folder that is not open yet is opened first. That runs folderChange, which
    // empties the name, and the name is read after this step.
    if (Dir1->highlighted() != folder()) Dir1->setPath(Dir1->highlighted());
  } catch (const std::system_error&) {
  }
  const std::string t = trim(s(txtFileNm->text()));
  if (!CheckValidDir(t)) {
    askMessage("msg028", mbOkOnly);
    txtFileNm->clear();
    return;
  }
  // Absolute names stay as typed; any other is taken inside the folder.
  const std::string full = !t.empty() && t[0] == '/' ? t : withSep(folder()) + t;
  const std::string name = GetFileName(full);
  if (name.empty() || name == ".") {
    askMessage("msg070", mbOkOnly);
    return;
  }
  // The name of an existing folder opens it and keeps the dialog up instead of choosing a file.
  if (FolderExists(full)) {
    try {
      Dir1->setPath(full);
    } catch (const std::system_error&) {
    }
    return;
  }
  const std::string r = CompleteFileName(full, st.pattern, askMessage);
  if (r.empty()) return;
  st.chosenFile = r;
  st.chosenFolder = GetPathName(r);
  if (st.chosenFolder.empty()) st.chosenFolder = "/";
  st.chosenFileName = GetFileName(r);
  std::error_code ec;
  // The open folder becomes the process's working directory, on Cancel too; a failure is ignored
  // through ec.
  fs::current_path(folder(), ec);
  hide();
}

void frmDialog::cancelClick() {
  dialogState().cancelled = true;
  std::error_code ec;
  fs::current_path(folder(), ec);
  hide();
}

// Reached from closeEvent and again from ShowOpen after the modal run; unloaded_ lets the work
// happen once. Closing without an accepted name, or with an empty one, counts as a cancel.
void frmDialog::unload() {
  if (unloaded_) return;
  unloaded_ = true;
  if (txtFileNm->text().isEmpty() || !dialogState().accepted) cancelClick();
  write(inputSide() ? kInput : kOutput, "PrevFormat", std::to_string(cmbFormat->currentIndex()));
}

void frmDialog::closeEvent(QCloseEvent* e) {
  unload();
  QDialog::closeEvent(e);
}

void frmDialog::fileClick() {
  if (auto* it = File1->currentItem()) txtFileNm->setText(it->text());
}

void frmDialog::fileEnter() {
  auto* it = File1->currentItem();
  if (!it) return;
  DialogState& st = dialogState();
  st.chosenFile = withSep(folder()) + s(it->text());
  st.chosenFolder = folder();
  st.chosenFileName = s(it->text());
  // Blocked because the result fields are set already, and nameChange would validate the name and
  // could clear it.
  const QSignalBlocker block(txtFileNm);
  txtFileNm->setText(it->text());
}

// Accepts the file as listed, without CompleteFileName. fileEnter must put the name into the text
// box, as unload cancels when that box is empty.
void frmDialog::fileDoubleClick() {
  if (!File1->currentItem()) return;
  dialogState().accepted = true;
  fileEnter();
  dialogState().cancelled = false;
  hide();
}

void frmDialog::folderChange() {
  File1->show(folder(), s(cmbPatt->currentText()));
  lblPath1->setText(q(ShortenFileName(folder(), 30)));
  txtFileNm->clear();
}

// Works like FolderBrowsing::driveChange, with restoring_ and saved_ kept in the form: setPath
// leaves the old folder in place when it throws, and the flag stops the restored drive from
// opening at its root.
void frmDialog::driveChange() {
  saved_ = folder();
  const std::string chosen = Drive1->drive();
  try {
    if (restoring_) {
      Dir1->setPath(saved_);
      restoring_ = false;
    } else {
      Dir1->setPath(chosen);
    }
  } catch (const std::system_error& e) {
    critical("Karvelo 2.0", q(chosen) + "\\ not accessible.\rThe device is not ready.");
    try {
      Dir1->setPath(saved_);
    } catch (const std::system_error&) {
    }
    restoring_ = true;
    Drive1->setDriveOf(saved_);
    restoring_ = false;
  }
}

void frmDialog::networkClick() {
  setCursor(Qt::BusyCursor);
  const std::string drive = MapNetworkDrive(this);
  if (!drive.empty()) {
    Drive1->setDriveOf(drive);
    Drive1->refresh();
  }
  unsetCursor();
}

void frmDialog::NewFolder() {
  ShowCreateFolder(folder());
  if (!dialogState().newFolder.empty()) {
    try {
      Dir1->setPath(dialogState().newFolder);
    } catch (const std::system_error&) {
    }
  }
}

// Does nothing until a viewer callback is installed. A document is passed with an empty folder and
// table; a FoxPro table gets its folder and, as table, its file name.
void frmDialog::viewClick() {
  const std::string p = withSep(folder());
  const std::string full = ValidateFileName(p + s(txtFileNm->text()), dialogState().pattern);
  const std::string& connect = dialogState().connectString;
  std::string table;
  if (!viewer) return;
  if (viewableDocument(connect)) {
    viewer(full, "", connect, "", table);
  } else if (foxPro(connect)) {
    table = GetFileName(full);
    viewer(full, p, connect, "", table);
  }
}

void FillFormatCombos(const std::string& type, QComboBox* combo, QComboBox* patterns) {
  // Blocked so that formatChange does not run on half-filled lists; the caller has to bring the
  // form into step afterwards, as ShowOpen does through activate.
  const QSignalBlocker b1(combo), b2(patterns);
  for (int i = combo->count() - 1; i >= 0; --i) {
    combo->removeItem(i);
    if (i < patterns->count()) patterns->removeItem(i);
  }
  try {
    for (const FormatLists::Entry& e : formatLists().list(listType(type))) {
      combo->addItem(q(e.name), e.itemData);
      patterns->addItem(q(e.pattern));
    }
  } catch (const std::exception& e) {
    formRunner().plainMessage("Karvelo", QString::fromStdString(e.what()), BoxIcon::None);
  }
}

// An empty return means the name was refused. A name without a file part comes back unchanged;
// otherwise the folder must exist or be created with the user's consent, and CompleteFileName
// settles the rest.
std::string ValidateFileName(const std::string& name, const std::string& pattern) {
  if (!CheckValidDir(trim(name))) {
    askMessage("msg028", mbOkOnly);
    return "";
  }
  if (GetFileName(name).empty()) return name;
  const std::string t = trim(name);
  const std::string folder = GetPathName(t);
  if (!FolderExists(folder)) {
    if (askMessage("msg029", mbYesNo) != "Ok") return "";
    CreateDirectory(folder, askMessage);
  }
  return CompleteFileName(t, pattern, askMessage);
}

// ------------------------------------------------------------------------------------------- CDialog

namespace {
std::unique_ptr<frmDialog>& openForm() {
  thread_local std::unique_ptr<frmDialog> f;
  return f;
}
}  // namespace

CDialog::CDialog() { dialogState().appPath = read(kKarvelo, "AppPath"); }

std::shared_ptr<objFont> CDialog::Font() {
  if (!font_) font_ = std::make_shared<objFont>();
  return font_;
}

// One form per thread, whichever CDialog asks for it, built on first need so that a title or
// filter can be set before showing. ShowOpen destroys it, and references to it end there.
frmDialog& CDialog::form() {
  if (!openForm()) openForm() = std::make_unique<frmDialog>();
  return *openForm();
}

void CDialog::ShowOpen() {
  DialogState& st = dialogState();
  // Cleared first, so that closing the window without OK is taken as a cancel by unload.
  st.accepted = false;
  const bool input = Tag == "WI" || Tag == "IP";
  const char* key = input ? kInput : kOutput;
  frmDialog& f = form();
  f.swfNewFold->setVisible(!input);
  f.txtFileNm->setEnabled(!input);
  const std::string prev = read(key, "PrevFolder");
  const std::string start = prev.empty() ? fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/").string() : prev;
  f.Dir1->setPath(start);  // a remembered folder that is gone fails the call before the form shows
  {
    // With the signal let through, driveChange would open the mount point and replace the start
    // folder.
    const QSignalBlocker block(f.Drive1);
    f.Drive1->setDriveOf(start);
  }
  {
    const QSignalBlocker block(f.txtFileNm);
    f.txtFileNm->setText(q(GetFileName(read(key, "FileName"))));
  }
  FillFormatCombos(read(key, "PrevRefFormatFile"), f.cmbFormat, f.cmbPatt);
  f.setWindowTitle("Open File");
  f.script = Script;
  ChangeWallPaper(&f);
  f.activate();
  formRunner().runModal(f);
  // Has to precede the reset, which destroys the form, and the test of st.cancelled, which unload
  // may still set.
  f.unload();
  openForm().reset();

  if (!st.chosenFolder.empty()) write(key, "PrevFolder", st.chosenFolder);
  if (st.cancelled) {
    IsCancelClick = true;
    FileName.clear();
    Path.clear();
    FileNameOnly.clear();
  } else {
    IsCancelClick = false;
    FileName = st.chosenFile;
    Path = st.chosenFolder;
    FileNameOnly = st.chosenFileName;
  }
}

// Shows the form and returns without reading a result back; FileName, Path and FileNameOnly are
// filled by ShowOpen.
void CDialog::ShowSaveAs() {
  dialogState().accepted = false;
  form().setWindowTitle("Save As");
  formRunner().showModeless(form());
}

// Setting the same title again changes nothing; a new one also empties the results of the last
// run.
void CDialog::setDialogTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  form().setWindowTitle(q(title));
  FileName.clear();
  FileNameOnly.clear();
  Path.clear();
}

// Descriptions and patterns alternate between bars: "Text|*.txt|All|*.*" gives row 0 "Text" with
// "*.txt" and row 1 "All" with "*.*". c tells which half is being read and k which row. An empty
// filter still gives one empty row.
void CDialog::setFilter(const std::string& filter) {
  filter_ = filter;
  std::string acc;
  int c = 0;
  size_t k = 0;
  descriptions_.fill({});
  patterns_.fill({});
  // The partial text is stored after each character, so the last field needs no closing bar. More
  // pairs than the arrays hold make at() throw.
  for (char ch : filter) {
    if (ch == '|') {
      acc.clear();
      if (++c > 1) {
        c = 0;
        ++k;
      }
    } else {
      acc += ch;
    }
    (c == 0 ? descriptions_ : patterns_).at(k) = acc;
  }
  frmDialog& f = form();
  f.cmbFormat->clear();
  f.cmbPatt->clear();
  for (size_t i = 0; i <= k; ++i) {
    f.cmbFormat->addItem(q(descriptions_[i]));
    f.cmbPatt->addItem(q(patterns_[i]));
  }
  f.cmbFormat->setCurrentIndex(0);
}

int16_t CDialog::FilterIndex() { return int16_t(form().cmbFormat->currentIndex()); }

std::string CDialog::BrowseForFolder(const std::string& vstrPath) {
  static thread_local std::unique_ptr<frmBrowFolder> f;
  // Kept between calls, so an empty path reopens where the last browse left off; the root is used
  // only while no folder has been opened.
  if (!f) f = std::make_unique<frmBrowFolder>();
  f->swfNewFold->setVisible(Tag != "IP");
  if (!vstrPath.empty()) {
    f->Drive1->refresh();
    {
      const QSignalBlocker block(f->Drive1);
      f->Drive1->setDriveOf(vstrPath);
    }
    try {
      f->Dir1->setPath(vstrPath);
    } catch (const std::system_error&) {
    }
  } else if (f->Dir1->path().empty()) {
    f->Dir1->setPath("/");
  }
  ChangeWallPaper(f.get());
  f->ScriptButton1->RefreshForm("");
  f->activate();
  formRunner().runModal(*f);
  return dialogState().chosenFolder;
}

bool CDialog::WriteAccess(const std::string& strDirName) {
  std::string dir = strDirName;
  // One trailing separator is dropped: "/tmp/" probes "/tmp/~p~t.~~~", and "/" becomes empty and
  // probes the root.
  if (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  const std::string probe = (dir.empty() ? std::string("/") : dir + "/") + "~p~t.~~~";
  // O_EXCL: a file of that name that is already there is the user's, never ours to delete.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

bool CDialog::DirExists(const std::string& strDirName) { return FolderExists(strDirName); }

std::string CDialog::StripExt(std::string& sFilename) {
  // The argument is a reference, so the caller's own text is trimmed as well.
  sFilename = trim(sFilename);
  return paths::stripExtension(sFilename);
}

}  // namespace karvelo::ui

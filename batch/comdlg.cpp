#include "comdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QGridLayout>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "runner.h"

namespace karvelo::batch {
namespace {

constexpr size_t kMaxPreset = 260;

bool separator(char c) { return c == '\\' || c == '/'; }

QString q(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string s(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t i; (i = text.find(at, from)) != std::string::npos; from = i + 1) parts.push_back(text.substr(from, i - from));
  parts.push_back(text.substr(from));
  return parts;
}

// A drive root as a multiple choice reports its folder: C:\, or the root "/" of a POSIX path.
bool driveRoot(const std::string& d) { return d == "/" || (d.size() == 3 && d[1] == ':' && separator(d[2])); }
// A drive without its separator: C:, or nothing at all for the POSIX root.
bool bareDrive(const std::string& d) { return d.empty() || (d.size() == 2 && d[1] == ':'); }

// The description and pattern pairs of a stored filter, as Qt's dialog names them: "Text (*.txt *.aci)". Qt
// matches patterns with the case of a Linux file system, so each pattern is joined by its upper-case twin
// ("*.txt *.TXT"): the files a Windows desktop wrote in capitals are offered too.
QStringList nameFilters(const std::string& stored) {
  const std::vector<std::string> parts = split(stored, '\0');
  QStringList filters;
  for (size_t k = 0; k + 1 < parts.size(); k += 2) {
    if (parts[k].empty() && parts[k + 1].empty()) break;
    QString patterns = QString::fromStdString(parts[k + 1]);
    patterns.replace(';', ' ');
    QStringList both;
    for (const QString& p : patterns.split(' ', Qt::SkipEmptyParts)) {
      both << p;
      if (p.toUpper() != p && !both.contains(p.toUpper())) both << p.toUpper();
    }
    filters << QString::fromStdString(parts[k]) + " (" + both.join(' ') + ")";
  }
  return filters;
}

// The files named in the dialog's name box, in its order: Qt answers with the rows its view has selected
// whenever there are any, and a name typed beside them (one that the filter hides, or one the view's selection
// lost) would be dropped without a word. The box is filled from the view when the user picks files there.
QStringList typedNames(const QFileDialog& dialog) {
  const auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
  if (box == nullptr) return {};
  const QString text = box->text().trimmed();
  QStringList names;
  if (text.contains('"')) {
    const QStringList parts = text.split('"');
    for (qsizetype i = 1; i < parts.size(); i += 2)
      if (!parts[i].isEmpty()) names << parts[i];
  } else if (!text.isEmpty()) {
    names << text;
  }
  QStringList paths;
  for (const QString& name : names) {
    const QString path = QDir::isAbsolutePath(name) ? name : dialog.directory().absoluteFilePath(name);
    if (!QFileInfo(path).isFile()) return {};  // not names of files: Qt's own answer holds
    paths << QDir::cleanPath(path);
  }
  return paths;
}

}  // namespace

DialogReturn dialogReturn(const std::vector<std::string>& chosen) {
  DialogReturn r;
  if (chosen.empty()) return r;
  auto nameStart = [](const std::string& path) {
    size_t at = path.size();
    while (at > 0 && !separator(path[at - 1])) --at;
    return at;
  };
  if (chosen.size() == 1) {
    r.file = chosen.front();
    const size_t name = nameStart(r.file);
    r.fileTitle = r.file.substr(name);
    r.nFileOffset = static_cast<int>(name);
    const size_t dot = r.fileTitle.rfind('.');
    r.nFileExtension = dot == std::string::npos ? 0 : static_cast<int>(name + dot + 1);
    return r;
  }
  // Several files: their folder once, then each name; a file from another folder keeps its whole path.
  const std::string& first = chosen.front();
  std::string folder = first.substr(0, nameStart(first));
  if (folder.size() > 1 && !driveRoot(folder)) folder.pop_back();
  r.file = folder;
  for (const std::string& path : chosen) {
    const size_t name = nameStart(path);
    std::string own = path.substr(0, name);
    if (own.size() > 1 && !driveRoot(own)) own.pop_back();
    r.file += '\0';
    r.file += own == folder ? path.substr(name) : path;
  }
  r.nFileOffset = static_cast<int>(folder.size() + 1);
  return r;
}

void clsComdlg::setFlag(int32_t flag, bool on) {
  if (on) flags_ |= flag;
  else flags_ &= ~flag;
}

void clsComdlg::setAllowMultiSelect(bool on) { setFlag(OFN_ALLOWMULTISELECT, on); }
void clsComdlg::setRestoreCurDir(bool on) { setFlag(OFN_NOCHANGEDIR, on); }
void clsComdlg::setCheckBoxVisible(bool visible) { setFlag(OFN_HIDEREADONLY, !visible); }
void clsComdlg::setCheckBoxSelected(bool on) { setFlag(OFN_READONLY, on); }

void clsComdlg::setFilter(const std::string& filter) {
  filter_ = filter;
  std::replace(filter_.begin(), filter_.end(), '|', '\0');
  filter_ += '\0';
}

void clsComdlg::setFilter(const std::vector<std::string>& parts) {
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += '\0';
    joined += parts[i];
  }
  setFilter(joined);
}

std::optional<std::string> clsComdlg::Filter() const {
  if (filterIndex_ == 0) return std::nullopt;
  const std::vector<std::string> parts = split(filter_, '\0');
  const int64_t text = 2 * int64_t(filterIndex_) - 2, pattern = text + 1;
  if (text < 0 || pattern >= int64_t(parts.size()))
    throw std::out_of_range("Subscript out of range: filter pair " + std::to_string(filterIndex_));
  return parts[size_t(text)] + "|" + parts[size_t(pattern)];
}

void clsComdlg::setFileName(const std::string& preset) {
  if (preset.size() > kMaxPreset) return;
  preset_ = preset;
}

void clsComdlg::setExtension(const std::string& extension) {
  std::string e;
  for (char c : extension)
    if (c != '.') e += c;
  e = e.substr(0, 3);
  for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
  defaultExt_ = e;
}

bool clsComdlg::ShowOpen() { return showFileDialog(true); }

bool clsComdlg::ShowSave() {
  setFlag(OFN_ALLOWMULTISELECT, false);
  setFlag(OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, true);
  return showFileDialog(false);
}

bool clsComdlg::showFileDialog(bool open) {
  // A ticked read-only box is always shown.
  if (flags_ & OFN_READONLY) setFlag(OFN_HIDEREADONLY, false);

  QFileDialog dialog(QApplication::activeWindow());
  dialog.setObjectName("clsComdlg");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (!title_.empty()) dialog.setWindowTitle(QString::fromStdString(title_));
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  if (!open) dialog.setFileMode(QFileDialog::AnyFile);
  else if (flags_ & OFN_ALLOWMULTISELECT) dialog.setFileMode(QFileDialog::ExistingFiles);
  else dialog.setFileMode((flags_ & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(flags_ & OFN_OVERWRITEPROMPT));

  const QStringList filters = nameFilters(filter_);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    if (filterIndex_ >= 1 && filterIndex_ <= filters.size()) dialog.selectNameFilter(filters.at(filterIndex_ - 1));
  }
  if (!initialDir_.empty()) dialog.setDirectory(q(initialDir_));
  if (!defaultExt_.empty()) dialog.setDefaultSuffix(QString::fromStdString(defaultExt_));
  if (!preset_.empty()) dialog.selectFile(q(preset_));

  QCheckBox* readOnly = nullptr;
  if (!(flags_ & OFN_HIDEREADONLY)) {
    readOnly = new QCheckBox(QObject::tr("Open as &read-only"), &dialog);
    readOnly->setObjectName("chkReadOnly");
    readOnly->setChecked(flags_ & OFN_READONLY);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) grid->addWidget(readOnly, grid->rowCount(), 0, 1, -1);
  }

  ui::formRunner().runModal(dialog);
  if (dialog.result() != QDialog::Accepted) return false;
  std::vector<std::string> chosen;
  const QStringList typed = open ? typedNames(dialog) : QStringList();
  for (const QString& path : typed.isEmpty() ? dialog.selectedFiles() : typed)
    chosen.push_back(s(QDir::toNativeSeparators(path)));
  if (chosen.empty()) return false;

  if (!filters.isEmpty()) filterIndex_ = int32_t(filters.indexOf(dialog.selectedNameFilter()) + 1);
  if (readOnly) setCheckBoxSelected(readOnly->isChecked());
  const DialogReturn r = dialogReturn(chosen);
  // The returned buffer stays in the structure: the next dialog of this object starts from it.
  preset_ = r.file.substr(0, r.file.find('\0'));
  takeReturn(r);
  if (!(flags_ & OFN_NOCHANGEDIR)) QDir::setCurrent(q(directory_));
  return true;
}

void clsComdlg::takeReturn(const DialogReturn& r) {
  const char sep = r.file.size() >= 2 && r.file[1] == ':' ? '\\' : '/';
  fileName_ = r.file;
  fileTitle_ = r.fileTitle;
  directory_ = fileName_.substr(0, size_t(std::max(0, r.nFileOffset - 1)));
  if (r.nFileExtension != 0) extension_ = fileName_.substr(std::min(size_t(r.nFileExtension), fileName_.size()));
  if (fileTitle_.empty()) {
    const std::vector<std::string> parts = split(fileName_, '\0');
    if (parts.size() > 1) {
      // A root keeps one separator between drive and name: C:\ is taken as C: here and given back below.
      if (driveRoot(directory_)) directory_.pop_back();
      for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        fileTitles_.push_back(part);
        const bool whole = std::any_of(part.begin(), part.end(), separator);
        fileNames_.push_back(whole ? part : directory_ + sep + part);
      }
      fileName_.clear();
    }
  } else {
    fileTitles_.push_back(fileName_.substr(std::min(size_t(r.nFileOffset), fileName_.size())));
    fileNames_.push_back(fileName_);
  }
  if (bareDrive(directory_)) directory_ += sep;
}

std::string clsComdlg::GetFolder(QWidget* owner, const std::string& title) {
  QFileDialog dialog(owner);
  dialog.setObjectName("clsComdlg");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setWindowTitle(QString::fromStdString(title));
  ui::formRunner().runModal(dialog);
  if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return s(dialog.selectedFiles().front());
}

}  // namespace karvelo::batch

// PathHandler: the file and table chooser of the wizard's input and output pages, and the conversion log.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QString>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>

#include "dialogs.h"
#include "files.h"
#include "formats.h"
#include "msgboxdv.h"
#include "pathhand.h"
#include "registry.h"
#include "runner.h"
#include "settings.h"
#include "skin.h"

namespace karvelo::pathhand {
namespace fs = std::filesystem;
namespace {

constexpr const char* kKarvelo = "Software\\Karvelo";
constexpr const char* kInput = "Software\\Karvelo\\Input";
constexpr const char* kOutput = "Software\\Karvelo\\Output";

std::string readValue(const std::string& key, const char* name) {
  return clsRegistry().ReadValue(kHkeyLocalMachine, key, name);
}
void writeValue(const std::string& key, const char* name, const std::string& value) {
  clsRegistry().WriteValue(kHkeyLocalMachine, key, name, value);
}

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Where a side's dialog opens when its remembered folder is gone and the user gives none: the home folder
// stands where the drive root of a desktop stood.
std::string homeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) : std::string("/");
}

// Two names of one file: the same path once made absolute and tidied, or the same file on disk. Linux
// names differ by letter case, so case counts.
bool sameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  const fs::path pa = fs::weakly_canonical(fs::absolute(a, ec), ec);
  const fs::path pb = fs::weakly_canonical(fs::absolute(b, ec), ec);
  if (pa == pb) return true;
  return fs::equivalent(a, b, ec);
}

// The toolkit's file dialog behind the chooser's interface.
class ToolkitDialog : public ChooserDialog {
 public:
  void setTag(const std::string& tag) override { d_.Tag = tag; }
  void setDialogTitle(const std::string& title) override { d_.setDialogTitle(title); }
  bool DirExists(const std::string& folder) override { return ui::CDialog::DirExists(folder); }
  std::string BrowseForFolder(const std::string& start) override { return d_.BrowseForFolder(start); }
  void ShowOpen() override { d_.ShowOpen(); }
  std::string FileName() override { return d_.FileName; }
  std::string ConnectStr() override { return d_.ConnectStr(); }
  std::string FormateSelected() override { return d_.FormateSelected(); }
  std::string GetDefPattern() override { return d_.GetDefPattern(); }

 private:
  ui::CDialog d_;
};

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::tm localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}

// A log failure is shown as the system's plain box: the error's number followed by its description.
void showLogFailure(const std::system_error& e) {
  const QString text = QString::number(e.code().value()) + QString::fromStdString(e.code().message());
  ui::formRunner().plainMessage(QString(), text, ui::BoxIcon::None);
}

}  // namespace

std::unique_ptr<ChooserDialog> makeToolkitDialog() { return std::make_unique<ToolkitDialog>(); }

Neighbours& neighbours() {
  static Neighbours n;
  return n;
}

std::string askMessage(const std::string& id, int32_t style) {
  if (neighbours().ask) return neighbours().ask(id, style);
  static thread_local std::unique_ptr<ui::CMsgBoxDv> box;
  if (!box) box = std::make_unique<ui::CMsgBoxDv>();
  return box->MsgBoxDv(id, "", ui::MBoxButtons(style));
}

ModuleState& moduleState() {
  static ModuleState state;
  return state;
}

// ---- The log -------------------------------------------------------------------------------------------------

fs::path logFile() { return stateFolder() / "Lumbo.lgf"; }

std::string logDate() {
  const std::tm tm = localNow();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%s-%04d", tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900);
  return buf;
}

std::string logTime() {
  const std::tm tm = localNow();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string runHeaderBlock(const std::string& date, const std::string& time) {
  auto in = [](const char* name) { return readValue(kInput, name); };
  auto out = [](const char* name) { return readValue(kOutput, name); };
  // The spellings "ConenctString" and "Ouput" belong to the log's format: readers of old logs look for them.
  const std::string lines[] = {
      "</" + std::string(61, '-'),
      "#### Karvelo Started at " + date + " time " + time,
      "[Input]",
      "  FormatSelected=" + in("FormatSelected"),
      "  FileName=" + in("FileName"),
      "  TableName=" + in("TableName"),
      "  FileDatabase=" + in("FileDatabase"),
      "  ConenctString=" + in("ConnectString"),
      "  CodeSelected=" + in("CodeSelected"),
      "[Ouput]",
      "  FormatSelected=" + out("FormatSelected"),
      "  FileName=" + out("FileName"),
      "  TableName=" + out("TableName"),
      "  FileDatabase=" + out("FileDatabase"),
      "  ConnectString=" + out("ConnectString"),
      "  CodeSelected=" + out("CodeSelected"),
  };
  // Lines within the block are separated by CR; the last one ends with CR LF.
  std::string block;
  for (const std::string& line : lines) block += (block.empty() ? "" : "\r") + line;
  return block + "\r\n";
}

std::string recordCountBlock(const std::string& totalRecords, const std::string& completedRecords) {
  return "[Records Info]\r  Input=" + totalRecords + "\r  Output=" + completedRecords +
         "\rKarvelo Complited succeessfully\r" + std::string(61, '-') + "/>\r\r\n";
}

void appendLogBlock(const fs::path& file, const std::string& block) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), file.string());
  // One write of the whole block, under an exclusive lock: another program's block lands before or after
  // this one, never inside it, even if the system splits the write.
  if (::flock(fd, LOCK_EX) != 0) {
    const int err = errno;
    ::close(fd);
    throw std::system_error(err, std::generic_category(), file.string());
  }
  size_t done = 0;
  while (done < block.size()) {
    const ssize_t n = ::write(fd, block.data() + done, block.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      throw std::system_error(err, std::generic_category(), file.string());
    }
    done += size_t(n);
  }
  if (::close(fd) != 0) throw std::system_error(errno, std::generic_category(), file.string());
}

// ---- PathHandler -------------------------------------------------------------------------------------------------

PathHandler::PathHandler() {
  static std::once_flag installed;
  std::call_once(installed, installNeighbourComponents);
  moduleState().appPath = readValue(kKarvelo, "AppPath");
}
PathHandler::~PathHandler() = default;

ChooserDialog& PathHandler::dialog() {
  if (!dialog_) dialog_ = neighbours().dialog();
  return *dialog_;
}

TableChooser& PathHandler::tables() {
  if (!tables_) {
    if (!neighbours().tables) throw std::runtime_error("PathHand: no format converter is installed");
    tables_ = neighbours().tables();
  }
  return *tables_;
}

void PathHandler::dropChoice() {
  delimiter_.clear();
  fileName_.clear();
  connectString_.clear();
  tableName_.clear();
  formatSelected_.clear();
  displayTable_ = false;
}

void PathHandler::GetFileTableName(const std::string& FormType) {
  writeValue(kOutput, "OverWriteFile", "0");
  ChooserDialog& d = dialog();
  std::string formType = FormType;
  d.setTag(formType);
  std::string side = "Output";
  if (formType == "IP" || formType == "WI") {
    formType = readValue(kInput, "RefFormatFile");
    d.setTag(formType);
    d.setDialogTitle("Open");
    side = "Input";
  } else {
    d.setDialogTitle("Save As");
  }
  const std::string key = std::string(kKarvelo) + "\\" + side;
  const std::string prev = readValue(key, "PrevFolder");
  if (!d.DirExists(prev)) {
    std::string folder = homeFolder();
    if (askMessage("msg032", 4) == "Ok") {
      const std::string browsed = d.BrowseForFolder(folder);
      if (!browsed.empty()) folder = browsed;
    }
    writeValue(key, "PrevFolder", folder);
    writeValue(key, "Folder", folder);
  }
  d.ShowOpen();
  const std::string picked = d.FileName();
  if (picked.empty()) {
    dropChoice();
    d.setDialogTitle("");
    return;
  }
  // A file the user picked that exists and already bears an extension of the chosen format (or any
  // extension, under "*.*") is that file: stripping and re-adding the extension would name another one.
  const std::string pattern = d.GetDefPattern();
  const bool keepPicked =
      FileExist(picked) && (pattern == "*.*" || ExtensionInPattern(ui::GetExtension(picked), pattern));
  fileName_ = CheckFileName(keepPicked ? picked : StripExtension(picked), pattern, askMessage);
  const std::string inputFile = readValue(kInput, "FileName");
  if (upper(formType) == "OP") {
    if (sameFile(inputFile, fileName_)) {
      fileName_.clear();
      askMessage("msg020", 0);
      connectString_.clear();
      tableName_.clear();
      formatSelected_.clear();
      displayTable_ = false;
      return;
    }
    writeValue(kOutput, "OverWriteFile", FileExist(fileName_, 0) ? "1" : "0");
  }
  connectString_ = d.ConnectStr();
  delimiter_.clear();
  // A delimited text format comes as "Text;TAB" or "Text;COM": the connect string of the text driver and the
  // delimiter the converter writes with.
  if (connectString_.rfind("Text;", 0) == 0 && connectString_.size() > 5) {
    delimiter_ = connectString_.substr(5);
    connectString_ = "Text;";
  }
  tableName_ = GetTableNM();
  formatSelected_ = d.FormateSelected();
  if (tableName_.empty()) dropChoice();
}

std::string PathHandler::GetTableNM() {
  DisplayFontDialog = false;
  const bool valid = tables().IsValidFormat(fileName_, connectString_);
  if (FileExist(fileName_) && !valid) {
    askMessage("msg072", 0);
    tableName_.clear();
    fileName_.clear();
    displayTable_ = false;
    return {};
  }
  // A delimited text format may carry its delimiter after the driver's own connect string ("Text;TAB").
  const std::string driver = connectString_.substr(0, connectString_.find(';') + 1);
  const formats::Format* format = formats::family(connectString_);
  const formats::Format* driverFormat = formats::family(driver);
  const formats::Store store = format ? format->store : formats::Store::None;
  // The table dialogs serve Access and Lotus files and workbooks named without header or import options.
  const bool tableDialog = store == formats::Store::Access || store == formats::Store::Lotus ||
                           (store == formats::Store::Worksheet && connectString_.find("HDR=") == std::string::npos);
  std::string result;
  if (tableDialog) {
    result = tables().GetTableNameDialog(fileName_, connectString_, false);
    displayTable_ = true;
  } else if (store == formats::Store::HtmlImport) {
    result = GetFileName(fileName_);
    displayTable_ = false;
  } else if (formats::roadOf(connectString_) == formats::Road::Workbook) {
    result = "EXCEL_USING_MS_EXCEL";
    displayTable_ = false;
  } else if (store == formats::Store::Xbase) {
    result = StripExtension(GetFileName(fileName_));
    if (result.size() > 8) result = GetFileName(GetShortPath(fileName_));
    displayTable_ = false;
  } else if (driverFormat && driverFormat->store == formats::Store::Text) {
    // A delimited text file is a table of its own folder, named after the file with its extension, as the
    // text driver opens it.
    result = GetFileName(fileName_);
    displayTable_ = false;
  } else {
    // The document tags ("RTF;", "TXT;", "DOC;", "P65;") and any other value.
    result = "Not a Database File___/";
    displayTable_ = false;
  }
  tableName_ = result;
  return result;
}

std::string PathHandler::FileDatabase() const {
  const std::string folder = GetPathName(fileName_);
  const std::string name = GetFileName(fileName_);
  // A database file is the whole path, whatever dialect of a workbook or Lotus names it; of the Access
  // connect strings only the format's own (the empty one) is.
  const formats::Format* format = formats::family(connectString_);
  const formats::Store store = format ? format->store : formats::Store::None;
  if ((store == formats::Store::Access && formats::byConnect(connectString_)) ||
      store == formats::Store::Worksheet || store == formats::Store::Lotus || store == formats::Store::HtmlImport) {
    return folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + name;
  }
  return folder;
}

bool PathHandler::FileExist(const std::string& sIn, int32_t flags) const {
  try {
    return ui::FileExist(sIn, int16_t(flags));
  } catch (...) {
    return false;
  }
}

int32_t PathHandler::ShowSettings() {
  auto form = std::make_unique<frmSettings>();
  ui::ChangeWallPaper(form.get());
  moduleState().SettingsApplied = 0;
  form->load();
  ui::formRunner().runModal(*form);
  form.reset();
  return moduleState().SettingsApplied;
}

void PathHandler::WriteLog() {
  try {
    appendLogBlock(logFile(), runHeaderBlock(logDate(), logTime()));
  } catch (const std::system_error& e) {
    showLogFailure(e);
  } catch (const std::exception& e) {
    showLogFailure(std::system_error(EIO, std::generic_category(), e.what()));
  }
}

void PathHandler::RecordLog(const std::string& TotalRecords, const std::string& ComplitedRecords) {
  try {
    appendLogBlock(logFile(), recordCountBlock(TotalRecords, ComplitedRecords));
  } catch (const std::system_error& e) {
    showLogFailure(e);
  } catch (const std::exception& e) {
    showLogFailure(std::system_error(EIO, std::generic_category(), e.what()));
  }
}

}  // namespace karvelo::pathhand

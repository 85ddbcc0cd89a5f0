// PathHand: the file and table chooser of the conversion wizard (PathHandler), its path helpers, the
// conversion log "Lumbo.lgf", and the entry to the settings dialog.
//
// PathHandler asks the user through three neighbours, each reached through a small interface of this header so
// that a host wires the real component and a test puts a double in its place:
//   - ChooserDialog: the script-aware file dialog (the toolkit's CDialog by default);
//   - TableChooser: the format converter's IsValidFormat and GetTableNameDialog (no default: the host installs
//     the document transcoder's);
//   - AskMessage: the script-aware message box by identifier (CMsgBoxDv by default).
//
// Paths are POSIX paths at run time. The path helpers also take Windows-style paths ("\" and drive letters)
// when asked for PathStyle::Windows, so the rules read the same on both kinds of name; a "bare drive" of the
// Windows rules is the root "/" of a POSIX path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "paths.h"

class QWidget;

namespace karvelo::pathhand {

using ui::AskMessage;
using ui::PathStyle;

// ---- Path helpers --------------------------------------------------------------------------------------------

// The folder part of a path, without a trailing separator; a file in the root gives the root ("/", or the drive
// and its colon), a bare name the current directory.
std::string GetPathName(const std::string& path, PathStyle style = PathStyle::Posix);
// The file-name part of a path; empty for a path that ends with a separator.
std::string GetFileName(const std::string& path, PathStyle style = PathStyle::Posix);
// The trimmed name without the part from the last "." of its last component on.
std::string StripExtension(const std::string& name);
bool IsPathLengthValid(const std::string& path);
bool IsValidFileName(const std::string& name, PathStyle style = PathStyle::Posix);
// The name appended with the pattern's first extension unless its own extension is one of the pattern's.
std::string AddPatternExtension(const std::string& name, const std::string& pattern);
std::string FinishFileName(const std::string& path, const std::string& pattern);
// Creates the folder and its missing parents; msg031 and false when that fails.
bool CreateDirectory(const std::string& folder, const AskMessage& ask, PathStyle style = PathStyle::Posix);
// The chosen name validated, completed to a full path (a relative name against the current directory), its
// folder created when the user agrees, and given the pattern's extension; "" when the name is refused.
std::string CheckFileName(const std::string& name, const std::string& pattern, const AskMessage& ask,
                          PathStyle style = PathStyle::Posix);
// Linux has no short names: an existing path is its own short form; a missing one has none ("").
std::string GetShortPath(const std::string& path);
// Whether an extension (without its dot) is one of a pattern list's ("*.txt;*.aci"), letter case ignored.
bool ExtensionInPattern(const std::string& extension, const std::string& pattern);

// ---- Neighbours ----------------------------------------------------------------------------------------------

// The file dialog as the chooser uses it.
class ChooserDialog {
 public:
  virtual ~ChooserDialog() = default;
  virtual void setTag(const std::string& tag) = 0;
  virtual void setDialogTitle(const std::string& title) = 0;
  virtual bool DirExists(const std::string& folder) = 0;
  virtual std::string BrowseForFolder(const std::string& start) = 0;
  virtual void ShowOpen() = 0;
  virtual std::string FileName() = 0;
  virtual std::string ConnectStr() = 0;
  virtual std::string FormateSelected() = 0;
  virtual std::string GetDefPattern() = 0;
};
// The toolkit's CDialog behind the interface.
std::unique_ptr<ChooserDialog> makeToolkitDialog();

// What the chooser asks of the format converter.
class TableChooser {
 public:
  virtual ~TableChooser() = default;
  virtual bool IsValidFormat(const std::string& file, const std::string& connect) = 0;
  // The table the user chose in the table (or worksheet) dialog, "" when none.
  virtual std::string GetTableNameDialog(const std::string& file, std::string& connect, bool flag) = 0;
};

// The neighbours of the component: set once by the host (the wizard) and by tests.
struct Neighbours {
  std::function<std::unique_ptr<ChooserDialog>()> dialog = makeToolkitDialog;
  std::function<std::unique_ptr<TableChooser>()> tables;  // the host installs the format converter's
  AskMessage ask;                                         // empty: CMsgBoxDv in the interface script
};
Neighbours& neighbours();

// Makes the components of the build the neighbours not yet installed: DocumentTranscoder's format converter,
// and the code catalog, format catalog and font chooser. The first PathHandler made calls it.
void installNeighbourComponents();

// The message box of the component: the installed one, else CMsgBoxDv with the interface script.
std::string askMessage(const std::string& id, int32_t style);

// ---- Module state ----------------------------------------------------------------------------------------------

struct ModuleState {
  std::filesystem::path appPath;  // read from AppPath when a PathHandler is made
  int32_t SettingsApplied = 0;
};
ModuleState& moduleState();

// ---- The conversion log ------------------------------------------------------------------------------------------

// "Lumbo.lgf" in the per-user state folder (the install folder is read-only at run time).
std::filesystem::path logFile();
// The run-header and record-count blocks, byte for byte, with the date and time given.
std::string runHeaderBlock(const std::string& date, const std::string& time);
std::string recordCountBlock(const std::string& totalRecords, const std::string& completedRecords);
// Today's date as DD-MMM-YYYY (English month names) and the time as HH:MM:SS, local time.
std::string logDate();
std::string logTime();
// Appends one block to the log in one write under an exclusive lock, so that blocks of programs logging at
// the same moment never interleave or get lost. Throws std::system_error when the log cannot be written.
void appendLogBlock(const std::filesystem::path& file, const std::string& block);

// ---- PathHandler ---------------------------------------------------------------------------------------------------

class PathHandler {
 public:
  PathHandler();
  ~PathHandler();

  void GetFileTableName(const std::string& FormType);
  std::string GetTableNM();
  bool FileExist(const std::string& sIn, int32_t flags = 0) const;
  int32_t ShowSettings();
  void WriteLog();
  void RecordLog(const std::string& TotalRecords, const std::string& ComplitedRecords);

  const std::string& FileName() const { return fileName_; }
  void setFileName(const std::string& v) { fileName_ = v; }
  const std::string& TableName() const { return tableName_; }
  void setTableName(const std::string& v) { tableName_ = v; }
  bool DisplayTable() const { return displayTable_; }
  void setDisplayTable(bool v) { displayTable_ = v; }
  const std::string& ConnectString() const { return connectString_; }
  // The delimiter of a delimited text choice ("TAB", "COM"), "" for every other format.
  const std::string& Delimiter() const { return delimiter_; }
  const std::string& FormatSelected() const { return formatSelected_; }
  // Keeps nothing: the chosen format's name comes from the file dialog only.
  void setFormatSelected(const std::string&) {}
  std::string FileDatabase() const;
  void setFileDatabase(const std::string& v) { keptDatabase_ = v; }

  bool DisplayFontDialog = false;
  bool IsCancelClick = false;

 private:
  ChooserDialog& dialog();
  TableChooser& tables();
  void dropChoice();

  std::string fileName_, tableName_, connectString_, delimiter_, formatSelected_, keptDatabase_;
  bool displayTable_ = false;
  std::unique_ptr<ChooserDialog> dialog_;
  std::unique_ptr<TableChooser> tables_;
};

}  // namespace karvelo::pathhand

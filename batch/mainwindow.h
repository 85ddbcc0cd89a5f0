// frmBatchConverter, the one window of the folder program: the list of input files (all of one input format),
// the input and output font codes, the output format and where the outputs go, and the Convert button that runs
// the batch conversion (batchrun.cpp). Its captions and messages are fixed English texts; its message boxes are
// titled "Karvelo 2.0".
//
// The list is kept twice: in the list view and as the rows of table filelog of filelist97.dll, in this
// program's own state folder (userstate.h), where the duplicate test looks.
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "batch.h"
#include "documenttranscoder.h"
#include "formathandling.h"
#include "registry.h"
#include "userstate.h"

namespace karvelo {
class TextCodeConverter;
}

namespace karvelo::batch {

inline constexpr const char* kTitle = "Karvelo 2.0";

// A drop-down code list that opens its list when it gets the focus.
class CodeCombo : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;

 protected:
  void focusInEvent(QFocusEvent* event) override;
};

// The list view: one model shown as a report (the three columns) or, in the other three views, as large icons,
// small icons or a list of names. Every view shares the model and its selection.
class FileListView : public QStackedWidget {
  Q_OBJECT
 public:
  enum View { LargeIcon = 0, SmallIcon = 1, List = 2, Report = 3 };
  static constexpr int kKeyRole = Qt::UserRole + 1;

  explicit FileListView(QWidget* parent = nullptr);

  QStandardItemModel* model() const { return model_; }
  QTreeView* report() const { return report_; }
  QListView* icons() const { return icons_; }

  void setView(View view);
  View view() const { return view_; }

  int count() const { return model_->rowCount(); }
  std::string key(int row) const;   // the item's key: the input's full path
  std::string text(int row) const;  // the file name
  QString subItem(int row, int column) const;
  QIcon icon(int row) const;
  bool selected(int row) const;
  void select(int row, bool on);
  bool hasKey(const std::string& key) const;

  // Raised for a key pressed in the list, a mouse button pressed (with the position on the screen) and released.
  std::function<void(int key)> keyDown;
  std::function<void(Qt::MouseButton button, QPoint global)> mouseDown;
  std::function<void()> mouseUp;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QStandardItemModel* model_;
  QItemSelectionModel* selection_;
  QTreeView* report_;
  QListView* icons_;
  View view_ = Report;
};

// What the window needs from outside: the install folder, the settings store, its state folder and the
// program's globals (the dialogs' results). Tests make their own.
struct WindowServices {
  Globals& globals;
  std::filesystem::path installFolder;
  clsRegistry& registry;
  UserState& state;
  // The format converter's component state: the batch run makes each converter over it.
  std::shared_ptr<TranscoderModule> module;
  // Whether the office suite that reads legacy Word and Excel files can be started (empty: LibreOffice found).
  std::function<bool()> officeFound{};
  // The conversion front of the database road (made over the install folder's engine when the first run needs
  // it; tests may put their own in place).
  std::shared_ptr<TextCodeConverter> textConverter{};
};

class frmBatchConverter : public QWidget {
  Q_OBJECT
 public:
  explicit frmBatchConverter(WindowServices services, QWidget* parent = nullptr);
  ~frmBatchConverter() override;

  QPushButton *cmdAddFile, *cmdClearSel, *cmdClearAll, *cmdConvert, *cmdExit;
  QFrame *Frame1, *fraFontCode;
  QRadioButton *optWeb, *optProduct, *optSameFolder, *optDiffrentFolder;
  QLabel *lblInputFontCode, *lblOutputFontCode, *lblOPFolder, *lblOutputFileFormat;
  CodeCombo *cmbInputFontCode, *cmbOutputFontCode;
  QComboBox* cmbOutputFormat;
  QPushButton *cmdInputSearchFont, *cmdOutputSearchFont, *cmdBrowFolder;
  QLineEdit* txtDestFolder;
  FileListView* lvwIcons;
  QProgressBar* ProgressBar1;
  QMenu* mnuBatchlane;
  QMenu* mnuMainView;
  std::vector<QAction*> mnuView;

  // Form state.
  bool bFirstFile = true;
  std::string strInputFilter;
  std::unique_ptr<CFormatConv> objFormat;

  // Public members the batch run calls.
  void ValidateForConvertButton();
  bool CanCreateFile(std::string path);
  void objFormat_NotifyCurValue(int64_t CurrentVal);

  // The handlers, as the controls run them.
  void webClick();
  void productClick();
  void inputSearchFontClick();
  void outputSearchFontClick();
  void folderOptionClick();
  void browFolderClick();
  void addFileClick();
  // Adds the chosen files to the list, as Add Files does once its dialog has given them (`chosenEntry`: the
  // filter entry chosen in the dialog).
  void addFiles(const std::vector<std::string>& files, const std::string& chosenEntry);
  void AddListItem(const std::string& path, bool folder);
  void listKeyDown(int key);
  void clearSelClick();
  void clearAllClick();
  void listMouseDown(Qt::MouseButton button, QPoint global);
  void viewClick(int index);
  void convertClick();
  void exitClick();

  // The format table of the install folder.
  basFormatHandling& formats() { return formats_; }
  const std::filesystem::path& fileList() const { return fileList_; }
  // True while the batch run works (the list cannot be changed then).
  bool running() const { return running_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void message(const std::string& text);
  bool question(const std::string& text);
  void fillCodeLists(const char* inputType);
  std::string searchFont();
  bool setComboText(QComboBox* combo, const std::string& text);
  void resetHeight();
  void listEmptied();
  void setRunControls(bool enabled);
  int iconIndex(const std::string& key);

  // The batch run's roads and its end (batchrun.cpp).
  struct Run;
  void documentRoad(Run& run);
  void databaseRoad(Run& run);
  void finishRun(Run& run);
  void failRun(Run& run, int32_t number, const std::string& description);

  WindowServices services_;
  basFormatHandling formats_;
  std::filesystem::path fileList_;
  // The images of every icon key met so far, in the order they were added (the image lists): never emptied.
  struct KeyImages {
    QIcon large, small;
    QString typeName;
  };
  std::vector<KeyImages> images_;
  std::map<std::string, int> imageIndex_;
  bool running_ = false;
};

}  // namespace karvelo::batch

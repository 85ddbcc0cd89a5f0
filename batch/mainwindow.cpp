/*
 * Lays out the batch window in code, wires its controls to handler methods and keeps the list of
 * input files. Chosen files pass through addFiles, which tests each one against the filelog table
 * and the filter entry, stores a row and then has AddListItem put it into the view. The first file
 * accepted fixes the input filter and the output formats; bFirstFile and strInputFilter hold that
 * choice until the list is empty again. Handlers that change the list or the destination call
 * ValidateForConvertButton, which works out the button states afresh. The flag running_ keeps the
 * list and the window as they are during a run, because events are still handled then.
 */
#include "mainwindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QThread>

#include <climits>

#include "addcodelist.h"
#include "comdlg.h"
#include "controls.h"
#include "cp1252.h"
#include "db.h"
#include "fileicons.h"
#include "filepaths.h"
#include "folderdialog.h"
#include "fontsearch.h"
#include "formats.h"
#include "listcontrol.h"
#include "officefonts.h"
#include "properties.h"
#include "runner.h"

namespace karvelo::batch {
namespace fs = std::filesystem;
using ui::make;
using ui::px;

namespace {

// The list view reports the Delete key under this number and every other key as 0. clearSelClick
// passes the same number to take the same road.
constexpr int kDeleteKey = 46;
// In the design's own units, like the coordinates handed to make below; px turns them into pixels.
constexpr int kClientWidth = 9120, kClientHeight = 5610;

// For text held as single bytes in code page 1252. File paths are UTF-8 already and must not come
// through here, or their accented letters would be converted twice.
QString qs(const std::string& bytes) { return QString::fromStdString(cp1252::toUtf8(bytes)); }

// The design's boxes hold their captions in the narrow 8-point face of the desktop it was drawn on; a wider
// face here takes half-points off a caption until it fits (down to 6.5), so no caption is cut.
void fitCaption(QAbstractButton* b) {
  // A command button's own size hint has a style minimum wider than many short captions: measure the text.
  const bool command = qobject_cast<QPushButton*>(b) != nullptr;
  // The '&' only marks the shortcut letter and is not drawn, so it is left out of the measured
  // text; 8 pixels are added for the button's edges. A radio button's size hint already counts its
  // round mark.
  auto needed = [&] {
    return command ? QFontMetrics(b->font()).horizontalAdvance(QString(b->text()).remove('&')) + 8
                   : b->sizeHint().width();
  };
  // The font is set on the button inside the loop because needed() measures the button's current
  // font. From 8 points the steps are 7.5, 7 and 6.5, where the loop stops even if the caption is
  // still too wide.
  QFont f = b->font();
  while (needed() > b->width() && f.pointSizeF() > 6.5) {
    f.setPointSizeF(f.pointSizeF() - 0.5);
    b->setFont(f);
  }
}

// An extension that the product writes as an output, as it spells it: only such a file is replaced on the
// user's word, as the old program replaced only the files of its own output formats. Those are the registry's
// output extensions and the old program's own list, whose "xls" the database road still writes for a workbook
// named without an extension.
bool isOutputExtension(std::string_view extension) {
  // The comparison is exact, so an extension matches here only in lower case and without its dot.
  for (std::string_view e : {"doc", "rtf", "mdb", "xls", "txt", "aci", "dbf"})
    if (e == extension) return true;
  for (const formats::Format* f : formats::all())
    for (std::string_view e : formats::extensions(f->outputExtensions))
      if (e == extension) return true;
  return false;
}

}  // namespace

void CodeCombo::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  showPopup();
}

// ---- the list view ----------------------------------------------------------------------------------------

FileListView::FileListView(QWidget* parent) : QStackedWidget(parent) {
  // The three columns are file name, folder and file type, in the order AddListItem appends them.
  // The path and the image index hang on the first column's item as extra data.
  model_ = new QStandardItemModel(0, 3, this);
  selection_ = new QItemSelectionModel(model_, this);
  report_ = new QTreeView(this);
  report_->setObjectName("lvwIconsReport");
  report_->setRootIsDecorated(false);
  report_->setItemsExpandable(false);
  report_->setUniformRowHeights(true);
  icons_ = new QListView(this);
  icons_->setObjectName("lvwIconsIcons");
  icons_->setResizeMode(QListView::Adjust);
  for (QAbstractItemView* v : std::initializer_list<QAbstractItemView*>{report_, icons_}) {
    // The model has to be set first: setModel gives the view a new selection model of its own,
    // which the next line replaces with the shared one.
    v->setModel(model_);
    v->setSelectionModel(selection_);
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Key presses arrive at the view itself but mouse events at its viewport, so the filter has to
    // sit on both.
    v->installEventFilter(this);
    v->viewport()->installEventFilter(this);
  }
  addWidget(icons_);
  addWidget(report_);
  // Comes after both addWidget calls, since only a page already in the stack can be made the
  // current one.
  setView(Report);
}

void FileListView::setView(View view) {
  view_ = view;
  if (view == Report) {
    setCurrentWidget(report_);
    return;
  }
  // One QListView serves three views, so each call sets every property that differs between them.
  // The list runs downwards and wraps into columns; the two icon views run across and wrap into
  // rows.
  icons_->setViewMode(view == List ? QListView::ListMode : QListView::IconMode);
  icons_->setFlow(view == List ? QListView::TopToBottom : QListView::LeftToRight);
  icons_->setWrapping(true);
  icons_->setIconSize(view == LargeIcon ? QSize(32, 32) : QSize(16, 16));
  // An empty size switches the grid off. Without it the 96 by 64 cells of the large icons would
  // stay in force after a change to small icons or the list.
  icons_->setGridSize(view == LargeIcon ? QSize(96, 64) : QSize());
  setCurrentWidget(icons_);
}

// Like the readers below, this takes the row as given: item() returns null for a row outside 0 to
// count() - 1, and that null would be dereferenced.
std::string FileListView::key(int row) const { return model_->item(row, 0)->data(kKeyRole).toString().toStdString(); }
std::string FileListView::text(int row) const { return model_->item(row, 0)->text().toStdString(); }
QString FileListView::subItem(int row, int column) const { return model_->item(row, column)->text(); }
QIcon FileListView::icon(int row) const { return model_->item(row, 0)->icon(); }
bool FileListView::selected(int row) const { return selection_->isRowSelected(row, {}); }
void FileListView::select(int row, bool on) {
  // The Rows flag extends the change to all three columns. That matters because selected() asks
  // for a whole selected row.
  selection_->select(model_->index(row, 0),
                     (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}
// Compares full paths exactly, letter case included, by walking all rows.
bool FileListView::hasKey(const std::string& k) const {
  for (int r = 0; r < count(); ++r)
    if (key(r) == k) return true;
  return false;
}

bool FileListView::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (keyDown) {
        // Other keys are passed on as 0 rather than dropped, so that the handler still runs and
        // brings the buttons up to date.
        const int key = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete ? kDeleteKey : 0;
        keyDown(key);
      }
      break;
    case QEvent::MouseButtonPress:
      // Only presses on a viewport count; the view objects are filtered as well, and a press that
      // reached both would otherwise be raised twice.
      if (mouseDown && watched != report_ && watched != icons_) {
        auto* m = static_cast<QMouseEvent*>(event);
        mouseDown(m->button(), m->globalPosition().toPoint());
        // A right press is swallowed here, so the view never sees it and the selection stays as it
        // was under the popup menu. Other buttons go on to the view, which selects as usual.
        if (m->button() == Qt::RightButton) return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (mouseUp && watched != report_ && watched != icons_) mouseUp();
      break;
    default:
      break;
  }
  return QStackedWidget::eventFilter(watched, event);
}

// ---- the window ---------------------------------------------------------------------------------------------

frmBatchConverter::frmBatchConverter(WindowServices services, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      formats_(services_.installFolder, services_.registry, services_.officeFound) {
  // formats_ has been built from the member services_, not from the parameter, which is already
  // moved from. This depends on services_ being declared before formats_ in the class.
  setObjectName("frmBatchConverter");
  setWindowTitle("Karvelo 2.0 - Multiple File Conversion.");
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedWidth(px(kClientWidth));
  // The design's sizes hold captions in an 8-point face.
  QFont face = font();
  // Has to be set before any control is made: children inherit the window's font, and fitCaption
  // measures with it as soon as a button has its caption.
  face.setPointSize(8);
  setFont(face);

  // These three helpers take left, top, width and height in design units, relative to the parent
  // given as `in`. A caption is set before fitCaption runs, as there is nothing to measure until
  // then.
  auto button = [&](const char* name, const char* caption, QWidget* in, int l, int t, int w, int h) {
    auto* b = make<QPushButton>(in, "CommandButton", name, l, t, w, h);
    b->setText(caption);
    fitCaption(b);
    return b;
  };
  auto label = [&](const char* name, const char* caption, QWidget* in, int l, int t, int w, int h) {
    auto* b = make<QLabel>(in, "Label", name, l, t, w, h);
    b->setText(caption);
    return b;
  };
  auto option = [&](const char* name, const char* caption, QWidget* in, int l, int t, int w, int h) {
    auto* b = make<QRadioButton>(in, "OptionButton", name, l, t, w, h);
    b->setText(caption);
    fitCaption(b);
    return b;
  };
  cmdAddFile = button("cmdAddFile", "Add F&iles", this, 90, 90, 1005, 375);
  cmdClearSel = button("cmdClearSel", "&Clear Selected Files", this, 1110, 90, 1605, 375);
  cmdClearAll = button("cmdClearAll", "C&lear All Files", this, 2730, 90, 1485, 375);
  cmdConvert = button("cmdConvert", "C&onvert", this, 4230, 90, 1125, 375);
  cmdExit = button("cmdExit", "E&xit", this, 5370, 90, 1125, 375);

  Frame1 = make<QFrame>(this, "Frame", "Frame1", 0, 480, 9135, 4785);
  Frame1->setFrameShape(QFrame::Box);
  fraFontCode = make<QFrame>(Frame1, "Frame", "fraFontCode", 0, 0, 9105, 1515);
  fraFontCode->setFrameShape(QFrame::Box);
  optWeb = option("optWeb", "Web based", fraFontCode, 1080, 180, 1125, 315);
  optProduct = option("optProduct", "Product based", fraFontCode, 3240, 210, 2655, 255);
  lblInputFontCode = label("lblInputFontCode", "Input ", fraFontCode, 120, 540, 915, 315);
  lblInputFontCode->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  cmbInputFontCode = make<CodeCombo>(fraFontCode, "ComboBox", "cmbInputFontCode", 1110, 510, 6375, 345);
  cmdInputSearchFont = button("cmdInputSearchFont", "Search Font", fraFontCode, 7560, 510, 1215, 375);
  lblOutputFontCode = label("lblOutputFontCode", "Output ", fraFontCode, 150, 960, 915, 315);
  lblOutputFontCode->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  cmbOutputFontCode = make<CodeCombo>(fraFontCode, "ComboBox", "cmbOutputFontCode", 1110, 930, 6375, 345);
  cmdOutputSearchFont = button("cmdOutputSearchFont", "Search Font", fraFontCode, 7560, 930, 1215, 375);
  for (QComboBox* c : {static_cast<QComboBox*>(cmbInputFontCode), static_cast<QComboBox*>(cmbOutputFontCode)})
    c->setFont(QFont("Arial", 9));

  lblOPFolder = label("lblOPFolder", "Save File to", Frame1, 165, 1680, 1035, 255);
  optSameFolder = option("optSameFolder", "Same Folder", Frame1, 1185, 1680, 1275, 315);
  optDiffrentFolder = option("optDiffrentFolder", "Different Folder", Frame1, 2475, 1680, 1395, 315);
  txtDestFolder = make<QLineEdit>(Frame1, "TextBox", "txtDestFolder", 3885, 1680, 4755, 315);
  cmdBrowFolder = button("cmdBrowFolder", "...", Frame1, 8700, 1680, 345, 315);
  // Each pair of options is one choice.
  for (auto pair : {std::pair{optWeb, optProduct}, std::pair{optSameFolder, optDiffrentFolder}}) {
    // The group makes the two options exclude each other whatever other radio buttons share their
    // parent.
    auto* group = new QButtonGroup(this);
    group->addButton(pair.first);
    group->addButton(pair.second);
  }
  lblOutputFileFormat = label("lblOutputFileFormat", "Output File Format", Frame1, 165, 2070, 1635, 285);
  cmbOutputFormat = make<QComboBox>(Frame1, "ComboBox", "cmbOutputFormat", 1800, 2040, 7215, 315);
  lvwIcons = make<FileListView>(Frame1, "ListView", "lvwIcons", 75, 2370, 8955, 2310);
  ProgressBar1 = make<QProgressBar>(this, "ProgressBar", "ProgressBar1", 0, 5310, 9105, 315);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);

  mnuBatchlane = new QMenu(this);
  mnuBatchlane->setObjectName("mnuBatchlane");
  mnuMainView = mnuBatchlane->addMenu("View");
  mnuMainView->setObjectName("mnuMainView");
  // The position of each caption is the value of the matching FileListView::View, as viewClick
  // casts the index straight to it: "List" is 2, "Details" is 3. Reordering one means reordering
  // the other.
  const char* views[] = {"Large Icon", "Icon", "List", "Details"};
  for (int i = 0; i < 4; ++i) {
    QAction* a = mnuMainView->addAction(views[i]);
    a->setObjectName(QString("mnuView%1").arg(i));
    connect(a, &QAction::triggered, this, [this, i] { viewClick(i); });
    mnuView.push_back(a);
  }

  connect(cmdAddFile, &QPushButton::clicked, this, [this] { addFileClick(); });
  connect(cmdClearSel, &QPushButton::clicked, this, [this] { clearSelClick(); });
  connect(cmdClearAll, &QPushButton::clicked, this, [this] { clearAllClick(); });
  connect(cmdConvert, &QPushButton::clicked, this, [this] { convertClick(); });
  connect(cmdExit, &QPushButton::clicked, this, [this] { exitClick(); });
  connect(optWeb, &QRadioButton::clicked, this, [this] { webClick(); });
  connect(optProduct, &QRadioButton::clicked, this, [this] { productClick(); });
  connect(optSameFolder, &QRadioButton::clicked, this, [this] { folderOptionClick(); });
  connect(optDiffrentFolder, &QRadioButton::clicked, this, [this] { folderOptionClick(); });
  connect(cmdBrowFolder, &QPushButton::clicked, this, [this] { browFolderClick(); });
  connect(cmdInputSearchFont, &QPushButton::clicked, this, [this] { inputSearchFontClick(); });
  connect(cmdOutputSearchFont, &QPushButton::clicked, this, [this] { outputSearchFontClick(); });
  // The signal also comes when the list of formats is cleared or gets its first entry, so Convert
  // follows those changes without a call of its own.
  connect(cmbOutputFormat, &QComboBox::currentIndexChanged, this, [this] { ValidateForConvertButton(); });
  lvwIcons->keyDown = [this](int key) { listKeyDown(key); };
  lvwIcons->mouseDown = [this](Qt::MouseButton b, QPoint at) { listMouseDown(b, at); };
  // A click may have changed the selection, on which the Clear Selected button depends.
  lvwIcons->mouseUp = [this] { ValidateForConvertButton(); };

  // Start. dBASE text passes byte for byte, in the font it was typed in, never through an OEM code page.
  services_.registry.WriteValue(kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Jet\\4.0\\Engines\\Xbase", "DataCodePage",
                                "ANSI");
  bFirstFile = true;
  // setChecked does not emit clicked, so the handlers are called by hand, here and for the folder
  // option below; otherwise the code lists would start empty and the folder field would start
  // enabled.
  optWeb->setChecked(true);
  webClick();
  optSameFolder->setChecked(true);
  folderOptionClick();
  resetHeight();
  fileList_ = services_.state.fileList();
  // The view starts empty, so rows left from an earlier session must go, or addFiles would take
  // their files for already listed. A database failure here is not caught: it leaves the
  // constructor and reaches the handler in main.
  db::Database::open(fileList_).execute("DELETE FROM filelog");
  lvwIcons->model()->setHorizontalHeaderLabels({"File Name", "In Folder", "File Type"});
  lvwIcons->setView(FileListView::Report);
  lvwIcons->report()->setColumnWidth(0, 170);
  lvwIcons->report()->setColumnWidth(1, 260);
  ValidateForConvertButton();
  // Without a primary screen the pointer is null and the window system chooses the place.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

frmBatchConverter::~frmBatchConverter() = default;

// Messages are UTF-8 text: they name files by their paths.
void frmBatchConverter::message(const std::string& text) {
  ui::formRunner().plainMessage(kTitle, QString::fromStdString(text), ui::BoxIcon::None);
}

bool frmBatchConverter::question(const std::string& text) {
  return ui::formRunner().plainQuestion(kTitle, QString::fromStdString(text));
}

void frmBatchConverter::resetHeight() { setFixedHeight(px(kClientHeight)); }

// ---- code lists and font search ---------------------------------------------------------------------------

void frmBatchConverter::fillCodeLists(const char* inputType) {
  // The input type changes only the input list; the output list is always filled with "01". Both
  // choices return to the first entry, so switching between Web and Product also drops the output
  // code chosen before. A list that stays empty has no current text, which keeps Convert disabled.
  catalogs::AddCodeList codes;
  ui::ComboBoxControl input(cmbInputFontCode), output(cmbOutputFontCode);
  codes.AddComboList(input, inputType);
  codes.AddComboList(output, "01");
  if (cmbInputFontCode->count() > 0) cmbInputFontCode->setCurrentIndex(0);
  if (cmbOutputFontCode->count() > 0) cmbOutputFontCode->setCurrentIndex(0);
}

void frmBatchConverter::webClick() { fillCodeLists("WB"); }
void frmBatchConverter::productClick() { fillCodeLists("NW"); }

// Code-list texts are the font database's 8-bit text.
// The entry of that text becomes the chosen one; false when the list has none (run-time error 383).
bool frmBatchConverter::setComboText(QComboBox* combo, const std::string& text) {
  // The two flags together ask for the whole text in the same letter case; a code name that merely
  // begins alike is not taken.
  const int at = combo->findText(qs(text), Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (at < 0) return false;
  combo->setCurrentIndex(at);
  return true;
}

// The font search, shown modally and unloaded; the chosen code's display name, "" when it was cancelled.
std::string frmBatchConverter::searchFont() {
  frmSearchFont form(services_.globals, this);
  form.Show();
  return services_.globals.SelectedFontCode;
}

void frmBatchConverter::inputSearchFontClick() {
  try {
    const std::string found = searchFont();
    if (found.empty()) return;
    if (setComboText(cmbInputFontCode, found)) return;
    // A code of the other list: switch the lists and try once more, quietly.
    if (optWeb->isChecked()) {
      // As setChecked does not run the click handler, the lists have to be refilled explicitly
      // before the second lookup.
      optProduct->setChecked(true);
      productClick();
    } else {
      optWeb->setChecked(true);
      webClick();
    }
    // The result is not looked at: if this list lacks the code too, the window stays on the
    // switched option with the first entry chosen.
    setComboText(cmbInputFontCode, found);
  } catch (const std::exception&) {
    message("Font code not found.");
  }
}

void frmBatchConverter::outputSearchFontClick() {
  try {
    const std::string found = searchFont();
    if (found.empty()) return;
    // The output list has the same content under both options, so there is no other list to try.
    if (!setComboText(cmbOutputFontCode, found)) message("Font code not found.");
  } catch (const std::exception&) {
    message("Font code not found.");
  }
}

// ---- destination ------------------------------------------------------------------------------------------

void frmBatchConverter::folderOptionClick() {
  const bool different = optDiffrentFolder->isChecked();
  QPalette p = txtDestFolder->palette();
  // The colour comes from the application's palette because the field's own Base may already be
  // the grey set by an earlier call. The field's text is kept while it is disabled.
  p.setColor(QPalette::Base, QApplication::palette().color(different ? QPalette::Base : QPalette::Window));
  txtDestFolder->setPalette(p);
  txtDestFolder->setEnabled(different);
  cmdBrowFolder->setEnabled(different);
  ValidateForConvertButton();
}

void frmBatchConverter::browFolderClick() {
  try {
    txtDestFolder->setText(QString::fromStdString(BrowseFolder(services_.globals, services_.installFolder.string())));
  } catch (const std::exception& e) {
    message(std::string("The folder dialog could not be opened: ") + e.what());
  }
  ValidateForConvertButton();
}

// ---- adding files -----------------------------------------------------------------------------------------

void frmBatchConverter::addFileClick() {
  // Clicks can arrive during a run, since progress reports let events through; the list must not
  // grow under the run.
  if (running_) return;
  clsComdlg dialog;
  dialog.setAllowMultiSelect(true);
  try {
    // While the list is empty the dialog offers every input format. After that it offers only the
    // entry the first file was added under.
    dialog.setFilter(bFirstFile ? formats_.BuildFormatFilter() : strInputFilter);
  } catch (const std::exception& e) {
    message(std::string("The list of file formats cannot be read: ") + e.what());
    return;
  }
  if (!dialog.ShowOpen()) return;
  addFiles(dialog.FileNames(), dialog.Filter().value_or(""));
}

// Files already added stay in the list if a later one fails: the catch is outside the loop, so an
// error ends the whole batch with one message.
void frmBatchConverter::addFiles(const std::vector<std::string>& files, const std::string& chosenEntry) {
  if (files.empty() || running_) return;
  try {
    db::Database list = db::Database::open(fileList_);
    // The path is bound as a parameter, so an apostrophe in a file name cannot break the
    // statement.
    auto listed = [&](const std::string& path) {
      return !list.openQuery("SELECT FileName FROM filelog WHERE FileName = ?", {db::Value(path)}).Eof();
    };
    // Only a single chosen file gets this message; in a larger selection duplicates are skipped
    // without a word.
    if (files.size() == 1 && listed(files[0])) {
      message("File Already present.");
      return;
    }
    std::vector<std::string> refused;
    for (const std::string& path : files) {
      // A file of a selection of several that is listed already stays listed once.
      if (listed(path) || lvwIcons->hasKey(path)) continue;
      // The dialog takes a typed name whatever its filter shows; a list holds files of its one format only, as
      // every file goes through the converter of that format.
      if (!FitsFilterEntry(bFirstFile ? chosenEntry : strInputFilter, path)) {
        refused.push_back(path);
        continue;
      }
      if (bFirstFile) {
        // Reached only by a file that fits the chosen entry. If all files are refused, bFirstFile
        // stays true and the next selection may still pick another format.
        bFirstFile = false;
        cmbOutputFormat->clear();
        strInputFilter = chosenEntry;
        formats_.FillOutputFormats(strInputFilter, *cmbOutputFormat);
        resetHeight();
      }
      // The table row is written before the view gets its item, so a failed insert leaves no file
      // on show that the duplicate test does not know.
      list.execute("INSERT INTO filelog (FileName) VALUES (?)", {db::Value(path)});
      AddListItem(path, false);
    }
    if (!refused.empty()) {
      const std::string entry = bFirstFile ? chosenEntry : strInputFilter;
      // An entry reads "name|patterns": "Rich Text|*.rtf" gives "These files are not Rich Text
      // (*.rtf) and are not added:". With no bar, find returns npos, npos + 1 wraps to 0, and the
      // whole entry stands in both places.
      const size_t bar = entry.find('|');
      std::string text = "These files are not " + entry.substr(0, bar) + " (" + entry.substr(bar + 1) +
                         ") and are not added:";
      for (const std::string& path : refused) text += "\n" + path;
      message(text);
    }
  } catch (const std::exception& e) {
    message(std::string("The file list cannot be kept: ") + e.what());
  }
  ValidateForConvertButton();
}

int frmBatchConverter::iconIndex(const std::string& key) {
  auto it = imageIndex_.find(key);
  if (it != imageIndex_.end()) return it->second;
  return -1;
}

void frmBatchConverter::AddListItem(const std::string& path, bool) {
  const std::string key = IconKey(path);
  int index = iconIndex(key);
  if (index < 0) {
    // The desktop is asked once per key; files of one key share the images and the type name.
    KeyImages images;
    images.large = GetFileIcon(path, 2);
    // Pending events are handled here, in the middle of addFiles, and each new key costs about 50
    // ms of sleep in all. Ten files of one key pay that once.
    QApplication::processEvents();
    QThread::msleep(25);
    images.typeName = GetFileTypeName(path);
    images.small = GetFileIcon(path, 1);
    QApplication::processEvents();
    QThread::msleep(25);
    // The index is the position the next push_back fills. Items keep this number, so images_ must
    // never be reordered or shortened while the window lives.
    index = int(images_.size());
    images_.push_back(std::move(images));
    imageIndex_[key] = index;
  }
  // Taken only after the push_back above, which may move the vector's elements and would leave an
  // earlier reference dangling.
  const KeyImages& images = images_[size_t(index)];
  auto* name = new QStandardItem(QString::fromStdString(FileNameFromPath(path)));
  name->setData(QString::fromStdString(path), FileListView::kKeyRole);
  name->setIcon(lvwIcons->view() == FileListView::LargeIcon ? images.large : images.small);
  // Kept in the role after kKeyRole; viewClick reads it to find both icon sizes again.
  name->setData(index, Qt::UserRole + 2);
  auto* folder = new QStandardItem(QString::fromStdString(FolderFromPath(path, false)));
  auto* type = new QStandardItem(images.typeName);
  lvwIcons->model()->appendRow({name, folder, type});
}

// ---- removing files ---------------------------------------------------------------------------------------

void frmBatchConverter::listKeyDown(int key) {
  // The list stays as the batch run read it until the run ends.
  if (running_) return;
  if (key == kDeleteKey) {
    bool asked = false;
    // Runs from the last row up, so a removal does not shift the rows still to visit: with rows 1
    // and 3 selected, taking out 3 leaves 1 where it was.
    for (int row = lvwIcons->count() - 1; row >= 0; --row) {
      if (!lvwIcons->selected(row)) continue;
      // The question comes at the first selected row found, once for the whole selection, and not
      // at all when nothing is selected. A "no" returns before anything has been removed.
      if (!asked) {
        asked = true;
        if (!question("Do you want to delete selected file(s) from list?")) return;
      }
      const std::string path = lvwIcons->key(row);
      try {
        db::Database::open(fileList_).execute("DELETE FROM filelog WHERE FileName = ?", {db::Value(path)});
      } catch (const std::exception&) {
      }
      lvwIcons->model()->removeRow(row);
    }
  }
  if (lvwIcons->count() == 0) listEmptied();
  // A removal changes what Convert may do.
  ValidateForConvertButton();
}

void frmBatchConverter::listEmptied() {
  // With the flag set and the filter gone, the next file added may be of any format and fills the
  // output formats anew.
  bFirstFile = true;
  resetHeight();
  cmbOutputFormat->clear();
  strInputFilter.clear();
}

void frmBatchConverter::clearSelClick() { listKeyDown(kDeleteKey); }

void frmBatchConverter::clearAllClick() {
  // The running test stands first, so no question appears during a run.
  if (running_ || !question("Do you want to remove all files from the list?")) return;
  try {
    db::Database::open(fileList_).execute("DELETE FROM filelog");
  } catch (const std::exception& e) {
    message(std::string("The file list cannot be kept: ") + e.what());
  }
  // removeRows keeps the column headings, which the model's clear() would take away as well.
  lvwIcons->model()->removeRows(0, lvwIcons->count());
  listEmptied();
  ValidateForConvertButton();
}

// ---- buttons, views, progress -----------------------------------------------------------------------------

void frmBatchConverter::ValidateForConvertButton() {
  // Convert needs an output format, a folder if Different Folder is chosen, at least one file and
  // both font codes. For example, three files with all codes set but an empty folder field under
  // Different Folder leave it disabled.
  bool convert = true;
  if (cmbOutputFormat->currentText().isEmpty())
    convert = false;
  else if (optDiffrentFolder->isChecked() && txtDestFolder->text().isEmpty())
    convert = false;
  else if (lvwIcons->count() == 0)
    convert = false;
  else if (cmbInputFontCode->currentText().isEmpty() || cmbOutputFontCode->currentText().isEmpty())
    convert = false;
  cmdConvert->setEnabled(convert);
  const bool any = lvwIcons->count() > 0;
  cmdClearAll->setEnabled(any);
  bool selected = false;
  for (int r = 0; r < lvwIcons->count() && !selected; ++r) selected = lvwIcons->selected(r);
  cmdClearSel->setEnabled(any && selected);
}

void frmBatchConverter::listMouseDown(Qt::MouseButton button, QPoint global) {
  if (button == Qt::RightButton && lvwIcons->count() > 0) mnuBatchlane->popup(global);
}

void frmBatchConverter::viewClick(int index) {
  const auto view = static_cast<FileListView::View>(index);
  for (int r = 0; r < lvwIcons->count(); ++r) {
    // An item holds a single icon, so a change of view has to put the right size into every row;
    // the images come from the cache and the desktop is not asked again.
    const KeyImages& images = images_[size_t(lvwIcons->model()->item(r, 0)->data(Qt::UserRole + 2).toInt())];
    lvwIcons->model()->item(r, 0)->setIcon(view == FileListView::LargeIcon ? images.large : images.small);
  }
  lvwIcons->setView(view);
}

void frmBatchConverter::objFormat_NotifyCurValue(int64_t CurrentVal) {
  // Keeps the window painting and answering while the conversion works. User clicks are handled
  // here too, which is why the list handlers and closeEvent test running_.
  QApplication::processEvents();
  const int64_t max = objFormat ? objFormat->Max() : 0;
  // The bar counts in at most 31 bits; a larger total is scaled down to it.
  const int64_t scale = max > INT32_MAX ? max / INT32_MAX + 1 : 1;
  // With a total of 5,000,000,000 the scale is 2 + 1 = 3 and the bar's maximum 1,666,666,666; a
  // current value of 2,500,000,000 shows as 833,333,333. Without a converter the total is 0, which
  // Qt shows as a busy bar.
  ProgressBar1->setMaximum(int(max / scale));
  // Capped at the total, because QProgressBar ignores a value outside its range and the bar would
  // stop short of its end.
  ProgressBar1->setValue(int((CurrentVal >= max ? max : CurrentVal) / scale));
}

// ---- overwriting an output --------------------------------------------------------------------------------

bool frmBatchConverter::CanCreateFile(std::string path) {
  // With an error code given, exists does not throw; a path that cannot be examined counts as
  // absent, and no question is asked.
  std::error_code ec;
  if (!fs::exists(path, ec)) return true;
  if (!question("File " + path + " already present. Do you want to overwrite it?")) return false;
  // Tested after the user's yes: a file with any other extension is kept all the same, and the
  // caller gets false just as for a no.
  const std::string extension = paths::extension(path);
  if (!isOutputExtension(extension)) return false;
  // A document open in LibreOffice is never closed for the user: it is theirs to save and close.
  if (office::openInLibreOffice(path)) {
    message("Output File Is Open.");
    return false;
  }
  // The earlier output stays until the new one replaces it whole: the converter writes under a temporary name
  // in the same folder and renames it over the old file, so a run that fails leaves the old one as it was.
  return true;
}

// ---- closing ----------------------------------------------------------------------------------------------

void frmBatchConverter::exitClick() { close(); }

void frmBatchConverter::closeEvent(QCloseEvent* event) {
  // The title bar's close button comes through here as well as Exit, so disabling Exit blocks
  // both. Closing during a run would take the window away from under the code still working with
  // it.
  if (!cmdExit->isEnabled() || running_) {
    event->ignore();
    return;
  }
  if (!question("Do You Want To Exit From Software?")) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace karvelo::batch

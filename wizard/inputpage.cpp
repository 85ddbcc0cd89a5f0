// The input page frmSelect: its options and code lists, its layout, its activation, and its actions: Browse,
// Table, the preview and View, Search, Next, Back, Settings, Help and Exit.
#include "inputpage.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

#include <cmath>
#include <regex>

#include "addcodelist.h"
#include "cp1252.h"
#include "help.h"
#include "pathhand.h"
#include "runner.h"
#include "sheetconv.h"
#include "skin.h"
#include "sourceview.h"

namespace karvelo::wizard {
namespace fs = std::filesystem;

namespace {

constexpr char kInput[] = "Software\\Karvelo\\Input";
constexpr char kOutput[] = "Software\\Karvelo\\Output";
// The longest file name the label shows as it is.
constexpr size_t kShownLength = 45;

// A whole number from a stored text as Basic's CInt reads it: the text must be a number (blanks around it
// allowed), or the read fails with run-time error 13; a number outside the 32-bit range fails with 6.
int32_t wholeNumber(const std::string& text) {
  static const std::regex number(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?|&[hH][0-9a-fA-F]+|&[oO][0-7]+)\s*$)");
  if (!std::regex_match(text, number)) throw RunTimeError(13, "Type mismatch");
  const double v = val(text);
  if (!std::isfinite(v) || v < -2147483648.5 || v >= 2147483647.5) throw RunTimeError(6, "Overflow");
  return cint(v);
}

QString shown(const std::string& bytes) { return QString::fromStdString(cp1252::toUtf8(bytes)); }

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Basic's Format(n, "00").
std::string twoDigits(int32_t n) {
  const std::string digits = std::to_string(n < 0 ? -int64_t(n) : int64_t(n));
  return (n < 0 ? "-" : "") + (digits.size() < 2 ? "0" + digits : digits);
}

}  // namespace

HelpCall inputPageHelp(const std::string& helpScript, bool directionSelected, const std::string& fileName) {
  int32_t base;
  if (helpScript == "DV") base = 2100;
  else if (helpScript == "EN") base = 2000;
  else return {ui::HH_DISPLAY_TOPIC, 0};
  const std::string name = trimmed(fileName);
  if (directionSelected || name.empty()) return {ui::HH_HELP_CONTEXT, base + 7};
  const std::string last = name.size() >= 4 ? name.substr(name.size() - 4) : name;
  const bool document = last == ".txt" || last == ".rtf" || last == ".doc" || last == ".p65";
  return {ui::HH_HELP_CONTEXT, base + (document ? 1 : 4)};
}

std::string shownInputName(const std::string& path) {
  if (path.size() <= kShownLength) return path;
  // There are no short names of a path here: a long one is shortened for the eye only, and one that names
  // nothing on disk cannot be shown at all.
  if (pathhand::GetShortPath(path).empty()) return {};
  return ui::ShortenFileName(path, int16_t(kShownLength));
}

// ---- The page ----------------------------------------------------------------------------------------------

frmSelect::frmSelect(PageFrame& f) : WizardPage(f, "frmSelect") {
  imgMain = ui::formBackground(this, 9600, 8100);
  lblFile = ui::captionLabel(this, "lblFile", 600, 240, 8400, 500, "Input File");
  Label2 = ui::captionLabel(this, "Label2", 600, 780, 8400, 30);
  Label2->setFrameShape(QFrame::HLine);
  lblInfo = ui::captionLabel(this, "lblInfo", 600, 900, 8400, 700);
  lblInfo->setWordWrap(true);
  lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // The file row.
  lblFileNmIp = ui::captionLabel(this, "lblFileNmIp", 600, 1920, 1400, 300, "File Name");
  txtFileNmIp = ui::captionLabel(this, "txtFileNmIp", 2050, 1890, 5300, 360);
  swfBrow = ui::imageButton(this, "swfBrow", 7500, 1770);
  cmdBrowIp = ui::captionLabel(this, "cmdBrowIp", 7500, 2270, 900, 300, "Browse");
  swfView = ui::imageButton(this, "swfView", 8520, 1770);
  cmdViewIp = ui::captionLabel(this, "cmdViewIp", 8520, 2270, 900, 300, "View");

  // The table row.
  lblTblNmIp = ui::captionLabel(this, "lblTblNmIp", 600, 3020, 1400, 300, "Table Name");
  txtTblNmIp = ui::captionLabel(this, "txtTblNmIp", 2050, 2990, 2000, 360);
  swfTblNmIp = ui::imageButton(this, "swfTblNmIp", 4150, 2870);
  cmdTblNmIp = ui::captionLabel(this, "cmdTblNmIp", 4150, 3370, 700, 300, "Table");

  // The code row, with the kinds of list and the directions beside the code list.
  lblCodeIp = ui::captionLabel(this, "lblCodeIp", 600, 4120, 1400, 300, "Font Code ");
  cmbCodeIp = ui::make<QComboBox>(this, "ComboBox", "cmbCodeIp", 2050, 4090, 1850, 330);
  swfSearchI = ui::imageButton(this, "swfSearchI", 4150, 3970);
  cmdSearchIp = ui::captionLabel(this, "cmdSearchIp", 4150, 4470, 700, 300, "Search");
  shpFontCode = ui::make<QFrame>(this, "Shape", "shpFontCode", 4820, 4065, 4760, 640);
  shpFontCode->setFrameShape(QFrame::Box);
  const struct {
    QRadioButton** option;
    QLabel** label;
    const char *optionName, *labelName, *design;
    int left;
  } options[] = {{&optNonWeb, &lblNonWeb, "optNonWeb", "lblNonWeb", "&Product based  ", 4850},
                 {&optWeb, &lblWeb, "optWeb", "lblWeb", "&Web based", 6025},
                 {&OptEngToMarathi, &lblEngToMarathi, "OptEngToMarathi", "lblEngToMarathi", "&Eng to Marathi", 7200},
                 {&OptMarathiToEng, &lblMarathiToEnglish, "OptMarathiToEng", "lblMarathiToEnglish", "&Marathi to Eng",
                  8375}};
  for (const auto& o : options) {
    *o.option = ui::make<QRadioButton>(this, "OptionButton", o.optionName, o.left, 4070, 240, 300);
    *o.label = ui::captionLabel(this, o.labelName, o.left + 240, 4070, 930, 600, o.design);
    (*o.label)->setWordWrap(true);
    (*o.label)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QRadioButton* option = *o.option;
    // The letter after "&" in a caption is its option's access key.
    (*o.label)->setBuddy(option);
    connect(option, &QRadioButton::clicked, this, [this, option] { userSelects(option); });
    onClick(*o.label, [this, option] { userSelects(option); });
  }

  // The page's commands.
  swfBack = ui::imageButton(this, "swfBack", 600, 6960);
  swfNext = ui::imageButton(this, "swfNext", 1560, 6960);
  swfSetting = ui::imageButton(this, "swfSetting", 5640, 6960);
  swfHelp = ui::imageButton(this, "swfHelp", 6840, 6960);
  swfExit = ui::imageButton(this, "swfExit", 8040, 6960);
  cmdCancel = ui::captionLabel(this, "cmdCancel", 340, 7470, 1000, 300, "Back");
  cmdOk = ui::captionLabel(this, "cmdOk", 1300, 7470, 1000, 300, "Next");
  cmdSettings = ui::captionLabel(this, "cmdSettings", 5380, 7470, 1000, 300, "&Settings");
  cmdHelp = ui::captionLabel(this, "cmdHelp", 6580, 7470, 1000, 300, "Help");
  cmdExit = ui::captionLabel(this, "cmdExit", 7780, 7470, 1000, 300, "&Exit");
  for (QLabel* l : {cmdCancel, cmdOk, cmdSettings, cmdHelp, cmdExit}) l->setAlignment(Qt::AlignCenter);
  Label1 = ui::captionLabel(this, "Label1", 7800, 6600, 1200, 300);

  // The preview's own command button is not shown: View runs it, and its Enabled guards the preview.
  cmdSourceView = ui::make<QPushButton>(this, "CommandButton", "cmdSourceView", 8520, 2600, 900, 300);
  ui::setDesignCaption(cmdSourceView, "View");
  cmdSourceView->hide();
  // Out of sight, it takes the focus at every activation, so that a key typed on the page opens Browse.
  CmdAltSpace = ui::make<QPushButton>(this, "CommandButton", "CmdAltSpace", -3000, -3000, 300, 300);
  ui::setDesignCaption(CmdAltSpace, "Command1");
  CmdAltSpace->installEventFilter(this);
  cmbCodeIp->installEventFilter(this);

  ScriptButton1 = new ui::ScriptButton(this);
  ScriptButton1->hide();

  // Browse, Settings and the option actions trap nothing: a failure there is the run time's report.
  auto browse = [this] { runUntrapped(frame, [this] { cmdBrowIp_Click(); }); };
  auto busyBrowse = [browse] {
    PointerScope busy(Qt::BusyCursor);
    browse();
  };
  auto settings = [this] { runUntrapped(frame, [this] { cmdSettings_Click(); }); };
  onClick(cmdBrowIp, browse);
  onClick(txtFileNmIp, browse);
  onClick(cmdTblNmIp, [this] { cmdTblNmIp_Click(); });
  onClick(txtTblNmIp, [this] { cmdTblNmIp_Click(); });
  onClick(cmdViewIp, [this] { cmdViewIp_Click(); });
  onClick(cmdSearchIp, [this] { cmdSearchIp_Click(); });
  onClick(cmdOk, [this] { cmdOk_Click(); });
  onClick(cmdCancel, [this] { cmdCancel_Click(); });
  onClick(cmdSettings, settings);
  onClick(cmdHelp, [this] { cmdHelp_Click(); });
  onClick(cmdExit, [this] { cmdExit_Click(); });
  connect(cmdSourceView, &QPushButton::clicked, this, [this] { cmdSourceView_Click(); });
  connect(cmbCodeIp, &QComboBox::activated, this, [this] { cmbCodeIp_Click(); });

  swfBrow->Click = busyBrowse;
  swfBack->Click = [this] {
    PointerScope busy(Qt::BusyCursor);
    cmdCancel_Click();
  };
  swfHelp->Click = [this] {
    PointerScope busy(Qt::BusyCursor);
    cmdHelp_Click();
  };
  swfNext->Click = [this] {
    PointerScope busy(Qt::BusyCursor);
    cmdOk_Click();
  };
  swfView->Click = [this] {
    PointerScope busy(Qt::BusyCursor);
    cmdViewIp_Click();
  };
  swfExit->Click = [this] { cmdExit_Click(); };
  swfTblNmIp->Click = [this] { cmdTblNmIp_Click(); };
  swfSearchI->Click = [this] {
    if (!OptEngToMarathi->isChecked()) cmdSearchIp_Click();
  };
  swfSetting->Click = [this, settings] {
    settings();
    if (!frame.ended) captionDirections();
  };
}

frmSelect::~frmSelect() = default;

pathhand::PathHandler& frmSelect::objPathHandler() {
  if (!pathHandler_) pathHandler_ = std::make_unique<pathhand::PathHandler>();
  return *pathHandler_;
}

clsSheetConv& frmSelect::sheets() {
  if (!sheets_) sheets_ = std::make_unique<clsSheetConv>();
  return *sheets_;
}

// ---- Loading and activation --------------------------------------------------------------------------------

void frmSelect::Form_Load() {
  AddMoviesToswfButts(this);
  const std::string ref = g().objRegistry.ReadValue(kHkeyLocalMachine, kInput, "RefCodeFile");
  if (QRadioButton* option = optionOf(ref)) selectOption(option);
  if (ref == "EtoM") {
    fillCodes(nullptr, true);
    g().objRegistry.WriteValue(kHkeyLocalMachine, kInput, "PrevRefCodeFile", "EtoM");
  } else if (ref == "MtoE") {
    g().objRegistry.WriteValue(kHkeyLocalMachine, kInput, "PrevRefCodeFile", "MtoE");
  }
  selectOption(optNonWeb);
  setListIndex(wholeNumber(g().objRegistry.ReadValue(kHkeyLocalMachine, kInput, "Code")));
  design_ = {cmdSearchIp->x(), cmdSearchIp->y(), cmbCodeIp->width(), cmbCodeIp->y(), swfSearchI->y(), lblCodeIp->y()};
  DisplayTblTxtBox();
  ShowTblRow(false);
  selectOption(optNonWeb);
  SetToolTip(this);
}

void frmSelect::captionDirections() {
  const bool hindi = g().product("LanguageOption") == "Hindi";
  ui::setDesignCaption(lblEngToMarathi, hindi ? "&Eng to Hindi" : "&Eng to Marathi");
  ui::setDesignCaption(lblMarathiToEnglish, hindi ? "&Hindi to Eng" : "&Marathi to Eng");
}

void frmSelect::Form_Activate() {
  for (QLabel* l : {lblEngToMarathi, lblMarathiToEnglish}) l->setStyleSheet("color: black;");
  ui::setDesignCaption(Label1, "2.0 QX");
  captionDirections();
  if (QRadioButton* option = optionOf(g().objRegistry.ReadValue(kHkeyLocalMachine, kInput, "RefCodeFile")))
    selectOption(option);
  selectOption(optNonWeb);
  cmdSearchIp->setEnabled(true);
  enableView(objPathHandler().FileExist(fileNameIp_, 0));
  g().setProduct("CurrentForm", "2");
  imgMain->setPixmap(ui::loadPicture(fs::path("images") / "backbr.gif"));
  const bool back = val(g().product("QuickStart")) == 0;
  swfBack->setEnabled(back);
  cmdCancel->setEnabled(back);
  DisplayTblTxtBox();
  try {
    RecaptionPage(g(), this, g().strScript);
    CmdAltSpace->setFocus(Qt::OtherFocusReason);
    if (OptEngToMarathi->isChecked()) enableSearch(false);
    selectOption(optNonWeb);
  } catch (const std::exception& e) {
    g().objErrorReporter->ReportError("fmsel_fm.ac", trapNumber(e));
  }
}

bool frmSelect::Form_Unload() {
  g().strScript = g().product("ScriptName");
  g().strExitAnswer = g().objMsgBox.MsgBoxDv("msg014", g().strScript, ui::mbYesNo);
  return g().strExitAnswer == "Ok";
}

// ---- Options and the code list -----------------------------------------------------------------------------

QRadioButton* frmSelect::optionOf(const std::string& ref) const {
  if (ref == "NW") return optNonWeb;
  if (ref == "WB") return optWeb;
  if (ref == "EtoM") return OptEngToMarathi;
  if (ref == "MtoE") return OptMarathiToEng;
  return nullptr;
}

std::string frmSelect::selectedRefCode() const {
  for (const char* ref : {"NW", "WB", "EtoM", "MtoE"})
    if (optionOf(ref)->isChecked()) return ref;
  return {};
}

void frmSelect::selectOption(QRadioButton* option) {
  if (option == selected_ && option->isChecked()) return;
  {
    const QSignalBlocker a(optNonWeb), b(optWeb), c(OptEngToMarathi), d(OptMarathiToEng);
    option->setChecked(true);
  }
  selected_ = option;
  optionAction(option);
}

void frmSelect::userSelects(QRadioButton* option) {
  runUntrapped(frame, [this, option] { selectOption(option); });
}

void frmSelect::fillCodes(const char* listType, bool english) {
  catalogs::AddCodeList codes;
  {
    const QSignalBlocker quiet(cmbCodeIp);
    ui::ComboBoxControl list(cmbCodeIp);
    if (english) codes.AddComboListEng(list, "ETH");
    else codes.AddComboList(list, listType);
    // As the list was just filled, no entry is chosen yet.
    cmbCodeIp->setCurrentIndex(-1);
  }
}

void frmSelect::optionAction(QRadioButton* option) {
  std::string ref;
  {
    PointerScope busy(Qt::WaitCursor);
    if (option == optNonWeb || option == optWeb) {
      ref = option == optNonWeb ? "NW" : "WB";
      fillCodes(ref.c_str(), false);
    } else if (option == OptEngToMarathi) {
      ref = "EtoM";
      fillCodes(nullptr, true);
    } else {
      ref = "MtoE";
      fillCodes("01", false);
    }
    g().objRegistry.WriteValue(kHkeyLocalMachine, kInput, "RefCodeFile", ref);
    setListIndex(0);
  }
  if (option == optNonWeb || option == optWeb) {
    if (!ui::caption(txtFileNmIp).empty()) swfView->setEnabled(true);
    enableSearch(true);
  } else {
    // English input has no font to search for.
    enableSearch(option != OptEngToMarathi);
  }
}

void frmSelect::setListIndex(int index) {
  if (index < -1 || index >= cmbCodeIp->count()) throw RunTimeError(380, "Invalid property value");
  {
    const QSignalBlocker quiet(cmbCodeIp);
    cmbCodeIp->setCurrentIndex(index);
  }
  cmbCodeIp_Click();
}

std::string frmSelect::codeText() const {
  if (cmbCodeIp->currentIndex() < 0) return {};
  return cp1252::fromUtf8(cmbCodeIp->currentText().toStdString());
}

void frmSelect::setCodeText(const std::string& text) {
  const int at = cmbCodeIp->findText(shown(text), Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (at < 0) throw RunTimeError(383, "'Text' property is read-only");
  setListIndex(at);
}

void frmSelect::cmbCodeIp_Click() {
  try {
    if (cmbCodeIp->currentIndex() != -1) {
      catalogs::AddCodeList codes;
      g().objCFormat.FormatConv->FileIp().setCode(wholeNumber(codes.GetCodeItem(codeText())));
    }
    DisplayTblTxtBox();
  } catch (const std::exception& e) {
    g().objErrorReporter->ReportError("fsel_cip.cl", trapNumber(e));
  }
}

// ---- Layout and the shown names ----------------------------------------------------------------------------

void frmSelect::enableNextPair(bool on) {
  swfNext->setEnabled(on);
  cmdOk->setEnabled(on);
}

void frmSelect::enableView(bool on) {
  cmdViewIp->setEnabled(on);
  cmdSourceView->setEnabled(on);
  swfView->setEnabled(on);
}

void frmSelect::enableSearch(bool on) {
  swfSearchI->setEnabled(on);
  cmdSearchIp->setEnabled(on);
}

void frmSelect::DisplayTblTxtBox() {
  enableNextPair(!ui::caption(txtFileNmIp).empty() && !ui::caption(txtTblNmIp).empty() &&
                 !cmbCodeIp->currentText().isEmpty());
}

void frmSelect::ShowTblRow(bool show) {
  for (QWidget* w : std::initializer_list<QWidget*>{lblTblNmIp, txtTblNmIp, swfTblNmIp, cmdTblNmIp}) w->setVisible(show);
  if (show) {
    cmbCodeIp->setGeometry(cmbCodeIp->x(), design_.codeTop, design_.codeWidth, cmbCodeIp->height());
    lblCodeIp->move(lblCodeIp->x(), design_.codeLabelTop);
    swfSearchI->move(design_.searchLeft, design_.swfSearchTop);
    cmdSearchIp->move(design_.searchLeft, design_.searchTop);
  } else {
    // The code row moves up into the table row's place.
    lblCodeIp->move(lblCodeIp->x(), lblTblNmIp->y());
    cmbCodeIp->setGeometry(cmbCodeIp->x(), txtTblNmIp->y(), txtTblNmIp->width(), cmbCodeIp->height());
    swfSearchI->move(swfTblNmIp->x(), swfTblNmIp->y());
    cmdSearchIp->move(swfTblNmIp->x(), cmdTblNmIp->y());
  }
  // 25 and 20 twips above the code list.
  shpFontCode->move(shpFontCode->x(), cmbCodeIp->y() - ui::px(25));
  for (QWidget* w : std::initializer_list<QWidget*>{optWeb, optNonWeb, OptEngToMarathi, OptMarathiToEng, lblWeb, lblNonWeb,
                                                    lblEngToMarathi, lblMarathiToEnglish})
    w->move(w->x(), cmbCodeIp->y() - ui::px(20));
}

void frmSelect::setFileShown(const std::string& path) {
  const std::string shownName = shownInputName(path);
  // A path that cannot be shown is no choice at all.
  fileNameIp_ = shownName.empty() ? std::string() : path;
  ui::setCaption(txtFileNmIp, shownName);
  // The tip shows the whole path that the label may show shortened.
  txtFileNmIp->setToolTip(shown(fileNameIp_));
}

void frmSelect::setTableShown(const std::string& table) {
  if (ui::caption(txtTblNmIp) == table) return;
  ui::setCaption(txtTblNmIp, table);
  if (table.empty()) enableNextPair(false);
  else enableNextPair(cmbCodeIp->currentIndex() != -1);
}

bool frmSelect::eventFilter(QObject* watched, QEvent* event) {
  if (watched == CmdAltSpace && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!key->text().isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
      swfBrow->Click();
      return true;
    }
  }
  // The code list drops down when it gets the focus.
  if (watched == cmbCodeIp && event->type() == QEvent::FocusIn &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && cmbCodeIp->isVisible())
    cmbCodeIp->showPopup();
  return WizardPage::eventFilter(watched, event);
}

// ---- Browse and Table --------------------------------------------------------------------------------------

void frmSelect::cmdBrowIp_Click() {
  PointerScope arrow(Qt::ArrowCursor);
  pathhand::PathHandler& h = objPathHandler();
  h.GetFileTableName(g().objRegistry.ReadValue(kHkeyLocalMachine, kInput, "RefFormatFile"));
  setTableShown(h.TableName());
  setFileShown(h.FileName());
  ShowTblRow(h.DisplayTable());
  CFileInfo& ip = g().objCFormat.FormatConv->FileIp();
  ip.setConnectStr(h.ConnectString());
  // A delimited text table goes on with the delimiter that the chooser split from its format.
  ip.setDilimiter(h.Delimiter());
  ip.setFileName(h.FileName());
  ip.setTableName(h.TableName());
  // No file chosen is no database either (the descriptor would take the current folder for one).
  if (h.FileName().empty()) ip.setFileDatabase("");
  enableView(h.FileExist(fileNameIp_, 0));
  clsRegistry& r = g().objRegistry;
  r.WriteValue(kHkeyLocalMachine, kInput, "FormatSelected", h.FormatSelected());
  r.WriteValue(kHkeyLocalMachine, kInput, "FileName", h.FileName());
  r.WriteValue(kHkeyLocalMachine, kInput, "TableName", h.TableName());
  r.WriteValue(kHkeyLocalMachine, kInput, "FileDatabase", ip.FileDatabase());
  r.WriteValue(kHkeyLocalMachine, kInput, "ConnectString", ip.ConnectStr());
  DisplayTblTxtBox();
}

void frmSelect::cmdTblNmIp_Click() {
  try {
    CFormatConv& conv = *g().objCFormat.FormatConv;
    CFileInfo& ip = conv.FileIp();
    if (ip.ConnectStr() == "Excel 8.0; HDR=NO; IMEX=1;") ip.setConnectStr("Excel 8.0;");
    const std::string table = conv.GetTableName(ip.FileName(), ip.ConnectStr(), true);
    if (table.empty()) return;
    ip.setTableName(table);
    objPathHandler().setTableName(table);
    // The field choice opens with the first table chosen; a table chosen again keeps it.
    if (trimmed(ui::caption(txtTblNmIp)).empty()) {
      bool allFields = true;
      conv.SelFields(ip.FileName(), ip.TableName(), ip.ConnectStr(), &allFields);
    }
    setTableShown(ip.TableName());
  } catch (const std::exception& e) {
    g().objErrorReporter->ReportError("fmsel_tblno.cl", trapNumber(e));
  }
}

// ---- Preview, View and Search ------------------------------------------------------------------------------

// A code of the other kind of list: the other list is shown and the text set once more; a second failure is let
// pass.
void frmSelect::retryOtherList(const std::string& text) {
  try {
    selectOption(optWeb->isChecked() ? optNonWeb : optWeb);
    setCodeText(text);
  } catch (const std::exception&) {
  }
}

void frmSelect::cmdSourceView_Click() {
  if (!cmdSourceView->isEnabled()) return;
  std::string code;
  try {
    sourceview::MyDataSrc source;
    pathhand::PathHandler& h = objPathHandler();
    auto in = source.InputInfo();
    in->FileDatabase = h.FileDatabase();
    in->FileName = h.FileName();
    in->TableName = h.TableName();
    in->ConnectString = h.ConnectString();
    in->FontCode = std::to_string(g().objCFormat.FormatConv->FileIp().Code());
    source.setSetDefaultOutput(true);
    source.FontCodeListIndex = cmbCodeIp->currentIndex();
    source.FontCode = codeText();
    source.Convert();
    source.ViewFile();
    source.DeleteTempFiles();
    repaint();
    if (QRadioButton* option = optionOf(g().objRegistry.ReadValue(kHkeyLocalMachine, kInput, "RefCodeFile")))
      selectOption(option);
    code = source.FontCode;
    if (!code.empty()) setCodeText(code);
  } catch (const std::exception& e) {
    const int32_t n = trapNumber(e);
    if (n == 383) {
      retryOtherList(code);
      return;
    }
    ui::formRunner().plainMessage(kAppTitle,
                                  QString("frmSelect.cmdSourceView.click\r%1\r%2").arg(n).arg(QString::fromUtf8(e.what())),
                                  ui::BoxIcon::None);
  }
}

void frmSelect::cmdViewIp_Click() {
  g().setProduct("ConvMode", "Fast");
  PointerScope busy(Qt::BusyCursor);
  cmdSourceView_Click();
}

void frmSelect::cmdSearchIp_Click() {
  std::string found;
  try {
    PointerScope busy(Qt::WaitCursor);
    g().SearchFontCode = codeText();
    {
      frmSearchCode search(g(), this);
      ui::formRunner().runModal(search);
    }
    found = g().SearchFontCode;
    if (!found.empty()) {
      setCodeText(found);
      g().SearchFontCode.clear();
    }
  } catch (const std::exception& e) {
    const int32_t n = trapNumber(e);
    if (n == 383) {
      retryOtherList(found);
      g().SearchFontCode.clear();
      return;
    }
    ui::formRunner().plainMessage(kAppTitle, QString("%1\r%2").arg(n).arg(QString::fromUtf8(e.what())),
                                  ui::BoxIcon::None);
  }
}

// ---- Next --------------------------------------------------------------------------------------------------

void frmSelect::SelectIpFields() {
  CFormatConv& conv = *g().objCFormat.FormatConv;
  CFileInfo& ip = conv.FileIp();
  bool allFields = false;
  conv.SelFields(ip.FileDatabase(), ip.TableName(), ip.ConnectStr(), &allFields);
}

void frmSelect::fillOutputPage() {
  auto* list = pageControl<QComboBox>(frame, kOutputPage, "cmbCodeOp");
  if (list == nullptr) return;
  catalogs::AddCodeList codes;
  {
    const QSignalBlocker quiet(list);
    ui::ComboBoxControl control(list);
    if (codeText() != kEnglishFiles) {
      if (OptMarathiToEng->isChecked()) codes.AddComboList(control, "03");
      else codes.AddComboList(control, twoDigits(cmbCodeIp->currentData().toInt()));
    } else {
      codes.AddComboListEngOp(control);
    }
    list->setCurrentIndex(-1);
  }
  const int32_t n = wholeNumber(g().objRegistry.ReadValue(kHkeyLocalMachine, kOutput, "Code"));
  const int at = n >= 0 && n < list->count() ? n : 0;
  if (at >= list->count()) throw RunTimeError(380, "Invalid property value");
  list->setCurrentIndex(at);
}

void frmSelect::cmdOk_Click() {
  if (!cmdOk->isEnabled()) return;
  try {
    PointerScope arrow(Qt::ArrowCursor);
    if (trimmed(fileNameIp_).empty()) {
      g().objMsgBox.MsgBoxDv("msg042", "", ui::mbOkOnly);
      return;
    }
    const std::string table = g().objCFormat.FormatConv->FileIp().TableName();
    if (table == kWholeWorkbook) sheets().SelectSheet(g().objCFormat.FormatConv->FileIp().FileName());
    else if (table != kNotADatabase) SelectIpFields();
    DisplayTblTxtBox();

    if (wholeNumber(g().objRegistry.ReadValue(kHkeyLocalMachine, kOutput, "IpFormatChanged")) == 1 &&
        frame.has(kOutputPage)) {
      if (auto* name = pageControl<QLabel>(frame, kOutputPage, "txtFileNmOp")) ui::setCaption(name, "");
      if (auto* tableBox = pageControl<QLineEdit>(frame, kOutputPage, "txtTblNmOp")) tableBox->clear();
      if (auto* out = dynamic_cast<OutputPageCalls*>(&frame.load(kOutputPage))) {
        out->DisplayTblTxtBox(false);
        out->EnableOkButt();
      }
    }

    clsRegistry& r = g().objRegistry;
    r.WriteValue(kHkeyLocalMachine, kInput, "CodeSelected", codeText());
    r.WriteValue(kHkeyLocalMachine, kInput, "Code", std::to_string(cmbCodeIp->currentIndex()));
    r.WriteValue(kHkeyLocalMachine, kInput, "RefCodeFile", selectedRefCode());

    if (!frame.has(kOutputPage)) return;
    fillOutputPage();
    frame.show(kOutputPage);
    hide();
  } catch (const std::exception& e) {
    g().objErrorReporter->ReportError("fmsel_ok.cl", trapNumber(e));
  }
}

// ---- Back, Settings, Help and Exit -------------------------------------------------------------------------

void frmSelect::cmdCancel_Click() {
  PointerScope busy(Qt::WaitCursor);
  if (!cmdCancel->isEnabled()) return;
  try {
    frame.show(kScriptPage);
    hide();
  } catch (const std::exception& e) {
    g().objErrorReporter->ReportError("fmsel_cn.cl", trapNumber(e));
  }
}

void frmSelect::cmdSettings_Click() {
  PointerScope busy(Qt::WaitCursor);
  pathhand::PathHandler().ShowSettings();
  g().setProduct("CurrentForm", "2");
  g().strScript = g().product("ScriptName");
  RecaptionPage(g(), this, g().strScript);
}

void frmSelect::cmdHelp_Click() {
  try {
    PointerScope busy(Qt::WaitCursor);
    const std::string script = g().product("HelpScriptName");
    const HelpCall call =
        inputPageHelp(script, OptEngToMarathi->isChecked() || OptMarathiToEng->isChecked(), fileNameIp_);
    const fs::path file = fs::path(g().strAppPath) / "Help" / (script + "help.chm");
    if (!ui::HtmlHelp(file.string(), call.command, call.context))
      ui::formRunner().plainMessage(kAppTitle, "Help file not found", ui::BoxIcon::None);
  } catch (const std::exception& e) {
    g().objErrorReporter->ReportError("fmsel_hp.cl", trapNumber(e));
  }
}

void frmSelect::cmdExit_Click() {
  // The page may be gone once it is unloaded: what comes after works on the frame.
  PageFrame& f = frame;
  try {
    f.exitFrom(kInputPage);
  } catch (const std::exception& e) {
    f.globals.objErrorReporter->ReportError("fmsel_ex.cl", trapNumber(e));
  }
}

}  // namespace karvelo::wizard

// The output page frmSelectOp.
#include "outputpage.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QRadioButton>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "addcodelist.h"
#include "cp1252.h"
#include "db.h"
#include "fileviewer.h"
#include "help.h"
#include "runner.h"
#include "skin.h"

namespace karvelo::wizard {
namespace fs = std::filesystem;

namespace {

// Each ReadValue and WriteValue call below uses this key under kHkeyLocalMachine, so the values
// the page leaves for later and the ones it reads back stay in one place.
constexpr char kOutputKey[] = "Software\\Karvelo\\Output";
// Compared byte for byte with the text of the input code list. If the list spells this entry
// differently, outputCodeList falls through to its other rules.
constexpr char kEnglishInput[] = "Ascii (English) Files";
constexpr char kNotYetCreated[] = "File you selected is not yet created.Please try after complition of Karvelo";
// Both limits count characters, not bytes. A 60-character name without a short path becomes 25 + 4
// + 25 = 54 characters and loses the 10 in its middle.
constexpr int kShownMax = 45;
constexpr int kShownEnd = 25;

// Strips spaces only; tabs and line ends stay. A text of nothing but spaces gives "", which is
// what the tests for a missing name below rely on.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 are where char is signed. The conversion goes byte by byte.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

// A command and its image button are enabled together.
void enablePair(QLabel* command, ui::QuenButton* button, bool on) {
  command->setEnabled(on);
  button->setEnabled(on);
}

// A code list's text as the catalogs spell it (Windows-1252).
std::string listText(const QComboBox* list) { return cp1252::fromUtf8(list->currentText().toStdString()); }

// An option that pageControl can't supply counts as not chosen, so callers need no null test of
// their own.
bool isChecked(PageFrame& frame, const char* name) {
  auto* option = pageControl<QRadioButton>(frame, kInputPage, name);
  return option != nullptr && option->isChecked();
}

}  // namespace

// ---- Rules -------------------------------------------------------------------------------------------------

OutputCodeList outputCodeList(const std::string& inputCodeText, bool marathiToEng, int inputItemData) {
  // English input is tested first and so wins over the Marathi to English option.
  if (inputCodeText == kEnglishInput) return {true, {}};
  if (marathiToEng) return {false, "03"};
  // Item data 2 gives "02" and 12 gives "12". Sixteen bytes also hold the longest 32-bit number
  // with its sign and terminator.
  char type[16];
  std::snprintf(type, sizeof type, "%02d", inputItemData);
  return {false, type};
}

std::string OutputNameVerdict(const std::string& name, const std::string& listType) {
  const std::string trimmed = trim(name);
  // "Report.XLS " is trimmed to "Report.XLS" and gives "xls". A name of three characters or fewer
  // is taken whole, which keeps substr from starting before the text.
  const std::string ext = lower(trimmed.size() > 3 ? trimmed.substr(trimmed.size() - 3) : trimmed);
  struct Row {
    const char* type;
    std::vector<const char*> extensions;
  };
  static const Row rows[] = {{"01", {"xls", "mdb", "dbf"}},
                             {"02", {"rtf", "aci", "txt"}},
                             {"03", {"doc", "aci", "rtf"}},
                             {"04", {"p65"}}};
  for (const Row& r : rows) {
    if (listType != r.type) continue;
    for (const char* e : r.extensions)
      if (ext == e) return "Valid";
    // Reached when the list type is known but no extension matches. An empty name ends here too,
    // so Form_Activate tests for one before it asks for a verdict.
    return "NotValid";
  }
  return {};
}

std::string ShortenOutputName(const std::string& name) {
  // Counting and cutting are done on whole code points, so a cut can't split a character that
  // takes several bytes in UTF-8.
  const std::u32string chars = QString::fromStdString(name).toStdU32String();
  if (int(chars.size()) <= kShownMax) return name;
  const std::string shortForm = pathhand::GetShortPath(name);
  if (!shortForm.empty()) return shortForm;
  // The name has more than 45 characters here, so the start of the last 25 can't fall below zero.
  const std::u32string shown = chars.substr(0, kShownEnd) + U"...." + chars.substr(chars.size() - kShownEnd);
  return QString::fromStdU32String(shown).toStdString();
}

bool SameFile(const std::string& output, const std::string& input) {
  // Without this test two empty names would compare equal below and be taken for the same file.
  if (trim(output).empty() || trim(input).empty()) return false;
  // The cheap comparison comes first. It changes case byte by byte, so it settles plain spelling
  // differences without touching the disk.
  if (upper(output) == upper(input)) return true;
  std::error_code ec;
  // This recognises links and other spellings of files that exist. The error code form doesn't
  // throw: a file not yet made gives false, and the path comparison below decides.
  if (fs::equivalent(output, input, ec)) return true;
  // A name of a file not yet made: the same folder and name once links and dots are resolved.
  const fs::path a = fs::weakly_canonical(fs::absolute(output, ec), ec);
  // A path that can't be resolved counts as a different file. For an output not yet made,
  // "./out.txt" and "out.txt" differ in the tests above but resolve to the same path here.
  if (ec) return false;
  const fs::path b = fs::weakly_canonical(fs::absolute(input, ec), ec);
  return !ec && a == b;
}

std::optional<HelpCall> outputPageHelp(const std::string& helpScript, const InputPageState& in) {
  if (helpScript != "EN" && helpScript != "DV") return HelpCall{ui::HH_DISPLAY_TOPIC, 0};
  // Each rule adds its offset to this base, so offset 5 is context 2005 for "EN" and 2105 for
  // "DV".
  const int base = helpScript == "EN" ? 2000 : 2100;
  const bool direction = in.marathiToEng || in.engToMarathi;
  const bool kind = in.nonWeb || in.web;
  if (direction && !kind) return HelpCall{ui::HH_HELP_CONTEXT, base + 8};
  // After the rule above, this leaves the cases where neither group has a choice or both have one;
  // neither has a help context.
  if (!kind || direction) return std::nullopt;
  const std::string name = trim(in.inputName);
  if (name.empty()) return HelpCall{ui::HH_HELP_CONTEXT, base + 8};
  // The extension test is case-sensitive, on the last four characters of the shown name as it stands.
  const std::string tail = in.inputName.size() >= 4 ? in.inputName.substr(in.inputName.size() - 4) : std::string();
  for (const char* document : {".txt", ".rtf", ".doc", ".p65"})
    if (tail == document) return HelpCall{ui::HH_HELP_CONTEXT, base + 2};
  // Names with some other ending, or with fewer than four characters, come here. With "EN",
  // "list.rtf" gives 2002 and "list.mdb" gives 2005.
  return HelpCall{ui::HH_HELP_CONTEXT, base + 5};
}

// ---- The page ----------------------------------------------------------------------------------------------

frmSelectOp::frmSelectOp(PageFrame& f) : WizardPage(f, "frmSelectOp") {
  setWindowTitle("Karvelo 2.0-Output File Information");
  imgMain = ui::formBackground(this, 9600, 8100);
  lblFile = ui::captionLabel(this, "lblFile", 600, 240, 8400, 500, "Output File");
  Label2 = ui::captionLabel(this, "Label2", 600, 840, 8400, 360);
  lblFileNmOp = ui::captionLabel(this, "lblFileNmOp", 600, 1560, 1800, 300, "File Name");
  // The file name is a label, not an input field, so its text comes from code alone. A click on it
  // opens the chooser, as the cursor set below suggests.
  txtFileNmOp = ui::make<QLabel>(this, "Label", "txtFileNmOp", 2520, 1500, 5040, 390);
  lblTblNmOp = ui::captionLabel(this, "lblTblNmOp", 600, 2760, 1800, 300, "Table Name");
  txtTblNmOp = ui::make<QLineEdit>(this, "TextBox", "txtTblNmOp", 2520, 2700, 5040, 390);
  lblCodeOp = ui::captionLabel(this, "lblCodeOp", 600, 3960, 1800, 300, "Code Selected");
  cmbCodeOp = ui::make<QComboBox>(this, "ComboBox", "cmbCodeOp", 2520, 3900, 3960, 390);
  lblInfo = ui::captionLabel(this, "lblInfo", 600, 5160, 8400, 900,
                             "Selection of File Name and Font Code is mandatory to go to the 'Next' screen. Use "
                             "'Search' button if not sure about Font Code.");
  lblInfo->setWordWrap(true);
  lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1 = ui::captionLabel(this, "Label1", 7800, 6600, 1200, 300);
  txtFileNmOp->setStyleSheet("background: white; border: 1px solid #7f9db9; padding-left: 3px;");
  txtFileNmOp->setCursor(Qt::PointingHandCursor);
  // The table is chosen with Table: a name typed here would be shown but never used.
  txtTblNmOp->setReadOnly(true);

  swfBrow = ui::imageButton(this, "swfBrow", 7680, 1455);
  swfTblNmOp = ui::imageButton(this, "swfTblNmOp", 7680, 2655);
  swfSearchO = ui::imageButton(this, "swfSearchO", 6720, 3855);
  swfShow = ui::imageButton(this, "swfShow", 8640, 1455);
  cmdBrowOp = ui::captionLabel(this, "cmdBrowOp", 7500, 1965, 840, 300, "Browse");
  cmdTblNmOp = ui::captionLabel(this, "cmdTblNmOp", 7500, 3165, 840, 300, "Table");
  cmdSearchOp = ui::captionLabel(this, "cmdSearchOp", 6480, 4365, 960, 300, "Search");
  cmdViewOp = ui::captionLabel(this, "cmdViewOp", 8460, 1965, 840, 300, "View");

  swfBack = ui::imageButton(this, "swfBack", 600, 6960);
  swfNext = ui::imageButton(this, "swfNext", 1560, 6960);
  swfSetting = ui::imageButton(this, "swfSetting", 5640, 6960);
  swfHelp = ui::imageButton(this, "swfHelp", 6840, 6960);
  swfExit = ui::imageButton(this, "swfExit", 8040, 6960);
  cmdCancel = ui::captionLabel(this, "cmdCancel", 340, 7470, 1000, 300, "Back");
  cmdOk = ui::captionLabel(this, "cmdOk", 1300, 7470, 1000, 300, "Next");
  cmdSettings = ui::captionLabel(this, "cmdSettings", 5380, 7470, 1000, 300, "Settings");
  cmdHelp = ui::captionLabel(this, "cmdHelp", 6580, 7470, 1000, 300, "Help");
  cmdExit = ui::captionLabel(this, "cmdExit", 7780, 7470, 1000, 300, "Exit");
  for (QLabel* l : {cmdBrowOp, cmdTblNmOp, cmdSearchOp, cmdViewOp, cmdCancel, cmdOk, cmdSettings, cmdHelp, cmdExit})
    l->setAlignment(Qt::AlignCenter);

  ScriptButton1 = new ui::ScriptButton(this);
  ScriptButton1->hide();
  // Label2 is captioned from the page's table like the lbl controls.
  ScriptButton1->captionAlso({"Label2"});

  // Settings traps nothing: a failure there is the run time's report, and the program ends.
  auto settings = [this] { runUntrapped(frame, [this] { cmdSettings_Click(); }); };
  onClick(cmdBrowOp, [this] { cmdBrowOp_Click(); });
  onClick(txtFileNmOp, [this] { cmdBrowOp_Click(); });
  onClick(cmdTblNmOp, [this] { cmdTblNmOp_Click(); });
  onClick(cmdSearchOp, [this] { cmdSearchOp_Click(); });
  onClick(cmdViewOp, [this] { cmdViewOp_Click(); });
  onClick(cmdOk, [this] { cmdOk_Click(); });
  onClick(cmdCancel, [this] { cmdCancel_Click(); });
  onClick(cmdSettings, settings);
  onClick(cmdHelp, [this] { cmdHelp_Click(); });
  onClick(cmdExit, [this] { cmdExit_Click(); });
  swfBrow->Click = [this] { cmdBrowOp_Click(); };
  // The table chooser works on the chosen output file, so the image button does nothing while no
  // file is named.
  swfTblNmOp->Click = [this] {
    if (!trim(OutputFileName()).empty()) cmdTblNmOp_Click();
  };
  swfSearchO->Click = [this] { cmdSearchOp_Click(); };
  swfShow->Click = [this] { cmdViewOp_Click(); };
  // The image button first runs swfNext_Click, which stores the code's default font and then calls
  // cmdOk_Click. The cmdOk label calls cmdOk_Click directly.
  swfNext->Click = [this] { swfNext_Click(); };
  swfBack->Click = [this] {
    PointerScope busy(Qt::BusyCursor);
    cmdCancel_Click();
  };
  swfSetting->Click = settings;
  swfHelp->Click = [this] {
    PointerScope busy(Qt::BusyCursor);
    cmdHelp_Click();
  };
  swfExit->Click = [this] { cmdExit_Click(); };

  // The signal also fires when code changes the index, so FillCodeList and cmdSearchOp_Click pass
  // the new code to the converter without calling cmbCodeOp_Click themselves.
  connect(cmbCodeOp, &QComboBox::currentIndexChanged, this, [this] { cmbCodeOp_Click(); });
  // Although the field is read-only, setText from code emits textChanged when the text differs,
  // and that keeps Next and View in step with the table name.
  connect(txtTblNmOp, &QLineEdit::textChanged, this, [this] { txtTblNmOp_Change(); });
  // The two filters serve different ends: the list watches for focus, and the file name label
  // watches for a caption written from outside this class.
  cmbCodeOp->installEventFilter(this);
  txtFileNmOp->installEventFilter(this);
}

frmSelectOp::~frmSelectOp() = default;

bool frmSelectOp::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cmbCodeOp && event->type() == QEvent::FocusIn) {
    // The list drops down when the user moves to it; the page taking the focus on its own leaves it closed.
    const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
    if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::ShortcutFocusReason)
      cmbCodeOp->showPopup();
  } else if (watched == txtFileNmOp && event->type() == QEvent::DynamicPropertyChange &&
             static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "karveloCaption") {
    // A caption write shows up as a change of this dynamic property, which is how the page notices
    // that another page has renamed or cleared the output.
    txtFileNmOp_Change();
  }
  // Events are only observed here and then passed on, so both controls keep their normal handling.
  return WizardPage::eventFilter(watched, event);
}

pathhand::PathHandler& frmSelectOp::objPathHandler() {
  // Made on first use and kept as long as the page. Browse, View, Next and Settings make their own
  // handlers instead, so a choice in one of them doesn't carry over into this one.
  if (!pathHandler_) pathHandler_ = std::make_unique<pathhand::PathHandler>();
  return *pathHandler_;
}

// Passes on the place and the trap number; the exception's text isn't handed over. The tags tell
// the handlers apart in the report.
void frmSelectOp::report(const char* tag, const std::exception& e) {
  g().objErrorReporter->ReportError(tag, trapNumber(e));
}

// ---- The output name ---------------------------------------------------------------------------------------

std::string frmSelectOp::OutputFileName() {
  // A caption written by another page names the output anew (the input page clears it).
  const std::string now = ui::caption(txtFileNmOp);
  // shown_ is what this page last wrote. If the caption still equals it, the label may be showing
  // a shortened form and outputName_ holds the real name. If it differs, someone else wrote it and
  // it becomes the full name.
  if (now != shown_) {
    outputName_ = now;
    shown_ = now;
  }
  return outputName_;
}

void frmSelectOp::setOutputFileName(const std::string& name) {
  // The full name is stored before the label is refreshed. This needs shown_ to match the caption
  // at this point; otherwise OutputFileName would take the old caption over the new name.
  outputName_ = name;
  txtFileNmOp_Change();
}

void frmSelectOp::txtFileNmOp_Change() {
  const std::string full = OutputFileName();
  const std::string display = ShortenOutputName(full);
  if (display != ui::caption(txtFileNmOp)) {
    // shown_ must be set before setCaption, because the caption write can come back through
    // eventFilter into this method. With shown_ still old, OutputFileName would take the shortened
    // text for the full name.
    shown_ = display;
    ui::setCaption(txtFileNmOp, display);
  }
  // File names are UTF-8: shown as they are, whatever face the caption bytes would be drawn in.
  txtFileNmOp->setText(QString::fromStdString(display));
  // The tooltip carries the full name only when the label shows a shortened one; an empty text
  // removes it.
  txtFileNmOp->setToolTip(display == full ? QString() : QString::fromStdString(full));
  // Next needs a file and a table name even while DisplayTblTxtBox keeps the table row hidden.
  const bool both = !trim(full).empty() && !trim(txtTblNmOp->text().toStdString()).empty();
  enablePair(cmdOk, swfNext, both);
}

void frmSelectOp::txtTblNmOp_Change() {
  const bool both = !trim(txtTblNmOp->text().toStdString()).empty() && !trim(OutputFileName()).empty();
  enablePair(cmdOk, swfNext, both);
  // View follows the two names here without asking whether the file exists; cmdViewOp_Click makes
  // that test itself.
  enablePair(cmdViewOp, swfShow, both);
}

// ---- What the input page calls -----------------------------------------------------------------------------

std::string frmSelectOp::CheckForValidOutPut() {
  return OutputNameVerdict(OutputFileName(), g().objRegistry.ReadValue(kHkeyLocalMachine, kOutputKey, "PrevRefFormatFile"));
}

void frmSelectOp::EnableOkButt() {
  enablePair(cmdOk, swfNext, !OutputFileName().empty() && !txtTblNmOp->text().isEmpty());
}

void frmSelectOp::DisplayTblTxtBox(bool DisplayIt) {
  for (QWidget* w : std::initializer_list<QWidget*>{lblTblNmOp, txtTblNmOp, swfTblNmOp, cmdTblNmOp})
    w->setVisible(DisplayIt);
  // Showing the table row puts the code row back where GetValues found it, so GetValues must have
  // run before the first call with true; until then the saved values are all zero.
  if (DisplayIt) {
    lblCodeOp->move(lblCodeOp->x(), layout_.codeTop);
    cmbCodeOp->move(cmbCodeOp->x(), layout_.codeTop);
    swfSearchO->move(layout_.searchLeft, layout_.swfSearchTop);
    cmdSearchOp->move(layout_.searchLeft, layout_.searchTop);
    cmbCodeOp->resize(layout_.codeWidth, cmbCodeOp->height());
    lblInfo->hide();
  } else {
    // The code row takes the table row's place.
    lblCodeOp->move(lblCodeOp->x(), lblTblNmOp->y());
    // The table row is hidden but never moved, so its position is a fixed reference and repeated
    // calls give the same layout. In design units the code label goes from 3960 up to 2760.
    cmbCodeOp->move(cmbCodeOp->x(), txtTblNmOp->y());
    swfSearchO->move(swfTblNmOp->x(), swfTblNmOp->y());
    cmdSearchOp->move(swfTblNmOp->x(), cmdTblNmOp->y());
    lblInfo->show();
    // Without the table row the list takes the table field's width, 5040 instead of 3960 in design
    // units; the branch above restores the saved width.
    cmbCodeOp->resize(txtTblNmOp->width(), cmbCodeOp->height());
  }
}

void frmSelectOp::GetValues() {
  // Call this only while the code row stands in its own place. After DisplayTblTxtBox(false) it
  // would save the moved position, and showing the table row would then lay the two rows over each
  // other.
  layout_.searchLeft = cmdSearchOp->x();
  layout_.searchTop = cmdSearchOp->y();
  layout_.codeWidth = cmbCodeOp->width();
  layout_.codeTop = cmbCodeOp->y();
  layout_.swfSearchTop = swfSearchO->y();
}

// ---- Load, activation, unload ------------------------------------------------------------------------------

void frmSelectOp::FillCodeList() {
  auto* inputList = pageControl<QComboBox>(frame, kInputPage, "cmbCodeIp");
  // Without the input page's list there is nothing to derive the output list from, so the present
  // entries stay.
  if (inputList == nullptr) return;
  const OutputCodeList list = outputCodeList(listText(inputList), isChecked(frame, "OptMarathiToEng"),
                                             inputList->currentData().toInt());
  ui::ComboBoxControl combo(cmbCodeOp);
  catalogs::AddCodeList codes;
  if (list.englishInput) codes.AddComboListEngOp(combo);
  else codes.AddComboList(combo, list.type);
  // Selects the first entry. For an empty list Qt keeps the index at -1, which cmbCodeOp_Click
  // ignores.
  cmbCodeOp->setCurrentIndex(0);
}

void frmSelectOp::Form_Load() {
  AddMoviesToswfButts(this);
  // The list is filled as far as it can be: a failure here leaves it as it is.
  try {
    // This has a try block of its own so that a failing catalog doesn't keep the layout below from
    // being set up.
    FillCodeList();
  } catch (const std::exception&) {
  }
  try {
    viewState();
    // The design positions have to be saved before the next call moves the code row.
    GetValues();
    DisplayTblTxtBox(false);
    SetToolTip(this);
  } catch (const std::exception& e) {
    report("SelOp_Act", e);
  }
}

void frmSelectOp::viewState() {
  enablePair(cmdViewOp, swfShow, objPathHandler().FileExist(OutputFileName(), 0));
}

void frmSelectOp::Form_Activate() {
  try {
    ui::setDesignCaption(Label1, "2.0 QX");
    // The format list may have changed since the file was chosen. With type "01" last used, a kept
    // "letter.rtf" is "NotValid" and is dropped, while an unknown type gives "" and leaves the
    // name alone.
    if (!trim(OutputFileName()).empty() && CheckForValidOutPut() == "NotValid") setOutputFileName("");
    imgMain->setPixmap(ui::loadPicture(fs::path("images") / "backgr.gif"));
    viewState();
    g().setProduct("CurrentForm", "3");
    // The script is read again at each activation, before recaptioning, so the captions follow a
    // change made while another page was in front.
    g().strScript = g().product("ScriptName");
    RecaptionPage(g(), this, g().strScript);
    EnableOkButt();
    // For Marathi to English the list type is fixed at "03" unless the input is English, and
    // Search is switched off with that option.
    enablePair(cmdSearchOp, swfSearchO, !isChecked(frame, "OptMarathiToEng"));
  } catch (const std::exception& e) {
    report("SelOp_Act", e);
  }
}

bool frmSelectOp::Form_Unload() {
  g().strScript = g().product("ScriptName");
  g().strExitAnswer = g().objMsgBox.MsgBoxDv("msg014", g().strScript, ui::mbYesNo);
  // The comparison is exact: any answer but "Ok" gives false.
  return g().strExitAnswer == "Ok";
}

// ---- The code list -----------------------------------------------------------------------------------------

void frmSelectOp::cmbCodeOp_Click() {
  // Qt reports index -1 when the list is emptied, and there is no code to look up then.
  if (cmbCodeOp->currentIndex() < 0) return;
  try {
    // GetCodeItem gets the text in Windows-1252, the catalogs' encoding, and its answer is turned
    // into a number for the converter's output descriptor.
    const std::string code = catalogs::AddCodeList().GetCodeItem(listText(cmbCodeOp));
    g().objCFormat.FormatConv->FileOp().setCode(cint(val(code)));
  } catch (const std::exception& e) {
    report("fsel_cip.cl", e);
  }
}

void frmSelectOp::cmdSearchOp_Click() {
  try {
    {
      // The inner block destroys the search window before its result is used. The result comes
      // back through the shared SearchFontCode, not through the window.
      frmSearchCode search(g(), this);
      ui::formRunner().runModal(search);
    }
    // An empty result leaves the current code selected.
    if (g().SearchFontCode.empty()) return;
    const int at = cmbCodeOp->findText(QString::fromStdString(g().SearchFontCode));
    // A code found by the search may be absent from the list now loaded. The error is caught below
    // and reported, and the selection isn't touched.
    if (at < 0) throw RunTimeError(383, "'Text' property is read-only");
    cmbCodeOp->setCurrentIndex(at);
  } catch (const std::exception& e) {
    // The code list keeps the code it had.
    report("frmSelectOp.cmdSearchOp", e);
  }
}

// ---- Browse and table --------------------------------------------------------------------------------------

void frmSelectOp::cmdBrowOp_Click() {
  try {
    pathhand::PathHandler chooser;
    chooser.GetFileTableName("OP");
    g().strExitAnswer.clear();
    // No table name means nothing was chosen. Leaving here keeps the earlier output, its
    // descriptor and its stored values as they were.
    if (trim(chooser.TableName()).empty()) return;

    // The overwrite question is asked below, so clearing the flag lets cmdOk_Click go on without
    // asking it a second time.
    g().blnOutputUsed = false;
    const std::string overwrite = g().objRegistry.ReadValue(kHkeyLocalMachine, kOutputKey, "OverWriteFile");
    if (overwrite == "1" || overwrite == "2") {
      g().strExitAnswer = g().objMsgBox.MsgBoxDv("msg022", "", ui::mbYesNo);
      if (upper(g().strExitAnswer) != "OK") {
        // A refusal doesn't return: the emptied names run through the steps below, so the fields,
        // the descriptor and the stored values are all cleared together.
        chooser.setTableName("");
        chooser.setFileName("");
        if (overwrite == "1") chooser.setFormatSelected("");
        else chooser.setDisplayTable(false);
      }
    }
    // The table goes in first and is judged against the old file name. setOutputFileName then
    // settles Next again with both new names, and View is set further down.
    txtTblNmOp->setText(QString::fromStdString(chooser.TableName()));
    setOutputFileName(chooser.FileName());

    CFileInfo& op = g().objCFormat.FormatConv->FileOp();
    op.setConnectStr(chooser.ConnectString());
    op.setDilimiter(chooser.Delimiter());
    op.setFileName(chooser.FileName());
    op.setTableName(chooser.TableName());
    DisplayTblTxtBox(chooser.DisplayTable());
    enablePair(cmdViewOp, swfShow,
               !trim(txtTblNmOp->text().toStdString()).empty() && chooser.FileExist(OutputFileName(), 0));
    EnableOkButt();

    clsRegistry& r = g().objRegistry;
    r.WriteValue(kHkeyLocalMachine, kOutputKey, "FormatSelected", chooser.FormatSelected());
    r.WriteValue(kHkeyLocalMachine, kOutputKey, "FileName", chooser.FileName());
    r.WriteValue(kHkeyLocalMachine, kOutputKey, "TableName", chooser.TableName());
    // FileDatabase and ConnectStr are read back from the descriptor, so these writes must follow
    // the setters above.
    r.WriteValue(kHkeyLocalMachine, kOutputKey, "FileDatabase", op.FileDatabase());
    r.WriteValue(kHkeyLocalMachine, kOutputKey, "ConnectString", op.ConnectStr());
  } catch (const std::exception& e) {
    report("frmSelectOp.cmdBrowOp", e);
  }
}

void frmSelectOp::cmdTblNmOp_Click() {
  try {
    std::string chosen;
    {
      // The block ends the wait cursor before the overwrite question can appear.
      PointerScope busy(Qt::WaitCursor);
      CFileInfo& op = g().objCFormat.FormatConv->FileOp();
      chosen = g().objCFormat.FormatConv->GetTableName(op.FileName(), op.ConnectStr(), false);
    }
    // An empty answer keeps the table chosen earlier.
    if (trim(chosen).empty()) return;
    g().blnOutputUsed = false;
    const std::string overwrite = g().objRegistry.ReadValue(kHkeyLocalMachine, kOutputKey, "OverWriteFile");
    if (overwrite == "1" || overwrite == "2") {
      g().strExitAnswer = g().objMsgBox.MsgBoxDv(overwrite == "1" ? "msg022" : "msg081", "", ui::mbYesNo);
      // Only the table is given up here; the file name stays. The empty text then turns Next and
      // View off through txtTblNmOp_Change.
      if (upper(g().strExitAnswer) != "OK") chosen.clear();
    }
    g().objCFormat.FormatConv->FileOp().setTableName(chosen);
    txtTblNmOp->setText(QString::fromStdString(chosen));
  } catch (const std::exception& e) {
    report("fmsel_tblno.cl", e);
  }
}

// ---- View --------------------------------------------------------------------------------------------------

void frmSelectOp::cmdViewOp_Click() {
  try {
    // View works on the converter's descriptor, not on the label, so a shortened display name
    // never reaches the file test or the viewer.
    CFileInfo& op = g().objCFormat.FormatConv->FileOp();
    pathhand::PathHandler files;
    if (!files.FileExist(op.FileName(), 0)) {
      ui::formRunner().plainMessage(kAppTitle, kNotYetCreated, ui::BoxIcon::None);
      return;
    }
    fileviewer::Viewer().ViewFile(op.FileName(), op.FileDatabase(), op.ConnectStr(), std::to_string(op.Code()),
                                  op.TableName());
  } catch (const std::exception& e) {
    report("frmSelectOp.cmdViewOp", e);
  }
}

// ---- Next --------------------------------------------------------------------------------------------------

void frmSelectOp::swfNext_Click() {
  try {
    if (trim(OutputFileName()).empty() || trim(txtTblNmOp->text().toStdString()).empty()) return;
    // The output code's default font, through the main data source.
    const int32_t code = g().objCFormat.FormatConv->FileOp().Code();
    {
      // Opened read-only and closed at the end of this block, before the page moves on. If the
      // code has no row, the FontName stored earlier stays.
      db::Database main = db::Database::openDataSource("dsn_main", g().objRegistry, {}, {.readOnly = true});
      db::Recordset rs = main.openQuery("select DefaultFont from FontCode Where font_code_id = ?", {code});
      if (!rs.Eof()) {
        const db::Value& font = rs.Field(0);
        // A null font raises an error that the handler below reports, so the page doesn't advance.
        if (font.isNull()) throw RunTimeError(94, "Invalid use of Null");
        g().objRegistry.WriteValue(kHkeyLocalMachine, kOutputKey, "FontName", font.text());
      }
    }
    // The image button can get this far on the names alone, so the command's own state is tested
    // before going on.
    if (cmdOk->isEnabled()) {
      PointerScope busy(Qt::BusyCursor);
      cmdOk_Click();
    }
  } catch (const std::exception& e) {
    report("frmSelectOp.swfNext", e);
  }
}

std::vector<std::string> frmSelectOp::inputNames() {
  // The input as the input page shows it and as the converter holds it in full.
  return {pageCaption(pageControl<QLabel>(frame, kInputPage, "txtFileNmIp")),
          g().objCFormat.FormatConv->FileIp().FileName()};
}

void frmSelectOp::showProgressPage() {
  if (!frame.has(kProgressPage)) return;
  // The next page is shown before this one hides, so the wizard isn't left without a visible page
  // in between.
  frame.show(kProgressPage);
  hide();
}

void frmSelectOp::cmdOk_Click() {
  try {
    clsRegistry& r = g().objRegistry;
    r.WriteValue(kHkeyLocalMachine, kOutputKey, "CodeSelected", listText(cmbCodeOp));
    // "Code" receives the position in the list, not the font code: the third entry is stored as
    // "2". The font code itself goes to the descriptor in cmbCodeOp_Click.
    r.WriteValue(kHkeyLocalMachine, kOutputKey, "Code", std::to_string(cmbCodeOp->currentIndex()));

    // The same file is refused by its real path, not only by the names shown: a shortened name, a link or
    // another spelling of the input's path would otherwise pass and the run would write over its own input.
    const std::string output = OutputFileName();
    for (const std::string& input : inputNames()) {
      if (SameFile(output, input)) {
        g().objMsgBox.MsgBoxDv("msg020", "", ui::mbOkOnly);
        return;
      }
    }
    // With the flag clear, Browse or Table has already dealt with overwriting, or the output
    // hasn't been used yet, so no question is needed.
    if (!g().blnOutputUsed) {
      showProgressPage();
      return;
    }
    g().blnOutputUsed = false;
    const std::string overwrite = r.ReadValue(kHkeyLocalMachine, kOutputKey, "OverWriteFile");
    if (overwrite != "0" && overwrite != "1" && overwrite != "2") return;
    pathhand::PathHandler files;
    // The question concerns existing files only; a name not yet made goes straight to the progress
    // page.
    if (files.FileExist(g().objCFormat.FormatConv->FileOp().FileName(), 0)) {
      g().strExitAnswer = g().objMsgBox.MsgBoxDv("msg022", "", ui::mbYesNo);
      if (upper(g().strExitAnswer) != "OK") {
        if (overwrite == "1") {
          setOutputFileName("");
          DisplayTblTxtBox(false);
        } else {
          txtTblNmOp->clear();
          setOutputFileName("");
        }
        // Both branches have emptied the file name, so this switches Next off and the user has to
        // choose again.
        EnableOkButt();
        return;
      }
    }
    showProgressPage();
  } catch (const std::exception& e) {
    report("frmSelectOp.cmdOk", e);
  }
}

// ---- Back, settings, help, exit ----------------------------------------------------------------------------

void frmSelectOp::cmdCancel_Click() {
  // The image button calls this method directly, so the command's enabled state is checked here.
  if (!cmdCancel->isEnabled()) return;
  try {
    g().objRegistry.WriteValue(kHkeyLocalMachine, kOutputKey, "IpFormatChanged", "0");
  } catch (const std::exception& e) {
    report("frmSelectOp.cmdCancel", e);
    // If the value can't be stored, the user stays on this page.
    return;
  }
  try {
    if (!frame.has(kInputPage)) return;
    frame.show(kInputPage);
    hide();
  } catch (const std::exception& e) {
    report("fmsel_cn.cl", e);
  }
}

void frmSelectOp::cmdSettings_Click() {
  pathhand::PathHandler handler;
  handler.ShowSettings();
  g().setProduct("CurrentForm", "3");
  // The script is read again because it may have been changed in the settings, and the captions
  // must follow it.
  g().strScript = g().product("ScriptName");
  RecaptionPage(g(), this, g().strScript);
}

void frmSelectOp::cmdHelp_Click() {
  try {
    const std::string script = g().product("HelpScriptName");
    // For the help script "EN" this names Help/ENhelp.chm under the program's folder.
    const fs::path file = fs::path(g().strAppPath) / "Help" / (script + "help.chm");
    const std::optional<HelpCall> call = outputPageHelp(script, readInputPageState(frame));
    // A state without a help rule and a help file that fails to open end in the same message.
    if (!call || !ui::HtmlHelp(file.string(), call->command, call->context))
      ui::formRunner().plainMessage(kAppTitle, "Help file not found", ui::BoxIcon::None);
  } catch (const std::exception& e) {
    report("fmsel_hp.cl", e);
  }
}

void frmSelectOp::cmdExit_Click() {
  // The page may be gone once it is unloaded: what comes after works on the frame.
  PageFrame& f = frame;
  try {
    f.exitFrom(kOutputPage);
  } catch (const std::exception& e) {
    // Goes through the frame's globals instead of report(), which would need this page to be still
    // alive.
    f.globals.objErrorReporter->ReportError("fmsel_ex.cl", trapNumber(e));
  }
}

}  // namespace karvelo::wizard

// frmSettings: the settings dialog of the wizard, four pages over one another (general, input, output and
// the user's transliteration dictionary), loaded from the settings store and written back by Apply.
#include "settings.h"

#include <QEvent>
#include <QFontDatabase>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "controls.h"
#include "db.h"
#include "dialogs.h"
#include "failure.h"
#include "files.h"
#include "formats.h"
#include "legacytext.h"
#include "pathhand.h"
#include "registry.h"
#include "runner.h"
#include "skin.h"
#include "tooltip.h"

namespace karvelo::pathhand {
namespace fs = std::filesystem;
using namespace karvelo::ui;

namespace {

constexpr const char* kKarvelo = "Software\\Karvelo";
constexpr const char* kInput = "Software\\Karvelo\\Input";
constexpr const char* kOutput = "Software\\Karvelo\\Output";
// This key is separate from kOutput: it holds RefCodeFile and RefFormatFile, the two-digit list
// types that follow from the input choice, while kOutput holds the positions, folder and font
// chosen for output.
constexpr const char* kSettingsOutput = "Software\\Karvelo\\Settings\\Output";

std::string reg(const char* key, const char* name) { return clsRegistry().ReadValue(kHkeyLocalMachine, key, name); }
void put(const char* key, const char* name, const std::string& v) {
  clsRegistry().WriteValue(kHkeyLocalMachine, key, name, v);
}

// q and s convert as UTF-8, which suits names and paths. Word fields whose bytes belong to a
// legacy font go through text and setText instead.
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }
std::string trim(const std::string& t) {
  // Only spaces are stripped, not tabs, and a string of nothing but spaces gives "". For "  7 "
  // both searches stop at position 2, so the length is 2 - 2 + 1 = 1 and the result is "7".
  const auto b = t.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : t.substr(b, t.find_last_not_of(' ') - b + 1);
}

// A number read leniently: its leading digits (and sign); "" or text reads as 0.
int lenient(const std::string& v) {
  // std::stoi throws for text without digits and also for a number beyond int, so an overflowing
  // value reads as 0 too; "12ab" reads as 12.
  try {
    size_t used = 0;
    return std::stoi(trim(v), &used);
  } catch (...) {
    return 0;
  }
}
// A number read strictly: anything but a whole number fails the caller.
int strict(const std::string& v) {
  // std::stoi stops at the first character it cannot use and reports how far it got: "3x" gives
  // used = 1 against a size of 2, so it is refused. An empty string already throws inside
  // std::stoi, so a caller that accepts a missing value must put "0" in its place first.
  const std::string t = trim(v);
  size_t used = 0;
  const int n = std::stoi(t, &used);
  if (used != t.size()) throw std::invalid_argument("not a whole number: " + v);
  return n;
}
// List types are compared and looked up as strings, so 3 has to become "03" and not "3"; 12 stays
// "12". The buffer holds any int, sign included.
std::string twoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// A check box's stored value: 0 unchecked, 1 checked, 2 greyed.
Qt::CheckState checkState(int value) {
  // Any value other than 1 or 2 reads as unchecked, so a missing or unreadable setting passed
  // through lenient ends up unchecked. checkValue is the inverse, which lets a state survive being
  // applied and loaded again.
  return value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}
int checkValue(Qt::CheckState state) { return state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0; }

QLabel* commandLabel(QWidget* parent, const char* name, int left, int top, const QString& caption) {
  auto* l = make<QLabel>(parent, "CommandButton", name, left, top, 900, 300);
  setDesignCaption(l, caption);
  return l;
}

// A label that acts when clicked (the forms let a click on a label work its control).
void onClick(QLabel* l, std::function<void()> action) {
  // The filter reacts to the release of any mouse button and returns false, so the label still
  // gets the event for its own handling.
  struct Filter : QObject {
    std::function<void()> act;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseButtonRelease) act();
      return false;
    }
  };
  auto* f = new Filter;
  // The label owns the filter through Qt's parent relation, so the stored action lives as long as
  // the label and needs no other cleanup.
  f->setParent(l);
  f->act = std::move(action);
  l->installEventFilter(f);
}

// Latin-1 maps each byte to the character of the same number, so the bytes of a legacy font pass
// through unchanged where a UTF-8 reading could reject them.
QString toolkitText(const std::string& bytes) { return QString::fromLatin1(bytes.data(), int(bytes.size())); }

}  // namespace

void reportHandlerFailure(const std::exception& e) { KarveloReportFailure("Karvelo", e.what()); }

std::shared_ptr<ErrorReporter> pathHandErrorReporter() { return std::make_shared<LogErrorReporter>("PathHand"); }

SettingsNeighbours& settingsNeighbours() {
  // One instance serves the whole program and is built on first use. The form reads its factories
  // and hooks from here when it needs them, so they have to be set before the action that uses
  // them.
  static SettingsNeighbours n;
  return n;
}

// ---- The toolkit's format lists as the format catalog ------------------------------------------------------------

namespace {
class ToolkitFormats : public FormatCatalog {
 public:
  void AddComboList(QComboBox* box, const std::string& listType) override {
    box->clear();
    // The entry's itemData travels with the combo item and is read back through currentData. The
    // items keep the order of the list, which GetConnectString depends on when it looks an entry
    // up by position.
    for (const FormatLists::Entry& e : formatLists().list(listType)) box->addItem(q(e.name), e.itemData);
  }
  std::string GetConnectString(const std::string& listType, int index) override {
    const auto list = formatLists().list(listType);
    // The index counts from 1, so a caller with no selection passes -1 + 1 = 0 and gets "".
    // Testing for less than 1 first also keeps a negative index from turning into a huge size_t.
    if (index < 1 || size_t(index) > list.size()) return {};
    return list[size_t(index) - 1].connect;
  }
};
}  // namespace

std::unique_ptr<FormatCatalog> makeToolkitFormatCatalog() { return std::make_unique<ToolkitFormats>(); }

// ---- The form ------------------------------------------------------------------------------------------------------

frmSettings::frmSettings(QWidget* parent) : QDialog(parent) {
  setObjectName("frmSettings");
  setWindowTitle("Settings");
  setFixedSize(px(7800), px(6300));
  imgMain = formBackground(this, 7800, 6300);

  optMain = make<QRadioButton>(this, "OptionButton", "optMain", 240, 240, 1500, 300);
  optInput = make<QRadioButton>(this, "OptionButton", "optInput", 1800, 240, 1500, 300);
  optOutput = make<QRadioButton>(this, "OptionButton", "optOutput", 3360, 240, 1500, 300);
  OptChangeDict = make<QRadioButton>(this, "OptionButton", "OptChangeDict", 4920, 240, 1800, 300);
  setDesignCaption(optMain, "&Main");
  setDesignCaption(optInput, "&Input");
  setDesignCaption(optOutput, "&Output");
  setDesignCaption(OptChangeDict, "&Dictionary");

  // The four pages take the same rectangle, so showPage must hide three of them whenever it shows
  // one.
  fraMain = make<QGroupBox>(this, "Frame", "fraMain", 240, 660, 7320, 4400);
  fraInput = make<QGroupBox>(this, "Frame", "fraInput", 240, 660, 7320, 4400);
  fraOutput = make<QGroupBox>(this, "Frame", "fraOutput", 240, 660, 7320, 4400);
  FrmPvtDict = make<QGroupBox>(this, "Frame", "FrmPvtDict", 240, 660, 7320, 4400);

  // General page.
  Label1 = captionLabel(fraMain, "Label1", 240, 360, 2600, 300, "Menu Language");
  cmbScript = make<QComboBox>(fraMain, "ComboBox", "cmbScript", 3000, 330, 3000, 330);
  lblHelpLang = captionLabel(fraMain, "lblHelpLang", 240, 900, 2600, 300, "Help File Language");
  cmbHelpScript = make<QComboBox>(fraMain, "ComboBox", "cmbHelpScript", 3000, 870, 3000, 330);
  LblTranslang = captionLabel(fraMain, "LblTranslang", 240, 1440, 2600, 300, "Transliteration Language");
  CmbTranslang = make<QComboBox>(fraMain, "ComboBox", "CmbTranslang", 3000, 1410, 3000, 330);
  CmbTranslang->addItems({"Marathi", "Hindi"});
  // Being editable, the box can show a stored language that is not among its items. Only "Hindi"
  // and "Marathi" are ever written back, so other typed text is shown but not stored.
  CmbTranslang->setEditable(true);
  chkQuickStart = make<QCheckBox>(fraMain, "CheckBox", "chkQuickStart", 240, 2040, 300, 300);
  lblQuickView = captionLabel(fraMain, "lblQuickView", 600, 2040, 4000, 300, "Quick start Karvelo");
  lblQuickInfo =
      captionLabel(fraMain, "lblQuickInfo", 600, 2400, 6400, 300, "Quick start opens the wizard at its input page.");
  chkShowFontSelection = make<QCheckBox>(fraMain, "CheckBox", "chkShowFontSelection", 240, 2940, 300, 300);
  lblShowFontSelection = captionLabel(fraMain, "lblShowFontSelection", 600, 2940, 4000, 300, "Show Font Selection Box");
  // The third state is needed to show a stored 2 as greyed; without it the value could not be
  // carried through the dialog and written back unchanged.
  chkQuickStart->setTristate(true);
  chkShowFontSelection->setTristate(true);
  onClick(lblQuickView, guarded([this] { labelToggle(chkQuickStart); }));
  onClick(lblShowFontSelection, guarded([this] { labelToggle(chkShowFontSelection); }));

  // Input page.
  lblFormatIp = captionLabel(fraInput, "lblFormatIp", 240, 360, 1800, 300, "File Format");
  cmbFormatIp = make<QComboBox>(fraInput, "ComboBox", "cmbFormatIp", 2100, 330, 4800, 330);
  // These four buttons are children of fraInput, while the page buttons are children of the form.
  // Both Qt's exclusive checking and selectOption group by parent, so choosing a page does not
  // disturb the choice made here.
  optNonWeb = make<QRadioButton>(fraInput, "OptionButton", "optNonWeb", 240, 900, 300, 300);
  lblNonWeb = captionLabel(fraInput, "lblNonWeb", 600, 900, 2600, 300, "Product based");
  optWeb = make<QRadioButton>(fraInput, "OptionButton", "optWeb", 3600, 900, 300, 300);
  lblWeb = captionLabel(fraInput, "lblWeb", 3960, 900, 2600, 300, "Web based");
  OptEngToMarathi = make<QRadioButton>(fraInput, "OptionButton", "OptEngToMarathi", 240, 1320, 300, 300);
  lblEngToMarathi = captionLabel(fraInput, "lblEngToMarathi", 600, 1320, 2600, 300, "&Eng to Marathi");
  OptMarathiToEng = make<QRadioButton>(fraInput, "OptionButton", "OptMarathiToEng", 3600, 1320, 300, 300);
  lblMarathiToEnglish = captionLabel(fraInput, "lblMarathiToEnglish", 3960, 1320, 2600, 300, "&Marathi to Eng");
  lblCodeIp = captionLabel(fraInput, "lblCodeIp", 240, 1860, 1800, 300, "Font Code");
  cmbCodeIp = make<QComboBox>(fraInput, "ComboBox", "cmbCodeIp", 2100, 1830, 4800, 330);
  lblFolderIp = captionLabel(fraInput, "lblFolderIp", 240, 2400, 1800, 300, "Folder");
  txtFolderIp = make<QLineEdit>(fraInput, "TextBox", "txtFolderIp", 2100, 2370, 4200, 330);
  // The field is filled by browsing and not by typing; its click is taken over by a filter further
  // down that opens the folder dialog.
  txtFolderIp->setReadOnly(true);
  swfBrowIp = imageButton(fraInput, "swfBrowIp", 6420, 2300);
  cmdBrowseIp = commandLabel(fraInput, "cmdBrowseIp", 6000, 2850, "Browse");
  for (auto [opt, lbl] : {std::pair{optNonWeb, lblNonWeb}, {optWeb, lblWeb}, {OptEngToMarathi, lblEngToMarathi},
                          {OptMarathiToEng, lblMarathiToEnglish}}) {
    // The button is copied to an ordinary variable because capturing a structured binding in a
    // lambda is not portable before C++20. Each handler captures its own copy of the pointer.
    QRadioButton* o = opt;
    connect(o, &QRadioButton::clicked, this, guarded([this, o] { selectOption(o); }));
    onClick(lbl, guarded([this, o] { selectOption(o); }));
  }

  // Output page.
  lblFormatOp = captionLabel(fraOutput, "lblFormatOp", 240, 360, 1800, 300, "File Format");
  cmbFormatOp = make<QComboBox>(fraOutput, "ComboBox", "cmbFormatOp", 2100, 330, 4800, 330);
  lblCodeOp = captionLabel(fraOutput, "lblCodeOp", 240, 900, 1800, 300, "Font Code");
  cmbCodeOp = make<QComboBox>(fraOutput, "ComboBox", "cmbCodeOp", 2100, 870, 4800, 330);
  LblFontName = captionLabel(fraOutput, "LblFontName", 240, 1440, 1800, 300, "Font Name");
  txtFontName = make<QLineEdit>(fraOutput, "TextBox", "txtFontName", 2100, 1410, 4200, 330);
  txtFontName->setReadOnly(true);
  swfTypeInstaller = imageButton(fraOutput, "swfTypeInstaller", 6420, 1340);
  lblFolderOp = captionLabel(fraOutput, "lblFolderOp", 240, 2400, 1800, 300, "Folder");
  txtFolderOp = make<QLineEdit>(fraOutput, "TextBox", "txtFolderOp", 2100, 2370, 4200, 330);
  txtFolderOp->setReadOnly(true);
  swfBrowOp = imageButton(fraOutput, "swfBrowOp", 6420, 2300);
  cmdBrowseOp = commandLabel(fraOutput, "cmdBrowseOp", 6000, 2850, "Browse");

  // Dictionary page.
  LblEnglishWord = captionLabel(FrmPvtDict, "LblEnglishWord", 240, 360, 2000, 300, "English Word");
  txtNameEN = make<QLineEdit>(FrmPvtDict, "TextBox", "txtNameEN", 2400, 330, 4500, 330);
  LblHindiWord = captionLabel(FrmPvtDict, "LblHindiWord", 240, 840, 2000, 300, "Devnagari word");
  txtNameDV = make<QLineEdit>(FrmPvtDict, "TextBox", "txtNameDV", 2400, 810, 4500, 390);
  // The font has to be in place before any text arrives, since setText and text convert between
  // bytes and shown characters by the box's font.
  txtNameDV->setFont(QFont("Shivaji01", 14));
  LblSelWord = captionLabel(FrmPvtDict, "LblSelWord", 240, 1320, 2000, 300, "Select Appropriate word");
  OptionList = make<QListWidget>(FrmPvtDict, "ListBox", "OptionList", 2400, 1320, 4500, 1300);
  OptionList->setFont(QFont("Shivaji01", 14));
  LblApplyFont = captionLabel(FrmPvtDict, "LblApplyFont", 240, 2760, 2000, 300, "Apply Font");
  CmbFont = make<QComboBox>(FrmPvtDict, "ComboBox", "CmbFont", 2400, 2730, 4500, 330);
  swfSaveDict = imageButton(FrmPvtDict, "swfSaveDict", 2400, 3300);
  LblSaveDict = captionLabel(FrmPvtDict, "LblSaveDict", 2300, 3840, 900, 300, "Save");
  swfDelFromDict = imageButton(FrmPvtDict, "swfDelFromDict", 3600, 3300);
  lblDelFromDict = captionLabel(FrmPvtDict, "lblDelFromDict", 3500, 3840, 900, 300, "Delete");
  CmdCorrectAdd = make<QPushButton>(FrmPvtDict, "CommandButton", "CmdCorrectAdd", 4800, 3360, 1200, 400);
  setDesignCaption(CmdCorrectAdd, "main dict");
  CmdSaveChanges = make<QPushButton>(FrmPvtDict, "CommandButton", "CmdSaveChanges", 240, 3360, 1900, 400);
  setDesignCaption(CmdSaveChanges, "Save Changes In Dictionary");
  CmdSaveChanges->hide();  // it has no behaviour

  // Every page.
  swfOk = imageButton(this, "swfOk", 1560, 5280);
  swfCancel = imageButton(this, "swfCancel", 2640, 5280);
  swfHelp = imageButton(this, "swfHelp", 3720, 5280);
  swfAbout = imageButton(this, "swfAbout", 4800, 5280);
  cmdOk = commandLabel(this, "cmdOk", 1440, 5820, "OK");
  cmdCancel = commandLabel(this, "cmdCancel", 2520, 5820, "Cancel");
  cmdHelp = commandLabel(this, "cmdHelp", 3600, 5820, "Help");
  cmdAbout = commandLabel(this, "cmdAbout", 4680, 5820, "About");
  cmdApply = make<QPushButton>(this, "CommandButton", "cmdApply", 6000, 5340, 1200, 400);
  setDesignCaption(cmdApply, "&Apply");
  ScriptButton1 = make<ScriptButton>(this, "ScriptButton", "ScriptButton1", 6600, 120, 1000, 360);

  // The clicked signal is not emitted by setChecked, so the setChecked call inside selectOption
  // does not come back here a second time.
  connect(optMain, &QRadioButton::clicked, this, guarded([this] { selectOption(optMain); }));
  connect(optInput, &QRadioButton::clicked, this, guarded([this] { selectOption(optInput); }));
  connect(optOutput, &QRadioButton::clicked, this, guarded([this] { selectOption(optOutput); }));
  connect(OptChangeDict, &QRadioButton::clicked, this, guarded([this] { selectOption(OptChangeDict); }));
  // The activated signal comes from a choice by the user and not from setCurrentIndex. Handlers
  // can therefore go through setListIndex, which sets the position and runs the box's behaviour,
  // without calling themselves again.
  connect(cmbFormatIp, QOverload<int>::of(&QComboBox::activated), this, guarded([this](int i) { setListIndex(cmbFormatIp, i); }));
  connect(cmbCodeIp, QOverload<int>::of(&QComboBox::activated), this, guarded([this](int i) { setListIndex(cmbCodeIp, i); }));
  connect(cmbFormatOp, QOverload<int>::of(&QComboBox::activated), this, guarded([this](int i) { setListIndex(cmbFormatOp, i); }));
  connect(cmbCodeOp, QOverload<int>::of(&QComboBox::activated), this, guarded([this](int i) { setListIndex(cmbCodeOp, i); }));
  connect(CmbFont, QOverload<int>::of(&QComboBox::activated), this, guarded([this](int i) { setListIndex(CmbFont, i); }));
  // textEdited is emitted for typing only, so filling the box from code does not start a lookup.
  connect(txtNameEN, &QLineEdit::textEdited, this, guarded([this] { englishChange(); }));
  connect(OptionList, &QListWidget::itemClicked, this, guarded([this] { optionListClick(); }));
  connect(CmdCorrectAdd, &QPushButton::clicked, this, guarded([this] { AddInMainDict(text(txtNameEN), text(txtNameDV)); }));
  connect(cmdApply, &QPushButton::clicked, this, guarded([this] { applyClick(); }));
  swfOk->Click = guarded([this] { okClick(); });
  swfCancel->Click = guarded([this] { cancelClick(); });
  swfHelp->Click = guarded([this] { helpClick(); });
  swfAbout->Click = guarded([this] { aboutClick(); });
  onClick(cmdOk, guarded([this] { okClick(); }));
  onClick(cmdCancel, guarded([this] { cancelClick(); }));
  onClick(cmdHelp, guarded([this] { helpClick(); }));
  onClick(cmdAbout, guarded([this] { aboutClick(); }));
  swfBrowIp->Click = guarded([this] { browseClick(txtFolderIp); });
  swfBrowOp->Click = guarded([this] { browseClick(txtFolderOp); });
  onClick(cmdBrowseIp, guarded([this] { browseClick(txtFolderIp); }));
  onClick(cmdBrowseOp, guarded([this] { browseClick(txtFolderOp); }));
  swfTypeInstaller->Click = guarded([this] { typeInstallerClick(); });
  swfSaveDict->Click = guarded([this] { saveDictClick(); });
  swfDelFromDict->MouseDown = guarded([this](int16_t&, int16_t&, float&, float&) { deleteDictMouseDown(); });
  for (QLineEdit* field : {txtFolderIp, txtFolderOp}) {
    // A click on a folder field browses for it, as its button does.
    struct Filter : QObject {
      std::function<void()> act;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease) act();
        return false;
      }
    };
    auto* f = new Filter;
    f->setParent(field);
    // browseClick leaves the field as it is when no folder is chosen; Apply is enabled after it
    // returns in either case.
    f->act = guarded([this, field] {
      browseClick(field);
      cmdApply->setEnabled(true);
    });
    field->installEventFilter(f);
  }
  {
    // The English word box taking the focus disables Delete until the word is looked up again.
    struct Filter : QObject {
      frmSettings* form;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusIn) form->swfDelFromDict->setEnabled(false);
        return false;
      }
    };
    auto* f = new Filter;
    f->setParent(txtNameEN);
    f->form = this;
    txtNameEN->installEventFilter(f);
  }
  for (QComboBox* box : {cmbCodeIp, cmbCodeOp, cmbFormatIp, cmbFormatOp})
    connect(box, &QComboBox::editTextChanged, this, guarded([this] { cmdApply->setEnabled(true); }));
}

frmSettings::~frmSettings() = default;

CodeCatalog& frmSettings::codes() {
  // The catalog is created on first use and then kept. With no factory installed the call throws
  // and codes_ stays empty, so a later call tries again.
  if (!codes_) {
    if (!settingsNeighbours().codes) throw std::runtime_error("PathHand: no code catalog is installed");
    codes_ = settingsNeighbours().codes();
  }
  return *codes_;
}
FormatCatalog& frmSettings::formats() {
  // A missing factory falls back to the toolkit's own lists. The result is kept, so a factory
  // installed after the first call has no effect on this form.
  if (!formats_) formats_ = settingsNeighbours().formats ? settingsNeighbours().formats() : makeToolkitFormatCatalog();
  return *formats_;
}
Transliterator& frmSettings::transliterator() {
  // There is no fallback here as there is in formats(), so the factory must be installed before
  // the first call. It receives the application folder.
  if (!translit_) translit_ = settingsNeighbours().transliterator(moduleState().appPath.string());
  return *translit_;
}
CodeConverter& frmSettings::converter() {
  if (!converter_) converter_ = settingsNeighbours().converter();
  return *converter_;
}

void frmSettings::plainMessage(const QString& text) { formRunner().plainMessage(QString(), text, BoxIcon::None); }

// A box keeps the bytes it was given while it shows them; text the user typed goes back to the bytes of its font.
std::string frmSettings::text(const QLineEdit* box) const {
  const QVariant kept = box->property("karveloBytes");
  // The kept bytes count only while the box still shows exactly what setText put there. Once the
  // user changes a letter the strings differ and the typed text is converted instead; a box that
  // setText never filled has no kept bytes and takes the same path.
  if (kept.isValid() && box->property("karveloShown").toString() == box->text())
    return kept.toByteArray().toStdString();
  return LegacyText::typed(box->text(), box->font());
}

void frmSettings::setText(QLineEdit* box, const std::string& bytes) {
  const QString shown = LegacyText::display(bytes, box->font());
  // Both properties are stored before the box changes, so a handler that reacts to the change and
  // calls text already gets the new bytes.
  box->setProperty("karveloBytes", QByteArray::fromStdString(bytes));
  box->setProperty("karveloShown", shown);
  box->setText(shown);
}

void frmSettings::showPage(QGroupBox* frame) {
  // One pass shows the wanted page and hides the others. helpClick relies on exactly one page
  // being unhidden to find its topic.
  for (QGroupBox* f : {fraMain, fraInput, fraOutput, FrmPvtDict}) f->setVisible(f == frame);
}

// Selecting an option from code runs its behaviour only when it was not selected before; a click by the
// user always runs it (Qt has already checked the button by then).
void frmSettings::selectOption(QRadioButton* option) {
  // isChecked cannot tell what was selected before, because Qt has already changed it on a user's
  // click. The property keeps the earlier state and has to be read before the loop overwrites it.
  const bool wasChecked = option->property("karveloSelected").toBool();
  for (QRadioButton* o : findChildren<QRadioButton*>())
    if (o->parentWidget() == option->parentWidget()) o->setProperty("karveloSelected", o == option);
  option->setChecked(true);
  // The sender is the button only when its own clicked signal led here. A click on a label comes
  // through an event filter, so for an option that is already selected it does not run the
  // behaviour again.
  if (!wasChecked || sender() == option) optionClicked(option);
}

void frmSettings::optionClicked(QRadioButton* option) {
  if (option == optMain) {
    showPage(fraMain);
  } else if (option == optInput) {
    showPage(fraInput);
    for (QRadioButton* o : {OptEngToMarathi, optWeb, optNonWeb, OptMarathiToEng})
      o->setStyleSheet("background-color: rgb(255, 224, 192);");
    const std::string pre = reg(kInput, "PreCode");
    // An empty PreCode counts as position 0. A stored value that is not a number, or lies beyond
    // the list, throws before the flag below is set, and applyClick then leaves the stored PreCode
    // alone.
    setListIndex(cmbCodeIp, pre.empty() ? 0 : strict(pre));
    inputPageLoaded = true;
  } else if (option == optOutput) {
    outputPage();
  } else if (option == OptChangeDict) {
    put(kKarvelo, "ConvMode", " ");
    const std::string lang = s(CmbTranslang->currentText());
    // The language is stored as soon as the dictionary page opens, without waiting for Apply. Any
    // text other than these two names leaves the stored language as it was.
    if (lang == "Hindi" || lang == "Marathi") put(kKarvelo, "LanguageOption", lang);
    showPage(FrmPvtDict);
  } else if (option == optNonWeb || option == optWeb) {
    codes().AddComboList(cmbCodeIp, option == optNonWeb ? "NW" : "WB");
    // Position 0 is accepted even when the list came back empty, so a code type without entries
    // does not fail here.
    setListIndex(cmbCodeIp, 0);
  } else if (option == OptEngToMarathi || option == OptMarathiToEng) {
    const bool eng = option == OptEngToMarathi;
    if (eng) codes().AddComboListEng(cmbCodeIp, "ETH");
    else codes().AddComboList(cmbCodeIp, "01");
    // The direction is written at the moment of the click and not by applyClick, so closing the
    // dialog with Cancel keeps it.
    put(kInput, "EtoM_MtoE", eng ? "EtoM" : "MtoE");
    put(kInput, "RefCodeFile", eng ? "EtoM" : "MtoE");
    setListIndex(cmbCodeIp, 0);
    unsetCursor();
  }
}

void frmSettings::setListIndex(QComboBox* box, int index) {
  // Valid positions run from -1, meaning no selection, to count - 1: with three items -1 to 2 pass
  // and 3 throws. Position 0 of an empty list is let through; Qt then keeps the index at -1.
  if (index < -1 || index >= box->count()) {
    if (!(index == 0 && box->count() == 0))
      throw std::out_of_range("list position " + std::to_string(index) + " beyond the list " + s(box->objectName()));
  }
  // The position is set before the handlers run because they read it from the box. They are called
  // directly, so they run even when the position did not change.
  box->setCurrentIndex(index);
  if (box == cmbFormatIp) formatIpClick();
  else if (box == cmbCodeIp) codeIpClick();
  else if (box == cmbFormatOp || box == cmbCodeOp) outputFontRow();
  else if (box == CmbFont) fontClick();
}

void frmSettings::codeIpClick() {
  if (cmbCodeIp->currentIndex() < 0) return;
  // The item's number becomes a two-digit list type, for example 3 becomes "03". With no selection
  // there is no item data to read, hence the early return above.
  const std::string d = twoDigits(cmbCodeIp->currentData().toInt());
  if (reg(kSettingsOutput, "RefCodeFile") != d || cmbCodeOp->count() == 0) put(kSettingsOutput, "RefCodeFile", d);
}

void frmSettings::formatIpClick() {
  if (cmbFormatIp->currentIndex() < 0) return;
  const std::string d = twoDigits(cmbFormatIp->currentData().toInt());
  // The output formats are refilled only when the list type really changes, so choosing an input
  // format of the same type keeps the user's output format. Initialize blanks the stored type,
  // which makes the first selection after it fill the list.
  if (reg(kSettingsOutput, "RefFormatFile") != d) {
    formats().AddComboList(cmbFormatOp, d);
    // The list type is stored before the first entry is selected: selecting it looks up the entry's connect
    // string in the list of the stored type, which must be the list just filled.
    put(kSettingsOutput, "RefFormatFile", d);
    if (cmbFormatOp->count() > 0) setListIndex(cmbFormatOp, 0);
  }
}

void frmSettings::outputFontRow() {
  // The catalog counts from 1 and the box from 0, hence the + 1; no selection becomes 0.
  const std::string connect =
      formats().GetConnectString(reg(kSettingsOutput, "RefFormatFile"), cmbFormatOp->currentIndex() + 1);
  const formats::Road road = formats::roadOf(connect);
  const bool fontRow = road == formats::Road::Word || road == formats::Road::Rtf;
  for (QWidget* w : std::initializer_list<QWidget*>{LblFontName, txtFontName, swfTypeInstaller}) w->setVisible(fontRow);
  // The code's default font replaces whatever the box held, including a font picked through
  // typeInstallerClick, each time the output format or code is set. For formats other than Word
  // and RTF the row is hidden and its text stays untouched.
  if (fontRow) txtFontName->setText(q(codes().ReadDefaultFont(s(cmbCodeOp->currentText()))));
}

void frmSettings::outputPage() {
  showPage(fraOutput);
  outputFontRow();
  // English input has an output list of its own. For other input the list type is "03" when
  // Marathi to English is chosen, and otherwise the number of the selected input code in two
  // digits.
  if (s(cmbCodeIp->currentText()) != "Ascii (English) Files") {
    const std::string type = OptMarathiToEng->isChecked() ? std::string("03")
                                                          : twoDigits(cmbCodeIp->currentData().toInt());
    codes().AddComboList(cmbCodeOp, type);
  } else {
    codes().AddComboListEngOp(cmbCodeOp);
  }
  // A missing PrevCode is replaced by "0" because strict refuses an empty string; other text that
  // is not a whole number still throws.
  const int p = strict(reg(kOutput, "PrevCode").empty() ? "0" : reg(kOutput, "PrevCode"));
  // A stored position that no longer fits falls back to the first entry: with 5 codes, position 7
  // becomes 0 where setListIndex would otherwise throw.
  if (cmbCodeOp->count() > 0) setListIndex(cmbCodeOp, cmbCodeOp->count() > p && p >= 0 ? p : 0);
  if (cmbCodeOp->currentIndex() < 0 && cmbCodeOp->count() > 0) setListIndex(cmbCodeOp, 0);
  // The flag is set last, so if anything above throws, applyClick does not write this page's
  // positions over the stored ones.
  outputPageLoaded = true;
}

void frmSettings::load() {
  // While this is set, event ignores window activation, so activate does not run on a half-filled
  // form. It is called once at the end instead.
  loading_ = true;
  for (QGroupBox* f : {fraInput, fraOutput, FrmPvtDict}) f->setGeometry(fraMain->geometry());
  SetToolTip(this);
  CmbTranslang->setCurrentText(q(reg(kKarvelo, "LanguageOption")));
  selectOption(optMain);
  // The stored type is read before its option is selected, because selecting a direction writes
  // RefCodeFile itself. An unknown type selects nothing and leaves the filling of the code list to
  // Initialize.
  const std::string ref = reg(kInput, "RefCodeFile");
  QRadioButton* chosen = ref == "NW" ? optNonWeb : ref == "WB" ? optWeb : ref == "EtoM" ? OptEngToMarathi
                                                                        : ref == "MtoE" ? OptMarathiToEng : nullptr;
  if (chosen) selectOption(chosen);
  if (ref == "EtoM" || ref == "MtoE") put(kInput, "PrevRefCodeFile", ref);
  // The order matters: Initialize fills the lists that are still empty, and ReadSettingFromReg
  // then sets positions in them. Reversed, the positions would meet empty lists.
  Initialize();
  ReadSettingFromReg();
  AddMoviesToswfButts(this);
  FillFontCombo();
  if (trim(text(txtNameEN)).empty()) {
    txtNameDV->clear();
    OptionList->clear();
  }
  refreshCaptions();
  loading_ = false;
  activate();
}

// The script switch captions the controls named lbl, chk, cmd, fra and opt; this form also names some of its
// controls Label1, Lbl..., Opt... and Frm..., which are captioned here from the same table in the same way.
void frmSettings::refreshCaptions() {
  ScriptButton1->RefreshForm("");
  clsRegistry registry;
  const std::string script = [&] {
    std::string v = registry.ReadValue(kHkeyLocalMachine, kKarvelo, "ScriptName");
    // The cast is needed because toupper is undefined for negative char values. The upper-case
    // name then selects the caption column, for example "hn" leads to CAPHN.
    for (char& c : v) c = char(std::toupper(static_cast<unsigned char>(c)));
    return v;
  }();
  try {
    auto database = db::Database::open(findNoCase(moduleState().appPath, "captions.dll"), {.readOnly = true});
    ScriptFont font;
    ReadScriptFont(registry, script, font);
    for (auto rs = database.openQuery("select CAPID, " + db::quoteIdentifier("CAP" + script) + " from " +
                                      db::quoteIdentifier("frmSettings"));
         !rs.Eof(); rs.MoveNext()) {
      const std::string capid = rs.Field(0).text();
      static const char* const handled[] = {"lbl", "chk", "cmd", "fra", "opt", "swf", "txt"};
      // The test is for a prefix at the start and respects case: "lblFormatIp" is skipped as
      // already captioned, while "LblFontName", "OptChangeDict" and "Label1" go on.
      if (std::any_of(std::begin(handled), std::end(handled), [&](const char* p) { return capid.rfind(p, 0) == 0; }))
        continue;
      // The search goes down through the frames, so controls on each page are found. A row that
      // names no control is skipped.
      auto* c = findChild<QWidget*>(QString::fromStdString(capid));
      if (!c) continue;
      applyFont(c, font);
      const std::string text = rs.Field(1).text();
      // English and empty captions are used as they are; for another script the text is converted
      // from the font's input code to its output code.
      setCaption(c, script == "EN" || text.empty() ? text
                                                   : toolkitConverter().ConvertText(text, font.FontCodeIP, font.FontCodeOP));
    }
  } catch (const std::exception&) {
    // The controls keep their design captions.
  }
}

bool frmSettings::event(QEvent* e) {
  // Each later activation of the window runs activate, and the event still goes on to QDialog for
  // its normal handling.
  if (e->type() == QEvent::WindowActivate && !loading_) guarded([this] { activate(); })();
  return QDialog::event(e);
}

void frmSettings::activate() {
  put(kKarvelo, "ConvMode", " ");
  swfDelFromDict->setEnabled(false);
}

void frmSettings::Initialize() {
  const std::string codeType = reg(kInput, "RefCodeFile");
  // The list is filled here only if no input option did it during load; otherwise the entries
  // belonging to that option stay.
  if (cmbCodeIp->count() == 0) codes().AddComboList(cmbCodeIp, codeType);
  const std::string formatType = reg(kInput, "RefFormatFile");
  if (cmbFormatIp->count() == 0) {
    formats().AddComboList(cmbFormatIp, formatType);
    // Blanking the stored type makes it differ from any two-digit type, so the next formatIpClick
    // fills the output formats instead of taking them as up to date.
    put(kSettingsOutput, "RefFormatFile", "");
  }
  AddScriptListItem(cmbScript);
  AddScriptListItem(cmbHelpScript);
}

void frmSettings::AddScriptListItem(QComboBox* hcombo) {
  while (hcombo->count() > 0) hcombo->removeItem(hcombo->count() - 1);
  const fs::path file = findNoCase(moduleState().appPath, "script.txt");
  std::ifstream in(file, std::ios::binary);
  // A missing script list is reported and leaves the box empty; ReadSettingFromReg then finds no
  // valid position and selects nothing.
  if (!in) {
    const int number = 53;  // file not found
    if (settingsNeighbours().errors) settingsNeighbours().errors->ReportError("fmsel_fncolst", number);
    else KarveloReportConsole(("fmsel_fncolst: " + std::to_string(number) + " " + file.string()).c_str());
    return;
  }
  std::string line;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so a Windows line end leaves a carriage return that would
    // otherwise become part of the name. An empty line ends the list, and entries after it are not
    // read.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;
    hcombo->addItem(toolkitText(line));
  }
}

std::string frmSettings::readFolder(const char* key, QLineEdit* field) {
  std::string folder = reg(key, "Folder");
  if (!CDialog::DirExists(folder)) {
    const char* home = std::getenv("HOME");
    // When the stored folder is gone, the home folder stands in, or "/" if HOME is unset or empty.
    // It stays the result when the user declines to browse or closes the dialog without a choice.
    std::string taken = home && *home ? home : "/";
    if (askMessage("msg032", 4) == "Ok") {
      CDialog d;
      const std::string browsed = d.BrowseForFolder(taken);
      if (!browsed.empty()) taken = browsed;
    }
    folder = taken;
    // The replacement is stored at once under both names and not left to Apply, so the next load
    // finds an existing folder and does not ask again.
    put(key, "PrevFolder", folder);
    put(key, "Folder", folder);
  }
  field->setText(q(folder));
  return folder;
}

void frmSettings::ReadSettingFromReg() {
  // This sets the box directly and turns a position beyond the list into no selection, where
  // setListIndex would throw.
  auto position = [](QComboBox* box, int p) { box->setCurrentIndex(p < box->count() ? p : -1); };
  position(cmbScript, lenient(reg(kKarvelo, "Script")));
  position(cmbHelpScript, lenient(reg(kKarvelo, "HelpFileLang")));
  chkQuickStart->setCheckState(checkState(lenient(reg(kKarvelo, "QuickStart"))));
  chkShowFontSelection->setCheckState(checkState(lenient(reg(kKarvelo, "ShowFontSelect"))));
  // This goes through setListIndex because the input format also decides the list of output
  // formats. The stored value must be a whole number within the list; an empty one throws.
  setListIndex(cmbFormatIp, strict(reg(kInput, "Format")));
  readFolder(kInput, txtFolderIp);
  readFolder(kOutput, txtFolderOp);
}

void frmSettings::labelToggle(QCheckBox* box) {
  // A greyed box matches neither test and keeps its state when its label is clicked.
  if (box->checkState() == Qt::Unchecked) box->setCheckState(Qt::Checked);
  else if (box->checkState() == Qt::Checked) box->setCheckState(Qt::Unchecked);
}

void frmSettings::applyClick() {
  // The array is indexed by the position in the script boxes, so its order has to match the order
  // of the lines in script.txt.
  const std::string scripts[] = {"EN", "HN", "DV"};
  put(kKarvelo, "Script", std::to_string(cmbScript->currentIndex()));
  put(kKarvelo, "HelpFileLang", std::to_string(cmbHelpScript->currentIndex()));
  put(kKarvelo, "QuickStart", std::to_string(checkValue(chkQuickStart->checkState())));
  put(kKarvelo, "ShowFontSelect", std::to_string(checkValue(chkShowFontSelection->checkState())));
  const int help = cmbHelpScript->currentIndex(), script = cmbScript->currentIndex();
  // The range test covers both no selection, which is -1, and a script list with more than three
  // lines. In those cases the stored script name stays as it was.
  if (help >= 0 && help < 3) put(kKarvelo, "HelpScriptName", scripts[help]);
  if (script >= 0 && script < 3) put(kKarvelo, "ScriptName", scripts[script]);
  // A page's list positions are written only when its lists were filled from the stored values or shown:
  // the positions of a list the user never saw would overwrite what is stored with -1 or a load-time guess.
  if (inputPageLoaded) put(kInput, "PreCode", std::to_string(cmbCodeIp->currentIndex()));
  if (outputPageLoaded) put(kOutput, "PreCode", std::to_string(cmbCodeOp->currentIndex()));
  put(kInput, "Format", std::to_string(cmbFormatIp->currentIndex()));
  put(kInput, "Folder", s(txtFolderIp->text()));
  put(kInput, "PrevFormat", std::to_string(cmbFormatIp->currentIndex()));
  put(kInput, "PrevFolder", s(txtFolderIp->text()));
  put(kOutput, "Folder", s(txtFolderOp->text()));
  if (outputPageLoaded) {
    put(kOutput, "Format", std::to_string(cmbFormatOp->currentIndex()));
    put(kOutput, "PrevCode", std::to_string(cmbCodeOp->currentIndex()));
    put(kOutput, "SettingsFontName", s(txtFontName->text()));
  }
  put(kOutput, "PrevFolder", s(txtFolderOp->text()));
  askMessage("msg044", 0);
  // With none of the four options selected, PreRefCodeFile keeps its stored value.
  if (optWeb->isChecked()) put(kInput, "PreRefCodeFile", "WB");
  else if (optNonWeb->isChecked()) put(kInput, "PreRefCodeFile", "NW");
  else if (OptEngToMarathi->isChecked()) put(kInput, "PreRefCodeFile", "EtoM");
  else if (OptMarathiToEng->isChecked()) put(kInput, "PreRefCodeFile", "MtoE");
  const std::string lang = s(CmbTranslang->currentText());
  if (lang == "Hindi" || lang == "Marathi") put(kKarvelo, "LanguageOption", lang);
  moduleState().SettingsApplied = 1;
}

void frmSettings::okClick() {
  // The dialog is hidden only after the settings are written; if that throws, it stays open.
  applyClick();
  hide();
}

// The form is hidden and not destroyed, so its controls keep what the user changed until they are
// loaded again.
void frmSettings::cancelClick() { hide(); }

void frmSettings::helpClick() {
  const std::string h = reg(kKarvelo, "HelpScriptName");
  const std::string file = (moduleState().appPath / "Help" / (h + "help")).string();
  if (h == "EN" || h == "DV") {
    // Each script has its own block of topics, and the page's place is added to it: the output
    // page has i = 2, so it gives 2010 + 2 + 1 = 2013 in English and 2113 for "DV".
    const int base = h == "EN" ? 2010 : 2110;
    int topic = 0;
    const QGroupBox* pages[] = {fraMain, fraInput, fraOutput, FrmPvtDict};
    for (int i = 0; i < 4; ++i) {
      // isHidden reflects an explicit hide on the page itself, whereas isVisible would also depend
      // on the form being on screen. A topic is set only when exactly one page is unhidden;
      // otherwise it stays 0 and no help opens.
      bool only = !pages[i]->isHidden();
      for (int j = 0; j < 4; ++j)
        if (j != i && !pages[j]->isHidden()) only = false;
      if (only) topic = base + i + 1;
    }
    if (topic) settingsNeighbours().htmlHelp(file, HH_HELP_CONTEXT, topic);
  } else {
    settingsNeighbours().htmlHelp(file, HH_DISPLAY_TOPIC, 0);
  }
}

void frmSettings::aboutClick() {
  // The about box is built and loaded once and then reused; activate runs each time it is opened.
  if (!about_) {
    about_ = std::make_unique<frmAbout>(this);
    about_->load();
  }
  about_->activate();
  formRunner().runModal(*about_);
}

void frmSettings::browseClick(QLineEdit* folderField) {
  CDialog d;
  d.Tag = "IP";
  const std::string chosen = d.BrowseForFolder(s(folderField->text()));
  // An empty result means no folder was chosen and keeps the field. The new folder exists only in
  // the field until applyClick stores it.
  if (!chosen.empty()) folderField->setText(q(chosen));
}

void frmSettings::typeInstallerClick() {
  // The font picker is optional, and without it the button does nothing. An empty answer keeps the
  // font already shown.
  if (!settingsNeighbours().selectFont) return;
  const std::string font = settingsNeighbours().selectFont(s(cmbCodeOp->currentText()), false);
  if (!font.empty()) txtFontName->setText(q(font));
}

}  // namespace karvelo::pathhand

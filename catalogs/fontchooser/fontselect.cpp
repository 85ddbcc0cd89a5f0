/*
 * Lets the user choose a font for a code and confirm the font of the output. selectFont looks up
 * the fonts mapped to the code, answers at once when there are none or one, and otherwise runs
 * frmSelectFont, whose pick comes back through the shared FontSelectState. ConformFont passes its
 * result through the registry setting FontName and keeps frmConformFont alive between calls until
 * its OK is pressed. The apply button of that dialog leads back into selectFont, so the two
 * dialogs can be open at once.
 */
#include "fontselect.h"

#include <QMouseEvent>

#include <functional>

#include "addcodelist.h"
#include "controls.h"
#include "cp1252.h"
#include "db.h"
#include "files.h"
#include "registry.h"
#include "runner.h"
#include "skin.h"
#include "textcodec.h"
#include "tooltip.h"

namespace karvelo::catalogs {
namespace fs = std::filesystem;
using db::Database;
using db::Value;

namespace {

constexpr const char* kKarvelo = "Software\\Karvelo";
constexpr const char* kOutput = "Software\\Karvelo\\Output";

std::string readSetting(const char* key, const char* name) {
  return clsRegistry().ReadValue(kHkeyLocalMachine, key, name);
}
void writeSetting(const char* key, const char* name, const std::string& value) {
  clsRegistry().WriteValue(kHkeyLocalMachine, key, name, value);
}

// Names are held as code page 1252 bytes, while Qt widgets hold Unicode. What is put on a widget
// through here is read back with cp1252::fromUtf8, as labelText and listText do, so that it
// compares equal to the database text again.
QString shown(const std::string& bytes) { return QString::fromStdString(cp1252::toUtf8(bytes)); }

ui::CMsgBoxDv& messageBox() {
  static std::unique_ptr<ui::CMsgBoxDv> box;
  if (!box) box = std::make_unique<ui::CMsgBoxDv>();
  return *box;
}

// A click on a label, which Qt labels do not report.
class LabelClick : public QObject {
 public:
  // The label becomes the parent and deletes this object with itself, which is why the
  // constructors below create it with new and keep no pointer.
  LabelClick(QLabel* label, std::function<void()> click) : QObject(label), click_(std::move(click)) {
    label->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Acts on the release of any mouse button and returns false, so that the label still receives
    // the event.
    if (event->type() == QEvent::MouseButtonRelease) click_();
    return false;
  }

 private:
  std::function<void()> click_;
};

// The fonts FontList maps to a code, after its display name has been turned into its number.
std::vector<std::string> mappedFonts(Database& db, const std::string& fontCode) {
  db::Recordset id = db.openQuery("SELECT Font_Code_Id FROM FontCode WHERE Font_Code = ?", {Value(fontCode)});
  // Field throws when no row has this name, which is how an unknown code reaches the caller of
  // SelectFont as an error instead of as an empty font list.
  const std::optional<int64_t> number = id.Field(0).integer();
  std::vector<std::string> fonts;
  // Going from the number back to names brings in the fonts of all codes that share the number. If
  // two names both have id 7, asking for either gives the fonts of both, with duplicates removed
  // by DISTINCT.
  db::Recordset rs = db.openQuery(
      "SELECT DISTINCT Font_Name FROM FontList WHERE Font_Code IN "
      "(SELECT Font_Code FROM FontCode WHERE Font_Code_Id = ?)",
      {number ? Value(static_cast<long long>(*number)) : Value()});
  for (; !rs.Eof(); rs.MoveNext()) fonts.push_back(rs.Field(0).text());
  return fonts;
}

// Returned by reference so that ConformFont can both fill and reset the holder. A pointer taken
// from conformForm is dangling once the form has been reset.
std::unique_ptr<frmConformFont>& conformHolder() {
  static std::unique_ptr<frmConformFont> form;
  return form;
}

// The selection as SelectFont and fnSelectFont share it; `noFontScript` is the script msg069 is shown in.
std::string selectFont(const std::string& fontCode, bool makePermanent, const std::string& noFontScript) {
  FontSelectState& st = fontSelectState();
  // Set before the dialog runs, because addClick reads the flag from the shared state to decide
  // whether to save.
  st.makePermanent = makePermanent;
  std::vector<std::string> fonts;
  {
    // The inner block ends the life of this read-only database before the dialog runs, since
    // addClick may open Main.dll again for writing.
    Database db = Database::open(installFolder(reinterpret_cast<const void*>(&fnSelectFont)) / "Main.dll",
                                 {.readOnly = true});
    fonts = mappedFonts(db, fontCode);
  }
  if (fonts.empty()) {
    messageBox().MsgBoxDv("msg069", noFontScript, ui::mbOkOnly);
    return "";
  }
  // A single font is returned without a dialog, and it is neither saved as the default nor stored
  // in chosenFont.
  if (fonts.size() == 1) {
    messageBox().MsgBoxDv("msg080", "", ui::mbOkOnly);
    return fonts.front();
  }
  frmSelectFont form;
  // Must come before the list is filled and the current font selected: load turns OK off, and
  // selecting a row turns it on again. It also clears chosenFont, so a cancelled dialog returns ""
  // and not the pick of an earlier one.
  form.load();
  form.ScriptButton1->RefreshForm("");
  for (const std::string& f : fonts) form.lstFontName->addItem(shown(f));
  setLabelText(form.lblFontCode, fontCode);
  const std::string current = AddCodeList().ReadDefaultFont(fontCode);
  setLabelText(form.lblFontName, current);
  // When the current default is in the list, this makes its row current, which runs listClick and
  // enables OK at once. Otherwise OK stays off until a row becomes current or is clicked.
  form.setListText(current);
  form.chkMakePermenet->setChecked(false);
  form.chkMakePermenet->setVisible(st.makePermanent);
  form.lblMakePermenet->setVisible(st.makePermanent);
  ui::formRunner().runModal(form);
  return st.chosenFont;
}

}  // namespace

std::string labelText(const QLabel* label) { return cp1252::fromUtf8(label->text().toStdString()); }
void setLabelText(QLabel* label, const std::string& text) { label->setText(shown(text)); }

FontSelectState& fontSelectState() {
  static FontSelectState state;
  return state;
}

frmConformFont* conformForm() { return conformHolder().get(); }

void ChangeWallPaper(QWidget* form) {
  const std::string page = readSetting(kKarvelo, "CurrentForm");
  const char* picture = nullptr;
  if (page == "1" || page == "4") picture = "submnbl.gif";
  else if (page == "2") picture = "submnbr.gif";
  else if (page == "3") picture = "submngr.gif";
  if (!picture) return;
  if (auto* img = form->findChild<QLabel*>("imgMain")) img->setPixmap(ui::loadPicture(fs::path("images") / picture));
}

void AddMoviesToswfButts(QWidget* form) { ui::AddMoviesToswfButts(form); }

// ------------------------------------------------------------------------------------------ frmSelectFont

frmSelectFont::frmSelectFont(QWidget* parent) : QDialog(parent) {
  using ui::make;
  setObjectName("frmSelectFont");
  setWindowTitle("Select Font");
  // Design units, which ui::px turns into pixels. The wide controls start at 240 and are 4920
  // across, which leaves the same margin of 240 at the right edge of 5400.
  constexpr int w = 5400, h = 4560;
  setFixedSize(ui::px(w), ui::px(h));
  imgMain = ui::formBackground(this, w, h);
  lblHelp = make<QLabel>(this, "Label", "lblHelp", 240, 120, 4920, 480);
  lblFontCodeTitle = make<QLabel>(this, "Label", "lblFontCodeTitle", 240, 720, 1800, 300);
  lblFontCode = make<QLabel>(this, "Label", "lblFontCode", 2100, 720, 3060, 300);
  lblFontNameTitle = make<QLabel>(this, "Label", "lblFontNameTitle", 240, 1080, 1800, 300);
  lblFontName = make<QLabel>(this, "Label", "lblFontName", 2100, 1080, 3060, 300);
  lstFontName = make<QListWidget>(this, "ListBox", "lstFontName", 240, 1500, 4920, 1560);
  txtFontName = make<QLineEdit>(this, "TextBox", "txtFontName", 240, 1500, 15, 15);
  txtFontName->hide();
  chkMakePermenet = make<QCheckBox>(this, "CheckBox", "chkMakePermenet", 240, 3180, 240, 300);
  lblMakePermenet = make<QLabel>(this, "Label", "lblMakePermenet", 540, 3180, 4620, 300);
  swfOK = ui::imageButton(this, "swfOK", 1800, 3720);
  swfCancel = ui::imageButton(this, "swfCancel", 3120, 3720);
  cmdAdd = make<QLabel>(this, "Label", "cmdAdd", 1800, 4200, 480, ui::kTwips);
  // Never shown, but its enabled state decides whether okClick and addClick do anything.
  cmdAdd->hide();
  ScriptButton1 = new ui::ScriptButton(this);
  ScriptButton1->move(ui::px(w - 1300), ui::px(h - 420));
  lblHelp->setWordWrap(true);
  ui::setDesignCaption(lblHelp, "Select the font in which text of this code is shown");
  ui::setDesignCaption(lblFontCodeTitle, "Font Code");
  ui::setDesignCaption(lblFontNameTitle, "Current Font");
  ui::setDesignCaption(chkMakePermenet, "");
  ui::setDesignCaption(lblMakePermenet, "Make This change permenent");

  connect(lstFontName, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { listClick(); });
  // Covers selection by keyboard and from setListText, which itemClicked does not report. A row of
  // -1 means that no row is current, and then OK must not be enabled.
  connect(lstFontName, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) listClick();
  });
  swfOK->Click = [this] { okClick(); };
  swfCancel->Click = [this] { cancelClick(); };
  new LabelClick(cmdAdd, [this] { addClick(); });
  new LabelClick(lblMakePermenet, [this] { makePermanentLabelClick(); });
}

std::string frmSelectFont::listText() const {
  QListWidgetItem* item = lstFontName->currentItem();
  return item ? cp1252::fromUtf8(item->text().toStdString()) : std::string();
}

void frmSelectFont::setListText(const std::string& font) {
  // MatchFixedString compares whole names without regard to case, so a default stored in other
  // capitals still finds its entry. The first match wins.
  const QList<QListWidgetItem*> found = lstFontName->findItems(shown(font), Qt::MatchFixedString);
  if (!found.isEmpty()) lstFontName->setCurrentItem(found.front());
}

void frmSelectFont::load() {
  ScriptButton1->RefreshForm(readSetting(kKarvelo, "ScriptName"));
  AddMoviesToswfButts(this);
  swfOK->setEnabled(false);
  cmdAdd->setEnabled(false);
  ChangeWallPaper(this);
  fontSelectState().chosenFont.clear();
  ui::SetToolTip(this);
}

void frmSelectFont::listClick() {
  swfOK->setEnabled(true);
  cmdAdd->setEnabled(true);
}

void frmSelectFont::okClick() {
  if (!cmdAdd->isEnabled()) return;
  addClick();
  // The list keeps its current row after addClick has hidden the dialog, so the pick can still be
  // read here. It is set even when saving it as the default failed.
  fontSelectState().chosenFont = listText();
}

void frmSelectFont::addClick() {
  if (!cmdAdd->isEnabled()) return;
  // With the option hidden the pick always becomes the code's default; with it shown only when ticked.
  const bool save = !fontSelectState().makePermanent || chkMakePermenet->isChecked();
  if (save) {
    try {
      AddCodeList().SaveDefaultFont(labelText(lblFontCode), listText());
    } catch (const std::exception& e) {
      // The font is still taken for this time; the user learns that it did not become the code's default.
      ui::formRunner().plainMessage("Karvelo", QString("The font could not be kept as the default font of this "
                                                       "code: %1").arg(QString::fromStdString(e.what())),
                                    ui::BoxIcon::Critical);
    }
  }
  hide();
}

void frmSelectFont::makePermanentLabelClick() { chkMakePermenet->setChecked(!chkMakePermenet->isChecked()); }

// chosenFont is still empty from load, and selectFont returns that as the sign that nothing was
// chosen.
void frmSelectFont::cancelClick() { hide(); }

// ----------------------------------------------------------------------------------------- frmConformFont

frmConformFont::frmConformFont(QWidget* parent) : QDialog(parent) {
  using ui::make;
  setObjectName("frmConformFont");
  setWindowTitle("Confirm Selection");
  constexpr int w = 5400, h = 3600;
  setFixedSize(ui::px(w), ui::px(h));
  imgMain = ui::formBackground(this, w, h);
  lblHelp = make<QLabel>(this, "Label", "lblHelp", 240, 120, 4920, 480);
  lblFontCodeTitle = make<QLabel>(this, "Label", "lblFontCodeTitle", 240, 720, 1800, 300);
  lblFontCode = make<QLabel>(this, "Label", "lblFontCode", 2100, 720, 3060, 300);
  lblFontNameTitle = make<QLabel>(this, "Label", "lblFontNameTitle", 240, 1080, 1800, 300);
  lblFontName = make<QLabel>(this, "Label", "lblFontName", 2100, 1080, 3060, 300);
  chkDisplayFrmInFuture = make<QCheckBox>(this, "CheckBox", "chkDisplayFrmInFuture", 240, 1620, 240, 300);
  lblDisplayFrmInFuture = make<QLabel>(this, "Label", "lblDisplayFrmInFuture", 540, 1620, 4620, 300);
  swfApplyFont = ui::imageButton(this, "swfApplyFont", 1800, 2400);
  swfOK = ui::imageButton(this, "swfOK", 3120, 2400);
  ScriptButton1 = new ui::ScriptButton(this);
  ScriptButton1->move(ui::px(w - 1300), ui::px(h - 420));
  lblHelp->setWordWrap(true);
  ui::setDesignCaption(lblHelp, "The output is shown in this font");
  ui::setDesignCaption(lblFontCodeTitle, "Font Code");
  ui::setDesignCaption(lblFontNameTitle, "Font");
  ui::setDesignCaption(chkDisplayFrmInFuture, "");
  ui::setDesignCaption(lblDisplayFrmInFuture, "Do not show this again");

  // Listening to the state and not to clicks means that a change through the label beside the box
  // is written too.
  connect(chkDisplayFrmInFuture, &QCheckBox::toggled, this, [this](bool) { displayInFutureClick(); });
  new LabelClick(lblDisplayFrmInFuture, [this] { displayInFutureLabelClick(); });
  swfOK->Click = [this] { okClick(); };
  swfApplyFont->Click = [this] { applyFontClick(); };
  swfApplyFont->DblClick = [this] { applyFontDoubleClick(); };
}

void frmConformFont::load() {
  ScriptButton1->RefreshForm(readSetting(kKarvelo, "ScriptName"));
  fontSelectState().marker.clear();
  AddMoviesToswfButts(this);
  ChangeWallPaper(this);
  ui::SetToolTip(this);
}

// load runs once for each form object, but a form closed without OK is shown again later, so the
// script is read anew at each showing.
void frmConformFont::activate() { ScriptButton1->RefreshForm(readSetting(kKarvelo, "ScriptName")); }

void frmConformFont::displayInFutureClick() {
  // Written as soon as the box changes, without waiting for OK. ConformFont shows the dialog only
  // while the value is "1", so a tick suppresses it from the next call on.
  writeSetting(kKarvelo, "ShowFontSelect", chkDisplayFrmInFuture->isChecked() ? "0" : "1");
}

void frmConformFont::displayInFutureLabelClick() { chkDisplayFrmInFuture->setChecked(!chkDisplayFrmInFuture->isChecked()); }

void frmConformFont::okClick() {
  writeSetting(kOutput, "FontName", labelText(lblFontName));
  // The form cannot be destroyed inside its own click handler, so it leaves a request that
  // ConformFont carries out once runModal has returned.
  unloadRequested = true;
  hide();
}

void frmConformFont::applyFontClick() {
  FontSelectState& st = fontSelectState();
  // A double click leaves the marker, and the next click uses it up without opening the font list.
  if (st.marker == "MoreClick") {
    st.marker.clear();
    return;
  }
  const std::string remembered = labelText(lblFontName);
  // Passing false hides the make-permanent option, and addClick then saves the pick as the default
  // of the code without asking. An empty answer, from a cancel or from a code without fonts, keeps
  // the font already shown.
  std::string picked = fnSelectFont(labelText(lblFontCode), false);
  setLabelText(lblFontName, picked.empty() ? remembered : picked);
}

void frmConformFont::applyFontDoubleClick() { fontSelectState().marker = "MoreClick"; }

// ------------------------------------------------------------------------------------------- the module

std::string fnSelectFont(const std::string& fontCode, bool makePermanent) {
  return selectFont(fontCode, makePermanent, readSetting(kKarvelo, "ScriptName"));
}

std::string FontSelect::SelectFont(const std::string& strFontCode, bool DisplayMakePaermenent) {
  return selectFont(strFontCode, DisplayMakePaermenent, "");
}

std::string FontSelect::ConformFont(const std::string& strFontCode) {
  // Written first so that the final read has an answer whether or not the dialog appears. With a
  // default of "A", the result is "A" unless the user applies "B" and presses OK, which overwrites
  // the setting with "B".
  writeSetting(kOutput, "FontName", AddCodeList().ReadDefaultFont(strFontCode));
  if (readSetting(kKarvelo, "ShowFontSelect") == "1") {
    std::unique_ptr<frmConformFont>& form = conformHolder();
    if (!form) {
      form = std::make_unique<frmConformFont>();
      form->load();
    }
    // A form left over from an earlier call still carries the old code and font, so both labels
    // are set at each showing.
    setLabelText(form->lblFontCode, strFontCode);
    setLabelText(form->lblFontName, AddCodeList().ReadDefaultFont(strFontCode));
    form->activate();
    ui::formRunner().runModal(*form);
    if (form->unloadRequested) form.reset();
  }
  return readSetting(kOutput, "FontName");
}

}  // namespace karvelo::catalogs

/*
 * Runs the modal forms in which a user picks fields, a table or a worksheet, and leaves the answer
 * in shared places instead of returning it. The table and worksheet forms write the chosen name to
 * the one DialogState they hold by reference, and an empty name there after the form hides means
 * Cancel. The field form fills flag arrays that its owner must set before OK. TableDialogs builds
 * a form when it is first asked for, and bind has to run before a form shows a message. Forms hide
 * rather than close, so activate must reset what an earlier call left behind.
 */
#include "table_dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

#include <cmath>

#include "controls.h"
#include "formats.h"
#include "legacytext.h"
#include "msgboxdv.h"
#include "documenttranscoder.h"
#include "registry.h"
#include "runner.h"
#include "skin.h"
#include "tooltip.h"
#include "transcoder_internal.h"

namespace karvelo::tableroad {

using namespace karvelo::ui;

namespace {

// The form's pictures and tips; a missing picture leaves the button as it is.
void skin(QWidget* form) {
  // Pictures and tips are tried separately, so a failure in the first still lets the second run
  // and never stops a form's constructor.
  try {
    AddMoviesToswfButts(form);
  } catch (...) {
  }
  try {
    SetToolTip(form);
  } catch (...) {
  }
}

std::string upperText(const std::string& s) {
  std::string out = s;
  // toupper is undefined for negative values, and bytes above 0x7F may be negative as plain char,
  // hence the cast through unsigned char.
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Cuts spaces only; tabs stay. "  ab " gives b = 2 and a last position of 3, so 2 characters are
// kept. A string of spaces alone gives an empty one, which callers use as the test for a blank
// name.
std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Prefers the 8-bit text stored by addEntry and falls back to the visible text for items added
// another way. A row that does not exist, such as -1 when nothing is current, gives an empty
// string, so callers can pass currentRow() unchecked.
std::string itemBytes(QListWidget* list, int row) {
  auto* item = list->item(row);
  if (!item) return {};
  QVariant bytes = item->data(Qt::UserRole + 1);
  return bytes.isValid() ? bytes.toByteArray().toStdString() : item->text().toStdString();
}

// Registry subkey for OverWriteFile, which is set to "2" when the chosen name is already in a list
// and to "0" ahead of that search.
const char* const kOutput = "Software\\Karvelo\\Output";

}  // namespace

// Adds a list entry that keeps its 8-bit text (shown through the Windows-1252 bridge).
void addEntry(QListWidget* list, const std::string& bytes);
void addEntry(QListWidget* list, const std::string& bytes) {
  // Names in a legacy face (the field dialog's converted headers) are shown as that face shows them.
  QFont shown = list->font();
  // fromLatin1 gives each byte the character of the same number. Other faces go through
  // LegacyText, which receives a pointer to the font and can change it, so the font is set on the
  // item only after this call.
  const QString text = list->font().family() == "MS Sans Serif"
                           ? QString::fromLatin1(bytes.data(), static_cast<int>(bytes.size()))
                           : LegacyText::display(bytes, list->font(), &shown);
  auto* item = new QListWidgetItem(text);
  item->setFont(shown);
  // The untouched bytes travel with the item, so itemBytes returns what the caller passed and not
  // a conversion of the displayed text. The explicit length keeps zero bytes too.
  item->setData(Qt::UserRole + 1, QByteArray(bytes.data(), static_cast<int>(bytes.size())));
  list->addItem(item);
}
// Gives code outside this file the same lookup, fallback and empty result as itemBytes.
std::string entryText(QListWidget* list, int row) { return itemBytes(list, row); }

// ---- frmSelfields ----------------------------------------------------------------------------------------

frmSelfields::frmSelfields() {
  setObjectName("frmSelfields");
  setWindowTitle("Select Fields");
  setModal(true);
  setFixedSize(px(4800), px(4200));
  imgMain = formBackground(this, 4800, 4200);
  lblSelFields = captionLabel(this, "lblSelFields", 240, 120, 3300, 285, "Convert Following Fields");
  lstSelFields = make<QListWidget>(this, "ListBox", "lstSelFields", 240, 480, 3300, 2880);
  lstSelFields->setSelectionMode(QAbstractItemView::MultiSelection);
  // This hidden list holds the full column order of a workbook input, unnamed columns included.
  // okClick carries the visible selection over to it and reads the flags from there.
  lstSelFieldsDummy = make<QListWidget>(this, "ListBox", "lstSelFieldsDummy", 5000, 480, 1200, 1200);
  lstSelFieldsDummy->setSelectionMode(QAbstractItemView::MultiSelection);
  lstSelFieldsDummy->hide();
  optSelAllFields = make<QCheckBox>(this, "CheckBox", "optSelAllFields", 240, 3480, 255, 255);
  lblSelAllFields = captionLabel(this, "lblSelAllFields", 540, 3480, 2000, 285, "Select All");
  swfOk = imageButton(this, "swfOk", 3960, 600);
  swfCancel = imageButton(this, "swfCancel", 3960, 1260);
  cmdOk = captionLabel(this, "cmdOk", 3960, 1080, 480, kTwips, "Ok");
  cmdCancel = captionLabel(this, "cmdCancel", 3960, 1740, 480, kTwips, "Cancel");
  // The captions go behind their sibling widgets, so they cannot cover the picture buttons.
  cmdOk->lower();
  cmdCancel->lower();
  ScriptButton1 = new ScriptButton(this);
  ScriptButton1->setObjectName("ScriptButton1");
  ScriptButton1->move(px(3600), px(3480));
  swfOk->Click = [this] { okClick(); };
  swfCancel->Click = [this] { cancelClick(); };
  // itemClicked comes from the mouse and not from setSelected, so the selecting done in checkClick
  // does not call back into listClick.
  connect(lstSelFields, &QListWidget::itemClicked, this, [this] { listClick(); });
  // clicked is not emitted by setChecked, unlike toggled. Code that changes the box itself must
  // therefore call checkClick when it wants the rows to follow.
  connect(optSelAllFields, &QCheckBox::clicked, this, [this] { checkClick(); });
  lblSelAllFields->installEventFilter(this);
  skin(this);
  ScriptButton1->RefreshForm("");
}

// True for a capital F followed by digits alone: "F2" and "F10" pass, "F", "f2" and "F2a" do not.
// The length test matters because all_of is true for an empty range.
bool frmSelfields::CheckForFNumeric(const std::string& FieldName) {
  if (FieldName.size() < 2 || FieldName[0] != 'F') return false;
  return std::all_of(FieldName.begin() + 1, FieldName.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Turns the selected rows into flags. For a plain table row i is field i; for a workbook the
// visible list leaves columns out, so each name is first looked up in the hidden list to find its
// real position.
void frmSelfields::okClick() {
  const std::string c = inputConnect ? inputConnect() : "";
  const formats::Format* family = formats::family(c);
  const bool workbook = family && family->store == formats::Store::Worksheet;
  const int n = lstSelFields->count();
  // A workbook input whose lists were filled as a plain table (no second list) is stored as a table: the visible
  // list is then the field order itself.
  if (!workbook || lstSelFieldsDummy->count() == 0) {
    // The arrays hold 501 flags, so later rows are ignored. Flags beyond the end of the list are
    // not touched.
    for (int i = 0; i < n && i < 501; ++i) (*fieldConvert)[i] = lstSelFields->item(i)->isSelected();
  } else {
    const int m = lstSelFieldsDummy->count();
    // The hidden list lives on between calls, so an earlier choice has to be cleared before the
    // new one is marked.
    for (int k = 0; k < m; ++k) lstSelFieldsDummy->item(k)->setSelected(false);
    for (int i = 0; i < n && i < 501; ++i) {
      if (!lstSelFields->item(i)->isSelected()) {
        (*fieldSelection)[i] = false;
        continue;
      }
      (*fieldSelection)[i] = true;
      const std::string text = itemBytes(lstSelFields, i);
      // With hidden columns Name, F2, F3, City and only Name selected, k = 0 matches, f runs over
      // 1 and 2 and stops at City. The result in fieldConvert is true, true, true, false.
      for (int k = 0; k < m; ++k) {
        if (itemBytes(lstSelFieldsDummy, k) != text) continue;
        lstSelFieldsDummy->item(k)->setSelected(true);
        // The unnamed columns after a named one belong to it.
        for (int f = k + 1; f < m && CheckForFNumeric(itemBytes(lstSelFieldsDummy, f)); ++f) {
          lstSelFieldsDummy->item(f)->setSelected(true);
        }
        break;
      }
    }
    // fieldConvert follows the hidden list's column order, while fieldSelection above follows the
    // visible rows; the two indexes must not be mixed.
    for (int j = 0; j < m && j < 501; ++j) (*fieldConvert)[j] = lstSelFieldsDummy->item(j)->isSelected();
  }
  hide();
  // The selection has been copied out by now. Only the visible list is emptied; the hidden one
  // keeps its entries, and its count decides which branch okClick takes.
  lstSelFields->clear();
}

// Leaves both flag arrays as they were, so the previous choice stays in force.
void frmSelfields::cancelClick() {
  hide();
  lstSelFields->clear();
}

// Keeps the "Select All" box in step with the rows: one unselected row is enough to clear it, and
// it is set only when the loop finds none.
void frmSelfields::listClick() {
  const int n = lstSelFields->count();
  for (int i = 0; i < n; ++i) {
    if (!lstSelFields->item(i)->isSelected()) {
      // Tells checkClick that the box is being cleared because of a row click. Without the flag,
      // deselecting one row would deselect all the others.
      ListClicked = true;
      optSelAllFields->setChecked(false);
      checkClick();
      return;
    }
  }
  optSelAllFields->setChecked(true);
}

void frmSelfields::checkClick() {
  // Remembered so that the current row can be put back after the selection has been rewritten.
  const int current = lstSelFields->currentRow();
  if (optSelAllFields->isChecked()) {
    for (int i = 0; i < lstSelFields->count(); ++i) lstSelFields->item(i)->setSelected(true);
  } else if (ListClicked) {
    // The flag serves for one call only; left set, it would make the user's next clearing of the
    // box do nothing.
    ListClicked = false;
    return;
  } else {
    for (int i = 0; i < lstSelFields->count(); ++i) lstSelFields->item(i)->setSelected(false);
  }
  // NoUpdate moves the current row without touching the selection that was just set.
  if (current >= 0) lstSelFields->setCurrentRow(current, QItemSelectionModel::NoUpdate);
  ListClicked = false;
}

void frmSelfields::labelClick() {
  // setChecked emits no clicked signal, so the rows are brought into line by the direct call that
  // follows.
  optSelAllFields->setChecked(!optSelAllFields->isChecked());
  checkClick();
}

// ---- frmSelTbl and FrmNewSelTbl --------------------------------------------------------------------------

frmSelTbl::frmSelTbl(bool existing_, DialogState& state, DialogHost& host)
    : existing(existing_), state_(state), host_(host) {
  setObjectName(existing ? "frmSelTbl" : "FrmNewSelTbl");
  setWindowTitle(existing ? "Select Table " : "Specify Table Name");
  setModal(true);
  // Sizes are in twips. In the existing form the name row starts at 2220, below the height of
  // 2190, so it comes into view only when the form grows.
  const int w = existing ? 4365 : 4410, h = existing ? 2190 : 1875;
  setFixedSize(px(w), px(h));
  imgMain = formBackground(this, w, 4000);
  lblTbl = existing ? captionLabel(this, "lblTbl", 30, 0, 2430, 315, "Select Table Name")
                    : captionLabel(this, "lblTbl", 120, 30, 3420, 855, "Select Table Name");
  // In the other form the list sits at 3360 under a height of 1875. It is out of sight there, yet
  // matchAndHide still searches it.
  lstTable = existing ? make<QListWidget>(this, "ListBox", "lstTable", 120, 390, 3225, 1740)
                      : make<QListWidget>(this, "ListBox", "lstTable", 240, 3360, 3225, 1740);
  swfOk = imageButton(this, "swfOk", existing ? 3600 : 3660, existing ? 240 : 360);
  swfCancel = imageButton(this, "swfCancel", existing ? 3600 : 3660, existing ? 810 : 930);
  swfNew = imageButton(this, "swfNew", existing ? 3600 : 3840, existing ? 1380 : 3990);
  cmdOk = captionLabel(this, "cmdOk", existing ? 3840 : 4050, 630, 525, kTwips, "OK");
  cmdCancel = captionLabel(this, "cmdCancel", existing ? 3600 : 3810, 2490, 75, kTwips, "Cancel");
  cmdOk->lower();
  cmdCancel->lower();
  cmdNew = captionLabel(this, "cmdNew", existing ? 3600 : 3810, existing ? 1920 : 4530, 555, 285, "New");
  lblTableNm = captionLabel(this, "lblTableNm", 120, existing ? 2220 : 3180, 2880, 225, "Enter New Table Name");
  txtTableNm = make<QLineEdit>(this, "TextBox", "txtTableNm", existing ? 120 : 150, existing ? 2520 : 1170, 3225, 360);
  if (existing) {
    lblTableNm->hide();
    txtTableNm->hide();
  }
  ScriptButton1 = new ScriptButton(this);
  ScriptButton1->setObjectName("ScriptButton1");
  // Placed to the right of the form's edge, so it is present but not seen.
  ScriptButton1->move(px(w + 100), 0);
  swfOk->Click = [this] { okClick(); };
  swfCancel->Click = [this] { cancelClick(); };
  // The picture button empties the name box first, which turns OK off through textChanged. A click
  // on the cmdNew caption goes straight to newClick and keeps the text.
  swfNew->Click = [this] {
    txtTableNm->clear();
    newClick();
  };
  cmdNew->installEventFilter(this);
  txtTableNm->installEventFilter(this);
  connect(lstTable, &QListWidget::itemClicked, this, [this] { listClick(); });
  connect(lstTable, &QListWidget::itemDoubleClicked, this, [this] { listDoubleClick(); });
  // textChanged also fires for setText and clear, so OK follows the box whether the user or the
  // code changed it.
  connect(txtTableNm, &QLineEdit::textChanged, this, [this] { textChanged(); });
  skin(this);
  setOkAllowed(false);
}

// The button and its caption must change together, because okAllowed reads the caption alone.
void frmSelTbl::setOkAllowed(bool allowed) {
  swfOk->setEnabled(allowed);
  cmdOk->setEnabled(allowed);
}
bool frmSelTbl::okAllowed() const { return cmdOk->isEnabled(); }
// Ends the form the given margin below the top of the name label: 2220 + 350 gives about 2570
// twips, short of the text box at 2520 plus its height.
int frmSelTbl::collapsedHeight(int margin) const { return lblTableNm->y() * kTwips + margin; }
// Leaves one and a half box heights free under the name box: 2520 + 2.5 * 360 gives about 3420
// twips.
int frmSelTbl::expandedHeight() const {
  return static_cast<int>(std::floor(txtTableNm->y() * kTwips + 2.5 * txtTableNm->height() * kTwips));
}
// The form has a fixed size, so its height is changed by fixing a new one; a plain resize would be
// held to the old limits.
void frmSelTbl::setHeightTwips(int twips) { setFixedHeight(px(twips)); }
int frmSelTbl::heightTwips() const { return height() * kTwips; }

// Adapts the reused form to the coming call and needs IsInputTable to be set beforehand. OK stays
// off until a row is clicked or the name changes, even if the box still holds text.
void frmSelTbl::activate() {
  try {
    setOkAllowed(false);
    if (state_.IsInputTable) {
      // Hiding New does more than remove a button: okClick and listDoubleClick read cmdNew's
      // hidden state to tell an input from an output.
      swfNew->hide();
      cmdNew->hide();
      state_.NewTableEntryShown = false;
      if (existing) setHeightTwips(collapsedHeight(350));
    } else {
      swfNew->show();
      cmdNew->show();
      // If the user opened the name row in an earlier output call, the form comes back at full
      // height.
      if (existing && state_.NewTableEntryShown) {
        lblTableNm->show();
        txtTableNm->show();
        setHeightTwips(expandedHeight());
      }
    }
    ScriptButton1->RefreshForm("");
  } catch (const std::exception& e) {
    if (host_.report) host_.report("fmselTb_frm.act", errorNumber(e));
  }
}

// Looks the name up without regard to case, so "orders" finds "Orders". A hit records the
// overwrite and hides the form; a miss changes nothing and leaves the next step to the caller.
// SelectedTableName must already be set.
bool frmSelTbl::matchAndHide(const std::string& name) {
  const std::string u = upperText(name);
  for (int i = 0; i < lstTable->count(); ++i) {
    if (upperText(itemBytes(lstTable, i)) == u) {
      if (host_.writeSetting) host_.writeSetting(kOutput, "OverWriteFile", "2");
      hide();
      return true;
    }
  }
  return false;
}

void frmSelTbl::okClick() {
  // The Return key reaches this method without going through the button, so the enabled state is
  // tested here again.
  if (!okAllowed()) return;
  try {
    const std::string typed = txtTableNm->text().toLatin1().toStdString();
    const int row = lstTable->currentRow();
    // A row can stay current after it is deselected, so both conditions are needed before its name
    // counts as chosen.
    const std::string selected = row >= 0 && lstTable->item(row)->isSelected() ? itemBytes(lstTable, row) : "";
    if (!trimmed(selected).empty()) {
      state_.SelectedTableName = selected;
      if (existing) {
        lblTableNm->show();
        txtTableNm->show();
        setHeightTwips(expandedHeight());
      }
      if (typed.empty()) return;
      // An input must be a table that exists, so the selected row wins over any edit in the box.
      // isHidden looks at the caption's own state and not at whether the form is on screen.
      if (cmdNew->isHidden()) {
        hide();
        return;
      }
      // For an output the box wins: clicking "Orders" and then typing a 2 after it yields
      // "Orders2", not the selected row.
      state_.SelectedTableName = typed;
      if (!matchAndHide(typed)) hide();
      return;
    }
    if (trimmed(typed).empty()) {
      host_.message("msg077", "");
      return;
    }
    const std::string t = trimmed(typed);
    // Compares the whole trimmed name with one character. Single key presses are handled by
    // keyTyped.
    if (t == "." || t == "!" || t == "[" || t == "]" || t == "`") {
      host_.message("msg079", "");
      txtTableNm->clear();
      return;
    }
    if (cmdNew->isHidden()) {
      hide();
      return;
    }
    state_.SelectedTableName = typed;
    // Must come before matchAndHide, which replaces the "0" with "2" when the name is already
    // listed.
    if (existing && host_.writeSetting) host_.writeSetting(kOutput, "OverWriteFile", "0");
    if (!matchAndHide(typed)) hide();
  } catch (const std::exception& e) {
    if (host_.report) host_.report("fmselTb_ok.cl", errorNumber(e));
  }
}

void frmSelTbl::cancelClick() {
  // The empty name is how the caller learns of a Cancel, so it is cleared before the form hides.
  state_.SelectedTableName.clear();
  hide();
}

void frmSelTbl::newClick() {
  try {
    lblTableNm->show();
    txtTableNm->show();
    if (existing) setHeightTwips(expandedHeight());
    txtTableNm->setFocus();
    // Read by the next activate for an output, and reset there for an input.
    state_.NewTableEntryShown = true;
  } catch (const std::exception& e) {
    if (host_.report) host_.report("fmselTb_nw.cl", errorNumber(e));
  }
}

void frmSelTbl::listClick() {
  const std::string t = itemBytes(lstTable, lstTable->currentRow());
  state_.SelectedTableName = t;
  txtTableNm->setText(QString::fromLatin1(t.c_str()));
  // setText emits nothing when the box already holds this name, which can happen because activate
  // turns OK off without emptying the box. OK is therefore set here directly.
  setOkAllowed(!txtTableNm->text().isEmpty());
}

// Takes the double-clicked row, or the typed name if the row gives no text. An input hides at
// once; an output goes through matchAndHide, so the overwrite is recorded and the form stays open
// if the name is not listed.
void frmSelTbl::listDoubleClick() {
  const std::string selected = itemBytes(lstTable, lstTable->currentRow());
  const std::string typed = txtTableNm->text().toLatin1().toStdString();
  if (!selected.empty()) {
    state_.SelectedTableName = selected;
    if (cmdNew->isHidden()) hide();
    else matchAndHide(selected);
  } else if (!typed.empty()) {
    state_.SelectedTableName = typed;
    if (cmdNew->isHidden()) hide();
    else matchAndHide(typed);
  } else {
    // The non-empty script name lets the host show this message in its own form instead of the
    // module's message box.
    host_.message("msg011", "DV");
  }
}

void frmSelTbl::textChanged() { setOkAllowed(!txtTableNm->text().isEmpty()); }

// False means the box must not receive the key. Return is refused as well, because it has already
// been used up as a click on OK.
bool frmSelTbl::keyTyped(char key) {
  if (key == '.' || key == '!' || key == '[' || key == ']' || key == '`') {
    host_.message("msg079", "");
    if (existing) txtTableNm->setFocus();
    return false;
  }
  if (key == '\r') {
    okClick();
    return false;
  }
  return true;
}

void frmSelTbl::closeEvent(QCloseEvent* e) {
  // The close box counts as Cancel. Ignoring the event leaves the form hidden but alive, ready for
  // its next use.
  state_.SelectedTableName.clear();
  hide();
  e->ignore();
}

bool frmSelTbl::eventFilter(QObject* o, QEvent* e) {
  // A QLabel has no click signal, so the button release on the caption stands in for one.
  if (o == cmdNew && e->type() == QEvent::MouseButtonRelease) {
    newClick();
    return true;
  }
  if (o == txtTableNm && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // A filter returns true to swallow an event, the opposite of keyTyped's answer, hence the
    // negation. Both Enter keys are passed on as '\r'.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) return !keyTyped('\r');
    const QString t = k->text();
    // Only single ASCII characters are tested. Backspace passes keyTyped and still reaches the
    // box; keys with no text or with other characters go on unfiltered.
    if (t.size() == 1 && t[0].unicode() < 128) return !keyTyped(static_cast<char>(t[0].unicode()));
  }
  return QDialog::eventFilter(o, e);
}

// ---- frmSelXL and FrmNewSelXl ----------------------------------------------------------------------------

frmSelXL::frmSelXL(bool existing_, DialogState& state, DialogHost& host)
    : existing(existing_), state_(state), host_(host) {
  setObjectName(existing ? "frmSelXL" : "FrmNewSelXl");
  setWindowTitle(existing ? "Select Table From Spreadsheet" : "Specify New WorkSheet");
  setModal(true);
  const int w = existing ? 7140 : 5985, h = existing ? 2790 : 2730;
  setFixedSize(px(w), px(h));
  imgMain = formBackground(this, w, 4000);
  lblHead = existing ? captionLabel(this, "lblHead", 120, 300, 5835, 855,
                                    "Spreadsheet file you have selected contains more than one worksheet or range. "
                                    "Which worksheet or named range you want to import")
                     : captionLabel(this, "lblHead", 120, 510, 5115, 615, "label");
  lblHead->setWordWrap(true);
  // Index 0 stands for worksheets and 1 for named ranges, in Opt and in lstTable alike.
  Opt[0] = make<QRadioButton>(this, "OptionButton", "Opt0", existing ? 240 : 630, existing ? 1470 : 1350, 240, 240);
  Opt[1] = make<QRadioButton>(this, "OptionButton", "Opt1", existing ? 240 : 2730, existing ? 1800 : 1350, 240, 240);
  // Label1 and Label2 are not re-captioned (their names do not begin with "lbl"): they keep their text.
  Label1 = make<QLabel>(this, "Label", "Label1", existing ? 480 : 870, existing ? 1470 : 1350, 2000, 285);
  Label1->setText(existing ? "Show Worksheets" : "Worksheet");
  Label2 = make<QLabel>(this, "Label", "Label2", existing ? 480 : 2970, existing ? 1800 : 1350, 2000, 285);
  Label2->setText(existing ? "Show Named Range" : "Named Range");
  for (int i = 0; i < 2; ++i) {
    // Both lists share one position, and optClick decides which of them shows. In the new-workbook
    // form they lie at 3300, below its height of 2730, but are still searched for matches.
    lstTable[i] = existing ? make<QListWidget>(this, "ListBox", i ? "lstTable1" : "lstTable0", 2880, 1320, 3075, 1425)
                           : make<QListWidget>(this, "ListBox", i ? "lstTable1" : "lstTable0", 120, 3300, 3075, 1425);
  }
  lstTable[1]->hide();
  swfOk = imageButton(this, "swfOk", existing ? 6270 : 5220, existing ? 360 : 420);
  swfCancel = imageButton(this, "swfCancel", existing ? 6270 : 5220, existing ? 990 : 1020);
  swfNew = imageButton(this, "swfNew", existing ? 6300 : 7050, existing ? 1650 : 1680);
  cmdOk = captionLabel(this, "cmdOk", existing ? 6270 : 5220, 900, 480, kTwips, "OK");
  cmdCancel = captionLabel(this, "cmdCancel", existing ? 6270 : 5220, 1500, 480, kTwips, "Cancel");
  cmdOk->lower();
  cmdCancel->lower();
  cmdNew = captionLabel(this, "cmdNew", existing ? 6300 : 7050, existing ? 2190 : 2220, 555, 285, "New");
  lblTableNm = captionLabel(this, "lblTableNm", existing ? 150 : 180, existing ? 2910 : 2100,
                            existing ? 2175 : 3375, 285, "Enter New Sheet Name");
  txtTableNm = make<QLineEdit>(this, "TextBox", "txtTableNm", existing ? 2400 : 3630, existing ? 2880 : 2070,
                               existing ? 3555 : 2115, 345);
  if (existing) txtTableNm->hide();
  lblSample = captionLabel(this, "lblSample", 90, 3390, 3000, 285, "");
  lblSample->hide();
  ScriptButton1 = new ScriptButton(this);
  ScriptButton1->setObjectName("ScriptButton1");
  ScriptButton1->move(px(w + 100), 0);
  swfOk->Click = [this] { okClick(); };
  swfCancel->Click = [this] { cancelClick(); };
  swfNew->Click = [this] {
    txtTableNm->clear();
    newClick();
  };
  for (int i = 0; i < 2; ++i) {
    connect(Opt[i], &QRadioButton::clicked, this, [this, i] { optClick(i); });
    connect(lstTable[i], &QListWidget::itemClicked, this, [this, i] { listClick(i); });
    connect(lstTable[i], &QListWidget::itemDoubleClicked, this, [this, i] { listDoubleClick(i); });
  }
  Label1->installEventFilter(this);
  Label2->installEventFilter(this);
  cmdNew->installEventFilter(this);
  txtTableNm->installEventFilter(this);
  connect(txtTableNm, &QLineEdit::textChanged, this, [this] { textChanged(); });
  SelectedSheetName.clear();
  skin(this);
  setOkAllowed(false);
  Opt[0]->setChecked(true);
  // setChecked does not emit clicked, so the matching list is brought up by hand.
  optClick(0);
  ScriptButton1->RefreshForm("");
}

void frmSelXL::setOkAllowed(bool allowed) {
  swfOk->setEnabled(allowed);
  cmdOk->setEnabled(allowed);
}
bool frmSelXL::okAllowed() const { return cmdOk->isEnabled(); }
// Here the label stands at 2910, so a margin of 350 gives about 3260 twips.
int frmSelXL::collapsedHeight(int margin) const { return lblTableNm->y() * kTwips + margin; }
int frmSelXL::expandedHeight() const {
  return static_cast<int>(std::floor(txtTableNm->y() * kTwips + 2.5 * txtTableNm->height() * kTwips));
}
void frmSelXL::setHeightTwips(int twips) { setFixedHeight(px(twips)); }
int frmSelXL::heightTwips() const { return height() * kTwips; }

// Empties both lists at once, so no ranges of an earlier workbook remain beside new worksheets.
// The name box and SelectedSheetName are not touched.
void frmSelXL::FlushLst() {
  lstTable[0]->clear();
  lstTable[1]->clear();
}

void frmSelXL::activate() {
  try {
    // If the box held text, this fires textChanged, which also empties SelectedSheetName and turns
    // OK off. A name from the previous call cannot be confirmed by mistake.
    txtTableNm->clear();
    if (state_.IsInputTable) {
      if (existing) setHeightTwips(collapsedHeight(350));
      swfNew->hide();
      cmdNew->hide();
    } else {
      swfNew->show();
      cmdNew->show();
    }
    state_.NewSheetEntryShown = false;
    ScriptButton1->RefreshForm("");
  } catch (const std::exception& e) {
    if (host_.report) host_.report("fmsel_frm.act", errorNumber(e));
  }
}

// Searches both lists, whichever is showing, because a new sheet may clash with a range as well. A
// trailing "$" on the wanted name is tolerated: "Sheet1$" matches an entry "Sheet1", but "Sheet1"
// does not match an entry "Sheet1$".
bool frmSelXL::matchAndHide(const std::string& name) {
  const std::string u = upperText(name);
  for (int l = 0; l < 2; ++l) {
    for (int i = 0; i < lstTable[l]->count(); ++i) {
      const std::string e = upperText(itemBytes(lstTable[l], i));
      if (e == u || e + "$" == u) {
        if (host_.writeSetting) host_.writeSetting(kOutput, "OverWriteFile", "2");
        hide();
        return true;
      }
    }
  }
  return false;
}

void frmSelXL::okClick() {
  if (!okAllowed()) return;
  // SelectedSheetName holds the last clicked or typed name and comes first; the box is read only
  // when it is blank.
  const std::string sheet = trimmed(SelectedSheetName);
  if (!sheet.empty()) {
    if (sheet == "*" || sheet == ":" || sheet == "?" || sheet == "[" || sheet == "\\") {
      host_.message("msg078", "");
      txtTableNm->clear();
      return;
    }
    state_.SelectedTableName = SelectedSheetName;
    // Written ahead of the search, so that a match in matchAndHide can turn it into "2".
    if (host_.writeSetting) host_.writeSetting(kOutput, "OverWriteFile", "0");
    if (cmdNew->isHidden()) {
      hide();
      return;
    }
    if (!matchAndHide(SelectedSheetName)) hide();
    return;
  }
  // Reached, for example, after a switch between worksheets and ranges: optClick empties
  // SelectedSheetName but leaves the text in the box, which then supplies the name.
  const std::string typed = txtTableNm->text().toLatin1().toStdString();
  if (trimmed(typed).empty()) {
    host_.message("msg077", "");
    return;
  }
  state_.SelectedTableName = typed;
  if (cmdNew->isHidden()) {
    hide();
    return;
  }
  if (!matchAndHide(typed)) hide();
}

void frmSelXL::cancelClick() {
  state_.SelectedTableName.clear();
  hide();
}

void frmSelXL::newClick() {
  try {
    // An input cannot name a new sheet, so the name row stays closed.
    if (state_.IsInputTable) return;
    lblTableNm->show();
    txtTableNm->show();
    if (existing) setHeightTwips(expandedHeight());
    txtTableNm->setFocus();
    state_.NewSheetEntryShown = true;
  } catch (const std::exception& e) {
    if (host_.report) host_.report("fmselXl_nw.cl", errorNumber(e));
  }
}

void frmSelXL::optClick(int index) {
  lstTable[index]->show();
  lstTable[1 - index]->hide();
  if (existing) setDesignCaption(lblSample, index == 0 ? "Sample data for worksheet" : "Sample data for named range");
  // The earlier choice belongs to the list that has just been hidden, so it must not be confirmed
  // from the other one.
  SelectedSheetName.clear();
}

void frmSelXL::listClick(int index) {
  SelectedSheetName = itemBytes(lstTable[index], lstTable[index]->currentRow());
  if (txtTableNm->isEnabled()) txtTableNm->setText(QString::fromLatin1(SelectedSheetName.c_str()));
  // setText fires textChanged, which overwrites SelectedSheetName with the box's version of the
  // name. Reading the item again restores its exact bytes.
  SelectedSheetName = itemBytes(lstTable[index], lstTable[index]->currentRow());
}

void frmSelXL::listDoubleClick(int index) {
  // Fills SelectedSheetName and, through the name box, enables OK; okClick would return at once
  // otherwise.
  listClick(index);
  okClick();
}

void frmSelXL::textChanged() {
  // Typing replaces the choice made in the list: after a click on "Sheet1", adding a 0 makes the
  // name "Sheet10".
  SelectedSheetName = txtTableNm->text().toLatin1().toStdString();
  setOkAllowed(!txtTableNm->text().isEmpty());
}

// Works as in the table form, with the characters refused for sheet names.
bool frmSelXL::keyTyped(char key) {
  if (key == '*' || key == ':' || key == '?' || key == '[' || key == '\\') {
    host_.message("msg078", "");
    txtTableNm->setFocus();
    return false;
  }
  if (key == '\r') {
    okClick();
    return false;
  }
  return true;
}

void frmSelXL::closeEvent(QCloseEvent* e) {
  // Closing by the close box is a Cancel: it never hands back the name of an earlier dialog.
  state_.SelectedTableName.clear();
  hide();
  e->ignore();
}

bool frmSelXL::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    if (o == Label1) {
      // Acts only on a real change; repeating optClick for the active option would throw away the
      // sheet already chosen. setChecked emits no clicked, so optClick is called here.
      if (!Opt[0]->isChecked()) Opt[0]->setChecked(true), optClick(0);
      return true;
    }
    if (o == Label2) {
      if (!Opt[1]->isChecked()) Opt[1]->setChecked(true), optClick(1);
      return true;
    }
    if (o == cmdNew) {
      newClick();
      return true;
    }
  }
  if (o == txtTableNm && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // The negation turns keyTyped's "accepted" into the filter's "swallow".
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) return !keyTyped('\r');
    const QString t = k->text();
    if (t.size() == 1 && t[0].unicode() < 128) return !keyTyped(static_cast<char>(t[0].unicode()));
  }
  return QDialog::eventFilter(o, e);
}

// ---- the dialogs of the process --------------------------------------------------------------------------

TableDialogs& TableDialogs::instance() {
  // Built on the first call and kept until the process ends, which lets the forms hold references
  // to state and host for as long as they live.
  static TableDialogs dialogs;
  return dialogs;
}

// A form built here, also after unload, starts with null array pointers; the owner has to set them
// before OK can store anything.
frmSelfields& TableDialogs::selFields() {
  if (!selFields_) selFields_ = std::make_unique<frmSelfields>();
  return *selFields_;
}
frmSelTbl& TableDialogs::selTbl() {
  // true selects the layout and rules for an existing database, false in newSelTbl those for a new
  // one. Both share one state, so the last form used decides SelectedTableName.
  if (!selTbl_) selTbl_ = std::make_unique<frmSelTbl>(true, state, host);
  return *selTbl_;
}
frmSelTbl& TableDialogs::newSelTbl() {
  if (!newSelTbl_) newSelTbl_ = std::make_unique<frmSelTbl>(false, state, host);
  return *newSelTbl_;
}
frmSelXL& TableDialogs::selXL() {
  if (!selXL_) selXL_ = std::make_unique<frmSelXL>(true, state, host);
  return *selXL_;
}
frmSelXL& TableDialogs::newSelXl() {
  if (!newSelXl_) newSelXl_ = std::make_unique<frmSelXL>(false, state, host);
  return *newSelXl_;
}

void TableDialogs::bind(TranscoderModule& module) {
  // The functions keep this plain pointer, so the module must outlive their use or bind must be
  // called again with another one.
  TranscoderModule* m = &module;
  host.message = [m](const std::string& id, const std::string& script) {
    // The form-based box needs both a script name and a thread that may show forms; in other cases
    // the module's own message box is used.
    if (script.empty() || !formsOnThisThread()) {
      m->messageBox(id);
    } else {
      ui::CMsgBoxDv().MsgBoxDv(id, script, ui::mbOkOnly);
    }
  };
  host.report = [m](const std::string& tag, int32_t number) { m->errors().ReportError(tag, number); };
  host.readSetting = [m](const std::string& subkey, const std::string& name) { return m->readSetting(subkey, name); };
  host.writeSetting = [m](const std::string& subkey, const std::string& name, const std::string& value) {
    // A module with a registry file of its own writes there; an empty name selects the default
    // registry.
    clsRegistry reg = m->registryFile.empty() ? clsRegistry() : clsRegistry(m->registryFile);
    reg.WriteValue(kHkeyLocalMachine, subkey, name, value);
  };
}

// References handed out earlier become invalid here. state and host survive, so a form built later
// starts with fresh controls but still sees, for example, NewTableEntryShown.
void TableDialogs::unload() {
  selFields_.reset();
  selTbl_.reset();
  newSelTbl_.reset();
  selXL_.reset();
  newSelXl_.reset();
}

}  // namespace karvelo::tableroad

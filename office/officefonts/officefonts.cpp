/*
 * Finds the number of the font code that a run's face stands for, and asks the user when no list
 * settles it. GetFontCode tries the main database, then the user's English list, then the user's
 * own list, and opens a dialog only when somebody is there to answer. The dialogs write new faces,
 * products and vendors into the user's database, where later lookups find them. They hand their
 * results back through the shared OfficeFontState and their own flags, so those must be set or
 * cleared before a dialog runs and read after it. The Word and workbook converters share this code
 * but differ in what they confirm, ask again and allow to be cancelled.
 */
#include "officefonts.h"

#include <QCloseEvent>
#include <QShowEvent>

#include <algorithm>

#include "controls.h"
#include "cp1252.h"
#include "db.h"
#include "files.h"
#include "msgboxdv.h"
#include "runner.h"
#include "skin.h"
#include "tooltip.h"

namespace fs = std::filesystem;

namespace karvelo::office {

using namespace karvelo::ui;

namespace {

// The AppPath value under this key names the folder that holds main.dll and the user.dll a new
// user list is copied from.
const char* const kKarvelo = "Software\\Karvelo";

// Strips spaces only; tabs stay. Text without any other character is caught first, because there
// is no position to count from. For "  ab " the first position is 2 and the last is 3, so 3 - 2 +
// 1 = 2 characters are kept.
std::string trimSpaces(const std::string& t) {
  const auto b = t.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : t.substr(b, t.find_last_not_of(' ') - b + 1);
}

// The databases and messages work in code page 1252 bytes, the widgets in UTF-16. This reads the
// QString's own buffer through a view, without a copy, so the view must not outlive the call; qtOf
// goes the other way.
std::string bytesOf(const QString& text) {
  return cp1252::narrow(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
}
QString qtOf(const std::string& bytes) {
  std::u16string wide = cp1252::widen(bytes);
  return QString::fromUtf16(wide.data(), qsizetype(wide.size()));
}

// Returns the text the message box gives back for the button pressed. Callers compare it with
// "Ok", even when the box was shown with mbYesNo.
std::string message(const std::string& id, MBoxButtons style = mbOkOnly) {
  return CMsgBoxDv().MsgBoxDv(id, "", style);
}

// A run-time text in a Latin face (a font's name reads the same in every script).
// It is no caption: the scripts do not re-caption it.
void showName(QLabel* l, const std::string& name, bool bold) {
  QFont font("DejaVu Sans");
  font.setPointSizeF(8.25);
  font.setBold(bold);
  l->setFont(font);
  // The name's bytes are kept beside the displayed text, so nameOf returns exactly what was looked
  // up, without a second pass through the code page conversion.
  l->setProperty("fontName", QByteArray::fromStdString(name));
  l->setText(qtOf(name));
}

// A label that showName has not filled gives an empty string, which AddEnglishFont and AddUserFont
// take as nothing to store.
std::string nameOf(const QLabel* l) { return l->property("fontName").toByteArray().toStdString(); }

// Loading a dialog: its pictures, its background, its captions in the current script and its tips.
void dress(QDialog* form, ScriptButton* script, bool tips) {
  AddMoviesToswfButts(form);
  ChangeWallPaper(form);
  script->RefreshForm("");
  if (tips) SetToolTip(form);
}

// Refills a combo from a query whose first column is the visible text. With withId the second
// column travels along as the item's data; without it the query needs only one column.
void fillCombo(QComboBox* combo, db::Database& database, const std::string& sql, bool withId) {
  const QString current = combo->currentText();
  combo->clear();
  for (db::Recordset rs = database.openQuery(sql); !rs.Eof(); rs.MoveNext()) {
    combo->addItem(qtOf(rs.Field(0).text()), withId ? QVariant(qtOf(rs.Field(1).text())) : QVariant());
  }
  // The text was saved before clear() so the user's choice survives a refill. If it is no longer
  // listed, findText gives -1 and nothing is selected.
  combo->setCurrentIndex(combo->findText(current));
}

}  // namespace

// ---- where the font lists are ----------------------------------------------------------------------------

fs::path sharedFolder(const clsRegistry& registry) {
  std::string common = registry.ReadValue(kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                                          "CommonFilesDir");
  // Without a common files folder in the registry the shared folder lies under the program's state
  // folder instead.
  fs::path base = common.empty() ? stateFolder() : fs::path(common);
  return resolveNoCase(base / "Karvelo Shared");
}

fs::path mainDatabase(const clsRegistry& registry) {
  // Despite its extension, main.dll is opened as a database, and so is user.dll.
  return findNoCase(registry.ReadValue(kHkeyLocalMachine, kKarvelo, "AppPath"), "main.dll");
}

// Gives the path of the user's database and, when it is missing, first makes it from the copy in
// the application folder. A list that is already there is left alone, so the faces the user has
// added are kept.
fs::path userDatabase(const clsRegistry& registry) {
  fs::path folder = sharedFolder(registry);
  fs::path user = findNoCase(folder, "user.dll");
  if (!fs::exists(user)) {
    fs::path seed = findNoCase(registry.ReadValue(kHkeyLocalMachine, kKarvelo, "AppPath"), "user.dll");
    std::error_code ec;
    // A failure here is not tested on its own: copy_file sets ec anew, and without the folder it
    // fails too, so the one test after it covers both steps.
    fs::create_directories(folder, ec);
    fs::copy_file(seed, user, ec);
    if (ec) throw db::DbError(db::kFileNotFound, "The user's font list " + user.string() + " cannot be made: " +
                                                     ec.message());
  }
  return user;
}

// ---- GetFontCode -----------------------------------------------------------------------------------------

FontLookup::FontLookup(OfficeFontState& state) : state_(state) {}

// Returns the code as decimal text, or nothing when the run is to keep its text. The first source
// that knows the face wins, so the order of the steps decides between lists that disagree. For
// "Liberation Serif ; Times New Roman" the part before the semicolon is cut out and its spaces
// trimmed, giving "Liberation Serif"; a list without a semicolon is taken whole.
std::optional<std::string> FontLookup::GetFontCode(const std::string& faceList) {
  // A list of faces ("Liberation Serif;Times New Roman", as LibreOffice writes the alternatives of a .doc's font)
  // is the first face, the one the text is set in.
  std::string fontName = faceList.substr(0, faceList.find(';'));
  while (!fontName.empty() && fontName.back() == ' ') fontName.pop_back();
  while (!fontName.empty() && fontName.front() == ' ') fontName.erase(0, 1);
  clsRegistry registry;
  // Resolved before the main list is read, so the user's database exists and the Word converter's
  // SharedFolderPath is set even when the main list gives the answer.
  fs::path user = userDatabase(registry);
  if (state_.kind == ConverterKind::Word) state_.SharedFolderPath = user.parent_path().string();

  // Main list: the codes of every FontList row of this name.
  std::vector<std::pair<int64_t, std::string>> rows;
  {
    db::Database main = db::Database::open(mainDatabase(registry));
    // The face this system sets the document's code in is read in that code: ISCII output is set in
    // DV-TTGanesh, which the lists know as the face of ISFOC DV-TT Ganesh, and an ISCII document must convert
    // back from ISCII.
    if (state_.documentCode != 0 &&
        !main.openQuery("SELECT 1 FROM FontCode WHERE Font_Code_Id = ? AND DefaultFont = ? COLLATE NOCASE",
                        {state_.documentCode, fontName})
             .Eof())
      return std::to_string(state_.documentCode);
    // Goes from the face to the code names that list it, and from those to their FontCode rows.
    // Because IN only tests membership, a face listed twice under one code name still gives that
    // code's row once, and is not mistaken for an ambiguous face.
    for (db::Recordset rs = main.openQuery(
             "SELECT Font_Code_Id, Font_Code FROM FontCode WHERE Font_Code IN "
             "(SELECT Font_Code FROM FontList WHERE Font_Name = ?)",
             {fontName});
         !rs.Eof(); rs.MoveNext()) {
      rows.emplace_back(rs.Field(0).integer().value_or(0), rs.Field(1).text());
    }
  }
  // One match needs no question. With none, the two blocks for several matches are passed over and
  // the user's lists are tried.
  if (rows.size() == 1) return std::to_string(rows[0].first);

  if (rows.size() > 1 && state_.unattended) {
    // Nobody to choose: the code the document was given in, when it is one of them.
    std::string codes;
    // The list of codes is gathered only for the report: rows with codes 3 and 7 give "3, 7". It
    // is dropped as soon as one row turns out to be the input code.
    for (const auto& [id, name] : rows) {
      if (id == state_.unattended->inputCode) return std::to_string(id);
      codes += (codes.empty() ? "" : ", ") + std::to_string(id);
    }
    return unsettled(fontName, "several codes share it (" + codes + "), none of them the input code");
  }

  if (rows.size() > 1) {
    bool remembered = false;
    frmMultipleFonts dialog(state_);
    // The entries are added in the order of rows, so the position clicked in the list is also the
    // index into rows. Sorting or filtering one of them alone would return the wrong code.
    for (const auto& [id, name] : rows) {
      dialog.cmbFontCode->addItem(qtOf(name));
      if (state_.RememberedCode && *state_.RememberedCode == id) remembered = true;
    }
    const bool ask = state_.kind == ConverterKind::Word && state_.AskAgain;
    // An earlier choice is reused only if this face has that code too. With 12 remembered, a face
    // with codes 5 and 12 gives 12 without a question, while one with 5 and 9 is asked about. The
    // Word converter still asks while AskAgain is set; the workbook converter does not.
    if (remembered && !ask) return std::to_string(*state_.RememberedCode);
    formRunner().runModal(dialog);
    // A position kept from an earlier question may lie beyond this list: then no code was chosen.
    if (state_.ChosenCodeIndex < 0 || size_t(state_.ChosenCodeIndex) >= rows.size()) return std::nullopt;
    // Kept for the faces that follow, not just for this one; the test above decides whether it
    // suits them.
    state_.RememberedCode = int32_t(rows[size_t(state_.ChosenCodeIndex)].first);
    return std::to_string(*state_.RememberedCode);
  }

  db::Database users = db::Database::open(user);
  {
    // The English list is asked before the user's own list, so a face that stands in both counts
    // as English.
    db::Recordset rs = users.openQuery("SELECT Font_Code_Id FROM EnglishList WHERE Font_Name = ?", {fontName});
    // A row added by the English answer carries no code: it stands for English text.
    if (!rs.Eof()) return std::to_string(rs.Field(0).integer().value_or(kCodeEnglish));
  }
  {
    // Only the first match is taken here. Unlike in the main list, a face stored under several
    // codes raises no question.
    db::Recordset rs = users.openQuery(
        "SELECT Font_Code_Id, Font_Code FROM FontCode WHERE Font_Code IN "
        "(SELECT Font_Code FROM UserList WHERE Font_Name = ?)",
        {fontName});
    if (!rs.Eof()) return std::to_string(rs.Field(0).integer().value_or(0));
  }

  // The dialog below needs somebody to answer it, so an unattended run has to leave here.
  if (state_.unattended) return unsettled(fontName, "no font list knows it");

  frmAddToFontList dialog(state_);
  dialog.ScriptButton1->RefreshForm("");
  dialog.setFontName(fontName);
  formRunner().runModal(dialog);
  // Closed without an answer: the run keeps its text rather than taking the answer given for another font.
  if (!dialog.answered) return std::nullopt;
  // AnsweredFontCode outlives the dialog and may hold another face's code. It means something only
  // once the dialog has reported an answer.
  return std::to_string(state_.AnsweredFontCode);
}

// For unattended runs only, since state_.unattended is read without a test; both calls in
// GetFontCode check it first. The face is noted in either case, and the settings decide whether
// the run is read in the input code or left as it is.
std::optional<std::string> FontLookup::unsettled(const std::string& fontName, const std::string& reason) {
  const bool fromInput = state_.unattended->unsettledFromInput;
  noteUnsettled(state_, fontName, reason, fromInput);
  if (fromInput) return std::to_string(state_.unattended->inputCode);
  return std::nullopt;
}

// Keeps one entry per face, made on first use. Each call adds one to its count of runs, while the
// reason and the fromInput flag are those of the latest call.
void noteUnsettled(OfficeFontState& state, const std::string& face, const std::string& reason, bool fromInput) {
  FaceRuns& runs = state.unsettled[face];
  runs.reason = reason;
  runs.fromInput = fromInput;
  ++runs.runs;
}

// ---- Module2 ---------------------------------------------------------------------------------------------

void AddEnglishFont(OfficeFontState& state, const std::string& fontName) {
  clsRegistry registry;
  fs::path user = userDatabase(registry);
  if (state.kind == ConverterKind::Word) state.SharedFolderPath = user.parent_path().string();
  try {
    db::Database database = db::Database::open(user);
    db::Recordset rs = database.openTable("EnglishList");
    // An empty name stores no row, yet the answer is still set to English below. A stored row gets
    // only the name; GetFontCode reads its missing code as English.
    if (!fontName.empty()) {
      rs.AddNew();
      rs.SetField("Font_Name", fontName);
      rs.Update();
    }
  } catch (const db::DbError& e) {
    if (state.kind == ConverterKind::Word && e.number() == db::kDuplicateKey) {
      message("msg088");
      return;
    }
    if (e.number() != db::kDuplicateKey) throw;
    // The workbook converter's list already knows the font: it is English all the same.
  }
  // Set only after the database work, so an error that is thrown on leaves the earlier answer
  // untouched.
  state.AnsweredFontCode = kCodeEnglish;
  message("msg049");
}

// Files a face under a listed code and makes that code the answer. The row needs name, code and
// product to be non-empty; the answer is set either way. codeNumber must be decimal text, because
// std::stol throws on anything without leading digits.
void AddUserFont(OfficeFontState& state, const std::string& fontName, const std::string& codeName,
                 const std::string& productName, const std::string& codeNumber) {
  clsRegistry registry;
  fs::path user = userDatabase(registry);
  if (state.kind == ConverterKind::Word) state.SharedFolderPath = user.parent_path().string();
  db::Database database = db::Database::open(user);
  db::Recordset rs = database.openTable("UserList");
  if (!fontName.empty() && !codeName.empty() && !productName.empty()) {
    rs.AddNew();
    rs.SetField("Font_Name", fontName);
    rs.SetField("Product_Name", productName);
    // The code is stored by name, not by number. GetFontCode gets the number back through the
    // FontCode table of the same database, so the name must match a row there.
    rs.SetField("Font_Code", codeName);
    rs.Update();
  }
  state.AnsweredFontCode = int32_t(std::stol(codeNumber));
  message("msg049");
}

// ---- frmMultipleFonts ------------------------------------------------------------------------------------

frmMultipleFonts::frmMultipleFonts(OfficeFontState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName("frmMultipleFonts");
  setWindowTitle("Choose Correct Font");
  setFixedSize(px(5400), px(4200));
  imgMain = formBackground(this, 5400, 4200);
  lblTitle = captionLabel(this, "lblTitle", 240, 180, 4900, 600,
                          "Multiple font codes found for this font. Please select the correct one");
  lblTitle->setWordWrap(true);
  lblFontName = captionLabel(this, "lblFontName", 240, 840, 4900, 300, nullptr);
  lblFontName->setAlignment(Qt::AlignCenter);
  cmbFontCode = make<QListWidget>(this, "ListBox", "cmbFontCode", 240, 1200, 4900, 1600);
  Check1 = make<QCheckBox>(this, "CheckBox", "Check1", 240, 2960, 240, 240);
  lblTempStoreFlag = captionLabel(this, "lblTempStoreFlag", 540, 2940, 2800, 300, "Don't ask again");
  lblHelp = captionLabel(this, "lblHelp", 240, 3480, 1200, 300, "Help");
  swfAdd = imageButton(this, "swfAdd", 4560, 3360);
  // Never seen, but not idle: addClick asks whether this label is enabled before it closes the
  // dialog.
  cmdAdd = captionLabel(this, "cmdAdd", 0, 0, 0, 0, nullptr);
  cmdAdd->hide();
  // Hidden and without size, because it is here for its RefreshForm, which sets the captions in
  // the current script.
  ScriptButton1 = make<ScriptButton>(this, "ScriptButton", "ScriptButton1", 0, 0, 0, 0);
  ScriptButton1->hide();
  // The choice is taken from mouse clicks, not from the list's current row, so moving through the
  // list with the keys chooses nothing. Single and double clicks do the same; neither closes the
  // dialog.
  connect(cmbFontCode, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    entryClicked(cmbFontCode->row(item));
  });
  connect(cmbFontCode, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    entryClicked(cmbFontCode->row(item));
  });
  connect(Check1, &QCheckBox::clicked, this, [this] { checkClicked(); });
  lblTempStoreFlag->installEventFilter(this);
  swfAdd->Click = [this] { addClick(); };
  dress(this, ScriptButton1, state_.kind == ConverterKind::Word);
  // Off until entryClicked has recorded a choice.
  swfAdd->setEnabled(false);
}

bool frmMultipleFonts::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblTempStoreFlag && event->type() == QEvent::MouseButtonPress) {
    // click() rather than setChecked(), because only click() emits the clicked signal that
    // checkClicked is connected to.
    Check1->click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Writes the position into the shared state at once. GetFontCode reads it from there after the
// dialog ends, however it was left.
void frmMultipleFonts::entryClicked(int index) {
  cmbFontCode->setCurrentRow(index);
  state_.ChosenCodeIndex = index;
  clicked = true;
  swfAdd->setEnabled(true);
}

// From here on GetFontCode reuses a remembered code without asking. The workbook converter does so
// anyway and does not read the flag.
void frmMultipleFonts::checkClicked() {
  if (state_.kind == ConverterKind::Word) state_.AskAgain = false;
}

void frmMultipleFonts::addClick() {
  if (cmdAdd->isEnabled()) hide();
}

void frmMultipleFonts::showEvent(QShowEvent* e) {
  // The host's window gets state 2 while this dialog is shown and state 1 when it is hidden. Tying
  // this to the show and hide events covers both ways out, Add and the window's close button. The
  // callback is optional, hence the test.
  if (state_.kind == ConverterKind::Word && state_.setWindowState) state_.setWindowState(2);
  QDialog::showEvent(e);
}
void frmMultipleFonts::hideEvent(QHideEvent* e) {
  if (state_.kind == ConverterKind::Word && state_.setWindowState) state_.setWindowState(1);
  QDialog::hideEvent(e);
}
void frmMultipleFonts::closeEvent(QCloseEvent* e) {
  e->accept();
  hide();
}

// ---- frmAddToFontList ------------------------------------------------------------------------------------

frmAddToFontList::frmAddToFontList(OfficeFontState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName("frmAddToFontList");
  setWindowTitle("Add font to list");
  setFixedSize(px(6000), px(4500));
  imgMain = formBackground(this, 6000, 4500);
  lblFontName = captionLabel(this, "lblFontName", 240, 180, 5500, 300, "This font is not in the font lists:");
  lblEngFontName = captionLabel(this, "lblEngFontName", 240, 540, 5500, 300, nullptr);
  lblText = captionLabel(this, "lblText", 240, 960, 5500, 540, "What kind of font is it?");
  lblText->setWordWrap(true);
  // The heights of the three answer rows; each is shared by a radio button and its two labels, so
  // a row moves as one.
  const int tops[] = {1620, 2220, 2820};
  optEngFont = make<QRadioButton>(this, "OptionButton", "optEngFont", 240, tops[0], 240, 240);
  lblOpt1 = captionLabel(this, "lblOpt1", 540, tops[0], 2400, 300, nullptr);
  lbloptEngFont = captionLabel(this, "lbloptEngFont", 3000, tops[0], 2800, 300, "is an English font");
  optDevFont = make<QRadioButton>(this, "OptionButton", "optDevFont", 240, tops[1], 240, 240);
  lblOpt2 = captionLabel(this, "lblOpt2", 540, tops[1], 2400, 300, nullptr);
  lbloptDevFont = captionLabel(this, "lbloptDevFont", 3000, tops[1], 2800, 300, "is a Devanagari font");
  optCancel = make<QRadioButton>(this, "OptionButton", "optCancel", 240, tops[2], 240, 240);
  lblOpt3 = captionLabel(this, "lblOpt3", 540, tops[2], 2400, 300, nullptr);
  lbloptCancel = captionLabel(this, "lbloptCancel", 3000, tops[2], 2800, 300, "is neither: do not add it");
  swfOk = imageButton(this, "swfOk", 5160, 3660);
  cmdOk = captionLabel(this, "cmdOk", 0, 0, 0, 0, nullptr);
  cmdOk->hide();
  // This hidden label serves as the gate for okClick. engClick and devClick open it together with
  // the visible button.
  cmdOk->setEnabled(false);
  ScriptButton1 = make<ScriptButton>(this, "ScriptButton", "ScriptButton1", 0, 0, 0, 0);
  ScriptButton1->hide();
  // Labels send no click of their own. The filter lets a press on either label of a row act like
  // its radio button.
  for (QLabel* l : {lblOpt1, lbloptEngFont, lblOpt2, lbloptDevFont, lblOpt3, lbloptCancel}) l->installEventFilter(this);
  connect(optEngFont, &QRadioButton::clicked, this, [this] { engClick(); });
  connect(optDevFont, &QRadioButton::clicked, this, [this] { devClick(); });
  swfOk->Click = [this] { okClick(); };
  dress(this, ScriptButton1, state_.kind == ConverterKind::Word);
  swfOk->setEnabled(false);
}

bool frmAddToFontList::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == lblOpt1 || watched == lbloptEngFont) {
      engClick();
      return true;
    }
    if (watched == lblOpt2 || watched == lbloptDevFont) {
      devClick();
      return true;
    }
    if (watched == lblOpt3 || watched == lbloptCancel) {
      cancelOptionClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Must run before the user can answer: okClick reads the face back from lblEngFontName, not from a
// parameter.
void frmAddToFontList::setFontName(const std::string& name) {
  for (QLabel* l : {lblEngFontName, lblOpt1, lblOpt2, lblOpt3}) showName(l, name, true);
}

// Serves both the radio button and its labels, so it checks the button itself. setChecked() does
// not emit clicked, so the handler does not call itself again.
void frmAddToFontList::engClick() {
  optEngFont->setChecked(true);
  cmdOk->setEnabled(true);
  swfOk->setEnabled(true);
  if (state_.kind == ConverterKind::Word && state_.setWindowState) state_.setWindowState(2);
}

void frmAddToFontList::devClick() {
  optDevFont->setChecked(true);
  cmdOk->setEnabled(true);
  swfOk->setEnabled(true);
}

void frmAddToFontList::cancelOptionClick() { optCancel->setChecked(true); }

// Acts on the checked option and tells GetFontCode through answered whether AnsweredFontCode is
// valid. Refusing the confirmation returns early and leaves the dialog open for another choice.
void frmAddToFontList::okClick() {
  if (!cmdOk->isEnabled()) return;
  const bool word = state_.kind == ConverterKind::Word;
  const std::string name = nameOf(lblEngFontName);
  if (optEngFont->isChecked()) {
    // Only the Word converter asks for confirmation; for a workbook the left side is false and no
    // message appears.
    if (word && message("msg089", mbYesNo) != "Ok") return;
    AddEnglishFont(state_, name);
    answered = true;
    close();
  } else if (optDevFont->isChecked()) {
    if (word && message("msg089", mbYesNo) != "Ok") return;
    frmAddFont& add = frmAddFont::of(state_);
    add.ScriptButton1->RefreshForm("");
    showName(add.lblFontName, name, true);
    // The add dialog is reused for one face after another, so the flag from the last one has to be
    // cleared before it runs, or a cancel would pass for an addition.
    add.added = false;
    formRunner().runModal(add);
    // If the add dialog was cancelled this stays false, and GetFontCode returns no code although
    // this dialog closes.
    answered = add.added;
    close();
  } else if (optCancel->isChecked()) {
    // The run is treated as English but no list gets a row, so the next lookup of the same face
    // asks again.
    state_.AnsweredFontCode = kCodeEnglish;
    message("msg051", word ? mbYesNo : mbOkOnly);
    answered = true;
    close();
  }
}

// Counterpart of engClick, which sets state 2. okClick leaves through close(), so its ways out
// pass here as well.
void frmAddToFontList::closeEvent(QCloseEvent* e) {
  if (state_.kind == ConverterKind::Word && state_.setWindowState) state_.setWindowState(1);
  e->accept();
  hide();
}

// ---- frmAddFont ------------------------------------------------------------------------------------------

frmAddFont& frmAddFont::of(OfficeFontState& state) {
  // One dialog per state, built on first use and kept, so its fields carry over from face to face.
  // The cast holds only as long as nothing but a frmAddFont is put into addFontDialog.
  if (!state.addFontDialog) state.addFontDialog = std::make_shared<frmAddFont>(state);
  return static_cast<frmAddFont&>(*state.addFontDialog);
}

frmAddFont::frmAddFont(OfficeFontState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName("frmAddFont");
  setWindowTitle("Add Fonts");
  setFixedSize(px(6600), px(4800));
  imgMain = formBackground(this, 6600, 4800);
  lblFontName = captionLabel(this, "lblFontName", 240, 180, 6000, 300, nullptr);
  lblEngFontName = captionLabel(this, "lblEngFontName", 240, 600, 6000, 300, "Describe the font");
  lblFontCode = captionLabel(this, "lblFontCode", 240, 1080, 1600, 300, "Font code");
  dbcFontCode = make<QComboBox>(this, "DataCombo", "dbcFontCode", 1920, 1040, 4300, 360);
  lblProduct = captionLabel(this, "lblProduct", 240, 1620, 1600, 300, "Product");
  dbcProduct = make<QComboBox>(this, "DataCombo", "dbcProduct", 1920, 1580, 4300, 360);
  lblVender = captionLabel(this, "lblVender", 240, 2160, 1600, 300, "Vendor");
  dbcVender = make<QComboBox>(this, "DataCombo", "dbcVender", 1920, 2120, 4300, 360);
  swfNewProduct = imageButton(this, "swfNewProduct", 1920, 2760);
  cmdNewProduct = captionLabel(this, "cmdNewProduct", 1560, 3300, 1300, 300, "New product");
  swfNewVender = imageButton(this, "swfNewVender", 3360, 2760);
  cmdNewVender = captionLabel(this, "cmdNewVender", 3000, 3300, 1300, 300, "New vendor");
  swfAdd = imageButton(this, "swfAdd", 5040, 3960);
  swfCancel = imageButton(this, "swfCancel", 5760, 3960);
  cmdAdd = captionLabel(this, "cmdAdd", 0, 0, 0, 0, nullptr);
  cmdCancel = captionLabel(this, "cmdCancel", 0, 0, 0, 0, nullptr);
  cmdAdd->hide();
  cmdCancel->hide();
  ScriptButton1 = make<ScriptButton>(this, "ScriptButton", "ScriptButton1", 0, 0, 0, 0);
  ScriptButton1->hide();
  // Editable combos accept text that is not in their lists, which is why addClick has to look the
  // typed code up again.
  for (QComboBox* c : {dbcFontCode, dbcProduct, dbcVender}) c->setEditable(true);
  swfAdd->Click = [this] { addClick(); };
  swfCancel->Click = [this] { cancelClick(); };
  swfNewVender->Click = [this] { newVenderClick(); };
  swfNewProduct->Click = [this] { newProductClick(); };
  cmdNewVender->installEventFilter(this);
  cmdNewProduct->installEventFilter(this);
  if (state_.kind == ConverterKind::Word) {
    swfCancel->hide();
    swfCancel->setEnabled(false);
  }
  AddMoviesToswfButts(this);
  ChangeWallPaper(this);
  // Set here for both converters, whereas GetFontCode sets it for Word alone.
  state_.SharedFolderPath = sharedFolder(clsRegistry()).string();
  ScriptButton1->RefreshForm("");
  reload();
  if (state_.kind == ConverterKind::Word) SetToolTip(this);
}

bool frmAddFont::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == cmdNewVender) {
      newVenderClick();
      return true;
    }
    if (watched == cmdNewProduct) {
      newProductClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Reads the three lists afresh, so that a vendor or product just stored shows up. fillCombo keeps
// what was selected, so callers select a new entry only after this.
void frmAddFont::reload() {
  db::Database database = db::Database::open(userDatabase(clsRegistry()));
  // The code's number goes along as item data, and addClick passes it to AddUserFont. In SQL a row
  // whose FileType is null does not satisfy NOT IN, so the Word list leaves it out too.
  fillCombo(dbcFontCode, database,
            state_.kind == ConverterKind::Word
                ? "SELECT Font_Code, Font_Code_Id FROM FontCode WHERE FileType NOT IN ('03','IP02','NA') "
                  "ORDER BY Font_Code"
                : "SELECT Font_Code, Font_Code_Id FROM FontCode",
            true);
  fillCombo(dbcProduct, database, "SELECT Product_Name FROM Product", false);
  fillCombo(dbcVender, database, "SELECT Vender_Name FROM Vender", false);
}

void frmAddFont::addClick() {
  const std::string codeName = bytesOf(dbcFontCode->currentText());
  const std::string name = nameOf(lblFontName);
  // These two entries mean English text: the face goes to the English list, and product and vendor
  // are ignored.
  if (codeName == "Ascii (English) Files" || codeName == "None of above") {
    AddEnglishFont(state_, name);
  } else {
    // A code typed that names no row cannot settle a code: the dialog stays open for a listed one.
    const int row = dbcFontCode->findText(dbcFontCode->currentText());
    // findText compares exactly and with case by default, so a listed code typed in other capitals
    // also ends here.
    if (row < 0) return;
    AddUserFont(state_, name, codeName, bytesOf(dbcProduct->currentText()),
                bytesOf(dbcFontCode->itemData(row).toString()));
  }
  // Reached only when the storing call has returned; an error thrown from it leaves the flag
  // false.
  added = true;
  hide();
}

// Leaves added false, which is how frmAddToFontList learns that nothing was chosen.
void frmAddFont::cancelClick() { hide(); }

void frmAddFont::newVenderClick() {
  frmNewVender dialog(state_);
  formRunner().runModal(dialog);
  if (state_.kind == ConverterKind::Word) {
    // The dialog's constructor clears the mark, and its cancel and close handlers set it. An
    // unmarked end therefore means the vendor was accepted.
    if (state_.DialogCancelMark != "VenderClick") {
      reload();
      // The dialog is hidden, not destroyed, so its text can still be read. The list must be
      // reloaded first, or the new name would not be found in it.
      dbcVender->setCurrentIndex(dbcVender->findText(dialog.txtVenderName->text()));
    }
  } else {
    // The workbook converter reloads even after a cancel and leaves the vendor unselected, so one
    // has to be picked before a product can be added.
    reload();
    dbcVender->setCurrentIndex(-1);
  }
}

void frmAddFont::newProductClick() {
  // The vendor is fixed when the dialog is built; the product dialog offers no way to change it.
  frmNewProduct dialog(state_, dbcVender->currentText());
  formRunner().runModal(dialog);
  if (state_.kind == ConverterKind::Word) {
    if (state_.DialogCancelMark != "ProductClick") {
      reload();
      dbcProduct->setCurrentIndex(dbcProduct->findText(dialog.txtProductName->text()));
    }
  } else {
    reload();
  }
}

void frmAddFont::closeEvent(QCloseEvent* e) {
  // The Word converter's dialog is left only through Add.
  if (state_.kind == ConverterKind::Word) {
    e->ignore();
    return;
  }
  e->accept();
  hide();
}

// ---- frmNewVender, frmNewProduct -------------------------------------------------------------------------

frmNewVender::frmNewVender(OfficeFontState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName("frmNewVender");
  setWindowTitle("Enter Vendor Information");
  setFixedSize(px(5400), px(2700));
  imgMain = formBackground(this, 5400, 2700);
  lblVenderName = captionLabel(this, "lblVenderName", 240, 300, 1500, 300, "Vendor");
  txtVenderName = make<QLineEdit>(this, "TextBox", "txtVenderName", 1800, 260, 3300, 360);
  lblCity = captionLabel(this, "lblCity", 240, 840, 1500, 300, "City");
  txtCity = make<QLineEdit>(this, "TextBox", "txtCity", 1800, 800, 3300, 360);
  swfOk = imageButton(this, "swfOk", 3840, 1800);
  swfCancel = imageButton(this, "swfCancel", 4560, 1800);
  cmdAdd = captionLabel(this, "cmdAdd", 0, 0, 0, 0, nullptr);
  cmdCancel = captionLabel(this, "cmdCancel", 0, 0, 0, 0, nullptr);
  cmdAdd->hide();
  cmdCancel->hide();
  ScriptButton1 = make<ScriptButton>(this, "ScriptButton", "ScriptButton1", 0, 0, 0, 0);
  ScriptButton1->hide();
  connect(txtVenderName, &QLineEdit::textChanged, this, [this] { textChanged(); });
  connect(txtCity, &QLineEdit::textChanged, this, [this] { textChanged(); });
  swfOk->Click = [this] { addClick(); };
  swfCancel->Click = [this] { cancelClick(); };
  dress(this, ScriptButton1, true);
  // A cancel from an earlier dialog would otherwise still stand, and newVenderClick would take
  // this one for cancelled as well.
  state_.DialogCancelMark.clear();
  swfOk->setEnabled(false);
}

// Both fields need something other than spaces. The trimming serves this test only; addClick
// stores the text as typed.
void frmNewVender::textChanged() {
  swfOk->setEnabled(!trimSpaces(bytesOf(txtVenderName->text())).empty() &&
                    !trimSpaces(bytesOf(txtCity->text())).empty());
}

void frmNewVender::addClick() {
  const std::string vendor = bytesOf(txtVenderName->text());
  const std::string city = bytesOf(txtCity->text());
  try {
    db::Database database = db::Database::open(userDatabase(clsRegistry()));
    db::Recordset rs = database.openTable("Vender");
    if (!vendor.empty() && !city.empty()) {
      rs.AddNew();
      rs.SetField("Vender_Name", vendor);
      rs.SetField("city", city);
      rs.Update();
    }
  } catch (const db::DbError& e) {
    // A name that already exists keeps the dialog open for another try. Clearing the fields runs
    // textChanged, which turns the OK button off again. For other errors the text stays, so the
    // same entry can be retried.
    if (e.number() == db::kDuplicateKey) {
      message("msg085");
      txtVenderName->clear();
      txtCity->clear();
    } else {
      formRunner().plainMessage("Karvelo", QString::fromStdString(e.what()), BoxIcon::Critical);
    }
    return;
  }
  // hide() and not close(): closeEvent would set the cancel mark, and the caller would not select
  // the stored vendor.
  hide();
}

void frmNewVender::cancelClick() {
  state_.DialogCancelMark = "VenderClick";
  hide();
}

// Closing the window counts as a cancel, just like the button.
void frmNewVender::closeEvent(QCloseEvent* e) {
  state_.DialogCancelMark = "VenderClick";
  e->accept();
  hide();
}

frmNewProduct::frmNewProduct(OfficeFontState& state, const QString& vendor, QWidget* parent)
    : QDialog(parent), state_(state), vendor_(vendor) {
  setObjectName("frmNewProduct");
  setWindowTitle("Enter Product Information");
  setFixedSize(px(5400), px(3300));
  imgMain = formBackground(this, 5400, 3300);
  lblProductName = captionLabel(this, "lblProductName", 240, 300, 1500, 300, "Product");
  txtProductName = make<QLineEdit>(this, "TextBox", "txtProductName", 1800, 260, 3300, 360);
  lblVenderName = captionLabel(this, "lblVenderName", 240, 840, 1500, 300, "Vendor");
  dbcVender = make<QComboBox>(this, "DataCombo", "dbcVender", 1800, 800, 3300, 360);
  swfNew = imageButton(this, "swfNew", 1800, 1380);
  cmdNewVender = captionLabel(this, "cmdNewVender", 1500, 1900, 1300, 300, "New vendor");
  swfOk = imageButton(this, "swfOk", 3840, 2400);
  swfCancel = imageButton(this, "swfCancel", 4560, 2400);
  cmdAdd = captionLabel(this, "cmdAdd", 0, 0, 0, 0, nullptr);
  cmdCancel = captionLabel(this, "cmdCancel", 0, 0, 0, 0, nullptr);
  cmdAdd->hide();
  cmdCancel->hide();
  ScriptButton1 = make<ScriptButton>(this, "ScriptButton", "ScriptButton1", 0, 0, 0, 0);
  ScriptButton1->hide();
  // The vendor section shows the vendor the product will get: the one chosen in the add-font dialog.
  dbcVender->addItem(vendor_);
  lblVenderName->setEnabled(false);
  dbcVender->setEnabled(false);
  connect(txtProductName, &QLineEdit::textChanged, this,
          [this] { swfOk->setEnabled(!trimSpaces(bytesOf(txtProductName->text())).empty()); });
  swfOk->Click = [this] { addClick(); };
  swfCancel->Click = [this] { cancelClick(); };
  dress(this, ScriptButton1, true);
  // Cleared for newProductClick, which takes an unmarked end as a product added.
  state_.DialogCancelMark.clear();
  swfOk->setEnabled(false);
  swfNew->setEnabled(false);
  cmdNewVender->setEnabled(false);
}

void frmNewProduct::addClick() {
  const std::string product = bytesOf(txtProductName->text());
  const std::string vendor = bytesOf(vendor_);
  if (vendor.empty()) {
    // A product belongs to a vendor: without one chosen nothing can be stored, and the user is told so
    // rather than the dialog closing as if the product had been added.
    formRunner().plainMessage("Karvelo", "Choose the vendor in the add-font dialog first.", BoxIcon::None);
    return;
  }
  try {
    db::Database database = db::Database::open(userDatabase(clsRegistry()));
    db::Recordset rs = database.openTable("Product");
    if (!product.empty()) {
      rs.AddNew();
      rs.SetField("Product_Name", product);
      rs.SetField("Vender_Name", vendor);
      rs.Update();
    }
  } catch (const db::DbError& e) {
    // A product already listed empties the field, which turns OK off through its textChanged
    // handler, and the dialog stays open. Other errors keep the typed name.
    if (e.number() == db::kDuplicateKey) {
      message("msg086");
      txtProductName->clear();
    } else {
      formRunner().plainMessage("Karvelo", QString::fromStdString(e.what()), BoxIcon::Critical);
    }
    return;
  }
  // As in the vendor dialog, hide() avoids closeEvent, so the mark stays empty and the caller
  // selects the new product.
  hide();
}

// The mark is a different word from the vendor dialog's, and newProductClick compares with exactly
// this one; the two must be changed together.
void frmNewProduct::cancelClick() {
  state_.DialogCancelMark = "ProductClick";
  hide();
}

void frmNewProduct::closeEvent(QCloseEvent* e) {
  state_.DialogCancelMark = "ProductClick";
  e->accept();
  hide();
}

}  // namespace karvelo::office

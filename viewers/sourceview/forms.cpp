// SourceViewer and the preview forms ViewRTF (text and RTF in a rich-text pane) and ViewData (a table in a grid).
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTextBlock>

#include "addcodelist.h"
#include "controls.h"
#include "cp1252.h"
#include "formats.h"
#include "listcontrol.h"
#include "msgboxdv.h"
#include "panes.h"
#include "paths.h"
#include "registry.h"
#include "runner.h"
#include "skin.h"
#include "sourceview.h"
#include "tooltip.h"

namespace karvelo::sourceview {

using namespace karvelo::ui;
using viewers::RichPane;
using viewers::TableGrid;

namespace {

// Shows a converted sample in a modal form and lets the user try other font codes on it.
// SourceViewer::ViewFile picks the road from the connect string: the desktop's own application,
// ViewRTF for text, or ViewData for tables. Both forms inherit their options, code list and
// buttons from PreviewForm, which keeps the shared font choice in SourceViewState in step with the
// code box. The View button runs a new conversion on the shared descriptors and shows its result
// in the same window. When the form ends, it is unloaded, which removes the preview file and drops
// a choice that was not accepted.
const char* const kInput = "Software\\Karvelo\\Input";
const char* const kKarvelo = "Software\\Karvelo";

// Stored strings are Windows-1252 bytes, so they are decoded before Qt sees them; toBytes is the
// way back.
QString fromBytes(const std::string& s) { return QString::fromStdString(cp1252::toUtf8(s)); }
std::string toBytes(const QString& s) {
  // The view reads the QString's own UTF-16 buffer without copying it, which is valid because the
  // string outlives the call.
  return cp1252::narrow(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())));
}

// The picture of the form and its image buttons; a picture that is not installed leaves the form as it is.
void mAddUIofForm(PreviewForm& form) {
  try {
    form.Image1->setPixmap(loadPicture(std::filesystem::path("Images") / "View.gif"));
  } catch (...) {
  }
  AddMoviesToswfButts(&form);
}

void fillCodes(QComboBox* box, const std::string& type) {
  ComboBoxControl c(box);
  catalogs::AddCodeList().AddComboList(c, type);
}

}  // namespace

// ---- the forms of the state -----------------------------------------------------------------------------------

ViewRTF& SourceViewState::viewRtf() {
  // The pointer is set before load runs, and load runs once for each form object. After an unload,
  // the next request builds a fresh form, so option and box contents do not carry over.
  if (!viewRtf_) {
    viewRtf_ = std::make_unique<ViewRTF>(*this);
    viewRtf_->load();
  }
  return *viewRtf_;
}

ViewData& SourceViewState::viewData() {
  if (!viewData_) {
    viewData_ = std::make_unique<ViewData>(*this);
    viewData_->load();
  }
  return *viewData_;
}

void SourceViewState::unloadViewRtf() {
  if (!viewRtf_) return;
  // unload has to run while the form still exists, since it clears the pane, the shared choice and
  // the preview file; only then is the object destroyed.
  viewRtf_->unload();
  viewRtf_.reset();
}

void SourceViewState::unloadViewData() {
  if (!viewData_) return;
  viewData_->unload();
  viewData_.reset();
}

// ---- SourceViewer -----------------------------------------------------------------------------------------------

SourceViewer::SourceViewer(SourceViewState& state) : state_(state) {}

// The fourth parameter is unnamed and ignored; the font code comes from the shared state. Failures
// inside end here: error 3025 gets a message, other errors derived from std::exception close the
// call quietly.
void SourceViewer::ViewFile(const std::string& FileName, const std::string& FileDatabase, const std::string& Connectstr,
                            const std::string&, std::string TableName) {
  // The choice is copied first because selecting an option below refills the code box and
  // overwrites the shared values through codeClick.
  const std::string code = state_.SharedFontCode;
  const int32_t index = state_.SharedFontCodeListIndex;
  // Reset for each viewing, so that an Ok from an earlier one cannot keep this one's choice.
  state_.SharedPreviewAccepted = false;
  try {
    if (FileName.empty()) {
      formRunner().plainMessage("", "File not exist", BoxIcon::None);
      return;
    }
    if (formats::ownApplication(Connectstr)) {
      // No form is opened on this road. Answer 31, no application for the file, is reported for
      // publications; other answers and formats pass without a message.
      const int32_t r = viewers::openDocument(FileName);
      if (formats::roadOf(Connectstr) == formats::Road::Publication && r == 31)
        CMsgBoxDv().MsgBoxDv("msg071", "", mbOkOnly);
      return;
    }
    auto in = state_.SharedInputInfo ? state_.SharedInputInfo : std::make_shared<clsFileInfo>();
    if (formats::textRoad(Connectstr)) {
      ViewRTF& f = state_.viewRtf();
      const std::string ref = state_.readSetting(kInput, "RefCodeFile");
      f.selectByRefCode(ref);
      // The two transliteration options fill the box from lists of their own in optionChosen, so
      // their names are not used as a list type here.
      if (ref != "EtoM" && ref != "MtoE") fillCodes(f.cmbCodeIp, ref);
      mAddUIofForm(f);
      // The index goes first and the code text second, so a code found in the list wins over an
      // index that no longer matches it.
      f.setListIndex(index);
      f.setCodeText(code);
      f.setWindowTitle(fromBytes(ShortenFileName(in->FileName, 35)));
      f.loadPane(FileName);
      formRunner().runModal(f);
      state_.unloadViewRtf();
      return;
    }
    ViewData& f = state_.viewData();
    mAddUIofForm(f);
    // The options are set before the index and code, because choosing an option refills the list
    // and selects its first entry.
    f.selectByRefCode(state_.readSetting(kInput, "RefCodeFile"));
    f.setListIndex(index);
    f.setCodeText(code);
    f.Connect = Connectstr;
    f.setWindowTitle(fromBytes(ShortenFileName(in->FileName, 35) + ":TABLE-" + in->TableName));
    f.database = FileDatabase;
    f.recordSource = TableName;
    // The table is loaded before the form is shown, so a missing database raises 3025 and leads to
    // the message below and not to an empty window.
    f.refresh();
    formRunner().runModal(f);
    state_.unloadViewData();
  } catch (const std::exception& e) {
    if (viewers::errorNumber(e) == 3025)
      formRunner().plainMessage(
          "", "Unable to view file. If file is not created yet,please create it by Karvelo and then try view",
          BoxIcon::None);
  }
}

// ---- what both forms share ----------------------------------------------------------------------------------------

PreviewForm::PreviewForm(SourceViewState& s, const char* name, bool text) : state(s), isText(text) {
  setObjectName(name);
  setModal(true);
  setFixedSize(px(9000), px(7320));
  Image1 = make<QLabel>(this, "Image", "Image1", 120, 120, 480, 480);
  Image1->setScaledContents(true);
  lblFileName = make<QLabel>(this, "Label", "lblFileName", 720, 180, 8160, 285);
  optNonWeb = make<QRadioButton>(this, "OptionButton", "optNonWeb", 120, 660, 255, 255);
  lblNonWeb = captionLabel(this, "lblNonWeb", 420, 660, 1860, 285, "Product based");
  optWeb = make<QRadioButton>(this, "OptionButton", "optWeb", 2280, 660, 255, 255);
  lblWeb = captionLabel(this, "lblWeb", 2580, 660, 1860, 285, "Web based");
  OptEngToMarathi = make<QRadioButton>(this, "OptionButton", "OptEngToMarathi", 4440, 660, 255, 255);
  lblEngToMarathi = captionLabel(this, "lblEngToMarathi", 4740, 660, 1860, 285, "&Eng to Marathi");
  OptMarathiToEng = make<QRadioButton>(this, "OptionButton", "OptMarathiToEng", 6600, 660, 255, 255);
  lblMarathiToEnglish = captionLabel(this, "lblMarathiToEnglish", 6900, 660, 1980, 285, "&Marathi to Eng");
  lblCode = captionLabel(this, "lblCode", 120, 1080, 2100, 285, "Font code of the input");
  cmbCodeIp = make<QComboBox>(this, "ComboBox", "cmbCodeIp", 2280, 1050, 4200, 330);
  Combo1 = make<QComboBox>(this, "ComboBox", "Combo1", 120, 1500, 3000, 330);
  Combo1->setEditable(true);
  Combo2 = make<QComboBox>(this, "ComboBox", "Combo2", 3240, 1500, 900, 330);
  Combo2->setEditable(true);
  Combo2->addItems(viewers::sizeItems());
  swfView = imageButton(this, "swfView", 5520, 6660);
  swfOk = imageButton(this, "swfOk", 6720, 6660);
  swfCancel = imageButton(this, "swfCancel", 7920, 6660);
  cmdGo = captionLabel(this, "cmdGo", 5520, 7140, 480, kTwips, "View");
  cmdOk = captionLabel(this, "cmdOk", 6720, 7140, 480, kTwips, "Ok");
  cmdCancel = captionLabel(this, "cmdCancel", 7920, 7140, 480, kTwips, "Cancel");
  // Hidden: they only carry the captions of the round buttons above them.
  for (QLabel* l : {cmdGo, cmdOk, cmdCancel}) l->hide();
  ScriptButton1 = new ScriptButton(this);
  ScriptButton1->setObjectName("ScriptButton1");
  ScriptButton1->move(px(120), px(6780));

  for (QRadioButton* o : {optNonWeb, optWeb, OptEngToMarathi, OptMarathiToEng})
    connect(o, &QRadioButton::toggled, this, [this, o](bool on) {
      // Switching options toggles two buttons, one off and one on; acting on the "on" signal alone
      // runs the handler once.
      if (on) guarded([&] { optionChosen(o); });
    });
  // The captions are separate labels, so a click on one reaches its option through eventFilter.
  for (QLabel* l : {lblNonWeb, lblWeb, lblEngToMarathi, lblMarathiToEnglish}) l->installEventFilter(this);
  // "&Eng to Marathi": the letter after "&" is the option's access key, as a label's caption always marked it.
  lblEngToMarathi->setBuddy(OptEngToMarathi);
  lblMarathiToEnglish->setBuddy(OptMarathiToEng);
  // "activated" fires for a choice made by the user and not for one made in code, which is why
  // setListIndex and setCodeText call codeClick themselves.
  connect(cmbCodeIp, qOverload<int>(&QComboBox::activated), this, [this] { guarded([&] { codeClick(); }); });
  swfView->Click = [this] { guarded([&] { viewClick(); }); };
  swfOk->Click = [this] {
    guarded([&] {
      // Set before okClick hides the form, because unload then reads the flag to decide whether
      // the font choice is kept.
      state.SharedPreviewAccepted = true;
      okClick();
    });
  };
  swfCancel->Click = [this] { guarded([&] { cancelClick(); }); };
}

// Runs a handler's step so that no standard exception leaves it into Qt's event loop. The user
// sees message msg091, and a failure of that message box is swallowed as well.
void PreviewForm::guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception&) {
    try {
      CMsgBoxDv().MsgBoxDv("msg091", "", mbOkOnly);
    } catch (...) {
    }
  }
}

bool PreviewForm::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress) {
    // Checking an option that is already checked emits no signal, so a second click on its caption
    // does not refill the list.
    if (o == lblNonWeb) optNonWeb->setChecked(true);
    else if (o == lblWeb) optWeb->setChecked(true);
    else if (o == lblEngToMarathi) OptEngToMarathi->setChecked(true);
    else if (o == lblMarathiToEnglish) OptMarathiToEng->setChecked(true);
  }
  return QDialog::eventFilter(o, e);
}

void PreviewForm::selectByRefCode(const std::string& ref) {
  // Selecting an option that was not selected runs its handler (through toggled), as a click would.
  if (ref == "NW") optNonWeb->setChecked(true);
  else if (ref == "WB") optWeb->setChecked(true);
  else if (ref == "EtoM") OptEngToMarathi->setChecked(true);
  else if (ref == "MtoE") OptMarathiToEng->setChecked(true);
}

// An index outside the list clears the box but leaves the shared choice as it was. An empty list
// takes this path even for index 0.
void PreviewForm::setListIndex(int index) {
  if (index < 0 || index >= cmbCodeIp->count()) {
    cmbCodeIp->setCurrentIndex(-1);
    return;
  }
  cmbCodeIp->setCurrentIndex(index);
  codeClick();
}

// An empty code changes nothing. The box is not editable, so a code that is not in the list leaves
// the current entry selected.
void PreviewForm::setCodeText(const std::string& code) {
  if (code.empty()) return;
  const int before = cmbCodeIp->currentIndex();
  cmbCodeIp->setCurrentText(fromBytes(code));
  // The shared choice follows what the box shows.
  if (cmbCodeIp->currentIndex() != before) codeClick();
}

std::string PreviewForm::codeText() const { return toBytes(cmbCodeIp->currentText()); }

// The one place where the box is copied into the state. Index, ID and text are written together so
// that they describe the same entry; the ID is looked up from the text.
void PreviewForm::codeClick() {
  state.SharedFontCodeListIndex = cmbCodeIp->currentIndex();
  state.SharedFontCodeID = catalogs::AddCodeList().GetCodeItem(codeText());
  state.SharedFontCode = codeText();
}

void PreviewForm::optionChosen(QRadioButton* o) {
  // Only the text form stores the option as soon as it is chosen; the data form stores it in
  // okClick.
  const bool writes = isText;
  if (o == optNonWeb || o == optWeb) {
    const std::string type = o == optNonWeb ? "NW" : "WB";
    fillCodes(cmbCodeIp, type);
    setListIndex(0);
    // For these two options the immediate write goes to PrevRefCodeFile. RefCodeFile changes for
    // them when Ok is pressed, while the transliteration options below write it at once.
    if (writes) state.writeSetting(kInput, "PrevRefCodeFile", type);
  } else if (o == OptEngToMarathi) {
    ComboBoxControl c(cmbCodeIp);
    catalogs::AddCodeList().AddComboListEng(c, "ETH");
    // Selecting the first entry runs codeClick, so the shared code already belongs to the new
    // list.
    setListIndex(0);
    unsetCursor();
    if (writes) {
      state.writeSetting(kInput, "EtoM_MtoE", "EtoM");
      state.writeSetting(kInput, "RefCodeFile", "EtoM");
    }
  } else if (o == OptMarathiToEng) {
    fillCodes(cmbCodeIp, "01");
    setListIndex(0);
    unsetCursor();
    if (writes) {
      state.writeSetting(kInput, "EtoM_MtoE", "MtoE");
      state.writeSetting(kInput, "RefCodeFile", "MtoE");
    }
  }
}

// Runs each time the form is shown, after SourceViewer has set the options. Selecting the same
// option again fires no handler, so the code chosen there survives.
void PreviewForm::activate() {
  ScriptButton1->RefreshForm(state.readSetting(kKarvelo, "ScriptName"));
  if (!isText) selectByRefCode(state.readSetting(kInput, "RefCodeFile"));
  // The English captions name the language of the installation; the Marathi and Hindi captions name the script,
  // which is right for either language.
  const std::string script = state.readSetting(kKarvelo, "ScriptName");
  if (script != "DV" && script != "HN") {
    const bool hindi = state.readSetting(kKarvelo, "LanguageOption") == "Hindi";
    setDesignCaption(lblEngToMarathi, hindi ? "&Eng to Hindi" : "&Eng to Marathi");
    setDesignCaption(lblMarathiToEnglish, hindi ? "&Hindi to Eng" : "&Marathi to Eng");
  }
}

// Converts again with the code now in the box. A temporary MyDataSrc works on the shared
// descriptors, and Convert puts them back into the state, where showPreview finds them.
void PreviewForm::viewClick() {
  MyDataSrc source(state);
  source.setInputInfo(state.SharedInputInfo);
  source.setOutputInfo(state.SharedOutputInfo);
  // This must come before the default output is applied, which gives the descriptor a new file
  // name; the text form removes the old file by the name still stored there.
  clearPreview();
  source.setSetDefaultOutput(true);
  auto in = source.InputInfo();
  if (!isText) setWindowTitle(fromBytes(ShortenFileName(in->FileName, 35) + ":TABLE-" + in->TableName));
  // The conversion reads the numeric ID from the input descriptor, not the text shown in the box.
  in->FontCode = state.SharedFontCodeID;
  setCursor(Qt::WaitCursor);
  // Convert swallows the errors of its steps, so a failed conversion shows up in showPreview as a
  // file or table that cannot be loaded.
  source.Convert();
  unsetCursor();
  showPreview();
}

void PreviewForm::okClick() {
  std::string ref;
  if (optWeb->isChecked()) ref = "WB";
  else if (optNonWeb->isChecked()) ref = "NW";
  else if (OptEngToMarathi->isChecked()) ref = "EtoM";
  else if (OptMarathiToEng->isChecked()) ref = "MtoE";
  if (!ref.empty()) state.writeSetting(kInput, "RefCodeFile", ref);
  // With nothing selected in the box, the stored index is -1.
  state.writeSetting(kInput, "Code", std::to_string(cmbCodeIp->currentIndex()));
  // Hiding ends the modal run; SourceViewer then unloads and destroys the form.
  hide();
}

// The accepted flag stays false, so the choice remains dropped when unload runs.
void PreviewForm::cancelClick() {
  state.SharedFontCodeListIndex = 0;
  state.SharedFontCodeID.clear();
  state.SharedFontCode.clear();
  hide();
}

void PreviewForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Guarded because activate can refill the list and write settings, and an exception must not
  // pass through Qt's show handling.
  guarded([&] { activate(); });
}

void PreviewForm::closeEvent(QCloseEvent* e) {
  // Closing the window ends the preview; the unload that follows drops a choice that was not accepted.
  e->accept();
}

// ---- ViewRTF ------------------------------------------------------------------------------------------------------

ViewRTF::ViewRTF(SourceViewState& s) : PreviewForm(s, "ViewRTF", true) {
  setWindowTitle("ViewRTF");
  Check1 = make<QCheckBox>(this, "CheckBox", "Check1", 4260, 1515, 540, 300);
  Check1->setText("B");
  Check3 = make<QCheckBox>(this, "CheckBox", "Check3", 4860, 1515, 540, 300);
  Check3->setText("I");
  Check2 = make<QCheckBox>(this, "CheckBox", "Check2", 5460, 1515, 540, 300);
  Check2->setText("U");
  RichTextBox1 = make<QTextEdit>(this, "RichTextBox", "RichTextBox1", 120, 1920, 8760, 4620);
  // The font is set here because load takes the starting face and size of the two boxes from the
  // pane.
  RichTextBox1->setFont(QFont("DVW-TTMarvikEN", 14));
  RichTextBox1->setReadOnly(false);
  // "clicked" is emitted for the user's click and not when code sets the box, so showing the
  // selection's style does not write it back. Check3 is italic (1) and Check2 underline (2), so
  // box numbers and style numbers differ.
  connect(Check1, &QCheckBox::clicked, this, [this](bool on) { RichPane::setSelectionStyle(RichTextBox1, 0, on); });
  connect(Check3, &QCheckBox::clicked, this, [this](bool on) { RichPane::setSelectionStyle(RichTextBox1, 1, on); });
  connect(Check2, &QCheckBox::clicked, this, [this](bool on) { RichPane::setSelectionStyle(RichTextBox1, 2, on); });
  connect(Combo2, qOverload<int>(&QComboBox::activated), this, [this] { sizeClick(); });
  connect(RichTextBox1, &QTextEdit::selectionChanged, this, [this] { selectionChanged(); });
  // Mouse events in a QTextEdit arrive at its viewport, so a filter on the pane itself would miss
  // them.
  RichTextBox1->viewport()->installEventFilter(this);
}

// The boxes follow the selection on mouse release, when a drag has already marked its range. The
// event is then passed on, so the pane still handles it.
bool ViewRTF::eventFilter(QObject* o, QEvent* e) {
  if (o == RichTextBox1->viewport() && e->type() == QEvent::MouseButtonRelease) paneClick();
  return PreviewForm::eventFilter(o, e);
}

void ViewRTF::load() {
  ScriptButton1->RefreshForm(state.readSetting(kKarvelo, "ScriptName"));
  // A path, shown as the file system names it (not a caption of the script).
  if (state.SharedInputInfo) lblFileName->setText(QFile::decodeName(QByteArray::fromStdString(state.SharedInputInfo->FileName)));
  Combo1->clear();
  Combo1->addItems(viewers::screenFaces());
  Combo1->setCurrentText(RichTextBox1->font().family());
  Combo2->setCurrentText(QString::number(RichTextBox1->font().pointSize()));
  try {
    SetToolTip(this);
  } catch (...) {
  }
}

// An unreadable file throws ViewError 75: from the View button this ends in msg091, on first
// opening SourceViewer drops it quietly.
void ViewRTF::loadPane(const std::string& file) { RichPane::loadFile(RichTextBox1, file); }

void ViewRTF::sizeClick() {
  try {
    // Face and size are applied together, so picking a size also gives the selection the face
    // named in Combo1.
    RichPane::setSelectionFont(RichTextBox1, Combo1->currentText(), Combo2->currentText());
  } catch (...) {
  }
}

// Called on every selection change, including those made by loading or clearing the pane.
void ViewRTF::selectionChanged() {
  RichPane::showSelectionStyles(RichTextBox1, Check1, Check3, Check2);
}

void ViewRTF::paneClick() {
  try {
    RichPane::showSelectionFont(RichTextBox1, Combo1, Combo2);
  } catch (...) {
  }
}

void ViewRTF::clearPreview() {
  RichTextBox1->clear();
  // removePreview checks the path itself, so a viewed file outside the preview folder is left in
  // place.
  if (state.SharedOutputInfo) state.removePreview(state.SharedOutputInfo->FileName);
}

void ViewRTF::showPreview() {
  if (state.SharedInputInfo) setWindowTitle(fromBytes(state.SharedInputInfo->FileName));
  // An empty name makes loadFile empty the pane.
  loadPane(state.SharedOutputInfo ? state.SharedOutputInfo->FileName : std::string());
}

// Covers Ok, Cancel and closing the window alike: without acceptance the shared choice is reset,
// and the preview file goes in each case.
void ViewRTF::unload() {
  try {
    if (!state.SharedPreviewAccepted) {
      state.SharedFontCodeListIndex = 0;
      state.SharedFontCodeID.clear();
      state.SharedFontCode.clear();
    }
    RichTextBox1->clear();
    if (state.SharedOutputInfo) state.removePreview(state.SharedOutputInfo->FileName);
  } catch (...) {
  }
}

// ---- ViewData -----------------------------------------------------------------------------------------------------

ViewData::ViewData(SourceViewState& s) : PreviewForm(s, "ViewData", false) {
  setWindowTitle("ViewData");
  MSFlexGrid1 = make<QTableWidget>(this, "MSFlexGrid", "MSFlexGrid1", 120, 1920, 8760, 4620);
  MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TableGrid::setFace(MSFlexGrid1, "DVB-TTMarvikEN");
  connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this] { faceClick(); });
  // The size box is editable and sizeClick throws on text that is not a number, so this handler
  // needs the guard; faceClick catches its own errors.
  connect(Combo2, qOverload<int>(&QComboBox::activated), this, [this] { guarded([&] { sizeClick(); }); });
}

void ViewData::load() {
  ScriptButton1->RefreshForm(state.readSetting(kKarvelo, "ScriptName"));
  // A path, shown as the file system names it (not a caption of the script).
  if (state.SharedInputInfo) lblFileName->setText(QFile::decodeName(QByteArray::fromStdString(state.SharedInputInfo->FileName)));
  Combo1->clear();
  Combo1->addItems(viewers::screenFaces());
  // These starting values only fill the boxes; the grid keeps its face until refresh or a choice
  // in Combo1 changes it.
  Combo1->setCurrentText("DVW-TTMarvikEN");
  Combo2->setCurrentText("14");
  try {
    SetToolTip(this);
  } catch (...) {
  }
}

// With both names empty the grid is just cleared, which is how clearPreview uses it. Otherwise
// load may throw, and the caller decides what the user sees.
void ViewData::refresh() {
  if (database.empty() && recordSource.empty()) {
    TableGrid::clear(MSFlexGrid1);
    return;
  }
  // The grid draws the sample in the face it was converted for, so the preview reads as the output will.
  if (state.SharedOutputInfo && !state.SharedOutputInfo->Font()->Name.empty())
    TableGrid::setFace(MSFlexGrid1, fromBytes(state.SharedOutputInfo->Font()->Name));
  TableGrid::load(MSFlexGrid1, Connect, database, recordSource);
}

void ViewData::faceClick() {
  try {
    TableGrid::setFace(MSFlexGrid1, Combo1->currentText());
  } catch (...) {
  }
}

void ViewData::sizeClick() {
  bool ok = false;
  const int size = Combo2->currentText().toInt(&ok);
  // Text such as "12a" fails the conversion, so the error reaches guarded and the grid keeps its
  // size.
  if (!ok) throw viewers::ViewError(13, "Type mismatch");
  TableGrid::setSize(MSFlexGrid1, size);
}

// Drops the table names and hides the grid during the conversion. The old preview file is not
// deleted here, because Convert wipes the folder before it creates the new one.
void ViewData::clearPreview() {
  database.clear();
  recordSource.clear();
  refresh();
  MSFlexGrid1->hide();
}

// The names are taken from the output descriptor after Convert, since each new preview gets a new
// file name. The grid is shown again once it has been loaded.
void ViewData::showPreview() {
  auto out = state.SharedOutputInfo;
  database = out ? out->FileDatabase : std::string();
  recordSource = out ? out->TableName : std::string();
  refresh();
  MSFlexGrid1->show();
}

void ViewData::unload() {
  try {
    // Same rule as in ViewRTF::unload: closing the window without Ok leaves no font choice behind
    // for MyDataSrc::ViewFile to read back.
    if (!state.SharedPreviewAccepted) {
      state.SharedFontCodeListIndex = 0;
      state.SharedFontCodeID.clear();
      state.SharedFontCode.clear();
    }
    database.clear();
    recordSource.clear();
    TableGrid::clear(MSFlexGrid1);
    if (state.SharedOutputInfo) state.removePreview(state.SharedOutputInfo->FileName);
  } catch (...) {
  }
}

}  // namespace karvelo::sourceview

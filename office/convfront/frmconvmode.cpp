#include "frmconvmode.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QStyle>

#include <fstream>
#include <functional>

#include "controls.h"
#include "cp1252.h"
#include "files.h"
#include "legacytext.h"
#include "loader.h"
#include "registry.h"
#include "runner.h"
#include "scriptbutton.h"
#include "skin.h"
#include "tooltip.h"

namespace fs = std::filesystem;

namespace karvelo {

using namespace karvelo::ui;

namespace {

constexpr int32_t kDisplayCode = 1250103;
constexpr int32_t kIscii = 1000105;
const char* const kDisplayFace = "Shivaji01";

QFont displayFont(const QString& face) {
  QFont font(face);
  font.setPointSizeF(14.25);
  return font;
}

std::string trimBlanks(const std::string& t) {
  const auto b = t.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : t.substr(b, t.find_last_not_of(' ') - b + 1);
}

// The dialog's captions are laid out for MS Sans Serif 8.25 bold, which is narrower than the face that stands in
// for it and than the Devanagari of the Marathi and Hindi captions: a caption that would not fit its box is set
// smaller, a quarter point at a time down to 6.5 points, rather than cut off. `fits` tells whether the shown text
// fits at the font it is drawn in.
void fitCaption(QWidget* w, const std::function<bool(const QFontMetrics&, const QString&)>& fits) {
  const QVariant chosen = w->property("karveloFont");
  QFont face = chosen.isValid() ? chosen.value<QFont>() : w->font();
  while (!fits(QFontMetrics(w->font()), shownText(w)) && face.pointSizeF() > 6.5) {
    face.setPointSizeF(face.pointSizeF() - 0.25);
    w->setProperty("karveloFont", face);
    setCaption(w, caption(w));
  }
}

void fitLabel(QLabel* l) {
  fitCaption(l, [l](const QFontMetrics& m, const QString& text) {
    for (const QString& word : text.split(' '))
      if (m.horizontalAdvance(word) > l->width()) return false;  // a word wider than the box is cut, not wrapped
    return m.boundingRect(QRect(0, 0, l->width(), 1 << 20), Qt::TextWordWrap, text).height() <= l->height();
  });
}

QLabel* label(QWidget* parent, const char* name, int left, int top, int width, int height, const char* text) {
  auto* l = make<QLabel>(parent, "Label", name, left, top, width, height);
  QFont font("MS Sans Serif");
  font.setPointSizeF(8.25);
  font.setBold(true);
  l->setFont(font);
  l->setWordWrap(true);
  // A label has no access key: the design's "&" is not shown.
  setDesignCaption(l, QString(text).remove('&'));
  return l;
}

}  // namespace

FrmConvMode::FrmConvMode(ConvFrontModule& module, const WordChoice& choice, QWidget* parent)
    : QDialog(parent),
      module_(module),
      proposal_(choice.Proposal),
      dataFolder_(choice.DataFolder),
      displayCode_(kDisplayCode),
      displayFace_(kDisplayFace) {
  try {
    module_.textConverter().ConvertText("\xA4", kIscii, kDisplayCode);
  } catch (const ConversionError&) {
    displayCode_ = kIscii;
    displayFace_ = "DV-TTGanesh";
  }
  setObjectName("FrmConvMode");
  setWindowTitle("Select Appropriate Word");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(px(6345), px(3915));
  Image1 = make<QLabel>(this, "Image", "Image1", 0, -90, 7200, 5235);
  Image1->setScaledContents(true);
  FrmPvtDict = make<QFrame>(this, "Frame", "FrmPvtDict", 0, 0, 6615, 3915);
  FrmPvtDict->setFrameShape(QFrame::NoFrame);
  QWidget* f = FrmPvtDict;
  LblEnglishWord = label(f, "LblEnglishWord", 480, 480, 1400, 285, "English Word");
  txtNameEN = make<QLineEdit>(f, "TextBox", "txtNameEN", 1920, 360, 3735, 420);
  txtNameEN->setEnabled(false);
  txtNameEN->setMaxLength(40);
  QFont sans("MS Sans Serif");
  sans.setPointSizeF(9.75);
  txtNameEN->setFont(sans);
  LblHindiWord = label(f, "LblHindiWord", 480, 960, 1400, 285, "Marathi Word");
  txtNameDV = make<QLineEdit>(f, "TextBox", "txtNameDV", 1920, 840, 3735, 450);
  txtNameDV->setMaxLength(40);
  txtNameDV->setProperty("karveloFont", displayFont(displayFace_));
  LblSelWord = label(f, "LblSelWord", 480, 1440, 1080, 585, "Select Appropriate word");
  OptionList = make<QListWidget>(f, "ListBox", "OptionList", 1920, 1440, 3735, 1095);
  swfSaveDict = make<QuenButton>(f, "QuenButton", "swfSaveDict", 1500, 2700, 480, 480);
  swfSaveInOpFile = make<QuenButton>(f, "QuenButton", "swfSaveInOpFile", 3195, 2700, 480, 480);
  swfCancel = make<QuenButton>(f, "QuenButton", "swfCancel", 4920, 2700, 480, 480);
  swfCancel->setHotkey("c");
  LblSaveDict = label(f, "LblSaveDict", 870, 3240, 1755, 285, "&Save In Dictionary");
  Label2 = label(f, "Label2", 2700, 3240, 1905, 285, "&Change In OutPut File");
  Label1 = label(f, "Label1", 4860, 3240, 765, 225, "Ig&nore");
  ChkIgnoreAll = make<QCheckBox>(f, "CheckBox", "ChkIgnoreAll", 4170, 3630, 2145, 195);
  QFont check("MS Sans Serif");
  check.setPointSizeF(8);
  check.setBold(true);
  ChkIgnoreAll->setFont(check);
  setDesignCaption(ChkIgnoreAll, "Switch To Fast Mode");
  ChkIgnoreAll->setStyleSheet("background-color: #FFFFC0;");
  Image1->lower();

  // The captions follow the interface script; the design gave none of these controls a name the script switch
  // captions by itself.
  ScriptButton1 = make<ScriptButton>(this, "ScriptButton", "ScriptButton1", 0, 0, 0, 0);
  ScriptButton1->hide();
  ScriptButton1->captionAlso({"LblEnglishWord", "LblHindiWord", "LblSelWord", "LblSaveDict", "Label2", "Label1",
                              "ChkIgnoreAll"});
  ScriptButton1->RefreshForm("");
  for (QLabel* l : {LblEnglishWord, LblHindiWord, LblSelWord, LblSaveDict, Label2, Label1}) fitLabel(l);
  ChkIgnoreAll->ensurePolished();
  const int room = ChkIgnoreAll->width() - ChkIgnoreAll->style()->pixelMetric(QStyle::PM_IndicatorWidth) -
                   ChkIgnoreAll->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  fitCaption(ChkIgnoreAll, [room](const QFontMetrics& m, const QString& text) { return m.horizontalAdvance(text) <= room; });
  // The box was drawn one English line high; a script whose letters reach above and below it (Devanagari vowel
  // signs) grows the box upwards, into the free band under the labels, so that nothing of them is cut.
  const int line = QFontMetrics(ChkIgnoreAll->font()).height();
  if (line > ChkIgnoreAll->height()) {
    const QRect box = ChkIgnoreAll->geometry();
    ChkIgnoreAll->setGeometry(box.left(), box.bottom() + 1 - line, box.width(), line);
  }

  // The buttons act as soon as they are pressed.
  swfSaveDict->MouseDown = [this](int16_t&, int16_t&, float&, float&) { saveInDictionary(); };
  swfSaveInOpFile->MouseDown = [this](int16_t&, int16_t&, float&, float&) { saveInOutputFile(); };
  swfCancel->MouseDown = [this](int16_t&, int16_t&, float&, float&) { ignore(); };
  // What the user types is read back in the display face's bytes.
  connect(txtNameDV, &QLineEdit::textEdited, this, [this] { box_ = typedText(txtNameDV); });
  connect(OptionList, &QListWidget::itemClicked, this, [this] { optionClicked(); });
  connect(ChkIgnoreAll, &QCheckBox::clicked, this, [this] { fastModeClicked(); });

  txtNameEN->setText(QString::fromStdString(cp1252::toUtf8(std::string(choice.EnglishWord))));
  nameChanged();
  AddMoviesToswfButts(this);
  SetToolTip(this);
}

std::string FrmConvMode::boxBytes() const { return box_; }

void FrmConvMode::setBox(const std::string& bytes) {
  box_ = bytes;
  setCaption(txtNameDV, bytes);
}

void FrmConvMode::nameChanged() {
  if (trimBlanks(cp1252::fromUtf8(txtNameEN->text().toStdString())).empty()) {
    setBox("");
    OptionList->clear();
    return;
  }
  TextCodeConverter& converter = module_.textConverter();
  setBox(converter.NormalizeText(converter.ConvertText(trimBlanks(proposal_), kIscii, displayCode_)));
  AddToCombo(OptionList);
}

void FrmConvMode::AddToCombo(QListWidget* list) {
  list->clear();
  std::ifstream in(findNoCase(dataFolder_, "comb.txt"), std::ios::binary);
  if (!in) return;
  TextCodeConverter converter;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string word = converter.NormalizeText(converter.ConvertText(line, kIscii, displayCode_));
    word.resize(std::max<size_t>(word.size(), 255), ' ');
    word.resize(255);
    std::string kept;
    for (char c : word)
      if (static_cast<unsigned char>(c) != 127) kept += c;
    kept = trimBlanks(kept);
    QFont shown;
    auto* item = new QListWidgetItem(LegacyText::display(kept, displayFont(displayFace_), &shown));
    item->setFont(shown);
    item->setData(Qt::UserRole, QByteArray::fromStdString(kept));
    list->addItem(item);
  }
}

void FrmConvMode::optionClicked() {
  if (QListWidgetItem* item = OptionList->currentItem()) setBox(item->data(Qt::UserRole).toByteArray().toStdString());
}

void FrmConvMode::takeWord() {
  module_.ChosenWord = module_.textConverter().ConvertText(boxBytes(), displayCode_, kIscii);
  taken_ = true;
}

void FrmConvMode::saveInOutputFile() {
  takeWord();
  hide();
}

void FrmConvMode::ignore() {
  takeWord();
  hide();
}

void FrmConvMode::saveInDictionary() {
  takeWord();
  using AddToDict = int32_t (*)(unsigned char*, const unsigned char*, int32_t, const unsigned char*);
  Library library(findNoCase(module_.appPath(), "libtransliterate.so"));
  if (library) {
    if (auto add = library.symbol<AddToDict>("add_to_dict")) {
      std::string english = cp1252::fromUtf8(txtNameEN->text().toStdString());
      std::string folder = dataFolder_.string();
      if (!folder.empty() && folder.back() != '/') folder += '/';
      add(reinterpret_cast<unsigned char*>(english.data()),
          reinterpret_cast<const unsigned char*>(module_.ChosenWord.c_str()), 1,
          reinterpret_cast<const unsigned char*>(folder.c_str()));
    }
  }
  hide();
}

void FrmConvMode::fastModeClicked() {
  if (ChkIgnoreAll->isChecked()) {
    module_.registry().WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "ConvMode", "Fast");
    takeWord();
    hide();
  }
}

void FrmConvMode::closeEvent(QCloseEvent* e) {
  takeWord();
  e->accept();
  hide();
}

void installWordChoiceDialog(ConvFrontModule& module) {
  module.setWordChooser([&module](const WordChoice& choice) -> std::optional<std::string> {
    try {
      FrmConvMode dialog(module, choice);
      formRunner().runModal(dialog);
      if (!dialog.taken()) return std::nullopt;
      return module.ChosenWord;
    } catch (const std::exception&) {
      // A dialog that cannot be shown (a picture or the caption database missing): the phrase keeps its own
      // transliteration.
      return std::nullopt;
    }
  });
}

}  // namespace karvelo

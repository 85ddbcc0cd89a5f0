// The script page frmSelOp, and the page procedures every wizard page uses: GetScriptFont, LoadInfoText and
// RecaptionPage.
#include <QApplication>
#include <QEvent>
#include <QFile>

#include <optional>

#include "files.h"
#include "pathhand.h"
#include "runner.h"
#include "skin.h"
#include "help.h"
#include "wizard.h"

namespace karvelo::wizard {
namespace fs = std::filesystem;

namespace {

constexpr char kLanguageKey[] = "Software\\Karvelo\\Settings\\Language\\";

// The fixed texts of the language blocks, in ISCII, the stored code (FontCodeIP) of the Marathi and Hindi
// interface texts; they are shown converted to the display font's code (FontCodeOP).
// सेटिंग्ज
constexpr char kWord[] = "\xD7\xE1\xBD\xDB\xA2\xB5\xE8\xBA";
// वरील तसेच पुढील सर्व  संदेश मराठीतून येण्यासाठी सेटिंग्ज पर्याय वापरून योग्य  ती निवड करा.
constexpr char kMarathiHint[] =
    "\xD4\xCF\xDC\xD1\x20\xC2\xD7\xE1\xB8\x20\xC8\xDD\xC0\xDC\xD1\x20\xD7\xCF\xE8\xD4\x20\x20\xD7\xA2\xC4\xE1\xD5\x20"
    "\xCC\xCF\xDA\xBE\xDC\xC2\xDE\xC6\x20\xCD\xE1\xC1\xE8\xCD\xDA\xD7\xDA\xBE\xDC\x20\xD7\xE1\xBD\xDB\xA2\xB5\xE8\xBA"
    "\x20\xC8\xCF\xE8\xCD\xDA\xCD\x20\xD4\xDA\xC8\xCF\xDE\xC6\x20\xCD\xE5\xB5\xE8\xCD\x20\x20\xC2\xDC\x20\xC6\xDB\xD4"
    "\xBF\x20\xB3\xCF\xDA\x2E";
// ऊपरी तथा अन्य सभी विवरण  हिंदी मे प्राप्त करने के लिए सेटिंग्ज के जरिये आपकी पसंद  बताइये।
constexpr char kHindiHint[] =
    "\xA9\xC8\xCF\xDC\x20\xC2\xC3\xDA\x20\xA4\xC6\xE8\xCD\x20\xD7\xCB\xDC\x20\xD4\xDB\xD4\xCF\xC1\x20\x20\xD8\xDB\xA2"
    "\xC4\xDC\x20\xCC\xE1\x20\xC8\xE8\xCF\xDA\xC8\xE8\xC2\x20\xB3\xCF\xC6\xE1\x20\xB3\xE1\x20\xD1\xDB\xAC\x20\xD7\xE1"
    "\xBD\xDB\xA2\xB5\xE8\xBA\x20\xB3\xE1\x20\xBA\xCF\xDB\xCD\xE1\x20\xA5\xC8\xB3\xDC\x20\xC8\xD7\xA2\xC4\x20\x20\xCA"
    "\xC2\xDA\xA6\xCD\xE1\xEA";

// The caption font of a control with its face, and optionally its size and weight, changed.
void setFace(QWidget* w, const std::string& name, int size, std::optional<bool> bold) {
  const QVariant kept = w->property("karveloFont");
  const QFont now = kept.isValid() ? kept.value<QFont>() : w->font();
  ui::ScriptFont f;
  f.FontName = name;
  f.FontSize = size;
  f.FontBold = bold.value_or(now.bold());
  f.FontItalic = now.italic();
  f.FontUnderline = now.underline();
  f.FontStrikeThru = now.strikeOut();
  ui::applyFont(w, f);
}

}  // namespace

// ---- Page procedures ---------------------------------------------------------------------------------------

ui::ScriptFont GetScriptFont(const clsRegistry& registry, const std::string& script) {
  const std::string key = kLanguageKey + script;
  auto value = [&](const char* name) { return registry.ReadValue(kHkeyLocalMachine, key, name); };
  ui::ScriptFont f;
  f.FontName = value("FontName");
  f.FontSize = cint(val(value("FontSize")));
  f.FontItalic = cbool(value("FontItalic"));
  f.FontBold = cbool(value("FontBold"));
  f.FontUnderline = cbool(value("FontUnderline"));
  f.FontStrikeThru = cbool(value("FontStrikeThru"));
  f.FontCodeIP = cint(val(value("FontCodeIP")));
  f.FontCodeOP = cint(val(value("FontCodeOP")));
  return f;
}

void LoadInfoText(Globals& g, QWidget* control, const fs::path& path) {
  // The installed help folder is spelled "Help"; the page names it as it always has.
  QFile file(QString::fromStdString(resolveNoCase(path).string()));
  if (!file.open(QIODevice::ReadOnly)) {
    g.objMsgBox.MsgBoxDv("msg027", "", ui::mbOkOnly);
    return;
  }
  ui::setCaption(control, file.readAll().toStdString());
  g.strScript = "HN";
  // Each step stands alone: a font setting that cannot be read leaves the text in the font it had.
  try {
    const ui::ScriptFont f = GetScriptFont(g.objRegistry, g.strScript);
    setFace(control, f.FontName, f.FontSize, true);
    setFace(control, f.FontName, 14, true);
  } catch (const std::exception&) {
  }
}

void RecaptionPage(Globals& g, QWidget* page, const std::string&) {
  try {
    // The wizard's pages always speak Hindi, whatever script the caller asks for.
    if (auto* sb = page->findChild<ui::ScriptButton*>("ScriptButton1")) sb->RefreshForm("HN");
    if (auto* file = page->findChild<QLabel*>("lblFile")) {
      const QVariant kept = file->property("karveloFont");
      ui::ScriptFont f;
      const QFont now = kept.isValid() ? kept.value<QFont>() : file->font();
      f.FontName = now.family().toStdString();
      f.FontSize = 20;
      f.FontBold = true;
      ui::applyFont(file, f);
    }
  } catch (const std::exception& e) {
    g.objErrorReporter->ReportError("RefreshForm", trapNumber(e));
  }
}

std::string_view languageWord() { return kWord; }

std::string_view languageHint(const std::string& script) {
  if (script == "DV") return kMarathiHint;
  if (script == "HN") return kHindiHint;
  return {};
}

void CaptionLanguageLabels(QWidget* page, const std::string& script, const clsRegistry& registry,
                           TextCodeConverter& converter) {
  const char* suffix = script == "DV" ? "MR" : "HN";
  auto* word = page->findChild<QLabel*>(QString("lblURL%1Info").arg(suffix));
  auto* hint = page->findChild<QLabel*>(QString("lblURL%1Info1").arg(suffix));
  const ui::ScriptFont f = GetScriptFont(registry, script);
  ui::setCaption(word, converter.ConvertText(languageWord(), f.FontCodeIP, f.FontCodeOP));
  ui::setCaption(hint, converter.ConvertText(languageHint(script), f.FontCodeIP, f.FontCodeOP));
  for (QLabel* l : {word, hint}) setFace(l, f.FontName, f.FontSize, std::nullopt);
}

HelpCall scriptPageHelp(const std::string& helpScript) {
  if (helpScript == "DV") return {ui::HH_HELP_CONTEXT, 2110};
  if (helpScript == "EN") return {ui::HH_HELP_CONTEXT, 2010};
  return {ui::HH_DISPLAY_TOPIC, 0};
}

// ---- The page ----------------------------------------------------------------------------------------------

frmSelOp::frmSelOp(PageFrame& f) : WizardPage(f, "frmSelOp") {
  imgMain = ui::formBackground(this, 9600, 8100);
  lblFile = ui::captionLabel(this, "lblFile", 600, 240, 8400, 500);
  lblMainInfo = ui::captionLabel(this, "lblMainInfo", 600, 840, 8400, 360);
  lblMainInfo1 = ui::captionLabel(this, "lblMainInfo1", 600, 1260, 8400, 2000);
  lblURLMRInfo = ui::captionLabel(this, "lblURLMRInfo", 600, 3360, 3000, 360);
  lblURLMRInfo1 = ui::captionLabel(this, "lblURLMRInfo1", 600, 3720, 8400, 660);
  lblURLHNInfo = ui::captionLabel(this, "lblURLHNInfo", 600, 4440, 3000, 360);
  lblURLHNInfo1 = ui::captionLabel(this, "lblURLHNInfo1", 600, 4800, 8400, 660);
  lblURLENInfo = ui::captionLabel(this, "lblURLENInfo", 600, 5520, 3000, 360, "Settings");
  lblURLENInfo1 = ui::captionLabel(this, "lblURLENInfo1", 600, 5880, 8400, 660,
                                   "Use 'Settings' option to change the language of the above and subsequent messages.");
  Label1 = ui::captionLabel(this, "Label1", 7800, 6600, 1200, 300);
  for (QLabel* l : {lblMainInfo1, lblURLMRInfo1, lblURLHNInfo1, lblURLENInfo1}) {
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  for (QLabel* l : {lblURLMRInfo, lblURLHNInfo, lblURLENInfo}) l->setStyleSheet("color: #1a4fa0;");

  swfBack = ui::imageButton(this, "swfBack", 600, 6960);
  swfNext = ui::imageButton(this, "swfNext", 1560, 6960);
  swfSetting = ui::imageButton(this, "swfSetting", 5640, 6960);
  swfHelp = ui::imageButton(this, "swfHelp", 6840, 6960);
  swfExit = ui::imageButton(this, "swfExit", 8040, 6960);
  cmdCancel = ui::captionLabel(this, "cmdCancel", 340, 7470, 1000, 300, "Back");
  cmdNext = ui::captionLabel(this, "cmdNext", 1300, 7470, 1000, 300, "Next");
  cmdSettings = ui::captionLabel(this, "cmdSettings", 5380, 7470, 1000, 300, "Settings");
  cmdHelp = ui::captionLabel(this, "cmdHelp", 6580, 7470, 1000, 300, "Help");
  cmdExit = ui::captionLabel(this, "cmdExit", 7780, 7470, 1000, 300, "Exit");
  for (QLabel* l : {cmdCancel, cmdNext, cmdSettings, cmdHelp, cmdExit}) l->setAlignment(Qt::AlignCenter);
  swfExit->setToolTip("Exit From Karvelo");

  ScriptButton1 = new ui::ScriptButton(this);
  ScriptButton1->hide();

  // Settings and Help trap nothing: a failure there is the run time's report, and the program ends.
  auto settings = [this] { runUntrapped(frame, [this] { cmdSettings_Click(); }); };
  auto help = [this] { runUntrapped(frame, [this] { cmdHelp_Click(); }); };
  onClick(cmdNext, [this] { cmdNext_Click(); });
  onClick(cmdSettings, settings);
  onClick(cmdHelp, help);
  onClick(cmdExit, [this] { cmdExit_Click(); });
  for (QLabel* l : {lblURLMRInfo, lblURLHNInfo, lblURLENInfo}) onClick(l, settings);
  swfNext->Click = [this] {
    PointerScope busy(Qt::BusyCursor);
    cmdNext_Click();
  };
  swfHelp->Click = [help] {
    PointerScope busy(Qt::BusyCursor);
    help();
  };
  swfSetting->Click = settings;
  swfExit->Click = [this] { cmdExit_Click(); };
}

TextCodeConverter& frmSelOp::converter() {
  if (!converter_) converter_ = std::make_unique<TextCodeConverter>();
  return *converter_;
}

void frmSelOp::Form_Load() {
  AddMoviesToswfButts(this);
  RecaptionPage(g(), this, g().strScript);
  SetToolTip(this);
}

void frmSelOp::enableNext() {
  const bool there = frame.has(kInputPage);
  swfNext->setEnabled(there);
  cmdNext->setEnabled(there);
  const QString why = there ? QString() : QStringLiteral("The input page is not part of this version of Karvelo.");
  cmdNext->setToolTip(why);
  swfNext->setToolTip(why);
}

void frmSelOp::Form_Activate() {
  ui::setDesignCaption(Label1, "2.0 QX");
  g().setProduct("CurrentForm", "1");
  swfBack->setEnabled(false);
  cmdCancel->setEnabled(false);
  enableNext();
  imgMain->setPixmap(ui::loadPicture(fs::path("images") / "backbl.gif"));

  const std::function<void()> steps[] = {
      [this] { g().strScript = "HN"; },
      [this] {
        CaptionLanguageLabels(this, "DV", g().objRegistry, converter());
        CaptionLanguageLabels(this, "HN", g().objRegistry, converter());
      },
      [this] { RecaptionPage(g(), this, g().strScript); },
      [this] { LoadInfoText(g(), lblMainInfo1, fs::path(g().strAppPath) / "help" / ("lumbo" + g().strScript + ".txt")); },
      [this] { languageFonts(); },
  };
  int number = 0;
  for (const auto& step : steps) {
    try {
      if (beforeStep) beforeStep(++number);
      step();
    } catch (const std::exception& e) {
      const int32_t n = trapNumber(e);
      if (n != 7) {
        g().objErrorReporter->ReportError("mdi_fm.load", n);
        return;
      }
      // Out of memory: the components are put right by EditFixer, and the page goes on with the next step.
      ui::formRunner().plainMessage(kAppTitle,
                                    "Karvelo is installing some additional components. Karvelo will restart "
                                    "automatically after this installation",
                                    ui::BoxIcon::None);
      frame.actions.startHidden(fs::path(g().strAppPath) / "EditFixer");
    }
  }
}

void frmSelOp::languageFonts() {
  const ui::ScriptFont main = GetScriptFont(g().objRegistry, g().strScript);
  setFace(lblMainInfo, main.FontName, 0, true);
  setFace(lblMainInfo1, main.FontName, main.FontSize, true);
  const std::pair<const char*, std::pair<QLabel*, QLabel*>> blocks[] = {
      {"DV", {lblURLMRInfo, lblURLMRInfo1}}, {"HN", {lblURLHNInfo, lblURLHNInfo1}}, {"EN", {lblURLENInfo, lblURLENInfo1}}};
  for (const auto& [script, labels] : blocks) {
    const ui::ScriptFont f = GetScriptFont(g().objRegistry, script);
    setFace(labels.first, f.FontName, f.FontSize, true);
    setFace(labels.second, f.FontName, f.FontSize, true);
  }
}

void frmSelOp::cmdNext_Click() {
  try {
    if (!frame.has(kInputPage)) return;
    PointerScope busy(Qt::WaitCursor);
    frame.show(kInputPage);
    hide();
  } catch (const std::exception& e) {
    g().objErrorReporter->ReportError("frmSelOp.cmdnext", trapNumber(e));
  }
}

void frmSelOp::cmdSettings_Click() {
  PointerScope busy(Qt::WaitCursor);
  pathhand::PathHandler handler;
  if (handler.ShowSettings() != 0) {
    g().objMsgBox.MsgBoxDv("msg044", "", ui::mbOkOnly);
    frame.actions.restart();
    frame.end();
    return;
  }
  g().setProduct("CurrentForm", "1");
  g().strScript = g().product("ScriptName");
  RecaptionPage(g(), this, g().strScript);
  LoadInfoText(g(), lblMainInfo1, fs::path(g().strAppPath) / "help" / ("lumbo" + g().strScript + ".txt"));
  languageFonts();
}

void frmSelOp::cmdHelp_Click() {
  const std::string script = g().product("HelpScriptName");
  const HelpCall call = scriptPageHelp(script);
  const fs::path file = fs::path(g().strAppPath) / "Help" / (script + "help.chm");
  if (!ui::HtmlHelp(file.string(), call.command, call.context))
    ui::formRunner().plainMessage(kAppTitle, "Help file not found", ui::BoxIcon::None);
}

void frmSelOp::cmdExit_Click() {
  // The page may be gone once it is unloaded: what comes after works on the frame.
  PageFrame& f = frame;
  try {
    f.exitFrom(kScriptPage);
  } catch (const std::exception& e) {
    f.globals.objErrorReporter->ReportError("frmSelOp.cmdExit", trapNumber(e));
  }
}

bool frmSelOp::Form_Unload() {
  g().strScript = "HN";
  g().strExitAnswer = g().objMsgBox.MsgBoxDv("msg014", g().strScript, ui::mbYesNo);
  return g().strExitAnswer == "Ok";
}

}  // namespace karvelo::wizard

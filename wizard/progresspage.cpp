// The progress page frmProgress and the mode dialog FrmModeSelection.
#include "progresspage.h"

#include <QApplication>
#include <QAudioDevice>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QEventLoop>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cmath>

#include "files.h"
#include "fileviewer.h"
#include "fontselect.h"
#include "help.h"
#include "paths.h"
#include "runner.h"
#include "skin.h"

namespace karvelo::wizard {
namespace fs = std::filesystem;

namespace {

constexpr char kInputKey[] = "Software\\Karvelo\\Input";
constexpr char kOutputKey[] = "Software\\Karvelo\\Output";

// The unsigned char parameter matters: toupper is undefined for the negative values that a plain
// char can hold for bytes above 127.
std::string upperCase(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string lowerCase(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A result is a bool or a word. Only the exact word "True" counts as success; "true" or any other
// word does not.
bool isTrue(const ConvertResult& r) {
  if (const bool* b = std::get_if<bool>(&r)) return *b;
  if (const std::string* s = std::get_if<std::string>(&r)) return *s == "True";
  return false;
}

QLabel* summaryLabel(QWidget* page, const char* name, int left, int top, int width) {
  auto* l = ui::make<QLabel>(page, "Label", name, left, top, width, 330);
  l->setStyleSheet("color: #202060;");
  return l;
}

}  // namespace

// ---- Texts and rules ----------------------------------------------------------------------------------------------

std::string lastCountText(int64_t CurrentVal) { return (CurrentVal >= 0 ? " " : "") + std::to_string(CurrentVal); }

std::string percentText(int64_t CurrentVal, int64_t Max) {
  int64_t percent = 0;
  if (Max > 0) {
    // Holding the count to the total caps the label at 100: 250 of 200 becomes 200, so whole is 1,
    // part is 0 and the text is "100%completed".
    const int64_t held = std::min(CurrentVal, Max);
    // 64-bit counts: the quotient and the remainder apart, so that no product leaves the range.
    const int64_t whole = held / Max, part = held % Max;
    // Only the remainder is scaled, in floating point. For 1 of 3, whole is 0 and rest is 33.33,
    // which is floored to 33.
    const long double rest = static_cast<long double>(part) * 100.0L / static_cast<long double>(Max);
    percent = whole * 100 + static_cast<int64_t>(std::floor(rest));
  }
  return std::to_string(percent) + "%completed";
}

// The unit comes in the singular and gets its "s" here: 250, 200 and "Record" give "200 of 200
// Records completed".
std::string countText(int64_t CurrentVal, int64_t Max, const std::string& unit) {
  return std::to_string(std::min(CurrentVal, Max)) + " of " + std::to_string(Max) + " " + unit + "s completed";
}

// The converter's result is judged before the exit answer, so a run that succeeded in spite of a
// confirmed Stop is still a Success. A false result with "Ok" gives StopQuestion, and with an
// empty answer Failed.
ResultStep resultStep(const ConvertResult& result, const std::string& exitAnswer) {
  if (isTrue(result)) return ResultStep::Success;
  if (const std::string* word = std::get_if<std::string>(&result)) {
    if (*word == "NoRecord" || *word == "NoData" || *word == "OpFileOpen" || *word == "NoPageMaker")
      return ResultStep::NoMore;
    if (*word == "EmptyDoc" || *word == "EmptyExcel") return ResultStep::EmptyMessage;
  }
  if (exitAnswer == "Ok") return ResultStep::StopQuestion;
  if (exitAnswer == "Cancel") return ResultStep::NothingAfterStop;
  return ResultStep::Failed;
}

bool confirmsOutputFont(const std::string& outputTag, const std::string& outputFile) {
  // The tags are compared whole, with their semicolon and in capitals.
  if (outputTag != "DOC;" && outputTag != "RTF;") return false;
  // The last three characters are compared, not a parsed extension: "notes.Txt" gives "TXT" and
  // needs no confirmation. A name shorter than three characters is taken whole, since substr would
  // otherwise get a start beyond the range.
  const std::string last = upperCase(outputFile.size() >= 3 ? outputFile.substr(outputFile.size() - 3) : outputFile);
  return last != "ACI" && last != "TXT";
}

std::optional<HelpCall> progressPageHelp(const std::string& helpScript, const InputPageState& in) {
  if (helpScript != "EN" && helpScript != "DV") return HelpCall{ui::HH_DISPLAY_TOPIC, 0};
  // The two help scripts use the same offsets from different bases. With "DV", a font option
  // chosen and the input "report.doc", the context is 2100 + 3 = 2103.
  const int32_t base = helpScript == "EN" ? 2000 : 2100;
  const bool direction = in.engToMarathi || in.marathiToEng;
  const bool fonts = in.web || in.nonWeb;
  // A direction alone, or a font option without an input name, leads to the same context, base +
  // 9.
  if (direction && !fonts) return HelpCall{ui::HH_HELP_CONTEXT, base + 9};
  if (fonts && !direction) {
    std::string caption = in.inputName;
    const size_t first = caption.find_first_not_of(' ');
    // Trims blanks at both ends, but no tabs. A caption of blanks alone becomes empty, because
    // find_first_not_of then returns npos.
    caption = first == std::string::npos ? "" : caption.substr(first, caption.find_last_not_of(' ') - first + 1);
    if (caption.empty()) return HelpCall{ui::HH_HELP_CONTEXT, base + 9};
    // The endings are compared with their case: ".TXT" is not among them and falls through to base
    // + 6.
    for (const char* ext : {".txt", ".rtf", ".doc", ".p65"})
      if (caption.ends_with(ext)) return HelpCall{ui::HH_HELP_CONTEXT, base + 3};
    return HelpCall{ui::HH_HELP_CONTEXT, base + 6};
  }
  // Reached when both groups have a choice or neither has one; cmdHelp_Click then shows its "not
  // found" message.
  return std::nullopt;
}

void playWaveFile(const fs::path& wave) {
  if (!fs::exists(wave)) {
    QApplication::beep();
    return;
  }
  // Without an audio output no end of playing would arrive to wait for.
  if (QMediaDevices::audioOutputs().isEmpty()) return;
  QSoundEffect effect;
  QEventLoop loop;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  // The loop is the context object of the connections and is destroyed before the effect, so a
  // late signal from the dying effect cannot reach a loop that is gone.
  QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&] {
    if (effect.status() == QSoundEffect::Ready) effect.play();
    if (effect.status() == QSoundEffect::Error) loop.quit();
  });
  QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, [&] {
    // The signal also comes when playing starts; only the change to not playing ends the wait.
    if (!effect.isPlaying()) loop.quit();
  });
  effect.setSource(QUrl::fromLocalFile(QString::fromStdString(wave.string())));
  // Covers a source that is ready as soon as it is set. The connections are made before setSource,
  // so a later change of status is not missed either.
  if (effect.status() == QSoundEffect::Ready) effect.play();
  // The call waits for the sound's end, and never longer than a short sound can last.
  guard.start(10000);
  // A nested event loop: the program's other events are still handled while the sound plays.
  loop.exec();
}

// ---- The mode dialog --------------------------------------------------------------------------------------------

FrmModeSelection::FrmModeSelection(Globals& g, QWidget* parent) : QDialog(parent), g_(g) {
  setObjectName("FrmModeSelection");
  setWindowTitle("Select Conversion Mode");
  setFixedSize(ui::px(5400), ui::px(3000));
  imgMain = ui::formBackground(this, 5400, 3000);
  Frame1 = ui::make<QWidget>(this, "Frame", "Frame1", 360, 300, 4680, 1500);
  // Both options have Frame1 as parent, which makes Qt treat them as one exclusive group: checking
  // one clears the other.
  OptFastMode = ui::make<QRadioButton>(Frame1, "OptionButton", "OptFastMode", 240, 300, 300, 300);
  OptInterativeMode = ui::make<QRadioButton>(Frame1, "OptionButton", "OptInterativeMode", 240, 900, 300, 300);
  lblFastMode = ui::captionLabel(Frame1, "lblFastMode", 600, 270, 3900, 360, "Fast Mode");
  lblInteractiveMode = ui::captionLabel(Frame1, "lblInteractiveMode", 600, 870, 3900, 360, "User InterActive Mode");
  swfOk = ui::imageButton(this, "swfOk", 1560, 2040);
  swfCancel = ui::imageButton(this, "swfCancel", 3360, 2040);
  ScriptButton1 = new ui::ScriptButton(this);
  ScriptButton1->hide();

  // The texts are separate labels beside the options, so a click on a text has to set its option
  // here.
  onClick(lblFastMode, [this] { OptFastMode->setChecked(true); });
  onClick(lblInteractiveMode, [this] { OptInterativeMode->setChecked(true); });
  // The two buttons act on a mouse press, of any button.
  swfOk->MouseDown = [this](int16_t&, int16_t&, float&, float&) { swfOk_MouseDown(); };
  swfCancel->MouseDown = [this](int16_t&, int16_t&, float&, float&) { swfCancel_MouseDown(); };
}

void FrmModeSelection::Form_Load() {
  ui::AddMoviesToswfButts(this);
  SetToolTip(this);
  // The background of the dialogs over the wizard's pages; without its picture the dialog stays plain.
  try {
    ui::ChangeWallPaper(this);
  } catch (const std::exception&) {
  }
}

void FrmModeSelection::Form_Activate() {
  // Runs at every show and takes the choice from the stored setting, so the options cleared by an
  // earlier Cancel are set again.
  g_.strScript = g_.product("ScriptName");
  ScriptButton1->RefreshForm(g_.strScript);
  QCoreApplication::processEvents();
  ui::AddMoviesToswfButts(this);
  QCoreApplication::processEvents();
  // Exactly "InterActive" picks the interactive mode; anything else the fast one.
  if (g_.product("ConvMode") == "InterActive")
    OptInterativeMode->setChecked(true);
  else
    OptFastMode->setChecked(true);
  swfOk->setFocus();
}

// Stores the choice for the run and lets start() go on. With neither option checked, the stored
// mode stays as it is. The dialog is hidden rather than closed, because closeEvent refuses every
// close.
void FrmModeSelection::swfOk_MouseDown() {
  if (OptFastMode->isChecked())
    g_.setProduct("ConvMode", "Fast");
  else if (OptInterativeMode->isChecked())
    g_.setProduct("ConvMode", "InterActive");
  ModeAccepted = true;
  hide();
}

void FrmModeSelection::swfCancel_MouseDown() {
  // Both options cleared: a group of exclusive buttons clears only with its exclusivity off.
  for (QRadioButton* o : {OptFastMode, OptInterativeMode}) {
    o->setAutoExclusive(false);
    o->setChecked(false);
    o->setAutoExclusive(true);
  }
  // start() reads this after the dialog and gives up the run; the stored mode is left untouched.
  ModeAccepted = false;
  hide();
}

void FrmModeSelection::showModal() {
  if (!loaded_) {
    loaded_ = true;
    Form_Load();
  }
  // The options and script are set before the dialog opens, so the user never sees the choice of
  // an earlier show.
  Form_Activate();
  ui::formRunner().runModal(*this);
}

void FrmModeSelection::closeEvent(QCloseEvent* event) {
  // The dialog closes only through its two buttons.
  event->ignore();
}

// ---- The page -----------------------------------------------------------------------------------------------------

frmProgress::frmProgress(PageFrame& f) : WizardPage(f, "frmProgress") {
  // Replaces the title that the WizardPage constructor has set.
  setWindowTitle("Karvelo 2.0-Verify your selection");
  imgMain = ui::formBackground(this, 9600, 8100);
  lblFile = ui::captionLabel(this, "lblFile", 600, 240, 8400, 500);
  lblFormat = ui::captionLabel(this, "lblFormat", 600, 1020, 3960, 360, "Input");
  lblCode = ui::captionLabel(this, "lblCode", 5040, 1020, 3960, 360, "Output");
  NewlblFileNameIp = summaryLabel(this, "NewlblFileNameIp", 600, 1500, 3960);
  NewlblCodeIp1 = summaryLabel(this, "NewlblCodeIp1", 600, 1890, 3960);
  NewlblFormatIp1 = summaryLabel(this, "NewlblFormatIp1", 600, 2280, 3960);
  NewlblFileNameOp = summaryLabel(this, "NewlblFileNameOp", 5040, 1500, 3960);
  NewlblCodeOp1 = summaryLabel(this, "NewlblCodeOp1", 5040, 1890, 3960);
  NewlblFormatOp1 = summaryLabel(this, "NewlblFormatOp1", 5040, 2280, 3960);
  lblInfo = ui::captionLabel(this, "lblInfo", 600, 3000, 8400, 900,
                             "Click Start if you are agree with your selection,else click back to select other file");
  lblInfo->setWordWrap(true);
  lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ProgressBar1 = ui::make<QProgressBar>(this, "ProgressBar", "ProgressBar1", 600, 4200, 8400, 360);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();
  NewlblPercent = summaryLabel(this, "NewlblPercent", 600, 4680, 2400);
  NewlblNoofRecs = summaryLabel(this, "NewlblNoofRecs", 3240, 4680, 5760);
  Label2 = ui::captionLabel(this, "Label2", 7800, 6600, 1200, 300);

  swfBack = ui::imageButton(this, "swfBack", 600, 6960);
  swfStart = ui::imageButton(this, "swfStart", 1560, 6960);
  // Stop lies exactly where Start does; ControlsStatus shows one of the two and hides the other.
  swfStop = ui::imageButton(this, "swfStop", 1560, 6960);
  swfSetting = ui::imageButton(this, "swfSetting", 5640, 6960);
  swfHelp = ui::imageButton(this, "swfHelp", 6840, 6960);
  swfExit = ui::imageButton(this, "swfExit", 8040, 6960);
  cmdCancel = ui::captionLabel(this, "cmdCancel", 340, 7470, 1000, 300, "Back");
  cmdOk = ui::captionLabel(this, "cmdOk", 1300, 7470, 1000, 300, "Start");
  cmdStop = ui::captionLabel(this, "cmdStop", 1300, 7470, 1000, 300, "Stop");
  cmdSettings = ui::captionLabel(this, "cmdSettings", 5380, 7470, 1000, 300, "Settings");
  cmdHelp = ui::captionLabel(this, "cmdHelp", 6580, 7470, 1000, 300, "Help");
  cmdExit = ui::captionLabel(this, "cmdExit", 7780, 7470, 1000, 300, "Exit");
  for (QLabel* l : {cmdCancel, cmdOk, cmdStop, cmdSettings, cmdHelp, cmdExit}) l->setAlignment(Qt::AlignCenter);

  ScriptButton1 = new ui::ScriptButton(this);
  ScriptButton1->hide();

  // Each caption leads to the same handler as the image button above it, except Start:
  // swfStart_Click does some clearing first and then calls cmdOk_Click.
  onClick(cmdOk, [this] { cmdOk_Click(); });
  onClick(cmdStop, [this] { cmdStop_Click(); });
  onClick(cmdCancel, [this] { cmdCancel_Click(); });
  onClick(cmdExit, [this] { cmdExit_Click(); });
  // Settings is wrapped because its handler traps nothing itself; Stop, Back and Help catch their
  // own errors and report them.
  onClick(cmdSettings, [this] { runUntrapped(frame, [this] { cmdSettings_Click(); }); });
  onClick(cmdHelp, [this] { cmdHelp_Click(); });
  swfStart->Click = [this] { swfStart_Click(); };
  swfStop->Click = [this] { cmdStop_Click(); };
  swfBack->Click = [this] { cmdCancel_Click(); };
  swfExit->Click = [this] { cmdExit_Click(); };
  swfSetting->Click = [this] { runUntrapped(frame, [this] { cmdSettings_Click(); }); };
  swfHelp->Click = [this] { cmdHelp_Click(); };

  playSound = playWaveFile;
  viewOutput = [](const std::string& file, const std::string& database, const std::string& connect,
                  const std::string& code, const std::string& table) {
    fileviewer::Viewer().ViewFileWithLock(file, database, connect, code, table);
  };
  // Comes after all controls are made, since it touches both button rows, the bar and the progress
  // labels.
  ControlsStatus(true);
  // The converter holds a callback with this page's pointer, so the destructor must take it back.
  // The globals have to outlive the page for that.
  g().objCFormat.display = [this](int64_t CurrentVal) { showProgress(CurrentVal); };
}

frmProgress::~frmProgress() { g().objCFormat.display = nullptr; }

void frmProgress::Form_Load() {
  AddMoviesToswfButts(this);
  // The pointer nudged and put back, so that the page's image buttons see where it is.
  const QPoint at = QCursor::pos();
  QCursor::setPos(at + QPoint(40, 0));
  // The events are handled between the two moves; otherwise the pointer would be back before the
  // move to the right had been seen.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  QCursor::setPos(at);
  SetToolTip(this);
}

void frmProgress::Form_Activate() {
  g().blnOutputUsed = true;
  ui::setDesignCaption(Label2, "2.0 QX");
  // The number under which this page is registered, kept as text.
  g().setProduct("CurrentForm", "4");
  imgMain->setPixmap(ui::loadPicture(fs::path("images") / "backmx.gif"));

  // The summary shows the full paths shortened; the descriptors keep them whole.
  CFormatConv& conv = *g().objCFormat.FormatConv;
  // Lower case and the limit of 30 are for display only; no later step may take a path from these
  // labels.
  auto shown = [](const std::string& path) { return QString::fromStdString(ui::ShortenFileName(lowerCase(path), 30)); };
  NewlblFileNameIp->setText(shown(conv.FileIp().FileName()));
  auto* codeIp = inputControl<QComboBox>("cmbCodeIp");
  // A missing control on the input page leaves the field empty instead of failing.
  NewlblCodeIp1->setText(codeIp != nullptr ? codeIp->currentText() : QString());
  NewlblFormatIp1->setText(
      QString::fromStdString(g().objRegistry.ReadValue(kHkeyLocalMachine, kInputKey, "FormatSelected")));
  std::string output = conv.FileOp().FileName();
  // With no output name in the descriptor yet, the name on show on the output page stands in.
  if (output.empty()) output = pageCaption(outputControl<QLabel>("txtFileNmOp"));
  NewlblFileNameOp->setText(shown(output));
  auto* codeOp = outputControl<QComboBox>("cmbCodeOp");
  NewlblCodeOp1->setText(codeOp != nullptr ? codeOp->currentText() : QString());
  NewlblFormatOp1->setText(
      QString::fromStdString(g().objRegistry.ReadValue(kHkeyLocalMachine, kOutputKey, "FormatSelected")));

  g().strScript = g().product("ScriptName");
  RecaptionPage(g(), this, g().strScript);
}

std::string frmProgress::TempFileName() const { return g().objCFormat.FormatConv->TempFileName(); }

void frmProgress::deleteTempFile() {
  const fs::path temp = TempFileName();
  std::error_code ec;
  // symlink_status does not follow links, so a link or a directory of that name is left alone. The
  // error code keeps a missing file or a failed removal from throwing.
  if (fs::is_regular_file(fs::symlink_status(temp, ec))) fs::remove(temp, ec);
}

// Only the idle state empties the bar and its labels. The running state leaves them, so
// showProgress can ask for it at each event without wiping the display.
void frmProgress::ControlsStatus(bool DisableControls) {
  const bool idle = DisableControls;
  swfStart->setVisible(idle);
  cmdOk->setVisible(idle);
  swfStop->setVisible(!idle);
  cmdStop->setVisible(!idle);
  for (ui::QuenButton* b : {swfBack, swfExit, swfSetting, swfHelp}) b->setEnabled(idle);
  for (QLabel* l : {cmdCancel, cmdExit, cmdSettings, cmdHelp}) l->setEnabled(idle);
  if (idle) {
    ProgressBar1->setValue(0);
    NewlblPercent->clear();
    NewlblNoofRecs->clear();
  }
}

// ---- Start ----------------------------------------------------------------------------------------------------

void frmProgress::swfStart_Click() {
  // Checked here as well as in cmdOk_Click, because the next step deletes the scratch file, which
  // must not happen under a running conversion.
  if (running_) return;
  runUntrapped(frame, [this] {
    deleteTempFile();
    g().strExitAnswer.clear();
  });
  cmdOk_Click();
}

void frmProgress::cmdOk_Click() {
  // One run at a time: the converter and the engines behind it are not re-entrant, and a declined Stop shows the
  // Start caption while the run goes on.
  if (running_) return;
  // A stop answer of an earlier run does not belong to this one.
  g().strExitAnswer.clear();
  // Errors before the conversion, such as those of the mode dialog or the log, reach runUntrapped
  // and end the program. Those thrown by run() are caught inside start().
  runUntrapped(frame, [this] { start(); });
}

void frmProgress::start() {
  CFormatConv& conv = *g().objCFormat.FormatConv;
  const std::string inTag = conv.FileIp().ConnectStr();
  deleteTempFile();

  FrmModeSelection& mode = modeDialog();
  // Preset because the dialog is not shown on every path: a Cancel from an earlier run would
  // otherwise stop this one.
  mode.ModeAccepted = true;
  auto* engToMarathi = inputControl<QRadioButton>("OptEngToMarathi");
  auto* marathiToEng = inputControl<QRadioButton>("OptMarathiToEng");
  const bool eToM = engToMarathi != nullptr && engToMarathi->isChecked();
  const bool mToE = marathiToEng != nullptr && marathiToEng->isChecked();
  // Only English to Marathi asks for the mode. Other inputs are set to "Fast", which overwrites a
  // stored "InterActive"; a P65 input leaves the setting alone.
  if (inTag != "P65;") {
    if (eToM)
      mode.showModal();
    else
      g().setProduct("ConvMode", "Fast");
  }
  // After a Cancel the page stays on show and idle, and nothing has been logged.
  if (!mode.ModeAccepted) return;

  if (inTag == "P65;") {
    if (eToM || mToE) {
      // A publication is never converted with a transliteration direction.
      g().objMsgBox.MsgBoxDv("msg068", "", ui::mbOkOnly);
      closingSteps();
      return;
    }
  } else {
    ProgressBar1->show();
  }
  // An RTF run shows no progress at all: the bar shown just above is hidden again along with both
  // labels. The other branch brings the labels back, since restoreIdle does not.
  if (inTag == "RTF;") {
    ProgressBar1->hide();
    NewlblNoofRecs->hide();
    NewlblPercent->hide();
  } else {
    NewlblNoofRecs->show();
    NewlblPercent->show();
  }
  lblInfo->hide();
  // Kept as a member because run() later calls RecordLog on the same object that wrote the log
  // here.
  if (!objPathHandler) objPathHandler = std::make_unique<pathhand::PathHandler>();
  objPathHandler->WriteLog();

  PointerScope busy;
  try {
    run();
  } catch (const std::exception& e) {
    // The page goes back to its idle state, so that Back, Exit and a new Start work again.
    restoreIdle();
    // The error is reported and goes no further, so the program lives on and this page stays open
    // for another try.
    g().objErrorReporter->ReportError("frmPro_cmok.clik", trapNumber(e));
  }
}

void frmProgress::run() {
  CFormatConv& conv = *g().objCFormat.FormatConv;
  const std::string inTag = conv.FileIp().ConnectStr();
  const std::string outTag = conv.FileOp().ConnectStr();
  // The whole output path, not the shortened text on show.
  if (confirmsOutputFont(outTag, conv.FileOp().FileName())) {
    // Asked before running_ is set and the controls change, so the page still looks idle during
    // the question. The answer is in the registry by the time Convert is called.
    const std::string font = catalogs::FontSelect().ConformFont(NewlblCodeOp1->text().toStdString());
    g().objRegistry.WriteValue(kHkeyLocalMachine, kOutputKey, "FontName", font);
  }
  // From here until restoreIdle, a second Start, Back and the unloading of the page are refused.
  running_ = true;
  ControlsStatus(false);
  const bool stoppable = inTag != "P65;";
  // Set in each run, also to true, because ControlsStatus does not touch the enabled state of
  // Stop: a P65 run would otherwise leave it disabled for the next one.
  swfStop->setEnabled(stoppable);
  cmdStop->setEnabled(stoppable);

  // The count of this run only: a run without progress events logs no count of an earlier one.
  g().strLastCount.clear();
  // Does not return until the run is over. Progress comes back through showProgress, which handles
  // events, so a click on Stop is served inside this call and sets strExitAnswer.
  const ConvertResult result = conv.Convert();
  // Clicks still waiting are handled while running_ is true, so a late click on Start is refused
  // instead of opening a second run.
  QCoreApplication::processEvents();
  // The page is idle before any sound or message, so the steps below do not count as part of the
  // run.
  restoreIdle();
  objPathHandler->RecordLog(std::to_string(conv.Max()), g().strLastCount);

  switch (resultStep(result, g().strExitAnswer)) {
    case ResultStep::Success:
      playSound(fs::path(g().strAppPath) / "START.WAV");
      if (g().objMsgBox.MsgBoxDv("msg002", "", ui::mbYesNo) == "Ok") {
        viewSteps();
        // viewSteps does its own closing steps, so this path must not fall through to the ones
        // below.
        return;
      }
      break;
    case ResultStep::NoMore:
    case ResultStep::NothingAfterStop:
      break;
    case ResultStep::EmptyMessage:
      g().objMsgBox.MsgBoxDv("msg036", "", ui::mbOkOnly);
      break;
    case ResultStep::StopQuestion:
      // A stopped run may have left an output, so viewing is offered here too; any answer but "Ok"
      // just closes the page.
      if (g().objMsgBox.MsgBoxDv("msg067", "", ui::mbYesNo) == "Ok") {
        viewSteps();
        return;
      }
      break;
    case ResultStep::Failed:
      g().objMsgBox.MsgBoxDv("msg054", "", ui::mbOkOnly);
      break;
  }
  closingSteps();
}

// Shared by the normal end of a run and the exception path in start(). Until running_ is false,
// Back and a new Start do nothing.
void frmProgress::restoreIdle() {
  running_ = false;
  g().blnOutputUsed = true;
  ControlsStatus(true);
  lblInfo->show();
  ProgressBar1->hide();
  // Painted at once: the sound, the messages and the viewer that follow may keep the loop busy a while.
  if (isVisible()) repaint();
}

void frmProgress::viewSteps() {
  CFileInfo& op = g().objCFormat.FormatConv->FileOp();
  // If the output is not there, the page stays open after the message, and the closing steps do
  // not run.
  if (!pathhand::PathHandler().FileExist(op.FileName(), 0)) {
    ui::formRunner().plainMessage(kAppTitle, kNotYetCreated, ui::BoxIcon::None);
    return;
  }
  // The descriptor keeps the output's whole path: the name on show on the output page may be shortened.
  viewOutput(op.FileName(), op.FileDatabase(), op.ConnectStr(), std::to_string(op.Code()), op.TableName());
  closingSteps();
}

void frmProgress::closingSteps() {
  deleteTempFile();
  hide();
  // The check keeps show() from throwing in a frame where no input page is registered.
  if (frame.has(kInputPage)) frame.show(kInputPage);
}

FrmModeSelection& frmProgress::modeDialog() {
  // One dialog serves all runs. It has both a parent and an owning pointer, which is sound because
  // members are destroyed before the QWidget base deletes its children.
  if (!mode_) mode_ = std::make_unique<FrmModeSelection>(g(), this);
  return *mode_;
}

// ---- Progress -------------------------------------------------------------------------------------------------------

void frmProgress::showProgress(int64_t CurrentVal) {
  PointerScope busy;
  CFormatConv& conv = *g().objCFormat.FormatConv;
  const int64_t Max = conv.Max();
  // The bar takes 32-bit values: a larger total is shown in proportion; a total of 0 shows an empty bar.
  const int64_t held = std::min(CurrentVal, Max);
  // For a total of 5,000,000,000 the scale is 2 + 1 = 3: the maximum becomes 1,666,666,666, and a
  // count of 2,500,000,000 is shown as 833,333,333.
  const int64_t scale = Max > INT_MAX ? Max / INT_MAX + 1 : 1;
  // A maximum of 1 for an empty total, because QProgressBar turns a range of 0 to 0 into a moving
  // busy display.
  ProgressBar1->setMaximum(Max > 0 ? static_cast<int>(Max / scale) : 1);
  ProgressBar1->setValue(Max > 0 ? static_cast<int>(std::max<int64_t>(held, 0) / scale) : 0);
  // Also undoes the change of captions made by a declined Stop: the next event with a count of 1
  // or more brings Stop back and disables Help and Back.
  if (held >= 1) ControlsStatus(false);
  NewlblPercent->setText(QString::fromStdString(percentText(CurrentVal, Max)));
  NewlblNoofRecs->setText(QString::fromStdString(countText(CurrentVal, Max, conv.TypeOfRecord())));
  // Lets the page repaint and take clicks while Convert holds the thread. Handlers can therefore
  // run in the middle of a conversion, which is why they check running_.
  QCoreApplication::processEvents();
}

// ---- Stop, Back, Exit, Settings, Help ----------------------------------------------------------------------------

void frmProgress::cmdStop_Click() {
  try {
    g().strScript = g().product("ScriptName");
    // The answer is kept in the globals because resultStep needs it after the run, to tell a
    // confirmed Stop from a failure.
    g().strExitAnswer = g().objMsgBox.MsgBoxDv("msg021", g().strScript, ui::mbYesNo);
    // Only the captions change places; the image buttons keep their running state.
    cmdStop->hide();
    cmdOk->show();
    cmdHelp->setEnabled(true);
    cmdCancel->setEnabled(true);
    // This asks the converter to stop and does not wait; the run is over only when Convert returns
    // in run().
    if (g().strExitAnswer == "Ok") g().objCFormat.FormatConv->setStopProcess(true);
  } catch (const std::exception& e) {
    g().objErrorReporter->ReportError("frmPro_Stp.Ck", trapNumber(e));
  }
}

void frmProgress::cmdCancel_Click() {
  // While a run is on, Back waits for its end (a declined Stop enables the caption meanwhile).
  if (!cmdCancel->isEnabled() || running_) return;
  try {
    // The output page comes first: if showing it throws, this page is still on view and the user
    // is not left without a window.
    frame.show(kOutputPage);
    hide();
  } catch (const std::exception& e) {
    g().objErrorReporter->ReportError("frmPro_cmd.can", trapNumber(e));
  }
}

void frmProgress::cmdExit_Click() {
  // The image button calls this handler too, so the caption's enabled state guards both ways in.
  if (!cmdExit->isEnabled()) return;
  frame.exitFrom(kProgressPage);
}

bool frmProgress::Form_Unload() {
  // Refused without a word while a run is on.
  if (running_ || cmdStop->isVisible()) return false;
  g().strScript = g().product("ScriptName");
  // The answer is stored as well as returned, because exitFrom looks at the stored one to decide
  // whether the program ends.
  g().strExitAnswer = g().objMsgBox.MsgBoxDv("msg014", g().strScript, ui::mbYesNo);
  return g().strExitAnswer == "Ok";
}

void frmProgress::cmdSettings_Click() {
  if (!cmdSettings->isEnabled()) return;
  pathhand::PathHandler().ShowSettings();
  // The page number and the script are set anew once the settings call has returned.
  g().setProduct("CurrentForm", "4");
  g().strScript = g().product("ScriptName");
  ScriptButton1->RefreshForm(g().strScript);
}

void frmProgress::cmdHelp_Click() {
  if (!cmdHelp->isEnabled()) return;
  try {
    const std::string script = g().product("HelpScriptName");
    // The script is part of the file name: "EN" leads to "ENhelp.chm" in the Help folder.
    const fs::path file = fs::path(g().strAppPath) / "Help" / (script + "help.chm");
    const std::optional<HelpCall> call = progressPageHelp(script, readInputPageState(frame));
    // No matching help call and a failed one end in the same message. The test for an empty call
    // comes first, so it is never dereferenced.
    if (!call || !ui::HtmlHelp(file.string(), call->command, call->context))
      ui::formRunner().plainMessage(kAppTitle, "Help file not found", ui::BoxIcon::None);
  } catch (const std::exception& e) {
    g().objErrorReporter->ReportError("frmPro_help.clik", trapNumber(e));
  }
}

}  // namespace karvelo::wizard

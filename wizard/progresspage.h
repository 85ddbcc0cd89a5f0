// The progress page frmProgress (page 4): the summary of the chosen input and output, Start with its mode
// question, log block, font confirmation, conversion and result messages, Stop, the progress display that
// CFormat's progress event drives, View, and the return to the input page; and the mode dialog
// FrmModeSelection, which asks how English text is transliterated.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pathhand.h"
#include "wizard.h"

namespace karvelo::wizard {

// ---- Texts and rules of the progress display and the result --------------------------------------------------

// strLastCount as the progress event keeps it: the count in decimal, with a leading blank when not negative.
std::string lastCountText(int64_t CurrentVal);
// The percentage label: the whole percent of the count (after it is held to the total) and "%completed". A total
// of 0 or less shows 0 (no division by zero); the arithmetic is 64-bit, so no count overflows it.
std::string percentText(int64_t CurrentVal, int64_t Max);
// The count label: "90 of 200 Records completed" (the count held to the total).
std::string countText(int64_t CurrentVal, int64_t Max, const std::string& unit);

// What the page does with the result of a run.
enum class ResultStep {
  Success,           // the sound, then msg002: Ok shows the output
  NoMore,            // the converter has told the user already
  EmptyMessage,      // msg036
  StopQuestion,      // a Stop was confirmed: msg067, Ok shows the output
  NothingAfterStop,  // the Stop question was declined
  Failed,            // msg054
};
ResultStep resultStep(const ConvertResult& result, const std::string& exitAnswer);

// Whether Start confirms the output font: a Word or RTF output whose name does not end in ACI or TXT.
bool confirmsOutputFont(const std::string& outputTag, const std::string& outputFile);

// The help call of the page for the help script and the input page's state; nothing when no help is called.
std::optional<HelpCall> progressPageHelp(const std::string& helpScript, const InputPageState& input);

// The fixed text of the view steps when the output is not there.
inline constexpr char kNotYetCreated[] = "File you selected is not yet created.Please try after complition of Karvelo";

// ---- The mode dialog --------------------------------------------------------------------------------------------

class FrmModeSelection : public QDialog {
  Q_OBJECT
 public:
  explicit FrmModeSelection(Globals& g, QWidget* parent = nullptr);

  QLabel* imgMain;
  QWidget* Frame1;
  QRadioButton *OptFastMode, *OptInterativeMode;
  QLabel *lblFastMode, *lblInteractiveMode;
  ui::QuenButton *swfOk, *swfCancel;
  ui::ScriptButton* ScriptButton1;

  bool ModeAccepted = false;

  void Form_Load();
  void Form_Activate();
  void swfOk_MouseDown();
  void swfCancel_MouseDown();
  // Shows the dialog modally: loaded at the first show, activated at every show.
  void showModal();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Globals& g_;
  bool loaded_ = false;
};

// ---- The page -----------------------------------------------------------------------------------------------------

class frmProgress : public WizardPage {
  Q_OBJECT
 public:
  explicit frmProgress(PageFrame& frame);
  ~frmProgress() override;

  QLabel* imgMain;
  ui::QuenButton *swfStart, *swfStop, *swfBack, *swfExit, *swfSetting, *swfHelp;
  QLabel *cmdOk, *cmdStop, *cmdCancel, *cmdExit, *cmdSettings, *cmdHelp;
  QProgressBar* ProgressBar1;
  QLabel *NewlblPercent, *NewlblNoofRecs;
  QLabel *NewlblFileNameIp, *NewlblCodeIp1, *NewlblFormatIp1;
  QLabel *NewlblFileNameOp, *NewlblCodeOp1, *NewlblFormatOp1;
  QLabel *lblFormat, *lblCode, *lblInfo, *Label2, *lblFile;
  ui::ScriptButton* ScriptButton1;

  void Form_Load() override;
  void Form_Activate() override;
  bool Form_Unload() override;

  std::string TempFileName() const;
  // true: idle; false: running.
  void ControlsStatus(bool DisableControls);

  // Start from its image button (deletes the scratch file and clears the exit answer first) and from its caption.
  void swfStart_Click();
  void cmdOk_Click();
  void cmdStop_Click();
  void cmdCancel_Click();
  void cmdExit_Click();
  void cmdSettings_Click();
  void cmdHelp_Click();

  // The progress event of the running conversion (from CFormat).
  void showProgress(int64_t CurrentVal);

  // True while a run is on: a second Start and an unload are refused.
  bool running() const { return running_; }
  // The mode dialog, made at its first use.
  FrmModeSelection& modeDialog();

  // The start sound: plays the file and waits for its end (silent where the machine has no audio device). Tests
  // put a recorder in place.
  std::function<void(const std::filesystem::path& wave)> playSound;
  // Shows a finished output (the file viewer's ViewFileWithLock by default).
  std::function<void(const std::string& FileName, const std::string& FileDatabase, const std::string& Connectstr,
                     const std::string& Code, const std::string& TableName)>
      viewOutput;

 private:
  void start();
  void run();
  void viewSteps();
  void closingSteps();
  void restoreIdle();
  void deleteTempFile();
  template <class Control>
  Control* inputControl(const char* name) {
    return pageControl<Control>(frame, kInputPage, name);
  }
  template <class Control>
  Control* outputControl(const char* name) {
    return pageControl<Control>(frame, kOutputPage, name);
  }

  std::unique_ptr<pathhand::PathHandler> objPathHandler;
  std::unique_ptr<FrmModeSelection> mode_;
  bool running_ = false;
};

// Plays a wave file and waits until it ends, through Qt Multimedia; nothing where there is no audio output. A
// missing file gives the desktop's beep.
void playWaveFile(const std::filesystem::path& wave);

}  // namespace karvelo::wizard

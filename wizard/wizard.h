// ConvertWizard, the conversion wizard: one file or table at a time, from the interface script through the input
// and the output to a run with progress. Its logic lives in this library, which tests drive offscreen; the
// program itself (main.cpp) makes sure it runs once, sets up the host (ui/shared/host.h) and starts the wizard.
//
// Here:
//   - the Basic conversions the wizard's settings are read with (val, cbool, cint);
//   - the objects and values that start-up makes and that every page shares for the whole run (Globals);
//   - start-up (Main) with the first-run set-up, the installation's settings and the one-instance rule;
//   - the page frame that loads each page once and then only hides and shows it, the splash, the script page
//     with the page procedures every page uses, the font-code search and the wizard's balloon tips.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLocalServer>
#include <QLockFile>
#include <QMovie>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls.h"
#include "dialogs.h"
#include "documenttranscoder.h"
#include "host.h"
#include "msgboxdv.h"
#include "quenbutton.h"
#include "registry.h"
#include "scriptbutton.h"
#include "textcodec.h"
#include "ucselectfont.h"

namespace karvelo::wizard {

inline constexpr char kProductKey[] = "Software\\Karvelo";
// The title of the wizard's windows and of its plain message boxes.
inline constexpr char kAppTitle[] = "Karvelo 2.0";

// ---- Basic conversions -------------------------------------------------------------------------------------

// The leading number of a text as Basic's Val reads it: blanks, tabs and line feeds anywhere are passed over,
// then an optional sign, digits with one decimal point and an exponent (E or D); "&H" and "&O" read a
// hexadecimal or octal whole number. 0 when the text does not begin with a number.
double val(std::string_view text);
// A whole number from a number, halves rounded to the even neighbour (Basic's CInt and CLng).
int32_t cint(double value);
// A flag text as Basic's CBool reads it: "True" or "False" in any case, or a number (0 is False). Anything
// else, the empty text too, throws RunTimeError 13 (type mismatch).
bool cbool(std::string_view text);

// The error number a trap reports for a failure: a run-time or database error's own number, 7 for memory that
// ran out, 48 for a library that could not be loaded, 75 for a file that could not be reached, 5 otherwise.
int32_t trapNumber(const std::exception& e);

// ---- Program-wide objects ----------------------------------------------------------------------------------

// Holds the wizard's one format converter for the whole run: the input and output pages fill its two file
// descriptors, the progress page runs it. Made with its converter.
class CFormat {
 public:
  CFormat();
  std::unique_ptr<CFormatConv> FormatConv;

  // The handler of FormatConv's progress event: keeps the count as strLastCount and moves the progress page's
  // display.
  void FormatConv_NotifyCurValue(int64_t CurrentVal);
  std::string* lastCount = nullptr;                  // the globals' strLastCount
  std::function<void(int64_t CurrentVal)> display;  // set by the progress page while it is loaded
};

// The wizard's program-wide objects, made once the host is set up and kept until the program ends. The shared
// objects come first, in the order start-up makes them (objDialog, objMsgBox, objCFormat); then the install
// folder and the interface script are read from the registry values AppPath and ScriptName.
class Globals {
 public:
  explicit Globals(const ui::Host& host);

  clsRegistry objRegistry;
  std::shared_ptr<ErrorReporter> objErrorReporter;  // the host's: every error trap of the pages reports through it
  ui::CDialog objDialog;
  ui::CMsgBoxDv objMsgBox;
  CFormat objCFormat;
  std::string strAppPath;
  std::string strScript;
  std::string strExitAnswer;   // "Ok" or "Cancel": the answer to the last exit or stop question
  std::string strLastCount;    // the running count of the last progress event of a run
  std::string SearchFontCode;  // what the font-code search hands back: the chosen code's display name
  int32_t SearchFontId = 0;    // and the search control's code identifier
  bool blnOutputUsed = false;  // set after a run, read by the output page

  std::string product(const char* name) const;
  void setProduct(const char* name, const std::string& value);
};

// ---- One instance ------------------------------------------------------------------------------------------

// The wizard runs once per user. The first instance holds a lock file and listens on a local socket, both in
// the user's runtime folder ($XDG_RUNTIME_DIR, else a folder of the user's own under the temporary folder); a
// later start connects, asks the first to come to the front and ends, before it reads or writes any setting.
// When the lock is held but nobody answers (an instance that is ending, or one that runs as a second instance
// itself), the new start runs as a full instance that nobody can find.
class PrevInstance {
 public:
  enum class Outcome { First, Activated, Unfound };

  // `folder` empty: the user's runtime folder.
  explicit PrevInstance(std::filesystem::path folder = {});
  ~PrevInstance();
  PrevInstance(const PrevInstance&) = delete;
  PrevInstance& operator=(const PrevInstance&) = delete;

  // The previous-instance test and, when a running instance is found, its activation.
  Outcome claim();
  // Called in the first instance when a later start asks it to come to the front.
  std::function<void()> onActivate;
  // Lets go of the socket and the lock, so that a new instance started now becomes the first (the restart
  // after applied settings).
  void release();

  const std::filesystem::path& folder() const { return folder_; }
  static std::filesystem::path runtimeFolder();

 private:
  std::filesystem::path folder_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
};

// ---- Start-up ----------------------------------------------------------------------------------------------

// The folders start-up works with: the folder of the program file (the install folder) and the current
// directory as it was when the program started.
struct StartFolders {
  std::filesystem::path program;
  std::filesystem::path startDirectory;
};

// What the installation writes before the first start: the values of the install folder's "install.tsv" and
// the per-script fonts of its "language.tsv", each where the store has no value yet; the common-files folder
// (the state folder, since the install folder is read-only) with the user font database "User.dll" in its
// "Karvelo Shared" folder, copied from the install folder when missing; and the Word registration, which
// stands for LibreOffice, the program that opens legacy Word documents here. A store without a first-run
// marker gets "Installed", so the first start sets up the data sources and the links.
void seedInstallSettings(clsRegistry& registry, const std::filesystem::path& installFolder);

// The user font database: CommonFilesDir + "/Karvelo Shared/User.dll".
std::filesystem::path userDatabasePath(const clsRegistry& registry);

// Registers an ODBC data source (an entry of the settings store naming its database file). A data source that
// cannot be made is reported to `errors` with the tag "RegisterDsn" and gives false; set-up goes on.
bool RegisterDsn(clsRegistry& registry, const std::string& name, const std::filesystem::path& database,
                 ErrorReporter& errors);

// Makes FontCode, Product and Vender of the user font database links to the tables of the same name of the
// main font database. What stands under those names goes and the links come in one transaction: when any step
// fails nothing is changed and the database error is thrown.
void LinkUserTables(const std::filesystem::path& userDatabase, const std::filesystem::path& mainDatabase);

// The first-run set-up: data sources, the marker "Complited", the folder values, the links. A failure to make
// the links is reported (tag "LinkUserTables") and start-up goes on; the marker stays "Complited".
void FirstRunSetUp(clsRegistry& registry, const StartFolders& folders, ErrorReporter& errors);

// The values every start resets (the Prev copies, ScriptName, OverWriteFile) and blnOutputUsed.
void ResetStartValues(Globals& g);
// The shared objects, then the resets, then strAppPath; the current directory becomes the program's folder.
std::unique_ptr<Globals> InitGlobals(const ui::Host& host, const std::filesystem::path& programFolder);

// True when HKEY_CLASSES_ROOT\Word.Application has a default value.
bool IsWordRegistered(const clsRegistry& registry);

// The wizard's copy of the image-button routine: every "swf" control of the form gets its four pictures from
// the install folder's Butt/. A picture that cannot be loaded shows "Please Restart Karvelo" and stops there.
void AddMoviesToswfButts(QWidget* form);

// ---- Installation check -----------------------------------------------------------------------------------

// What EditFixer finds wrong with the installation in `installFolder`: the engine's table files against their
// manifest (through the folder's glyphrecode --check-data), and each database the wizard opens (Main.dll,
// captions.dll, Devmsg.dll and the user font database, whose FontCode is read through its link). One text per
// problem, empty when all is well.
std::vector<std::string> CheckInstallation(const std::filesystem::path& installFolder,
                                           const std::filesystem::path& userDatabase);

// ---- Pages -------------------------------------------------------------------------------------------------

class PageFrame;

// A wizard page: loaded once (Form_Load), activated at every showing (Form_Activate), and asked before it is
// unloaded (Form_Unload, false keeps it).
class WizardPage : public QDialog {
  Q_OBJECT
 public:
  WizardPage(PageFrame& frame, const char* name);
  PageFrame& frame;
  Globals& g() const;

  virtual void Form_Load() {}
  virtual void Form_Activate() {}
  virtual bool Form_Unload() { return true; }

 protected:
  void closeEvent(QCloseEvent* event) override;
};

// What the wizard does to the program around it; tests put recorders in place.
struct ProgramActions {
  std::function<void()> end;                                   // ends the program
  std::function<void()> restart;                               // starts the wizard anew (shown minimised)
  std::function<bool(const std::filesystem::path&)> startHidden;  // starts a program of the install folder
};
// The program's own: quit the application, start the program file again, start a program detached.
ProgramActions programActions(const std::filesystem::path& programFile, PrevInstance* instance);

// The pages by their numbers (the value CurrentForm, "1" to "4"), each loaded once, then only hidden and shown.
class PageFrame {
 public:
  using Factory = std::function<std::unique_ptr<WizardPage>(PageFrame&)>;

  PageFrame(Globals& globals, ProgramActions actions);
  ~PageFrame();

  Globals& globals;
  ProgramActions actions;
  bool ended = false;

  // Adds a page class to the frame's table.
  void registerPage(int number, Factory make);
  bool has(int number) const;
  // The page, loaded (hidden, Form_Load run) when it was not.
  WizardPage& load(int number);
  WizardPage* loaded(int number) const;
  // Loads if needed, shows without waiting and activates.
  void show(int number);
  // Unloads a page after asking it; false when the page refused.
  bool unload(int number);
  // Ends the program: every page goes without being asked.
  void end();
  // A page's Exit: the page is unloaded (asking the user as it goes) and the program ends on the answer "Ok".
  void exitFrom(int number);
  // The page on show, for the activation of a later start.
  WizardPage* visiblePage() const;

 private:
  std::map<int, Factory> table_;
  std::map<int, std::unique_ptr<WizardPage>> pages_;
};

// Runs an action that traps nothing: a failure is shown as the run time's report and ends the program.
void runUntrapped(PageFrame& frame, const std::function<void()>& action);

// Registers every page the wizard has: the script page (1). The other pages join here.
void registerWizardPages(PageFrame& frame);

// The number of a page in the frame's table (the form name "frmSelOp" is page 1).
inline constexpr int kScriptPage = 1;
inline constexpr int kInputPage = 2;
inline constexpr int kOutputPage = 3;
inline constexpr int kProgressPage = 4;

// What the pages read and call of each other. Every control of a page is a child widget named as the control
// (objectName "cmbCodeIp", "txtFileNmOp", ...), of the Qt kind its role asks: a label or a clickable label
// QLabel, a text box QLineEdit, a list QComboBox, an option button QRadioButton, a check box QCheckBox, an
// image button ui::QuenButton, a progress bar QProgressBar. A page finds another page's control with
// pageControl; the output page's public members, which the input page's Next calls, are OutputPageCalls.
template <class Control>
Control* pageControl(PageFrame& frame, int number, const char* name) {
  if (!frame.has(number)) return nullptr;
  return frame.load(number).findChild<Control*>(QString::fromLatin1(name));
}

// What another page's control shows as its caption: the bytes it was captioned with, else its plain text.
std::string pageCaption(const QWidget* control);

// The input page's choices that the help of the output and progress pages reads.
struct InputPageState {
  bool marathiToEng = false, engToMarathi = false, nonWeb = false, web = false;
  std::string inputName;  // the shown input name
};
// Read from the input page's controls (all false and empty when the frame has no input page).
InputPageState readInputPageState(PageFrame& frame);

// The members of the output page that the input page calls.
class OutputPageCalls {
 public:
  virtual ~OutputPageCalls() = default;
  // "Valid", "NotValid" or "".
  virtual std::string CheckForValidOutPut() = 0;
  // Next on when the shown output name and the output table are both non-empty.
  virtual void EnableOkButt() = 0;
  // Shows or hides the output table row.
  virtual void DisplayTblTxtBox(bool DisplayIt) = 0;
  // Saves the page's layout values.
  virtual void GetValues() = 0;
};

// ---- Page procedures ---------------------------------------------------------------------------------------

// A caption label's Click: the action runs on a mouse release while the label is enabled.
void onClick(QLabel* label, std::function<void()> action);

// The mouse pointer around an action (the hourglass, or the arrow with the hourglass), then back.
class PointerScope {
 public:
  explicit PointerScope(Qt::CursorShape shape = Qt::BusyCursor);
  ~PointerScope();
  PointerScope(const PointerScope&) = delete;
  PointerScope& operator=(const PointerScope&) = delete;
};

// The display font of a script from Settings\Language\<script>; a flag that is no Boolean text throws
// RunTimeError 13.
ui::ScriptFont GetScriptFont(const clsRegistry& registry, const std::string& script);
// Shows a text file in a caption control in the font of "HN", bold, size 14; a file that cannot be opened
// gives msg027 and leaves the caption as it was.
void LoadInfoText(Globals& g, QWidget* control, const std::filesystem::path& path);
// Re-captions a page in "HN" whatever `script` says, and sets its lblFile bold at size 20. Failures are
// reported with the tag "RefreshForm".
void RecaptionPage(Globals& g, QWidget* page, const std::string& script);
// The balloon tips of the form's "swf" image buttons from its table of captions.dll, always column CAPHN. An
// empty table throws db::DbError 3021 (no current record), a missing one 3078, to the calling form's trap.
void SetToolTip(QWidget* form);

// The fixed texts of the Marathi and Hindi blocks, in the interface scripts' stored code (FontCodeIP).
std::string_view languageWord();
std::string_view languageHint(const std::string& script);

// Gives the language labels of a script ("DV": lblURLMRInfo and lblURLMRInfo1, "HN": the Hindi pair) their
// converted texts and the script's font.
void CaptionLanguageLabels(QWidget* page, const std::string& script, const clsRegistry& registry,
                           TextCodeConverter& converter);

// ---- Forms -------------------------------------------------------------------------------------------------

// The script page: the information text, the three language blocks, Next, Settings, Help and Exit.
class frmSelOp : public WizardPage {
  Q_OBJECT
 public:
  explicit frmSelOp(PageFrame& frame);

  QLabel* imgMain;
  ui::QuenButton *swfNext, *swfBack, *swfSetting, *swfHelp, *swfExit;
  QLabel *cmdNext, *cmdCancel, *cmdSettings, *cmdHelp, *cmdExit;
  QLabel *lblMainInfo, *lblMainInfo1, *lblFile, *Label1;
  QLabel *lblURLMRInfo, *lblURLMRInfo1, *lblURLHNInfo, *lblURLHNInfo1, *lblURLENInfo, *lblURLENInfo1;
  ui::ScriptButton* ScriptButton1;
  ui::ScriptFont udtScriptFont;
  // Runs before each trapped step of Form_Activate (numbered from 1); a test makes a step fail by throwing
  // from it, std::bad_alloc standing for memory that ran out. Empty in the program.
  std::function<void(int step)> beforeStep;

  void Form_Load() override;
  void Form_Activate() override;
  bool Form_Unload() override;

  void cmdNext_Click();
  void cmdSettings_Click();
  void cmdHelp_Click();
  void cmdExit_Click();

  // Next and its image button are on only when the frame has the input page.
  void enableNext();
  // The interface script's font for the information texts, and each language block in its own script's font.
  void languageFonts();
  TextCodeConverter& converter();

 private:
  std::unique_ptr<TextCodeConverter> converter_;
};

// The help context of the script page for a help script: (15, 2110) for "DV", (15, 2010) for "EN", the help
// file's default topic (0, 0) for any other.
struct HelpCall {
  int32_t command, context;
  bool operator==(const HelpCall&) const = default;
};
HelpCall scriptPageHelp(const std::string& helpScript);

// The splash: version, Word test, the first page preloaded, the animation once, and after 7 seconds (3.5 with
// quick start) the first page.
class frmSplash : public QDialog {
  Q_OBJECT
 public:
  explicit frmSplash(PageFrame& frame);
  PageFrame& frame;

  QTimer* Timer1;
  QLabel* ShockwaveFlash1;  // plays images/splash.gif once
  QMovie* movie = nullptr;
  // Runs before each trapped step of Form_Load (1 the timer's interval, 2 the Word test, 3 the animation); a
  // test makes a step fail by throwing from it, std::bad_alloc standing for memory that ran out. Empty in the
  // program.
  std::function<void(int step)> beforeStep;

  void Form_Load();
  void Timer1_Timer();
  // The animation of the install folder, played once; RunTimeError 48 when the picture library is missing.
  void playMovie(const std::filesystem::path& file);
  // The page the quick start opens: the input page when the frame has it, else the script page.
  int quickStartPage() const;
  // The trap of the loading's steps: 7 starts EditFixer and goes on, 48 ends the wizard, others are reported.
  void trapped(const std::exception& e);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void unloadSplash();
};

// The font-code search: hosts the font search control and hands its choice to SearchFontCode and SearchFontId.
class frmSearchCode : public QDialog {
  Q_OBJECT
 public:
  explicit frmSearchCode(Globals& g, QWidget* parent = nullptr);
  catalogs::ucSelectFont* ucSelectFont1;
  void Form_Activate();
  void ucSelectFont1_Done();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Globals& g_;
};

// Start-up: the first-run set-up when the marker asks for it, AppPath, the code resets, the globals, and the
// splash shown without waiting. The previous-instance test and the installation's settings come first, in
// main.cpp. The returned objects live while the program runs.
struct Wizard {
  std::unique_ptr<Globals> globals;
  std::unique_ptr<PageFrame> frame;
  std::unique_ptr<frmSplash> splash;
};
Wizard Main(const ui::Host& host, const StartFolders& folders, ProgramActions actions);

}  // namespace karvelo::wizard

// The output page frmSelectOp, the wizard's third page (CurrentForm "3"): the output file (and, for a database,
// its table) through the file and table chooser and the format converter, the output font code, and Next to
// the progress page. It fills the output descriptor FileOp of the wizard's format converter and the values of
// Software\Karvelo\Output.
//
// The page keeps the output file's full name itself. What txtFileNmOp shows is only a display form (a long name
// of a file not yet made is shortened to 25 + "...." + 25 characters): every test, comparison and hand-over works
// on the full name. A page that writes txtFileNmOp's caption (the input page clears it through ui::setCaption)
// names the output anew.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pathhand.h"
#include "wizard.h"

namespace karvelo::wizard {

// How the output code list is filled from the input page's state: the list for English input
// (AddComboListEngOp), or the list of a list type (AddComboList).
struct OutputCodeList {
  bool englishInput = false;
  std::string type;  // the list type when not englishInput
  bool operator==(const OutputCodeList&) const = default;
};
// English input ("Ascii (English) Files") whatever the options; else type "03" for Marathi to English; else the
// input entry's item data as two digits.
OutputCodeList outputCodeList(const std::string& inputCodeText, bool marathiToEng, int inputItemData);

// "Valid", "NotValid" or "" (no verdict for a list type other than "01" to "04"): whether the last three
// characters of the trimmed name, lower-cased, are an extension of the output format list last used.
std::string OutputNameVerdict(const std::string& name, const std::string& listType);

// What txtFileNmOp shows for an output name: a name of up to 45 characters as it is; a longer one as its short
// form when the system has one (an existing file), else its first 25 characters, "...." and its last 25.
std::string ShortenOutputName(const std::string& name);

// True when the output names the input itself: the same name but for letter case, or the same file reached by
// another name (a link, "..", a relative name). Empty names name nothing.
bool SameFile(const std::string& output, const std::string& input);

// The help call of the output page: the context for "EN" (2002, 2005, 2008) and "DV" (2102, 2105, 2108) by the
// input page's state, the default topic for any other help script; nullopt when the input page's state matches
// no rule (the help is then not found).
std::optional<HelpCall> outputPageHelp(const std::string& helpScript, const InputPageState& input);

class frmSelectOp : public WizardPage, public OutputPageCalls {
  Q_OBJECT
 public:
  explicit frmSelectOp(PageFrame& frame);
  ~frmSelectOp() override;

  QLabel* imgMain;
  QComboBox* cmbCodeOp;
  QLabel* txtFileNmOp;
  QLineEdit* txtTblNmOp;
  QLabel *lblFile, *lblFileNmOp, *lblTblNmOp, *lblCodeOp, *lblInfo, *Label1, *Label2;
  ui::QuenButton *swfBrow, *swfTblNmOp, *swfSearchO, *swfShow, *swfNext, *swfBack, *swfSetting, *swfHelp, *swfExit;
  QLabel *cmdBrowOp, *cmdTblNmOp, *cmdSearchOp, *cmdViewOp, *cmdOk, *cmdCancel, *cmdSettings, *cmdHelp, *cmdExit;
  ui::ScriptButton* ScriptButton1;

  // What the input page calls.
  std::string CheckForValidOutPut() override;
  void EnableOkButt() override;
  void DisplayTblTxtBox(bool DisplayIt) override;
  void GetValues() override;

  void Form_Load() override;
  void Form_Activate() override;
  bool Form_Unload() override;

  // The output code list filled from the input page's state, its first entry chosen.
  void FillCodeList();
  void cmbCodeOp_Click();
  void cmdBrowOp_Click();
  void cmdTblNmOp_Click();
  void cmdSearchOp_Click();
  void cmdViewOp_Click();
  void swfNext_Click();
  void cmdOk_Click();
  void cmdCancel_Click();
  void cmdSettings_Click();
  void cmdHelp_Click();
  void cmdExit_Click();
  void txtFileNmOp_Change();
  void txtTblNmOp_Change();

  // The output file's full name ("" when none is chosen), of which txtFileNmOp shows the display form.
  std::string OutputFileName();
  // Names the output file: the full name kept, its display form shown.
  void setOutputFileName(const std::string& name);

  // The five layout values GetValues saved.
  struct Layout {
    int searchLeft = 0, searchTop = 0, codeWidth = 0, codeTop = 0, swfSearchTop = 0;
  };
  const Layout& savedLayout() const { return layout_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  pathhand::PathHandler& objPathHandler();
  std::vector<std::string> inputNames();
  void viewState();
  void showProgressPage();
  void report(const char* tag, const std::exception& e);

  std::unique_ptr<pathhand::PathHandler> pathHandler_;
  std::string outputName_;  // the full name
  std::string shown_;       // the caption this page last gave txtFileNmOp
  Layout layout_;
};

}  // namespace karvelo::wizard

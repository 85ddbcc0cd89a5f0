// The input page frmSelect, the wizard's second page: the input file (and for databases its table), the kind
// of font-code list or the direction of transliteration, and the input font code. It hands its choice on
// through the input descriptor FileIp of the wizard's format converter, the registry key Software\Karvelo\Input
// and its own controls, which the output and progress pages read.
//
// The shown file name is only shown: a long path is shortened for the label, and the page keeps the full path
// (FileNameIp) for every test and every value it writes.
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <string>

#include "wizard.h"

namespace karvelo {
class clsSheetConv;
namespace pathhand {
class PathHandler;
}
}  // namespace karvelo

namespace karvelo::wizard {

// The table-name markers of the file chooser: a format without tables, and a workbook converted as a whole.
inline constexpr char kNotADatabase[] = "Not a Database File___/";
inline constexpr char kWholeWorkbook[] = "EXCEL_USING_MS_EXCEL";
// The one entry of the English-input list.
inline constexpr char kEnglishFiles[] = "Ascii (English) Files";

// The help context of the input page: for "DV" and "EN", a direction option or no file gives the page's own
// topic (2107, 2007), a text, RTF, Word or publication file (".txt", ".rtf", ".doc", ".p65", letter case as
// typed) the document topic (2101, 2001), any other file the table topic (2104, 2004); any other help script
// the help file's default topic.
HelpCall inputPageHelp(const std::string& helpScript, bool directionSelected, const std::string& fileName);

// What the page shows for a chosen path: the path itself up to 45 characters; a longer one shortened for the
// label when it names something on disk, and "" when it does not (which leaves Next off).
std::string shownInputName(const std::string& path);

class frmSelect : public WizardPage {
  Q_OBJECT
 public:
  explicit frmSelect(PageFrame& frame);
  ~frmSelect() override;

  QLabel* imgMain;
  QRadioButton *optNonWeb, *optWeb, *OptEngToMarathi, *OptMarathiToEng;
  QLabel *lblNonWeb, *lblWeb, *lblEngToMarathi, *lblMarathiToEnglish;
  QFrame* shpFontCode;
  QLabel* lblCodeIp;
  QComboBox* cmbCodeIp;
  QLabel *lblFileNmIp, *txtFileNmIp, *lblTblNmIp, *txtTblNmIp;
  QLabel *cmdSearchIp, *cmdBrowIp, *cmdTblNmIp, *cmdViewIp, *cmdOk, *cmdCancel, *cmdSettings, *cmdHelp, *cmdExit;
  ui::QuenButton *swfSearchI, *swfBrow, *swfTblNmIp, *swfView, *swfNext, *swfBack, *swfSetting, *swfHelp, *swfExit;
  QPushButton *cmdSourceView, *CmdAltSpace;
  QLabel *Label1, *lblFile, *lblInfo, *Label2;
  ui::ScriptButton* ScriptButton1;

  void Form_Load() override;
  void Form_Activate() override;
  bool Form_Unload() override;

  // Next on when the shown file name, the shown table name and the chosen code are all there.
  void DisplayTblTxtBox();
  // The input file as chosen: the full path behind the shown name.
  const std::string& FileNameIp() const { return fileNameIp_; }
  // The chosen code's display text, in the font database's 8-bit text.
  std::string codeText() const;
  // Chooses the entry of that display text; RunTimeError 383 when the list shown has none.
  void setCodeText(const std::string& text);
  // Chooses an entry by position, as the user's choice does (the code-list action runs).
  void setListIndex(int index);
  // Selects an option; its action runs when that changes the selection.
  void selectOption(QRadioButton* option);
  // The option a RefCodeFile value names ("NW", "WB", "EtoM", "MtoE"), or null.
  QRadioButton* optionOf(const std::string& refCodeFile) const;
  // The RefCodeFile value of the option selected ("" when none is).
  std::string selectedRefCode() const;

  // The commands.
  void cmdBrowIp_Click();
  void cmdTblNmIp_Click();
  void cmdSourceView_Click();
  void cmdViewIp_Click();
  void cmdSearchIp_Click();
  void cmdOk_Click();
  void cmdCancel_Click();
  void cmdSettings_Click();
  void cmdHelp_Click();
  void cmdExit_Click();
  void cmbCodeIp_Click();

  // The page's file and table chooser (made on first use).
  pathhand::PathHandler& objPathHandler();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void optionAction(QRadioButton* option);
  void userSelects(QRadioButton* option);
  void fillCodes(const char* listType, bool english);
  void ShowTblRow(bool show);
  void setFileShown(const std::string& path);
  void setTableShown(const std::string& table);
  void enableView(bool on);
  void enableNextPair(bool on);
  void enableSearch(bool on);
  void captionDirections();
  void SelectIpFields();
  void retryOtherList(const std::string& text);
  clsSheetConv& sheets();
  void fillOutputPage();

  struct Design {
    int searchLeft = 0, searchTop = 0, codeWidth = 0, codeTop = 0, swfSearchTop = 0, codeLabelTop = 0;
  } design_;
  QRadioButton* selected_ = nullptr;
  std::string fileNameIp_;
  std::unique_ptr<pathhand::PathHandler> pathHandler_;
  std::unique_ptr<clsSheetConv> sheets_;
};

}  // namespace karvelo::wizard

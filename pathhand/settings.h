// The forms of PathHand: the settings dialog frmSettings with its dictionary page, the about box frmAbout and the
// font-code confirmation frmConformFont.
//
// The forms reach their neighbours through SettingsNeighbours, so a host wires the real components and tests
// put doubles in their place: the code and format catalogs, the font chooser, the transliteration library,
// the conversion front, the file viewer, the help window and the error reporter. Selecting an option button or
// a list position from code runs its click behaviour (selectOption, setListIndex), as the forms rely on.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <cstdint>
#include <exception>
#include <utility>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "failure.h"
#include "help.h"
#include "quenbutton.h"
#include "scriptbutton.h"

namespace karvelo::pathhand {

// The code lists of the font catalog (AddCodeList).
class CodeCatalog {
 public:
  virtual ~CodeCatalog() = default;
  // Fills the box with the display names of a list type; each item's data is its output list type (a number).
  virtual void AddComboList(QComboBox* box, const std::string& listType) = 0;
  virtual void AddComboListEng(QComboBox* box, const std::string& listType) = 0;
  virtual void AddComboListEngOp(QComboBox* box) = 0;
  virtual std::string ReadDefaultFont(const std::string& displayName) = 0;
};

// The format lists of the format catalog (CFormatString).
class FormatCatalog {
 public:
  virtual ~FormatCatalog() = default;
  virtual void AddComboList(QComboBox* box, const std::string& listType) = 0;
  // The connect string of entry `index` (from 1) of a list type.
  virtual std::string GetConnectString(const std::string& listType, int index) = 0;
};
// The format lists the toolkit's file dialog shows (ui::formatLists()) behind the catalog's interface.
std::unique_ptr<FormatCatalog> makeToolkitFormatCatalog();

// The transliteration library, with storage of any size for its outputs.
class Transliterator {
 public:
  virtual ~Transliterator() = default;
  // 20 when the word came from the dictionary, else 0; the reading in `out`; rewrites comb.txt in the folder.
  virtual int32_t get_isc_frm_asc(const std::string& word, std::string& out, const std::string& folder, int32_t flag,
                                  const std::string& language) = 0;
  virtual int32_t get_isc_frm_asc1(const std::string& word, std::string& out) = 0;
  virtual int32_t add_to_dict(const std::string& english, const std::string& iscii, int32_t which,
                              const std::string& folder) = 0;
  virtual int32_t delete_from_dict(const std::string& english, const std::string& iscii, int32_t which,
                                   const std::string& folder) = 0;
};
// libtransliterate.so of the install folder, loaded by file name at the first call (throws std::runtime_error
// when it cannot be loaded or bound).
std::unique_ptr<Transliterator> makeLibraryTransliterator(const std::string& appPath);

// The conversion front (ClsNewModara) as the dictionary page uses it.
class CodeConverter {
 public:
  virtual ~CodeConverter() = default;
  virtual std::string ConvertCode(const std::string& text, int32_t inputCode, int32_t outputCode) = 0;
  virtual std::string RemoveEngMark(const std::string& text) = 0;
};
std::unique_ptr<CodeConverter> makeConvFront();

// The reporter a host without one of its own gets: the error appended to errors.log in the state folder and one
// console report through the failure hook ("PathHand: error NUMBER in TAG"), as the format converter reports
// its errors.
std::shared_ptr<ErrorReporter> pathHandErrorReporter();

struct SettingsNeighbours {
  std::function<std::unique_ptr<CodeCatalog>()> codes;  // the host installs the font catalog's
  std::function<std::unique_ptr<FormatCatalog>()> formats;  // empty: the toolkit's format lists
  // FontSelect.SelectFont(display name of a code, DisplayMakePaermenent): the chosen font or "".
  std::function<std::string(const std::string&, bool)> selectFont;
  std::function<std::unique_ptr<Transliterator>(const std::string& appPath)> transliterator = makeLibraryTransliterator;
  std::function<std::unique_ptr<CodeConverter>()> converter = makeConvFront;
  // The installed font families (the screen font list).
  std::function<std::vector<std::string>()> screenFonts;
  // Opens a help file (the folder of a script's pages) with a command (15 a topic, 0 the first page); the
  // toolkit's help window unless the host puts its own here.
  std::function<void(const std::string& file, int32_t command, int32_t topic)> htmlHelp =
      [](const std::string& file, int32_t command, int32_t topic) { ui::HtmlHelp(file, command, topic); };
  // The file viewer (file, database, connect string, code, table).
  std::function<void(const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::string&)>
      viewFile;
  // The ErrorReporter; unless the host puts its own here, pathHandErrorReporter().
  std::shared_ptr<ErrorReporter> errors = pathHandErrorReporter();
};
SettingsNeighbours& settingsNeighbours();

// A failure inside an event handler is reported through the failure hook (title "Karvelo") and goes no
// further: the form stays open and nothing it has stored is undone.
void reportHandlerFailure(const std::exception& e);
template <class F>
struct Guarded {
  F handler;
  // Callable with exactly the arguments the handler takes, so that a signal connects with the right count.
  template <class... A>
  auto operator()(A&&... args) const -> decltype(std::declval<const F&>()(std::forward<A>(args)...), void()) {
    try {
      handler(std::forward<A>(args)...);
    } catch (const std::exception& e) {
      reportHandlerFailure(e);
    }
  }
};
template <class F>
Guarded<F> guarded(F handler) {
  return {std::move(handler)};
}


class frmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit frmAbout(QWidget* parent = nullptr);
  QLabel *imgMain, *Movie1, *lblVer1, *lblStatic, *cmdNew;
  ui::QuenButton *swfNew, *swfOk;
  ui::ScriptButton* ScriptButton1;
  std::string version;
  void load();
  void activate();
  void newClick();
  void okClick();
};

class frmSettings;

class frmConformFont : public QDialog {
  Q_OBJECT
 public:
  frmConformFont(frmSettings& settings, QWidget* parent = nullptr);
  QLabel *imgMain, *LblFontName, *lblStatic;
  QListWidget* ListFontCode;
  ui::QuenButton* swfOk;
  ui::ScriptButton* ScriptButton1;
  void activate();
  void listClick(QListWidgetItem* item);
  void okClick();

 private:
  frmSettings& settings_;
};

class frmSettings : public QDialog {
  Q_OBJECT
 public:
  explicit frmSettings(QWidget* parent = nullptr);
  ~frmSettings() override;

  QRadioButton *optMain, *optInput, *optOutput, *OptChangeDict;
  QGroupBox *fraMain, *fraInput, *fraOutput, *FrmPvtDict;
  // General page.
  QLabel *Label1, *lblHelpLang, *LblTranslang, *lblQuickView, *lblShowFontSelection, *lblQuickInfo;
  QComboBox *cmbScript, *cmbHelpScript, *CmbTranslang;
  QCheckBox *chkQuickStart, *chkShowFontSelection;
  // Input page.
  QLabel *lblFormatIp, *lblNonWeb, *lblWeb, *lblEngToMarathi, *lblMarathiToEnglish, *lblCodeIp, *lblFolderIp;
  QComboBox *cmbFormatIp, *cmbCodeIp;
  QRadioButton *optNonWeb, *optWeb, *OptEngToMarathi, *OptMarathiToEng;
  QLineEdit* txtFolderIp;
  QLabel* cmdBrowseIp;
  ui::QuenButton* swfBrowIp;
  // Output page.
  QLabel *lblFormatOp, *lblCodeOp, *LblFontName, *lblFolderOp, *cmdBrowseOp;
  QComboBox *cmbFormatOp, *cmbCodeOp;
  QLineEdit *txtFontName, *txtFolderOp;
  ui::QuenButton *swfTypeInstaller, *swfBrowOp;
  // Dictionary page.
  QLabel *LblEnglishWord, *LblHindiWord, *LblSelWord, *LblApplyFont, *LblSaveDict, *lblDelFromDict;
  QLineEdit *txtNameEN, *txtNameDV;
  QListWidget* OptionList;
  QComboBox* CmbFont;
  ui::QuenButton *swfSaveDict, *swfDelFromDict;
  QPushButton *CmdCorrectAdd, *CmdSaveChanges;
  // Every page.
  QLabel *imgMain, *cmdOk, *cmdCancel, *cmdHelp, *cmdAbout;
  ui::QuenButton *swfOk, *swfCancel, *swfHelp, *swfAbout;
  QPushButton* cmdApply;
  ui::ScriptButton* ScriptButton1;

  // Which pages the user has seen, or whose lists were filled from their stored values: Apply writes the
  // values of those pages only, so a page never opened keeps what is stored.
  bool inputPageLoaded = false, outputPageLoaded = false;

  // Events and behaviours.
  void load();
  void activate();
  // Captions every control of the form in the interface script.
  void refreshCaptions();
  void selectOption(QRadioButton* option);
  void setListIndex(QComboBox* box, int index);
  void Initialize();
  void AddScriptListItem(QComboBox* hcombo);
  void ReadSettingFromReg();
  void applyClick();
  void okClick();
  void cancelClick();
  void helpClick();
  void aboutClick();
  void browseClick(QLineEdit* folderField);
  void typeInstallerClick();
  void labelToggle(QCheckBox* box);

  // Dictionary page.
  void FillFontCombo();
  int32_t GetOutPutFont(const std::string& FontName);
  void AddToCombo(QListWidget* o);
  void AddToDatabase(const std::string& english, const std::string& devanagari);
  void AddInMainDict(const std::string& english, const std::string& devanagari);
  void fontClick();
  void englishChange();
  void optionListClick();
  void saveDictClick();
  void deleteDictMouseDown();
  std::string dictionaryFolder() const;
  int32_t dictionaryFontCode = 0;
  // The FontList rows of the font being chosen: what frmConformFont lists.
  std::vector<std::string> fontCodesOfFont;
  size_t fontCodesRead = 0;

  // The bytes of a text box in its font; the dictionary boxes hold legacy-face bytes.
  std::string text(const QLineEdit* box) const;
  void setText(QLineEdit* box, const std::string& bytes);

 protected:
  // Each time the dialog becomes the active window it runs activate().
  bool event(QEvent* e) override;

 private:
  void showPage(QGroupBox* frame);
  void optionClicked(QRadioButton* option);
  void formatIpClick();
  void codeIpClick();
  void outputPage();
  void outputFontRow();
  std::string readFolder(const char* key, QLineEdit* field);
  CodeCatalog& codes();
  FormatCatalog& formats();
  Transliterator& transliterator();
  CodeConverter& converter();
  void plainMessage(const QString& text);
  bool storablePair(const std::string& english, const std::string& iscii) const;

  std::unique_ptr<CodeCatalog> codes_;
  std::unique_ptr<FormatCatalog> formats_;
  std::unique_ptr<Transliterator> translit_;
  std::unique_ptr<CodeConverter> converter_;
  std::unique_ptr<frmAbout> about_;
  bool loading_ = false;
};

}  // namespace karvelo::pathhand

// OfficeFonts: what the two office converters (WordConv and SheetConv) share, each with state of its own.
//
//   - GetFontCode, the font-name lookup: a font name maps to the code of its encoding through the main font list
//     (Main.dll), then the user's English and Devanagari lists (User.dll); several codes are chosen among in the
//     several-codes dialog frmMultipleFonts, an unlisted name is described by the user in the unlisted-font
//     dialogs frmAddToFontList and frmAddFont, which may add products and vendors (frmNewProduct,
//     frmNewVender);
//   - the conversion of a legacy .doc or .xls input to .docx or .xlsx through LibreOffice.
//
// Each converter keeps its own OfficeFontState (the remembered and answered codes, the Word converter's
// AskAgain), for the life of the component; the two variants differ where the converter kind says.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "quenbutton.h"
#include "registry.h"
#include "scriptbutton.h"

namespace karvelo::office {

inline constexpr int32_t kCodeEnglish = 1100004;
inline constexpr int32_t kCodeIscii = 1000105;
inline constexpr int32_t kCodeUnicode = 1040109;

enum class ConverterKind { Workbook, Word };

// How a converter answers its font questions itself when nobody is there to answer them (a conversion run from
// a script or the command line): no dialog is shown. A face that several codes share is taken in the input
// code when that is one of them; a face that no list settles is left as it is, or, when asked, converted from
// the input code.
struct UnattendedFonts {
  int32_t inputCode = 0;
  bool unsettledFromInput = false;
};

// The runs of one face that a converter did not convert from a code of the font lists, and why: left as they
// were, or converted from the input code (`fromInput`).
struct FaceRuns {
  std::string reason;
  int64_t runs = 0;
  bool fromInput = false;
};

// The values a converter component keeps for its lookup and dialogs.
struct OfficeFontState {
  explicit OfficeFontState(ConverterKind k) : kind(k) {}
  ConverterKind kind;
  std::optional<int32_t> RememberedCode;  // the code last chosen among several
  int32_t ChosenCodeIndex = 0;            // the entry last clicked in the several-codes dialog
  bool AskAgain = false;                  // Word converter: ask about every name with several codes
  int32_t AnsweredFontCode = 0;           // the code the unlisted-font dialogs settled
  std::string SharedFolderPath;           // the folder of User.dll
  std::string DialogCancelMark;           // "VenderClick" / "ProductClick" after a cancelled new-entry dialog
  // The Word converter minimises the window it works in while its dialogs ask and restores it afterwards;
  // the converters here run without a window of their own, so the host may act on it (2 minimise, 1 maximise).
  std::function<void(int)> setWindowState;
  // The add-font dialog, hidden between questions so that it keeps its lists and choices.
  std::shared_ptr<QDialog> addFontDialog;
  // Set: the questions are answered without dialogs (see UnattendedFonts).
  std::optional<UnattendedFonts> unattended;
  // The faces of the current conversion whose runs were not converted from a listed code, by name; the converter
  // clears it when a conversion starts.
  std::map<std::string, FaceRuns> unsettled;
  // The code the document being converted was given in (0: none). A run in that code's own default face is text
  // in that code, whatever other code the lists give the face.
  int32_t documentCode = 0;
};

// Records one run of `face` that was left as it was (or converted from the input code) for `reason`.
void noteUnsettled(OfficeFontState& state, const std::string& face, const std::string& reason, bool fromInput = false);

// The folder of the user's font lists: CommonFilesDir (of HKEY_LOCAL_MACHINE,
// Software\Microsoft\Windows\CurrentVersion) followed by "Karvelo Shared"; without that value, "Karvelo Shared"
// in the per-user state folder. User.dll is seeded there from the install folder when it is missing; its code,
// product and vendor lists are its own or links to Main.dll's, as the wizard has set them up.
std::filesystem::path sharedFolder(const clsRegistry& registry);
std::filesystem::path userDatabase(const clsRegistry& registry);
std::filesystem::path mainDatabase(const clsRegistry& registry);

// The font-name lookup of one converter.
class FontLookup {
 public:
  explicit FontLookup(OfficeFontState& state);

  // The code of the font's encoding in decimal digits, or nothing when the name is unlisted and the user closed
  // the question without an answer, or nobody is there to answer (the run or cell is then left as it is).
  // A list of faces separated by ';' is looked up by its first face. Throws db::DbError when a database cannot
  // be read.
  std::optional<std::string> GetFontCode(const std::string& faceList);

 private:
  // The unattended answer for a face the lists do not settle: recorded, then left or taken in the input code.
  std::optional<std::string> unsettled(const std::string& fontName, const std::string& reason);
  OfficeFontState& state_;
};

// Module2: the answers of the unlisted-font dialogs stored in User.dll. Both show msg049.
void AddEnglishFont(OfficeFontState& state, const std::string& fontName);
void AddUserFont(OfficeFontState& state, const std::string& fontName, const std::string& codeName,
                 const std::string& productName, const std::string& codeNumber);

// frmMultipleFonts: "Choose Correct Font".
class frmMultipleFonts : public QDialog {
  Q_OBJECT
 public:
  frmMultipleFonts(OfficeFontState& state, QWidget* parent = nullptr);
  QLabel* imgMain;
  QLabel* lblTitle;
  QLabel* lblFontName;
  QListWidget* cmbFontCode;
  QCheckBox* Check1;
  QLabel* lblTempStoreFlag;
  QLabel* lblHelp;
  ui::QuenButton* swfAdd;
  QLabel* cmdAdd;
  ui::ScriptButton* ScriptButton1;

  void entryClicked(int index);
  void checkClicked();
  void addClick();
  bool clicked = false;  // an entry was clicked in this showing

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  OfficeFontState& state_;
};

class frmAddFont;

// frmAddToFontList: "Add font to list".
class frmAddToFontList : public QDialog {
  Q_OBJECT
 public:
  frmAddToFontList(OfficeFontState& state, QWidget* parent = nullptr);
  QLabel* imgMain;
  QLabel* lblFontName;
  QLabel* lblEngFontName;
  QLabel* lblText;
  QRadioButton* optEngFont;
  QLabel* lblOpt1;
  QLabel* lbloptEngFont;
  QRadioButton* optDevFont;
  QLabel* lblOpt2;
  QLabel* lbloptDevFont;
  QRadioButton* optCancel;
  QLabel* lblOpt3;
  QLabel* lbloptCancel;
  ui::QuenButton* swfOk;
  QLabel* cmdOk;
  ui::ScriptButton* ScriptButton1;

  void setFontName(const std::string& name);
  void engClick();
  void devClick();
  void cancelOptionClick();
  void okClick();
  bool answered = false;  // an answer was carried out before the dialog closed

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent*) override;

 private:
  OfficeFontState& state_;
};

// frmAddFont: "Add Fonts". One per converter, hidden between uses so that it keeps its lists and choices.
class frmAddFont : public QDialog {
  Q_OBJECT
 public:
  frmAddFont(OfficeFontState& state, QWidget* parent = nullptr);
  QLabel* imgMain;
  QLabel* lblFontName;
  QLabel* lblEngFontName;
  QLabel* lblFontCode;
  QLabel* lblProduct;
  QLabel* lblVender;
  QComboBox* dbcFontCode;
  QComboBox* dbcProduct;
  QComboBox* dbcVender;
  ui::QuenButton* swfAdd;
  ui::QuenButton* swfCancel;
  ui::QuenButton* swfNewVender;
  ui::QuenButton* swfNewProduct;
  QLabel* cmdAdd;
  QLabel* cmdCancel;
  QLabel* cmdNewVender;
  QLabel* cmdNewProduct;
  ui::ScriptButton* ScriptButton1;

  // Re-reads the three lists from User.dll.
  void reload();
  void addClick();
  void cancelClick();
  void newVenderClick();
  void newProductClick();
  bool added = false;  // the last showing ended with Add

  static frmAddFont& of(OfficeFontState& state);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent*) override;

 private:
  OfficeFontState& state_;
};

// frmNewVender: "Enter Vendor Information".
class frmNewVender : public QDialog {
  Q_OBJECT
 public:
  frmNewVender(OfficeFontState& state, QWidget* parent = nullptr);
  QLabel* imgMain;
  QLineEdit* txtVenderName;
  QLabel* lblVenderName;
  QLineEdit* txtCity;
  QLabel* lblCity;
  ui::QuenButton* swfOk;
  ui::QuenButton* swfCancel;
  QLabel* cmdAdd;
  QLabel* cmdCancel;
  ui::ScriptButton* ScriptButton1;
  void addClick();
  void cancelClick();

 protected:
  void closeEvent(QCloseEvent*) override;

 private:
  void textChanged();
  OfficeFontState& state_;
};

// frmNewProduct: "Enter Product Information". The product's vendor is the one chosen in frmAddFont.
class frmNewProduct : public QDialog {
  Q_OBJECT
 public:
  frmNewProduct(OfficeFontState& state, const QString& vendor, QWidget* parent = nullptr);
  QLabel* imgMain;
  QLineEdit* txtProductName;
  QLabel* lblProductName;
  ui::QuenButton* swfOk;
  ui::QuenButton* swfCancel;
  QLabel* lblVenderName;
  QComboBox* dbcVender;
  ui::QuenButton* swfNew;
  QLabel* cmdNewVender;
  QLabel* cmdAdd;
  QLabel* cmdCancel;
  ui::ScriptButton* ScriptButton1;
  void addClick();
  void cancelClick();

 protected:
  void closeEvent(QCloseEvent*) override;

 private:
  OfficeFontState& state_;
  QString vendor_;
};

// A legacy .doc or .xls input converted to `extension` ("docx" or "xlsx") by LibreOffice in a private
// temporary folder, which the caller removes with removeConverted. Throws LegacyFormatError with a message
// for the user when LibreOffice is not installed or cannot convert the file.
struct LegacyFormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
bool isLegacyOfficeFile(const std::filesystem::path& file);
std::filesystem::path convertWithLibreOffice(const std::filesystem::path& input, const std::string& extension);
void removeConverted(const std::filesystem::path& converted);
// The LibreOffice program, or an empty path when it is not installed (KARVELO_SOFFICE names another one).
std::filesystem::path libreOfficeProgram();

// Whether LibreOffice has the file open: its lock file ".~lock.<name>#" lies beside it.
bool openInLibreOffice(const std::filesystem::path& file);

// Whether an output may be written: not the input, not open in LibreOffice (its lock file beside it), and
// writable where it exists. False means msg034.
bool outputWritable(const std::filesystem::path& input, const std::filesystem::path& output);
// Whether an earlier output of that name is there (a symbolic link counts, wherever it points): a stopped run
// leaves it as it was.
bool outputExists(const std::filesystem::path& output);

}  // namespace karvelo::office

// FontChooser: font selection and confirmation, FontSelect.
//
// One font code stands for every installed font of its encoding. SelectFont lets the user pick, among the
// fonts that FontList maps to a code, the one that shows text of that code, and can keep it as the code's
// DefaultFont; ConformFont confirms, after a conversion, the font the output is shown in and leaves it in
// the setting FontName of Software\Karvelo\Output. Both dialogs wait through the form runner.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <memory>
#include <string>

#include "msgboxdv.h"
#include "quenbutton.h"
#include "scriptbutton.h"

namespace karvelo::catalogs {

class frmSelectFont : public QDialog {
  Q_OBJECT
 public:
  explicit frmSelectFont(QWidget* parent = nullptr);
  QLabel *lblFontCodeTitle, *lblFontNameTitle, *lblHelp, *lblFontCode, *lblFontName, *lblMakePermenet, *cmdAdd,
      *imgMain;
  QListWidget* lstFontName;
  QCheckBox* chkMakePermenet;
  QLineEdit* txtFontName;
  ui::QuenButton *swfOK, *swfCancel;
  ui::ScriptButton* ScriptButton1;

  // The list's text: the selected font.
  std::string listText() const;
  // Selects the entry of that name, as setting the list's text does (nothing when the list lacks it).
  void setListText(const std::string& font);

  void load();
  void listClick();
  void okClick();
  void addClick();
  void makePermanentLabelClick();
  void cancelClick();
};

class frmConformFont : public QDialog {
  Q_OBJECT
 public:
  explicit frmConformFont(QWidget* parent = nullptr);
  QLabel *lblFontCodeTitle, *lblFontNameTitle, *lblHelp, *lblFontCode, *lblFontName, *lblDisplayFrmInFuture,
      *imgMain;
  QCheckBox* chkDisplayFrmInFuture;
  ui::QuenButton *swfApplyFont, *swfOK;
  ui::ScriptButton* ScriptButton1;

  void load();
  void activate();
  void displayInFutureClick();
  void displayInFutureLabelClick();
  void okClick();
  void applyFontClick();
  void applyFontDoubleClick();
  bool unloadRequested = false;
};

// The module mdlSelectFont.
std::string fnSelectFont(const std::string& fontCode, bool makePermanent);
// The background of a dialog by the wizard page (CurrentForm 1 or 4, 2, 3); any other page keeps the picture.
void ChangeWallPaper(QWidget* form);
void AddMoviesToswfButts(QWidget* form);

// The code and font names the dialogs show at run time (not captions: the scripts do not re-caption them).
std::string labelText(const QLabel* label);
void setLabelText(QLabel* label, const std::string& text);

// The component's shared values (the chosen font, the make-permanent flag, the double-click marker).
struct FontSelectState {
  std::string chosenFont;
  bool makePermanent = false;
  std::string marker;
};
FontSelectState& fontSelectState();
// The confirm dialog while it is loaded (between its first showing and its OK), else nullptr.
frmConformFont* conformForm();

class FontSelect {
 public:
  // The font chosen for the code whose display name is strFontCode, or "". Throws db::DbError (3021 for a
  // code without a row; the database's error when Main.dll cannot be read).
  std::string SelectFont(const std::string& strFontCode, bool DisplayMakePaermenent);
  // The font confirmed for the output, also left in FontName of Software\Karvelo\Output.
  std::string ConformFont(const std::string& strFontCode);
};

}  // namespace karvelo::catalogs

// FrmConvMode: the word-choice dialog of interactive transliteration ("Select Appropriate Word").
//
// When the transliteration of an English phrase leaves no alternative or several, the conversion front shows
// this dialog: the English phrase, the proposed Devanagari spelling in an editable box and the alternative
// spellings of "comb.txt" in a list, in the display face "Shivaji01" (code 1250103). Its labels and check box
// are captioned in the interface script from the dialog's table of captions. Every way out hands back
// the ISCII form of the word in the box; "Save In Dictionary" also stores the pair in the user dictionary and
// "Switch To Fast Mode" turns the dialog off for the rest of the conversion.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <filesystem>
#include <string>

#include "convfront.h"
#include "quenbutton.h"

namespace karvelo::ui {
class ScriptButton;
}

namespace karvelo {

class FrmConvMode : public QDialog {
  Q_OBJECT
 public:
  FrmConvMode(ConvFrontModule& module, const WordChoice& choice, QWidget* parent = nullptr);

  QLabel* Image1;
  QFrame* FrmPvtDict;
  QLabel* LblEnglishWord;
  QLineEdit* txtNameEN;
  QLabel* LblHindiWord;
  QLineEdit* txtNameDV;
  QLabel* LblSelWord;
  QListWidget* OptionList;
  ui::QuenButton* swfSaveDict;
  ui::QuenButton* swfSaveInOpFile;
  ui::QuenButton* swfCancel;
  QLabel* LblSaveDict;
  QLabel* Label2;
  QLabel* Label1;
  QCheckBox* ChkIgnoreAll;
  ui::ScriptButton* ScriptButton1;

  // Fills a list with the alternatives of "comb.txt" in the display face.
  void AddToCombo(QListWidget* list);
  void nameChanged();
  void optionClicked();
  void saveInOutputFile();
  void ignore();
  void saveInDictionary();
  void fastModeClicked();

  // The word taken when the dialog closed (ISCII), as ChosenWord.
  bool taken() const { return taken_; }

 protected:
  void closeEvent(QCloseEvent*) override;

 private:
  void takeWord();
  std::string boxBytes() const;
  void setBox(const std::string& bytes);

  ConvFrontModule& module_;
  std::string proposal_;
  std::filesystem::path dataFolder_;
  bool taken_ = false;
  std::string box_;  // the bytes of the word in the box, in the display face's code
  // The display face's code; ISCII in its own face when the engine has no table for the display face.
  int32_t displayCode_;
  QString displayFace_;
};

// Makes the conversion front show FrmConvMode in interactive mode.
void installWordChoiceDialog(ConvFrontModule& module);

}  // namespace karvelo

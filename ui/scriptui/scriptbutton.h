// ScriptButton: the script switch of a form. It shows the current script, lets the user switch the form to
// another script from its menu (for this form only: ScriptName is not changed), and re-captions the form that
// hosts it from captions.dll; on the message box form it also loads the message from Devmsg.dll.
//
// Script identifiers: "DV" Marathi, "HN" Hindi, "EN" English. Marathi and Hindi captions are stored in the
// script's FontCodeIP and converted to its FontCodeOP for display; English is shown as stored.
#pragma once

#include <QLabel>
#include <QMenu>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "controls.h"
#include "registry.h"
#include "textcodec.h"

namespace karvelo::ui {

enum MBoxButtons : int32_t {
  mbOkOnly = 0, mbAgreeOnly = 1, mbOKView = 2, mbOKCancel = 3, mbYesNo = 4, mbYesNoCancel = 5, mbExitNoWay = 6,
  mbExitNoWayCancel = 7, mbSaveDontSave = 8, mbLoadDontLoad = 9, mbPrintDontPrint = 10, mbEnterLeave = 11,
  mbEnterLeaveCancel = 12, mbIAgreeDontAgree = 13
};

// Reads the eight font settings of a script; a value that cannot be read stops the reading there, the values
// not yet read keeping what `font` held.
void ReadScriptFont(const clsRegistry& registry, const std::string& script, ScriptFont& font);

// The install-time values of the per-script font settings (language.tsv of the install folder), written where
// the registry has none yet.
void seedScriptFonts(clsRegistry& registry, const std::filesystem::path& languageFile);

class ScriptButton : public QWidget {
  Q_OBJECT
 public:
  explicit ScriptButton(QWidget* parent = nullptr);

  std::string DEVMsgId;
  MBoxButtons mbButtonStyle = mbOkOnly;
  QVariant Script;
  QVariant AppName() const { return appName_.toString().isEmpty() ? QVariant("Karvelo") : appName_; }
  void setAppName(const QVariant& v) { appName_ = v; }
  QVariant SetApp() { return {}; }

  // Re-captions the host form in the script `Scrpt` ("" for the registry's ScriptName).
  void RefreshForm(const std::string& Scrpt);
  // Controls of the host form that RefreshForm captions as it captions a label although their names do not
  // begin with lbl, chk, cmd, fra or opt (a design's Label1, Command1, LblEnglishWord ...).
  void captionAlso(const QStringList& names) { alsoCaptioned_ = names; }

  // The label's text, the menu and its current item (0 Marathi, 1 Hindi, 3 separator, 4 English).
  QString labelText() const { return label_->text(); }
  QMenu* menu() const { return menu_; }
  int currentIndex() const { return current_; }
  // Choosing a menu item, as the user does.
  void choose(int index);

  const ScriptFont& lastFont() const { return font_; }

 protected:
  void mousePressEvent(QMouseEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QWidget* host() const;
  // Shows the label's text whole: the label fills the control from its inset on, and a control that the form
  // made too narrow for the caption grows to the right as far as the form leaves room.
  void fitCaption();
  void showCaption(const QString& text);
  // The texts of a form that are no control's caption, from rows of its table: a row named after the form is
  // its title, one named after this button its label (the script's own name), and "<grid>.<n>" the heading of
  // column n of the form's grid.
  void captionOwnText(QWidget* form, const std::string& capid, const std::string& stored, const std::string& script);
  void LoadMessageText(const std::string& id, const std::string& script);
  TextCodeConverter& converter();

  QLabel* label_;
  QMenu* menu_;
  std::vector<QAction*> items_;
  int current_ = 0;
  ScriptFont font_;
  QVariant appName_;
  QStringList alsoCaptioned_;
  std::unique_ptr<clsRegistry> registry_;
};

// Asks whether the user wants menu or help messages. No component creates it; a Yes answer opens nothing more
// (the system has no such messages to switch on).
class CSetApp {
 public:
  void SetApp();
};

class CScriptUI {};

}  // namespace karvelo::ui

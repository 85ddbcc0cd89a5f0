// The progress window of an RTF reading, and the background routine of the component's dialogs.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <functional>
#include <string>

namespace karvelo::ui {
class ScriptButton;
}

namespace karvelo {

// "Progress": a label, a bar and a Stop button over the component's background picture. The label and the
// button are captioned in the interface script when the window is made (the window is made for each reading).
// Stop runs onStop (the format converter sets its stop flag there).
class frmTxtProgress : public QDialog {
  Q_OBJECT
 public:
  explicit frmTxtProgress(QWidget* parent = nullptr);
  QLabel* imgMain;
  QLabel* Label1;
  QProgressBar* ProgressBar1;
  QPushButton* Command1;
  ui::ScriptButton* ScriptButton1;
  std::function<void()> onStop;
  void Command1_Click();
  // The bar's value; a count past the maximum raises the maximum with it, so the bar never runs over.
  void setValue(int64_t value);
};

// Gives the form's picture control imgMain the picture images/<prefix><code>.gif of the install folder, the
// code following the wizard page on show (CurrentForm: 1 or 4 "bl", 2 "br", 3 "gr", else none). Throws when the
// picture cannot be loaded or the form has no imgMain.
void ChangeFormWallPaper(QWidget* form, const std::string& prefix, const std::string& appPath);

}  // namespace karvelo

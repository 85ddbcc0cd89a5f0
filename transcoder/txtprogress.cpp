/*
 * Builds a fixed-size progress dialog and changes the background picture of a form. The dialog
 * holds no conversion state: its owner feeds counts in through setValue and learns of a Stop click
 * through onStop.
 */
#include "txtprogress.h"

#include <QFont>

#include <stdexcept>

#include "controls.h"
#include "files.h"
#include "scriptbutton.h"
#include "skin.h"
#include "textcodec.h"

namespace karvelo {

using ui::make;
using ui::px;

frmTxtProgress::frmTxtProgress(QWidget* parent) : QDialog(parent) {
  setObjectName("frmTxtProgress");
  setWindowTitle("Progress");
  setFixedSize(px(4800), px(1740));
  imgMain = ui::formBackground(this, 4800, 1740);
  Label1 = make<QLabel>(this, "Label", "Label1", 240, 180, 4320, 300);
  QFont sans("MS Sans Serif");
  sans.setPointSizeF(8.25);
  Label1->setFont(sans);
  ui::setDesignCaption(Label1, "Converting Text Files");
  ProgressBar1 = make<QProgressBar>(this, "ProgressBar", "ProgressBar1", 240, 600, 4320, 330);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  Command1 = make<QPushButton>(this, "CommandButton", "Command1", 1860, 1110, 1080, 375);
  ui::setDesignCaption(Command1, "&Stop");
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  ScriptButton1 = make<ui::ScriptButton>(this, "ScriptButton", "ScriptButton1", 0, 0, 0, 0);
  ScriptButton1->hide();
  ScriptButton1->captionAlso({"Label1", "Command1"});
  ScriptButton1->RefreshForm("");
}

void frmTxtProgress::Command1_Click() {
  // With no handler set the click does nothing; calling an empty std::function would throw.
  if (onStop) onStop();
}

void frmTxtProgress::setValue(int64_t value) {
  const int v = value > INT32_MAX ? INT32_MAX : static_cast<int>(value);
  // The maximum goes up first because QProgressBar ignores a value outside its range. From the
  // starting range of 0 to 100, a count of 250 makes the maximum 250 and the bar full; a later 200
  // shows as 80 percent.
  if (v > ProgressBar1->maximum()) ProgressBar1->setMaximum(v);
  ProgressBar1->setValue(v < 0 ? 0 : v);
}

void ChangeFormWallPaper(QWidget* form, const std::string& prefix, const std::string& appPath) {
  // The lookup goes by Qt object name, through nested children too, so any widget with such a
  // label will do.
  auto* img = form->findChild<QLabel*>("imgMain");
  if (!img) throw std::runtime_error("the form has no imgMain");
  const std::filesystem::path app =
      appPath.empty() ? installFolder(reinterpret_cast<const void*>(&ChangeFormWallPaper)) : std::filesystem::path(appPath);
  const auto file = resolveNoCase(app / "images" / (prefix + ui::wallpaperCode() + ".gif"));
  QPixmap p;
  // Loading comes before setPixmap, so a failure leaves the old picture showing.
  if (!p.load(QString::fromStdString(file.string()))) throw std::runtime_error("cannot load the picture " + file.string());
  img->setPixmap(p);
}

}  // namespace karvelo

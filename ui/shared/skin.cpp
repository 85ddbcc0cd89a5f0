/*
 * Dresses a form with pictures from the install folder. A form first gets its controls from
 * formBackground and imageButton; ChangeWallPaper then finds the label imgMain by name and fills
 * it, and AddMoviesToswfButts fills the buttons whose names begin with swf. Both load through
 * loadPicture, which throws on failure: ChangeWallPaper lets that reach its caller, while
 * AddMoviesToswfButts ends quietly.
 */
#include "skin.h"

#include <QLabel>

#include <stdexcept>

#include "controls.h"
#include "files.h"
#include "quenbutton.h"
#include "registry.h"
#include "textcodec.h"

namespace karvelo::ui {

QPixmap loadPicture(const std::filesystem::path& relative) {
  const auto file = resolveNoCase(installFolder(reinterpret_cast<const void*>(&loadPicture)) / relative);
  QPixmap p;
  if (!p.load(QString::fromStdString(file.string())))
    throw std::runtime_error("cannot load the picture " + file.string());
  return p;
}

std::string wallpaperCode() {
  const std::string v = clsRegistry().ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "CurrentForm");
  int n = 0;
  try {
    // stoi throws on text without a leading number or with one too large for int; n then stays 0
    // and takes the default branch. The value "4" gives bl, so ChangeWallPaper loads
    // images/submnbl.gif.
    n = std::stoi(v);
  } catch (const std::exception&) {
  }
  switch (n) {
    case 1: case 4: return "bl";
    case 2: return "br";
    case 3: return "gr";
    default: return "";
  }
}

void ChangeWallPaper(QWidget* form) {
  auto* img = form->findChild<QLabel*>("imgMain");
  if (!img) throw std::runtime_error("the form has no imgMain");
  img->setPixmap(loadPicture(std::filesystem::path("images") / ("submn" + wallpaperCode() + ".gif")));
}

QuenButton* imageButton(QWidget* form, const char* name, int left, int top) {
  auto* b = make<QuenButton>(form, "QuenButton", name, left, top, 480, 480);
  b->setBackStyle(abTransparent);
  return b;
}

QLabel* formBackground(QWidget* form, int width, int height) {
  auto* img = make<QLabel>(form, "Image", "imgMain", 0, 0, width, height);
  img->setScaledContents(true);
  // Goes to the bottom of the stacking order, so that controls made before it still show.
  img->lower();
  return img;
}

void setButtonPictures(QuenButton* button, const std::string& base) {
  const std::filesystem::path butt = "Butt";
  button->setImageUp(loadPicture(butt / (base + "1.gif")));
  button->setImageHot(loadPicture(butt / (base + "2.gif")));
  button->setImageDown(loadPicture(butt / (base + "1.gif")));
  button->setImageDisabled(loadPicture(butt / (base + "3.gif")));
}

void AddMoviesToswfButts(QWidget* form) {
  try {
    for (QWidget* c : form->findChildren<QWidget*>()) {
      const std::string name = c->objectName().toStdString();
      if (name.rfind("swf", 0) != 0) continue;
      auto* b = qobject_cast<QuenButton*>(c);
      // A swf control of another class ends the whole walk, not just its own turn.
      if (!b) return;
      // The name swfHelp gives the base Help, hence Butt/Help1.gif and its fellows.
      setButtonPictures(b, name.substr(3));
    }
  } catch (const std::exception&) {
  }
}

}  // namespace karvelo::ui

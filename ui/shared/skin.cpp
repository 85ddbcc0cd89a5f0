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

void AddMoviesToswfButts(QWidget* form) {
  try {
    for (QWidget* c : form->findChildren<QWidget*>()) {
      const std::string name = c->objectName().toStdString();
      if (name.rfind("swf", 0) != 0) continue;
      auto* b = qobject_cast<QuenButton*>(c);
      if (!b) return;
      const std::string rest = name.substr(3);
      const std::filesystem::path butt = "Butt";
      b->setImageUp(loadPicture(butt / (rest + "1.gif")));
      b->setImageHot(loadPicture(butt / (rest + "2.gif")));
      b->setImageDown(loadPicture(butt / (rest + "1.gif")));
      b->setImageDisabled(loadPicture(butt / (rest + "3.gif")));
    }
  } catch (const std::exception&) {
  }
}

}  // namespace karvelo::ui

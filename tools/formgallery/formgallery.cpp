// formgallery OUTDIR
//
// Renders every form of the toolkit, in each interface script (DV, HN, EN), offscreen to OUTDIR/<form>-<script>.png
// for review, and lists what each captioned control shows in OUTDIR/captions.tsv (form, script, control, text,
// font family, and whether the font draws every character), which the gallery test checks. The run uses a
// registry of its own in OUTDIR, with the install folder set to the program's own folder and the font settings
// an installation writes. A tool for tests and review, not part of the product.
//
// A later form joins the gallery with one line in kForms.
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QRawFont>
#include <QTextStream>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "controls.h"
#include "msgboxdv.h"
#include "registry.h"
#include "runner.h"
#include "scriptbutton.h"
#include "textcodec.h"

using namespace karvelo;
using namespace karvelo::ui;

namespace {

struct GalleryForm {
  const char* name;
  std::function<std::unique_ptr<QWidget>(const std::string& script)> make;
};

const GalleryForm kForms[] = {
    {"frmMsgBoxDv-ok", [](const std::string& s) {
       auto f = std::make_unique<frmMsgBoxDv>();
       CMsgBoxDv().prepare(*f, "msg030", s, mbOkOnly);
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmMsgBoxDv-okcancel", [](const std::string& s) {
       auto f = std::make_unique<frmMsgBoxDv>();
       CMsgBoxDv().prepare(*f, "msg039", s, mbYesNo);
       return std::unique_ptr<QWidget>(std::move(f));
     }},
    {"frmMsgBoxDv-view", [](const std::string& s) {
       auto f = std::make_unique<frmMsgBoxDv>();
       CMsgBoxDv().prepare(*f, "msg034", s, mbOKView);
       return std::unique_ptr<QWidget>(std::move(f));
     }},
};

bool drawsAll(const QString& text, const QFont& font) {
  QRawFont raw = QRawFont::fromFont(font);
  for (QChar c : text)
    if (c.unicode() > 0x20 && c.unicode() != 0x200C && c.unicode() != 0x200D && !raw.supportsCharacter(c))
      return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: formgallery OUTDIR\n");
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out);
  const std::filesystem::path registryFile = out / "gallery-registry.ini";
  std::filesystem::remove(registryFile);
  setenv("KARVELO_REGISTRY", registryFile.c_str(), 1);
  QApplication app(argc, argv);
  const std::filesystem::path appDir = QCoreApplication::applicationDirPath().toStdString();
  clsRegistry reg;
  reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "AppPath", appDir.string());
  seedScriptFonts(reg, appDir / "language.tsv");

  ScriptedRunner runner;
  RunnerScope scope(runner);
  QFile listFile(QString::fromStdString((out / "captions.tsv").string()));
  if (!listFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "formgallery: cannot write %s\n", (out / "captions.tsv").c_str());
    return 1;
  }
  QTextStream list(&listFile);
  list << "form\tscript\tcontrol\ttext\tfamily\tdrawn\n";
  int failures = 0;
  for (const char* script : {"DV", "HN", "EN"}) {
    reg.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "ScriptName", script);
    for (const GalleryForm& g : kForms) {
      try {
        std::unique_ptr<QWidget> form = g.make(script);
        form->show();
        QApplication::processEvents();
        const QString png = QString::fromStdString((out / (std::string(g.name) + "-" + script + ".png")).string());
        if (!form->grab().save(png)) throw std::runtime_error("cannot write " + png.toStdString());
        for (QWidget* c : form->findChildren<QWidget*>()) {
          if (!c->isVisible() || c->property("karveloCaption").isNull()) continue;
          const QString text = shownText(c);
          list << g.name << '\t' << script << '\t' << c->objectName() << '\t' << text << '\t' << c->font().family()
               << '\t' << (drawsAll(text, c->font()) ? "yes" : "no") << '\n';
        }
        for (const auto& m : runner.messages) {
          std::fprintf(stderr, "formgallery: %s in %s: %s\n", g.name, script, m.text.toStdString().c_str());
          ++failures;
        }
        runner.messages.clear();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "formgallery: %s in %s: %s\n", g.name, script, e.what());
        ++failures;
      }
    }
  }
  return failures ? 1 : 0;
}

// The splash: while the animation plays once, it records the version, chooses the input format list by the
// Word test and loads the first page hidden; after 7 seconds (3.5 with quick start), or at a key, the first
// page shows and the splash goes.
#include <QImageReader>
#include <QKeyEvent>
#include <QScreen>

#include "files.h"
#include "runner.h"
#include "wizard.h"

namespace karvelo::wizard {
namespace fs = std::filesystem;

namespace {

constexpr char kInput[] = "Software\\Karvelo\\Input";

}  // namespace

frmSplash::frmSplash(PageFrame& f) : frame(f) {
  setObjectName("frmSplash");
  setWindowTitle(kAppTitle);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(ui::px(7200), ui::px(5400));
  ShockwaveFlash1 = ui::make<QLabel>(this, "ShockwaveFlash", "ShockwaveFlash1", 0, 0, 7200, 5400);
  ShockwaveFlash1->setAlignment(Qt::AlignCenter);
  ShockwaveFlash1->setStyleSheet("background: white;");
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setSingleShot(false);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
  setFocusPolicy(Qt::StrongFocus);
}

int frmSplash::quickStartPage() const { return frame.has(kInputPage) ? kInputPage : kScriptPage; }

void frmSplash::Form_Load() {
  Globals& g = frame.globals;
  fs::current_path(g.strAppPath);
  g.setProduct("Version", "2.0");
  const int first = val(g.product("QuickStart")) == 0 ? kScriptPage : quickStartPage();
  if (first == kScriptPage) {
    WizardPage& page = frame.load(kScriptPage);
    TextCodeConverter converter;
    CaptionLanguageLabels(&page, "DV", g.objRegistry, converter);
    CaptionLanguageLabels(&page, "HN", g.objRegistry, converter);
    AddMoviesToswfButts(&page);
    page.hide();
  } else {
    WizardPage& page = frame.load(first);
    AddMoviesToswfButts(&page);
    page.hide();
  }

  const std::function<void()> steps[] = {
      [&] { Timer1->setInterval(val(g.product("QuickStart")) == 0 ? 7000 : 3500); },
      [&] {
        const char* list = IsWordRegistered(g.objRegistry) ? "WI" : "IP";
        g.objRegistry.WriteValue(kHkeyLocalMachine, kInput, "PrevRefFormatFile", list);
        g.objRegistry.WriteValue(kHkeyLocalMachine, kInput, "RefFormatFile", list);
      },
      [&] { playMovie(fs::path(g.strAppPath) / "images" / "splash.gif"); },
  };
  int number = 0;
  for (const auto& step : steps) {
    try {
      if (beforeStep) beforeStep(++number);
      step();
    } catch (const std::exception& e) {
      trapped(e);
      break;
    }
  }
  // The timer runs from the moment its interval is set.
  if (Timer1->interval() > 0) Timer1->start();
}

void frmSplash::trapped(const std::exception& e) {
  Globals& g = frame.globals;
  switch (const int32_t n = trapNumber(e)) {
    case 7:
      ui::formRunner().plainMessage(kAppTitle,
                                    "Karvelo is installing some additional components. Karvelo will restart "
                                    "automatically after this installation",
                                    ui::BoxIcon::None);
      frame.actions.startHidden(fs::path(g.strAppPath) / "EditFixer");
      break;
    case 48:
      ui::formRunner().plainMessage("Karvelo", "Required Dll not found", ui::BoxIcon::Critical);
      Timer1->stop();
      frame.end();
      break;
    default:
      g.objErrorReporter->ReportError("FrmSplash_load", n);
  }
}

void frmSplash::playMovie(const fs::path& file) {
  // The animation player is Qt's GIF reader, a plugin library of its own.
  if (!QMovie::supportedFormats().contains("gif")) throw RunTimeError(48, "File not found: the GIF image plugin");
  const fs::path found = resolveNoCase(file);
  std::error_code ec;
  if (!fs::is_regular_file(found, ec)) throw RunTimeError(53, "File not found: " + file.string());
  movie = new QMovie(QString::fromStdString(found.string()), QByteArray(), this);
  // Played once, without looping: it stops on its last frame.
  connect(movie, &QMovie::frameChanged, this, [this](int frameNumber) {
    if (movie->frameCount() > 0 && frameNumber == movie->frameCount() - 1) movie->setPaused(true);
  });
  ShockwaveFlash1->setMovie(movie);
  movie->start();
}

void frmSplash::Timer1_Timer() {
  try {
    frame.show(val(frame.globals.product("QuickStart")) != 0 ? quickStartPage() : kScriptPage);
    unloadSplash();
  } catch (const std::exception& e) {
    ui::formRunner().plainMessage(kAppTitle, QString::number(trapNumber(e)) + "\n" + QString::fromUtf8(e.what()),
                                  ui::BoxIcon::None);
  }
}

void frmSplash::keyPressEvent(QKeyEvent*) {
  try {
    frame.show(kScriptPage);
    unloadSplash();
  } catch (const std::exception& e) {
    frame.globals.objErrorReporter->ReportError("FrmSplash_load", trapNumber(e));
  }
}

void frmSplash::unloadSplash() {
  Timer1->stop();
  if (movie) movie->stop();
  hide();
}

}  // namespace karvelo::wizard

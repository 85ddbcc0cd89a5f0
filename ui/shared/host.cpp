#include "host.h"

#include <QFontDatabase>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "failure.h"
#include "files.h"
#include "textcodec.h"

namespace karvelo::ui {
namespace fs = std::filesystem;

namespace {

const Host* active = nullptr;

// The failure hook of a host: a box report becomes the plain message box it stands for. Qt draws only on the
// user-interface thread, so a report from another thread waits there until the box is answered, as the
// library that reported it would wait for its box.
void showFailure(int kind, const char* title, const char* text, void*) {
  if (kind == KARVELO_FAILURE_CONSOLE) {
    std::fprintf(stderr, "%s\n", text);
    return;
  }
  const QString boxTitle = QString::fromUtf8(title), boxText = QString::fromUtf8(text);
  auto show = [&] { formRunner().plainMessage(boxTitle, boxText, BoxIcon::None); };
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() == app->thread()) show();
  else QMetaObject::invokeMethod(app, show, Qt::BlockingQueuedConnection);
}

bool fontFile(const fs::path& file) {
  const std::string ext = file.extension().string();
  return sameNoCase(ext, ".ttf") || sameNoCase(ext, ".otf") || sameNoCase(ext, ".ttc");
}

// Adds the fonts of the folder's "fonts" folder, in the order of their names; a file that is no font is
// reported on the console and passed over.
QStringList addInstalledFonts(const fs::path& installFolder) {
  QStringList families;
  std::error_code ec;
  const fs::path folder = findNoCase(installFolder, "fonts");
  if (!fs::is_directory(folder, ec)) return families;
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file(ec) && fontFile(e.path())) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(f.string()));
    if (id < 0) {
      reportConsole("Karvelo: " + f.string() + " is not a font that can be loaded");
      continue;
    }
    families += QFontDatabase::applicationFontFamilies(id);
  }
  return families;
}

}  // namespace

Host::Host(int& argc, char** argv, HostOptions options) : errors_(std::move(options.errors)) {
  if (!errors_) throw std::invalid_argument("a program's host needs its error reporter");
  if (active != nullptr) throw std::logic_error("a host is already set up in this process");
  if (QCoreApplication* running = QCoreApplication::instance()) {
    app_ = qobject_cast<QApplication*>(running);
    if (app_ == nullptr) throw std::logic_error("the running application object cannot show forms");
  } else {
    if (options.offscreen) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ownApp_ = std::make_unique<QApplication>(argc, argv);
    app_ = ownApp_.get();
  }
  const fs::path install = options.installFolder.empty()
                               ? installFolder(reinterpret_cast<const void*>(&addInstalledFonts))
                               : options.installFolder;
  fonts_ = addInstalledFonts(install);
  if (options.runner != nullptr) {
    setFormRunner(options.runner);
    ownRunner_ = true;
  }
  KarveloSetFailureHook(&showFailure, nullptr);
  active = this;
}

Host::~Host() {
  KarveloSetFailureHook(nullptr, nullptr);
  if (ownRunner_) setFormRunner(nullptr);
  active = nullptr;
}

}  // namespace karvelo::ui

// ConvertWizard: makes sure the wizard runs once for the user, writes what the installation would have written
// where the settings have nothing yet, sets up the host and starts the wizard. It reads no arguments.
#include <QApplication>

#include <cstdio>
#include <filesystem>

#include "failure.h"
#include "runner.h"
#include "scriptdriver.h"
#include "wizard.h"

using namespace karvelo;
using namespace karvelo::wizard;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const fs::path startDirectory = fs::current_path();
  QApplication app(argc, argv);
  app.setApplicationName("ConvertWizard");
  app.setApplicationDisplayName(kAppTitle);
  app.setDesktopFileName("karvelo-convertwizard");

  // Before any setting is read or written: a running wizard is brought to the front instead.
  PrevInstance instance;
  if (instance.claim() == PrevInstance::Outcome::Activated) return 0;

  const fs::path program = QCoreApplication::applicationFilePath().toStdString();
  const fs::path folder = program.parent_path();
  ui::Host host(argc, argv,
                {.errors = std::make_shared<LogErrorReporter>("ConvertWizard"), .installFolder = folder});
  // Test-only: KARVELO_WIZARD_SCRIPT names actions that drive the pages (scriptdriver.h); nothing otherwise.
  const std::unique_ptr<ScriptDriver> driver = scriptDriverFromEnvironment();
  try {
    clsRegistry registry;
    seedInstallSettings(registry, folder);
    Wizard wizard = Main(host, {folder, startDirectory}, programActions(program, &instance));
    instance.onActivate = [&wizard] {
      QWidget* shown = wizard.frame->visiblePage();
      if (shown == nullptr && wizard.splash->isVisible()) shown = wizard.splash.get();
      if (shown == nullptr) return;
      shown->showNormal();
      shown->raise();
      shown->activateWindow();
    };
    if (wizard.frame->ended) return 0;
    if (driver) driver->start(*wizard.frame);
    return app.exec();
  } catch (const std::exception& e) {
    // Start-up traps nothing: the run time's report, and the program ends.
    ui::formRunner().plainMessage(
        kAppTitle,
        QString("Run-time error '%1':\n\n%2").arg(wizard::trapNumber(e)).arg(QString::fromUtf8(e.what())),
        ui::BoxIcon::Critical);
    return 1;
  }
}

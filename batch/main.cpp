// BatchConverter: the folder conversion program. It reads no command line: it sets up the host, settles what a
// first start needs and shows its one window until the user leaves it.
#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "batch.h"
#include "db.h"
#include "documenttranscoder.h"
#include "failure.h"
#include "files.h"
#include "mainwindow.h"
#include "registry.h"
#include "userstate.h"

using namespace karvelo;

int main(int argc, char** argv) {
  // The host outlives the failure below, so that a failed start is shown as a box rather than only on stderr.
  std::unique_ptr<ui::Host> shown;
  try {
    shown = std::make_unique<ui::Host>(argc, argv,
                                       ui::HostOptions{.errors = std::make_shared<LogErrorReporter>("BatchConverter")});
    ui::Host& host = *shown;
    clsRegistry registry;
    const std::filesystem::path programFolder = QCoreApplication::applicationDirPath().toStdString();
    // A first start on a machine where the wizard never ran records what its set-up would: the install folder,
    // English as the forms' script and the data source of the font database.
    if (registry.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "AppPath").empty()) {
      registry.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "AppPath", programFolder.string());
      if (registry.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "ScriptName").empty())
        registry.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "ScriptName", "EN");
    }
    const std::filesystem::path installFolder = registry.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "AppPath");
    if (db::dataSourceFile(registry, "dsn_main").empty())
      db::registerDataSource(registry, "dsn_main", findNoCase(installFolder, "Main.dll"));

    batch::Globals globals(host);
    batch::UserState state;
    auto module = std::make_shared<TranscoderModule>();
    module->setErrorReporter(host.errorReporter());
    batch::frmBatchConverter window({.globals = globals, .installFolder = installFolder, .registry = registry,
                                     .state = state, .module = module});
    window.show();
    return host.application().exec();
  } catch (const std::exception& e) {
    reportFailure("Karvelo 2.0", std::string("BatchConverter cannot start: ") + e.what());
    return 1;
  }
}

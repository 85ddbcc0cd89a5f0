// EditFixer: the wizard starts it when its components could not be prepared. It checks the installation the
// wizard runs from (the engine's table files through glyphrecode --check-data, and the databases the wizard
// opens), says what is wrong, and starts the wizard again.
#include <QApplication>
#include <QMessageBox>
#include <QProcess>

#include <filesystem>

#include "files.h"
#include "registry.h"
#include "wizard.h"

using namespace karvelo;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const fs::path folder = QCoreApplication::applicationDirPath().toStdString();
  QStringList problems;
  for (const std::string& p : wizard::CheckInstallation(folder, wizard::userDatabasePath(clsRegistry())))
    problems << QString::fromStdString(p);

  if (problems.isEmpty()) {
    QMessageBox::information(nullptr, "Karvelo", "The installation of Karvelo is complete. Karvelo starts again now.");
  } else {
    QMessageBox::warning(nullptr, "Karvelo",
                         "Karvelo cannot be put right from here; install it again. What is wrong:\n\n" +
                             problems.join("\n\n"));
  }
  QProcess::startDetached(QString::fromStdString(findNoCase(folder, "ConvertWizard").string()), {});
  return problems.isEmpty() ? 0 : 1;
}

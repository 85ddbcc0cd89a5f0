// EditFixer: the wizard starts it when its components could not be prepared. It checks the installation the
// wizard runs from (the engine's table files through glyphrecode --check-data, and the databases the wizard
// opens), says what is wrong, and starts the wizard again.
#include <QApplication>
#include <QMessageBox>
#include <QProcess>

#include <filesystem>

#include "db.h"
#include "files.h"
#include "registry.h"
#include "wizard.h"

using namespace karvelo;
namespace fs = std::filesystem;

namespace {

// "" when the engine's tables match their manifest, else what glyphrecode found.
QString checkTables(const fs::path& folder) {
  QProcess check;
  check.setProcessChannelMode(QProcess::MergedChannels);
  check.start(QString::fromStdString(findNoCase(folder, "glyphrecode").string()),
              {"--check-data", QString::fromStdString(findNoCase(folder, "ConvDll").string())});
  if (!check.waitForStarted() || !check.waitForFinished(120000))
    return "The engine's table check could not be run: " + check.errorString();
  if (check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0)
    return "The engine's tables are damaged or missing:\n" + QString::fromLocal8Bit(check.readAll()).trimmed();
  return {};
}

// "" when the database opens and holds its tables (for the user font database: its links reach Main.dll).
QString checkDatabase(const fs::path& file, const char* table) {
  try {
    db::Database database = db::Database::open(file, {.readOnly = true});
    database.openQuery(std::string("select count(*) from ") + db::quoteIdentifier(table));
    return {};
  } catch (const std::exception& e) {
    return QString::fromStdString(file.string() + ": " + e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const fs::path folder = QCoreApplication::applicationDirPath().toStdString();
  QStringList problems;
  if (QString t = checkTables(folder); !t.isEmpty()) problems << t;
  const std::pair<fs::path, const char*> databases[] = {
      {findNoCase(folder, "Main.dll"), "FontCode"},
      {findNoCase(folder, "captions.dll"), "frmSelOp"},
      {findNoCase(folder, "Devmsg.dll"), "MsgSrvr"},
      {wizard::userDatabasePath(clsRegistry()), "FontCode"},
  };
  for (const auto& [file, table] : databases)
    if (QString t = checkDatabase(file, table); !t.isEmpty()) problems << t;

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

// The installation check EditFixer runs when the wizard could not prepare its components.
#include <QProcess>

#include "db.h"
#include "files.h"
#include "wizard.h"

namespace karvelo::wizard {
namespace fs = std::filesystem;

namespace {

// "" when the engine's tables match their manifest, else what glyphrecode found.
std::string checkTables(const fs::path& folder) {
  QProcess check;
  // Joins stderr to stdout, so the readAll below also picks up errors the tool prints there.
  check.setProcessChannelMode(QProcess::MergedChannels);
  check.start(QString::fromStdString(findNoCase(folder, "glyphrecode").string()),
              {"--check-data", QString::fromStdString(findNoCase(folder, "ConvDll").string())});
  // Blocks the caller for up to 120000 ms, two minutes; a timeout counts as a check that could not
  // be run, and the QProcess destructor then kills the child.
  if (!check.waitForStarted() || !check.waitForFinished(120000))
    return "The engine's table check could not be run: " + check.errorString().toStdString();
  // A crashed process has no meaningful exit code, so the exit status is tested first.
  if (check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0)
    return "The engine's tables are damaged or missing:\n" + QString::fromLocal8Bit(check.readAll()).trimmed().toStdString();
  return {};
}

// "" when the database opens and its table can be read.
std::string checkDatabase(const fs::path& file, const char* table) {
  try {
    std::error_code ec;
    // Tested before opening, with the non-throwing overload, so that an absent file gets its own
    // plain message.
    if (!fs::is_regular_file(file, ec)) return file.string() + ": the file is missing";
    db::Database database = db::Database::open(file, {.readOnly = true});
    // The count is discarded: an empty table passes, and a failure arrives as an exception.
    database.openQuery(std::string("select count(*) from ") + db::quoteIdentifier(table));
    return {};
  } catch (const std::exception& e) {
    // Turning the exception into text lets the caller go on to the remaining databases.
    return file.string() + ": " + e.what();
  }
}

}  // namespace

std::vector<std::string> CheckInstallation(const fs::path& installFolder, const fs::path& userDatabase) {
  // Problems accumulate without an early return, engine tables first, then databases in array
  // order; an empty result means every check passed.
  std::vector<std::string> problems;
  if (std::string t = checkTables(installFolder); !t.empty()) problems.push_back(t);
  const std::pair<fs::path, const char*> databases[] = {
      {findNoCase(installFolder, "Main.dll"), "FontCode"},
      {findNoCase(installFolder, "captions.dll"), "frmSelOp"},
      {findNoCase(installFolder, "Devmsg.dll"), "MsgSrvr"},
      {userDatabase, "FontCode"},
  };
  for (const auto& [file, table] : databases)
    if (std::string t = checkDatabase(file, table); !t.empty()) problems.push_back(t);
  return problems;
}

}  // namespace karvelo::wizard

// Start-up: the installation's settings, the first-run set-up, the values every start resets, the shared
// objects and the splash.
#include <QCoreApplication>
#include <QProcess>

#include <fstream>
#include <sstream>
#include <vector>

#include "db.h"
#include "files.h"
#include "officefonts.h"
#include "runner.h"
#include "skin.h"
#include "wizard.h"

namespace karvelo::wizard {
namespace fs = std::filesystem;

namespace {

constexpr char kInput[] = "Software\\Karvelo\\Input";
constexpr char kOutput[] = "Software\\Karvelo\\Output";
constexpr char kSettingsOutput[] = "Software\\Karvelo\\Settings\\Output";
constexpr char kCurrentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";
// LinkUserTables uses each name for the link in the user database and for its source in the main
// one, so the spelling must match both.
constexpr const char* kLinkedTables[] = {"FontCode", "Product", "Vender"};

std::string read(const clsRegistry& r, const char* key, const char* name) {
  return r.ReadValue(kHkeyLocalMachine, key, name);
}
void write(clsRegistry& r, const char* key, const char* name, const std::string& value) {
  r.WriteValue(kHkeyLocalMachine, key, name, value);
}

void seedValue(clsRegistry& r, const std::string& key, const std::string& name, const std::string& value) {
  // An empty value counts as missing, so a setting that was deliberately emptied is filled again
  // at the next seeding.
  if (r.ReadValue(kHkeyLocalMachine, key, name).empty()) r.WriteValue(kHkeyLocalMachine, key, name, value);
}

}  // namespace

// ---- The installation's settings --------------------------------------------------------------------------

fs::path userDatabasePath(const clsRegistry& registry) {
  // The path follows the CommonFilesDir value, which must be in the store before this is called.
  return fs::path(read(registry, kCurrentVersion, "CommonFilesDir")) / "Karvelo Shared" / "User.dll";
}

void seedInstallSettings(clsRegistry& registry, const fs::path& installFolder) {
  // A missing install.tsv simply yields no lines. As existing values are kept, the first row for a
  // name wins over later ones and over the seeding further down.
  std::ifstream in(findNoCase(installFolder, "install.tsv"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream ss(line);
    for (std::string cell; std::getline(ss, cell, '\t');) cells.push_back(cell);
    // Only rows of exactly three cells count. getline yields no cell after a final tab, so "key,
    // tab, name, tab" has two cells and is skipped.
    if (cells.size() == 3) seedValue(registry, cells[0], cells[1], cells[2]);
  }
  ui::seedScriptFonts(registry, findNoCase(installFolder, "language.tsv"));

  // The common-files folder is the user's state folder: the install folder is read-only, and the user font
  // database takes the links the first run makes.
  seedValue(registry, kCurrentVersion, "CommonFilesDir", stateFolder().string());
  // Read back from the registry and not built from stateFolder, because an existing CommonFilesDir
  // takes precedence over the one seeded above.
  const fs::path user = userDatabasePath(registry);
  std::error_code ec;
  // An existing user database is never overwritten, since it may hold the user's own tables and
  // links. Errors go into `ec` without being thrown, so start-up continues without the copy.
  if (!fs::exists(user, ec)) {
    fs::create_directories(user.parent_path(), ec);
    fs::copy_file(findNoCase(installFolder, "User.dll"), user, ec);
  }

  // Word stands registered where legacy Word documents can be opened, that is where LibreOffice is found; the
  // splash then offers the input format list with them.
  const fs::path office = office::libreOfficeProgram();
  // Written at each call and not seeded, so that the value follows LibreOffice being installed or
  // removed. The empty text makes IsWordRegistered false.
  registry.WriteValue(kHkeyClassesRoot, "Word.Application", "", office.empty() ? "" : "LibreOffice");
}

// ---- First run ---------------------------------------------------------------------------------------------

bool RegisterDsn(clsRegistry& registry, const std::string& name, const fs::path& database, ErrorReporter& errors) {
  try {
    db::registerDataSource(registry, name, database);
    return true;
  } catch (const std::exception& e) {
    // Reported here, so callers may ignore the result, as FirstRunSetUp does.
    errors.ReportError("RegisterDsn", trapNumber(e));
    return false;
  }
}

void LinkUserTables(const fs::path& userDatabase, const fs::path& mainDatabase) {
  // The links are made in a copy that replaces the database only when every table is in place, so a failure
  // (a missing source table, a locked or read-only file) leaves the user's tables as they were.
  const fs::path user = resolveNoCase(userDatabase);
  std::error_code ec;
  if (!fs::is_regular_file(user, ec))
    throw db::DbError(db::kFileNotFound, "Could not find file '" + userDatabase.string() + "'.");
  // The copy, ".User.dll.links" for "User.dll", lies in the same folder, so the rename stays
  // within one file system and replaces the database in a single step.
  const fs::path work = user.parent_path() / ("." + user.filename().string() + ".links");
  // An interrupted earlier run may have left a copy, and copy_file fails on an existing target.
  fs::remove(work, ec);
  try {
    fs::copy_file(user, work);
    {
      // The inner block ends the database object's life before the rename puts the file in place.
      db::Database database = db::Database::open(work);
      for (const char* name : kLinkedTables)
        if (database.hasTable(name)) database.dropTable(name);
      for (const char* name : kLinkedTables) database.linkTable(name, mainDatabase, name);
    }
    fs::rename(work, user);
  } catch (const fs::filesystem_error& e) {
    fs::remove(work, ec);
    // File errors become a database error, so that the caller's trap reports a database error
    // number for them too. Other errors pass through unchanged below, after the copy is removed.
    throw db::DbError(db::kCannotOpenFile, e.what());
  } catch (...) {
    fs::remove(work, ec);
    throw;
  }
}

void FirstRunSetUp(clsRegistry& registry, const StartFolders& folders, ErrorReporter& errors) {
  const fs::path user = userDatabasePath(registry);
  const fs::path main = folders.program / "Main.dll";
  RegisterDsn(registry, "dsn_main", main, errors);
  RegisterDsn(registry, "dsn_user", user, errors);
  // The marker changes before the links are tried. Main runs the set-up only on "Installed", so a
  // failure to link does not make the next start repeat it.
  write(registry, kProductKey, "Karvelo", "Complited");
  const std::string here = folders.startDirectory.string();
  // The folders start as the directory the program was started from, which the caller noted before
  // InitGlobals changes it.
  for (const char* name : {"FileDatabase", "Folder", "PrevFolder"}) write(registry, kInput, name, here);
  for (const char* name : {"FileDatabase", "PrevFolder", "Folder"}) write(registry, kOutput, name, here);
  write(registry, kProductKey, "ScriptName", "HN");
  try {
    LinkUserTables(user, resolveNoCase(main));
  } catch (const std::exception& e) {
    errors.ReportError("LinkUserTables", trapNumber(e));
  }
}

// ---- Every start -------------------------------------------------------------------------------------------

void ResetStartValues(Globals& g) {
  clsRegistry& r = g.objRegistry;
  write(r, kSettingsOutput, "RefCodeFile", "");
  write(r, kSettingsOutput, "RefFormatFile", "");
  // Main copies PreCode to Code before this runs, so the value kept as PrevCode is that one:
  // PreCode "A" gives Code "A" and then PrevCode "A". The folders have no such step and keep the
  // last run's value.
  write(r, kInput, "PrevCode", read(r, kInput, "Code"));
  write(r, kInput, "PrevFormat", read(r, kInput, "Format"));
  write(r, kInput, "PrevFolder", read(r, kInput, "Folder"));
  write(r, kInput, "PrevRefCodeFile", read(r, kInput, "RefCodeFile"));
  write(r, kOutput, "PrevCode", read(r, kOutput, "Code"));
  write(r, kOutput, "PrevFormat", read(r, kOutput, "Format"));
  write(r, kOutput, "PrevFolder", read(r, kOutput, "Folder"));
  write(r, kProductKey, "ScriptName", "HN");
  g.strScript = read(r, kProductKey, "ScriptName");
  write(r, kOutput, "OverWriteFile", "0");
  g.blnOutputUsed = false;
}

std::unique_ptr<Globals> InitGlobals(const ui::Host& host, const fs::path& programFolder) {
  auto g = std::make_unique<Globals>(host);
  // Relative paths resolve against the program folder from here on. A folder that cannot be
  // entered throws, and start-up does not go on.
  fs::current_path(programFolder);
  ResetStartValues(*g);
  // Reads what Main stored under AppPath, so that write has to come before this call.
  g->strAppPath = g->product("AppPath");
  return g;
}

bool IsWordRegistered(const clsRegistry& registry) {
  // The empty name addresses the key's default value, which seedInstallSettings sets to
  // "LibreOffice" or to empty text.
  return !registry.ReadValue(kHkeyClassesRoot, "Word.Application", "").empty();
}

void AddMoviesToswfButts(QWidget* form) {
  try {
    for (QWidget* w : form->findChildren<QWidget*>()) {
      const std::string name = w->objectName().toStdString();
      if (name.rfind("swf", 0) != 0) continue;
      // The picture name is the control's name without its prefix: "swfNext" asks for "Next".
      // Controls with the prefix that are no image buttons are passed over.
      if (auto* b = qobject_cast<ui::QuenButton*>(w)) ui::setButtonPictures(b, name.substr(3));
    }
  } catch (const std::runtime_error&) {
    // The trap lies outside the loop, so the first failure shows one message and leaves the
    // remaining buttons without pictures; those done before keep theirs.
    ui::formRunner().plainMessage(kAppTitle, "Please Restart Karvelo", ui::BoxIcon::None);
  }
}

// ---- Main --------------------------------------------------------------------------------------------------

ProgramActions programActions(const fs::path& programFile, PrevInstance* instance) {
  ProgramActions a;
  a.end = [] { QCoreApplication::exit(0); };
  // The path is copied but the instance is held by pointer, so it must outlive these actions; null
  // means there is nothing to release. This action only starts the new process and leaves ending
  // the current one to `end`.
  a.restart = [programFile, instance] {
    // The ending instance lets go of its socket and lock first, so the new one starts as the first.
    if (instance != nullptr) instance->release();
    QProcess::startDetached(QString::fromStdString(programFile.string()), {});
  };
  a.startHidden = [](const fs::path& program) {
    return QProcess::startDetached(QString::fromStdString(program.string()), {});
  };
  return a;
}

Wizard Main(const ui::Host& host, const StartFolders& folders, ProgramActions actions) {
  clsRegistry registry;
  // FirstRunSetUp replaces the marker, so this branch is taken once per installation. It works
  // from `folders`, as AppPath is written only afterwards.
  if (read(registry, kProductKey, "Karvelo") == "Installed") FirstRunSetUp(registry, folders, *host.errorReporter());
  write(registry, kProductKey, "AppPath", folders.program.string());
  // Each start drops the last run's code choice and goes back to the value stored under PreCode;
  // the reference file and the output side are treated alike.
  write(registry, kInput, "Code", read(registry, kInput, "PreCode"));
  write(registry, kInput, "RefCodeFile", read(registry, kInput, "PreRefCodeFile"));
  write(registry, kProductKey, "ScriptName", "HN");
  write(registry, kOutput, "Code", read(registry, kOutput, "PreCode"));
  write(registry, kOutput, "RefCodeFile", read(registry, kOutput, "PreRefCodeFile"));

  Wizard w;
  // The order matters: the frame refers to the globals and the splash to the frame. All three live
  // on the heap, so these references stay valid when the Wizard is handed to the caller, and its
  // members are destroyed in reverse order, the splash first.
  w.globals = InitGlobals(host, folders.program);
  w.frame = std::make_unique<PageFrame>(*w.globals, std::move(actions));
  // The pages must be in the table before the splash loads, because its loading brings in the
  // first page.
  registerWizardPages(*w.frame);
  w.splash = std::make_unique<frmSplash>(*w.frame);
  w.splash->Form_Load();
  // Loading the splash can already end the program, for instance when the picture library is
  // missing; the splash is then not shown.
  if (!w.frame->ended) ui::formRunner().showModeless(*w.splash);
  return w;
}

}  // namespace karvelo::wizard

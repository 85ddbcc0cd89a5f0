// Start-up on a fresh state folder: what the installation seeds, the first-run set-up (data sources, marker,
// folders, the user font database's links to Main.dll), the values every start resets, and the failures the
// set-up must report without losing a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "wizard_env.h"

namespace karvelo::wizard::test {
namespace {

// Drives the wizard's start-up against a throwaway install folder and checks what is left in the
// settings store, the font databases and the error recorder. The fixture seeds the settings before
// each test body, so a body begins with the marker at "Installed"; it then changes what it needs
// and calls Main through run(), or calls a single set-up function directly. Settings, state folder
// and working directory are shared by all steps of a test, so a second seeding or start sees what
// the first one left.
constexpr char kProduct[] = "Software\\Karvelo";
constexpr char kInput[] = "Software\\Karvelo\\Input";
constexpr char kOutput[] = "Software\\Karvelo\\Output";

// The base class builds the install folder, settings and host; this adds the folder the wizard is
// started from and the seeding. WizardTest::SetUp has to come first: it points XDG_STATE_HOME into
// the test's own folder, and the user database is placed below that.
class StartUp : public WizardTest {
 protected:
  fs::path start = install.root() / "start here";
  void SetUp() override {
    WizardTest::SetUp();
    fs::create_directories(start);
    clsRegistry r;
    seedInstallSettings(r, install.path());
  }
  // Main leaves the process in the install folder, which the next test's InstallFolder deletes and
  // makes again. Without this step that test would begin in a directory that no longer exists.
  ~StartUp() override { fs::current_path("/"); }

  Wizard run() { return Main(host, {install.path(), start}, actions()); }

  // The Font_Code of every row of FontCode, in order, as a database shows them.
  static std::vector<std::string> fontCodes(const fs::path& file) {
    db::Database d = db::Database::open(file, {.readOnly = true});
    // The fixed order lets two databases be compared as plain vectors, row by row.
    auto rs = d.openQuery("select Font_Code from FontCode order by Font_Code_Id");
    std::vector<std::string> out;
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs.Field(0).text());
    return out;
  }
};

TEST_F(StartUp, TheInstallationSeedsWhatTheFirstRunReads) {
  EXPECT_EQ(setting(kProduct, "Karvelo"), "Installed");
  for (const char* name : {"QuickStart", "LanguageOption", "HelpScriptName", "ShowFontSelect"})
    EXPECT_NE(setting(kProduct, name), "") << name;
  for (const char* key : {kInput, kOutput}) {
    EXPECT_NE(setting(key, "PreCode"), "") << key;
    EXPECT_NE(setting(key, "PreRefCodeFile"), "") << key;
  }
  EXPECT_NE(setting(kOutput, "PrevRefFormatFile"), "");
  for (const char* script : {"DV", "HN", "EN"})
    for (const char* flag : {"FontBold", "FontItalic", "FontUnderline", "FontStrikeThru"}) {
      // The flags are stored as words, and the spelling counts: "true" or "1" would fail here.
      const std::string v = setting(std::string("Software\\Karvelo\\Settings\\Language\\") + script, flag);
      EXPECT_TRUE(v == "True" || v == "False") << script << ' ' << flag << " is \"" << v << '"';
    }
  EXPECT_TRUE(fs::is_regular_file(userDatabasePath(clsRegistry())));
  EXPECT_EQ(userDatabasePath(clsRegistry()), registry.folder() / "state" / "karvelo" / "Karvelo Shared" / "User.dll");

  // A value the user has is kept at the next seeding.
  registry.set(kProduct, "QuickStart", "1");
  // The fixture has already seeded once, so this is the second pass over the same store; the "1"
  // set above must survive it.
  clsRegistry r;
  seedInstallSettings(r, install.path());
  EXPECT_EQ(setting(kProduct, "QuickStart"), "1");
}

TEST_F(StartUp, TheFirstRunSetsUpDataSourcesFoldersAndLinks) {
  Wizard w = run();
  // This spelling is the stored value itself, compared letter for letter here and in the tests
  // below; correcting it in one place would break the match.
  EXPECT_EQ(setting(kProduct, "Karvelo"), "Complited");
  const clsRegistry r;
  EXPECT_EQ(db::dataSourceFile(r, "dsn_main"), install.path() / "Main.dll");
  EXPECT_EQ(db::dataSourceFile(r, "dsn_user"), userDatabasePath(r));
  for (const char* key : {kInput, kOutput})
    for (const char* name : {"FileDatabase", "Folder"}) EXPECT_EQ(setting(key, name), start.string()) << key << name;
  EXPECT_EQ(setting(kInput, "PrevFolder"), start.string());
  // The output's PrevFolder is copied again from its Folder at every start: the same directory.
  EXPECT_EQ(setting(kOutput, "PrevFolder"), start.string());

  // FontCode read through User.dll's link gives Main.dll's rows; so do Product and Vender.
  const fs::path user = userDatabasePath(r);
  // Equal rows alone would also come from a private copy of the table inside User.dll, so the
  // connect strings are checked below as well.
  EXPECT_EQ(fontCodes(user), fontCodes(install.path() / "Main.dll"));
  db::Database d = db::Database::open(user, {.readOnly = true});
  for (const char* table : {"FontCode", "Product", "Vender"})
    EXPECT_EQ(d.linkConnect(table), ";DATABASE=" + (install.path() / "Main.dll").string()) << table;
  EXPECT_TRUE(d.hasTable("EnglishList"));  // the user's own tables stay
  // Turns each error reported during the start into a failure of its own, showing its tag and
  // number.
  for (const auto& [tag, number] : errors->reported) ADD_FAILURE() << tag << ' ' << number;
  EXPECT_EQ(setting(kProduct, "AppPath"), install.path().string());
  EXPECT_EQ(fs::current_path(), install.path());
}

TEST_F(StartUp, OnlyTheExactMarkerRunsTheSetUp) {
  // Near misses of "Installed": another case, a trailing blank, nothing at all, and the value a
  // finished set-up leaves. For each of them the marker and Folder must stay as set and dsn_main
  // must stay unregistered, which reads as an empty path.
  for (const char* marker : {"installed", "Installed ", "", "Complited"}) {
    registry.set(kProduct, "Karvelo", marker);
    registry.set(kInput, "Folder", "/kept");
    Wizard w = run();
    EXPECT_EQ(setting(kProduct, "Karvelo"), marker);
    EXPECT_EQ(setting(kInput, "Folder"), "/kept") << '"' << marker << '"';
    EXPECT_EQ(db::dataSourceFile(clsRegistry(), "dsn_main"), fs::path()) << '"' << marker << '"';
  }
}

TEST_F(StartUp, EveryStartResetsTheCodesAndCopiesThePreviousChoice) {
  // Keeps the first-run set-up out, so the values checked below come from what each start does.
  registry.set(kProduct, "Karvelo", "Complited");
  registry.set(kInput, "PreCode", "3");
  registry.set(kInput, "Code", "5");
  registry.set(kInput, "Format", "2");
  registry.set(kInput, "PrevFormat", "0");
  registry.set(kInput, "PreRefCodeFile", "WB");
  registry.set(kInput, "RefCodeFile", "NW");
  registry.set(kOutput, "PreCode", "");
  registry.set(kOutput, "Code", "4");
  registry.set(kOutput, "PreRefCodeFile", "01");
  registry.set(kOutput, "RefCodeFile", "03");
  registry.set(kOutput, "OverWriteFile", "1");
  registry.set(kProduct, "ScriptName", "EN");
  registry.set("Software\\Karvelo\\Settings\\Output", "RefCodeFile", "02");
  registry.set("Software\\Karvelo\\Settings\\Output", "RefFormatFile", "02");
  Wizard w = run();
  // Each entry is key, name and the value expected after the start. On the input side Code 5 gives
  // way to PreCode 3, and PrevCode ends as 3 too; Format 2 replaces the 0 in PrevFormat. On the
  // output side an empty PreCode still wins, so Code 4 becomes empty. PrevRefCodeFile differs
  // between the sides: WB for input, but empty for output although RefCodeFile there is 01.
  const std::pair<std::pair<const char*, const char*>, const char*> expected[] = {
      {{kInput, "Code"}, "3"},          {{kInput, "PrevCode"}, "3"},        {{kInput, "PrevFormat"}, "2"},
      {{kInput, "RefCodeFile"}, "WB"},  {{kInput, "PrevRefCodeFile"}, "WB"}, {{kOutput, "Code"}, ""},
      {{kOutput, "PrevCode"}, ""},      {{kOutput, "RefCodeFile"}, "01"},   {{kOutput, "PrevRefCodeFile"}, ""},
      {{kOutput, "OverWriteFile"}, "0"}, {{kProduct, "ScriptName"}, "HN"},
      {{"Software\\Karvelo\\Settings\\Output", "RefCodeFile"}, ""},
      {{"Software\\Karvelo\\Settings\\Output", "RefFormatFile"}, ""},
  };
  for (const auto& [where, value] : expected) EXPECT_EQ(setting(where.first, where.second), value) << where.second;
  EXPECT_EQ(w.globals->strScript, "HN");
  EXPECT_EQ(w.globals->strAppPath, install.path().string());
  EXPECT_FALSE(w.globals->blnOutputUsed);
}

TEST_F(StartUp, ALinkThatCannotBeMadeLosesNoTableAndIsReported) {
  // A main database without Vender: the third link fails after two tables would have gone.
  const fs::path main = install.root() / "Main.dll";
  // Main.dll in the install folder is a link to the staged file. Copying follows the link, so the
  // table is dropped from a copy and the staged database keeps it.
  fs::copy_file(install.path() / "Main.dll", main);
  db::Database::open(main).dropTable("Vender");
  const fs::path user = userDatabasePath(clsRegistry());
  const std::vector<std::string> before = db::Database::open(user, {.readOnly = true}).tableNames();
  EXPECT_THROW(LinkUserTables(user, main), db::DbError);
  db::Database d = db::Database::open(user, {.readOnly = true});
  EXPECT_EQ(d.tableNames(), before);
  // An empty connect string means the table is still the user's own. The list of names could not
  // show this, since a link would carry the same name.
  for (const char* table : {"FontCode", "Product", "Vender"}) EXPECT_EQ(d.linkConnect(table), "") << table;

  // Through the first run: the marker is "Complited" all the same, and the failure is reported.
  fs::remove(install.path() / "Main.dll");
  // The link had to be removed first: copy_file without options fails on an existing target, and
  // overwriting would write through the link into the staged folder.
  fs::copy_file(main, install.path() / "Main.dll");
  Wizard w = run();
  EXPECT_EQ(setting(kProduct, "Karvelo"), "Complited");
  const std::pair<std::string, int32_t> report{"LinkUserTables", db::kObjectNotFound};
  // Counts this one report, so other errors may stand beside it, but the link failure must appear
  // exactly once.
  EXPECT_EQ(std::count(errors->reported.begin(), errors->reported.end(), report), 1);
  EXPECT_EQ(db::Database::open(user, {.readOnly = true}).tableNames(), before);
}

TEST_F(StartUp, ADataSourceThatCannotBeMadeIsReported) {
  // A settings store that cannot be written: its folder would have to be made inside a file.
  const fs::path file = install.root() / "a file";
  InstallFolder::writeFile(file, "");
  // A path below a regular file cannot be created by any user, root included, which removing write
  // permission would not guarantee.
  clsRegistry unwritable(file / "registry.ini");
  RecordingErrors reported;
  EXPECT_FALSE(RegisterDsn(unwritable, "dsn_main", install.path() / "Main.dll", reported));
  ASSERT_EQ(reported.reported.size(), 1u);
  EXPECT_EQ(reported.reported.at(0).first, "RegisterDsn");
  clsRegistry r;
  EXPECT_TRUE(RegisterDsn(r, "dsn_main", install.path() / "Main.dll", reported));
  // Still the one report from the failed attempt: a registration that succeeds adds none.
  EXPECT_EQ(reported.reported.size(), 1u);
}

TEST_F(StartUp, WordCountsAsRegisteredWhereLibreOfficeIsFound) {
  const fs::path bin = install.root() / "bin";
  fs::create_directories(bin);
  InstallFolder::writeFile(bin / "soffice", "#!/bin/sh\n");
  fs::permissions(bin / "soffice", fs::perms::owner_all);
  // Found comes first on purpose: the second seeding meets a store that already says Word is
  // registered and must take that back, unlike QuickStart, whose existing value is kept.
  for (bool found : {true, false}) {
    setenv("KARVELO_SOFFICE", found ? (bin / "soffice").c_str() : (bin / "none").c_str(), 1);
    clsRegistry r;
    seedInstallSettings(r, install.path());
    EXPECT_EQ(IsWordRegistered(r), found);
  }
  // The environment belongs to the whole process, so the variable would otherwise reach later
  // tests.
  unsetenv("KARVELO_SOFFICE");
}

// EditFixer's check of an installation: each kind of damage is found and named, an intact one gives nothing.
TEST_F(StartUp, TheInstallationCheckNamesWhatIsDamaged) {
  const fs::path user = userDatabasePath(clsRegistry());
  EXPECT_EQ(CheckInstallation(install.path(), user), std::vector<std::string>{});

  // The engine's tables as a folder of the test's own, so that one of them can be damaged.
  const fs::path tables = install.path() / "ConvDll";
  // ConvDll is a link into the staged folder. Its target is read before the link is removed, then
  // copied in its place, so damage stays inside the test.
  const fs::path staged = fs::read_symlink(tables);
  fs::remove(tables);
  fs::copy(staged, tables, fs::copy_options::recursive);
  // make does the damage and undo must restore the folder completely, because the cases run one
  // after another on the same installation.
  struct Case {
    const char* damage;
    std::function<void()> make, undo;
    const char* named;  // what the one problem found names
  };
  // Takes whichever .prv file the directory yields first, as any of them will do. An empty path
  // means there was none, and the ASSERT below stops before anything is copied.
  const fs::path table = [&] {
    for (const auto& e : fs::directory_iterator(tables))
      if (e.path().extension() == ".prv") return e.path();
    return fs::path();
  }();
  ASSERT_FALSE(table.empty());
  // One backup place serves all cases, which works because each is undone before the next begins.
  // The copies overwrite what an earlier case left here.
  const fs::path kept = install.root() / "kept";
  const Case cases[] = {
      {"a table file changed",
       [&] {
         fs::copy_file(table, kept, fs::copy_options::overwrite_existing);
         // One extra byte at the end is enough to count as damage. The temporary stream closes
         // with the statement, so the byte is on disk before the check runs.
         std::ofstream(table, std::ios::binary | std::ios::app) << 'x';
       },
       [&] { fs::copy_file(kept, table, fs::copy_options::overwrite_existing); }, "tables"},
      {"the script page's captions gone",
       [&] {
         fs::copy_file(install.path() / "captions.dll", kept, fs::copy_options::overwrite_existing);
         db::Database::open(install.path() / "captions.dll").dropTable("frmSelOp");
       },
       [&] { fs::copy_file(kept, install.path() / "captions.dll", fs::copy_options::overwrite_existing); },
       "captions.dll"},
      {"no user font database", [&] { fs::rename(user, kept); }, [&] { fs::rename(kept, user); }, "User.dll"},
      {"the main font database not one", [&] {
         // Removes the link before writing; otherwise the text would go through it into the staged
         // Main.dll.
         fs::remove(install.path() / "Main.dll");
         InstallFolder::writeFile(install.path() / "Main.dll", "not a database");
       },
       [&] {
         fs::remove(install.path() / "Main.dll");
         fs::create_symlink(fs::path(KARVELO_APP_DIR) / "Main.dll", install.path() / "Main.dll");
       },
       "Main.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    c.make();
    const std::vector<std::string> problems = CheckInstallation(install.path(), user);
    // Exactly one problem is allowed, so a single damage must not be reported twice or set off
    // other findings. It is an ASSERT because the next line reads problems[0].
    ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
    EXPECT_NE(problems[0].find(c.named), std::string::npos) << problems[0];
    c.undo();
    // Proves the undo worked, so that the next case's single problem can be put down to its own
    // damage.
    EXPECT_EQ(CheckInstallation(install.path(), user), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace karvelo::wizard::test

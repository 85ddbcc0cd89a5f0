// What the catalog tests share: an install folder of their own (the staged application's captions, messages,
// pictures and font settings, with a small font database and format lists written by the test), a registry
// that names it, and a User.dll in a "Karvelo Shared" folder whose FontCode, Product and Vender link to it.
//
// The font database holds a font mapped to two codes (SHREE-DEV-0708: SL40 and Shree51), a code with two
// fonts (DVB-TT Surekh), codes with one font and with none, the whole FileType values that keep codes out of
// the English output list, and names holding a quote and a percent sign.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "db.h"
#include "listcontrol.h"
#include "registry.h"
#include "runner.h"
#include "scriptbutton.h"

namespace karvelo::catalogs::test {

namespace fs = std::filesystem;

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "catalogs_test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *a;
}

// A list box that records what is done to it.
class FakeList : public ui::ListControl {
 public:
  std::vector<std::string> items;
  std::vector<int> data;
  std::vector<int> removed;  // indexes in the order they were removed
  int clears = 0;
  int ListCount() const override { return int(items.size()); }
  void RemoveItem(int i) override {
    removed.push_back(i);
    items.erase(items.begin() + i);
    data.erase(data.begin() + i);
  }
  void AddItem(const std::string& text) override {
    items.push_back(text);
    data.push_back(0);
  }
  void setItemData(int i, int32_t d) override { data.at(i) = d; }
  void Clear() override {
    ++clears;
    items.clear();
    data.clear();
  }
};

inline const char* kFixtureRows = R"sql(
INSERT INTO FontCode VALUES (1000105, 'ISCII', 'IPNW01', '01', 'DV-TTGanesh');
INSERT INTO FontCode VALUES (1140104, 'DVB-TT Surekh', 'IPNW01', '01', 'DVB-TTSurekh');
INSERT INTO FontCode VALUES (1430103, 'Jagran', 'IPWB01', '01', 'Jagran');
INSERT INTO FontCode VALUES (1170103, 'Shree-Lipi SL40', 'IPNW01', '01', NULL);
INSERT INTO FontCode VALUES (1680103, 'Shree51', 'IPNW0103', '01', '');
INSERT INTO FontCode VALUES (1100004, 'Ascii (English) Files', '03', '', 'Times New Roman');
INSERT INTO FontCode VALUES (1100002, 'Roman (lower case)', '03', '', NULL);
INSERT INTO FontCode VALUES (1030108, 'ISCII-83', 'IP02', '01', NULL);
INSERT INTO FontCode VALUES (1100000, 'None of above', 'NA', '', NULL);
INSERT INTO FontCode VALUES (1590103, 'O''Neil 100%', 'IPNW01', '01', NULL);
INSERT INTO FontCode VALUES (1650103, 'Shashwati', 'IPNW', 'WB', NULL);
INSERT INTO FontList VALUES ('DVB-TTSurekh', 'Surekh', 'ISM', 'DVB-TT Surekh');
INSERT INTO FontList VALUES ('DVB-TTMarvikEN', 'Marvik', 'ISM', 'DVB-TT Surekh');
INSERT INTO FontList VALUES ('DV-TTGanesh', 'Ganesh', 'ISM', 'ISCII');
INSERT INTO FontList VALUES ('Jagran', 'Jagran', 'Jagran', 'Jagran');
INSERT INTO FontList VALUES ('SHREE-DEV-0708', 'Shree Dev', 'Shree-Lipi', 'Shree-Lipi SL40');
INSERT INTO FontList VALUES ('SHREE-DEV-0708', 'Shree Dev', 'Shree-Lipi', 'Shree51');
INSERT INTO FontList VALUES ('Rate 100% Dev', 'Percent', 'Shree-Lipi', 'Shree51');
INSERT INTO FontList VALUES ('Say "Dev"', 'Quoted', 'Quoted', 'Jagran');
INSERT INTO Product VALUES ('ISM', 'C-DAC');
INSERT INTO Product VALUES ('Jagran', 'Dainik Jagran');
INSERT INTO Product VALUES ('Shree-Lipi', 'Modular InfoTech');
INSERT INTO Product VALUES ('Quoted', 'Modular InfoTech');
INSERT INTO Vender VALUES ('C-DAC', 'Pune');
INSERT INTO Vender VALUES ('Dainik Jagran', 'Kanpur');
INSERT INTO Vender VALUES ('Modular InfoTech', 'Pune');
)sql";

class CatalogFixture : public ::testing::Test {
 protected:
  fs::path root, appDir, common, mainDb, userDb;

  void SetUp() override {
    app();
    char tmpl[] = "/tmp/karvelo-catalogs-XXXXXX";
    root = mkdtemp(tmpl);
    appDir = root / "app";
    common = root / "common";
    fs::create_directories(appDir);
    fs::create_directories(common / "Karvelo Shared");
    // The staged application, but for the font database and the format lists that the tests write.
    for (const auto& entry : fs::directory_iterator(KARVELO_APP_DIR)) {
      const std::string name = entry.path().filename().string();
      if (name == "Main.dll" || name == "User.dll" || name.rfind("format", 0) == 0) continue;
      fs::create_symlink(entry.path(), appDir / name);
    }
    mainDb = appDir / "Main.dll";
    userDb = common / "Karvelo Shared" / "User.dll";
    {
      db::Database main = db::Database::open(mainDb, {.create = true});
      runScript(main, slurp(fs::path(KARVELO_SOURCE_DIR) / "data/fontdb/main.sql"));
      runScript(main, kFixtureRows);
    }
    {
      db::Database user = db::Database::open(userDb, {.create = true});
      runScript(user, slurp(fs::path(KARVELO_SOURCE_DIR) / "data/fontdb/user.sql"));
      for (const char* table : {"FontCode", "Product", "Vender"}) user.linkTable(table, mainDb, table);
    }
    setenv("KARVELO_REGISTRY", (root / "registry.ini").c_str(), 1);
    set("Software\\Karvelo", "AppPath", appDir.string());
    set("Software\\Karvelo", "ScriptName", "EN");
    set("Software\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir", common.string());
    clsRegistry reg;
    ui::seedScriptFonts(reg, fs::path(KARVELO_APP_DIR) / "language.tsv");
  }
  void TearDown() override {
    unsetenv("KARVELO_REGISTRY");
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  static std::string slurp(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void runScript(db::Database& db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db.handle(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string text = error ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error("fixture SQL: " + text);
    }
  }
  void set(const std::string& key, const std::string& name, const std::string& value) {
    clsRegistry().WriteValue(kHkeyLocalMachine, key, name, value);
  }
  std::string get(const std::string& key, const std::string& name) {
    return clsRegistry().ReadValue(kHkeyLocalMachine, key, name);
  }
  std::string mainDefault(const std::string& code) {
    db::Database main = db::Database::open(mainDb, {.readOnly = true});
    return main.openQuery("SELECT DefaultFont FROM FontCode WHERE Font_Code = ?", {db::Value(code)}).Field(0).text();
  }
  // Makes every later change of Main.dll's FontCode fail, as a database that cannot be written does.
  void lockMainFontCode() {
    db::Database main = db::Database::open(mainDb);
    runScript(main, "CREATE TRIGGER refuse BEFORE UPDATE ON FontCode BEGIN SELECT RAISE(ABORT, 'read-only'); END;");
  }
};

}  // namespace karvelo::catalogs::test

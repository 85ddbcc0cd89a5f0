// What the folder program's window tests share: an offscreen host with a scripted runner, a registry and a
// state folder of the test's own (AppPath the staged application folder, dsn_main its Main.dll), and the window.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "batch.h"
#include "db.h"
#include "documenttranscoder.h"
#include "mainwindow.h"
#include "registry.h"
#include "runner.h"
#include "ui_env.h"
#include "userstate.h"

namespace batch_test {

namespace fs = std::filesystem;
inline const fs::path kApp = KARVELO_APP_DIR;

// Binary mode keeps CR LF pairs and bytes above 0x7F as they are on disk. A file that cannot be
// opened reads as an empty string, so a test that must tell a missing file from an empty one has
// to check that it exists first.
inline std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Replaces whatever the file held. The parent folder must already exist: a failed open is not
// reported, and the bytes would simply not be written.
inline void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique suffix over the X's, so the template has to be a writable array
    // and not a string literal.
    char tmpl[] = "/tmp/karvelo-batch-XXXXXX";
    dir = mkdtemp(tmpl);
    registry = std::make_unique<karvelo::clsRegistry>();
    karvelo::db::registerDataSource(*registry, "dsn_main", kApp / "Main.dll");
    registry->WriteValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo", "WordInstalled", "FALSE");
    // At this point the folder and the registry exist, but host, state and window do not, so an
    // override can put files under dir / "state" before UserState is made on it.
    beforeStart();
    int argc = 1;
    static char name[] = "batch_test";
    static char* argv[] = {name, nullptr};
    host = std::make_unique<karvelo::ui::Host>(
        argc, argv,
        karvelo::ui::HostOptions{.errors = std::make_shared<karvelo::LogErrorReporter>("BatchConverter"),
                                 .runner = &runner,
                                 .offscreen = true,
                                 .installFolder = scope.folder()});
    globals = std::make_unique<karvelo::batch::Globals>(*host);
    state = std::make_unique<karvelo::batch::UserState>(dir / "state");
    module = std::make_shared<karvelo::TranscoderModule>();
    window = std::make_unique<karvelo::batch::frmBatchConverter>(karvelo::batch::WindowServices{
        .globals = *globals, .installFolder = kApp, .registry = *registry, .state = *state, .module = module});
  }

  // Tears down in the reverse order of SetUp, because the window was given references to the
  // globals, the registry and the state, and the globals were made on the host.
  void TearDown() override {
    window.reset();
    module.reset();
    state.reset();
    globals.reset();
    host.reset();
    // Leaves the test's folder in case a dialog made it the current one; the error_code overload
    // then keeps a failed removal from throwing out of TearDown.
    fs::current_path("/");
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Runs before the window starts (a test that prepares the state folder).
  virtual void beforeStart() {}

  // A file of the test's folder with some text.
  std::string file(const std::string& name, const std::string& text = "text") {
    // The name may hold subfolders: "data/empty.mdb" makes dir / "data" first.
    fs::create_directories((dir / name).parent_path());
    writeFile(dir / name, text);
    return (dir / name).string();
  }

  // Reads the window's list from its database file and not from the widget; rowid gives the order
  // of insertion.
  std::vector<std::string> filelog() {
    std::vector<std::string> rows;
    auto d = karvelo::db::Database::open(window->fileList());
    for (auto rs = d.openQuery("SELECT FileName FROM filelog ORDER BY rowid"); !rs.Eof(); rs.MoveNext())
      rows.push_back(rs.Field(0).text());
    return rows;
  }

  std::vector<std::string> texts() {
    std::vector<std::string> t;
    for (const auto& m : runner.messages) t.push_back(m.text.toStdString());
    return t;
  }

  // The keys in row order, as the widget holds them, to set against filelog().
  std::vector<std::string> listed() {
    std::vector<std::string> keys;
    for (int r = 0; r < window->lvwIcons->count(); ++r) keys.push_back(window->lvwIcons->key(r));
    return keys;
  }

  karvelo::ui::test::RegistryScope scope;
  fs::path dir;
  std::unique_ptr<karvelo::clsRegistry> registry;
  // Declared before the host, which holds a pointer to it, so that it is destroyed after the host
  // even when TearDown did not run.
  karvelo::ui::ScriptedRunner runner;
  std::unique_ptr<karvelo::ui::Host> host;
  std::unique_ptr<karvelo::batch::Globals> globals;
  std::unique_ptr<karvelo::batch::UserState> state;
  std::shared_ptr<karvelo::TranscoderModule> module;
  std::unique_ptr<karvelo::batch::frmBatchConverter> window;
};

}  // namespace batch_test

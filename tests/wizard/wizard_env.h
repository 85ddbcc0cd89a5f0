// What the wizard's page tests share: an install folder of their own (the staged application folder's files,
// with a caption table, button pictures, backgrounds, info text and help pages of the test's own where the
// wizard needs them), a fresh settings store and state folder, an offscreen host with a scripted runner, and a
// page frame whose program actions are recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "db.h"
#include "runner.h"
#include "ui_env.h"
#include "wizard.h"

namespace karvelo::wizard::test {
namespace fs = std::filesystem;

// Records every error a host's program reports.
struct RecordingErrors : ErrorReporter {
  std::vector<std::pair<std::string, int32_t>> reported;
  void ReportError(const std::string& tag, int32_t number) override { reported.emplace_back(tag, number); }
};

// One caption row: control, Marathi, Hindi, English.
struct CaptionRow {
  std::string id, dv, hn, en;
};

// The script page's captions as the test knows them (the Hindi column is what the wizard shows).
inline const std::vector<CaptionRow>& scriptPageCaptions() {
  static const std::vector<CaptionRow> rows = {
      {"lblFile", "Karvelo", "Karvelo", "Karvelo"},
      {"lblMainInfo", "Welcome", "Swagat", "Welcome"},
      {"cmdNext", "Pudhe", "Aage", "Next"},
      {"cmdExit", "Baher", "Bahar", "Exit"},
      {"swfNext", "Pudhil", "Aage jaiye", "Next page"},
      {"swfHelp", "Madat", "Sahayata", "Help"},
      {"swfExit", "Baher pada", "Bahar jaiye", "Exit"},
  };
  return rows;
}

// An install folder: every entry of the staged application folder, linked, except what the test replaces. It
// stands at the same place for every test of the program (the toolkit keeps its engine, found there, for the
// life of the process) and is made afresh for each; root() is a scratch folder of the test's own.
class InstallFolder {
 public:
  InstallFolder() {
    static const fs::path base = [] {
      char tmpl[] = "/tmp/karvelo-wizard-XXXXXX";
      return fs::path(mkdtemp(tmpl));
    }();
    static int made = 0;
    app_ = base / "app";
    root_ = base / ("scratch-" + std::to_string(++made));
    fs::remove_all(app_);
    fs::create_directories(app_);
    fs::create_directories(root_);
    const fs::path staged = KARVELO_APP_DIR;
    for (const auto& e : fs::directory_iterator(staged)) {
      const std::string name = e.path().filename().string();
      if (name == "captions.dll" || name == "Butt" || name == "images" || name == "help" || name == "Help") continue;
      fs::create_symlink(e.path(), app_ / name);
    }
    fs::copy_file(staged / "captions.dll", app_ / "captions.dll");
    fs::permissions(app_ / "captions.dll", fs::perms::owner_write, fs::perm_options::add);
    // Every picture the build draws, and the wizard's own from one of them.
    fs::create_directories(app_ / "Butt");
    for (const auto& e : fs::directory_iterator(staged / "Butt")) fs::copy_file(e.path(), app_ / "Butt" / e.path().filename());
    for (const char* name : {"Next", "Back", "Setting", "Exit", "SearchI", "SearchO"})
      for (const char* state : {"1", "2", "3"})
        if (!fs::exists(app_ / "Butt" / (std::string(name) + state + ".gif")))
          fs::copy_file(staged / "Butt" / (std::string("Help") + state + ".gif"),
                        app_ / "Butt" / (std::string(name) + state + ".gif"));
    fs::create_directories(app_ / "images");
    for (const auto& e : fs::directory_iterator(staged / "images"))
      fs::copy_file(e.path(), app_ / "images" / e.path().filename());
    fs::copy_file(staged / "images" / "submnbl.gif", app_ / "images" / "backbl.gif", fs::copy_options::skip_existing);
    fs::copy_file(staged / "Butt" / "ABTQUEN.gif", app_ / "images" / "splash.gif", fs::copy_options::skip_existing);
    fs::create_directories(app_ / "help");
    writeFile(app_ / "help" / "lumboHN.txt", "Karvelo: ek ke baad ek");
    fs::create_directories(app_ / "Help" / "ENhelp");
    writeFile(app_ / "Help" / "ENhelp" / "index.html", "<p>Karvelo</p>");
    writeFile(app_ / "Help" / "ENhelp" / "script.html", "<p>The script page</p>");
    writeFile(app_ / "Help" / "ENhelp" / "map.txt", "2010=script.html\n");
    captions("frmSelOp", scriptPageCaptions());
  }
  ~InstallFolder() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  const fs::path& path() const { return app_; }
  const fs::path& root() const { return root_; }

  // Replaces (or makes) a form's caption table.
  void captions(const std::string& form, const std::vector<CaptionRow>& rows) {
    db::Database d = db::Database::open(app_ / "captions.dll");
    if (d.hasTable(form)) d.dropTable(form);
    d.createTable(form, {{"CAPID", "TEXT(50)"}, {"CAPDV", "TEXT(255)"}, {"CAPHN", "TEXT(255)"}, {"CAPEN", "TEXT(255)"}});
    auto in = d.inserter(form, {"CAPID", "CAPDV", "CAPHN", "CAPEN"});
    for (const CaptionRow& r : rows) in.append({r.id, r.dv, r.hn, r.en});
  }

  static void writeFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }

 private:
  fs::path root_, app_;
};

// What the wizard did to the program around it.
struct Recorded {
  int ends = 0, restarts = 0;
  std::vector<fs::path> started;
};

// The wizard's globals and page frame over the test's install folder, settings and runner.
class WizardTest : public ::testing::Test {
 protected:
  InstallFolder install;
  ui::test::RegistryScope registry{install.path(), "EN"};
  ui::ScriptedRunner runner;
  std::shared_ptr<RecordingErrors> errors = std::make_shared<RecordingErrors>();
  int argc = 1;
  char name[12] = "wizard_test";
  char* argv[2] = {name, nullptr};
  ui::Host host{argc, argv, {.errors = errors, .runner = &runner, .offscreen = true, .installFolder = install.path()}};
  Recorded recorded;

  void SetUp() override {
    setenv("XDG_STATE_HOME", (registry.folder() / "state").c_str(), 1);
    registry.set("Software\\Karvelo", "HelpScriptName", "EN");
  }

  ProgramActions actions() {
    return {.end = [this] { ++recorded.ends; },
            .restart = [this] { ++recorded.restarts; },
            .startHidden = [this](const fs::path& p) {
              recorded.started.push_back(p);
              return true;
            }};
  }

  std::unique_ptr<Globals> globals() {
    auto g = std::make_unique<Globals>(host);
    g->strScript = "HN";
    return g;
  }

  // Answers the next message boxes of the wizard with the given buttons ("Ok" or "Cancel"), and records the
  // identifier of each message in messageIds.
  void answer(std::vector<std::string> answers) {
    for (const std::string& a : answers)
      runner.on("frmMsgBoxDv", [this, a](QDialog& d) {
        auto& box = static_cast<ui::frmMsgBoxDv&>(d);
        messageIds.push_back(box.ScriptButton1->DEVMsgId);
        if (a == "Ok") box.swfOk->Click();
        else box.swfCancel->Click();
      });
  }
  std::vector<std::string> messageIds;

  std::string setting(const std::string& key, const std::string& name) const {
    return clsRegistry().ReadValue(kHkeyLocalMachine, key, name);
  }

  // Memory that ran out: the one box that says so, EditFixer started from the install folder, and no end.
  void expectEditFixerStarted() {
    ASSERT_EQ(runner.messages.size(), 1u);
    EXPECT_EQ(runner.messages[0].title, kAppTitle);
    EXPECT_EQ(runner.messages[0].text,
              "Karvelo is installing some additional components. Karvelo will restart automatically after this "
              "installation");
    EXPECT_EQ(recorded.started, std::vector<fs::path>{install.path() / "EditFixer"});
    EXPECT_EQ(recorded.ends, 0);
  }
};

}  // namespace karvelo::wizard::test

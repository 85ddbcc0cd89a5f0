// The settings dialog run through the form runner with doubles for the catalogs: what Apply writes for the
// pages that were shown, msg044 and the flag the wizard restarts on, the help topics, Cancel and OK.
#include <gtest/gtest.h>

#include <fstream>

#include "env.h"
#include "failure.h"
#include "help.h"
#include "msgboxdv.h"
#include "runner.h"
#include "settings.h"

namespace karvelo::pathhand {
namespace {

// Code lists: each list type gives three codes whose item data is 1.
class FakeCodes : public CodeCatalog {
 public:
  // The list type is part of each item's text, so a test can tell which list filled a box, as in
  // "01-code2".
  void AddComboList(QComboBox* box, const std::string& type) override {
    box->clear();
    for (int i = 0; i < 3; ++i) box->addItem(QString::fromStdString(type + "-code" + std::to_string(i)), 1);
  }
  void AddComboListEng(QComboBox* box, const std::string&) override {
    box->clear();
    box->addItem("Ascii (English) Files", 1);
  }
  void AddComboListEngOp(QComboBox* box) override { AddComboList(box, "EngOp"); }
  // Returns its argument inside the result, so the font shown reveals which code it was asked for.
  std::string ReadDefaultFont(const std::string& name) override { return "Font of " + name; }
};

class FakeFormats : public FormatCatalog {
 public:
  void AddComboList(QComboBox* box, const std::string& type) override {
    box->clear();
    box->addItem(QString::fromStdString(type + " text"), 1);
    box->addItem(QString::fromStdString(type + " rtf"), 2);
  }
  // The index is the item data given above, not the list position: 2 belongs to the rtf entry at
  // position 1.
  std::string GetConnectString(const std::string&, int index) override { return index == 2 ? "RTF;" : "TXT;"; }
};

// Prepares the catalogs and registry but builds no form, so a test can still change stored values
// before loading one. Help requests are kept as file, command and topic instead of opening a
// window.
class Settings : public ::testing::Test {
 protected:
  test::Scope scope;
  test::Messages messages;
  ui::ScriptedRunner runner;
  ui::RunnerScope runnerScope{runner};
  std::vector<std::tuple<std::string, int32_t, int32_t>> help;
  const char* kKarvelo = "Software\\Karvelo";
  const char* kInput = "Software\\Karvelo\\Input";
  const char* kOutput = "Software\\Karvelo\\Output";

  void SetUp() override {
    // The flag is process-wide state, and an Apply in an earlier test would otherwise leave it at
    // 1.
    moduleState().SettingsApplied = 0;
    settingsNeighbours().codes = [] { return std::make_unique<FakeCodes>(); };
    settingsNeighbours().formats = [] { return std::make_unique<FakeFormats>(); };
    settingsNeighbours().screenFonts = [] { return std::vector<std::string>{}; };
    settingsNeighbours().htmlHelp = [this](const std::string& f, int32_t c, int32_t t) { help.emplace_back(f, c, t); };
    scope.set(kKarvelo, "LanguageOption", "Marathi");
    scope.set(kKarvelo, "Script", "2");
    scope.set(kKarvelo, "HelpFileLang", "0");
    scope.set(kKarvelo, "QuickStart", "1");
    scope.set(kKarvelo, "ShowFontSelect", "0");
    scope.set(kInput, "RefCodeFile", "NW");
    scope.set(kInput, "RefFormatFile", "IP");
    scope.set(kInput, "Format", "1");
    // The stored code positions are not 0, so a page that wrote an unfilled box on Apply would
    // change them visibly.
    scope.set(kInput, "PreCode", "2");
    // Both folders exist, because loading asks msg032 when a stored one does not.
    scope.set(kInput, "Folder", scope.work.string());
    scope.set(kOutput, "Folder", scope.work.string());
    scope.set(kOutput, "PreCode", "1");
    scope.set(kOutput, "PrevCode", "1");
    scope.set(kOutput, "SettingsFontName", "Stored Font");
    scope.set(kOutput, "Format", "1");
  }
  // Drops the factories that capture this fixture before it is destroyed.
  void TearDown() override { settingsNeighbours() = SettingsNeighbours{}; }
};

TEST_F(Settings, ApplyWritesOnlyThePagesThatWereShown) {
  frmSettings f;
  f.load();
  EXPECT_EQ(f.cmbScript->currentIndex(), 2);
  EXPECT_EQ(f.cmbScript->count(), 3);
  EXPECT_EQ(f.chkQuickStart->checkState(), Qt::Checked);
  EXPECT_TRUE(f.optNonWeb->isChecked());
  EXPECT_EQ(f.txtFolderIp->text().toStdString(), scope.work.string());
  f.applyClick();
  EXPECT_EQ(messages.asked, std::vector<std::string>{"msg044"});
  EXPECT_EQ(moduleState().SettingsApplied, 1);
  // Pages never opened keep their stored positions and font.
  EXPECT_EQ(scope.get(kInput, "PreCode"), "2");
  EXPECT_EQ(scope.get(kOutput, "PreCode"), "1");
  EXPECT_EQ(scope.get(kOutput, "PrevCode"), "1");
  EXPECT_EQ(scope.get(kOutput, "SettingsFontName"), "Stored Font");
  EXPECT_EQ(scope.get(kOutput, "Format"), "1");
  // The general page is always on show and written.
  EXPECT_EQ(scope.get(kKarvelo, "ScriptName"), "DV");
  // Positions are also written as names: script position 2 gives "DV" and help language position 0
  // gives "EN".
  EXPECT_EQ(scope.get(kKarvelo, "HelpScriptName"), "EN");
  EXPECT_EQ(scope.get(kKarvelo, "QuickStart"), "1");
  EXPECT_EQ(scope.get(kInput, "Format"), "1");
  EXPECT_EQ(scope.get(kInput, "PreRefCodeFile"), "NW");

  // Opened pages write what they show.
  f.selectOption(f.optInput);
  // Opening the page restores the stored position, which is why the later Apply writes the same 2
  // again.
  EXPECT_EQ(f.cmbCodeIp->currentIndex(), 2);
  f.selectOption(f.optOutput);
  EXPECT_EQ(f.cmbCodeOp->currentIndex(), 1);
  f.setListIndex(f.cmbCodeOp, 2);
  f.setListIndex(f.cmbFormatOp, 1);  // RTF: the font row shows the code's default font
  EXPECT_FALSE(f.txtFontName->isHidden());
  f.applyClick();
  EXPECT_EQ(scope.get(kInput, "PreCode"), "2");
  EXPECT_EQ(scope.get(kOutput, "PreCode"), "2");
  EXPECT_EQ(scope.get(kOutput, "PrevCode"), "2");
  // The page is open now, so the stored font is replaced. The name comes from the code double:
  // list type 01, position 2.
  EXPECT_EQ(scope.get(kOutput, "SettingsFontName"), "Font of 01-code2");
  EXPECT_EQ(scope.get(kOutput, "Format"), "1");
}

TEST_F(Settings, AMissingScriptListIsReportedAndTheListStaysEmpty) {
  struct Recording : karvelo::ErrorReporter {
    std::vector<std::pair<std::string, int32_t>> errors;
    void ReportError(const std::string& tag, int32_t number) override { errors.emplace_back(tag, number); }
  };
  auto recording = std::make_shared<Recording>();
  const std::vector<std::pair<std::string, int32_t>>& reported = recording->errors;
  settingsNeighbours().errors = recording;
  // Puts the default reporter back however the test ends. The form is declared later and so goes
  // first, while the recorder is still installed.
  struct Restore {
    ~Restore() { settingsNeighbours().errors = pathHandErrorReporter(); }
  } restore;
  frmSettings f;
  f.load();
  // Moved only after load, which has filled the list from the real folder. The work folder has no
  // script.txt, so the next call must empty the list and report once.
  moduleState().appPath = scope.work;
  f.AddScriptListItem(f.cmbScript);
  EXPECT_EQ(f.cmbScript->count(), 0);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].first, "fmsel_fncolst");
  // A list that ends at an empty line.
  std::ofstream(scope.work / "script.txt", std::ios::binary) << "English\r\nHindi\r\n\r\nLater\r\n";
  f.AddScriptListItem(f.cmbScript);
  // Two entries mean that reading stopped at the empty line, so "Later" is not in the list.
  EXPECT_EQ(f.cmbScript->count(), 2);
}

// A host that installs no reporter of its own: the error goes to the failure hook as a console report.
TEST_F(Settings, WithoutAHostReporterErrorsGoToTheFailureHook) {
  ASSERT_TRUE(settingsNeighbours().errors);
  frmSettings f;
  f.load();
  moduleState().appPath = scope.work / "no-such-folder";
  // Clears what earlier code may have left, so the failure read below comes from this call.
  KarveloClearLastFailure();
  f.AddScriptListItem(f.cmbScript);
  EXPECT_EQ(f.cmbScript->count(), 0);
  const std::optional<karvelo::Failure> failure = karvelo::lastFailure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, KARVELO_FAILURE_CONSOLE);
  EXPECT_EQ(failure->text, "PathHand: error 53 in fmsel_fncolst");
}

TEST_F(Settings, ImmediateWritesAndTheTransliterationDirection) {
  frmSettings f;
  f.load();
  // Loading the form already writes this value, before any option is selected.
  EXPECT_EQ(scope.get(kKarvelo, "ConvMode"), " ");
  f.selectOption(f.OptEngToMarathi);
  // Read back without an Apply, since choosing a direction stores it at once.
  EXPECT_EQ(scope.get(kInput, "RefCodeFile"), "EtoM");
  EXPECT_EQ(scope.get(kInput, "EtoM_MtoE"), "EtoM");
  EXPECT_EQ(f.cmbCodeIp->currentText().toStdString(), "Ascii (English) Files");
  f.CmbTranslang->setCurrentText("Hindi");
  f.selectOption(f.OptChangeDict);
  EXPECT_EQ(scope.get(kKarvelo, "LanguageOption"), "Hindi");
  f.cancelClick();
  // The flag stands for an applied dialog, so values stored immediately do not raise it when the
  // dialog is cancelled.
  EXPECT_EQ(moduleState().SettingsApplied, 0);
}

TEST_F(Settings, HelpOpensThePageTopicOfTheHelpScript) {
  struct Case {
    std::string script;
    int page;
    int32_t command, topic;
  };
  // The topic is a base for the script plus the page: EN page 3 gives 2011 + 3 = 2014 and DV page
  // 3 gives 2111 + 3 = 2114. HN asks for command 0 and topic 0.
  const Case cases[] = {{"EN", 0, 15, 2011}, {"EN", 1, 15, 2012}, {"EN", 2, 15, 2013}, {"EN", 3, 15, 2014},
                        {"DV", 0, 15, 2111}, {"DV", 3, 15, 2114}, {"HN", 1, 0, 0}};
  frmSettings f;
  f.load();
  QRadioButton* pages[] = {f.optMain, f.optInput, f.optOutput, f.OptChangeDict};
  for (const Case& c : cases) {
    help.clear();
    // One form serves all cases, so the help script has to be read at each click and not
    // remembered from load.
    scope.set(kKarvelo, "HelpScriptName", c.script);
    f.selectOption(pages[c.page]);
    f.helpClick();
    ASSERT_EQ(help.size(), 1u) << c.script << c.page;
    EXPECT_EQ(std::get<0>(help[0]), (std::filesystem::path(KARVELO_APP_DIR) / "Help" / (c.script + "help")).string());
    EXPECT_EQ(std::get<1>(help[0]), c.command);
    EXPECT_EQ(std::get<2>(help[0]), c.topic);
  }
}

TEST(HelpPages, EveryTopicOfEveryScriptHasItsPage) {
  for (const char* script : {"EN", "HN", "DV"}) {
    const std::string file = std::string(KARVELO_APP_DIR) + "/Help/" + script + "help";
    EXPECT_TRUE(std::filesystem::exists(ui::HelpWindow::pageFor(file, 0, 0))) << script;
    // HN is opened without a topic, so only its start page has to exist.
    if (std::string(script) == "HN") continue;
    for (int i = 1; i <= 4; ++i) {
      // Gives 2011 to 2014 for EN and 2111 to 2114 for DV, the same topics the help button asks
      // for in the test above.
      const int topic = (std::string(script) == "EN" ? 2010 : 2110) + i;
      const std::string page = ui::HelpWindow::pageFor(file, 15, topic);
      EXPECT_TRUE(std::filesystem::exists(page)) << script << topic;
    }
  }
}

TEST_F(Settings, ScriptListPastTheThirdEntryWritesNoScriptName) {
  frmSettings f;
  f.load();
  f.cmbScript->addItem("Another");
  f.cmbScript->setCurrentIndex(3);
  // Set after load, so an unchanged "EN" shows that Apply left the name alone although it stored
  // position 3.
  scope.set(kKarvelo, "ScriptName", "EN");
  f.applyClick();
  EXPECT_EQ(scope.get(kKarvelo, "Script"), "3");
  EXPECT_EQ(scope.get(kKarvelo, "ScriptName"), "EN");
}

TEST_F(Settings, ShowSettingsReportsWhetherTheSettingsWereApplied) {
  PathHandler h;
  // The runner calls this when ShowSettings runs the form, so the handler has to end the dialog
  // itself.
  runner.on("frmSettings", [](QDialog& d) { static_cast<frmSettings&>(d).cancelClick(); });
  EXPECT_EQ(h.ShowSettings(), 0);
  runner.on("frmSettings", [](QDialog& d) { static_cast<frmSettings&>(d).okClick(); });
  EXPECT_EQ(h.ShowSettings(), 1);
  // The one message comes from OK; cancelling asks nothing.
  EXPECT_EQ(messages.asked, std::vector<std::string>{"msg044"});
}

TEST_F(Settings, AFailingHandlerIsReportedAndTheFormStaysOpen) {
  // This value is read only when the output page opens, so load still succeeds and the failure
  // happens inside a click.
  scope.set(kOutput, "PrevCode", "not a number");
  frmSettings f;
  f.load();
  KarveloClearLastFailure();
  // A real click goes through the connected handler, where the exception has to be caught and
  // reported, not through a direct call.
  EXPECT_NO_THROW(f.optOutput->click());
  char title[64] = {}, text[256] = {};
  ASSERT_TRUE(KarveloLastFailure(title, sizeof title, text, sizeof text));
  EXPECT_STREQ(title, "Karvelo");
  // A failure at load passes to the caller, which reports it.
  scope.set(kInput, "Format", "1.5");
  frmSettings g;
  // "1.5" is refused as a whole and not read as 1.
  EXPECT_THROW(g.load(), std::invalid_argument);
}

TEST_F(Settings, AMissingStoredFolderIsReplacedAtLoad) {
  scope.set(kInput, "Folder", "/no/such/folder");
  messages.answers = {"Cancel"};
  frmSettings f;
  f.load();
  EXPECT_EQ(messages.asked.front(), "msg032");
  // The stored path is replaced even though the message is answered with Cancel. The new one is
  // the work folder, which the scope also sets as HOME.
  EXPECT_EQ(scope.get(kInput, "Folder"), scope.work.string());
  EXPECT_EQ(scope.get(kInput, "PrevFolder"), scope.work.string());
}

}  // namespace
}  // namespace karvelo::pathhand

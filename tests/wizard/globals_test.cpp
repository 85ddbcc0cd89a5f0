// The wizard's program-wide objects made through an offscreen host: the install folder and interface script
// start-up reads, the empty answers of a fresh run, and the message box and error reporter of the host.
#include <gtest/gtest.h>

#include "runner.h"
#include "ui_env.h"
#include "wizard.h"

namespace karvelo::wizard {
namespace {

// Records every error a host's program reports.
struct RecordingErrors : ErrorReporter {
  // Tests compare this whole list, in the order of reporting, so an unexpected extra report fails
  // them as well.
  std::vector<std::pair<std::string, int32_t>> reported;
  void ReportError(const std::string& tag, int32_t number) override { reported.emplace_back(tag, number); }
};

// Member order matters: host is built last because its options take errors, runner and
// registry.folder(), and it is destroyed first, while those still exist.
class WizardGlobals : public ::testing::Test {
 protected:
  ui::test::RegistryScope registry{KARVELO_APP_DIR, "EN"};
  ui::ScriptedRunner runner;
  std::shared_ptr<RecordingErrors> errors = std::make_shared<RecordingErrors>();
  int argc = 1;
  // Twelve characters hold the eleven of the name and its terminator. It is a writable array
  // because argv is made of plain char pointers.
  char name[12] = "wizard_test";
  char* argv[2] = {name, nullptr};
  ui::Host host{argc, argv,
                {.errors = errors,
                 .runner = &runner,
                 .offscreen = true,
                 .installFolder = registry.folder()}};
};

TEST_F(WizardGlobals, StartFromTheInstallFolderAndScriptInTheRegistry) {
  struct Case {
    std::string appPath, script;
  };
  const Case cases[] = {{KARVELO_APP_DIR, "HN"}, {"/opt/karvelo", "DV"}, {"", ""}};
  for (const Case& c : cases) {
    // Both settings are written before Globals is constructed, and a new Globals is made in each
    // round, so each pair of values is read afresh. The last case shows that empty settings come
    // through as empty strings.
    registry.set("Software\\Karvelo", "AppPath", c.appPath);
    registry.set("Software\\Karvelo", "ScriptName", c.script);
    const Globals g(host);
    EXPECT_EQ(g.strAppPath, c.appPath);
    EXPECT_EQ(g.strScript, c.script);
    EXPECT_EQ(g.strExitAnswer, "");
    EXPECT_FALSE(g.blnOutputUsed);
  }
}

TEST_F(WizardGlobals, MessagesAndErrorReportsGoThroughTheHost) {
  Globals g(host);
  // The answer has to be in place before MsgBoxDv is called, since that call returns only with the
  // dialog's result.
  runner.on("frmMsgBoxDv", [](QDialog& d) { static_cast<ui::frmMsgBoxDv&>(d).swfOk->Click(); });
  EXPECT_EQ(g.objMsgBox.MsgBoxDv("msg014", "EN", ui::mbYesNo), "Ok");
  EXPECT_EQ(runner.shown, std::vector<QString>{"frmMsgBoxDv"});
  g.objErrorReporter->ReportError("fmsel_hp.cl", 53);
  EXPECT_EQ(errors->reported, (std::vector<std::pair<std::string, int32_t>>{{"fmsel_hp.cl", 53}}));
}

TEST_F(WizardGlobals, TheConverterKeepsWhatOnePageFilledForTheNext) {
  Globals g(host);
  CFormatConv& conv = *g.objCFormat.FormatConv;
  conv.FileIp().setConnectStr("TXT;");
  conv.FileIp().setFileName("/home/user/in.txt");
  conv.FileOp().setCode(1160101);
  EXPECT_EQ(&g.objCFormat.FormatConv->FileIp(), &conv.FileIp());
  EXPECT_EQ(g.objCFormat.FormatConv->FileIp().FileName(), "/home/user/in.txt");
  EXPECT_EQ(g.objCFormat.FormatConv->FileOp().Code(), 1160101);
  // The temporary CFormat lives until the comparison is done, so the two converters exist at the
  // same time and different addresses prove that they are separate objects.
  EXPECT_NE(CFormat().FormatConv.get(), g.objCFormat.FormatConv.get());
}

}  // namespace
}  // namespace karvelo::wizard

// The progress page, its progress display and the mode dialog, driven offscreen: the rules as tables, Start with a
// table road of the test's own that raises progress events and ends with the result a case asks for, and a real
// Start on Marathi text typed in Kruti Dev 010, read back after it was converted into another font.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMouseEvent>
#include <QRadioButton>

#include <algorithm>

#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "help.h"
#include "iscii_unicode.h"
#include "pathhand.h"
#include "progresspage.h"
#include "textcodec.h"
#include "wizard_env.h"

namespace karvelo::wizard::test {
namespace {

// Checks the rules behind the progress page as plain tables, then the page itself through Start.
// SetUp puts a scripted road into the converter module and gives both descriptors an Access tag,
// so a run reaches that road; the RTF, text and publication tests change the descriptors and go
// through the converter's own code. The road calls a test's hook inside the Start call, which lets
// the test look at the running page, press its buttons or change the disk in mid-run. Results are
// then read from the page, the message ids, the registry and the log.
constexpr char kProduct[] = "Software\\Karvelo";
constexpr char kInput[] = "Software\\Karvelo\\Input";
constexpr char kOutput[] = "Software\\Karvelo\\Output";

// Stand-ins of the input and output pages: only the controls the progress page reads, by their names.
class InputStandIn : public WizardPage {
 public:
  explicit InputStandIn(PageFrame& f) : WizardPage(f, "frmSelect") {
    // The buttons share one parent, so Qt lets at most one of them be checked, and none is to
    // begin with. Tests rely on that start: with no option chosen the page asks no mode and finds
    // no help context.
    for (const char* name : {"OptEngToMarathi", "OptMarathiToEng", "optWeb", "optNonWeb"}) {
      auto* o = new QRadioButton(this);
      o->setObjectName(name);
    }
    auto* file = new QLabel(this);
    file->setObjectName("txtFileNmIp");
    auto* codes = new QComboBox(this);
    codes->setObjectName("cmbCodeIp");
    // Qt makes the first item added to an empty box the current one, so the summary shows Kruti
    // Dev 010 without a choice being made.
    codes->addItems({"Kruti Dev 010", "DV-TT Surekh"});
  }
  int activations = 0;
  void Form_Activate() override { ++activations; }
  // The name must be one given in the constructor, as the result of findChild is used without a
  // test for null.
  void option(const char* name) { findChild<QRadioButton*>(name)->setChecked(true); }
};

class OutputStandIn : public WizardPage {
 public:
  explicit OutputStandIn(PageFrame& f) : WizardPage(f, "frmSelectOp") {
    auto* file = new QLabel(this);
    file->setObjectName("txtFileNmOp");
    auto* codes = new QComboBox(this);
    codes->setObjectName("cmbCodeOp");
    // The first item is the current one here too, and the summary test expects it as the output
    // code.
    codes->addItems({"DV-TT Surekh", "ISCII"});
  }
  // Lets the test of a second Start see that Back did not bring this page up during a run.
  int activations = 0;
  void Form_Activate() override { ++activations; }
};

// A table road of the test's own: it raises the events given, calls `during` after each, ends early when a stop
// is asked, and gives the result given.
struct ScriptedRoad : DatabaseRoad {
  int64_t total = 0;
  std::vector<int64_t> events;
  // A result can be a boolean, a word or nothing at all; the tests set each kind.
  ConvertResult result = true;
  std::function<void()> during;
  int runs = 0;
  bool sawStop = false;

  ConvertResult convert(CFormatConv& conv) override {
    ++runs;
    // Set before the first event, since the page works out its percentage and the bar's maximum
    // from it.
    conv.module().progressTotal = total;
    conv.setTypeOfRecord("Record");
    for (int64_t e : events) {
      // The page has handled the event when this returns, so the hook on the next line sees the
      // bar and the texts already moved.
      conv.RaiseCurValue(e);
      if (during) during();
      // Asked after each event and not before the first. A Stop confirmed during event 2 of 4
      // therefore ends the run there, with events 3 and 4 never raised.
      if (conv.StopProcess()) {
        sawStop = true;
        // A stopped run gives false whatever result the case has set; the page tells it from a
        // failure by the answer to the Stop question.
        return false;
      }
    }
    return result;
  }
  // The members from here on give empty values: the tests steer their runs through convert()
  // alone.
  void probe(const std::string&, const std::string&, bool, bool) override {}
  std::string GetTableName(CFormatConv&, const std::string&, const std::string&, bool) override { return {}; }
  ConvertResult SelFields(CFormatConv&, const std::string&, const std::string&, const std::string&, bool*) override {
    return {};
  }
  bool DisplayTable(CFormatConv&, const std::string&) override { return false; }
  std::string GetTableNameDialog(CFormatConv&, const std::string&, std::string&, bool*) override { return {}; }
  FieldChoice TakeFields(CFormatConv&, const std::vector<std::string>&) override { return {}; }
};

class Progress : public WizardTest {
 protected:
  std::unique_ptr<Globals> g = globals();
  PageFrame frame{*g, actions()};
  // Shared with the module for the length of a test, so the test can change events, result and
  // hook between two runs.
  std::shared_ptr<ScriptedRoad> road = std::make_shared<ScriptedRoad>();
  std::shared_ptr<DatabaseRoad> keptRoad;
  std::vector<fs::path> sounds;
  std::vector<std::string> viewed;

  void SetUp() override {
    WizardTest::SetUp();
    registerWizardPages(frame);
    // Registered after the wizard's own pages, so that these two are the ones the frame builds for
    // the input and output keys.
    frame.registerPage(kInputPage, [](PageFrame& f) { return std::make_unique<InputStandIn>(f); });
    frame.registerPage(kOutputPage, [](PageFrame& f) { return std::make_unique<OutputStandIn>(f); });
    TranscoderModule& module = conv().module();
    // Kept before it is replaced, for TearDown to put back.
    keptRoad = module.databaseRoad;
    module.databaseRoad = road;
    registry.set(kInput, "FormatSelected", "Access Table");
    registry.set(kOutput, "FormatSelected", "Access Table");
    registry.set(kProduct, "ScriptName", "EN");
    // A table conversion, as the input and output pages leave the descriptors.
    side(conv().FileIp(), "ACCESS97;", (install.root() / "Books.mdb").string(), 1370103);
    side(conv().FileOp(), "ACCESS97;", (install.root() / "Converted.mdb").string(), 1130103);
  }
  // Takes the scripted road out of the module again. Its hook holds references to a test's local
  // variables, which are gone by now.
  void TearDown() override { conv().module().databaseRoad = keptRoad; }

  // Fills one descriptor. The tag in connect decides the way a run takes: ACCESS97; leads to the
  // scripted road, while RTF;, TXT; and P65; lead into the converter.
  static void side(CFileInfo& f, const std::string& connect, const std::string& file, int32_t code) {
    f.setConnectStr(connect);
    f.setFileName(file);
    f.setCode(code);
  }
  CFormatConv& conv() { return *g->objCFormat.FormatConv; }
  // Loads the page without showing it, or gives the one already loaded, so an option can be set on
  // it before the progress page first appears.
  InputStandIn& input() { return static_cast<InputStandIn&>(frame.load(kInputPage)); }

  frmProgress& page() {
    // The show comes first because it loads the page. The two hooks are then in place before a
    // Start can be pressed, so sounds and viewed files are recorded here and nothing is played or
    // opened.
    frame.show(kProgressPage);
    auto& p = static_cast<frmProgress&>(*frame.loaded(kProgressPage));
    p.playSound = [this](const fs::path& wave) { sounds.push_back(wave); };
    p.viewOutput = [this](const std::string& file, const std::string&, const std::string&, const std::string& code,
                          const std::string&) { viewed.push_back(file + " " + code); };
    return p;
  }

  std::string log() const {
    // Read as binary because the log ends its lines with a bare carriage return, which the tests
    // look for. With no log there the result is an empty string.
    std::ifstream in(pathhand::logFile(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // Boxes with a message id are not among these: the confirmed Stop below leaves two ids in
  // messageIds and only its one plain text here.
  std::vector<QString> plainTexts() const {
    std::vector<QString> out;
    for (const auto& m : runner.messages) out.push_back(m.text);
    return out;
  }
  // The idle state: Start on, Stop off, the four other pairs enabled.
  static void expectIdle(frmProgress& p) {
    // isVisibleTo asks whether the control would show if the page did, so the check also holds
    // after a run has moved on and hidden the page. isVisible would be false for every control
    // then.
    EXPECT_TRUE(p.swfStart->isVisibleTo(&p));
    EXPECT_TRUE(p.cmdOk->isVisibleTo(&p));
    EXPECT_FALSE(p.swfStop->isVisibleTo(&p));
    EXPECT_FALSE(p.cmdStop->isVisibleTo(&p));
    for (ui::QuenButton* b : {p.swfBack, p.swfExit, p.swfSetting, p.swfHelp})
      EXPECT_TRUE(b->Enabled()) << b->objectName().toStdString();
    for (QLabel* l : {p.cmdCancel, p.cmdExit, p.cmdSettings, p.cmdHelp})
      EXPECT_TRUE(l->isEnabled()) << l->objectName().toStdString();
    EXPECT_EQ(p.ProgressBar1->value(), 0);
    EXPECT_TRUE(p.NewlblPercent->text().isEmpty());
    EXPECT_TRUE(p.NewlblNoofRecs->text().isEmpty());
  }
  // The reverse of expectIdle for the buttons. It asks only that Stop is on show, not that it can
  // be pressed, as a publication run shows it disabled.
  static void expectRunning(frmProgress& p) {
    EXPECT_FALSE(p.swfStart->isVisibleTo(&p));
    EXPECT_FALSE(p.cmdOk->isVisibleTo(&p));
    EXPECT_TRUE(p.swfStop->isVisibleTo(&p));
    EXPECT_TRUE(p.cmdStop->isVisibleTo(&p));
    for (ui::QuenButton* b : {p.swfBack, p.swfExit, p.swfSetting, p.swfHelp})
      EXPECT_FALSE(b->Enabled()) << b->objectName().toStdString();
    for (QLabel* l : {p.cmdCancel, p.cmdExit, p.cmdSettings, p.cmdHelp})
      EXPECT_FALSE(l->isEnabled()) << l->objectName().toStdString();
  }
};

// ---- The rules as tables ------------------------------------------------------------------------------------------

TEST(ProgressTexts, PercentageCountAndLastCount) {
  struct Case {
    int64_t current, max;
    const char *percent, *count, *last;
  };
  // Percentages are cut, not rounded: 1 of 3 is 33, and one short of the largest 64-bit total is
  // still 99. In the 50% case 21474837 times 100 is 2147483700, just past the 32-bit limit of
  // 2147483647. The last count keeps a leading blank where a minus sign would stand, so 3 gives a
  // blank and 3, but -1 gives no blank.
  const Case cases[] = {
      {1, 3, "33%completed", "1 of 3 Records completed", " 1"},
      {90, 200, "45%completed", "90 of 200 Records completed", " 90"},
      {3, 3, "100%completed", "3 of 3 Records completed", " 3"},
      // A count past the total is shown as the total; the kept count is the one raised.
      {5, 3, "100%completed", "3 of 3 Records completed", " 5"},
      {0, 7, "0%completed", "0 of 7 Records completed", " 0"},
      // No total: no division by zero.
      {0, 0, "0%completed", "0 of 0 Records completed", " 0"},
      {4, 0, "0%completed", "0 of 0 Records completed", " 4"},
      {-1, 10, nullptr, "-1 of 10 Records completed", "-1"},
      // Counts whose hundredfold leaves 32 bits, and 64-bit totals.
      {21474837, 42949674, "50%completed", "21474837 of 42949674 Records completed", " 21474837"},
      {INT64_MAX - 1, INT64_MAX, "99%completed", nullptr, nullptr},
      {INT64_MAX, INT64_MAX, "100%completed", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // A null text marks one that the case leaves unchecked.
    if (c.percent != nullptr) {
      EXPECT_EQ(percentText(c.current, c.max), c.percent) << c.current << " of " << c.max;
    }
    if (c.count != nullptr) {
      EXPECT_EQ(countText(c.current, c.max, "Record"), c.count) << c.current;
    }
    if (c.last != nullptr) {
      EXPECT_EQ(lastCountText(c.current), c.last) << c.current;
    }
  }
}

TEST(ProgressRules, ResultStepByResultAndStopAnswer) {
  struct Case {
    ConvertResult result;
    const char* answer;
    ResultStep step;
  };
  // The answer counts only when the result is false or nothing: Ok leads to the question after a
  // stop, Cancel to silence, and no answer to a failure. A word decides by itself, so NoData with
  // a leftover Ok is still NoMore. Words must match exactly: True is a success, true a failure.
  const Case cases[] = {
      {true, "", ResultStep::Success},
      {std::string("True"), "Ok", ResultStep::Success},
      {std::string("NoRecord"), "", ResultStep::NoMore},
      {std::string("NoData"), "Ok", ResultStep::NoMore},
      {std::string("OpFileOpen"), "", ResultStep::NoMore},
      {std::string("NoPageMaker"), "", ResultStep::NoMore},
      {std::string("EmptyDoc"), "", ResultStep::EmptyMessage},
      {std::string("EmptyExcel"), "Ok", ResultStep::EmptyMessage},
      {false, "Ok", ResultStep::StopQuestion},
      {ConvertResult{}, "Ok", ResultStep::StopQuestion},
      {false, "Cancel", ResultStep::NothingAfterStop},
      {false, "", ResultStep::Failed},
      {ConvertResult{}, "", ResultStep::Failed},
      {std::string("true"), "", ResultStep::Failed},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resultStep(c.result, c.answer), c.step) << describe(c.result) << " " << c.answer;
}

TEST(ProgressRules, TheOutputFontIsConfirmedForWordAndRtfOutputsNotNamedAciOrTxt) {
  struct Case {
    const char *tag, *file;
    bool confirms;
  };
  // Both the tag and the name decide. The ending is compared without regard to case, so LETTER.TXT
  // is not confirmed. The name xt is shorter than an ending and must pass as having none, and text
  // or table tags never confirm whatever the name.
  const Case cases[] = {
      {"DOC;", "/out/Letter.docx", true}, {"RTF;", "/out/Letter.rtf", true},
      {"RTF;", "/out/letter.txt", false}, {"DOC;", "/out/LETTER.TXT", false},
      {"RTF;", "/out/notes.aci", false},  {"TXT;", "/out/Letter.rtf", false},
      {"XLS;", "/out/Book.xlsx", false},  {"DOC;", "xt", true},
      {"ACCESS97;", "/out/a.mdb", false},
  };
  for (const Case& c : cases) EXPECT_EQ(confirmsOutputFont(c.tag, c.file), c.confirms) << c.tag << " " << c.file;
}

TEST(ProgressRules, HelpContextByScriptOptionsAndInputName) {
  struct Case {
    const char* script;
    InputPageState in;
    // No value means that help is not called at all; a call of {0, 0} is still a call, the one
    // made for HN and for a script not matched.
    std::optional<HelpCall> call;
  };
  // With EN, a direction or a name of blanks gives 2009, a .txt or .p65 name 2003 and another name
  // such as b.mdb 2006; DV gives the same contexts plus 100. The name is trimmed first, so a.txt
  // with blanks around it still counts as .txt. A.TXT does not, and gives 2106. A direction
  // together with web or nothing chosen at all gives no call.
  const Case cases[] = {
      {"EN", {.engToMarathi = true, .inputName = ""}, HelpCall{15, 2009}},
      {"EN", {.marathiToEng = true, .inputName = ""}, HelpCall{15, 2009}},
      {"EN", {.web = true, .inputName = "   "}, HelpCall{15, 2009}},
      {"EN", {.nonWeb = true, .inputName = " /in/a.txt "}, HelpCall{15, 2003}},
      {"EN", {.web = true, .inputName = "/in/b.p65"}, HelpCall{15, 2003}},
      {"EN", {.web = true, .inputName = "/in/b.mdb"}, HelpCall{15, 2006}},
      {"DV", {.nonWeb = true, .inputName = "/in/a.doc"}, HelpCall{15, 2103}},
      // The extension test is case-sensitive.
      {"DV", {.web = true, .inputName = "/in/A.TXT"}, HelpCall{15, 2106}},
      {"DV", {.marathiToEng = true, .inputName = ""}, HelpCall{15, 2109}},
      {"EN", {.inputName = ""}, std::nullopt},
      {"EN", {.engToMarathi = true, .web = true, .inputName = ""}, std::nullopt},
      {"HN", {.inputName = ""}, HelpCall{0, 0}},
      {"en", {.web = true, .inputName = ""}, HelpCall{0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(progressPageHelp(c.script, c.in), c.call) << c.script << " " << c.in.inputName;
}

// ---- The page ------------------------------------------------------------------------------------------------------

TEST_F(Progress, TheFirstShowIsIdleWithTheSummaryOfBothPages) {
  const std::string longName = (install.root() / "a-rather-long-folder-name" / "Converted-Output.MDB").string();
  // Set before the page is shown, since the summary is filled at the show. The name has capitals
  // and is longer than 30, so that both lowering and shortening have something to do.
  conv().FileOp().setFileName(longName);
  frmProgress& p = page();
  expectIdle(p);
  EXPECT_FALSE(p.ProgressBar1->isVisible());
  EXPECT_TRUE(p.lblInfo->isVisible());
  EXPECT_EQ(setting(kProduct, "CurrentForm"), "4");
  EXPECT_TRUE(g->blnOutputUsed);
  EXPECT_EQ(ui::caption(p.Label2), "2.0 QX");
  EXPECT_FALSE(p.imgMain->pixmap().isNull());
  // The title in Hindi with the page's other captions.
  EXPECT_EQ(p.windowTitle().normalized(QString::NormalizationForm_C),
            QString::fromUtf8("कार्वेलो 2.0 - चुनाव जाँचें").normalized(QString::NormalizationForm_C));
  EXPECT_EQ(p.NewlblCodeIp1->text(), "Kruti Dev 010");
  EXPECT_EQ(p.NewlblCodeOp1->text(), "DV-TT Surekh");
  EXPECT_EQ(p.NewlblFormatIp1->text(), "Access Table");
  // Names shown in lower case, shortened to 30; the descriptor keeps the whole name.
  EXPECT_EQ(p.NewlblFileNameOp->text().toStdString(),
            ui::ShortenFileName(QString::fromStdString(longName).toLower().toStdString(), 30));
  EXPECT_EQ(p.NewlblFileNameOp->text().size(), 30);
  EXPECT_EQ(conv().FileOp().FileName(), longName);
  // Captions in Hindi (the wizard's pages always speak it), tips on the image buttons.
  EXPECT_EQ(ui::shownText(p.cmdOk), QString::fromUtf8("शुरू करें"));
  EXPECT_TRUE(errors->reported.empty());
}

TEST_F(Progress, ProgressEventsMoveTheBarAndTheTextsInTheRunningState) {
  frmProgress& p = page();
  road->total = 3;
  // The second event goes past the total of 3. The bar and the texts stop at 3 of 3 and 100%,
  // while strLastCount keeps the 5 that was raised.
  road->events = {1, 5};
  std::vector<std::string> seen;
  // Called inside swfStart_Click, after the page has handled each event. The texts are collected
  // here because the closing steps empty them again.
  road->during = [&] {
    expectRunning(p);
    EXPECT_TRUE(p.ProgressBar1->isVisible());
    EXPECT_FALSE(p.lblInfo->isVisible());
    seen.push_back(p.NewlblPercent->text().toStdString() + "|" + p.NewlblNoofRecs->text().toStdString() + "|" +
                   std::to_string(p.ProgressBar1->value()) + "/" + std::to_string(p.ProgressBar1->maximum()) + "|" +
                   g->strLastCount);
  };
  answer({"Cancel"});  // msg002
  p.swfStart_Click();
  EXPECT_EQ(seen, (std::vector<std::string>{"33%completed|1 of 3 Records completed|1/3| 1",
                                            "100%completed|3 of 3 Records completed|3/3| 5"}));
  // Back in the idle state, the bar hidden, the hint shown, and on to the input page.
  expectIdle(p);
  EXPECT_FALSE(p.ProgressBar1->isVisibleTo(&p));
  EXPECT_TRUE(p.lblInfo->isVisibleTo(&p));
  // Hidden because a finished run moves on to the input page, even when the output was not asked
  // for.
  EXPECT_FALSE(p.isVisible());
  EXPECT_TRUE(input().isVisible());
  // No direction was chosen on the input page, so the run went without the mode dialog.
  EXPECT_EQ(setting(kProduct, "ConvMode"), "Fast");
}

TEST_F(Progress, ResultsGiveTheirMessagesAndEveryRunCompletesItsLogBlock) {
  struct Case {
    ConvertResult result;
    std::vector<std::string> answers;
    std::vector<std::string> messages;
    bool sound;
  };
  const Case cases[] = {
      {true, {"Cancel"}, {"msg002"}, true},
      {std::string("True"), {"Cancel"}, {"msg002"}, true},
      {std::string("EmptyExcel"), {"Ok"}, {"msg036"}, false},
      {std::string("EmptyDoc"), {"Ok"}, {"msg036"}, false},
      {std::string("NoData"), {}, {}, false},
      {std::string("OpFileOpen"), {}, {}, false},
      {false, {"Ok"}, {"msg054"}, false},
      {ConvertResult{}, {"Ok"}, {"msg054"}, false},
  };
  frmProgress& p = page();
  road->total = 10;
  road->events = {4};
  // The log grows from run to run and is not cleared here, so each case must add exactly one block
  // to the count.
  size_t blocks = 0;
  for (const Case& c : cases) {
    messageIds.clear();
    sounds.clear();
    road->result = c.result;
    answer(c.answers);
    p.swfStart_Click();
    EXPECT_EQ(messageIds, c.messages) << describe(c.result);
    // The sound belongs to a success alone; the empty, ended and failed results stay silent.
    EXPECT_EQ(sounds.empty(), !c.sound) << describe(c.result);
    if (c.sound) {
      EXPECT_EQ(sounds.front(), fs::path(g->strAppPath) / "START.WAV");
    }
    const std::string text = log();
    // Raises the count once per case; the next check uses the raised value, so an opened block
    // must also have been completed.
    EXPECT_EQ(count(text, "[Input]"), ++blocks) << describe(c.result);
    EXPECT_EQ(count(text, "[Records Info]"), blocks) << describe(c.result);
    // The 4 follows a blank because the log takes the count in the form of lastCountText.
    EXPECT_NE(text.rfind("  Input=10\r  Output= 4\r"), std::string::npos) << describe(c.result);
    EXPECT_TRUE(input().isVisible());
    // The run has moved on to the input page, so the progress page has to be brought back for the
    // next case.
    frame.loaded(kInputPage)->hide();
    frame.show(kProgressPage);
  }
}

TEST_F(Progress, ARunWithoutEventsLogsNoCountOfAnEarlierRun) {
  frmProgress& p = page();
  road->total = 8;
  road->events = {6};
  answer({"Cancel"});
  p.swfStart_Click();
  // With no event raised nothing sets the last count in the second run. Its block must then show
  // an empty Output and not the 6 of the first, while the total of 8 is logged both times.
  road->events.clear();
  road->result = std::string("NoData");
  frame.show(kProgressPage);
  p.cmdOk_Click();
  const std::string text = log();
  EXPECT_NE(text.find("  Input=8\r  Output= 6\r"), std::string::npos);
  EXPECT_NE(text.rfind("  Input=8\r  Output=\r"), std::string::npos);
  EXPECT_EQ(count(text, "[Records Info]"), 2u);
}

TEST_F(Progress, StopAnsweredBothWays) {
  frmProgress& p = page();
  road->total = 100;
  road->events = {10, 20, 30, 40};
  // Together with a declined Stop this gives NothingAfterStop, so no failure message may follow.
  road->result = false;

  // Declined: the run goes on to its end, the Start caption shows meanwhile, and a failed run says nothing.
  int step = 0;
  road->during = [&] {
    // Acts during the second event only; the counter also tells afterwards how many events the run
    // got through.
    if (++step != 2) return;
    answer({"Cancel"});
    p.cmdStop_Click();
    EXPECT_FALSE(p.cmdStop->isVisibleTo(&p));
    EXPECT_TRUE(p.cmdOk->isVisibleTo(&p));
    EXPECT_TRUE(p.cmdHelp->isEnabled());
    EXPECT_TRUE(p.cmdCancel->isEnabled());
    EXPECT_FALSE(p.swfBack->Enabled());  // the image buttons keep the running state
  };
  p.swfStart_Click();
  EXPECT_FALSE(road->sawStop);
  // The declined Stop did not shorten the run: the events after it were raised too.
  EXPECT_EQ(step, 4);
  EXPECT_EQ(messageIds, std::vector<std::string>{"msg021"});
  EXPECT_EQ(g->strExitAnswer, "Cancel");
  EXPECT_TRUE(input().isVisible());

  // Confirmed: the run ends at its next step and msg067 asks whether to see the output, which is not there.
  messageIds.clear();
  step = 0;
  road->during = [&] {
    if (++step != 2) return;
    answer({"Ok", "Ok"});  // msg021, then msg067
    p.cmdStop_Click();
  };
  // The first run ended on the input page, so the page is shown again before the second Start.
  frame.show(kProgressPage);
  p.swfStart_Click();
  EXPECT_TRUE(road->sawStop);
  // The stop took effect right after the event in which it was confirmed, leaving 30 and 40
  // unraised.
  EXPECT_EQ(step, 2);
  EXPECT_EQ(messageIds, (std::vector<std::string>{"msg021", "msg067"}));
  // The scripted road writes no file, so asking to see the output ends in this plain message and
  // the viewer is not called.
  EXPECT_EQ(plainTexts(), std::vector<QString>{kNotYetCreated});
  // No closing steps: the page stays on show, idle.
  EXPECT_TRUE(p.isVisible());
  expectIdle(p);
  EXPECT_TRUE(viewed.empty());

  // A later run from the caption does not take that answer for its own: its failure gets msg054.
  messageIds.clear();
  // The road still gives false, and the last Stop was answered with Ok. Were that answer kept, the
  // result would count as stopped and bring msg067; msg054 shows that each run starts without one.
  road->during = nullptr;
  answer({"Ok"});
  p.cmdOk_Click();
  EXPECT_EQ(messageIds, std::vector<std::string>{"msg054"});
}

TEST_F(Progress, TheOutputIsShownUnderItsWholeName) {
  const fs::path out = install.root() / "Converted.mdb";
  // Written by hand, as the scripted road produces nothing and the viewer is only called for a
  // file that exists.
  InstallFolder::writeFile(out, "table");
  auto* caption = pageControl<QLabel>(frame, kOutputPage, "txtFileNmOp");
  // The output page may show a shortened name. The file viewed must come from the descriptor,
  // which holds the whole one, so this caption is made useless on purpose.
  ui::setCaption(caption, "/x....shortened");
  frmProgress& p = page();
  answer({"Ok"});  // msg002: see the output
  p.swfStart_Click();
  EXPECT_EQ(viewed, std::vector<std::string>{out.string() + " 1130103"});
  EXPECT_EQ(conv().FileOp().FileName(), out.string());
  EXPECT_TRUE(input().isVisible());
}

TEST_F(Progress, OneRunAtATimeAndNoUnloadWhileItRuns) {
  frmProgress& p = page();
  road->total = 4;
  road->events = {1, 2};
  // Starts as true, so the check below fails unless unload() was called and refused.
  bool unloaded = true;
  road->during = [&] {
    // A second Start inside a run must return at once; if it went on, the road would be entered
    // again from within itself and runs would pass 1.
    p.swfStart_Click();
    p.cmdOk_Click();
    // A declined Stop shows the Start caption: a click on it starts nothing either.
    answer({"Cancel"});
    p.cmdStop_Click();
    p.cmdOk_Click();
    unloaded = frame.unload(kProgressPage);
    // The Back caption, which must do nothing while the run goes, even when called past its
    // disabled state.
    p.cmdCancel_Click();
  };
  answer({"Cancel"});
  p.swfStart_Click();
  EXPECT_EQ(road->runs, 1);
  EXPECT_FALSE(unloaded);
  EXPECT_EQ(
      frame.loaded(kOutputPage) == nullptr ? 0 : static_cast<OutputStandIn*>(frame.loaded(kOutputPage))->activations,
      0);
  EXPECT_EQ(std::count(messageIds.begin(), messageIds.end(), "msg014"), 0);
}

TEST_F(Progress, AFailureInTheRunIsReportedAndTheIdleStateComesBack) {
  // The user's scratch folder is found open to others while the run goes: the closing steps refuse to touch the
  // scratch file there, and the run's trap reports it.
  const fs::path tmp = install.root() / "tmp";
  fs::create_directories(tmp);
  const char* kept = std::getenv("TMPDIR");
  // Copied at once, because setenv may make the pointer from getenv invalid.
  const std::string keptValue = kept != nullptr ? kept : "";
  // Set before the page is made and the run started, so that the scratch folder is created under
  // the test's own root.
  setenv("TMPDIR", tmp.c_str(), 1);
  const fs::path scratch = tmp / ("karvelo-" + std::to_string(::getuid()));
  frmProgress& p = page();
  road->total = 2;
  road->events = {1};
  road->during = [&] {
    // Done in mid-run, when the folder already exists and the opening steps have passed, so that
    // the failure falls in the closing steps.
    fs::permissions(scratch, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  };
  answer({"Cancel"});  // msg002
  p.swfStart_Click();
  // Put back for the owner alone, so that the rest of the test and the clean-up meet a normal
  // folder.
  fs::permissions(scratch, fs::perms::owner_all, fs::perm_options::replace);
  if (kept != nullptr)
    setenv("TMPDIR", keptValue.c_str(), 1);
  else
    unsetenv("TMPDIR");
  // One report, from the Start handler's trap. As the closing steps broke off, the page does not
  // move on to the input page as a finished run would, but it must still return to idle or its
  // buttons would stay disabled.
  EXPECT_EQ(errors->reported, (std::vector<std::pair<std::string, int32_t>>{{"frmPro_cmok.clik", 75}}));
  EXPECT_TRUE(p.isVisible());
  expectIdle(p);
  EXPECT_TRUE(p.lblInfo->isVisible());
  EXPECT_FALSE(p.running());
  // Exit works again: it asks.
  answer({"Cancel"});
  p.cmdExit_Click();
  EXPECT_EQ(messageIds, (std::vector<std::string>{"msg002", "msg014"}));
  EXPECT_TRUE(p.isVisible());
}

TEST_F(Progress, BackShowsTheOutputPageAndExitEndsOnlyOnOk) {
  frmProgress& p = page();
  p.swfBack->Click();
  EXPECT_FALSE(p.isVisible());
  EXPECT_TRUE(frame.loaded(kOutputPage)->isVisible());
  frame.show(kProgressPage);
  // One answer for each way out: the image button gets Cancel and ends nothing, the caption gets
  // Ok and ends the wizard once.
  answer({"Cancel", "Ok"});
  p.swfExit->Click();
  EXPECT_EQ(recorded.ends, 0);
  EXPECT_EQ(g->strExitAnswer, "Cancel");
  p.cmdExit_Click();
  EXPECT_EQ(recorded.ends, 1);
  EXPECT_EQ(messageIds, (std::vector<std::string>{"msg014", "msg014"}));
}

TEST_F(Progress, SettingsLeaveThePageOnShowAndCaptionedAgain) {
  // What the installation and the splash have written before the pages show.
  clsRegistry r;
  seedInstallSettings(r, install.path());
  registry.set(kInput, "RefFormatFile", "IP");
  registry.set(kInput, "PrevRefFormatFile", "IP");
  registry.set(kInput, "Format", "0");
  frmProgress& p = page();
  // Both the number and the caption below are put wrong first, so that finding them right
  // afterwards shows the page was set up again when the dialog closed.
  registry.set(kProduct, "CurrentForm", "1");
  ui::setCaption(p.cmdOk, "changed");
  p.swfSetting->Click();
  EXPECT_TRUE(runner.messages.empty());
  EXPECT_NE(std::find(runner.shown.begin(), runner.shown.end(), "frmSettings"), runner.shown.end());
  EXPECT_EQ(setting(kProduct, "CurrentForm"), "4");
  EXPECT_NE(ui::caption(p.cmdOk), "changed");
  EXPECT_TRUE(p.isVisible());
  EXPECT_EQ(recorded.restarts, 0);
}

// ---- The mode dialog and the publication rules ------------------------------------------------------------------

TEST_F(Progress, EnglishToMarathiAsksTheModeAndCancelLeavesThePageAsItWas) {
  input().option("OptEngToMarathi");
  registry.set(kProduct, "ConvMode", "Fast");
  frmProgress& p = page();
  // Cancel in the mode dialog stops Start before anything has happened: no road is entered, no log
  // is begun and the stored mode stays.
  runner.on("FrmModeSelection", [](QDialog& d) { static_cast<FrmModeSelection&>(d).swfCancel_MouseDown(); });
  p.swfStart_Click();
  EXPECT_EQ(road->runs, 0);
  EXPECT_FALSE(fs::exists(pathhand::logFile()));
  EXPECT_TRUE(p.isVisible());
  EXPECT_TRUE(p.lblInfo->isVisible());
  expectIdle(p);
  // Cancel also clears both options, so nothing picked earlier is left standing in the dialog.
  EXPECT_FALSE(p.modeDialog().OptFastMode->isChecked());
  EXPECT_FALSE(p.modeDialog().OptInterativeMode->isChecked());
  EXPECT_EQ(setting(kProduct, "ConvMode"), "Fast");

  // OK with the interactive mode stores it, and the run goes.
  runner.on("FrmModeSelection", [](QDialog& d) {
    auto& m = static_cast<FrmModeSelection&>(d);
    m.lblInteractiveMode->setEnabled(true);
    m.OptInterativeMode->setChecked(true);
    m.swfOk_MouseDown();
  });
  // For msg002, which follows the successful run; the mode dialog is answered by the handler
  // above.
  answer({"Cancel"});
  p.swfStart_Click();
  EXPECT_EQ(setting(kProduct, "ConvMode"), "InterActive");
  EXPECT_EQ(road->runs, 1);
  EXPECT_TRUE(p.modeDialog().ModeAccepted);
}

TEST_F(Progress, TheModeDialogPicksItsOptionByTheStoredMode) {
  struct Case {
    const char* stored;
    bool interactive;
  };
  // Only the exact spelling InterActive picks the interactive option. Any other spelling or value
  // falls back to the fast mode.
  const Case cases[] = {
      {"InterActive", true}, {"interactive", false}, {"Fast", false}, {"", false}, {"INTERACTIVE", false}};
  FrmModeSelection& m = page().modeDialog();
  for (const Case& c : cases) {
    registry.set(kProduct, "ConvMode", c.stored);
    // The options are set from the registry at each showing, so one dialog serves all the cases.
    m.showModal();
    EXPECT_EQ(m.OptInterativeMode->isChecked(), c.interactive) << c.stored;
    EXPECT_EQ(m.OptFastMode->isChecked(), !c.interactive) << c.stored;
  }
  // The labels pick their options; OK stores what is picked.
  m.show();
  // A left button just released, with no button still held. It is sent straight to the label,
  // which picks its option on the release.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(m.lblInteractiveMode, &release);
  EXPECT_TRUE(m.OptInterativeMode->isChecked());
  m.swfOk_MouseDown();
  EXPECT_EQ(setting(kProduct, "ConvMode"), "InterActive");
  EXPECT_FALSE(m.isVisible());
  // Its window frame does not close it.
  m.show();
  // A close from the window frame is refused, so the dialog is left only through its own buttons,
  // or here by hide().
  m.close();
  EXPECT_TRUE(m.isVisible());
  m.hide();
  // Captioned in the interface script, the Ok tip in Hindi.
  registry.set(kProduct, "ScriptName", "DV");
  m.showModal();
  EXPECT_EQ(ui::shownText(m.lblFastMode), QString::fromUtf8("जलद रूपांतर"));
}

TEST_F(Progress, APublicationNeverAsksTheModeAndIsRefusedWithADirection) {
  side(conv().FileIp(), "P65;", (install.root() / "Story.sla").string(), 1370103);
  // Together with the direction set next, this would matter for other inputs. A publication is
  // refused before the dialog could open, so the stored mode must come through unchanged.
  registry.set(kProduct, "ConvMode", "InterActive");
  input().option("OptEngToMarathi");
  frmProgress& p = page();
  answer({"Ok"});
  p.swfStart_Click();
  EXPECT_EQ(messageIds, std::vector<std::string>{"msg068"});
  EXPECT_TRUE(std::find(runner.shown.begin(), runner.shown.end(), "FrmModeSelection") == runner.shown.end());
  EXPECT_EQ(setting(kProduct, "ConvMode"), "InterActive");
  // Refused before a run began, so no log was started, yet the wizard still goes back to the input
  // page.
  EXPECT_FALSE(fs::exists(pathhand::logFile()));
  EXPECT_TRUE(input().isVisible());
  EXPECT_FALSE(p.isVisible());
}

TEST_F(Progress, HelpFollowsTheInputPageOrSaysTheFileIsMissing) {
  // Each line of the map ties a help context to a page. Only 2003 is needed here: the option
  // optNonWeb and a .txt name lead to it under EN.
  InstallFolder::writeFile(install.path() / "Help" / "ENhelp" / "map.txt", "2010=script.html\n2003=documents.html\n");
  InstallFolder::writeFile(install.path() / "Help" / "ENhelp" / "documents.html", "<p>Converting documents</p>");
  frmProgress& p = page();
  registry.set(kProduct, "HelpScriptName", "EN");
  p.cmdHelp_Click();  // no option chosen on the input page: no help called
  EXPECT_EQ(plainTexts(), std::vector<QString>{"Help file not found"});
  runner.messages.clear();
  input().option("optNonWeb");
  ui::setCaption(pageControl<QLabel>(frame, kInputPage, "txtFileNmIp"), "/in/patra.txt");
  p.swfHelp->Click();
  EXPECT_TRUE(runner.messages.empty());
  EXPECT_NE(ui::helpWindow().browser->toPlainText().indexOf("Converting documents"), -1);
  // The Hindi help has no pages: its default topic is not there.
  registry.set(kProduct, "HelpScriptName", "HN");
  p.cmdHelp_Click();
  EXPECT_EQ(plainTexts(), std::vector<QString>{"Help file not found"});
}

TEST_F(Progress, AnRtfRunShowsNoBarNorTextsAndAPublicationRunCannotBeStopped) {
  // An RTF input: what the page shows once the run has ended and msg002 asks.
  const fs::path rtf = install.root() / "patra.rtf", out = install.root() / "patra-out.rtf";
  InstallFolder::writeFile(rtf, "{\\rtf1\\ansi{\\fonttbl{\\f0 Kruti Dev 010;}}\\f0 Hkkjr\\par}");
  side(conv().FileIp(), "RTF;", rtf.string(), 1370103);
  side(conv().FileOp(), "RTF;", out.string(), 1130103);
  frmProgress& p = page();
  // Starts as true, so the test fails if the box never opens and the look at the page is never
  // taken.
  bool shownDuringRun = true;
  runner.on("frmMsgBoxDv", [&](QDialog& d) {
    auto& box = static_cast<ui::frmMsgBoxDv&>(d);
    // This handler replaces the usual answering of boxes, so it records the id itself and then
    // presses Cancel.
    messageIds.push_back(box.ScriptButton1->DEVMsgId);
    shownDuringRun = p.NewlblPercent->isVisibleTo(&p) || p.NewlblNoofRecs->isVisibleTo(&p) ||
                     p.ProgressBar1->isVisibleTo(&p);
    box.swfCancel->Click();
  });
  p.swfStart_Click();
  EXPECT_EQ(messageIds, std::vector<std::string>{"msg002"});
  EXPECT_FALSE(shownDuringRun);

  // A publication input: no bar, and a Stop on show that cannot be pressed.
  side(conv().FileIp(), "P65;", (install.root() / "Story.sla").string(), 1370103);
  side(conv().FileOp(), "P65;", (install.root() / "Story-out.sla").string(), 1130103);
  TranscoderModule& module = conv().module();
  const auto keptOpen = module.openPublication;
  // Each starts as the opposite of what is expected, so a hook that is never called cannot pass.
  bool stopOnShow = false, stopEnabled = true, barShown = true;
  // The converter calls this in mid-run, which makes it the place to see the running page, as no
  // progress events come from the scripted road here.
  module.openPublication = [&](const std::string&) {
    stopOnShow = p.swfStop->isVisibleTo(&p) && p.cmdStop->isVisibleTo(&p);
    stopEnabled = p.swfStop->Enabled() || p.cmdStop->isEnabled();
    barShown = p.ProgressBar1->isVisibleTo(&p);
    return 31;  // no publication application: the converter says so and gives NoPageMaker
  };
  messageIds.clear();
  answer({"Ok"});  // msg071, from the converter
  frame.show(kProgressPage);
  p.swfStart_Click();
  // Put back before the checks, as the hook refers to local variables of this test.
  module.openPublication = keptOpen;
  EXPECT_TRUE(stopOnShow);
  EXPECT_FALSE(stopEnabled);
  EXPECT_FALSE(barShown);
  EXPECT_EQ(messageIds, std::vector<std::string>{"msg071"});
  EXPECT_TRUE(input().isVisible());
}

// ---- A real run -----------------------------------------------------------------------------------------------------

// Marathi typed in Kruti Dev 010 (tests/transcoder/data/typed), converted by Start into DV-TT Surekh; the output is
// read back into ISCII and compared, line by line, with the written-out reading of the typed text.
TEST_F(Progress, StartConvertsATypedMarathiTextFileIntoAnotherFont) {
  const fs::path typed = fs::path(KARVELO_SOURCE_DIR) / "tests" / "transcoder" / "data" / "typed";
  // The typed text is read as raw bytes in the font's own code; the reading is ordinary text, one
  // line for each line that is not empty.
  std::ifstream bytes(typed / "kruti.typed.txt", std::ios::binary), reading(typed / "kruti.reading.txt");
  std::stringstream b;
  b << bytes.rdbuf();
  const std::string text = b.str();
  std::vector<std::string> expected;
  for (std::string line; std::getline(reading, line);)
    if (!line.empty()) expected.push_back(line);

  const fs::path in = install.root() / "marathi.txt", out = install.root() / "marathi-dvtt.txt";
  InstallFolder::writeFile(in, text);
  side(conv().FileIp(), "TXT;", in.string(), 1370103);
  side(conv().FileOp(), "TXT;", out.string(), 1130103);
  registry.set(kOutput, "CodeSelected", "DV-TT Surekh");
  frmProgress& p = page();
  answer({"Cancel"});
  p.swfStart_Click();
  EXPECT_EQ(messageIds, std::vector<std::string>{"msg002"});
  ASSERT_TRUE(fs::exists(out));
  std::stringstream o;
  o << std::ifstream(out, std::ios::binary).rdbuf();
  std::string converted = o.str();
  // The converted file opens with a heading closed by this rule. The last rule is taken, and the
  // text after it is what came from the input.
  const size_t rule = converted.rfind(kHeadingRule);
  ASSERT_NE(rule, std::string::npos);
  converted = converted.substr(rule + std::string(kHeadingRule).size());
  std::vector<std::string> got;
  TextCodeConverter reader;
  std::stringstream lines(converted);
  // Lines are split at the line feed, so a carriage return before it is left over and must be cut
  // before the text is converted back. Empty lines are skipped on both sides, so their number does
  // not count.
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // Two steps back to readable text: from the output font's code to ISCII, then from ISCII to
    // UTF-8. The comparison therefore rests on the meaning of the letters and not on the font's
    // bytes.
    got.push_back(testsupport::isciiToUtf8(reader.ConvertText(line, 1130103, 1000105)));
  }
  EXPECT_EQ(got, expected);
  // The input is as it was, and the log holds the run's counts.
  std::stringstream again;
  again << std::ifstream(in, std::ios::binary).rdbuf();
  EXPECT_EQ(again.str(), text);
  // The total comes from the converter itself, so the check does not depend on how it counts a
  // text file. The output count is only required to be there.
  EXPECT_NE(log().find("  Input=" + std::to_string(conv().Max()) + "\r  Output= "), std::string::npos);
}

}  // namespace
}  // namespace karvelo::wizard::test

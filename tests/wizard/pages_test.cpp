// The script page, the splash, the page frame, the wizard's balloon tips and the font-code search, driven
// offscreen over an install folder of the test's own.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include <algorithm>

#include "legacytext.h"
#include "settings.h"
#include "skin.h"
#include "tooltip.h"
#include "wizard_env.h"

namespace karvelo::wizard::test {
namespace {

// Tests the wizard's forms by their visible effects: a test sets registry values and install
// files, drives a form through the page frame or on its own, then reads back captions, settings,
// message ids, reported errors and recorded ends or restarts. The fixture registers the pages in
// SetUp but shows none, so a test can still change the registry or the files before the first show
// reads them. Answers to message boxes are queued with answer() before the action that raises the
// box. Click handlers and timer ticks are called directly, so nothing waits for real time.
constexpr char kProduct[] = "Software\\Karvelo";
constexpr char kLanguage[] = "Software\\Karvelo\\Settings\\Language\\";

// A page that stands for the input page where a test needs one to move to: it only says that it was shown.
class ShownPage : public WizardPage {
 public:
  explicit ShownPage(PageFrame& f) : WizardPage(f, "frmSelect") {}
  int activations = 0;
  // Runs at each show, not just the first: the Next test shows the page twice and counts 1, then
  // 2, on the same object.
  void Form_Activate() override { ++activations; }
};

class Pages : public WizardTest {
 protected:
  // Must stay above frame, whose initializer dereferences it. Members are built in this order and
  // destroyed in reverse, so the frame is gone before the globals it refers to.
  std::unique_ptr<Globals> g = globals();
  PageFrame frame{*g, actions()};

  void SetUp() override {
    WizardTest::SetUp();
    // Start-up writes the input code's position before any page loads.
    registry.set("Software\\Karvelo\\Input", "Code", "0");
    registerWizardPages(frame);
  }

  // A frame with the script page only, as a version without the input page has it.
  std::unique_ptr<PageFrame> scriptPageOnly() {
    // A second frame over the same globals, beside the fixture's own. With kScriptPage alone
    // registered, the Next button and the quick start find no input page to go to.
    auto f = std::make_unique<PageFrame>(*g, actions());
    f->registerPage(kScriptPage, [](PageFrame& pf) { return std::make_unique<frmSelOp>(pf); });
    return f;
  }

  // The first call loads the page and a later one shows the same object again. The cast holds
  // because kScriptPage is registered with frmSelOp. The reference ends with the page: after an
  // exit answered Ok, loaded() gives null and the reference must not be used.
  frmSelOp& scriptPage() {
    frame.show(kScriptPage);
    return static_cast<frmSelOp&>(*frame.loaded(kScriptPage));
  }

  // The texts of the boxes the runner has collected, oldest first. They pile up over a test, so
  // one that checks several rounds clears runner.messages between them.
  std::vector<QString> plainTexts() const {
    std::vector<QString> out;
    for (const auto& m : runner.messages) out.push_back(m.text);
    return out;
  }
};

// ---- Script page -------------------------------------------------------------------------------------------

TEST_F(Pages, TheScriptPageShowsItsTextsInEachScriptsFont) {
  frmSelOp& p = scriptPage();
  EXPECT_TRUE(p.isVisible());
  // Showing the page records its number; the settings test below puts another number there to see
  // it written back.
  EXPECT_EQ(setting(kProduct, "CurrentForm"), "1");
  EXPECT_FALSE(p.swfBack->Enabled());
  EXPECT_FALSE(p.cmdCancel->isEnabled());
  EXPECT_EQ(ui::caption(p.Label1), "2.0 QX");
  EXPECT_FALSE(p.imgMain->pixmap().isNull());
  EXPECT_EQ(ui::caption(p.lblMainInfo1), "Karvelo: ek ke baad ek");
  // Captions in Hindi whatever ScriptName said (English letters come through the conversion as they are).
  EXPECT_EQ(ui::shownText(p.cmdNext), "Aage");
  EXPECT_EQ(ui::shownText(p.lblMainInfo), "Swagat");

  // The fixed texts, converted from the stored code to the display code, read as Marathi and Hindi.
  EXPECT_EQ(ui::shownText(p.lblURLMRInfo), QString::fromUtf8("सेटिंग्ज"));
  EXPECT_EQ(ui::shownText(p.lblURLHNInfo), QString::fromUtf8("सेटिंग्ज"));
  EXPECT_TRUE(ui::shownText(p.lblURLMRInfo1).startsWith(QString::fromUtf8("वरील तसेच पुढील सर्व")))
      << ui::shownText(p.lblURLMRInfo1).toStdString();
  EXPECT_TRUE(ui::shownText(p.lblURLHNInfo1).contains(QString::fromUtf8("हिंदी"))) << ui::shownText(p.lblURLHNInfo1).toStdString();
  const ui::ScriptFont dv = GetScriptFont(clsRegistry(), "DV");
  // caption() is compared in the display font's own code and shownText() as Unicode, so this line
  // checks the stored characters themselves against a conversion done here with the same two
  // codes.
  EXPECT_EQ(ui::caption(p.lblURLMRInfo1), TextCodeConverter().ConvertText(languageHint("DV"), dv.FontCodeIP, dv.FontCodeOP));
  EXPECT_EQ(ui::shownText(p.lblURLENInfo), "Settings");

  // Each block in its own script's face, bold, at its size.
  registry.set(std::string(kLanguage) + "EN", "FontName", "DejaVu Serif");
  registry.set(std::string(kLanguage) + "EN", "FontSize", "13");
  frame.loaded(kScriptPage)->hide();
  frame.show(kScriptPage);
  const QFont en = p.lblURLENInfo1->property("karveloFont").value<QFont>();
  EXPECT_EQ(en.family(), "DejaVu Serif");
  EXPECT_EQ(en.pointSize(), 13);
  EXPECT_TRUE(en.bold());
  // The Hindi block keeps the font stored for HN, which shows that the change to EN reached its
  // own block and no other script's.
  const QFont info = p.lblMainInfo1->property("karveloFont").value<QFont>();
  EXPECT_TRUE(info.bold());
  EXPECT_EQ(info.family().toStdString(), GetScriptFont(clsRegistry(), "HN").FontName);
  EXPECT_TRUE(errors->reported.empty());
}

TEST_F(Pages, AMissingInfoTextSaysSoAndKeepsTheCaption) {
  frmSelOp& p = scriptPage();
  // Removed only after the first activation has read it. The second activation then has an old
  // caption to keep; removed earlier, there would be none and the caption check would prove
  // nothing.
  fs::remove(install.path() / "help" / "lumboHN.txt");
  answer({"Ok"});
  p.hide();
  frame.show(kScriptPage);
  EXPECT_EQ(messageIds, std::vector<std::string>{"msg027"});
  EXPECT_EQ(ui::caption(p.lblMainInfo1), "Karvelo: ek ke baad ek");
  EXPECT_TRUE(p.isVisible());
}

TEST_F(Pages, AFontFlagThatIsNoBooleanEndsTheActivationWithItsReport) {
  // Set before the first load, so the very first activation meets it. The failing read is
  // reported, not thrown to the caller, and the page is on show all the same, just without the
  // texts of the later steps.
  registry.set(std::string(kLanguage) + "DV", "FontBold", "");
  frmSelOp& p = scriptPage();
  EXPECT_EQ(errors->reported, (std::vector<std::pair<std::string, int32_t>>{{"mdi_fm.load", 13}}));
  EXPECT_EQ(ui::caption(p.lblMainInfo1), "");  // the steps after the failing one did not run
  EXPECT_TRUE(p.isVisible());
}

TEST_F(Pages, MemoryThatRunsOutInAnActivationStepStartsEditFixerAndThePageGoesOn) {
  // Loaded without being shown, so the hook is in place before the activation steps run.
  frame.load(kScriptPage);
  auto& p = static_cast<frmSelOp&>(*frame.loaded(kScriptPage));
  // The second step captions the language blocks; the steps after it still run.
  p.beforeStep = [](int step) {
    // Lost memory costs this one step: its caption stays empty while the main text and the Next
    // caption still arrive. A run-time error, as in the test above, ends the whole activation
    // instead.
    if (step == 2) throw std::bad_alloc();
  };
  frame.show(kScriptPage);
  expectEditFixerStarted();
  EXPECT_TRUE(errors->reported.empty());
  EXPECT_TRUE(p.isVisible());
  EXPECT_EQ(ui::caption(p.lblURLMRInfo), "");
  EXPECT_EQ(ui::caption(p.lblMainInfo1), "Karvelo: ek ke baad ek");
  EXPECT_EQ(ui::shownText(p.cmdNext), "Aage");
}

TEST_F(Pages, GetScriptFontReadsTheSettingsAsBasicDoes) {
  const std::string key = std::string(kLanguage) + "HN";
  registry.set(key, "FontName", "DVB-TTSurekh");
  // A size with a fraction ends as a whole number: 12.5 gives 12, not 13.
  registry.set(key, "FontSize", "12.5");
  registry.set(key, "FontItalic", "1");
  registry.set(key, "FontBold", "True");
  registry.set(key, "FontUnderline", "false");
  registry.set(key, "FontStrikeThru", "0");
  // The code is read from its leading digits: 1000105x gives 1000105.
  registry.set(key, "FontCodeIP", "1000105x");
  registry.set(key, "FontCodeOP", "");
  const ui::ScriptFont f = GetScriptFont(clsRegistry(), "HN");
  EXPECT_EQ(f.FontName, "DVB-TTSurekh");
  EXPECT_EQ(f.FontSize, 12);
  EXPECT_TRUE(f.FontItalic);
  EXPECT_TRUE(f.FontBold);
  EXPECT_FALSE(f.FontUnderline);
  EXPECT_FALSE(f.FontStrikeThru);
  EXPECT_EQ(f.FontCodeIP, 1000105);
  EXPECT_EQ(f.FontCodeOP, 0);
  // Each flag in turn is made unreadable and then set to False again, so the next round's throw
  // can only come from the flag it names.
  for (const char* flag : {"FontItalic", "FontBold", "FontUnderline", "FontStrikeThru"}) {
    registry.set(key, flag, "yes");
    EXPECT_THROW(GetScriptFont(clsRegistry(), "HN"), RunTimeError) << flag;
    registry.set(key, flag, "False");
  }
}

TEST_F(Pages, HelpOpensTheScriptPagesContextOrSaysTheFileIsMissing) {
  struct Case {
    const char* script;
    HelpCall call;
  };
  // The script must match exactly: EN has a context of its own, while en gets the same empty call
  // as HN.
  const Case cases[] = {{"DV", {15, 2110}}, {"EN", {15, 2010}}, {"HN", {0, 0}}, {"", {0, 0}}, {"en", {0, 0}}};
  for (const Case& c : cases) EXPECT_EQ(scriptPageHelp(c.script), c.call) << c.script;

  frmSelOp& p = scriptPage();
  struct Shown {
    const char* script;
    bool found;
  };
  // The test's help has English pages only, with the script page's context.
  for (const Shown& s : {Shown{"EN", true}, Shown{"DV", false}, Shown{"HN", false}}) {
    // Cleared each round, as an empty list is what tells that help was found.
    runner.messages.clear();
    // Help goes by HelpScriptName, a value of its own beside ScriptName, which the captions and
    // the tips tests use.
    registry.set(kProduct, "HelpScriptName", s.script);
    p.swfHelp->Click();
    EXPECT_EQ(runner.messages.empty(), s.found) << s.script;
    if (!s.found) {
      EXPECT_EQ(plainTexts(), std::vector<QString>{"Help file not found"}) << s.script;
    }
  }
  // EN came first in the loop, so this also shows that the two misses after it left the page
  // already open in the help window.
  EXPECT_NE(ui::helpWindow().browser->toPlainText().indexOf("The script page"), -1);
}

TEST_F(Pages, ExitClosesOnlyOnOk) {
  frmSelOp& p = scriptPage();
  // The image button is tried with Cancel and the caption with Ok, so both ways out are seen to
  // lead to the same question and to store its answer in strExitAnswer.
  answer({"Cancel"});
  p.swfExit->Click();
  EXPECT_EQ(messageIds, std::vector<std::string>{"msg014"});
  EXPECT_EQ(g->strExitAnswer, "Cancel");
  EXPECT_EQ(recorded.ends, 0);
  EXPECT_TRUE(p.isVisible());
  EXPECT_NE(frame.loaded(kScriptPage), nullptr);

  answer({"Ok"});
  p.cmdExit_Click();
  EXPECT_EQ(g->strExitAnswer, "Ok");
  EXPECT_EQ(recorded.ends, 1);
  // The page has been unloaded by now, so it is asked for through the frame and p is no longer
  // touched.
  EXPECT_EQ(frame.loaded(kScriptPage), nullptr);
}

TEST_F(Pages, ClosingTheWindowAsksTheSameQuestion) {
  frmSelOp& p = scriptPage();
  // The first close takes Cancel and is refused, leaving the page on show; the second takes Ok and
  // ends the wizard. That gives two questions but one end.
  answer({"Cancel", "Ok"});
  p.close();
  EXPECT_TRUE(p.isVisible());
  EXPECT_EQ(recorded.ends, 0);
  p.close();
  EXPECT_EQ(messageIds, (std::vector<std::string>{"msg014", "msg014"}));
  EXPECT_EQ(recorded.ends, 1);
}

TEST_F(Pages, SettingsAppliedRestartTheWizardAndSettingsLeftReCaptionThePage) {
  // What the installation and the splash have written before the script page shows.
  clsRegistry r;
  // Done before the page is shown and the settings dialog opened, as the dialog works on these
  // stored values.
  seedInstallSettings(r, install.path());
  registry.set("Software\\Karvelo\\Input", "RefFormatFile", "IP");
  registry.set("Software\\Karvelo\\Input", "PrevRefFormatFile", "IP");
  registry.set("Software\\Karvelo\\Input", "Format", "0");
  frmSelOp& p = scriptPage();
  // Closed without applying: the page stays, captioned again.
  registry.set(kProduct, "CurrentForm", "3");
  ui::setCaption(p.cmdNext, "changed");
  p.cmdSettings_Click();
  EXPECT_NE(std::find(runner.shown.begin(), runner.shown.end(), "frmSettings"), runner.shown.end());
  EXPECT_EQ(recorded.restarts, 0);
  EXPECT_EQ(setting(kProduct, "CurrentForm"), "1");
  EXPECT_EQ(ui::shownText(p.cmdNext), "Aage");

  // Applied: msg044, a new wizard, and this one ends.
  runner.on("frmSettings", [](QDialog& d) {
    auto& s = static_cast<pathhand::frmSettings&>(d);
    s.applyClick();
    s.hide();
  });
  answer({"Ok", "Ok"});
  p.swfSetting->Click();
  // Just the last id is checked, so messages that come before msg044 are left open here.
  EXPECT_EQ(messageIds.back(), "msg044");
  EXPECT_EQ(recorded.restarts, 1);
  EXPECT_EQ(recorded.ends, 1);
}

TEST_F(Pages, NextWaitsForTheInputPage) {
  auto only = scriptPageOnly();
  // Hides the fixture's frame of the same name, so every use below goes to the frame that lacks
  // the input page.
  PageFrame& frame = *only;
  frame.show(kScriptPage);
  frmSelOp& p = static_cast<frmSelOp&>(*frame.loaded(kScriptPage));
  EXPECT_FALSE(p.swfNext->Enabled());
  EXPECT_FALSE(p.cmdNext->isEnabled());
  EXPECT_FALSE(p.swfNext->toolTip().isEmpty());
  // Called directly, past the disabled label, to show that the handler itself stays put when there
  // is no page to go to.
  p.cmdNext_Click();
  EXPECT_TRUE(p.isVisible());

  frame.registerPage(kInputPage, [](PageFrame& f) { return std::make_unique<ShownPage>(f); });
  // The page was activated before the input page was registered, so Next has to be worked out
  // again by hand.
  p.enableNext();
  EXPECT_TRUE(p.swfNext->Enabled());
  p.swfNext->Click();
  EXPECT_FALSE(p.isVisible());
  auto* input = static_cast<ShownPage*>(frame.loaded(kInputPage));
  ASSERT_NE(input, nullptr);
  EXPECT_TRUE(input->isVisible());
  EXPECT_EQ(input->activations, 1);
  // Shown again later, the page is the same one, activated again.
  input->hide();
  frame.show(kInputPage);
  EXPECT_EQ(frame.loaded(kInputPage), input);
  EXPECT_EQ(input->activations, 2);
}

// ---- Splash ------------------------------------------------------------------------------------------------

TEST_F(Pages, TheSplashWaitsBySevenOrThreeAndAHalfSeconds) {
  struct Case {
    const char* quickStart;
    int interval;
  };
  // The value is read as a leading number and tested against zero: 2x reads as 2 and -1 is not
  // zero, so both give 3500, while abc and 0.0 read as zero and give 7000.
  const Case cases[] = {{"", 7000}, {"0", 7000}, {"abc", 7000}, {" 0.0", 7000}, {"1", 3500}, {"2x", 3500}, {"-1", 3500}};
  for (const Case& c : cases) {
    registry.set(kProduct, "QuickStart", c.quickStart);
    // Made anew for each case, so that Form_Load reads the value just set and starts a timer of
    // its own.
    frmSplash splash(frame);
    splash.Form_Load();
    EXPECT_EQ(splash.Timer1->interval(), c.interval) << c.quickStart;
    EXPECT_TRUE(splash.Timer1->isActive());
    EXPECT_EQ(setting(kProduct, "Version"), "2.0");
  }
}

TEST_F(Pages, TheSplashChoosesTheInputFormatListByTheWordTest) {
  for (const auto& [word, list] : {std::pair{"LibreOffice", "WI"}, std::pair{"", "IP"}}) {
    // Written through clsRegistry because the key lies under HKEY_CLASSES_ROOT, a root that
    // registry.set has no argument for. Both list names must follow the word, the previous one
    // too.
    clsRegistry().WriteValue(kHkeyClassesRoot, "Word.Application", "", word);
    frmSplash splash(frame);
    splash.Form_Load();
    EXPECT_EQ(setting("Software\\Karvelo\\Input", "RefFormatFile"), list);
    EXPECT_EQ(setting("Software\\Karvelo\\Input", "PrevRefFormatFile"), list);
  }
}

TEST_F(Pages, TheSplashPreloadsTheScriptPageAndShowsItAtTheTick) {
  registry.set(kProduct, "QuickStart", "0");
  frmSplash splash(frame);
  ui::formRunner().showModeless(splash);
  splash.Form_Load();
  auto* page = static_cast<frmSelOp*>(frame.loaded(kScriptPage));
  ASSERT_NE(page, nullptr);
  // Loaded and already captioned but not yet on show: the preload leaves the showing to the tick.
  EXPECT_FALSE(page->isVisible());
  EXPECT_EQ(ui::shownText(page->lblURLMRInfo), QString::fromUtf8("सेटिंग्ज"));
  ASSERT_NE(splash.movie, nullptr);
  EXPECT_TRUE(splash.movie->isValid());
  // Called directly instead of waiting out the seven seconds. The tick must also stop the timer,
  // or it would come round again with the wizard under way.
  splash.Timer1_Timer();
  EXPECT_TRUE(page->isVisible());
  EXPECT_FALSE(splash.isVisible());
  EXPECT_FALSE(splash.Timer1->isActive());
  EXPECT_EQ(setting(kProduct, "CurrentForm"), "1");
}

TEST_F(Pages, QuickStartPreloadsTheInputPageAndAKeyStillShowsTheScriptPage) {
  registry.set(kProduct, "QuickStart", "1");
  {
    // Without an input page the quick start opens the script page.
    auto only = scriptPageOnly();
    frmSplash splash(*only);
    splash.Form_Load();
    // The quick start falls back to the script page when its own target is not registered.
    EXPECT_EQ(splash.quickStartPage(), kScriptPage);
    splash.Timer1_Timer();
    EXPECT_TRUE(only->loaded(kScriptPage)->isVisible());
    only->loaded(kScriptPage)->hide();
  }
  PageFrame second{*g, actions()};
  registerWizardPages(second);
  second.registerPage(kInputPage, [](PageFrame& f) { return std::make_unique<ShownPage>(f); });
  frmSplash splash(second);
  splash.Form_Load();
  ASSERT_NE(second.loaded(kInputPage), nullptr);
  // A quick start preloads its own target only. The script page is loaded when the key asks for
  // it.
  EXPECT_EQ(second.loaded(kScriptPage), nullptr);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  // sendEvent delivers the key before it returns, so the checks below need no event loop. The key
  // cuts the wait short and goes to the script page, where the tick would have opened the
  // preloaded input page.
  QCoreApplication::sendEvent(&splash, &key);
  EXPECT_TRUE(second.loaded(kScriptPage)->isVisible());
  EXPECT_FALSE(second.loaded(kInputPage)->isVisible());
  EXPECT_FALSE(splash.Timer1->isActive());
}

TEST_F(Pages, AMissingAnimationIsReportedAndTheFirstPageStillOpens) {
  // Removed before Form_Load looks for it. The failure is reported, but the timer still has to
  // run, as the tick is what opens the first page.
  fs::remove(install.path() / "images" / "splash.gif");
  frmSplash splash(frame);
  splash.Form_Load();
  EXPECT_EQ(errors->reported, (std::vector<std::pair<std::string, int32_t>>{{"FrmSplash_load", 53}}));
  EXPECT_TRUE(splash.Timer1->isActive());
  EXPECT_EQ(recorded.ends, 0);
}

// ---- Balloon tips ------------------------------------------------------------------------------------------

// The tips made since the table held `from` entries, by control (earlier entries may belong to forms gone).
std::map<const QWidget*, std::vector<std::string>> tipsSince(size_t from) {
  std::map<const QWidget*, std::vector<std::string>> out;
  const auto& table = ui::subclassTable();
  for (size_t i = from; i < table.size(); ++i) out[table[i]->tool()].push_back(table[i]->text());
  return out;
}

TEST_F(Pages, TipsComeFromTheHindiCaptionsOfSwfImageButtonsOnly) {
  QDialog form;
  form.setObjectName("frmTipTest");
  auto* swfA = ui::imageButton(&form, "swfA", 0, 0);
  ui::imageButton(&form, "btnB", 600, 0);
  ui::captionLabel(&form, "swfC", 0, 600, 600, 300);
  // The right kind of control with the right prefix but no caption row, so it must get no tip
  // either.
  ui::imageButton(&form, "swfD", 1200, 0);
  install.captions("frmTipTest", {{"swfA", "a-dv", "a-hn", "a-en"},
                                  {"swfA", "a2-dv", "a2-hn", "a2-en"},
                                  {"btnB", "b-dv", "b-hn", "b-en"},
                                  {"swfC", "c-dv", "c-hn", "c-en"}});
  for (const char* script : {"EN", "DV"}) {
    registry.set(kProduct, "ScriptName", script);
    // The second round adds tips to the same button again; counting from here leaves out those of
    // the first.
    const size_t from = ui::subclassTable().size();
    SetToolTip(&form);
    // Two rows, two tips; no tip for a control that is no image button, or an image button not named swf.
    const auto tips = tipsSince(from);
    ASSERT_EQ(tips.size(), 1u) << script;
    EXPECT_EQ(tips.begin()->first, swfA);
    EXPECT_EQ(tips.begin()->second, (std::vector<std::string>{"a-hn", "a2-hn"})) << script;
  }
}

TEST_F(Pages, AnEmptyOrMissingCaptionTableFailsToTheCallingForm) {
  QDialog form;
  form.setObjectName("frmNoTips");
  ui::imageButton(&form, "swfA", 0, 0);
  // The order matters. The first round creates the table without rows, which fails for want of a
  // record, and drops it at its end; the second then finds no table at all and fails with the
  // other number.
  for (const auto& [rows, number] : {std::pair{true, db::kNoCurrentRecord}, std::pair{false, db::kTableNotFound}}) {
    if (rows) install.captions("frmNoTips", {});
    try {
      SetToolTip(&form);
      ADD_FAILURE() << "no failure for " << number;
    } catch (const db::DbError& e) {
      EXPECT_EQ(e.number(), number);
    }
    if (rows) db::Database::open(install.path() / "captions.dll").dropTable("frmNoTips");
  }
  // The script page's load has no trap of its own: a page without tips does not load.
  install.captions("frmSelOp", {});
  // The failure comes out of load() to the caller, unlike one in an activation step, which is
  // reported while the page stays.
  EXPECT_THROW(frame.load(kScriptPage), db::DbError);
}

// ---- Font-code search --------------------------------------------------------------------------------------

TEST_F(Pages, TheSearchHandsBackTheChosenCodeAndCancelEmptiesIt) {
  g->SearchFontCode = "kept";
  // Goes the way a user would: type a name, let the change fill the grid, take the first row by
  // double click, then Done. ASSERT_GT leaves only this handler, so after an empty grid the test
  // goes on to the checks below.
  runner.on("frmSearchCode", [](QDialog& d) {
    auto& s = static_cast<frmSearchCode&>(d);
    s.ucSelectFont1->txtFontName->setText("Surekh");
    s.ucSelectFont1->fontNameChanged();
    ASSERT_GT(s.ucSelectFont1->dbgFontName->rowCount(), 0);
    s.ucSelectFont1->dbgFontName->setCurrentCell(0, 0);
    s.ucSelectFont1->gridDoubleClick();
    s.ucSelectFont1->doneClick();
  });
  {
    frmSearchCode search(*g);
    ui::formRunner().runModal(search);
  }
  EXPECT_NE(g->SearchFontCode, "kept");
  EXPECT_FALSE(g->SearchFontCode.empty());
  // Kept so that the last part starts from a real code, which a cancel would have emptied.
  const std::string found = g->SearchFontCode;

  runner.on("frmSearchCode", [](QDialog& d) { static_cast<frmSearchCode&>(d).ucSelectFont1->cancelClick(); });
  {
    frmSearchCode search(*g);
    ui::formRunner().runModal(search);
  }
  EXPECT_EQ(g->SearchFontCode, "");

  // Closed without Done: both values stay.
  g->SearchFontCode = found;
  // Set to a known number, so that a write made by a mere close would show.
  g->SearchFontId = 5;
  {
    frmSearchCode search(*g);
    ui::formRunner().runModal(search);
  }
  EXPECT_EQ(g->SearchFontCode, found);
  EXPECT_EQ(g->SearchFontId, 5);
}

}  // namespace
}  // namespace karvelo::wizard::test

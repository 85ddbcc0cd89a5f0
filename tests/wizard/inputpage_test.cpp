// The input page: its options and code lists, its activation, Browse, Table, the preview, Search and Next
// (with an output page of the test's own), Help, Exit; and the splash's quick start onto it. Driven offscreen
// over an install folder of the test's own, with the dialogs answered by script.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

#include "addcodelist.h"
#include "cp1252.h"
#include "dialogs.h"
#include "help.h"
#include "inputpage.h"
#include "pathhand.h"
#include "sourceview.h"
#include "wizard_env.h"

namespace karvelo::wizard::test {
namespace {

constexpr char kProduct[] = "Software\\Karvelo";
constexpr char kInput[] = "Software\\Karvelo\\Input";
constexpr char kOutput[] = "Software\\Karvelo\\Output";

// The output page as the input page sees it: its named controls and the calls Next makes.
class StandInOutputPage : public WizardPage, public OutputPageCalls {
 public:
  explicit StandInOutputPage(PageFrame& f) : WizardPage(f, "frmSelectOp") {
    cmbCodeOp = new QComboBox(this);
    cmbCodeOp->setObjectName("cmbCodeOp");
    txtFileNmOp = ui::captionLabel(this, "txtFileNmOp", 0, 0, 3000, 300);
    txtTblNmOp = new QLineEdit(this);
    txtTblNmOp->setObjectName("txtTblNmOp");
  }
  QComboBox* cmbCodeOp;
  QLabel* txtFileNmOp;
  QLineEdit* txtTblNmOp;
  // Calls are kept in the order they arrive, so a test can check their sequence and not just that
  // they happened.
  std::vector<std::string> calls;
  // Counted rather than flagged, so that a test can tell one activation from two. Loading the page
  // through the frame does not add to it.
  int activations = 0;
  void Form_Activate() override { ++activations; }
  std::string CheckForValidOutPut() override { return {}; }
  void EnableOkButt() override { calls.push_back("EnableOkButt"); }
  // The argument becomes part of the recorded text, so one comparison of calls covers both the
  // order and the flag.
  void DisplayTblTxtBox(bool show) override { calls.push_back(show ? "DisplayTblTxtBox(True)" : "DisplayTblTxtBox(False)"); }
  void GetValues() override {}
};

// The table layer as Table and Next reach it: the table the dialog gives, and the field choices asked for.
struct ScriptedRoad : DatabaseRoad {
  // What GetTableName returns. Left empty, it plays a table dialog that was cancelled.
  std::string table;
  std::vector<std::string> askedConnect;
  std::vector<std::pair<std::string, bool>> fieldChoices;  // the table, and the all-fields flag
  ConvertResult convert(CFormatConv&) override { return false; }
  void probe(const std::string&, const std::string&, bool, bool) override {}
  std::string GetTableName(CFormatConv&, const std::string&, const std::string& connect, bool) override {
    askedConnect.push_back(connect);
    return table;
  }
  ConvertResult SelFields(CFormatConv&, const std::string&, const std::string& t, const std::string&,
                          bool* all) override {
    // A null flag pointer is recorded as false, the same as a flag that is set to false.
    fieldChoices.emplace_back(t, all != nullptr && *all);
    return true;
  }
  bool DisplayTable(CFormatConv&, const std::string&) override { return true; }
  std::string GetTableNameDialog(CFormatConv&, const std::string&, std::string&, bool*) override { return {}; }
  FieldChoice TakeFields(CFormatConv&, const std::vector<std::string>&) override { return {}; }
};

// A code list as AddCodeList fills it, by display texts.
std::vector<std::string> codeList(const std::string& type) {
  QComboBox box;
  ui::ComboBoxControl control(&box);
  // The expected lists come from the same AddCodeList the program uses, so tests name a list and
  // not its entries. Two types have a filling method of their own; every other type goes to
  // AddComboList, for example "NW", "WB" or "01".
  if (type == "ETH") catalogs::AddCodeList().AddComboListEng(control, type);
  else if (type == "EngOp") catalogs::AddCodeList().AddComboListEngOp(control);
  else catalogs::AddCodeList().AddComboList(control, type);
  std::vector<std::string> out;
  // The box holds Unicode text. Converting it to cp1252 bytes lets it be compared with codeText(),
  // kEnglishFiles and the names that GetCodeItem takes.
  for (int i = 0; i < box.count(); ++i) out.push_back(cp1252::fromUtf8(box.itemText(i).toStdString()));
  return out;
}

std::vector<std::string> entries(const QComboBox* box) {
  std::vector<std::string> out;
  for (int i = 0; i < box->count(); ++i) out.push_back(cp1252::fromUtf8(box->itemText(i).toStdString()));
  return out;
}

// Fixture for the page tests. SetUp writes the settings and swaps in the scripted table layer
// before a page exists; page() then loads and shows the input page. Tests that press Next call
// withOutputPage() first, and the helpers below drive Browse through the scripted runner.
class InputPage : public WizardTest {
 protected:
  // Declared before frame, which is built from *g and so has to be destroyed before it.
  std::unique_ptr<Globals> g = globals();
  PageFrame frame{*g, actions()};
  fs::path work;
  // Shared with the converter's module, so a test can set the table to give and afterwards read
  // what the page asked for.
  std::shared_ptr<ScriptedRoad> road = std::make_shared<ScriptedRoad>();

  // The settings are written here because the page reads them while it loads. A test that needs
  // other values either writes them before page() or writes them later and calls showAgain().
  void SetUp() override {
    WizardTest::SetUp();
    registry.set(kInput, "RefCodeFile", "NW");
    registry.set(kInput, "Code", "0");
    registry.set(kInput, "RefFormatFile", "IP");
    registry.set(kInput, "PrevRefFormatFile", "IP");
    registry.set(kOutput, "Code", "0");
    registry.set(kOutput, "IpFormatChanged", "0");
    registry.set(kProduct, "QuickStart", "0");
    work = install.root() / "work";
    fs::create_directories(work);
    // The work folder is made first and then stored as both folders, so that Browse starts where
    // the tests put their files.
    registry.set(kInput, "PrevFolder", work.string());
    registry.set(kInput, "Folder", work.string());
    // The wizard's one format converter, over a table layer of the test's own.
    auto module = std::make_shared<TranscoderModule>();
    module->databaseRoad = road;
    // Replaces the converter that Globals came with. It is done before any page is loaded, so the
    // pages and fileIp() work on this one.
    g->objCFormat.FormatConv = std::make_unique<CFormatConv>(module);
    registerWizardPages(frame);
  }

  // The first call loads the page as well as showing it. The cast is unchecked and relies on
  // registerWizardPages having registered a frmSelect under kInputPage.
  frmSelect& page() {
    frame.show(kInputPage);
    return static_cast<frmSelect&>(*frame.loaded(kInputPage));
  }
  StandInOutputPage& withOutputPage() {
    frame.registerPage(kOutputPage, [](PageFrame& f) { return std::make_unique<StandInOutputPage>(f); });
    return static_cast<StandInOutputPage&>(frame.load(kOutputPage));
  }
  // Shows the page again, as Back on the output page or the end of a run does.
  void showAgain(frmSelect& p) {
    // Hiding first makes the following show a new activation of the same page object, so settings
    // changed since the last one are read again while the page's own state is kept.
    p.hide();
    frame.show(kInputPage);
  }
  CFileInfo& fileIp() { return g->objCFormat.FormatConv->FileIp(); }

  // Browse on a file of the work folder in the format at that position of the input list.
  void browseTo(frmSelect& p, const std::string& file, int format) {
    // The file name and format are captured by value because the script runs later, when the
    // dialog opens. The format is chosen before the file is looked up, so the search is made in
    // the list as that format leaves it.
    runner.on("frmDialog", [file, format](QDialog& d) {
      auto& f = static_cast<ui::frmDialog&>(d);
      f.cmbFormat->setCurrentIndex(format);
      const auto found = f.File1->findItems(QString::fromStdString(file), Qt::MatchExactly);
      // An ASSERT leaves only the lambda, not the test: a file that is not listed is recorded as a
      // failure, nothing is chosen, and the test goes on.
      ASSERT_EQ(found.size(), 1) << file;
      f.File1->setCurrentItem(found.front());
      f.fileDoubleClick();
    });
    p.swfBrow->Click();
  }
  void browseCancelled(frmSelect& p) {
    runner.on("frmDialog", [](QDialog& d) { static_cast<ui::frmDialog&>(d).cancelClick(); });
    p.cmdBrowIp_Click();
  }
  // A text file input chosen by Browse.
  fs::path textInput(frmSelect& p, const std::string& name = "letter.txt") {
    // The file has to exist before the dialog opens, or browseTo would not find it in the list.
    // Position 0 is the text format, which ends as the connect string "TXT;".
    InstallFolder::writeFile(work / name, "abc");
    browseTo(p, name, 0);
    return work / name;
  }
};

// ---- Rules as tables ---------------------------------------------------------------------------------------

TEST(InputPageRules, HelpContextsFollowTheScriptTheOptionAndTheFile) {
  struct Case {
    const char* script;
    bool direction;
    const char* file;
    HelpCall call;
  };
  // With the direction flag set the file does not count: "DV" gives 2107 and "EN" gives 2007, as
  // they do for a blank name. Otherwise the extension decides. Its case matters, so "A.TXT" gives
  // 2004, while a trailing blank does not, so "a.txt " gives 2001. A script other than exactly
  // "DV" or "EN" gives {0, 0}.
  const Case cases[] = {
      {"DV", true, "/d/a.txt", {15, 2107}},   {"DV", false, "", {15, 2107}},      {"DV", false, "  ", {15, 2107}},
      {"DV", false, "/d/a.txt", {15, 2101}},  {"DV", false, "/d/a.rtf", {15, 2101}}, {"DV", false, "/d/a.doc", {15, 2101}},
      {"DV", false, "/d/a.p65", {15, 2101}},  {"DV", false, "/d/a.mdb", {15, 2104}}, {"DV", false, "/d/a.docx", {15, 2104}},
      {"EN", true, "", {15, 2007}},           {"EN", false, "", {15, 2007}},      {"EN", false, "/d/A.TXT", {15, 2004}},
      {"EN", false, "/d/a.txt ", {15, 2001}}, {"EN", false, "/d/a.dbf", {15, 2004}}, {"EN", true, "/d/a.txt", {15, 2007}},
      {"HN", false, "/d/a.txt", {0, 0}},      {"en", false, "", {0, 0}},          {"", true, "", {0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(inputPageHelp(c.script, c.direction, c.file), c.call) << c.script << " " << c.direction << " " << c.file;
}

TEST(InputPageRules, LongNamesAreShortenedForTheEyeOnly) {
  // A writable array, because mkdtemp replaces the six X characters in place.
  char tmpl[] = "/tmp/karvelo-names-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  // Builds a path of exactly the given total length. The folder with its slash takes 26 characters
  // and ".txt" takes 4, so named(45) gets 15 letters n. A length below 30 would make the unsigned
  // subtraction wrap round.
  auto named = [&](size_t length) {
    const std::string base = (dir / "").string();
    return base + std::string(length - base.size() - 4, 'n') + ".txt";
  };
  // The two sides of the limit and one well past it: 45 characters are shown whole, 46 are the
  // first to be shortened. Shortened names come out at 20 + 4 + 20 = 44 characters whatever their
  // length was.
  const std::string at45 = named(45), at46 = named(46), at80 = named(80);
  for (const std::string& p : {at45, at46, at80}) InstallFolder::writeFile(p, "x");
  EXPECT_EQ(shownInputName(at45), at45);
  EXPECT_EQ(shownInputName(""), "");
  for (const std::string& p : {at46, at80}) {
    const std::string s = shownInputName(p);
    EXPECT_EQ(s, p.substr(0, 20) + "...." + p.substr(p.size() - 20)) << p;
  }
  // Something that is not there cannot be shown.
  EXPECT_EQ(shownInputName(named(46) + "x"), "");
  // Only a name that needs shortening is looked for on disk. This one has 41 characters and comes
  // back whole although no such file exists, while the missing one of 47 characters above gives an
  // empty text.
  EXPECT_EQ(shownInputName(named(40) + "x"), named(40) + "x");
  fs::remove_all(dir);
}

// ---- Loading, activation and the options -------------------------------------------------------------------

TEST_F(InputPage, LoadingEndsOnTheProductListWhateverWasStored) {
  struct Case {
    const char* ref;
    const char* code;
    const char* prevRef;  // PrevRefCodeFile afterwards
    int chosen;
  };
  // Whatever list was stored, the page ends on "NW" with the stored position applied to that list.
  // Only the two translation directions are carried over to PrevRefCodeFile. Position -1 is
  // accepted and leaves nothing chosen.
  const Case cases[] = {{"NW", "2", "", 2}, {"WB", "3", "", 3}, {"EtoM", "0", "EtoM", 0}, {"MtoE", "1", "MtoE", 1},
                        {"", "4", "", 4},   {"XX", "-1", "", -1}};
  const std::vector<std::string> product = codeList("NW");
  // The cases choose positions up to 4 and product is indexed with them below, so at least five
  // entries are needed.
  ASSERT_GT(product.size(), 4u);
  for (const Case& c : cases) {
    registry.set(kInput, "RefCodeFile", c.ref);
    registry.set(kInput, "PrevRefCodeFile", "");
    registry.set(kInput, "Code", c.code);
    // A frame of its own for each case makes the page load again from the settings just written; a
    // page that is already loaded would not go through loading a second time.
    PageFrame f{*g, actions()};
    registerWizardPages(f);
    // load() without show() keeps activation out of it, so the checks see what loading alone
    // leaves behind.
    auto& p = static_cast<frmSelect&>(f.load(kInputPage));
    EXPECT_TRUE(p.optNonWeb->isChecked()) << c.ref;
    EXPECT_EQ(p.selectedRefCode(), "NW") << c.ref;
    EXPECT_EQ(entries(p.cmbCodeIp), product) << c.ref;
    EXPECT_EQ(p.cmbCodeIp->currentIndex(), c.chosen) << c.ref;
    EXPECT_EQ(setting(kInput, "RefCodeFile"), "NW") << c.ref;
    EXPECT_EQ(setting(kInput, "PrevRefCodeFile"), c.prevRef) << c.ref;
    EXPECT_TRUE(p.swfSearchI->Enabled()) << c.ref;
    EXPECT_TRUE(p.cmdSearchIp->isEnabled()) << c.ref;
    // With -1 there is no chosen entry, and product[c.chosen] would read outside the vector.
    if (c.chosen >= 0) {
      EXPECT_EQ(std::to_string(fileIp().Code()), catalogs::AddCodeList().GetCodeItem(product[c.chosen])) << c.ref;
    }
    // The table row starts hidden, the code row in its place, and Next off without a file.
    EXPECT_TRUE(p.txtTblNmIp->isHidden());
    EXPECT_EQ(p.cmbCodeIp->y(), p.txtTblNmIp->y());
    EXPECT_EQ(p.cmbCodeIp->width(), p.txtTblNmIp->width());
    EXPECT_EQ(p.lblCodeIp->y(), p.lblTblNmIp->y());
    EXPECT_EQ(p.swfSearchI->pos(), p.swfTblNmIp->pos());
    EXPECT_EQ(p.cmdSearchIp->pos(), QPoint(p.swfTblNmIp->x(), p.cmdTblNmIp->y()));
    EXPECT_EQ(p.optWeb->y(), p.cmbCodeIp->y() - 1);
    EXPECT_EQ(p.shpFontCode->y(), p.cmbCodeIp->y() - 1);
    EXPECT_FALSE(p.swfNext->Enabled());
    EXPECT_FALSE(p.cmdOk->isEnabled());
    f.end();
  }
  EXPECT_TRUE(errors->reported.empty());
}

TEST_F(InputPage, AStoredCodeThatIsNoPositionFailsTheLoading) {
  struct Case {
    const char* code;
    int32_t number;
  };
  // Text that is no number, the empty string included, fails with 13. A whole number that is not a
  // position in the list fails with 380, and -2 is among these although -1 is allowed. 1e12 is
  // taken as a number but fails with 6, apart from the positions that are merely out of range.
  for (const Case& c : {Case{"abc", 13}, Case{"", 13}, Case{"99999", 380}, Case{"-2", 380}, Case{"1e12", 6}}) {
    registry.set(kInput, "Code", c.code);
    PageFrame f{*g, actions()};
    registerWizardPages(f);
    // Caught by hand and not with EXPECT_THROW, because the number has to be taken out of the
    // exception with trapNumber. The ADD_FAILURE line is reached only when loading wrongly
    // succeeds.
    try {
      f.load(kInputPage);
      ADD_FAILURE() << "loaded with Code " << c.code;
    } catch (const std::exception& e) {
      EXPECT_EQ(trapNumber(e), c.number) << c.code;
    }
  }
}

TEST_F(InputPage, ActivationSetsThePageUpForTheSettingsItFinds) {
  struct Case {
    const char* quickStart;
    const char* language;
    bool back;
    const char *toMarathi, *fromMarathi;
  };
  // QuickStart is read by its leading number: "abc" counts as zero and keeps Back on, while "2x"
  // counts as 2 and turns it off. The language has to be exactly "Hindi"; "hindi", an empty value
  // and "Marathi" all give the Marathi captions.
  const Case cases[] = {{"0", "", true, "&Eng to Marathi", "&Marathi to Eng"},
                        {"1", "Hindi", false, "&Eng to Hindi", "&Hindi to Eng"},
                        {"abc", "Marathi", true, "&Eng to Marathi", "&Marathi to Eng"},
                        {"2x", "hindi", false, "&Eng to Marathi", "&Marathi to Eng"}};
  frmSelect& p = page();
  for (const Case& c : cases) {
    registry.set(kProduct, "QuickStart", c.quickStart);
    registry.set(kProduct, "LanguageOption", c.language);
    // Set to another value in each round, so that the "2" found afterwards must have been written
    // by this activation.
    registry.set(kProduct, "CurrentForm", "1");
    showAgain(p);
    EXPECT_EQ(p.swfBack->Enabled(), c.back) << c.quickStart;
    EXPECT_EQ(p.cmdCancel->isEnabled(), c.back) << c.quickStart;
    EXPECT_EQ(ui::caption(p.lblEngToMarathi), c.toMarathi) << c.language;
    EXPECT_EQ(ui::caption(p.lblMarathiToEnglish), c.fromMarathi) << c.language;
    EXPECT_EQ(setting(kProduct, "CurrentForm"), "2");
    EXPECT_EQ(ui::caption(p.Label1), "2.0 QX");
    EXPECT_FALSE(p.imgMain->pixmap().isNull());
    // The focus has to land on this control because it is the one that receives typed keys and
    // opens Browse for them.
    EXPECT_EQ(p.focusWidget(), p.CmdAltSpace);
  }
  // Re-captioned in Hindi whatever ScriptName says.
  EXPECT_EQ(ui::shownText(p.cmdOk), QString::fromUtf8("आगे"));
  EXPECT_TRUE(errors->reported.empty());
}

TEST_F(InputPage, TheOptionsFillTheirListsAndActivationBringsTheProductListBack) {
  frmSelect& p = page();
  struct Case {
    QRadioButton* option;
    const char* ref;
    const char* list;
    bool search;
  };
  // The page starts on the product option, so that option comes last: this way each click really
  // changes the selection and has to refill the list. Search is off only for English to Marathi.
  const Case cases[] = {{p.optWeb, "WB", "WB", true},
                        {p.OptEngToMarathi, "EtoM", "ETH", false},
                        {p.OptMarathiToEng, "MtoE", "01", true},
                        {p.optNonWeb, "NW", "NW", true}};
  for (const Case& c : cases) {
    c.option->click();
    EXPECT_TRUE(c.option->isChecked()) << c.ref;
    EXPECT_EQ(setting(kInput, "RefCodeFile"), c.ref);
    EXPECT_EQ(entries(p.cmbCodeIp), codeList(c.list)) << c.ref;
    EXPECT_EQ(p.cmbCodeIp->currentIndex(), 0) << c.ref;
    EXPECT_EQ(p.swfSearchI->Enabled(), c.search) << c.ref;
    EXPECT_EQ(p.cmdSearchIp->isEnabled(), c.search) << c.ref;
  }
  // Clicking a caption label selects its option; the English input has no font to search.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  // Only the release is sent, without a press, so the option is selected by the release over the
  // label.
  QCoreApplication::sendEvent(p.lblEngToMarathi, &release);
  EXPECT_TRUE(p.OptEngToMarathi->isChecked());
  EXPECT_EQ(entries(p.cmbCodeIp), std::vector<std::string>{kEnglishFiles});
  // This script exists to fail the test if the dialog opens at all; the click below falls on a
  // button that is switched off.
  runner.on("frmSearchCode", [](QDialog&) { ADD_FAILURE() << "searched for an English input"; });
  p.swfSearchI->Click();

  // The web list with its third entry chosen: shown again, the page is back on the product list's first entry.
  p.optWeb->click();
  // An entry other than the first is chosen so that position 0 afterwards proves a reset and is
  // not simply left over.
  p.setListIndex(2);
  showAgain(p);
  EXPECT_TRUE(p.optNonWeb->isChecked());
  EXPECT_EQ(entries(p.cmbCodeIp), codeList("NW"));
  EXPECT_EQ(p.cmbCodeIp->currentIndex(), 0);
  EXPECT_EQ(setting(kInput, "RefCodeFile"), "NW");
  // On the product list already, a code chosen there stays.
  p.setListIndex(3);
  showAgain(p);
  EXPECT_EQ(p.cmbCodeIp->currentIndex(), 3);
}

TEST_F(InputPage, ACodeTheFontDatabaseDoesNotKnowIsReportedAndKeepsTheInputCode) {
  frmSelect& p = page();
  const int32_t before = fileIp().Code();
  // The entry is added to the box alone, so it can be selected like any other but has no code
  // behind it in the font data.
  p.cmbCodeIp->addItem("No such code");
  p.setListIndex(p.cmbCodeIp->count() - 1);
  // An ASSERT, because the next check indexes the list. Exactly one report is expected, and the
  // input descriptor must still have the code read before the selection.
  ASSERT_EQ(errors->reported.size(), 1u);
  EXPECT_EQ(errors->reported[0].first, "fsel_cip.cl");
  EXPECT_EQ(fileIp().Code(), before);
}

TEST_F(InputPage, ChoosingAKindOfListTurnsViewOnOnlyWithAFileShown) {
  frmSelect& p = page();
  // Switched off by hand, so that if the button is found on later, the click on the option must
  // have done it.
  p.swfView->setEnabled(false);
  p.optWeb->click();
  EXPECT_FALSE(p.swfView->Enabled());
  textInput(p);
  // The page is on the web list at this point, so the product option goes first; in this order
  // both clicks change the selection.
  for (QRadioButton* option : {p.optNonWeb, p.optWeb}) {
    p.swfView->setEnabled(false);
    option->click();
    EXPECT_TRUE(p.swfView->Enabled());
  }
}

// ---- Browse ------------------------------------------------------------------------------------------------

TEST_F(InputPage, BrowseOnATextFileAndThenCancelled) {
  frmSelect& p = page();
  const fs::path file = textInput(p);
  EXPECT_EQ(p.FileNameIp(), file.string());
  // Compared through shownInputName because the length of the work folder's path is not fixed, and
  // the whole path may or may not fit.
  EXPECT_EQ(ui::caption(p.txtFileNmIp), shownInputName(file.string()));
  // A file without tables still gets a table name, the kNotADatabase marker. It goes to the label,
  // the descriptor and the settings alike, while the label itself stays hidden.
  EXPECT_EQ(ui::caption(p.txtTblNmIp), kNotADatabase);
  EXPECT_TRUE(p.txtTblNmIp->isHidden());
  EXPECT_TRUE(p.swfNext->Enabled());
  EXPECT_TRUE(p.cmdOk->isEnabled());
  EXPECT_TRUE(p.swfView->Enabled());
  EXPECT_TRUE(p.cmdViewIp->isEnabled());
  EXPECT_TRUE(p.cmdSourceView->isEnabled());
  EXPECT_EQ(fileIp().FileName(), file.string());
  EXPECT_EQ(fileIp().ConnectStr(), "TXT;");
  EXPECT_EQ(fileIp().TableName(), kNotADatabase);
  EXPECT_EQ(setting(kInput, "FileName"), file.string());
  EXPECT_EQ(setting(kInput, "TableName"), kNotADatabase);
  EXPECT_EQ(setting(kInput, "ConnectString"), "TXT;");
  // Compared with the descriptor and not with a literal: what matters is that the setting and the
  // descriptor agree.
  EXPECT_EQ(setting(kInput, "FileDatabase"), fileIp().FileDatabase());
  EXPECT_FALSE(setting(kInput, "FormatSelected").empty());

  // Cancelling does not go back to the earlier file. It empties the choice, the stored values with
  // it, and everything that needs a file is switched off again.
  browseCancelled(p);
  EXPECT_EQ(ui::caption(p.txtFileNmIp), "");
  EXPECT_EQ(ui::caption(p.txtTblNmIp), "");
  EXPECT_EQ(p.FileNameIp(), "");
  for (const char* value : {"FileName", "TableName", "FileDatabase", "ConnectString"})
    EXPECT_EQ(setting(kInput, value), "") << value;
  EXPECT_FALSE(p.swfView->Enabled());
  EXPECT_FALSE(p.cmdViewIp->isEnabled());
  EXPECT_FALSE(p.cmdSourceView->isEnabled());
  EXPECT_FALSE(p.swfNext->Enabled());
  EXPECT_FALSE(p.cmdOk->isEnabled());
}

TEST_F(InputPage, ALongPathIsShownShortenedAndKeptWhole) {
  frmSelect& p = page();
  // The name alone has 64 characters, more than the 45 that are shown whole, so the path is
  // shortened whatever folder it lies in.
  const std::string name = std::string(60, 'k') + ".txt";
  const fs::path file = textInput(p, name);
  const std::string shownName = ui::caption(p.txtFileNmIp);
  EXPECT_LT(shownName.size(), file.string().size());
  EXPECT_NE(shownName.find("...."), std::string::npos);
  // The descriptor, the stored values and the tip have the path itself.
  EXPECT_EQ(p.FileNameIp(), file.string());
  EXPECT_EQ(fileIp().FileName(), file.string());
  EXPECT_EQ(setting(kInput, "FileName"), file.string());
  EXPECT_EQ(p.txtFileNmIp->toolTip().toStdString(), file.string());
  EXPECT_TRUE(p.swfView->Enabled());
  EXPECT_TRUE(p.swfNext->Enabled());
  // Activated again, the file is still found where it is.
  showAgain(p);
  // Activation decides about View by looking for the file, so it has to use the whole path: the
  // caption with its four dots names no file.
  EXPECT_TRUE(p.swfView->Enabled());
}

TEST_F(InputPage, AKeyTypedOnThePageOpensBrowse) {
  frmSelect& p = page();
  // Tab carries a text of its own, "\t", so this checks that having text is not enough for a key
  // to open Browse; moving the focus must stay possible.
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
  QCoreApplication::sendEvent(p.CmdAltSpace, &tab);
  EXPECT_TRUE(std::find(runner.shown.begin(), runner.shown.end(), "frmDialog") == runner.shown.end());
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QCoreApplication::sendEvent(p.CmdAltSpace, &key);
  // No answer is scripted for the dialog here; the test asks only whether it was shown.
  EXPECT_FALSE(std::find(runner.shown.begin(), runner.shown.end(), "frmDialog") == runner.shown.end());
}

// ---- Table -------------------------------------------------------------------------------------------------

TEST_F(InputPage, TableOpensTheFieldChoiceForTheFirstTableOnly) {
  frmSelect& p = page();
  // The descriptor is filled directly, without Browse. The connect string has extra settings after
  // the first part, which Table has to cut off before it asks for the table: "Excel 8.0; HDR=NO;
  // IMEX=1;" becomes "Excel 8.0;".
  fileIp().setConnectStr("Excel 8.0; HDR=NO; IMEX=1;");
  fileIp().setFileName((work / "book.xls").string());
  fileIp().setTableName("");
  // Cancelled: the connect string is put right all the same, and nothing else changes.
  road->table = "";
  p.swfTblNmIp->Click();
  EXPECT_EQ(road->askedConnect, std::vector<std::string>{"Excel 8.0;"});
  EXPECT_EQ(fileIp().ConnectStr(), "Excel 8.0;");
  EXPECT_TRUE(road->fieldChoices.empty());
  EXPECT_EQ(ui::caption(p.txtTblNmIp), "");

  road->table = "Sales";
  p.cmdTblNmIp_Click();
  // The descriptor had no table name until now, so this counts as the first table: the field
  // choice is opened with the all-fields flag set.
  EXPECT_EQ(road->fieldChoices, (std::vector<std::pair<std::string, bool>>{{"Sales", true}}));
  EXPECT_EQ(ui::caption(p.txtTblNmIp), "Sales");
  EXPECT_EQ(fileIp().TableName(), "Sales");
  EXPECT_EQ(p.objPathHandler().TableName(), "Sales");

  road->table = "Stock";
  p.cmdTblNmIp_Click();
  // Still the one field choice from "Sales". A second table replaces the name without asking for
  // fields again.
  EXPECT_EQ(road->fieldChoices.size(), 1u);
  EXPECT_EQ(ui::caption(p.txtTblNmIp), "Stock");
  // Table writes no setting.
  EXPECT_EQ(setting(kInput, "TableName"), "");
  EXPECT_TRUE(errors->reported.empty());

  // Without the table layer, the failure is reported under the action's tag.
  g->objCFormat.FormatConv->module().databaseRoad = nullptr;
  p.cmdTblNmIp_Click();
  EXPECT_EQ(errors->reported, (std::vector<std::pair<std::string, int32_t>>{{"fmsel_tblno.cl", 429}}));
}

// ---- Next --------------------------------------------------------------------------------------------------

TEST_F(InputPage, NextStoresTheChoiceFillsTheOutputListAndShowsTheOutputPage) {
  StandInOutputPage& out = withOutputPage();
  frmSelect& p = page();
  textInput(p);
  p.setListIndex(2);
  // The code text and its item data are read before Next, so the checks below compare against what
  // was chosen and not against what Next left.
  const std::string code = p.codeText();
  const int32_t type = p.cmbCodeIp->currentData().toInt();
  // The same format as the last input's: the output's names stay.
  registry.set(kOutput, "IpFormatChanged", "0");
  // Both names get recognisable texts, because names that were empty to begin with could not show
  // whether Next had cleared them.
  ui::setCaption(out.txtFileNmOp, "/out/kept.txt");
  out.txtTblNmOp->setText("kept");
  p.swfNext->Click();
  EXPECT_TRUE(errors->reported.empty());
  EXPECT_FALSE(p.isVisible());
  EXPECT_TRUE(out.isVisible());
  EXPECT_EQ(out.activations, 1);
  EXPECT_EQ(setting(kInput, "CodeSelected"), code);
  // The same choice is stored twice, as text in CodeSelected and as a list position in Code. The
  // position is what the next loading applies to the product list.
  EXPECT_EQ(setting(kInput, "Code"), "2");
  EXPECT_EQ(setting(kInput, "RefCodeFile"), "NW");
  // The item data of the chosen code selects the output list, written with at least two digits: 3
  // asks for "03" and 12 for "12".
  EXPECT_EQ(entries(out.cmbCodeOp), codeList((type < 10 ? "0" : "") + std::to_string(type)));
  EXPECT_EQ(out.cmbCodeOp->currentIndex(), 0);
  // A text input opens neither the worksheet nor the field choice; the output's names stay.
  EXPECT_TRUE(road->fieldChoices.empty());
  EXPECT_TRUE(std::find(runner.shown.begin(), runner.shown.end(), "FrmSelectSheet") == runner.shown.end());
  EXPECT_EQ(ui::caption(out.txtFileNmOp), "/out/kept.txt");
  EXPECT_EQ(out.txtTblNmOp->text(), "kept");
  EXPECT_TRUE(out.calls.empty());
}

TEST_F(InputPage, NextChoosesTheStoredOutputCodeWhenTheListHasIt) {
  StandInOutputPage& out = withOutputPage();
  frmSelect& p = page();
  textInput(p);
  // The first product code leads to the output list "01", so its length gives the limits for the
  // stored positions below.
  const int count = int(codeList("01").size());
  ASSERT_GT(count, 2);
  struct Case {
    std::string stored;
    int chosen;
  };
  // Positions count from zero, so a value equal to the count is just past the end and falls back
  // to the first entry, as does -1. One less is the last entry and is kept. Blanks round a number
  // do not matter.
  const Case cases[] = {{std::to_string(count), 0}, {std::to_string(count - 1), count - 1}, {"-1", 0}, {"1", 1},
                        {" 2 ", 2}};
  for (const Case& c : cases) {
    registry.set(kOutput, "Code", c.stored);
    showAgain(p);
    p.cmdOk_Click();
    EXPECT_EQ(out.cmbCodeOp->currentIndex(), c.chosen) << c.stored;
    EXPECT_TRUE(out.isVisible());
    // Hidden again so that the next round's visibility check is about that round's Next.
    out.hide();
  }
  // A stored value that is no number stops Next with its report: the output page does not show.
  registry.set(kOutput, "Code", "first");
  // Unlike a position outside the list, which quietly becomes the first entry, text that is no
  // number raises 13. Next catches and reports it before the pages are changed over, so the user
  // stays on the input page.
  showAgain(p);
  p.cmdOk_Click();
  EXPECT_EQ(errors->reported, (std::vector<std::pair<std::string, int32_t>>{{"fmsel_ok.cl", 13}}));
  EXPECT_FALSE(out.isVisible());
  EXPECT_TRUE(p.isVisible());
}

TEST_F(InputPage, NextFillsTheOutputListByDirection) {
  StandInOutputPage& out = withOutputPage();
  frmSelect& p = page();
  textInput(p);
  struct Case {
    QRadioButton* option;
    const char* list;
    const char* ref;
  };
  // For the translation directions the option, not the item data of the code, decides the list:
  // "03" for Marathi to English and the English output list for the other.
  for (const Case& c : {Case{p.OptMarathiToEng, "03", "MtoE"}, Case{p.OptEngToMarathi, "EngOp", "EtoM"}}) {
    c.option->click();
    p.cmdOk_Click();
    EXPECT_EQ(entries(out.cmbCodeOp), codeList(c.list)) << c.ref;
    EXPECT_EQ(setting(kInput, "RefCodeFile"), c.ref);
    out.hide();
    // Shown directly and not through showAgain(), since this test is about Next and needs no fresh
    // activation.
    p.show();
  }
  // The English input entry fills the list for English input whatever direction is selected.
  p.OptMarathiToEng->click();
  // Added to a list it does not belong to, so that the chosen text and the selected option
  // disagree. The text wins, and the English output list is expected.
  p.cmbCodeIp->addItem(kEnglishFiles);
  p.setListIndex(p.cmbCodeIp->count() - 1);
  p.cmdOk_Click();
  EXPECT_EQ(entries(out.cmbCodeOp), codeList("EngOp"));
}

TEST_F(InputPage, NextClearsTheOutputNamesWhenTheInputFormatChanged) {
  StandInOutputPage& out = withOutputPage();
  frmSelect& p = page();
  textInput(p);
  // Written after Browse for the same reason as in the test where the names are kept: Next must
  // find this value.
  registry.set(kOutput, "IpFormatChanged", "1");
  ui::setCaption(out.txtFileNmOp, "/out/old.txt");
  out.txtTblNmOp->setText("old");
  p.cmdOk_Click();
  EXPECT_EQ(ui::caption(out.txtFileNmOp), "");
  EXPECT_EQ(out.txtTblNmOp->text(), "");
  // The table box is put away before the button is worked out again, and both calls must come in
  // this order.
  EXPECT_EQ(out.calls, (std::vector<std::string>{"DisplayTblTxtBox(False)", "EnableOkButt"}));
  EXPECT_TRUE(out.isVisible());
}

TEST_F(InputPage, NextOpensTheFieldOrWorksheetChoiceTheInputNeeds) {
  withOutputPage();
  frmSelect& p = page();
  // Browse is used only to give the page a file and switch Next on. The descriptor is then changed
  // underneath it, which works because Next goes by the converter's descriptor when it picks a
  // dialog.
  textInput(p);
  // A table of a database: the field choice, not all fields.
  fileIp().setConnectStr("dBASE IV;");
  fileIp().setFileName((work / "stock.dbf").string());
  fileIp().setTableName("stock");
  p.cmdOk_Click();
  // The flag is false here, while the Table button passes true for a first table.
  EXPECT_EQ(road->fieldChoices, (std::vector<std::pair<std::string, bool>>{{"stock", false}}));
  // A workbook converted as a whole: the worksheet choice of that workbook, and no field choice.
  frame.loaded(kOutputPage)->hide();
  p.show();
  const fs::path book = work / "book.xlsx";
  // A real workbook is copied to the path the descriptor names, so that the worksheet choice has a
  // file to open.
  fs::copy_file(fs::path(KARVELO_SOURCE_DIR) / "tests/office/fixtures/lo-workbook.xlsx", book);
  fileIp().setConnectStr("XLS;");
  fileIp().setFileName(book.string());
  fileIp().setTableName(kWholeWorkbook);
  p.cmdOk_Click();
  // The one entry is left from the dBASE step above; the workbook must not add a second.
  EXPECT_EQ(road->fieldChoices.size(), 1u);
  EXPECT_FALSE(std::find(runner.shown.begin(), runner.shown.end(), "FrmSelectSheet") == runner.shown.end());
  EXPECT_TRUE(errors->reported.empty());
}

TEST_F(InputPage, NextWithoutAFileSaysSo) {
  withOutputPage();
  frmSelect& p = page();
  // Off without a file: nothing happens.
  p.cmdOk_Click();
  EXPECT_TRUE(messageIds.empty());
  // Switching the button on by hand gets past that first check and reaches the second one, which
  // looks for a file name and shows msg042.
  p.cmdOk->setEnabled(true);
  // The answer has to be scripted before the click, because the message is shown and answered
  // inside it.
  answer({"Ok"});
  p.cmdOk_Click();
  EXPECT_EQ(messageIds, std::vector<std::string>{"msg042"});
  EXPECT_TRUE(p.isVisible());
  EXPECT_FALSE(frame.loaded(kOutputPage)->isVisible());
}

// ---- Search and the preview --------------------------------------------------------------------------------

TEST_F(InputPage, SearchChoosesTheFoundCodeInWhicheverListHasIt) {
  frmSelect& p = page();
  // Neither entry is the first of its list, so finding it chosen cannot be mistaken for the
  // position a freshly filled list starts on.
  const std::string web = codeList("WB")[1];
  const std::string product = codeList("NW")[3];
  struct Case {
    std::string found;
    bool web;          // the web option afterwards
    std::string code;  // the code chosen afterwards ("" : as before)
  };
  // The cases build on each other. The second moves from the product list to the web list, the
  // third finds nothing and must leave that web code alone, and the fourth, whose name is in
  // neither list, ends on the product list with no claim about the entry.
  const Case cases[] = {{product, false, product}, {web, true, web}, {"", true, web}, {"No such code", false, ""}};
  for (const Case& c : cases) {
    const std::string before = p.codeText();
    std::string handedOver;
    runner.on("frmSearchCode", [this, c, &handedOver](QDialog& d) {
      // SearchFontCode is used both ways: the page puts its current code there before opening the
      // dialog, and the dialog leaves the found one in its place.
      handedOver = g->SearchFontCode;
      g->SearchFontCode = c.found;
      d.hide();
    });
    p.cmdSearchIp_Click();
    EXPECT_EQ(handedOver, before) << c.found;
    EXPECT_EQ(p.optWeb->isChecked(), c.web) << c.found;
    if (!c.code.empty()) {
      EXPECT_EQ(p.codeText(), c.code) << c.found;
    }
    // Emptied after each search, so that a result cannot be taken up a second time.
    EXPECT_EQ(g->SearchFontCode, "") << c.found;
    // The page must not leave an override cursor behind, whether or not a code was found.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  EXPECT_TRUE(runner.messages.empty());
  EXPECT_TRUE(errors->reported.empty());
}

TEST_F(InputPage, APreviewThatPicksAWebCodeEndsOnTheWebList) {
  frmSelect& p = page();
  textInput(p);
  std::string picked;
  runner.on("ViewRTF", [&picked](QDialog& d) {
    auto& f = static_cast<sourceview::PreviewForm&>(d);
    // The preview is moved to the web list first and then to an entry that is not the first, so
    // the input page has to take over both the list and the code.
    f.selectByRefCode("WB");
    f.setListIndex(2);
    picked = f.codeText();
    f.swfOk->Click();
  });
  // Set to a different value so that the "Fast" read afterwards must have been written by the
  // preview's run.
  registry.set(kProduct, "ConvMode", "InterActive");
  p.swfView->Click();
  // If the script never ran, picked would still be empty and the comparisons below would say
  // nothing about the preview.
  ASSERT_FALSE(picked.empty());
  EXPECT_EQ(setting(kProduct, "ConvMode"), "Fast");
  EXPECT_TRUE(p.optWeb->isChecked());
  EXPECT_EQ(p.codeText(), picked);
  EXPECT_EQ(std::to_string(fileIp().Code()), catalogs::AddCodeList().GetCodeItem(picked));
  EXPECT_TRUE(runner.messages.empty());

  // Off without a file, the preview does nothing.
  browseCancelled(p);
  // Takes the place of the earlier script, so that a preview opened now fails the test. The
  // handler is then called directly, past its switched-off button.
  runner.on("ViewRTF", [](QDialog&) { ADD_FAILURE() << "a preview without a file"; });
  p.cmdSourceView_Click();
}

// ---- Back, Help and Exit -----------------------------------------------------------------------------------

TEST_F(InputPage, BackShowsTheScriptPageOnlyWhenItIsOn) {
  frmSelect& p = page();
  // Nothing has loaded the script page in this test, so Back has to load it as well as show it.
  p.swfBack->Click();
  EXPECT_FALSE(p.isVisible());
  EXPECT_TRUE(frame.loaded(kScriptPage)->isVisible());
  frame.loaded(kScriptPage)->hide();
  registry.set(kProduct, "QuickStart", "1");
  // QuickStart takes effect on activation, hence the new showing. The Back handler is then called
  // directly and must do nothing by itself.
  showAgain(p);
  p.cmdCancel_Click();
  EXPECT_TRUE(p.isVisible());
  EXPECT_FALSE(frame.loaded(kScriptPage)->isVisible());
}

TEST_F(InputPage, HelpOpensTheContextOfThePagesStateOrSaysTheFileIsMissing) {
  // The map joins help contexts to pages. With no file chosen the page asks for 2007, which leads
  // to input.html. A text file asks for 2001, which the map leaves out, and that is what brings
  // the message further down.
  InstallFolder::writeFile(install.path() / "Help" / "ENhelp" / "map.txt", "2004=table.html\n2007=input.html\n");
  InstallFolder::writeFile(install.path() / "Help" / "ENhelp" / "input.html", "<p>The input page</p>");
  frmSelect& p = page();
  p.swfHelp->Click();
  EXPECT_TRUE(runner.messages.empty());
  EXPECT_NE(ui::helpWindow().browser->toPlainText().indexOf("The input page"), -1);
  // A text file's topic is not in the test's help: the page says so.
  textInput(p);
  p.cmdHelp_Click();
  // An ASSERT, since the next line reads the first message.
  ASSERT_EQ(runner.messages.size(), 1u);
  EXPECT_EQ(runner.messages[0].text, "Help file not found");
  EXPECT_TRUE(errors->reported.empty());
}

TEST_F(InputPage, ExitEndsTheProgramOnlyAfterOk) {
  frmSelect& p = page();
  answer({"Cancel"});
  // Closing the window asks the same question as Exit, and a refused answer must keep the window
  // open.
  p.close();
  EXPECT_TRUE(p.isVisible());
  // An answer is given again before each question, so that closing and Exit are both refused in
  // turn; messageIds then has msg014 twice.
  answer({"Cancel"});
  p.swfExit->Click();
  EXPECT_EQ(messageIds, (std::vector<std::string>{"msg014", "msg014"}));
  EXPECT_EQ(recorded.ends, 0);
  EXPECT_NE(frame.loaded(kInputPage), nullptr);
  answer({"Ok"});
  p.cmdExit_Click();
  EXPECT_EQ(g->strExitAnswer, "Ok");
  EXPECT_EQ(recorded.ends, 1);
  // After Ok the frame no longer has the page, so the checks turn to g, recorded and frame and
  // leave p alone.
  EXPECT_EQ(frame.loaded(kInputPage), nullptr);
}

// ---- The splash --------------------------------------------------------------------------------------------

TEST_F(InputPage, QuickStartOpensTheInputPageAtTheSplashsTick) {
  registry.set(kProduct, "QuickStart", "1");
  frmSplash splash(frame);
  // With QuickStart on, loading the splash already loads the input page but keeps it hidden; the
  // timer's tick only shows it. The interval is 3500 here against 7000 in an ordinary start.
  splash.Form_Load();
  ASSERT_NE(frame.loaded(kInputPage), nullptr);
  EXPECT_FALSE(frame.loaded(kInputPage)->isVisible());
  EXPECT_EQ(frame.loaded(kScriptPage), nullptr);
  EXPECT_EQ(splash.Timer1->interval(), 3500);
  // The tick is called by hand, so the test does not wait for the timer. The tick also has to stop
  // the timer, or it would come round again.
  splash.Timer1_Timer();
  EXPECT_TRUE(frame.loaded(kInputPage)->isVisible());
  EXPECT_FALSE(splash.Timer1->isActive());
  EXPECT_EQ(setting(kProduct, "CurrentForm"), "2");
  // The script page was skipped: there is no going back to it.
  EXPECT_FALSE(static_cast<frmSelect*>(frame.loaded(kInputPage))->swfBack->Enabled());
}


TEST_F(InputPage, MemoryThatRunsOutWhileTheSplashLoadsStartsEditFixerAndTheWizardGoesOn) {
  frmSplash splash(frame);
  splash.Form_Load();
  ASSERT_TRUE(splash.Timer1->isActive());
  // The exception is handed to the splash's own handler after a complete loading. EditFixer is
  // started, yet the timer must keep running, because its tick is what opens the first page.
  splash.trapped(std::bad_alloc());
  expectEditFixerStarted();
  EXPECT_TRUE(errors->reported.empty());
  EXPECT_TRUE(splash.Timer1->isActive());
  splash.Timer1_Timer();
  EXPECT_TRUE(frame.loaded(kScriptPage)->isVisible());
}

TEST_F(InputPage, TheSplashOpensTheScriptPageWhoseNextOpensTheInputPage) {
  frmSplash splash(frame);
  // The splash is shown before it loads so that finding it hidden after the tick proves the tick
  // hid it.
  ui::formRunner().showModeless(splash);
  splash.Form_Load();
  EXPECT_EQ(splash.Timer1->interval(), 7000);
  // In an ordinary start the input page is not loaded ahead; it comes into being when Next on the
  // script page asks for it.
  EXPECT_EQ(frame.loaded(kInputPage), nullptr);
  splash.Timer1_Timer();
  EXPECT_FALSE(splash.isVisible());
  auto* script = static_cast<frmSelOp*>(frame.loaded(kScriptPage));
  ASSERT_NE(script, nullptr);
  ASSERT_TRUE(script->isVisible());
  EXPECT_TRUE(script->swfNext->Enabled());
  script->swfNext->Click();
  EXPECT_FALSE(script->isVisible());
  auto* input = static_cast<frmSelect*>(frame.loaded(kInputPage));
  ASSERT_NE(input, nullptr);
  EXPECT_TRUE(input->isVisible());
  EXPECT_EQ(setting(kProduct, "CurrentForm"), "2");
  // Come from the script page, the input page leads back to it.
  EXPECT_TRUE(input->swfBack->Enabled());
  EXPECT_TRUE(errors->reported.empty());
  EXPECT_TRUE(runner.messages.empty());
}

// Memory that runs out in a step of the splash's loading (made to fail through the loading's seam): the
// message, EditFixer from the install folder, and the wizard goes on; the first page opens only when the
// timer's interval was set before the failure.
TEST_F(InputPage, MemoryThatRunsOutInALoadingStepStartsEditFixer) {
  // Checked first because the cases expect this program to be started from the install folder.
  ASSERT_TRUE(fs::exists(install.path() / "EditFixer"));
  struct Case {
    int step;
    bool timer, formatListWritten, animation;
  };
  // The seam runs before each step, so a failure at step n leaves the steps before it done: at 2
  // the timer is already running, at 3 the format list has been written too. The animation is
  // missing in all three cases.
  const Case cases[] = {{1, false, false, false}, {2, true, false, false}, {3, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    // Both records are emptied so that the checks see this case's message and start, not those of
    // the round before.
    runner.messages.clear();
    recorded.started.clear();
    // A marker value: if it is still there after loading, the format list step was not reached.
    registry.set(kInput, "RefFormatFile", "none");
    frmSplash splash(frame);
    ui::formRunner().showModeless(splash);
    // Set before Form_Load, which calls it. It captures by reference, which holds because c and
    // splash both outlive the loading in this round.
    splash.beforeStep = [&](int step) {
      if (step == c.step) throw std::bad_alloc();
    };
    splash.Form_Load();
    expectEditFixerStarted();
    EXPECT_FALSE(frame.ended);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(errors->reported.empty());
    EXPECT_EQ(splash.Timer1->isActive(), c.timer);
    EXPECT_EQ(setting(kInput, "RefFormatFile") != "none", c.formatListWritten);
    EXPECT_EQ(splash.movie != nullptr, c.animation);
    // Without a running timer no tick would come, so the opening of the script page is tried only
    // where the timer was started.
    if (c.timer) {
      splash.Timer1_Timer();
      EXPECT_FALSE(splash.isVisible());
      EXPECT_TRUE(frame.loaded(kScriptPage)->isVisible());
      // Hidden so that the next round's visibility check cannot pass on this round's page.
      frame.loaded(kScriptPage)->hide();
    }
  }
}

}  // namespace
}  // namespace karvelo::wizard::test

// The output page, driven offscreen over an install folder of the test's own, with a stand-in input page that
// has the controls the output page reads, a stand-in progress page, and scripted answers for the file dialog,
// the table choice and the message boxes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>

#include <fstream>

#include "addcodelist.h"
#include "db.h"
#include "help.h"
#include "outputpage.h"
#include "wizard_env.h"

namespace karvelo::wizard::test {
namespace {

// Tests write and read settings under these two keys through the fixture's registry, while the
// scripted table dialog writes under the second through clsRegistry. The overwrite cases work only
// while both routes reach the same store.
constexpr char kProduct[] = "Software\\Karvelo";
constexpr char kOutput[] = "Software\\Karvelo\\Output";

// The input page as the output page sees it: its code list with the item data of each entry, its four options
// and its shown file name.
class StandInInput : public WizardPage {
 public:
  // Each control gets an object name equal to its member name, because page controls can be looked
  // up by name, as pageControl does in the test that clears the shown name. Renaming one here
  // would break such a lookup without a compile error.
  explicit StandInInput(PageFrame& f) : WizardPage(f, "frmSelect") {
    cmbCodeIp = new QComboBox(this);
    cmbCodeIp->setObjectName("cmbCodeIp");
    // The item data differs from the position on purpose: entry 0 carries 1 and entry 1 carries 0.
    // A page that mixed up index and item data would therefore fill the wrong code list.
    cmbCodeIp->addItem("ISCII", 1);
    cmbCodeIp->addItem("Ascii (English) Files", 0);
    cmbCodeIp->addItem("Unusual", 7);
    // Radio buttons under one parent exclude each other, so checking OptMarathiToEng in a test
    // also unchecks optNonWeb, which is set below as the starting choice.
    for (QRadioButton** o : {&optNonWeb, &optWeb, &OptEngToMarathi, &OptMarathiToEng}) *o = new QRadioButton(this);
    optNonWeb->setObjectName("optNonWeb");
    optWeb->setObjectName("optWeb");
    OptEngToMarathi->setObjectName("OptEngToMarathi");
    OptMarathiToEng->setObjectName("OptMarathiToEng");
    optNonWeb->setChecked(true);
    txtFileNmIp = ui::captionLabel(this, "txtFileNmIp", 0, 0, 3000, 300);
  }
  QComboBox* cmbCodeIp;
  QRadioButton *optNonWeb, *optWeb, *OptEngToMarathi, *OptMarathiToEng;
  QLabel* txtFileNmIp;
  int activations = 0;
  void Form_Activate() override { ++activations; }
};

// The progress page: it only says that it was shown.
class StandInProgress : public WizardPage {
 public:
  explicit StandInProgress(PageFrame& f) : WizardPage(f, "frmProgress") {}
  int activations = 0;
  void Form_Activate() override { ++activations; }
};

// The file dialog as the chooser uses it, answering with the file and format of the test.
struct DialogAnswer {
  // The defaults describe a plain text file, so a test normally sets only the file. An empty file
  // stands for a cancelled dialog.
  std::string file, connect = "TXT;", format = "Text file", pattern = "*.txt";
  int shown = 0;
};

class ScriptedDialog : public pathhand::ChooserDialog {
 public:
  explicit ScriptedDialog(DialogAnswer& a) : a_(a) {}
  void setTag(const std::string&) override {}
  void setDialogTitle(const std::string&) override {}
  bool DirExists(const std::string&) override { return true; }
  std::string BrowseForFolder(const std::string& start) override { return start; }
  // Showing the dialog only counts; the answer is read afterwards through the getters, so it has
  // to be in place before the browse starts.
  void ShowOpen() override { ++a_.shown; }
  std::string FileName() override { return a_.file; }
  std::string ConnectStr() override { return a_.connect; }
  std::string FormateSelected() override { return a_.format; }
  std::string GetDefPattern() override { return a_.pattern; }

 private:
  // A reference and not a copy: the factory in SetUp makes a new dialog on each call, and the
  // count of showings has to outlive that dialog for the test to read it.
  DialogAnswer& a_;
};

// Accepts whatever format it is asked about and names the same table each time, so the outcome of
// a browse depends on the file and the message answers alone.
class AcceptingTables : public pathhand::TableChooser {
 public:
  bool IsValidFormat(const std::string&, const std::string&) override { return true; }
  std::string GetTableNameDialog(const std::string&, std::string&, bool) override { return "People"; }
};

// The table dialog of the output side: the table the test names (an existing one sets OverWriteFile "2", as the
// real dialog does).
class ScriptedRoad : public DatabaseRoad {
 public:
  // An empty table name stands for a cancelled table dialog.
  std::string table;
  bool existing = false;
  // Keeps the file, the connect string and the input flag of each request, so a test can check
  // what the page handed over.
  std::vector<std::tuple<std::string, std::string, bool>> asked;
  ConvertResult convert(CFormatConv&) override { return {}; }
  void probe(const std::string&, const std::string&, bool, bool) override {}
  std::string GetTableName(CFormatConv&, const std::string& file, const std::string& connect, bool input) override {
    asked.emplace_back(file, connect, input);
    // The value is written before the name is returned, so the page finds "2" when it looks at
    // OverWriteFile after the call. This overrides whatever the test stored there beforehand.
    if (existing) clsRegistry().WriteValue(kHkeyLocalMachine, kOutput, "OverWriteFile", "2");
    return table;
  }
  ConvertResult SelFields(CFormatConv&, const std::string&, const std::string&, const std::string&, bool*) override {
    return {};
  }
  bool DisplayTable(CFormatConv&, const std::string&) override { return true; }
  std::string GetTableNameDialog(CFormatConv&, const std::string&, std::string&, bool*) override { return {}; }
  FieldChoice TakeFields(CFormatConv&, const std::vector<std::string>&) override { return {}; }
};

class OutputPage : public WizardTest {
 protected:
  // The globals are declared before the frame because the frame's initialiser dereferences them;
  // members are built in declaration order and destroyed in reverse, so the globals also outlive
  // the frame.
  std::unique_ptr<Globals> g = globals();
  PageFrame frame{*g, actions()};
  DialogAnswer dialog;
  std::shared_ptr<ScriptedRoad> road = std::make_shared<ScriptedRoad>();
  std::shared_ptr<DatabaseRoad> keptRoad;
  // Copied while the fixture is constructed, before SetUp replaces the factories, so TearDown can
  // put the earlier ones back.
  pathhand::Neighbours keptNeighbours = pathhand::neighbours();

  void SetUp() override {
    WizardTest::SetUp();
    registerWizardPages(frame);
    frame.registerPage(kInputPage, [](PageFrame& f) { return std::make_unique<StandInInput>(f); });
    frame.registerPage(kProgressPage, [](PageFrame& f) { return std::make_unique<StandInProgress>(f); });
    clsRegistry r;
    db::registerDataSource(r, "dsn_main", install.path() / "Main.dll");
    registry.set(kProduct, "ScriptName", "HN");
    // This factory captures the fixture and is stored outside it, so it must be taken out again
    // before the fixture dies.
    pathhand::neighbours().dialog = [this] { return std::make_unique<ScriptedDialog>(dialog); };
    pathhand::neighbours().tables = [] { return std::make_unique<AcceptingTables>(); };
    keptRoad = g->objCFormat.FormatConv->module().databaseRoad;
    g->objCFormat.FormatConv->module().databaseRoad = road;
  }
  // Restores the factories and the database road that SetUp replaced. It also covers the table
  // test, which leaves the road null, because the kept pointer is put back whatever the test did
  // to it.
  void TearDown() override {
    pathhand::neighbours() = keptNeighbours;
    g->objCFormat.FormatConv->module().databaseRoad = keptRoad;
  }

  StandInInput& input() { return static_cast<StandInInput&>(frame.load(kInputPage)); }
  // Unlike input(), this only looks: it gives null until something has shown the progress page,
  // which is how a test tells that Next has not gone on. Callers check for null first.
  StandInProgress* progress() { return static_cast<StandInProgress*>(frame.loaded(kProgressPage)); }
  // Shows the page, which runs its activation, and returns the loaded instance. The reference is
  // good only while the frame keeps the page loaded; after a confirmed exit it must not be used.
  frmSelectOp& page() {
    frame.show(kOutputPage);
    return static_cast<frmSelectOp&>(*frame.loaded(kOutputPage));
  }
  // Makes the file for real, since the overwrite question and the view button depend on whether
  // the output exists on disk.
  fs::path file(const std::string& name) {
    const fs::path p = install.root() / name;
    std::ofstream(p) << "text";
    return p;
  }
  // Browses to a file with the given answers to the overwrite question.
  void browse(frmSelectOp& p, const fs::path& chosen, std::vector<std::string> answers = {}) {
    // The chosen file and the message answers are set before the click, because the click runs the
    // dialog, the questions and the page update through to the end before it returns.
    dialog.file = chosen.string();
    answer(std::move(answers));
    p.swfBrow->Click();
  }
  std::vector<QString> entries(const QComboBox* list) const {
    std::vector<QString> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->itemText(i));
    return out;
  }
  // findText matches whole entries with their letter case by default, so "Ascii" alone would not
  // find "Ascii (English) Files".
  bool holds(const QComboBox* list, const char* text) const { return list->findText(text) >= 0; }
  std::vector<QString> plainTexts() const {
    std::vector<QString> out;
    for (const auto& m : runner.messages) out.push_back(m.text);
    return out;
  }
};

// ---- Rules -------------------------------------------------------------------------------------------------

TEST(OutputRules, TheOutputCodeListFollowsTheInputCodeAndDirection) {
  // The expected list pairs a flag, true for English input, with a two-digit list type that stays
  // empty when the flag is set.
  struct Case {
    const char* inputCode;
    bool marathiToEng;
    int itemData;
    OutputCodeList list;
  };
  // English input decides first, then Marathi to English gives "03" in place of the item data, and
  // otherwise the item data is padded to two digits: 7 becomes "07" and 12 stays "12". The last
  // row's lower-case name misses the English entry, so its 3 becomes "03".
  const Case cases[] = {
      {"Ascii (English) Files", false, 0, {true, ""}},
      {"Ascii (English) Files", true, 1, {true, ""}},  // English input whatever the direction
      {"ISCII", true, 1, {false, "03"}},
      {"ISCII", false, 1, {false, "01"}},
      {"Unusual", false, 7, {false, "07"}},
      {"Unusual", false, 12, {false, "12"}},
      {"ascii (english) files", false, 3, {false, "03"}},  // the English entry is matched exactly
  };
  for (const Case& c : cases)
    EXPECT_EQ(outputCodeList(c.inputCode, c.marathiToEng, c.itemData), c.list) << c.inputCode << " " << c.itemData;
}

TEST(OutputRules, TheVerdictOnAnOutputNameFollowsTheFormatListLastUsed) {
  struct Case {
    const char* name;
    const char* type;
    const char* verdict;
  };
  // The verdict has three values: an unknown list type gives an empty text, not "NotValid", and
  // "1" is unknown because the type needs both digits. Letter case and trailing spaces in the name
  // do not count, as "/d/Sales.XLS" and "/d/a.dbf  " show. The whole extension must match: .doc
  // fits type "03" but .docx does not.
  const Case cases[] = {
      {"/d/Sales.XLS", "01", "Valid"},   {"/d/a.mdb", "01", "Valid"},     {"/d/a.dbf  ", "01", "Valid"},
      {"/d/a.txt", "01", "NotValid"},    {"/d/a.rtf", "02", "Valid"},     {"/d/a.aci", "02", "Valid"},
      {"/d/a.txt", "02", "Valid"},       {"/d/a.doc", "02", "NotValid"},  {"/d/a.doc", "03", "Valid"},
      {"/d/a.aci", "03", "Valid"},       {"/d/a.rtf", "03", "Valid"},     {"/d/a.txt", "03", "NotValid"},
      {"/d/a.p65", "04", "Valid"},       {"/d/a.pm6", "04", "NotValid"},  {"/d/a.docx", "03", "NotValid"},
      {"/d/a.txt", "05", ""},            {"/d/a.txt", "", ""},            {"/d/a.xls", "1", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(OutputNameVerdict(c.name, c.type), c.verdict) << c.name << " " << c.type;
}

TEST(OutputRules, ALongNameOfAFileNotYetMadeIsShownShortened) {
  // The folder part is 28 characters long, so 17 letters bring the name to exactly 45, the longest
  // one that is still shown whole.
  const std::string at45 = "/tmp/karvelo-no-such-folder/" + std::string(45 - 28, 'a');
  ASSERT_EQ(at45.size(), 45u);
  EXPECT_EQ(ShortenOutputName(at45), at45);
  const std::string at46 = at45 + "b";
  const std::string shown = ShortenOutputName(at46);
  EXPECT_EQ(shown.size(), 54u);
  // From 46 characters on, the first 25 and the last 25 are joined by four dots: 25 + 4 + 25 = 54.
  // For a name of 46 the two parts overlap, so characters 21 to 24 appear twice and the shown text
  // is longer than the name itself.
  EXPECT_EQ(shown, at46.substr(0, 25) + "...." + at46.substr(21));
  // Characters, not bytes: a Devanagari name is cut between letters.
  const std::string devanagari = "/tmp/karvelo-no-such-folder/" + std::string(20, 'x') + "मराठी.txt";
  const QString cut = QString::fromStdString(ShortenOutputName(devanagari));
  // The name has 28 + 20 + 9 = 57 characters, but each of its five Devanagari ones takes three
  // bytes in UTF-8. Cutting 25 bytes from the end would keep only 15 characters and give 44 here,
  // not 54.
  EXPECT_EQ(cut.size(), 54);
  EXPECT_TRUE(cut.endsWith(QString::fromUtf8("मराठी.txt")));
  // An existing file is its own short form here: it is shown whole.
  char tmpl[] = "/tmp/karvelo-shorten-XXXXXX";
  const fs::path folder = mkdtemp(tmpl);
  // At well over 45 characters this name would be cut if the file did not exist, so only its
  // existence explains the uncut result.
  const fs::path existing = folder / (std::string(60, 'e') + ".txt");
  std::ofstream(existing) << "x";
  EXPECT_EQ(ShortenOutputName(existing.string()), existing.string());
  fs::remove_all(folder);
}

TEST(OutputRules, TheSameFileIsFoundByItsRealPath) {
  char tmpl[] = "/tmp/karvelo-same-XXXXXX";
  const fs::path d = mkdtemp(tmpl);
  std::ofstream(d / "in.txt") << "x";
  // The folder has to exist for the rows that go through "sub/..", since resolving a real path
  // walks the folders on disk.
  fs::create_directories(d / "sub");
  fs::create_symlink(d / "in.txt", d / "link.txt");
  struct Case {
    std::string output, input;
    bool same;
  };
  // Three rules meet here: links and ".." are resolved before comparing, a file that does not
  // exist yet can still be matched through its folder, and an empty name matches nothing, not even
  // another empty name.
  const Case cases[] = {
      {(d / "in.txt").string(), (d / "in.txt").string(), true},
      {(d / "IN.TXT").string(), (d / "in.txt").string(), true},  // letter case aside, as the names compare
      {(d / "link.txt").string(), (d / "in.txt").string(), true},
      {(d / "sub" / ".." / "in.txt").string(), (d / "in.txt").string(), true},
      {(d / "sub" / ".." / "new.txt").string(), (d / "new.txt").string(), true},  // neither made yet
      {(d / "out.txt").string(), (d / "in.txt").string(), false},
      {(d / "in.txt").string(), "", false},
      {"", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameFile(c.output, c.input), c.same) << c.output << " / " << c.input;
  fs::remove_all(d);
}

TEST(OutputRules, HelpFollowsTheInputPagesState) {
  struct Case {
    const char* script;
    InputPageState in;
    std::optional<HelpCall> call;
  };
  const HelpCall topic{ui::HH_DISPLAY_TOPIC, 0};
  auto ctx = [](int id) { return std::optional<HelpCall>(HelpCall{ui::HH_HELP_CONTEXT, id}); };
  // For EN and DV the context numbers differ by 100, as 2008 and 2108 do. A direction option
  // alone, or the web or non-web option with a blank name, gives the number ending in 08. With a
  // name, the .txt, .rtf, .doc and .p65 rows give 02 and the others 05. No option, or a direction
  // together with non-web, gives no call. Another script, "en" in small letters included, gives
  // the topic call whatever the state.
  const Case cases[] = {
      {"EN", {.marathiToEng = true, .inputName = ""}, ctx(2008)},
      {"DV", {.engToMarathi = true, .inputName = "/d/a.txt"}, ctx(2108)},
      {"EN", {.nonWeb = true, .inputName = ""}, ctx(2008)},
      {"EN", {.web = true, .inputName = "   "}, ctx(2008)},
      {"EN", {.nonWeb = true, .inputName = "/d/a.txt"}, ctx(2002)},
      {"DV", {.web = true, .inputName = "/d/a.rtf"}, ctx(2102)},
      {"EN", {.nonWeb = true, .inputName = "/d/a.doc"}, ctx(2002)},
      {"EN", {.nonWeb = true, .inputName = "/d/a.p65"}, ctx(2002)},
      {"EN", {.nonWeb = true, .inputName = "/d/A.TXT"}, ctx(2005)},  // the extension test is case-sensitive
      {"DV", {.nonWeb = true, .inputName = "/d/a.mdb"}, ctx(2105)},
      {"EN", {.inputName = ""}, std::nullopt},
      {"DV", {.marathiToEng = true, .nonWeb = true, .inputName = ""}, std::nullopt},
      {"HN", {.nonWeb = true, .inputName = "/d/a.txt"}, topic},
      {"HN", {.inputName = ""}, topic},
      {"en", {.nonWeb = true, .inputName = ""}, topic},
  };
  for (const Case& c : cases) EXPECT_EQ(outputPageHelp(c.script, c.in), c.call) << c.script << " " << c.in.inputName;
}

// ---- Load and activation -----------------------------------------------------------------------------------

TEST_F(OutputPage, LoadFillsTheCodeListByTheInputPagesStateAndTakesItsFirstCode) {
  struct Case {
    int inputEntry;
    bool marathiToEng;
    const char* holds;
    const char* lacks;
    bool searchOn;
  };
  const Case cases[] = {
      {0, false, "ISCII", "Roman (lower case)", true},            // list type "01" from the entry's item data
      {0, true, "Roman (lower case)", "ISCII", false},            // Marathi to English: "03"
      {1, true, "ISCII", "Ascii (English) Files", false},         // English input whatever the options
  };
  for (const Case& c : cases) {
    // Each case gets its own frame, because the list is filled when the output page loads; a page
    // already loaded in the fixture's frame would keep the list of the earlier case.
    PageFrame f{*g, actions()};
    registerWizardPages(f);
    f.registerPage(kInputPage, [](PageFrame& pf) { return std::make_unique<StandInInput>(pf); });
    // The input page is loaded and set before the output page is shown, since loading the output
    // page reads this state.
    auto& in = static_cast<StandInInput&>(f.load(kInputPage));
    in.cmbCodeIp->setCurrentIndex(c.inputEntry);
    in.OptMarathiToEng->setChecked(c.marathiToEng);
    f.show(kOutputPage);
    auto& p = static_cast<frmSelectOp&>(*f.loaded(kOutputPage));
    EXPECT_TRUE(holds(p.cmbCodeOp, c.holds)) << c.holds;
    EXPECT_FALSE(holds(p.cmbCodeOp, c.lacks)) << c.lacks;
    EXPECT_EQ(p.cmbCodeOp->currentIndex(), 0);
    // The catalog gives the code of an entry as text. Comparing it with the converter's number
    // shows that loading also selected the first code, and did not merely highlight it in the
    // list.
    const std::string first = catalogs::AddCodeList().GetCodeItem(p.cmbCodeOp->itemText(0).toStdString());
    EXPECT_EQ(g->objCFormat.FormatConv->FileOp().Code(), std::stoi(first));
    // The search is off for the Roman list and for English input alike; both controls that start
    // it, the button and its command, must agree.
    EXPECT_EQ(p.swfSearchO->Enabled(), c.searchOn);
    EXPECT_EQ(p.cmdSearchOp->isEnabled(), c.searchOn);
    f.end();
  }
  EXPECT_TRUE(errors->reported.empty());
}

TEST_F(OutputPage, ActivationCaptionsThePageInHindiAndWaitsForAFileAndTable) {
  // ScriptName is changed from the fixture's HN to EN before the page is shown, so the Hindi
  // caption below proves that the captions do not follow this setting.
  registry.set(kProduct, "ScriptName", "EN");
  frmSelectOp& p = page();
  EXPECT_EQ(setting(kProduct, "CurrentForm"), "3");
  EXPECT_EQ(ui::caption(p.Label1), "2.0 QX");
  EXPECT_FALSE(p.imgMain->pixmap().isNull());
  EXPECT_EQ(ui::shownText(p.cmdOk), QString::fromUtf8("आगे"));
  EXPECT_FALSE(ui::shownText(p.Label2).isEmpty());
  // Next needs both a file name and a table text, and at this point neither is there. The view
  // button depends on a file on disk instead.
  EXPECT_FALSE(p.swfNext->Enabled());
  EXPECT_FALSE(p.cmdOk->isEnabled());
  EXPECT_FALSE(p.swfShow->Enabled());
  // The table row is hidden and the code row takes its place; the hint shows.
  EXPECT_FALSE(p.txtTblNmOp->isVisible());
  EXPECT_TRUE(p.lblInfo->isVisible());
  EXPECT_EQ(p.cmbCodeOp->y(), p.txtTblNmOp->y());
  EXPECT_EQ(p.swfSearchO->pos(), p.swfTblNmOp->pos());
  EXPECT_TRUE(errors->reported.empty());
}

TEST_F(OutputPage, TheTableRowShowsAndHidesWithTheCodeRowMovingBelowIt) {
  frmSelectOp& p = page();
  // Activation has already moved the code row up into the hidden table row's place, so the current
  // positions cannot serve as the expected ones. The saved layout holds those from before the
  // move.
  const frmSelectOp::Layout saved = p.savedLayout();
  p.DisplayTblTxtBox(true);
  EXPECT_TRUE(p.txtTblNmOp->isVisible());
  EXPECT_TRUE(p.swfTblNmOp->isVisible());
  EXPECT_FALSE(p.lblInfo->isVisible());
  EXPECT_EQ(p.cmbCodeOp->y(), saved.codeTop);
  EXPECT_EQ(p.lblCodeOp->y(), saved.codeTop);
  EXPECT_EQ(p.cmbCodeOp->width(), saved.codeWidth);
  // The two search controls share the left edge but have separate tops, so each is compared with
  // its own saved value.
  EXPECT_EQ(p.swfSearchO->pos(), QPoint(saved.searchLeft, saved.swfSearchTop));
  EXPECT_EQ(p.cmdSearchOp->pos(), QPoint(saved.searchLeft, saved.searchTop));
  EXPECT_GT(p.cmbCodeOp->y(), p.txtTblNmOp->y());
  p.DisplayTblTxtBox(false);
  EXPECT_FALSE(p.txtTblNmOp->isVisible());
  // With the table row hidden the code list takes over the table box's width as well as its place.
  EXPECT_EQ(p.cmbCodeOp->width(), p.txtTblNmOp->width());
  EXPECT_EQ(p.lblCodeOp->y(), p.lblTblNmOp->y());
}

TEST_F(OutputPage, ANameThatDoesNotFitTheFormatListIsClearedAtActivation) {
  frmSelectOp& p = page();
  p.setOutputFileName("/d/Sales.XLS");
  // The table text is filled so that the state of Next depends on the file name alone. It is set
  // once, outside the loop, and the case that clears the name stands last.
  p.txtTblNmOp->setText("People");
  struct Case {
    const char* type;
    const char* name;
    bool kept;
  };
  // Type "05" is unknown and gives an empty verdict, and the name is kept: only "NotValid" clears
  // it, as type "02" does for an .XLS name.
  for (const Case& c : {Case{"01", "/d/Sales.XLS", true}, Case{"05", "/d/Sales.XLS", true},
                        Case{"02", "/d/Sales.XLS", false}}) {
    p.setOutputFileName(c.name);
    registry.set(kOutput, "PrevRefFormatFile", c.type);
    // The page is hidden and shown again through the frame because the name is checked on
    // activation, not when the setting changes.
    p.hide();
    frame.show(kOutputPage);
    EXPECT_EQ(p.OutputFileName(), c.kept ? c.name : "") << c.type;
    EXPECT_EQ(p.swfNext->Enabled(), c.kept) << c.type;
  }
}

// ---- Browse ------------------------------------------------------------------------------------------------

TEST_F(OutputPage, BrowseToANewTextFileFillsTheOutputAndItsSettings) {
  frmSelectOp& p = page();
  // The path is only put together and no file is made, so the browse has nothing to overwrite and
  // asks no question.
  const fs::path out = install.root() / "out.txt";
  browse(p, out);
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_TRUE(messageIds.empty());
  EXPECT_EQ(ui::shownText(p.txtFileNmOp).toStdString(), out.string());
  // A file without tables still gets a text in the table box, although the box is hidden. Next
  // requires that text to be non-empty, so an empty one would keep the button off for plain files.
  EXPECT_EQ(p.txtTblNmOp->text(), "Not a Database File___/");
  EXPECT_FALSE(p.txtTblNmOp->isVisible());
  const CFileInfo& op = g->objCFormat.FormatConv->FileOp();
  EXPECT_EQ(op.FileName(), out.string());
  EXPECT_EQ(op.ConnectStr(), "TXT;");
  EXPECT_EQ(op.TableName(), "Not a Database File___/");
  EXPECT_EQ(setting(kOutput, "FileName"), out.string());
  EXPECT_EQ(setting(kOutput, "ConnectString"), "TXT;");
  EXPECT_EQ(setting(kOutput, "FormatSelected"), "Text file");
  EXPECT_EQ(setting(kOutput, "TableName"), "Not a Database File___/");
  EXPECT_EQ(setting(kOutput, "FileDatabase"), op.FileDatabase());
  EXPECT_EQ(setting(kOutput, "OverWriteFile"), "0");
  EXPECT_TRUE(p.swfNext->Enabled());
  EXPECT_TRUE(p.cmdOk->isEnabled());
  EXPECT_FALSE(p.swfShow->Enabled());  // not made yet
}

TEST_F(OutputPage, ACancelledBrowseChangesNothing) {
  frmSelectOp& p = page();
  const fs::path out = install.root() / "first.txt";
  browse(p, out);
  // A leftover answer is planted so that the test sees the browse reset it even when it is
  // cancelled.
  g->strExitAnswer = "Ok";
  // The empty path becomes an empty file name in the dialog's answer, which the page takes as a
  // cancel.
  browse(p, "");
  EXPECT_EQ(g->strExitAnswer, "");
  EXPECT_EQ(p.OutputFileName(), out.string());
  EXPECT_EQ(g->objCFormat.FormatConv->FileOp().FileName(), out.string());
  EXPECT_EQ(setting(kOutput, "FileName"), out.string());
  EXPECT_TRUE(p.swfNext->Enabled());
}

TEST_F(OutputPage, BrowseToAnExistingFileAsksBeforeTakingIt) {
  frmSelectOp& p = page();
  const fs::path existing = file("old.txt");
  // Raised beforehand to show that a refused browse lowers it too.
  g->blnOutputUsed = true;
  browse(p, existing, {"Cancel"});
  EXPECT_EQ(messageIds, std::vector<std::string>{"msg022"});
  EXPECT_EQ(g->strExitAnswer, "Cancel");
  EXPECT_FALSE(g->blnOutputUsed);
  EXPECT_EQ(p.OutputFileName(), "");
  EXPECT_EQ(p.txtTblNmOp->text(), "");
  EXPECT_EQ(g->objCFormat.FormatConv->FileOp().FileName(), "");
  EXPECT_EQ(setting(kOutput, "FileName"), "");
  EXPECT_FALSE(p.swfNext->Enabled());

  // The same file is chosen again after the refusal, which shows that Cancel leaves nothing behind
  // that would suppress the second question.
  browse(p, existing, {"Ok"});
  EXPECT_EQ(messageIds.back(), "msg022");
  EXPECT_EQ(p.OutputFileName(), existing.string());
  EXPECT_EQ(g->objCFormat.FormatConv->FileOp().FileName(), existing.string());
  EXPECT_TRUE(p.swfNext->Enabled());
  // The view button is on here because the file exists, unlike after a browse to a new name.
  EXPECT_TRUE(p.swfShow->Enabled());
}

TEST_F(OutputPage, ALongNameIsOnlyShownShortenedAndKeptWholeEverywhereElse) {
  frmSelectOp& p = page();
  const fs::path folder = install.root() / "a folder with a rather long name" / "and another one";
  // The folder is made but not the file: the name must belong to no file to be shortened, and the
  // folder has to be there when the file is written further down.
  fs::create_directories(folder);
  const fs::path out = folder / "the converted text of the minutes.txt";
  browse(p, out);
  const std::string shown = ui::shownText(p.txtFileNmOp).toStdString();
  EXPECT_EQ(shown, ShortenOutputName(out.string()));
  EXPECT_EQ(QString::fromStdString(shown).size(), 54);
  EXPECT_EQ(p.OutputFileName(), out.string());
  EXPECT_EQ(g->objCFormat.FormatConv->FileOp().FileName(), out.string());
  EXPECT_EQ(setting(kOutput, "FileName"), out.string());
  // Once the file is made, the view finds it by its whole name.
  std::ofstream(out) << "x";
  p.hide();
  frame.show(kOutputPage);
  EXPECT_TRUE(p.swfShow->Enabled());
  // The same-file test sees through the shortening: an input of the same whole name is refused.
  ui::setCaption(input().txtFileNmIp, out.string());
  // The refusal is itself a message box, so it needs a scripted answer.
  answer({"Ok"});
  p.cmdOk_Click();
  EXPECT_EQ(messageIds.back(), "msg020");
}

TEST_F(OutputPage, TheInputPageClearingTheShownNameClearsTheOutput) {
  frmSelectOp& p = page();
  browse(p, install.root() / "out.txt");
  ASSERT_TRUE(p.swfNext->Enabled());
  // Clears the controls by name from outside the page, the way another page reaches them. The
  // whole name is held apart from the shown one, so the page has to notice that the caption was
  // emptied and drop its own copy as well.
  ui::setCaption(pageControl<QLabel>(frame, kOutputPage, "txtFileNmOp"), "");
  pageControl<QLineEdit>(frame, kOutputPage, "txtTblNmOp")->setText("");
  p.DisplayTblTxtBox(false);
  // The buttons are worked out anew in this call, so it comes after both texts are cleared.
  p.EnableOkButt();
  EXPECT_EQ(p.OutputFileName(), "");
  EXPECT_FALSE(p.swfNext->Enabled());
  EXPECT_FALSE(p.cmdOk->isEnabled());
}

// ---- Table -------------------------------------------------------------------------------------------------

TEST_F(OutputPage, TheTableChoiceAsksAboutAnExistingTable) {
  struct Case {
    const char* overwrite;
    bool existing;
    const char* answer;
    const char* message;
    const char* table;
  };
  // The stored value chooses the question: "0" asks nothing, "1" asks msg022 about the file, and
  // "2", which the scripted dialog writes for an existing table, asks msg081. In row two the "0"
  // therefore becomes "2" before the page reads it. Cancel empties the table name in both kinds.
  const Case cases[] = {
      {"0", false, nullptr, nullptr, "Prices"},
      {"0", true, "Ok", "msg081", "Prices"},
      {"0", true, "Cancel", "msg081", ""},
      {"1", false, "Ok", "msg022", "Prices"},
      {"1", false, "Cancel", "msg022", ""},
  };
  frmSelectOp& p = page();
  for (const Case& c : cases) {
    CFileInfo& op = g->objCFormat.FormatConv->FileOp();
    // The converter's connect string and file name are what the table dialog receives, as the
    // check after the loop confirms.
    op.setConnectStr("Access 2000;");
    op.setFileName("/d/Shop.mdb");
    p.setOutputFileName("/d/Shop.mdb");
    // An earlier table is put in place so that a Cancel is seen to clear it, not just to leave an
    // empty box empty.
    p.txtTblNmOp->setText("Items");
    registry.set(kOutput, "OverWriteFile", c.overwrite);
    road->table = "Prices";
    road->existing = c.existing;
    messageIds.clear();
    g->blnOutputUsed = true;
    if (c.answer) answer({c.answer});
    p.cmdTblNmOp_Click();
    EXPECT_EQ(messageIds, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.overwrite;
    EXPECT_EQ(op.TableName(), c.table) << c.overwrite << " " << (c.answer ? c.answer : "");
    EXPECT_EQ(p.txtTblNmOp->text().toStdString(), c.table);
    EXPECT_EQ(p.swfNext->Enabled(), *c.table != '\0');
    EXPECT_FALSE(g->blnOutputUsed);
  }
  // The last value is false because the page asks for the output side's table, not the input
  // side's.
  EXPECT_EQ(road->asked.back(), std::make_tuple(std::string("/d/Shop.mdb"), std::string("Access 2000;"), false));
  // A cancelled table dialog changes nothing.
  road->table = "";
  // Raised again because a cancelled dialog must leave the flag as it was, whereas each completed
  // choice above lowered it, the refused ones included.
  g->blnOutputUsed = true;
  p.txtTblNmOp->setText("Items");
  p.cmdTblNmOp_Click();
  EXPECT_EQ(p.txtTblNmOp->text(), "Items");
  EXPECT_TRUE(g->blnOutputUsed);
  // A failing table dialog is reported with the table choice's tag.
  g->objCFormat.FormatConv->module().databaseRoad = nullptr;
  p.cmdTblNmOp_Click();
  EXPECT_EQ(errors->reported, (std::vector<std::pair<std::string, int32_t>>{{"fmsel_tblno.cl", 429}}));
}

// ---- Next --------------------------------------------------------------------------------------------------

TEST_F(OutputPage, NextGoesOnOrAsksByTheOverwriteValue) {
  struct Case {
    bool used;
    const char* overwrite;
    bool exists;
    const char* answer;  // nullptr: no question
    bool goesOn;
    bool nameKept, tableKept;
  };
  // A question needs the used flag, an existing output and a value from "0" to "2". After Cancel,
  // "1" drops the file name but keeps the table, while "0" and "2" drop both. The value "x" asks
  // nothing and stays on the page with both kept.
  const Case cases[] = {
      {false, "1", true, nullptr, true, true, true},
      {true, "1", false, nullptr, true, true, true},  // the output is gone: no question
      {true, "1", true, "Ok", true, true, true},
      {true, "1", true, "Cancel", false, false, true},
      {true, "0", true, "Cancel", false, false, false},
      {true, "2", true, "Cancel", false, false, false},
      {true, "2", true, "Ok", true, true, true},
      {true, "0", false, nullptr, true, true, true},
      {true, "x", true, nullptr, false, true, true},
  };
  frmSelectOp& p = page();
  for (const Case& c : cases) {
    const fs::path out = install.root() / "next.txt";
    // The earlier case may have left the file there, so it is removed before this case decides
    // whether it exists.
    fs::remove(out);
    if (c.exists) std::ofstream(out) << "x";
    p.setOutputFileName(out.string());
    p.txtTblNmOp->setText("Not a Database File___/");
    g->objCFormat.FormatConv->FileOp().setFileName(out.string());
    registry.set(kOutput, "OverWriteFile", c.overwrite);
    g->blnOutputUsed = c.used;
    messageIds.clear();
    if (c.answer) answer({c.answer});
    // A case that went on leaves the progress page visible, which would make a following case that
    // stays look as if it had gone on.
    if (progress()) progress()->hide();
    p.show();
    p.cmdOk_Click();
    const std::string what = std::string(c.overwrite) + (c.used ? " used" : "") + (c.exists ? " exists" : "");
    EXPECT_EQ(messageIds, c.answer ? std::vector<std::string>{"msg022"} : std::vector<std::string>{}) << what;
    EXPECT_EQ(progress() != nullptr && progress()->isVisible(), c.goesOn) << what;
    EXPECT_EQ(p.isVisible(), !c.goesOn) << what;
    EXPECT_FALSE(g->blnOutputUsed) << what;
    EXPECT_EQ(p.OutputFileName(), c.nameKept ? out.string() : "") << what;
    EXPECT_EQ(p.txtTblNmOp->text().isEmpty(), !c.tableKept) << what;
    EXPECT_EQ(p.swfNext->Enabled(), c.nameKept && c.tableKept) << what;
  }
  // After an overwrite value outside "0" to "2" kept the page, the flag is down and a second Next goes on.
  p.show();
  // The value is still "x" and the file still exists, so only the lowered flag can explain that
  // this click goes on.
  p.cmdOk_Click();
  EXPECT_TRUE(progress()->isVisible());
}

TEST_F(OutputPage, NextRecordsTheCodeAndRefusesTheInputItself) {
  frmSelectOp& p = page();
  const fs::path in = file("Letter.txt");
  ui::setCaption(input().txtFileNmIp, in.string());
  // Position 2 is chosen rather than the default 0, so the recorded "2" cannot come from a list
  // left untouched.
  p.cmbCodeOp->setCurrentIndex(2);
  struct Case {
    fs::path output;
    bool refused;
  };
  fs::create_symlink(in, install.root() / "alias.txt");
  // LETTER.TXT is not created, so it is refused because names compare without letter case;
  // alias.txt is refused because the link leads to the input. The third name merely begins like
  // the input and is accepted.
  const Case cases[] = {{install.root() / "LETTER.TXT", true},
                        {install.root() / "alias.txt", true},
                        {install.root() / "Letter-converted.txt", false}};
  for (const Case& c : cases) {
    p.setOutputFileName(c.output.string());
    p.txtTblNmOp->setText("Not a Database File___/");
    messageIds.clear();
    if (progress()) progress()->hide();
    p.show();
    answer({"Ok"});
    p.cmdOk_Click();
    EXPECT_EQ(messageIds, c.refused ? std::vector<std::string>{"msg020"} : std::vector<std::string>{})
        << c.output;
    EXPECT_EQ(p.isVisible(), c.refused) << c.output;
    // The code and its name are recorded in the refused cases too, so the recording does not
    // depend on the same-file test passing.
    EXPECT_EQ(setting(kOutput, "Code"), "2");
    EXPECT_EQ(setting(kOutput, "CodeSelected"), p.cmbCodeOp->itemText(2).toStdString());
  }
  // The converter's whole input name counts as much as the shown one.
  ui::setCaption(input().txtFileNmIp, "elsewhere");
  // The shown name now points elsewhere, which leaves the converter's input name as the only one
  // that can match the output.
  g->objCFormat.FormatConv->FileIp().setFileName(in.string());
  p.setOutputFileName(in.string());
  messageIds.clear();
  p.show();
  answer({"Ok"});
  p.cmdOk_Click();
  EXPECT_EQ(messageIds, std::vector<std::string>{"msg020"});
}

TEST_F(OutputPage, TheNextButtonRecordsTheOutputCodesDefaultFont) {
  frmSelectOp& p = page();
  // A marker value: it changes only if the handler writes a font, so finding it again proves that
  // nothing was recorded.
  registry.set(kOutput, "FontName", "kept");
  // Nothing chosen: nothing happens.
  p.swfNext_Click();
  EXPECT_EQ(setting(kOutput, "FontName"), "kept");

  browse(p, install.root() / "out.txt");
  const int iscii = p.cmbCodeOp->findText("ISCII");
  ASSERT_GE(iscii, 0);
  p.cmbCodeOp->setCurrentIndex(iscii);
  // Changing the list entry alone already sets the converter's code, before Next is pressed.
  EXPECT_EQ(g->objCFormat.FormatConv->FileOp().Code(), 1000105);
  p.swfNext->Click();
  EXPECT_EQ(setting(kOutput, "FontName"), "DV-TTGanesh");
  EXPECT_TRUE(progress()->isVisible());
  EXPECT_FALSE(p.isVisible());
  EXPECT_TRUE(errors->reported.empty());
}

// The codes whose families are known by their code-list names only: each has its face, so Next goes on to the
// progress page with the face recorded instead of stopping on a missing value.
TEST_F(OutputPage, NextTakesEveryOutputCodeWhoseFaceIsNamedAfterItsFamily) {
  struct Case {
    const char* code;
    int32_t number;
    const char* face;
  };
  const Case cases[] = {
      {"Aalekh", 1740103, "Aalekh"},
      {"Shashwati", 1650103, "Shashwati"},
      {"Shree Pireted", 1660103, "Shree Pireted"},
      {"Shree1 Silver Comm", 1730103, "Shree1 Silver Comm"},
      {"Shree-Lipi 10 (Bhiwandi)", 1590103, "Bhiwandi"},
      {"Swadesh Premier", 1690104, "Swadesh Premier"},
  };
  // The output is browsed once for all the cases; the page stays loaded through them and keeps its
  // file and table, so Next remains available.
  browse(page(), install.root() / "out.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The previous case ended on the progress page, so the output page is shown afresh here.
    frmSelectOp& p = page();
    // The marker makes sure that each face was recorded by this case and not left by the one
    // before.
    registry.set(kOutput, "FontName", "earlier");
    const int at = p.cmbCodeOp->findText(c.code);
    ASSERT_GE(at, 0) << "the output list offers the code";
    p.cmbCodeOp->setCurrentIndex(at);
    EXPECT_EQ(g->objCFormat.FormatConv->FileOp().Code(), c.number);
    p.swfNext->Click();
    EXPECT_EQ(setting(kOutput, "FontName"), c.face);
    EXPECT_TRUE(progress() != nullptr && progress()->isVisible());
    EXPECT_FALSE(p.isVisible());
    // The streamed text is evaluated only when the check fails, that is when the list has entries,
    // so front() is not called on an empty list.
    EXPECT_TRUE(errors->reported.empty()) << errors->reported.front().first << " " << errors->reported.front().second;
    // Returns to the input page and hides the progress page, so that its visibility in the next
    // case comes from that case's own click.
    frame.show(kInputPage);
    progress()->hide();
  }
}

// ---- Search, view, help, back, exit ------------------------------------------------------------------------

TEST_F(OutputPage, SearchChoosesTheFoundCodeAndAnUnknownOneLeavesTheList) {
  frmSelectOp& p = page();
  const int iscii = p.cmbCodeOp->findText("ISCII");
  ASSERT_GE(iscii, 0);
  // Takes some entry other than ISCII, wherever ISCII stands, so that a successful search must
  // visibly change the choice.
  const std::string other = p.cmbCodeOp->itemText(iscii == 0 ? 1 : 0).toStdString();
  // The search dialog hands its result back through SearchFontCode in the globals, so the script
  // sets it before hiding the dialog.
  runner.on("frmSearchCode", [this, other](QDialog& d) {
    g->SearchFontCode = other;
    d.hide();
  });
  p.cmbCodeOp->setCurrentIndex(iscii);
  p.swfSearchO->Click();
  EXPECT_EQ(p.cmbCodeOp->currentText().toStdString(), other);
  EXPECT_EQ(g->objCFormat.FormatConv->FileOp().Code(),
            std::stoi(catalogs::AddCodeList().GetCodeItem(other)));
  runner.on("frmSearchCode", [this](QDialog& d) {
    g->SearchFontCode = "No such code";
    d.hide();
  });
  // The second search goes through the command handler instead of the button, so both entries are
  // covered. An unknown name reports error 383 and leaves the earlier choice in place.
  p.cmdSearchOp_Click();
  EXPECT_EQ(p.cmbCodeOp->currentText().toStdString(), other);
  ASSERT_EQ(errors->reported.size(), 1u);
  EXPECT_EQ(errors->reported[0].second, 383);
}

TEST_F(OutputPage, ViewSaysAMissingOutputIsNotYetMade) {
  frmSelectOp& p = page();
  // The name is given to the converter and not to the page, because the view works from the
  // converter's output name.
  g->objCFormat.FormatConv->FileOp().setFileName((install.root() / "missing.txt").string());
  p.cmdViewOp_Click();
  ASSERT_EQ(plainTexts().size(), 1u);
  EXPECT_EQ(plainTexts()[0], "File you selected is not yet created.Please try after complition of Karvelo");
}

TEST_F(OutputPage, HelpWithoutAMatchingStateSaysTheFileIsMissing) {
  frmSelectOp& p = page();
  // No option at all (the stand-in allows it): no rule, no call.
  for (QRadioButton* o : {input().optNonWeb, input().optWeb, input().OptEngToMarathi, input().OptMarathiToEng}) {
    // A checked button in an exclusive group cannot be unchecked by setChecked(false), so the
    // exclusion is lifted first. Without this, optNonWeb would stay on and a help rule would
    // match.
    o->setAutoExclusive(false);
    o->setChecked(false);
  }
  // The script matters: EN with no option gives no help call, while a script other than EN or DV
  // would give the topic call.
  registry.set(kProduct, "HelpScriptName", "EN");
  p.swfHelp->Click();
  EXPECT_EQ(plainTexts(), std::vector<QString>{"Help file not found"});
  EXPECT_TRUE(errors->reported.empty());
}

TEST_F(OutputPage, BackShowsTheInputPageAndExitLeavesOnlyOnOk) {
  frmSelectOp& p = page();
  // Set to "1" so that the reset to "0" by Back can be seen.
  registry.set(kOutput, "IpFormatChanged", "1");
  p.swfBack->Click();
  EXPECT_EQ(setting(kOutput, "IpFormatChanged"), "0");
  EXPECT_FALSE(p.isVisible());
  EXPECT_TRUE(input().isVisible());

  frame.show(kOutputPage);
  answer({"Cancel"});
  p.swfExit->Click();
  EXPECT_EQ(messageIds, std::vector<std::string>{"msg014"});
  EXPECT_EQ(g->strExitAnswer, "Cancel");
  EXPECT_EQ(recorded.ends, 0);
  EXPECT_NE(frame.loaded(kOutputPage), nullptr);
  answer({"Ok"});
  // A confirmed exit unloads the page, so the reference p is no longer valid after this line. The
  // checks that follow ask the globals, the record and the frame instead.
  p.cmdExit_Click();
  EXPECT_EQ(g->strExitAnswer, "Ok");
  EXPECT_EQ(recorded.ends, 1);
  EXPECT_EQ(frame.loaded(kOutputPage), nullptr);
}

}  // namespace
}  // namespace karvelo::wizard::test

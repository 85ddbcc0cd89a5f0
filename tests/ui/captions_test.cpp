// Captions and messages: the re-captioning rules by control type and name prefix, the script switch, the
// message box's buttons, sizes and answers, and the balloon tips, against the generated databases.
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <QTableWidget>

#include <filesystem>
#include <memory>

#include "controls.h"
#include "db.h"
#include "legacytext.h"
#include "msgboxdv.h"
#include "quenbutton.h"
#include "runner.h"
#include "scriptbutton.h"
#include "tooltip.h"
#include "ui_env.h"

namespace karvelo::ui {
namespace {

namespace fs = std::filesystem;

// A copy of the application folder whose captions.dll also holds the table of a test form.
class TestInstall {
 public:
  // Links everything but captions.dll, which is copied because the new table is written into it.
  // The other files are still the installed ones behind their links, so a test that wants to
  // change one must first replace its link with a copy.
  TestInstall() {
    char tmpl[] = "/tmp/karvelo-install-XXXXXX";
    // mkdtemp fills in the X's of the array itself, so the template has to be a writable buffer
    // and not a literal.
    dir = mkdtemp(tmpl);
    for (const auto& e : fs::directory_iterator(KARVELO_APP_DIR))
      if (e.path().filename() != "captions.dll") fs::create_symlink(e.path(), dir / e.path().filename());
    fs::copy_file(fs::path(KARVELO_APP_DIR) / "captions.dll", dir / "captions.dll");
    auto database = db::Database::open(dir / "captions.dll");
    database.execute("CREATE TABLE frmCaptionTest (CAPID TEXT, CAPDV TEXT, CAPHN TEXT, CAPEN TEXT)");
    const std::string folderDv = unicodeToIscii(QString::fromUtf8("फोल्डर"));
    const std::string fileHn = unicodeToIscii(QString::fromUtf8("फ़ाइल"));
    // The rows differ in one respect each: blank text, a null English text, a name outside the
    // captioned prefixes, a tip for an image button, and a row whose control is not on the form.
    const db::Value rows[][4] = {
        {"lblA", folderDv, fileHn, "Folder"},
        {"lblBlank", "  ", "", ""},
        {"lblNull", folderDv, fileHn, nullptr},
        {"txtA", folderDv, fileHn, "Text"},
        {"cmdA", folderDv, fileHn, "Folder"},
        {"Label1", folderDv, fileHn, "Ignored"},
        {"swfA", "", "", "Tip"},
        {"lblNoControl", folderDv, fileHn, "Nothing"},
    };
    for (const auto& r : rows)
      database.execute("INSERT INTO frmCaptionTest VALUES (?, ?, ?, ?)", {r[0], r[1], r[2], r[3]});
  }
  // remove_all deletes the links themselves and does not follow them, so the installed files stay.
  ~TestInstall() { fs::remove_all(dir); }
  fs::path dir;
};

// A form with one control for each rule under test. Its object name picks the table in
// captions.dll, so another name gives a form with other rows or with none.
struct TestForm {
  std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
  QLabel *lblA, *lblBlank, *lblNull, *lblNoRow, *label1, *cmdA1, *cmdA2;
  QLineEdit* txtA;
  QuenButton* swfA;
  ScriptButton* script;
  explicit TestForm(const char* name = "frmCaptionTest") {
    form->setObjectName(name);
    lblA = make<QLabel>(form.get(), "Label", "lblA", 0, 0, 1500, 300);
    lblBlank = make<QLabel>(form.get(), "Label", "lblBlank", 0, 300, 1500, 300);
    lblNull = make<QLabel>(form.get(), "Label", "lblNull", 0, 600, 1500, 300);
    lblNoRow = make<QLabel>(form.get(), "Label", "lblNoRow", 0, 900, 1500, 300);
    label1 = make<QLabel>(form.get(), "Label", "Label1", 0, 1200, 1500, 300);
    // Two controls share the name cmdA, as the members of a control array do; one row has to reach
    // both.
    cmdA1 = make<QLabel>(form.get(), "CommandButton", "cmdA", 0, 1500, 1500, 300);
    cmdA2 = make<QLabel>(form.get(), "CommandButton", "cmdA", 1500, 1500, 1500, 300);
    txtA = make<QLineEdit>(form.get(), "TextBox", "txtA", 0, 1800, 1500, 300);
    swfA = make<QuenButton>(form.get(), "QuenButton", "swfA", 0, 2100, 480, 480);
    // A known starting caption tells a control that was left alone from one that was given an
    // empty text.
    for (QWidget* w : {(QWidget*)lblA, (QWidget*)lblBlank, (QWidget*)lblNull, (QWidget*)lblNoRow, (QWidget*)label1,
                       (QWidget*)cmdA1, (QWidget*)cmdA2})
      setDesignCaption(w, "design");
    txtA->setText("typed");
    script = new ScriptButton(form.get());
  }
};

// The member order matters: the registry scope needs the folder that install has made, and it is
// undone before that folder is deleted.
class Captions : public ::testing::Test {
 protected:
  TestInstall install;
  test::RegistryScope registry{install.dir, "DV"};
  ScriptedRunner runner;
  RunnerScope scope{runner};
  void SetUp() override { LegacyText::reset(); }
};

TEST_F(Captions, ReCaptionsByTypeAndPrefixInEachScript) {
  struct Case {
    const char* script;
    QString a, blank, null;
  };
  // An empty text and a null are different things. The blank row clears its label in each script,
  // while the null English text of lblNull leaves "design" in place. The lower-case "hn" shows
  // that the script code is read without regard to case.
  const Case cases[] = {{"DV", "फोल्डर", "", "फोल्डर"}, {"hn", "फ़ाइल", "", "फ़ाइल"}, {"EN", "Folder", "", "design"}};
  for (const Case& c : cases) {
    // A new form for each script, since a caption left from the round before would hide a row that
    // changes nothing: lblNull would still show the Hindi text where English expects "design".
    TestForm f;
    f.script->RefreshForm(c.script);
    EXPECT_EQ(shownText(f.lblA), c.a) << c.script;
    EXPECT_EQ(shownText(f.lblBlank), c.blank) << c.script;
    EXPECT_EQ(shownText(f.lblNull), c.null) << c.script;
    EXPECT_EQ(shownText(f.cmdA1), c.a) << c.script;  // every control of the name takes the row
    EXPECT_EQ(shownText(f.cmdA2), c.a) << c.script;
    EXPECT_EQ(shownText(f.lblNoRow), "design") << c.script;
    EXPECT_EQ(shownText(f.label1), "design") << c.script;  // "Lab" is not a captioned prefix
    EXPECT_EQ(f.txtA->text(), "typed") << c.script;       // text boxes are never re-captioned
    // The row without a control and the control without a row must both pass without a message.
    EXPECT_TRUE(runner.messages.empty()) << c.script;
  }
}

// A form whose design named a captioned control outside the prefixes names it to the switch: that control takes
// its row as a label does, in the script asked for and in the one the user switches to; nothing else changes.
TEST_F(Captions, ControlsNamedToTheSwitchTakeTheirRowInEachScript) {
  struct Case {
    const char* script;
    int switchTo;
    QString asked, switched;
  };
  // The numbers are the menu choices: 0 gives Marathi, 1 Hindi and 4 English. Each case asks for
  // one script and then switches to another, so the extra name has to outlast the first refresh.
  const Case cases[] = {{"DV", 1, "फोल्डर", "फ़ाइल"}, {"HN", 4, "फ़ाइल", "Ignored"}, {"EN", 0, "Ignored", "फोल्डर"}};
  for (const Case& c : cases) {
    TestForm f;
    // Named before the refresh, so that the first captions already include it.
    f.script->captionAlso({"Label1"});
    f.script->RefreshForm(c.script);
    EXPECT_EQ(shownText(f.label1), c.asked) << c.script;
    EXPECT_EQ(shownText(f.lblNoRow), "design") << c.script;
    EXPECT_EQ(f.txtA->text(), "typed") << c.script;
    f.script->choose(c.switchTo);
    EXPECT_EQ(shownText(f.label1), c.switched) << c.script;
    EXPECT_TRUE(runner.messages.empty()) << c.script;
  }
}

// The texts of a form that are no control's caption: its title, the switch's own label and its grid's headings
// come from rows named after them, so a Marathi or Hindi form shows no English there either.
TEST_F(Captions, TitleSwitchLabelAndGridHeadingsTakeTheirRows) {
  {
    // The block ends the life of the database object before the forms below read the table.
    auto database = db::Database::open(install.dir / "captions.dll");
    database.execute("CREATE TABLE frmOwnTexts (CAPID TEXT, CAPDV TEXT, CAPHN TEXT, CAPEN TEXT)");
    // The key names the text: the form's own name for the title, ScriptButton1 for the switch, and
    // grid name, dot, column counted from 0 for a heading, so grdA.1 is the second column. The
    // last two rows point to a column and a grid that do not exist and must be passed over.
    const db::Value rows[][4] = {
        {"frmOwnTexts", unicodeToIscii(QString::fromUtf8("प्रगती")), unicodeToIscii(QString::fromUtf8("प्रगति")), "Progress"},
        {"ScriptButton1", unicodeToIscii(QString::fromUtf8("मराठी")), unicodeToIscii(QString::fromUtf8("हिंदी")), "English"},
        {"grdA.1", unicodeToIscii(QString::fromUtf8("फॉन्ट कोड")), unicodeToIscii(QString::fromUtf8("फ़ॉन्ट कोड")), "Font_Code"},
        {"grdA.7", "x", "x", "x"},
        {"grdMissing.0", "x", "x", "x"},
    };
    for (const auto& r : rows)
      database.execute("INSERT INTO frmOwnTexts VALUES (?, ?, ?, ?)", {r[0], r[1], r[2], r[3]});
  }
  struct Case {
    const char* script;
    QString title, label, heading;
  };
  const Case cases[] = {{"DV", "प्रगती", "मराठी", "फॉन्ट कोड"},
                        {"HN", "प्रगति", "हिंदी", "फ़ॉन्ट कोड"},
                        {"EN", "Progress", "English", "Font_Code"}};
  for (const Case& c : cases) {
    TestForm f("frmOwnTexts");
    f.form->setWindowTitle("Progress");
    auto* grid = make<QTableWidget>(f.form.get(), "Grid", "grdA", 0, 2700, 3000, 1500);
    grid->setColumnCount(2);
    grid->setHorizontalHeaderLabels({"Font_Name", "Font_Code"});
    f.script->RefreshForm(c.script);
    // The letter with a dot below can be one code point or a letter plus a nukta. Normalizing both
    // sides makes the two forms equal, so the comparison does not depend on which one the
    // converter gives.
    EXPECT_EQ(f.form->windowTitle().normalized(QString::NormalizationForm_C), c.title.normalized(QString::NormalizationForm_C)) << c.script;
    EXPECT_EQ(f.script->labelText().normalized(QString::NormalizationForm_C), c.label.normalized(QString::NormalizationForm_C)) << c.script;
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text().normalized(QString::NormalizationForm_C),
              c.heading.normalized(QString::NormalizationForm_C)) << c.script;
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Font_Name") << c.script;  // no row: as designed
    // The row for column 7 must not widen the grid.
    EXPECT_EQ(grid->columnCount(), 2);
    EXPECT_TRUE(runner.messages.empty()) << c.script;
  }
}

TEST_F(Captions, DevanagariCaptionsKeepTheirBytesAndShowInADevanagariFont) {
  TestForm f;
  f.script->RefreshForm("");  // the registry's ScriptName: DV
  // This form's table has no row for the switch, so the label falls back to the script's name in
  // English letters.
  EXPECT_EQ(f.script->labelText(), "Marathi");
  EXPECT_EQ(f.lblA->font().family(), devanagariFamily());
  // The caption is kept in the display face's layout (DVB-TT Surekh), not in ISCII.
  EXPECT_NE(caption(f.lblA), unicodeToIscii(QString::fromUtf8("फोल्डर")));
  EXPECT_EQ(LegacyText::faceCode("DVB-TTSurekh"), 1140104);
}

// A round trip: text put into the box becomes bytes in the face's layout, and displaying those
// bytes in the same face must give the text back. The words cover conjuncts, a blank and a letter
// with a nukta.
TEST_F(Captions, TypedDevanagariGoesBackToTheBytesOfTheFace) {
  QLineEdit box;
  ScriptFont surekh;
  surekh.FontName = "DVB-TTSurekh";
  // The font is set before the bytes are asked for, because the expected bytes are those of this
  // face.
  applyFont(&box, surekh);
  const QString words[] = {"फोल्डर", "नवे नाव", "क्षत्रिय", "फ़ाइल"};
  for (const QString& w : words) {
    box.setText(w);
    const std::string bytes = typedText(&box);
    EXPECT_FALSE(bytes.empty()) << w.toStdString();
    EXPECT_EQ(LegacyText::display(bytes, QFont("DVB-TTSurekh")), w) << w.toStdString();
  }
}

TEST_F(Captions, ImageButtonsGetATipOnlyInEnglish) {
  TestForm f;
  // The table of tips is shared beyond this form and may already hold entries, so growth is
  // measured and not the size itself.
  const size_t before = subclassTable().size();
  f.script->RefreshForm("DV");
  EXPECT_EQ(subclassTable().size(), before);
  f.script->RefreshForm("EN");
  // Fatal on failure, because the lines below take the last entry for the one just added.
  ASSERT_EQ(subclassTable().size(), before + 1);
  EXPECT_EQ(subclassTable().back()->text(), "Tip");
  EXPECT_EQ(subclassTable().back()->tool(), f.swfA);
}

TEST_F(Captions, AFormWithoutATableKeepsItsCaptionsSilently) {
  // There is no table of this name in captions.dll, which must count as having no captions and not
  // as an error to report.
  TestForm f("frmNoSuchForm");
  f.script->RefreshForm("EN");
  EXPECT_EQ(shownText(f.lblA), "design");
  EXPECT_TRUE(runner.messages.empty());
}

TEST_F(Captions, TheMenuSwitchesThisFormOnly) {
  TestForm f;
  f.script->choose(1);
  EXPECT_EQ(shownText(f.lblA), "फ़ाइल");
  EXPECT_EQ(f.script->labelText(), "Hindi");
  // The choice is not written back to the registry, which is why the next form opens in Marathi
  // again.
  EXPECT_EQ(clsRegistry().ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "ScriptName"), "DV");
  TestForm next;
  EXPECT_EQ(next.script->labelText(), "Marathi");
}

// The script button shows its caption whole: a form that gives it a box too narrow for the caption (as the
// settings and about forms do) sees it grow to the right as far as the form has room; one of no size stays hidden.
TEST_F(Captions, TheScriptButtonShowsItsCaptionWhole) {
  QWidget form;
  form.resize(px(7800), px(6300));
  // The box ends at 6600 + 1000 = 7600 on a form 7800 wide, which leaves 200 units for it to grow
  // into.
  auto* narrow = make<ScriptButton>(&form, "ScriptButton", "ScriptButton1", 6600, 120, 1000, 360);
  narrow->RefreshForm("DV");
  const QLabel* label = narrow->findChild<QLabel*>("cmdMnuScr");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Marathi");
  // right() is the last pixel inside the rectangle, so the edge is one further on.
  EXPECT_GE(label->geometry().right() + 1, label->x() + label->sizeHint().width());
  EXPECT_LE(narrow->geometry().right(), form.width() - 1);
  EXPECT_GE(narrow->width(), label->x() + label->sizeHint().width());

  QWidget cramped;
  // This form is 6700 wide, so the box already reaches past its right edge at 7600.
  cramped.resize(px(6700), px(1000));
  auto* atEdge = make<ScriptButton>(&cramped, "ScriptButton", "ScriptButton1", 6600, 120, 1000, 360);
  atEdge->RefreshForm("DV");
  EXPECT_EQ(atEdge->width(), px(1000));  // no room to the right: it keeps the box the form gave it

  auto* hidden = make<ScriptButton>(&form, "ScriptButton", "ScriptButton1", 0, 0, 0, 0);
  hidden->RefreshForm("EN");
  EXPECT_EQ(hidden->size(), QSize(0, 0));
}

TEST_F(Captions, ScriptFontsAreReadUntilAValueCannotBe) {
  ScriptFont font;
  // A value put in beforehand, so that a field the reader does not get to can be told from one it
  // has set.
  font.FontCodeIP = 7;
  registry.set("Software\\Karvelo\\Settings\\Language\\XX", "FontName", "Face");
  // The number at the start is taken and rounded, so 13.6pt becomes 14. Below, -1 counts as true,
  // while "maybe" is no truth value and ends the reading.
  registry.set("Software\\Karvelo\\Settings\\Language\\XX", "FontSize", "13.6pt");
  registry.set("Software\\Karvelo\\Settings\\Language\\XX", "FontItalic", "-1");
  registry.set("Software\\Karvelo\\Settings\\Language\\XX", "FontBold", "maybe");
  ReadScriptFont(clsRegistry(), "XX", font);
  EXPECT_EQ(font.FontName, "Face");
  EXPECT_EQ(font.FontSize, 14);
  EXPECT_TRUE(font.FontItalic);
  EXPECT_FALSE(font.FontBold);
  EXPECT_EQ(font.FontCodeIP, 7);  // not reached
}

// The toolkit's converter and face list come from the install folder as it is now: with AppPath moved to another
// folder and the first one gone, text still converts (on the new folder's engine and tables) and the faces are
// those of the new folder's font list.
TEST(LegacyTextInstall, FollowsAChangeOfInstallFolder) {
  const QString word = QString::fromUtf8("फोल्डर");
  std::string surekh;
  {
    // The inner block deletes this folder at its end, so nothing that still points into it can
    // work afterwards.
    TestInstall first;
    test::RegistryScope registry{first.dir, "DV"};
    ASSERT_EQ(LegacyText::faceCode("DVB-TTSurekh"), 1140104);
    surekh = LegacyText::typed(word, QFont("DVB-TTSurekh"));
    ASSERT_FALSE(surekh.empty());
  }
  TestInstall second;
  // A font list of its own, which no longer knows the face.
  fs::remove(second.dir / "Main.dll");
  fs::copy_file(fs::path(KARVELO_APP_DIR) / "Main.dll", second.dir / "Main.dll");
  db::Database::open(second.dir / "Main.dll").execute("DELETE FROM FontList WHERE lower(Font_Name) = 'dvb-ttsurekh'");
  test::RegistryScope registry{second.dir, "DV"};
  // An unknown face has code 0.
  EXPECT_EQ(LegacyText::faceCode("DVB-TTSurekh"), 0);
  // The layout code is given directly, so the conversion works although the font list no longer
  // has the face, and the bytes must match those of the first folder.
  EXPECT_EQ(toolkitConverter().ConvertText(unicodeToIscii(word), kCodeIscii, 1140104), surekh);
}

TEST(BalloonTip, ShapeFollowsTheClientRectangle) {
  // For 100 x 50 the last pixel is (99, 49). The tail takes the top 8 rows, so the body starts at
  // y = 8. The text lies 8 pixels inside the body: top 8 + 8 = 16, right 99 - 8 = 91, bottom 49 -
  // 8 = 41.
  const BalloonShape s = ToolTip_Shape(QRect(0, 0, 100, 50));
  EXPECT_EQ(s.tail, QPolygon({QPoint(8, 0), QPoint(8, 8), QPoint(16, 8)}));
  EXPECT_EQ(s.body, QRect(QPoint(0, 8), QPoint(99, 49)));
  EXPECT_EQ(s.text, QRect(QPoint(8, 16), QPoint(91, 41)));
}

// Works on the installed folder itself, without a TestInstall, since these tests only read its
// databases.
class MessageBox : public ::testing::Test {
 protected:
  test::RegistryScope registry{KARVELO_APP_DIR, "EN"};
  ScriptedRunner runner;
  RunnerScope scope{runner};
  void SetUp() override { LegacyText::reset(); }
};

TEST_F(MessageBox, FitsItsSizeToTheMessage) {
  struct Case {
    int n, formHeight, labelTop, buttonTop;
  };
  // The lengths stand at the edges between layouts: 74 gets the lowest form, 76 and 124 share the
  // middle one, and 75 and 125 share the tallest.
  const Case cases[] = {{74, 2170, 450, 1140}, {75, 3255, 600, 2280}, {76, 2442, 600, 1520},
                        {124, 2442, 600, 1520}, {125, 3255, 600, 2280}};
  for (const Case& c : cases) {
    const MsgBoxSize s = MsgBoxFit(c.n);
    EXPECT_EQ(s.formHeight, c.formHeight) << c.n;
    EXPECT_EQ(s.labelTop, c.labelTop) << c.n;
    EXPECT_EQ(s.buttonTop, c.buttonTop) << c.n;
  }
}

TEST_F(MessageBox, ShowsTheButtonsOfEachStyle) {
  struct Case {
    MBoxButtons style;
    bool second;
    int okLeft;  // pixels
    bool view;
  };
  // A lone OK sits furthest right at 133. A second button moves it left, to 117 or 104 according
  // to the style. The view flag is set for mbOKView alone, although mbYesNo has the same
  // positions.
  const Case cases[] = {{mbOkOnly, false, 133, false}, {mbOKView, true, 117, true}, {mbYesNo, true, 117, false},
                        {mbOKCancel, true, 104, false}, {mbIAgreeDontAgree, true, 104, false}};
  for (const Case& c : cases) {
    frmMsgBoxDv form;
    CMsgBoxDv().prepare(form, "msg030", "EN", c.style);
    // isVisible() is false for a child until its window is shown, so the buttons cannot be checked
    // straight after prepare().
    form.show();
    EXPECT_EQ(form.swfCancel->isVisible(), c.second) << c.style;
    EXPECT_EQ(form.swfOk->x(), c.okLeft) << c.style;
    EXPECT_EQ(form.viewFlag, c.view) << c.style;
    EXPECT_EQ(form.windowTitle(), "Karvelo 2.0");
  }
}

TEST_F(MessageBox, AnswersWithTheButtonPressed) {
  struct Case {
    std::function<void(frmMsgBoxDv&)> press;
    MBoxButtons style;
    std::string answer;
  };
  // The answer names the button's place and not its caption: yes is "Ok" and no is "Cancel".
  // Closing the window gives an empty answer, which callers must tell from "Cancel".
  const Case cases[] = {{[](frmMsgBoxDv& f) { f.swfOk->Click(); }, mbYesNo, "Ok"},
                        {[](frmMsgBoxDv& f) { f.swfCancel->Click(); }, mbYesNo, "Cancel"},
                        {[](frmMsgBoxDv& f) { f.swfCancel->Click(); }, mbExitNoWay, "Cancel"},
                        {[](frmMsgBoxDv& f) { f.close(); }, mbYesNo, ""}};
  for (const Case& c : cases) {
    // The cast relies on the handler being registered under the form's own name. The handler holds
    // c by reference and is used up by the call on the next line.
    runner.on("frmMsgBoxDv", [&](QDialog& d) { c.press(static_cast<frmMsgBoxDv&>(d)); });
    EXPECT_EQ(CMsgBoxDv().MsgBoxDv("msg029", "", c.style), c.answer);
  }
}

TEST_F(MessageBox, ViewShowsTheOutputAndStaysOpen) {
  registry.set("Software\\Karvelo\\Output", "FileName", "/tmp/out.txt");
  registry.set("Software\\Karvelo\\Output", "ConnectString", "TXT;");
  std::vector<std::string> viewed;
  // The viewer is static and this one holds a reference to the local list, so it must be taken out
  // again before the test returns.
  CMsgBoxDv::setViewer([&](const std::string& file, const std::string&, const std::string& connect,
                           const std::string& code, std::string&) { viewed.push_back(file + "|" + connect + "|" + code); });
  bool openAfterViews = false;
  runner.on("frmMsgBoxDv", [&](QDialog& d) {
    auto& f = static_cast<frmMsgBoxDv&>(d);
    // In this style the second button is View: it calls the viewer and leaves the box open.
    f.swfCancel->Click();
    f.swfCancel->Click();
    // Read before OK is pressed, since OK closes the box.
    openAfterViews = f.isVisible();
    f.swfOk->Click();
  });
  EXPECT_EQ(CMsgBoxDv().MsgBoxDv("msg002", "EN", mbOKView), "Ok");
  EXPECT_TRUE(openAfterViews);
  // Two clicks give two equal entries. The code part after the last bar is empty for this output.
  EXPECT_EQ(viewed, (std::vector<std::string>(2, "/tmp/out.txt|TXT;|")));
  CMsgBoxDv::setViewer(nullptr);
}

TEST_F(MessageBox, OneMessageInThreeScripts) {
  QString texts[3];
  int i = 0;
  for (const char* s : {"DV", "HN", "EN"}) {
    frmMsgBoxDv form;
    // The same message number in each round; only the script argument changes the text.
    CMsgBoxDv().prepare(form, "msg070", s, mbOkOnly);
    texts[i++] = shownText(form.lblMsgDv);
  }
  EXPECT_EQ(texts[0], "फाइलचे नाव लिहा.");
  EXPECT_EQ(texts[1], "फ़ाइल का नाम लिखें.");
  EXPECT_EQ(texts[2], "Type a file name.");
}

TEST_F(MessageBox, AnUnknownMessageIsReportedTwice) {
  frmMsgBoxDv form;
  CMsgBoxDv().prepare(form, "msg999", "EN", mbOkOnly);
  // prepare() alone reports the failure, before the form is shown. The count is fatal so that the
  // first message is not read from an empty list.
  ASSERT_EQ(runner.messages.size(), 2u);
  EXPECT_TRUE(runner.messages[0].text.startsWith("3021")) << runner.messages[0].text.toStdString();
}

}  // namespace
}  // namespace karvelo::ui

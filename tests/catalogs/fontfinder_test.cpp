// The font search control over the fixture font database: refused keys, each search rule, the exact search
// after a double click, OK, Cancel and Refresh, and a search and choice scripted through the runner.
#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "addcodelist.h"
#include "catalog_fixture.h"
#include "controls.h"
#include "message_runner.h"
#include "ucselectfont.h"

namespace karvelo::catalogs {
namespace {

using Names = std::multiset<std::string>;

// Fixture that keeps a live search control on the fixture's font database and counts its Done
// calls, so a test can tell that the control has finished. The helpers read the grid and the
// combos, or act on them as a user would.
class FontFinder : public test::CatalogFixture {
 protected:
  test::MessageRunner runner;
  std::unique_ptr<ui::RunnerScope> scope;
  std::unique_ptr<ucSelectFont> control;
  int done = 0;

  void SetUp() override {
    // The base goes first because the control fills its grid from the database as soon as it is
    // built. The runner scope also comes before the control, so the runner is already in place
    // while the control loads.
    CatalogFixture::SetUp();
    scope = std::make_unique<ui::RunnerScope>(runner);
    control = std::make_unique<ucSelectFont>();
    control->Done = [this] { ++done; };
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the control goes while the runner scope and the base
    // fixture are still there.
    control.reset();
    scope.reset();
    CatalogFixture::TearDown();
  }
  // Text of one grid column as a multiset: row order does not matter, but a font listed twice must
  // be expected twice. A cell without an item counts as an empty string, the same as a cell with
  // empty text.
  Names column(int c) const {
    Names out;
    for (int r = 0; r < control->dbgFontName->rowCount(); ++r) {
      QTableWidgetItem* item = control->dbgFontName->item(r, c);
      out.insert(item ? item->text().toStdString() : "");
    }
    return out;
  }
  Names comboRows(QComboBox* combo) const {
    Names out;
    for (int i = 0; i < combo->count(); ++i) out.insert(combo->itemText(i).toStdString());
    return out;
  }
  // Gives the first row that holds the font, so of two rows with the same name the upper one is
  // taken, and -1 when the font is not listed.
  int rowOf(const std::string& font) const {
    for (int r = 0; r < control->dbgFontName->rowCount(); ++r)
      if (control->dbgFontName->item(r, 0)->text().toStdString() == font) return r;
    return -1;
  }
  // Raises the grid's own signal instead of sending mouse events, so neither a visible window nor
  // cell positions are needed.
  void doubleClick(int row, int column = 0) { emit control->dbgFontName->cellDoubleClicked(row, column); }
  // Changes the selection first and reports the list click after it, so the click finds the new
  // entry already current. A text that is not in the list gives index -1, which clears the
  // selection.
  void pick(DataCombo* combo, const std::string& text) {
    combo->setCurrentIndex(combo->findText(QString::fromStdString(text)));
    combo->Click(DataCombo::Area::List);
  }
  // The edit click has to precede the text, since it marks what follows as typed by the user and
  // therefore to be searched.
  void type(DataCombo* combo, const std::string& text) {
    combo->Click(DataCombo::Area::Edit);
    combo->setText(text);
  }
};

// Eight rows for seven names: SHREE-DEV-0708 belongs to two codes, Shree-Lipi SL40 and Shree51,
// and gets a row for each.
const Names kAllFonts = {"DVB-TTSurekh", "DVB-TTMarvikEN", "DV-TTGanesh",   "Jagran",
                         "SHREE-DEV-0708", "SHREE-DEV-0708", "Rate 100% Dev", "Say \"Dev\""};

TEST_F(FontFinder, StartsWithEveryFontProductAndVendor) {
  EXPECT_EQ(column(0), kAllFonts);
  EXPECT_EQ(comboRows(control->dbcProduct), (Names{"ISM", "Jagran", "Shree-Lipi", "Quoted"}));
  EXPECT_EQ(comboRows(control->dbcVender), (Names{"C-DAC", "Dainik Jagran", "Modular InfoTech"}));
  EXPECT_FALSE(control->swfOk->Enabled());
  // Before any choice both values are the number 0, whereas Cancel later leaves an empty string as
  // the code.
  EXPECT_EQ(control->Font_code(), QVariant(0));
  EXPECT_EQ(control->Font_id(), QVariant(0));
}

TEST_F(FontFinder, TheNineCharactersAreRefusedWithAMessage) {
  control->txtFontName->setText("DV");
  // The escaped backslash is a single character, so the loop runs nine times.
  for (char c : std::string(".!`[:*?\\]")) {
    runner.ids.clear();
    // The key code is 0, so the refusal has to go by the event's text. sendEvent returns only
    // after the event is handled, so the results can be checked straight away.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(control->txtFontName, &press);
    EXPECT_EQ(runner.ids, std::vector<std::string>{"msg090"}) << c;
    EXPECT_EQ(control->txtFontName->text().toStdString(), "DV") << c;
  }
  // The counter-case: an ordinary letter goes in after DV. The resulting DVB is part of two font
  // names, so no message about an empty result comes either.
  runner.ids.clear();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "B");
  QApplication::sendEvent(control->txtFontName, &press);
  EXPECT_TRUE(runner.ids.empty());
  EXPECT_EQ(control->txtFontName->text().toStdString(), "DVB");
}

// Setting the text is enough to search. Letter case is ignored, and the product combo shrinks to
// the products of the fonts found.
TEST_F(FontFinder, TheFontNameFindsWhatContainsIt) {
  struct Case {
    const char* text;
    Names fonts, products;
  };
  // Traced for "tt": of the eight rows only the three with TT in their names stay, all from ISM.
  // "0708" keeps two rows but one product, since the combo lists a product once. Taken as a
  // wildcard, "_" would match all eight rows, so its empty result shows that it is searched
  // literally.
  const Case cases[] = {
      {"tt", {"DVB-TTSurekh", "DVB-TTMarvikEN", "DV-TTGanesh"}, {"ISM"}},
      {"0708", {"SHREE-DEV-0708", "SHREE-DEV-0708"}, {"Shree-Lipi"}},
      // What a name holds is searched as it stands: LIKE's and SQL's own characters match only themselves.
      {"%", {"Rate 100% Dev"}, {"Shree-Lipi"}},
      {"\"Dev\"", {"Say \"Dev\""}, {"Quoted"}},
      {"_", {}, {}},
      {"' OR ''='", {}, {}},
  };
  for (const Case& c : cases) {
    // Cleared on each pass, or the msg087 of an empty result would be counted again in the next
    // case.
    runner.ids.clear();
    control->txtFontName->setText(c.text);
    EXPECT_EQ(column(0), c.fonts) << c.text;
    EXPECT_EQ(comboRows(control->dbcProduct), c.products) << c.text;
    EXPECT_EQ(runner.ids, c.fonts.empty() ? std::vector<std::string>{"msg087"} : std::vector<std::string>{}) << c.text;
  }
}

TEST_F(FontFinder, ADoubleClickShowsExactlyThatFontWithItsCodes) {
  control->txtFontName->setText("dev");
  // Four rows contain "dev": SHREE-DEV-0708 twice, Rate 100% Dev and Say "Dev". The double click
  // then replaces this search by an exact one, which leaves the two SHREE-DEV-0708 rows with their
  // codes in column 2.
  EXPECT_EQ(column(0).size(), 4u);
  doubleClick(rowOf("SHREE-DEV-0708"));
  EXPECT_EQ(control->txtFontName->text().toStdString(), "SHREE-DEV-0708");
  EXPECT_EQ(column(0), (Names{"SHREE-DEV-0708", "SHREE-DEV-0708"}));
  EXPECT_EQ(column(2), (Names{"Shree-Lipi SL40", "Shree51"}));
  EXPECT_EQ(control->dbgFontName->currentColumn(), 0);
  EXPECT_TRUE(control->swfOk->Enabled());
  // The test does not fix which of the two codes comes first. It notes the code of the current row
  // before pressing OK and expects exactly that one back.
  const std::string first = control->dbgFontName->item(control->dbgFontName->currentRow(), 2)->text().toStdString();
  control->swfOk->Click();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(control->Font_code().toString().toStdString(), first);
  EXPECT_EQ(control->Font_id(), QVariant(0));  // never changed by the control
}

// After a product search the grid has no codes; a double click on a font whose name the box already holds
// still shows that font with its code, so OK gives the code.
TEST_F(FontFinder, ADoubleClickOnTheNameInTheBoxStillFindsTheCode) {
  control->txtFontName->setText("Jagran");
  pick(control->dbcProduct, "Jagran");
  // One row whose code is empty, not an empty grid.
  EXPECT_EQ(column(2), Names{""});
  // The box already says Jagran, so writing the name again changes no text. The exact search
  // therefore cannot depend on a text change to start it.
  doubleClick(0);
  EXPECT_EQ(column(2), Names{"Jagran"});
  control->swfOk->Click();
  EXPECT_EQ(control->Font_code(), QVariant(QString("Jagran")));
}

TEST_F(FontFinder, OkWaitsForADoubleClickAndCancelGivesNoCode) {
  control->txtFontName->setText("Jag");
  // Calls the handler directly instead of clicking the button. "Jag" leaves Jagran as the only
  // match, yet a single match is not a choice, so Done must not be called.
  control->doneClick();
  EXPECT_EQ(done, 0);
  control->swfCancel->Click();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(control->Font_code(), QVariant(QString()));
}

TEST_F(FontFinder, ProductAndVendorNarrowTheSearch) {
  pick(control->dbcProduct, "Shree-Lipi");
  EXPECT_EQ(column(0), (Names{"SHREE-DEV-0708", "SHREE-DEV-0708", "Rate 100% Dev"}));
  EXPECT_EQ(comboRows(control->dbcVender), Names{"Modular InfoTech"});
  // Without a click in its edit part the combo's text does not search.
  control->dbcProduct->setText("ISM");
  EXPECT_EQ(column(0).size(), 3u);
  // Part of a product name is enough: "Quo" finds the font of Quoted, and the vendor combo follows
  // to that product's vendor.
  type(control->dbcProduct, "Quo");
  EXPECT_EQ(column(0), Names{"Say \"Dev\""});
  EXPECT_EQ(comboRows(control->dbcVender), Names{"Modular InfoTech"});

  // Drops the product filter, so the vendor search below starts from the whole list.
  control->resetAllClick();
  EXPECT_EQ(column(0), kAllFonts);
  pick(control->dbcVender, "C-DAC");
  EXPECT_EQ(column(0), (Names{"DVB-TTSurekh", "DVB-TTMarvikEN", "DV-TTGanesh"}));
  EXPECT_EQ(comboRows(control->dbcProduct), Names{"ISM"});
  control->txtFontName->setText("");
  type(control->dbcVender, "Modular");
  // "Modular" takes in two products of that vendor: three rows from Shree-Lipi and one from
  // Quoted.
  EXPECT_EQ(column(0), (Names{"SHREE-DEV-0708", "SHREE-DEV-0708", "Rate 100% Dev", "Say \"Dev\""}));
  EXPECT_EQ(comboRows(control->dbcProduct), (Names{"Shree-Lipi", "Quoted"}));
  runner.ids.clear();
  type(control->dbcVender, "Nobody");
  EXPECT_EQ(runner.ids, std::vector<std::string>{"msg087"});
}

TEST_F(FontFinder, RefreshShowsEverythingAgain) {
  control->txtFontName->setText("Jag");
  type(control->dbcProduct, "Jag");
  control->swfRefresh->Click();
  EXPECT_EQ(control->txtFontName->text(), "");
  EXPECT_EQ(control->dbcProduct->text(), "");
  EXPECT_EQ(control->dbcVender->text(), "");
  EXPECT_EQ(column(0), kAllFonts);
  EXPECT_EQ(comboRows(control->dbcProduct).size(), 4u);
}

TEST_F(FontFinder, TheInterfaceKeepsItsDatabaseAndItsReadOnlyValues) {
  std::vector<QString> changed;
  control->PropertyChanged = [&changed](const QString& name) { changed.push_back(name); };
  // The given path is not taken over, as the next check shows, but the change is still announced
  // through PropertyChanged.
  control->setDataBaseName("/elsewhere/fontlist.mdb");
  EXPECT_EQ(std::filesystem::path(control->DataBaseName()), appDir / "Main.dll");
  EXPECT_EQ(changed, std::vector<QString>{"DataBaseName"});
  EXPECT_THROW(control->setFont_code("x"), std::logic_error);
  EXPECT_THROW(control->setFont_id(5), std::logic_error);
  // The setters throw, so the property bag is the way to load these two values.
  ui::PropertyBag bag{{"Font_code", QString("Jagran")}, {"Font_id", int32_t(1430103)}};
  control->ReadProperties(bag);
  EXPECT_EQ(control->Font_code(), QVariant(QString("Jagran")));
  ui::PropertyBag saved;
  control->WriteProperties(saved);
  // std::get throws if the saved value has another type, so this also checks that the id is
  // written back as a 32-bit integer.
  EXPECT_EQ(std::get<int32_t>(saved["Font_id"]), 1430103);
}

// Over the installed font database, the control lists the faces in the order that database was authored in: the
// faces of the families as the family table orders them (each code's faces together, a face read by two families
// once for each at its place), then the Unicode faces. The earlier font database listed them so.
TEST_F(FontFinder, TheInstalledFacesAreListedInTheirAuthoredOrder) {
  // The control is released before its database file is replaced, and a new one is built
  // afterwards, because the grid is filled on construction.
  control.reset();
  std::filesystem::copy_file(std::filesystem::path(KARVELO_APP_DIR) / "Main.dll", mainDb,
                             std::filesystem::copy_options::overwrite_existing);
  control = std::make_unique<ucSelectFont>();
  std::vector<std::pair<std::string, std::string>> listed;  // face, code
  // Read row by row into a vector, since column() returns a multiset and would lose the order
  // under test.
  for (int r = 0; r < control->dbgFontName->rowCount(); ++r)
    listed.emplace_back(control->dbgFontName->item(r, 0)->text().toStdString(),
                        control->dbgFontName->item(r, 2)->text().toStdString());
  // Face and code are compared as a pair because a face alone is ambiguous: SHREE-DEV-0708 stands
  // here under two codes, one after the other.
  const std::vector<std::pair<std::string, std::string>> authored = {
      {"DV-TTSurekh", "ISFOC DV-TT Surekh"}, {"DV-TTYogesh", "ISFOC DV-TT Surekh"},
      {"DV-TTNatraj", "ISFOC DV-TT Surekh"}, {"DV-TTBhima", "ISFOC DV-TT Surekh"},
      {"DV-TTRadhika", "ISFOC DV-TT Surekh"}, {"DV-TTVasundhara", "ISFOC DV-TT Surekh"},
      {"DV-TTDhruv", "ISFOC DV-TT Surekh"}, {"DV-TTGanesh", "ISFOC DV-TT Ganesh"},
      {"DV-TTAakash", "ISFOC DV-TT Aakash (Marathi)"}, {"DVB-TTSurekh", "DVB-TT Surekh"},
      {"DVB-TTMarvikEN", "DVB-TT Surekh"}, {"DVB-TTMarvik", "DVB-TT Ganesh"}, {"DVB-TTGanesh", "DVB-TT Ganesh"},
      {"DVW-TTMarvikEN", "DVW-TT Marvik"}, {"DVW-TTGanesh", "DVW-TT Marvik"}, {"DVBW-TTSurekh", "DVBW-TT Surekh"},
      {"SD-TTSurekh", "SD-TT Surekh"}, {"AkrutiOfficeTamvo", "Akruti Office"},
      {"AkrutiOffice2Tamvo", "Akruti Office 2"}, {"AkrutiGaneshDevAkanksha", "Akruti Mono (Ganesh Dev)"},
      {"AkrutiDevTamvo", "Akruti Publisher"}, {"LscapeRegDevTamvo", "Akruti Free (Landscape)"},
      {"LangscapeDevPooja", "Akruti Free Bilingual (Pooja)"}, {"SHREE708", "SL30 (SHREE708)"},
      {"SHREE701", "SL30 (SHREE708)"}, {"SHREE-DEV-0708", "Shree-Lipi SL40 (SHREE-DEV-0708)"},
      {"SHREE-DEV-0708", "Shree51 (SHREE-DEV-0708)"}, {"SHREE-DEV-0714", "Shree-Lipi SL40 (SHREE-DEV-0708)"},
      {"SHREE-DEV-0714", "Shree51 (SHREE-DEV-0708)"}, {"SUCHI708", "SUCHI (SUCHI708)"},
      {"SUCHI-DEV-708", "Suchi Dev 708"}, {"APS-C-DV-Tamvonka", "APS C-DV"}, {"APS-DV-Indu", "APS-DV Indu"},
      {"APS-DV-Priyanka", "APS-DV Indu"}, {"Kruti Dev 110", "Kruti Dev 110"}, {"Kruti Dev 010", "Kruti Dev 010"},
      {"DEV005", "Kalakar (DEV005)"}, {"Chanakya", "Chanakya"}, {"Bhaskar", "Chanakya"}, {"Jagran", "Jagran"},
      {"Amar-Ujala", "Amar Ujala (AU)"}, {"AU", "Amar Ujala (AU)"}, {"Maha", "Maharashtra Times (Maha)"},
      {"MG Shree", "MG Shree"}, {"UNI-Light", "UNI Light"}, {"Webdunia", "Webdunia"}, {"Naidunia", "Naidunia"},
      {"Sahara", "Sahara"}, {"LokWeb", "Lokmat (LokWeb)"}, {"ManjushaMedium", "Kesari (Manjusha)"},
      {"ManjushaBold", "Kesari (Manjusha)"}, {"tbdsunil", "Tarun Bharat (tbdsunil)"}, {"Krishna", "Dunia (Krishna)"},
      {"ITRMNatraj", "ITR Natraj"}, {"Dev Natraj", "Winkey Mono (Dev Natraj)"},
      {"Dev-Eng Natraj", "Winkey Bank (Dev-Eng Natraj)"}, {"Dev-Eng Mogara", "Winkey (Dev-Eng Mogara)"},
      {"DevOE Natraj ITR", "Swadesh Premier DevOE (Natraj ITR)"}, {"Shivaji01", "Shivaji"}, {"Shusha", "Shivaji"},
      {"MARmith0", "Mithi"}, {"Xdvng", "Xdvng"}, {"Kautilya", "Kautilya"}, {"DV-001", "Sulipi (DV-001)"},
      {"DV_Divya", "Akshar (DV_Divya)"}, {"Rachana2", "Tamvo (Rachana)"}, {"Udgam", "Udgam"},
      {"MillenniumPooja", "Millennium (Pooja)"}, {"MillenniumVarun", "Millennium (Pooja)"}, {"MILAN", "Milan"},
      {"JMJ_TelePrinterHindi", "JMJ Teleprinter Hindi"}, {"AmritaRajiv", "Mac Amruta (AmritaRajiv)"},
      {"Omkar - Hindi", "Prakashak (Omkar - Hindi)"}, {"DVONIL-LIGHT", "Dvonil"},
      {"Marathi Sharada", "Marathi Sharada"}, {"Mangal", "Unicode"}, {"Nirmala UI", "Unicode"},
      {"Noto Sans Devanagari", "Unicode"}, {"Jana Marathi", "Unicode"}};
  // Faces added to the table later may stand between these; these keep their order.
  auto next = listed.begin();
  // Each search starts just behind the previous match. A face that is listed too early is thus not
  // found, although it is in the grid, while extra faces in between are skipped.
  for (const auto& face : authored) {
    auto found = std::find(next, listed.end(), face);
    // Must stop the test here: stepping past the end iterator below would be undefined.
    ASSERT_NE(found, listed.end()) << face.first << " (" << face.second << ") is not listed after "
                                   << (next == listed.begin() ? "the start" : std::prev(next)->first);
    next = std::next(found);
  }
  ASSERT_FALSE(listed.empty());
  // The loop would accept extra faces ahead of the first one; this check does not.
  EXPECT_EQ(listed.front().first, "DV-TTSurekh");
}

// The wizard's search dialog: the control on a modal form, the user's search and choice scripted.
TEST_F(FontFinder, AScriptedSearchAndChoiceThroughTheRunner) {
  QDialog search;
  search.setObjectName("frmSearchCode");
  // The dialog is the parent and so deletes the control.
  auto* found = new ucSelectFont(&search);
  std::string searchFontCode;
  // Takes the code first and then hides the form, which ends the scripted dialog.
  found->Done = [&] {
    searchFontCode = found->Font_code().toString().toStdString();
    search.hide();
  };
  // Hosted on another form, the control still takes its captions from its own table.
  set("Software\\Karvelo", "ScriptName", "HN");
  found->setDataBaseName("fontlist.mdb");
  // The first letter with its dot can be stored as one code point or as two, so both sides are
  // normalized before they are compared.
  EXPECT_EQ(ui::shownText(found->lblName).normalized(QString::NormalizationForm_C),
            QString::fromUtf8("फ़ॉन्ट का नाम").normalized(QString::NormalizationForm_C));
  // Registered under the dialog's object name, and before runModal, which plays it.
  runner.on("frmSearchCode", [found](QDialog&) {
    found->txtFontName->setText("Jag");
    // "Jag" leaves only Jagran in the grid, so row 0 is that font.
    emit found->dbgFontName->cellDoubleClicked(0, 0);
    found->swfOk->Click();
  });
  ui::formRunner().runModal(search);
  EXPECT_EQ(searchFontCode, "Jagran");
  EXPECT_EQ(AddCodeList().GetCodeItem(searchFontCode), "1430103");
  EXPECT_FALSE(search.isVisible());
}

}  // namespace
}  // namespace karvelo::catalogs

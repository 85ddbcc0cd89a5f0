// The font search form over a small font database of its own: the three searches with their contains and
// whole-name matches, the grid, Done, Cancel and the close box, Reset All, "No records found", and user text
// that never becomes part of a query.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "batch_env.h"
#include "db.h"
#include "fontsearch.h"

namespace karvelo::batch {
namespace {
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// An install folder with Main.dll and the pictures of the form's image buttons.
fs::path makeInstallFolder() {
  char tmpl[] = "/tmp/karvelo-fontsearch-XXXXXX";
  const fs::path folder = mkdtemp(tmpl);
  fs::create_directory(folder / "Butt");
  // Three buttons with three states each give nine pictures, Ok1.gif to Refresh3.gif.
  for (const char* button : {"Ok", "Cancel", "Refresh"})
    for (const char* state : {"1", "2", "3"}) {
      const std::string name = std::string(button) + state + ".gif";
      fs::copy_file(fs::path(KARVELO_APP_DIR) / "Butt" / name, folder / "Butt" / name);
    }
  db::Database main = db::Database::open(folder / "Main.dll", {.create = true});
  // NOCASE makes equality tests on these columns ignore the case of ASCII letters.
  main.execute("CREATE TABLE FontList (Font_Name TEXT COLLATE NOCASE, Nick_Name TEXT COLLATE NOCASE, "
               "Product_Name TEXT COLLATE NOCASE, Font_Code TEXT COLLATE NOCASE)");
  main.execute("CREATE TABLE Product (Product_Name TEXT COLLATE NOCASE, Vender_Name TEXT COLLATE NOCASE)");
  main.execute("CREATE TABLE Vender (Vender_Name TEXT COLLATE NOCASE, city TEXT)");
  // The rows are picked to tell searches apart: the Akruti products share one vendor, "Kruti" is
  // also part of "Akruti", and one name holds both "%" and "_". Changing a row changes the
  // expected results of several tests.
  const char* fonts[][4] = {
      {"Shree-Dev-0714", "Shree14", "Shree Lipi", "Shree Code"},
      {"Shree-Dev-0708", "Shree08", "Shree Lipi", "Shree Code 2"},
      {"DVB-TTSurekh", "Surekh", "Akruti Office", "Akruti Code"},
      {"DVB-TTYogesh", "Yogesh", "Akruti Office", "Akruti Code"},
      {"Kruti Dev 010", "KD10", "Kruti Dev", "Kruti Code"},
      {"Full100%_Face", "Pct", "Akruti Publisher", "Percent Code"},
  };
  for (const auto& f : fonts) main.execute("INSERT INTO FontList VALUES (?, ?, ?, ?)", {f[0], f[1], f[2], f[3]});
  const char* products[][2] = {{"Shree Lipi", "Modular InfoTech"},
                               {"Akruti Office", "Cyberscape Multimedia"},
                               {"Akruti Publisher", "Cyberscape Multimedia"},
                               {"Kruti Dev", "Kruti Graphics"}};
  for (const auto& p : products) main.execute("INSERT INTO Product VALUES (?, ?)", {p[0], p[1]});
  // "Nobody" has no product, which gives the vendor search a case with no fonts.
  for (const char* v : {"Modular InfoTech", "Cyberscape Multimedia", "Kruti Graphics", "Nobody"})
    main.execute("INSERT INTO Vender VALUES (?, 'Pune')", {v});
  return folder;
}

// The install folder is built once and shared by the whole suite, so these tests must leave its
// files and tables unchanged. The program and the form are new for each test, and most tests drive
// the form's handlers directly without showing it.
class FontSearch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { folder_ = new fs::path(makeInstallFolder()); }
  static void TearDownTestSuite() {
    fs::remove_all(*folder_);
    delete folder_;
  }
  void SetUp() override {
    p_ = std::make_unique<test::Program>(*folder_);
    // The form is built on the program's globals, so the program has to exist first.
    f_ = std::make_unique<frmSearchFont>(p_->globals);
  }

  // Column `c` of the grid, row by row.
  Names column(int c) const {
    Names out;
    // Each cell needs an item, even a blank one: a product search leaves the code column as empty
    // strings, not as missing items.
    for (int r = 0; r < f_->dbgFontName->rowCount(); ++r) out.push_back(f_->dbgFontName->item(r, c)->text().toStdString());
    return out;
  }
  // A set makes the comparison independent of the order of the combo's entries.
  static std::set<std::string> list(const DataCombo* combo) {
    std::set<std::string> out;
    for (int i = 0; i < combo->count(); ++i) out.insert(combo->itemText(i).toStdString());
    return out;
  }
  int row(const std::string& font) const {
    const Names names = column(0);
    // A font that is not in the grid gives the row count, one past the last row, so callers must
    // name a font that is listed.
    return int(std::find(names.begin(), names.end(), font) - names.begin());
  }
  void doubleClick(const std::string& font, int column) {
    // The handler takes no position and works from the current cell, so the cell has to be set
    // first.
    f_->dbgFontName->setCurrentCell(row(font), column);
    f_->gridDoubleClick();
  }
  size_t noRecordMessages() const {
    return size_t(std::count_if(p_->runner.messages.begin(), p_->runner.messages.end(), [](const auto& m) {
      return m.title == "BatchConverter" && m.text == "No records found";
    }));
  }

  static fs::path* folder_;
  std::unique_ptr<test::Program> p_;
  // Declared after p_ so that it is destroyed first, while the globals it was built on still
  // exist.
  std::unique_ptr<frmSearchFont> f_;
};
fs::path* FontSearch::folder_ = nullptr;

const std::set<std::string> kAllProducts{"Shree Lipi", "Akruti Office", "Akruti Publisher", "Kruti Dev"};
// "Nobody" belongs here although no product names it: the full list is not limited to vendors with
// products.
const std::set<std::string> kAllVenders{"Modular InfoTech", "Cyberscape Multimedia", "Kruti Graphics", "Nobody"};

TEST_F(FontSearch, OpensWithEveryFontProductAndVendorAndDoneOff) {
  EXPECT_EQ(column(0).size(), 6u);
  EXPECT_EQ(column(2)[0], "Shree Code");
  EXPECT_EQ(list(f_->dbcProduct), kAllProducts);
  EXPECT_EQ(list(f_->dbcVender), kAllVenders);
  EXPECT_FALSE(f_->cmdDone->isEnabled());
  EXPECT_FALSE(f_->swfOk->Enabled());
  EXPECT_EQ(f_->windowTitle(), "Search Font");
  // Done before any double click does nothing.
  f_->doneClick();
  f_->swfOk->Click();
  EXPECT_FALSE(f_->unloaded());
  EXPECT_EQ(p_->globals.SelectedFontCode, "");
}

TEST_F(FontSearch, TheNameSearchMatchesAnyPartOfTheNameInAnyCaseAndNothingElse) {
  struct Case {
    const char* typed;
    Names fonts;
    std::set<std::string> products;
  };
  // "DEV-07" finds the two Shree fonts but not "Kruti Dev 010", which has a blank where the hyphen
  // would be. As a wildcard "%" would match all six fonts, and "0_" would match "07" in
  // "Shree-Dev-0714"; taken literally, "0_" is in no name, since "Full100%_Face" has "%" between
  // the two characters.
  const Case cases[] = {
      {"dvb", {"DVB-TTSurekh", "DVB-TTYogesh"}, {"Akruti Office"}},
      {"DEV-07", {"Shree-Dev-0714", "Shree-Dev-0708"}, {"Shree Lipi"}},
      {"%", {"Full100%_Face"}, {"Akruti Publisher"}},          // a wildcard typed is a character searched
      {"0_", {}, {}},                                         // "_" stands for itself, not any one character
      {"' OR '1'='1", {}, {}},
      {"Shree14", {}, {}},                                    // nick names are not font names
  };
  for (const Case& c : cases) {
    // Cleared for each case so that the message count below belongs to this search alone.
    p_->runner.messages.clear();
    f_->txtFontName->setText(c.typed);
    EXPECT_EQ(column(0), c.fonts) << c.typed;
    EXPECT_EQ(list(f_->dbcProduct), c.products) << c.typed;
    EXPECT_EQ(noRecordMessages(), c.fonts.empty() ? 1u : 0u) << c.typed;
    // The text only ever travels as a bound value.
    EXPECT_EQ(f_->dtFontList().sql.find(c.typed), std::string::npos) << c.typed;
    // For "%" this also means that the query text holds no wildcard of its own.
    EXPECT_EQ(f_->dtProduct().sql.find(c.typed), std::string::npos) << c.typed;
  }
  f_->txtFontName->setText("surekh");
  EXPECT_EQ(column(2), Names{"Akruti Code"});  // the name search brings the codes
}

TEST_F(FontSearch, TheVendorListFollowsTheProductComboAfterANameSearch) {
  f_->dbcProduct->setText("Shree Lipi");  // not typing: no search of its own
  EXPECT_EQ(column(0).size(), 6u);
  f_->txtFontName->setText("D");
  // "D" matches five fonts from three products, yet only the vendor of "Shree Lipi", the text in
  // the product combo, is listed.
  EXPECT_EQ(list(f_->dbcVender), std::set<std::string>{"Modular InfoTech"});
}

TEST_F(FontSearch, TypingAProductSearchesOnlyAfterAClickInItsTextPart) {
  f_->dbcProduct->setText("Akruti");
  EXPECT_EQ(column(0).size(), 6u);
  EXPECT_EQ(list(f_->dbcVender), kAllVenders);

  // A click in the edit part turns typing mode on; only from then on does a change of the combo's
  // text search.
  f_->productClick(DataCombo::Area::Edit);
  EXPECT_TRUE(f_->ProductTyping());
  f_->dbcProduct->setText("Akruti O");
  // "Akruti O" leaves out "Akruti Publisher", and with it "Full100%_Face".
  EXPECT_EQ(column(0), (Names{"DVB-TTSurekh", "DVB-TTYogesh"}));
  EXPECT_EQ(column(2), (Names{"", ""}));  // no codes while a product search is in force
  EXPECT_EQ(list(f_->dbcVender), std::set<std::string>{"Cyberscape Multimedia"});

  f_->productClick(DataCombo::Area::Button);
  EXPECT_FALSE(f_->ProductTyping());
  // With typing mode still on, "Kruti" would also match both Akruti products and bring four fonts;
  // the unchanged grid shows that no search ran.
  f_->dbcProduct->setText("Kruti");
  EXPECT_EQ(column(0), (Names{"DVB-TTSurekh", "DVB-TTYogesh"}));
}

TEST_F(FontSearch, ChoosingFromAListSearchesByTheChosenEntry) {
  struct Case {
    bool product;
    const char* chosen;
    Names fonts;
    std::set<std::string> other;
  };
  const Case cases[] = {
      // The fonts whose product name contains the chosen one; the vendors of exactly that product.
      {true, "Akruti Office", {"DVB-TTSurekh", "DVB-TTYogesh"}, {"Cyberscape Multimedia"}},
      {true, "Kruti Dev", {"Kruti Dev 010"}, {"Kruti Graphics"}},
      // The fonts of the vendor's products, and those products.
      {false, "Cyberscape Multimedia", {"DVB-TTSurekh", "DVB-TTYogesh", "Full100%_Face"},
       {"Akruti Office", "Akruti Publisher"}},
      {false, "Nobody", {}, {}},
  };
  for (const Case& c : cases) {
    p_->runner.messages.clear();
    DataCombo* combo = c.product ? f_->dbcProduct : f_->dbcVender;
    // The text is set before the click because the list handler searches by what the combo holds.
    // Typing mode is off, so setting it does not search.
    combo->setText(c.chosen);
    if (c.product) f_->productClick(DataCombo::Area::List);
    else f_->vendorClick(DataCombo::Area::List);
    EXPECT_EQ(column(0), c.fonts) << c.chosen;
    EXPECT_EQ(list(c.product ? f_->dbcVender : f_->dbcProduct), c.other) << c.chosen;
    EXPECT_EQ(noRecordMessages(), c.fonts.empty() ? 1u : 0u) << c.chosen;
    // Empties the boxes, so that one case's choice does not narrow the next.
    f_->resetAllClick();
  }
}

TEST_F(FontSearch, TypingAVendorNarrowsFontsAndProducts) {
  f_->txtFontName->setText("Y");
  f_->vendorClick(DataCombo::Area::Edit);
  f_->dbcVender->setText("cyber");
  // "cyber" alone would match three fonts; the "Y" still in the name box cuts them to one, so both
  // conditions apply together.
  EXPECT_EQ(column(0), Names{"DVB-TTYogesh"});
  // "Akruti Publisher" has the same vendor, but its only font has no "Y" in its name.
  EXPECT_EQ(list(f_->dbcProduct), std::set<std::string>{"Akruti Office"});
  EXPECT_EQ(f_->dtFontList().sql.find("cyber"), std::string::npos);
}

TEST_F(FontSearch, ADoubleClickedNameThenDoneHandsBackItsCode) {
  // The script runs inside Show below, so the double click and OK happen while the form is open.
  p_->runner.on("frmSearchFont", [this](QDialog&) {
    doubleClick("Kruti Dev 010", 0);
    EXPECT_EQ(f_->txtFontName->text(), "Kruti Dev 010");
    EXPECT_TRUE(f_->cmdDone->isEnabled());
    EXPECT_TRUE(f_->swfOk->Enabled());
    EXPECT_EQ(f_->dbgFontName->currentColumn(), 0);
    f_->swfOk->Click();
  });
  f_->Show();
  EXPECT_TRUE(f_->unloaded());
  EXPECT_EQ(p_->globals.SelectedFontCode, "Kruti Code");
}

TEST_F(FontSearch, ADoubleClickedNickNameIsSearchedAsAWholeFontName) {
  // Column 1 holds the nick name. "Surekh" is part of "DVB-TTSurekh", so a contains search would
  // have found a row; the empty grid shows the whole name was compared.
  doubleClick("DVB-TTSurekh", 1);
  EXPECT_EQ(f_->txtFontName->text(), "Surekh");
  EXPECT_TRUE(column(0).empty());
  EXPECT_EQ(noRecordMessages(), 1u);
  EXPECT_FALSE(f_->FontPicked());
  // Nothing to take: Done leaves the form open and hands back nothing.
  f_->doneClick();
  EXPECT_FALSE(f_->unloaded());
  EXPECT_EQ(p_->globals.SelectedFontCode, "");
  // The next name search matches any part of the name again.
  f_->txtFontName->setText("Sure");
  // The whole-name match held for the double click's search only.
  EXPECT_EQ(column(0), Names{"DVB-TTSurekh"});
}

TEST_F(FontSearch, AFontPickedAfterAProductSearchStillHandsBackItsCode) {
  // The name box already holds the name when the font is double-clicked in a grid without codes.
  f_->txtFontName->setText("DVB-TTSurekh");
  f_->dbcProduct->setText("Akruti Office");
  f_->productClick(DataCombo::Area::List);
  // The name box and the product together leave one row, and its code is blank after the product
  // search.
  ASSERT_EQ(column(2), Names{""});
  // The name box already holds this text, so the code can appear only if the double click searches
  // even when the text stays the same.
  doubleClick("DVB-TTSurekh", 0);
  EXPECT_EQ(column(2), Names{"Akruti Code"});
  f_->doneClick();
  EXPECT_EQ(p_->globals.SelectedFontCode, "Akruti Code");
}

TEST_F(FontSearch, DoneAfterAProductSearchTakesTheCodeOfTheFontInTheNameBox) {
  doubleClick("Shree-Dev-0708", 0);
  f_->dbcProduct->setText("Shree Lipi");
  f_->productClick(DataCombo::Area::List);
  // The product search refilled the grid without codes, so the code has to be found through the
  // name in the box. The same product's other font has "Shree Code", which would show a wrong
  // match.
  f_->dbgFontName->setCurrentCell(row("Shree-Dev-0708"), 0);
  f_->cmdDone->click();
  EXPECT_EQ(p_->globals.SelectedFontCode, "Shree Code 2");
  EXPECT_TRUE(f_->unloaded());
}

TEST_F(FontSearch, CancelEmptiesTheResultAndTheCloseBoxKeepsTheEarlierOne) {
  p_->globals.SelectedFontCode = "Earlier Code";
  // With no script registered the form closes as by its close box. It is not unloaded, so the same
  // object can be shown again below.
  f_->Show();  // closed with its close box
  EXPECT_EQ(p_->globals.SelectedFontCode, "Earlier Code");
  EXPECT_FALSE(f_->unloaded());
  p_->runner.on("frmSearchFont", [this](QDialog&) { f_->swfCancel->Click(); });
  f_->Show();
  EXPECT_EQ(p_->globals.SelectedFontCode, "");
  EXPECT_TRUE(f_->unloaded());
}

TEST_F(FontSearch, ResetAllListsEverythingAgainAndKeepsDoneAndTheTypingModes) {
  doubleClick("DVB-TTYogesh", 0);
  f_->productClick(DataCombo::Area::Edit);
  f_->dbcProduct->setText("Akruti");
  // The name box still holds "DVB-TTYogesh", which narrows the Akruti fonts to one.
  ASSERT_EQ(column(0).size(), 1u);
  f_->cmdResetAll->click();
  EXPECT_EQ(f_->txtFontName->text(), "");
  EXPECT_EQ(f_->dbcProduct->text(), "");
  EXPECT_EQ(f_->dbcVender->text(), "");
  EXPECT_EQ(column(0).size(), 6u);
  EXPECT_EQ(list(f_->dbcProduct), kAllProducts);
  EXPECT_EQ(list(f_->dbcVender), kAllVenders);
  // The plain query shows that no condition from the earlier searches is left.
  EXPECT_EQ(f_->dtFontList().sql, "select * from fontlist");
  EXPECT_TRUE(f_->cmdDone->isEnabled());
  EXPECT_TRUE(f_->swfOk->Enabled());
  // Since typing mode survives the reset, the next text typed in the product box searches without
  // another click.
  EXPECT_TRUE(f_->ProductTyping());
}

TEST(FontSearchLoading, AMissingDatabaseOrPictureReachesTheCaller) {
  // This test deletes files the form needs, so it works on a folder of its own, not on the suite's
  // shared one.
  const fs::path folder = makeInstallFolder();
  {
    fs::remove(folder / "Butt" / "Refresh3.gif");
    test::Program p(folder);
    EXPECT_THROW(frmSearchFont f(p.globals), std::runtime_error);
  }
  {
    // The picture is put back so that the second failure can come only from the missing database.
    fs::copy_file(fs::path(KARVELO_APP_DIR) / "Butt" / "Refresh3.gif", folder / "Butt" / "Refresh3.gif");
    fs::remove(folder / "Main.dll");
    test::Program p(folder);
    EXPECT_THROW(frmSearchFont f(p.globals), db::DbError);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace karvelo::batch

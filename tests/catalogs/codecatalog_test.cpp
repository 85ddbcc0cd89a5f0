// AddCodeList over a fixture font database: list types, code lists and their item data, the English entries,
// code numbers by name and default fonts through User.dll's links.
#include <gtest/gtest.h>

#include "addcodelist.h"
#include "catalog_fixture.h"
#include "db.h"

namespace karvelo::catalogs {
namespace {

using test::FakeList;
namespace fs = std::filesystem;

// A type made of digits comes out as its number in at least two digits, so "1" and "001" both
// become "01" and "0" becomes "00". WI in either case becomes IP. Whatever else is given passes
// unchanged, case and blanks included, as "eth" and "1a" show.
TEST(CodeListRules, ListTypesAreNormalised) {
  const std::pair<const char*, const char*> cases[] = {
      {"1", "01"}, {"01", "01"}, {"001", "01"}, {"12", "12"}, {"0", "00"}, {"WI", "IP"}, {"wi", "IP"}, {"Wi", "IP"},
      {"IP", "IP"}, {"NW", "NW"}, {"eth", "eth"}, {"", ""}, {"W I", "W I"}, {"1a", "1a"}};
  for (auto [given, used] : cases) EXPECT_EQ(CodeListType(given), used) << given;
}

TEST(CodeListRules, EntriesGiveTheirTextAndItemData) {
  struct Case {
    const char* code;
    int64_t id;
    const char* opType;
    const char* entry;
    const char* text;
    // The leading number of the entry's last two characters, or 0 when they start with a letter,
    // as "WB" does.
    int32_t data;
  };
  // With an empty opType the last two characters reach back into the id: "Ascii (English)
  // Files;1100004," ends in "4,", which gives 4. The display text stops at the first semicolon, so
  // "Semi;colon" shows as "Semi", while the data is still read from the end.
  const Case cases[] = {
      {"ISCII", 1000105, "01", "ISCII;1000105,01", "ISCII", 1},
      {"Web font", 1430103, "WB", "Web font;1430103,WB", "Web font", 0},
      {"Ascii (English) Files", 1100004, "", "Ascii (English) Files;1100004,", "Ascii (English) Files", 4},
      {"Twelve", 1200103, "12", "Twelve;1200103,12", "Twelve", 12},
      {"Digit first", 1200103, "3W", "Digit first;1200103,3W", "Digit first", 3},
      {"Blank first", 1200103, " 7", "Blank first;1200103, 7", "Blank first", 7},
      {"Semi;colon", 1200103, "01", "Semi;colon;1200103,01", "Semi", 1},
  };
  for (const Case& c : cases) {
    const std::string entry = CodeListEntry(c.code, c.id, c.opType);
    EXPECT_EQ(entry, c.entry);
    EXPECT_EQ(EntryDisplayText(entry), c.text) << entry;
    EXPECT_EQ(LastTwoValue(entry), c.data) << entry;
  }
}

class CodeCatalog : public test::CatalogFixture {};

TEST_F(CodeCatalog, ComboListsHoldTheirCodesInNameOrderWithItemData) {
  struct Case {
    const char* type;
    std::vector<std::string> names;
    std::vector<int> data;
  };
  // A type matches anywhere inside FileType: "1" is used as "01" and finds "IPNW01", and "03"
  // finds "IPNW0103" as well as the plain "03" rows. The data follow from OpType, so Shashwati
  // with "WB" gets 0, and the two "03" rows without an OpType get the last digit of their ids, 4
  // and 2.
  const Case cases[] = {
      {"NW", {"DVB-TT Surekh", "ISCII", "O'Neil 100%", "Shashwati", "Shree-Lipi SL40", "Shree51"}, {1, 1, 1, 0, 1, 1}},
      {"WB", {"Jagran"}, {1}},
      {"1", {"DVB-TT Surekh", "ISCII", "Jagran", "O'Neil 100%", "Shree-Lipi SL40", "Shree51"}, {1, 1, 1, 1, 1, 1}},
      {"03", {"Ascii (English) Files", "Roman (lower case)", "Shree51"}, {4, 2, 1}},
      {"wi", {"DVB-TT Surekh", "ISCII", "ISCII-83", "Jagran", "O'Neil 100%", "Shashwati", "Shree-Lipi SL40", "Shree51"},
       {1, 1, 1, 1, 1, 0, 1, 1}},
      // A list type is a literal: LIKE's own wildcards in it match only themselves.
      {"%", {}, {}},
      {"_W", {}, {}},
      {"ZZ", {}, {}},
  };
  for (const Case& c : cases) {
    AddCodeList list;
    FakeList combo;
    list.AddComboList(combo, c.type);
    EXPECT_EQ(combo.items, c.names) << c.type;
    EXPECT_EQ(combo.data, c.data) << c.type;
    // Code() keeps one whole entry for each item shown, so the two lists must stay equally long.
    EXPECT_EQ(list.Code().size(), c.names.size()) << c.type;
  }
  AddCodeList list;
  FakeList combo;
  list.AddComboList(combo, "WB");
  EXPECT_EQ(list.Code(), std::vector<std::string>{"Jagran;1430103,01"});
}

TEST_F(CodeCatalog, AFilledComboIsEmptiedFromItsLastItem) {
  AddCodeList list;
  FakeList combo;
  for (const char* old : {"a", "b", "c"}) combo.AddItem(old);
  list.AddComboList(combo, "WB");
  // Removing an item shifts the later ones down. Counting up over three items would take "a", then
  // "c", and then index 2 would be past the end; counting down keeps each remaining index valid.
  EXPECT_EQ(combo.removed, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(combo.items, std::vector<std::string>{"Jagran"});
}

TEST_F(CodeCatalog, AListThatCannotBeLoadedLeavesThePreviousOne) {
  AddCodeList list;
  FakeList combo;
  list.AddComboList(combo, "WB");
  // With Main.dll gone from its place the load fails, yet AddComboList does not throw and the
  // combo still shows the "WB" list.
  fs::rename(mainDb, root / "elsewhere.dll");
  list.AddComboList(combo, "NW");
  EXPECT_EQ(combo.items, std::vector<std::string>{"Jagran"});
  // An object that has loaded nothing before has no list to fall back on, so its combo stays
  // empty.
  AddCodeList fresh;
  FakeList empty;
  fresh.AddComboList(empty, "NW");
  EXPECT_TRUE(empty.items.empty());
}

// The type is compared with its case here: "ETH" gives the one English entry and "eth" gives none.
// The old items go through a single Clear in either case, not one by one as in AddComboList.
TEST_F(CodeCatalog, EnglishEntries) {
  AddCodeList list;
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"ETH", {"Ascii (English) Files"}}, {"eth", {}}, {"NW", {}}, {"", {}}};
  for (const auto& [type, items] : cases) {
    FakeList combo;
    combo.AddItem("old");
    list.AddComboListEng(combo, type);
    EXPECT_EQ(combo.clears, 1) << type;
    EXPECT_EQ(combo.items, items) << type;
  }
  FakeList combo;
  // A marker entry, to show that filling the English outputs leaves the stored code list
  // untouched.
  list.Code() = {"kept"};
  list.AddComboListEngOp(combo);
  // Every code but those whose FileType is exactly "03", "IP02" or "NA"; "IPNW0103" holds 03 among others.
  EXPECT_EQ(combo.items, (std::vector<std::string>{"DVB-TT Surekh", "ISCII", "Jagran", "O'Neil 100%", "Shashwati",
                                                   "Shree-Lipi SL40", "Shree51"}));
  // FakeList gives a new item data 0, so these entries carry no number from their OpType, unlike
  // those of AddComboList.
  EXPECT_EQ(combo.data, std::vector<int>(7, 0));
  EXPECT_EQ(list.Code(), std::vector<std::string>{"kept"});
}

// Unlike AddComboList, this call passes the database error on, and the combo has already been
// emptied by then.
TEST_F(CodeCatalog, EnglishOutputsFailWithoutTheDatabaseAfterClearing) {
  fs::remove(mainDb);
  AddCodeList list;
  FakeList combo;
  combo.AddItem("old");
  EXPECT_THROW(list.AddComboListEngOp(combo), db::DbError);
  EXPECT_TRUE(combo.items.empty());
}

// A name is matched whole and without regard to case, and quotes or percent signs in it are plain
// characters. A name that matches no row raises kNoCurrentRecord instead of returning an empty
// number.
TEST_F(CodeCatalog, CodeNumbersByName) {
  AddCodeList list;
  EXPECT_EQ(list.GetCodeItem("DVB-TT Surekh"), "1140104");
  EXPECT_EQ(list.GetCodeItem("dvb-tt surekh"), "1140104");
  EXPECT_EQ(list.GetCodeItem("O'Neil 100%"), "1590103");
  for (const char* unknown : {"Nothing", "x' OR '1'='1", "%", ""}) {
    try {
      list.GetCodeItem(unknown);
      ADD_FAILURE() << unknown;
    } catch (const db::DbError& e) {
      EXPECT_EQ(e.number(), db::kNoCurrentRecord) << unknown;
    }
  }
  fs::remove(mainDb);
  EXPECT_THROW(list.GetCodeItem("ISCII"), db::DbError);
}

TEST_F(CodeCatalog, DefaultFontsAreSavedInMainAndReadThroughTheLinks) {
  AddCodeList list;
  EXPECT_EQ(list.ReadDefaultFont("DVB-TT Surekh"), "DVB-TTSurekh");
  // A Null default and an unknown code both read as empty text, so the caller cannot tell them
  // apart.
  EXPECT_EQ(list.ReadDefaultFont("Shree-Lipi SL40"), "");
  EXPECT_EQ(list.ReadDefaultFont("Nothing"), "");
  list.SaveDefaultFont("DVB-TT Surekh", "DVB-TTMarvikEN");
  EXPECT_EQ(list.ReadDefaultFont("DVB-TT Surekh"), "DVB-TTMarvikEN");
  EXPECT_EQ(mainDefault("DVB-TT Surekh"), "DVB-TTMarvikEN");
  // The code of the other name is left alone.
  EXPECT_EQ(mainDefault("ISCII"), "DV-TTGanesh");
  try {
    list.SaveDefaultFont("Nothing", "X");
    ADD_FAILURE();
  } catch (const db::DbError& e) {
    EXPECT_EQ(e.number(), db::kNoCurrentRecord);
  }
  // The trigger aborts the update inside Main.dll, so the error must reach the caller and the old
  // default must remain.
  lockMainFontCode();
  EXPECT_THROW(list.SaveDefaultFont("ISCII", "X"), db::DbError);
  EXPECT_EQ(mainDefault("ISCII"), "DV-TTGanesh");
  // Main.dll still holds the font, but reading goes through User.dll and gives empty text without
  // it.
  fs::remove(userDb);
  EXPECT_EQ(list.ReadDefaultFont("ISCII"), "");
}

// Before the wizard's first run User.dll holds copies of the tables, not links.
class UnlinkedUser : public test::CatalogFixture {
 protected:
  void SetUp() override {
    // The base set-up must come first: it makes the folders, Main.dll and the linked User.dll that
    // is replaced here by one with tables of its own.
    CatalogFixture::SetUp();
    fs::remove(userDb);
    db::Database user = db::Database::open(userDb, {.create = true});
    runScript(user, slurp(fs::path(KARVELO_SOURCE_DIR) / "data/fontdb/main.sql"));
    runScript(user, test::kFixtureRows);
    // No default in Main.dll has this value, so a font read later shows which database it came
    // from.
    user.execute("UPDATE FontCode SET DefaultFont = 'stale'");
  }
  std::vector<std::string> userDefaults() {
    std::vector<std::string> out;
    db::Database user = db::Database::open(userDb, {.readOnly = true});
    for (auto rs = user.openQuery("SELECT DefaultFont FROM FontCode ORDER BY Font_Code"); !rs.Eof(); rs.MoveNext())
      out.push_back(rs.Field(0).text());
    return out;
  }
  ui::ScriptedRunner runner;
  // The scope refers to runner, so runner must stay declared before it: members are built in order
  // and destroyed in reverse.
  ui::RunnerScope scope{runner};
};

TEST_F(UnlinkedUser, SavingGoesToMainWhileReadingSeesTheCopy) {
  AddCodeList list;
  list.SaveDefaultFont("ISCII", "DV-TTSurekh");
  EXPECT_EQ(mainDefault("ISCII"), "DV-TTSurekh");
  EXPECT_EQ(list.ReadDefaultFont("ISCII"), "stale");
}

TEST_F(UnlinkedUser, RestoreCopiesEveryDefaultFromMain) {
  AddCodeList().RestoreDefaultFonts();
  EXPECT_TRUE(runner.messages.empty());
  const std::vector<std::string> restored = userDefaults();
  EXPECT_EQ(restored.front(), "Times New Roman");  // "Ascii (English) Files" comes first
  EXPECT_EQ(AddCodeList().ReadDefaultFont("DVB-TT Surekh"), "DVB-TTSurekh");
  // Main.dll holds Null for this code, and the restore carries that over "stale" too.
  EXPECT_EQ(AddCodeList().ReadDefaultFont("Shree-Lipi SL40"), "");
}

TEST_F(UnlinkedUser, RestoreRefusesRowsThatDoNotPairUp) {
  for (const char* change : {"DELETE FROM FontCode WHERE Font_Code = 'Jagran'",
                             "UPDATE FontCode SET Font_Code = 'Zeta' WHERE Font_Code = 'Jagran'"}) {
    SCOPED_TRACE(change);
    db::Database(db::Database::open(userDb)).execute(change);
    // Codes such as ISCII sort before Jagran, so a restore that wrote rows until it met the
    // mismatch would change some of these values.
    const std::vector<std::string> before = userDefaults();
    runner.messages.clear();
    AddCodeList().RestoreDefaultFonts();
    ASSERT_EQ(runner.messages.size(), 1u);
    EXPECT_EQ(runner.messages[0].text, "Error while restoring default font data");
    EXPECT_EQ(userDefaults(), before);
  }
}

}  // namespace
}  // namespace karvelo::catalogs

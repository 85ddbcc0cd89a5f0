// The generated font database against what the engine converts and what the converters look up.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db.h"
#include "fontidfinder.h"
#include "registry.h"

namespace {

namespace fs = std::filesystem;
using karvelo::db::Database;

// Checks the installed Main.dll and User.dll by querying them directly, and once through
// FindFontID. Expected codes are either worked out from the family rule in families() or written
// out as literals, and codes() turns a WHERE clause into the set of code numbers to compare with
// them. The database checks open their files read-only; the face-name check instead builds a
// temporary registry and points KARVELO_REGISTRY at it, because FindFontID takes no path and finds
// its databases through that registry.
const fs::path kApp = KARVELO_APP_DIR;

// The engine's families by FamilyId: the hub the family's fonts convert through (code kind 03 for sl30,
// 04 for suchi). 116 and 118 are the hubs themselves; 148 and 163 have no converter.
std::vector<std::pair<int, int>> families() {
  // Families that convert through suchi; an id in the range that is neither here nor skipped below
  // counts as sl30. A family put on the wrong side makes the expected code end in the wrong digit,
  // so this set has to follow the engine.
  const std::set<int> suchi = {111, 112, 114, 119, 126, 134, 149, 150, 155, 169, 170, 171};
  std::vector<std::pair<int, int>> out;
  for (int id = 111; id <= 175; ++id) {
    if (id == 116 || id == 118 || id == 148 || id == 163) continue;
    out.emplace_back(id, suchi.count(id) ? 4 : 3);
  }
  return out;
}

// The clause is pasted into the SQL text, so varying values go through params. The result is a
// set: its size counts distinct codes, not rows, and two rows with the same code count once.
std::set<int64_t> codes(Database& db, const std::string& where, const karvelo::db::Params& params = {}) {
  std::set<int64_t> out;
  auto rs = db.openQuery("SELECT Font_Code_Id FROM FontCode WHERE " + where, params);
  while (!rs.Eof()) {
    out.insert(*rs.Field(0).integer());
    rs.MoveNext();
  }
  return out;
}

TEST(FontDatabase, HasOneCodeForEveryFamilyAndEverySpecialCode) {
  Database db = Database::open(kApp / "Main.dll", {.readOnly = true});
  // isfocsd (160) has the code 1600203 of its own: 1600103 is SD-ISCII, a source of the ISCII family.
  for (auto [family, kind] : families()) {
    SCOPED_TRACE(family);
    // Integer division strips the last four digits, so 1140104 gives 114. Family 160 would match
    // both 1600103 and 1600203, hence the exclusion.
    auto found = codes(db, "Font_Code_Id / 10000 = ? AND Font_Code_Id <> 1600103", {family});
    // Must be an ASSERT: the next line dereferences begin(), which an empty set does not allow.
    ASSERT_EQ(found.size(), 1u);
    // Family 114 is in the suchi set, so 114 * 10000 + 100 + 4 = 1140104; family 115 is not, which
    // gives 1150103.
    EXPECT_EQ(*found.begin(), family == 160 ? 1600203 : family * 10000 + 100 + kind);
  }
  for (int64_t special :
       {1000105, 1010106, 1020107, 1030108, 1040109, 1100002, 1100003, 1100004, 1160101, 1180102, 1600103})
    EXPECT_EQ(codes(db, "Font_Code_Id = ?", {special}).size(), 1u) << special;
  auto english = db.openQuery("SELECT Font_Code FROM FontCode WHERE Font_Code_Id = 1100004");
  EXPECT_EQ(english.Field(0).text(), "Ascii (English) Files");
  EXPECT_EQ(codes(db, "Font_Code = ?", {"None of above"}).size(), 1u);
}

TEST(FontDatabase, CodeListsComeOutRight) {
  Database db = Database::open(kApp / "Main.dll", {.readOnly = true});
  const std::set<int64_t> roman = {1100002, 1100003, 1100004};
  // FileType holds short marks run together, as in "IPNW01", so LIKE with a mark between percent
  // signs asks whether a code carries that mark.
  EXPECT_EQ(codes(db, "FileType LIKE '%03%'"), roman);
  // The output list for English input leaves out exactly the Roman codes, the input-only ISCII-83 and SD-ISCII
  // and "None of above".
  auto all = codes(db, "1");
  // NOT IN compares the whole FileType, unlike the LIKE tests: "IP02" is left out, but a longer
  // value containing it would stay. A row with a NULL FileType would also drop out, and so turn up
  // in the difference below.
  auto engOp = codes(db, "FileType NOT IN ('03','IP02','NA')");
  std::set<int64_t> left;
  for (auto c : all)
    if (!engOp.count(c)) left.insert(c);
  EXPECT_EQ(left, (std::set<int64_t>{1030108, 1100000, 1100002, 1100003, 1100004, 1600103}));
  // Every code of the two input lists offers the output list "01", which holds every Devanagari output.
  auto nw = codes(db, "FileType LIKE '%NW%'"), wb = codes(db, "FileType LIKE '%WB%'");
  auto outputs = codes(db, "FileType LIKE '%01%'");
  // The two lower bounds keep the loops below from passing on empty sets.
  EXPECT_GT(nw.size(), 50u);
  EXPECT_GT(wb.size(), 8u);
  // A code belongs to one of the two input lists at most; the NW and WB marks never meet in one
  // FileType.
  for (auto c : nw) EXPECT_FALSE(wb.count(c)) << c;
  // Counts the offenders: an input code whose OPType is something other than '01' makes the set
  // non-empty.
  EXPECT_EQ(codes(db, "(FileType LIKE '%NW%' OR FileType LIKE '%WB%') AND OPType <> '01'").size(), 0u);
  for (auto c : nw) EXPECT_TRUE(outputs.count(c)) << c;
  for (auto c : wb) EXPECT_TRUE(outputs.count(c)) << c;
  EXPECT_TRUE(codes(db, "FileType LIKE '%IP%'").count(1030108));
  // SD-ISCII is read, never written; the SD-TT face's own code is both.
  EXPECT_TRUE(codes(db, "FileType LIKE '%IP%'").count(1600103));
  // Family 160 is split over two codes here: 1600103 must lack the output mark, while 1600203 must
  // have it and be in the NW input list as well.
  EXPECT_FALSE(outputs.count(1600103));
  EXPECT_TRUE(outputs.count(1600203));
  EXPECT_TRUE(nw.count(1600203));
  EXPECT_EQ(codes(db, "FileType LIKE '%ETH%'").size(), 0u);
}

// Every face that the publication converter sets, and the faces of the same layouts, find their code.
TEST(FontDatabase, FaceNamesFindTheirCodes) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // registry.
  const fs::path dir = fs::temp_directory_path() / ("fontdb_data_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    // The inner block ends the registry object's life before FindFontID is called on the same
    // file.
    karvelo::clsRegistry reg(dir / "registry.ini");
    karvelo::db::registerDataSource(reg, "dsn_main", kApp / "Main.dll");
    karvelo::db::registerDataSource(reg, "dsn_user", kApp / "User.dll");
  }
  ::setenv("KARVELO_REGISTRY", (dir / "registry.ini").c_str(), 1);
  // Several faces may share a code, as SHREE708 and SHREE701 do with 1160101. SHREE-DEV-0708 is
  // expected to give 101, the answer for a name that cannot be settled to one code.
  const std::pair<const char*, int32_t> faces[] = {
      {"DV-TTGanesh", 1150103}, {"AkrutiOfficeTamvo", 1110104}, {"APS-C-DV-Tamvonka", 1120104},
      {"DV-TTSurekh", 1130103}, {"DVB-TTSurekh", 1140104}, {"SHREE708", 1160101}, {"SHREE-DEV-0708", 101},
      {"SUCHI708", 1180102}, {"SUCHI-DEV-708", 1190104}, {"DV-001", 1200103}, {"APS-DV-Indu", 1210103},
      {"AkrutiGaneshDevAkanksha", 1220103}, {"Krishna", 1230103}, {"ITRMNatraj", 1240103}, {"Shivaji01", 1250103},
      {"DVB-TTGanesh", 1260104}, {"MARmith0", 1270103}, {"Kruti Dev 110", 1280103}, {"AkrutiDevTamvo", 1290103},
      {"Chanakya", 1300103}, {"Xdvng", 1310103}, {"DV_Divya", 1320103}, {"Kautilya", 1330103},
      {"Dev-Eng Mogara", 1340104}, {"ManjushaMedium", 1350103}, {"DVW-TTMarvikEN", 1360103},
      {"Kruti Dev 010", 1370103}, {"DEV005", 1380103}, {"LscapeRegDevTamvo", 1390103}, {"LokWeb", 1400103},
      {"DV-TTAakash", 1410103}, {"Webdunia", 1420103}, {"Jagran", 1430103}, {"Rachana2", 1440103},
      {"Sahara", 1450103}, {"Naidunia", 1460103}, {"Maha", 1470103}, {"Amar-Ujala", 1560103},
      {"LangscapeDevPooja", 1490104}, {"DVBW-TTSurekh", 1500104}, {"Udgam", 1510103},
      {"MillenniumPooja", 1520103}, {"MILAN", 1530103}, {"UNI-Light", 1540103}, {"AkrutiOffice2Tamvo", 1550104},
      {"AU", 1560103}, {"tbdsunil", 1570103}, {"JMJ_TelePrinterHindi", 1580103}, {"SD-TTSurekh", 1600203},
      {"AmritaRajiv", 1610103}, {"MG Shree", 1620103}, {"SHREE701", 1160101}, {"Dev Natraj", 1640103},
      {"Omkar - Hindi", 1670103}, {"Dev-Eng Natraj", 1700104}, {"DevOE Natraj ITR", 1710104},
      {"DVONIL-LIGHT", 1720103}, {"Marathi Sharada", 1750103},
      // Latin faces of Windows and Linux documents are English text.
      {"Times New Roman", 1100004}, {"Arial", 1100004}, {"DejaVu Sans", 1100004}, {"Liberation Serif", 1100004},
      {"Calibri", 1100004}, {"Noto Serif", 1100004}};
  // EXPECT lets the loop run on after a mismatch, so one run names every face that gives the wrong
  // code.
  for (auto [face, code] : faces) EXPECT_EQ(FindFontID(face), code) << face;
  ::unsetenv("KARVELO_REGISTRY");
  fs::remove_all(dir);
}

TEST(FontDatabase, DefaultFontsAreKnownFaces) {
  Database db = Database::open(kApp / "Main.dll", {.readOnly = true});
  // Selects defaults missing from FontList; the two names written into the query are allowed
  // without being listed there.
  auto rs = db.openQuery(
      "SELECT Font_Code, DefaultFont FROM FontCode WHERE DefaultFont IS NOT NULL AND DefaultFont NOT IN "
      "(SELECT Font_Name FROM FontList) AND DefaultFont NOT IN ('Times New Roman', 'Noto Sans Devanagari')");
  // The strays are joined into one string so that a failure prints each code name with its unknown
  // font, where a row count would only say how many there are.
  std::string strays;
  for (; !rs.Eof(); rs.MoveNext()) strays += rs.Field(0).text() + ": " + rs.Field(1).text() + "; ";
  EXPECT_EQ(strays, "");
}

TEST(FontDatabase, TheSeedUserDatabaseMirrorsTheMainTables) {
  Database user = Database::open(kApp / "User.dll", {.readOnly = true});
  // The vectors are compared element by element, so the order of the names matters too. FontList
  // is the one table of Main.dll that User.dll lacks; EnglishList and UserList exist only in
  // User.dll.
  EXPECT_EQ(user.tableNames(),
            (std::vector<std::string>{"EnglishList", "FontCode", "Product", "UserList", "Vender"}));
  // The seed starts with no fonts of the user's own.
  EXPECT_EQ(user.openTable("UserList").RecordCount(), 0);
  EXPECT_GT(user.openTable("EnglishList").RecordCount(), 50);
  Database main = Database::open(kApp / "Main.dll", {.readOnly = true});
  EXPECT_EQ(main.tableNames(), (std::vector<std::string>{"FontCode", "FontList", "Product", "Vender"}));
  for (const char* table : {"FontCode", "Product", "Vender"}) {
    // Both queries sort by the first column, so that equal tables yield their rows in the same
    // order and can be compared side by side.
    auto a = main.openQuery(std::string("SELECT * FROM ") + table + " ORDER BY 1");
    auto b = user.openQuery(std::string("SELECT * FROM ") + table + " ORDER BY 1");
    // The loop below watches only the end of a, so equal row counts must hold before b is stepped
    // along with it.
    ASSERT_EQ(a.RecordCount(), b.RecordCount()) << table;
    for (; !a.Eof(); a.MoveNext(), b.MoveNext())
      for (int i = 0; i < a.FieldCount(); ++i) EXPECT_EQ(a.Field(i), b.Field(i)) << table;
  }
  // The product of every font is listed, with its vendor.
  auto orphans = main.openQuery(
      "SELECT Font_Name FROM FontList WHERE Product_Name NOT IN (SELECT Product_Name FROM Product) "
      "UNION SELECT Product_Name FROM Product WHERE Vender_Name NOT IN (SELECT Vender_Name FROM Vender)");
  // A row comes from either half of the UNION: a font whose product is not listed, or a product
  // whose vendor is not listed.
  EXPECT_EQ(orphans.RecordCount(), 0);
}

}  // namespace

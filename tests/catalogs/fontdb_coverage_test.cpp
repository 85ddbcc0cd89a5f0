// The installed font database against the engine and the font data: every code in a code list is one the
// engine converts, every face that the publication converter sets and that a glyph map names is known with
// its product and vendor, and the English list holds the Latin faces of Linux desktops and office documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "db.h"
#include "glyphrecoder.h"

namespace {

namespace fs = std::filesystem;
using karvelo::db::Database;
using karvelo::db::Value;

const fs::path kApp = KARVELO_APP_DIR;

std::vector<std::pair<int64_t, std::string>> codesOf(Database& db, const std::string& where) {
  std::vector<std::pair<int64_t, std::string>> out;
  for (auto rs = db.openQuery("SELECT Font_Code_Id, FileType FROM FontCode WHERE " + where); !rs.Eof(); rs.MoveNext())
    out.emplace_back(*rs.Field(0).integer(), rs.Field(1).text());
  return out;
}

// Converts a short text; "" when it converts, else the engine's failure.
std::string convert(int32_t from, int32_t to) {
  unsigned char source[64] = "abc";
  unsigned char target[1024] = {};
  const std::string folder = (kApp / "ConvDll").string();
  if (GlyphRecoderInFolder(source, sizeof source, target, sizeof target, from, to, folder.c_str()) >= 0) return "";
  char title[256], text[512];
  GlyphRecoderLastFailure(title, sizeof title, text, sizeof text);
  return std::string(title) + ": " + text;
}

// A failure that says the engine has no road for a code, as against a table of a family not yet written.
bool unknownToTheEngine(const std::string& failure) {
  return failure.find("has no converter") != std::string::npos ||
         failure.find("There is no conversion") != std::string::npos ||
         failure.find("not a font code") != std::string::npos;
}

TEST(FontDatabaseCoverage, EveryListedCodeIsOneTheEngineConverts) {
  Database db = Database::open(kApp / "Main.dll", {.readOnly = true});
  std::set<int64_t> waiting;
  std::set<std::string> notInTheirList;
  int checked = 0;
  for (auto [code, type] : codesOf(db, "FileType NOT IN ('NA')")) {
    SCOPED_TRACE(code);
    const bool input = type.find("IP") != std::string::npos;
    const bool output = type.find("01") != std::string::npos || type.find("03") != std::string::npos;
    EXPECT_TRUE(input || output) << "a listed code in no list: " << type;
    for (auto [from, to] : {std::pair<int64_t, int64_t>{code, 1000105}, {1000105, code}}) {
      if ((from == code && !input) || (to == code && !output)) {
        notInTheirList.insert(std::to_string(code) + (from == code ? " from" : " to"));
        continue;
      }
      ++checked;
      const std::string failure = convert(int32_t(from), int32_t(to));
      EXPECT_FALSE(unknownToTheEngine(failure)) << from << " to " << to << ": " << failure;
      if (!failure.empty()) waiting.insert(code);
    }
  }
  // Families whose tables are still being written convert with their tables' arrival; the engine knows them.
  std::string list;
  for (int64_t c : waiting) list += std::to_string(c) + " ";
  RecordProperty("codes_without_tables", list);
  // Today every listed code converts in each direction its list names.
  EXPECT_EQ(list, "") << "codes that do not convert";
  EXPECT_GE(checked, 130);
  // The directions no list names, exactly: the input-only ISCII-83 and SD-ISCII, and the English output codes.
  const std::set<std::string> exempt = {"1030108 to", "1100002 from", "1100003 from", "1100004 from",
                                        "1600103 to"};
  EXPECT_EQ(notInTheirList, exempt);
}

// The faces that the publication converter sets for its target codes (every one of them a document face).
TEST(FontDatabaseCoverage, TheTargetFacesOfThePublicationConverterAreKnown) {
  const char* faces[] = {
      "DV-TTGanesh", "AkrutiOfficeTamvo", "APS-C-DV-Tamvonka", "DV-TTSurekh", "DVB-TTSurekh", "SHREE708",
      "SHREE-DEV-0708", "SUCHI708", "SUCHI-DEV-708", "DV-001", "APS-DV-Indu", "AkrutiGaneshDevAkanksha", "Krishna",
      "ITRMNatraj", "Shivaji01", "DVB-TTGanesh", "MARmith0", "Kruti Dev 110", "AkrutiDevTamvo", "Chanakya", "Xdvng",
      "DV_Divya", "Kautilya", "Dev-Eng Mogara", "ManjushaMedium", "DVW-TTMarvikEN", "Kruti Dev 010", "DEV005",
      "LscapeRegDevTamvo", "LokWeb", "DV-TTAakash", "Webdunia", "Jagran", "Rachana2", "Sahara", "Naidunia", "Maha",
      "Amar-Ujala", "LangscapeDevPooja", "DVBW-TTSurekh", "Udgam", "MillenniumPooja", "MILAN", "UNI-Light",
      "AkrutiOffice2Tamvo", "AU", "tbdsunil", "JMJ_TelePrinterHindi", "SD-TTSurekh", "AmritaRajiv", "MG Shree",
      "SHREE701", "Dev Natraj", "Omkar - Hindi", "Dev-Eng Natraj", "DevOE Natraj ITR", "DVONIL-LIGHT",
      "Marathi Sharada",
      // the display faces the forms and previews name: the word-choice dialog, the tip face, the previews
      "DVB-TTMarvikEN", "DVB-TTMarvik"};
  Database db = Database::open(kApp / "Main.dll", {.readOnly = true});
  for (const char* face : faces) {
    auto rs = db.openQuery(
        "SELECT FontList.Product_Name, Product.Vender_Name FROM FontList "
        "JOIN FontCode ON FontCode.Font_Code = FontList.Font_Code "
        "JOIN Product ON Product.Product_Name = FontList.Product_Name "
        "JOIN Vender ON Vender.Vender_Name = Product.Vender_Name WHERE FontList.Font_Name = ?",
        {Value(face)});
    EXPECT_GT(rs.RecordCount(), 0) << face << " has no row with its code, product and vendor";
  }
}

// Every face a glyph map names for its family has a FontList row whose code belongs to that family.
TEST(FontDatabaseCoverage, TheFacesOfTheGlyphMapsAreKnownUnderTheirFamily) {
  Database db = Database::open(kApp / "Main.dll", {.readOnly = true});
  const std::regex header(R"(FamilyIds? (\d+)(?: and (\d+))?,? (?:fonts?|the same face as \w+) \(?\"?([^",)]*))");
  int checked = 0;
  std::set<std::string> withoutFace;
  for (const auto& entry : fs::directory_iterator(fs::path(KARVELO_SOURCE_DIR) / "data/glyphmaps")) {
    std::ifstream in(entry.path());
    std::string first;
    std::getline(in, first);
    std::smatch m;
    if (!std::regex_search(first, m, header)) {  // a hub, or a family with no face on record
      withoutFace.insert(entry.path().filename().string());
      continue;
    }
    std::set<int64_t> families = {std::stoll(m[1])};
    if (m[2].matched) families.insert(std::stoll(m[2]));
    std::string names = m[3];
    names = names.substr(0, names.find(" / "));  // "AU / Amar Ujala": the face, then who made it
    std::vector<std::string> faces;
    for (size_t at; (at = names.find(" and ")) != std::string::npos; names = names.substr(at + 5))
      faces.push_back(names.substr(0, at));
    faces.push_back(names);
    for (const std::string& face : faces) {
      SCOPED_TRACE(entry.path().filename().string() + ": " + face);
      std::set<int64_t> found;
      for (auto rs = db.openQuery("SELECT FontCode.Font_Code_Id FROM FontList JOIN FontCode ON "
                                  "FontCode.Font_Code = FontList.Font_Code WHERE FontList.Font_Name = ?",
                                  {Value(face)});
           !rs.Eof(); rs.MoveNext())
        found.insert(*rs.Field(0).integer() / 10000);
      bool inFamily = false;
      for (int64_t f : found) inFamily = inFamily || families.count(f);
      EXPECT_TRUE(inFamily) << "no FontList row of the family";
      ++checked;
    }
  }
  EXPECT_GE(checked, 50);
  // The maps without a face, exactly: the hubs (sl30, suchi, suchi40) and the families with no face on record.
  const std::set<std::string> exempt = {"Aalekh.tsv",      "Shree1SilverComm.tsv",     "Shree51.tsv",
                                        "shashwati.tsv",   "shreelipi10_bhiwandi.tsv", "shreepireted.tsv",
                                        "sl30.tsv",        "suchi.tsv",                "suchi40.tsv",
                                        "swadeshpremier.tsv"};
  EXPECT_EQ(withoutFace, exempt);
}

TEST(FontDatabaseCoverage, EveryFaceHasItsProductAndVendor) {
  Database db = Database::open(kApp / "Main.dll", {.readOnly = true});
  auto rs = db.openQuery(
      "SELECT Font_Name FROM FontList WHERE Product_Name IS NULL OR Product_Name = '' OR Product_Name NOT IN "
      "(SELECT Product_Name FROM Product WHERE Vender_Name IN (SELECT Vender_Name FROM Vender))");
  std::string strays;
  for (; !rs.Eof(); rs.MoveNext()) strays += rs.Field(0).text() + "; ";
  EXPECT_EQ(strays, "");
}

TEST(FontDatabaseCoverage, EnglishListHoldsTheLatinFacesOfDesktopsAndOffices) {
  Database user = Database::open(kApp / "User.dll", {.readOnly = true});
  for (const char* face : {"DejaVu Sans", "DejaVu Serif", "Liberation Sans", "Liberation Serif", "Liberation Mono",
                           "Noto Sans", "Noto Serif", "Cantarell", "Ubuntu", "FreeSerif", "Carlito", "Caladea",
                           "Nimbus Roman", "TeX Gyre Termes", "Times New Roman", "Arial", "Courier New", "Calibri",
                           "Cambria", "Aptos", "Verdana", "Tahoma", "Segoe UI", "Georgia"}) {
    auto rs = user.openQuery("SELECT Font_Code_Id FROM EnglishList WHERE Font_Name = ?", {Value(face)});
    ASSERT_EQ(rs.RecordCount(), 1) << face;
    EXPECT_EQ(rs.Field(0).integer(), 1100004) << face;
  }
  // No face is both an English face and a Devanagari one.
  Database main = Database::open(kApp / "Main.dll", {.readOnly = true});
  for (auto rs = user.openQuery("SELECT Font_Name FROM EnglishList"); !rs.Eof(); rs.MoveNext())
    EXPECT_EQ(main.openQuery("SELECT 1 FROM FontList WHERE Font_Name = ?", {rs.Field(0)}).RecordCount(), 0)
        << rs.Field(0).text();
}

}  // namespace

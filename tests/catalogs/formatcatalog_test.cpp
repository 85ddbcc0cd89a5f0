// CFormatString over format lists written by the test, and the installed lists the build generates.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "catalog_fixture.h"
#include "cformatstring.h"

namespace karvelo::catalogs {
namespace {

using test::FakeList;

class FormatCatalog : public test::CatalogFixture {
 protected:
  void SetUp() override {
    CatalogFixture::SetUp();
    write("formatIP.dll", "Text file,TXT;,Text files (*.txt)|*.txt,02\r\n"
                          "Access table,,Access databases (*.mdb)|*.mdb,01\r\n"
                          "Word document,DOC;,Word documents (*.docx)|*.docx,03\r\n");
    write("format01.dll", "Access table,,Access databases (*.mdb)|*.mdb,01\n"
                          "Excel worksheet,Excel 8.0;,Excel workbooks (*.xlsx)|*.xlsx,01\n");
    // Faulty lines after good ones: a line without a comma, one with a "|" and no comma after it.
    write("formatXA.dll", "Good,TXT;,Text|*.txt,02\nNo comma at all\n");
    write("formatXB.dll", "Good,TXT;,Text|*.txt,02\nBad,RTF;,Rich|*.rtf\n");
    write("formatXC.dll", "No pipe,TXT;,Text,02\nOne comma,TXT;\n");
  }
  void write(const char* name, const std::string& text) { std::ofstream(appDir / name, std::ios::binary) << text; }
};

TEST_F(FormatCatalog, ListTypesNameTheirFiles) {
  const std::pair<const char*, const char*> cases[] = {
      {"1", "format01.dll"}, {"01", "format01.dll"}, {"IP", "formatIP.dll"}, {"wi", "formatwi.dll"}, {"4", "format04.dll"}};
  for (auto [type, file] : cases) EXPECT_EQ(FormatListFileName(type), file) << type;
  CFormatString formats;
  FakeList a, b;
  formats.AddComboList(a, "1");
  formats.AddComboList(b, "01");
  EXPECT_EQ(a.items, b.items);
  EXPECT_EQ(a.items, (std::vector<std::string>{"Access table", "Excel worksheet"}));
}

TEST_F(FormatCatalog, ComboListsShowNamesWithItemData) {
  CFormatString formats;
  FakeList combo;
  combo.AddItem("old 1");
  combo.AddItem("old 2");
  formats.AddComboList(combo, "IP");
  EXPECT_EQ(combo.removed, (std::vector<int>{1, 0}));
  EXPECT_EQ(combo.items, (std::vector<std::string>{"Text file", "Access table", "Word document"}));
  EXPECT_EQ(combo.data, (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(formats.FormatString().size(), 3u);
  EXPECT_EQ(formats.FormatString()[0], "Text file,TXT;,Text files (*.txt)|*.txt,02");
  formats.AddComboList(combo, "01");
  EXPECT_EQ(formats.FormatString().size(), 2u);  // the new list replaces the old one whole
}

TEST_F(FormatCatalog, PatternsAreTheTextAfterThePipe) {
  CFormatString formats;
  FakeList patterns;
  formats.AddPattrenList(patterns, "IP");
  EXPECT_EQ(patterns.items, (std::vector<std::string>{"*.txt", "*.mdb", "*.docx"}));
  FakeList names;
  formats.AddPattrenList(names, "XC");  // without "|" the display name comes back; then a line ends too soon
  EXPECT_EQ(names.items, (std::vector<std::string>{"No pipe", "One comma"}));
}

TEST_F(FormatCatalog, ConnectStringsAndFilters) {
  struct Case {
    const char* type;
    int index;
    const char* connect;
  };
  const Case cases[] = {{"IP", 1, "TXT;"}, {"IP", 2, ""}, {"IP", 3, "DOC;"}, {"01", 2, "Excel 8.0;"},
                        {"IP", 0, ""},     {"IP", 4, ""}, {"IP", -1, ""},   {"XA", 2, ""},
                        {"XC", 2, ""}, {"ZZ", 1, ""}};
  CFormatString formats;
  for (const Case& c : cases) EXPECT_EQ(formats.GetConnectString(c.type, c.index), c.connect) << c.type << c.index;
  EXPECT_EQ(formats.GetFilterString("IP", 1), "Text files (*.txt)|*.txt");
  EXPECT_EQ(formats.GetFilterString("01", 1), "Access databases (*.mdb)|*.mdb");
  EXPECT_THROW(formats.GetFilterString("IP", 4), FormatListError);
  EXPECT_THROW(formats.GetFilterString("XB", 2), FormatListError);
  EXPECT_THROW(formats.GetFilterString("ZZ", 1), FormatListError);
}

TEST_F(FormatCatalog, FaultyListsFailWhereTheFaultIs) {
  CFormatString formats;
  FakeList combo;
  formats.AddComboList(combo, "IP");
  const std::vector<std::string> before = formats.FormatString();
  // A missing list changes nothing: neither the lines nor the box.
  EXPECT_THROW(formats.AddComboList(combo, "ZZ"), FormatListError);
  EXPECT_EQ(formats.FormatString(), before);
  EXPECT_EQ(combo.items.size(), 3u);
  EXPECT_TRUE(combo.removed.empty());
  // The formats before a faulty line stay in the box.
  EXPECT_THROW(formats.AddComboList(combo, "XA"), FormatListError);
  EXPECT_EQ(combo.items, std::vector<std::string>{"Good"});
  FakeList patterns;
  EXPECT_THROW(formats.AddPattrenList(patterns, "XB"), FormatListError);
  EXPECT_EQ(patterns.items, std::vector<std::string>{"*.txt"});
}

// The lists the build installs: each parses, each input format leads to an output list that exists, and
// together they offer the formats of the document and table layers.
TEST(InstalledFormatLists, OfferTheFormatsOfOurLayers) {
  test::app();
  setenv("KARVELO_REGISTRY", "/nonexistent/registry.ini", 1);  // the lists of the staged application itself
  CFormatString formats;
  std::set<std::string> connects;
  std::map<std::string, std::set<std::string>> patternsOf;
  for (const char* type : {"IP", "WI", "01", "02", "03", "04"}) {
    SCOPED_TRACE(type);
    FakeList names, patterns;
    ASSERT_NO_THROW(formats.AddComboList(names, type));
    ASSERT_NO_THROW(formats.AddPattrenList(patterns, type));
    ASSERT_FALSE(names.items.empty());
    for (size_t i = 0; i < names.items.size(); ++i) {
      const std::string connect = formats.GetConnectString(type, int(i) + 1);
      const std::string filter = formats.GetFilterString(type, int(i) + 1);
      EXPECT_EQ(filter.substr(filter.find('|') + 1), patterns.items[i]);
      connects.insert(connect);
      patternsOf[connect].insert(patterns.items[i]);
      if (std::string(type) == "IP" || std::string(type) == "WI") {
        char list[8];
        std::snprintf(list, sizeof list, "%02d", names.data[i]);
        FakeList outputs;
        EXPECT_NO_THROW(formats.AddComboList(outputs, list)) << names.items[i];
        // The output list of an input format offers that format's own kind.
        bool same = false;
        for (size_t j = 0; j < outputs.items.size(); ++j)
          same = same || formats.GetConnectString(list, int(j) + 1).substr(0, 4) == connect.substr(0, 4);
        EXPECT_TRUE(same || connect == "HTML Import;") << names.items[i];
      }
    }
  }
  unsetenv("KARVELO_REGISTRY");
  EXPECT_EQ(connects, (std::set<std::string>{"", "TXT;", "RTF;", "DOC;", "XLS;", "P65;", "dBASE IV;", "FoxPro 2.6;",
                                             "Text;", "Excel 8.0;", "HTML Import;", "HTML Export;"}));
  EXPECT_TRUE(patternsOf["DOC;"].count("*.docx"));
  EXPECT_TRUE(patternsOf["XLS;"].count("*.xlsx"));
  EXPECT_TRUE(patternsOf["P65;"].count("*.sla"));
  EXPECT_TRUE(patternsOf[""].count("*.mdb"));
}

}  // namespace
}  // namespace karvelo::catalogs

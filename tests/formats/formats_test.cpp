// The format registry answers every extension and connect string as the converter, the chooser and the
// command line need, refuses Lotus and the unknown, and gives the lists exactly as the installed
// format<type>.dll files hold them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "formats.h"

namespace karvelo::formats {
namespace {

// A null format becomes "(none)", which keeps an unknown or refused name distinct from the Access
// format, whose own connect string is empty.
std::string connectOf(const Format* f) { return f ? std::string(f->connect) : std::string("(none)"); }

// An extension alone does not settle the format: "b.xlsx" is "XLS;" as a document but "Excel 8.0;"
// as a table, and "h.htm" as a table is "HTML Import;" for input and "HTML Export;" for output.
// Matching ignores case, and a dot in a folder name, as in "/x/dir.txt/file", is not an extension.
TEST(Formats, FilesAreTheFormatTheirExtensionNames) {
  struct Case {
    const char* path;
    // Direction can also decide whether there is a format at all: "a.doc" as a document is "DOC;"
    // for input and "(none)" for output.
    bool table, output;
    const char* connect;  // "(none)": unknown or refused
  } cases[] = {
      {"letter.txt", false, false, "TXT;"},        {"LETTER.TXT", false, true, "TXT;"},
      {"old.aci", false, false, "TXT;"},           {"a.rtf", false, true, "RTF;"},
      {"a.docx", false, false, "DOC;"},            {"a.DOC", false, false, "DOC;"},
      {"a.doc", false, true, "(none)"},            {"b.xlsx", false, false, "XLS;"},
      {"b.xls", false, false, "XLS;"},             {"b.xlsx", true, false, "Excel 8.0;"},
      {"b.xls", true, false, "Excel 8.0;"},        {"b.xlsx", true, true, "Excel 8.0;"},
      {"p.sla", false, false, "P65;"},             {"p.p65", false, false, "(none)"},
      {"d.mdb", true, false, ""},                  {"d.sqlite", true, true, ""},
      {"d.accdb", true, false, ""},                {"f.dbf", true, false, "FoxPro 2.6;"},
      {"f.DBF", true, true, "FoxPro 2.6;"},        {"t.csv", true, false, "Text;"},
      {"t.txt", true, false, "Text;"},             {"t.txt", true, true, "Text;"},
      {"t.tab", true, true, "Text;"},              {"h.htm", true, false, "HTML Import;"},
      {"h.html", true, false, "HTML Import;"},     {"h.htm", true, true, "HTML Export;"},
      {"h.HTML", true, true, "HTML Export;"},      {"/x/dir.txt/file", false, false, "(none)"},
      {"noext", false, false, "(none)"},           {"a.csv", false, false, "(none)"},
      {"d.mdb", false, false, "(none)"},           {"a.sla", true, false, "(none)"},
      {"sheet.wk1", true, false, "(none)"},        {"sheet.WK4", true, true, "(none)"},
      {"sheet.wks", false, false, "(none)"},       {"x.pdf", false, false, "(none)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(connectOf(forFile(c.path, c.table, c.output)), c.connect)
        << c.path << (c.table ? " table" : " document") << (c.output ? " output" : " input");
}

// A refused format can still be looked up by refusedFile and family, so a Lotus name can be told
// from an unknown one, while byConnect, all and list do not give it out.
TEST(Formats, LotusIsRefusedByNameAndOfferedNowhere) {
  for (const char* path : {"a.wks", "a.WK1", "a.wk3", "a.wk4"}) {
    const Format* f = refusedFile(path);
    ASSERT_NE(f, nullptr) << path;
    EXPECT_TRUE(f->refused);
    EXPECT_EQ(f->store, Store::Lotus);
  }
  // "a.wk" shows that the start of a Lotus extension is not enough to be refused by name.
  for (const char* path : {"a.txt", "a.xlsx", "a.wk", "noext"}) EXPECT_EQ(refusedFile(path), nullptr) << path;
  for (const char* connect : {"Lotus WK1;", "Lotus WK3;", "Lotus WK4;"}) {
    EXPECT_EQ(byConnect(connect), nullptr) << connect;
    // An assertion rather than an expectation, because the next line dereferences the result.
    ASSERT_NE(family(connect), nullptr) << connect;
    EXPECT_EQ(family(connect)->store, Store::Lotus);
  }
  for (const Format* f : all()) EXPECT_FALSE(f->refused) << f->name;
  for (const char* type : {"IP", "WI", "01", "02", "03", "04"})
    for (const ListEntry& e : list(type)) EXPECT_FALSE(e.format->refused) << type;
}

TEST(Formats, ConnectStringsNameTheirFormatAndRoad) {
  struct Case {
    const char* connect;
    bool found, table;
    // Checked for unknown strings too: roadOf answers Database for them, so that road alone does
    // not prove that a connect string is known.
    Road road;
    // Read, like table, only for rows that are found; in the others it is filler.
    Store store;
  } cases[] = {
      {"TXT;", true, false, Road::Text, Store::None},
      {"RTF;", true, false, Road::Rtf, Store::None},
      {"DOC;", true, false, Road::Word, Store::None},
      {"XLS;", true, false, Road::Workbook, Store::None},
      {"P65;", true, false, Road::Publication, Store::None},
      {"", true, true, Road::Database, Store::Access},
      {"dBASE IV;", true, true, Road::Database, Store::Xbase},
      {"FoxPro 2.6;", true, true, Road::Database, Store::Xbase},
      {"Text;", true, true, Road::Database, Store::Text},
      {"Excel 8.0;", true, true, Road::Database, Store::Worksheet},
      {"HTML Import;", true, true, Road::Database, Store::HtmlImport},
      {"HTML Export;", true, true, Road::Database, Store::HtmlExport},
      {"txt;", false, false, Road::Database, Store::None},
      {"Excel 5.0;", false, false, Road::Database, Store::None},
  };
  // byConnect wants the exact string: "txt;" fails on its case, and "Excel 5.0;" has no entry of
  // its own although family accepts it as a dialect.
  for (const Case& c : cases) {
    const Format* f = byConnect(c.connect);
    ASSERT_EQ(f != nullptr, c.found) << c.connect;
    EXPECT_EQ(roadOf(c.connect), c.road) << c.connect;
    // A document tag must be both known and not a table: "TXT;" passes, "Text;" is a table, and
    // "txt;" is unknown.
    EXPECT_EQ(isDocumentTag(c.connect), c.found && !c.table) << c.connect;
    if (!f) continue;
    EXPECT_EQ(f->table, c.table) << c.connect;
    EXPECT_EQ(f->store, c.store) << c.connect;
  }
  for (Road r : {Road::Text, Road::Rtf, Road::Word, Road::Workbook, Road::Publication})
    EXPECT_EQ(roadOf(documentTag(r)), r);
  // Several connect strings share the Database road, so it has no single tag. The empty result
  // still leads back to Database through roadOf.
  EXPECT_EQ(documentTag(Road::Database), "");
}

TEST(Formats, DialectsBelongToTheirFormat) {
  struct Case {
    const char* connect;
    const char* format;
  } cases[] = {
      {"Excel 3.0;", "Excel 8.0;"},         {"Excel 5.0;", "Excel 8.0;"},
      {"Excel 8.0; HDR=NO;", "Excel 8.0;"}, {"Excel 8.0; HDR=YES; IMEX=1;", "Excel 8.0;"},
      {"dBASE III;", "dBASE IV;"},          {"dBASE 5.0;", "dBASE IV;"},
      {"FoxPro 2.0;", "FoxPro 2.6;"},       {"FoxPro 3.0;", "FoxPro 2.6;"},
      {"Access 2000;", ""},                 {"Text;", "Text;"},
  };
  // "Access 2000;" expects the empty connect string of a found format; a failed lookup would give
  // "(none)" and not match.
  for (const Case& c : cases) EXPECT_EQ(connectOf(family(c.connect)), c.format) << c.connect;
  // Neither a newer version number nor a different case is accepted, and "Text;TAB" fails although
  // "Excel 8.0; HDR=NO;" keeps its family with options behind it.
  for (const char* unknown : {"Excel 9.0;", "Text;TAB", "Paradox 4.x;", "html import;"})
    EXPECT_EQ(family(unknown), nullptr) << unknown;
}

// The format converter's GetConnectStr: the first three letters of the extension, upper-cased.
TEST(Formats, TagsNameTheConvertersConnectStrings) {
  // Three letters make "s.xlsx" the tag XLS and "letter.docx" the tag DOC. Unlike byConnect, byTag
  // also returns the refused Lotus formats, with "a.WKS" sharing the entry of WK1.
  struct Case {
    const char* path;
    const char* connect;
  } cases[] = {{"book.XLS", "Excel 8.0;"}, {"s.xlsx", "Excel 8.0;"},      {"a.wk4", "Lotus WK4;"},
               {"a.WKS", "Lotus WK1;"},    {"a.wk1", "Lotus WK1;"},       {"a.wk3", "Lotus WK3;"},
               {"letter.docx", "DOC;"},    {"t.rtf", "RTF;"},             {"x.aci", "TXT;"},
               {"x.txt", "TXT;"},          {"d.dbf", "FoxPro 2.6;"},      {"m.mdb", ""},
               {"pub.p65", ""},            {"C:\\dir.txt\\file", ""},     {"noext", ""}};
  for (const Case& c : cases) {
    const Format* f = byTag(c.path);
    // Here a null format and Access both read as "", so this loop cannot tell "pub.p65" from
    // "m.mdb"; the checks after it do.
    EXPECT_EQ(f ? f->connect : "", c.connect) << c.path;
  }
  // Both calls must return the same registry entry, not merely equal text.
  EXPECT_EQ(byTag("m.mdb"), byConnect(""));
  for (const char* none : {"pub.p65", "a.sla", "h.htm", "noext", "C:\\dir.txt\\file"}) EXPECT_EQ(byTag(none), nullptr) << none;
}

// A file that cannot be opened gives an empty string, which the caller must check. Binary mode
// keeps the line ends exactly as stored.
std::string installedList(const std::string& type) {
  std::ifstream in(std::string(KARVELO_APP_DIR) + "/format" + type + ".dll", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The registry's lists and the installed files come from the same rows: line for line the same.
TEST(Formats, ListsAreTheInstalledLists) {
  for (const char* type : {"IP", "WI", "01", "02", "03", "04"}) {
    std::string lines;
    for (const ListEntry& e : list(type)) {
      // A row is name, connect string, description|pattern and item number, separated by commas
      // and ended by a bare newline; any change of order or spacing breaks the comparison.
      lines += std::string(e.format->name) + "," + std::string(e.format->connect) + "," +
               std::string(e.description) + "|" + std::string(e.pattern) + ",";
      // Item numbers take at least two digits: 7 is written "07" and 12 stays "12".
      lines += (e.format->itemData < 10 ? "0" : "") + std::to_string(e.format->itemData) + "\n";
    }
    const std::string installed = installedList(type);
    // Without this, a missing file would agree with a list that came back empty.
    ASSERT_FALSE(installed.empty()) << type;
    EXPECT_EQ(lines, installed) << type;
  }
  // A type may drop its leading zero, while an unknown or empty type gives an empty list.
  EXPECT_EQ(list("1").size(), list("01").size());
  EXPECT_TRUE(list("05").empty());
  EXPECT_TRUE(list("").empty());
}

// Legacy .doc and .xls inputs are read through LibreOffice: only the list with an office suite offers them.
TEST(Formats, OfficeInputsAreOfferedOnlyWithAnOfficeSuite) {
  const auto ip = list("IP"), wi = list("WI");
  // The loop indexes both lists by the length of the first, so a difference must stop the test
  // here.
  ASSERT_EQ(ip.size(), wi.size());
  for (size_t i = 0; i < ip.size(); ++i) {
    // Both lists hold the same formats in the same order, so a row's index means the same format
    // in either.
    EXPECT_EQ(ip[i].format, wi[i].format);
    for (std::string_view office : {"*.doc", "*.xls"}) {
      // Semicolons around the list and the item make the search match whole patterns: "*.doc"
      // occurs inside "*.docx", but ";*.doc;" does not occur in ";*.docx;".
      const std::string ipPattern = ";" + std::string(ip[i].pattern) + ";";
      EXPECT_EQ(ipPattern.find(";" + std::string(office) + ";"), std::string::npos) << ip[i].pattern;
    }
  }
  // These checks depend on row order: index 2 must stay the Word row in both lists.
  EXPECT_EQ(wi[2].pattern, "*.docx;*.doc");
  EXPECT_EQ(ip[2].pattern, "*.docx");
  EXPECT_EQ(list("01").back().format->connect, "XLS;");
}

}  // namespace
}  // namespace karvelo::formats

// The format table: the installed filters97.dll (generated from the format registry's source) and small
// tables made here where a rule needs rows of its own.
#include <gtest/gtest.h>

#include <QComboBox>

#include <filesystem>
#include <set>
#include <stdexcept>

#include "db.h"
#include "formathandling.h"
#include "formats.h"
#include "registry.h"
#include "ui_env.h"

namespace karvelo::batch {
namespace {
namespace fs = std::filesystem;

// Checks basFormatHandling against the installed format table and against small ones whose rows a
// test writes itself. The object takes a folder, a registry and a probe for the office suite, then
// answers with filter text, output lists, connect strings, extensions and kinds. The probe's
// answer is shared through the registry value WordInstalled, which wins once written, so whether
// the probe runs depends on what was stored before.
const fs::path kApp = KARVELO_APP_DIR;

// Members are built in the order declared and destroyed in reverse, so scope is ready before
// registry and outlives it.
class FormatTable : public ::testing::Test {
 protected:
  ui::test::RegistryScope scope;
  clsRegistry registry;
  int tested = 0;
  // Read when the probe runs, not when installed() makes the object, so a test can change it
  // later.
  bool office = false;

  // The lambda holds this, so the returned object must not outlive the fixture.
  basFormatHandling installed() {
    return basFormatHandling(kApp, registry, [this] {
      ++tested;
      return office;
    });
  }

  // A filters97.dll of the rows given, without a password.
  fs::path table(const std::vector<std::vector<db::Value>>& rows) {
    // basFormatHandling is given a folder, not a file, so the small table must bear the installed
    // one's name.
    const fs::path file = scope.folder() / "filters97.dll";
    fs::remove(file);
    db::Database d = db::Database::open(file, {.create = true});
    // The INSERT below names no columns, so each row must list its six values in exactly this
    // order.
    d.createTable("FORMAT", {{"FormatType", "TEXT(50)"}, {"Extention", "TEXT(50)"}, {"FormatInput", "TEXT(50)"},
                             {"FormatOutput", "TEXT(50)"}, {"SelectOutput", "TEXT(50)"},
                             {"ConnectionString", "TEXT(100)"}});
    d.createTable("MSysKarveloInfo", {{"Key", "TEXT(50)"}, {"Value", "TEXT(100)"}});
    for (const auto& r : rows)
      d.execute("INSERT INTO FORMAT VALUES (?, ?, ?, ?, ?, ?)", r);
    return scope.folder();
  }

  std::string word() { return registry.ReadValue(kHkeyLocalMachine, "Software\\Karvelo", "WordInstalled"); }
};

TEST_F(FormatTable, WithoutTheOfficeSuiteOnlyTheDefaultRowsAreOfferedAndTheAnswerIsKept) {
  auto f = installed();
  EXPECT_EQ(f.BuildFormatFilter(),
            "Access Databases|*.mdb|dBASE and FoxPro Files|*.dbf|Excel Workbooks|*.xlsx|Excel Worksheets|*.xlsx|"
            "Rich Text Format Files|*.rtf|Text Files|*.txt|Word Documents|*.docx");
  EXPECT_EQ(word(), "FALSE");
  office = true;
  f.BuildFormatFilter();
  EXPECT_EQ(tested, 1) << "the suite is looked for once";
}

TEST_F(FormatTable, WithTheOfficeSuiteTheLegacyOfficeFilesAreOfferedTooInOrder) {
  office = true;
  const std::string filter = installed().BuildFormatFilter();
  EXPECT_EQ(word(), "TRUE");
  // The rows are sorted by type name without regard to case, so dBASE stands between Access and
  // Excel. The legacy rows fall among the others: Excel 97-2003 Workbooks precedes Excel
  // Workbooks, a digit sorting before a letter.
  EXPECT_EQ(filter,
            "Access Databases|*.mdb|dBASE and FoxPro Files|*.dbf|Excel 97-2003 Workbooks|*.xls|Excel Workbooks|*.xlsx|"
            "Excel Worksheets|*.xlsx|Rich Text Format Files|*.rtf|Text Files|*.txt|Word 97-2003 Documents|*.doc|"
            "Word Documents|*.docx");
  EXPECT_EQ(filter.find("Scribus"), std::string::npos) << "publications are never offered";
}

TEST_F(FormatTable, ACachedAnswerIsReadAsItStands) {
  struct Case {
    const char* cached;
    bool installed;
  } cases[] = {{"TRUE", true}, {"FALSE", false}, {"true", false}, {"yes", false}};
  office = true;
  for (const Case& c : cases) {
    registry.WriteValue(kHkeyLocalMachine, "Software\\Karvelo", "WordInstalled", c.cached);
    // A new object each time, so the answer can only come from the registry. The match is exact:
    // "true" and "yes" both mean no, and neither is rewritten.
    EXPECT_EQ(installed().IsWordInstalled(), c.installed) << c.cached;
    EXPECT_EQ(word(), c.cached);
  }
  EXPECT_EQ(tested, 0);
}

// Any failure of the test counts as no suite, and is kept as "FALSE" like a plain no.
TEST_F(FormatTable, ATestThatFailsCountsAsNoOfficeSuite) {
  // The return type must be written out: a body that only throws would deduce void, not bool.
  basFormatHandling f(kApp, registry, []() -> bool { throw std::runtime_error("cannot start"); });
  EXPECT_FALSE(f.IsWordInstalled());
  EXPECT_EQ(word(), "FALSE");
  EXPECT_EQ(f.BuildFormatFilter().find("97-2003"), std::string::npos);
}

TEST_F(FormatTable, OutputFormatsOfAnInputFormat) {
  struct Case {
    const char* entry;
    std::vector<QString> outputs;
  } cases[] = {
      {"Text Files|*.txt", {"Rich Text Format Files", "Text Files"}},
      {"Rich Text Format Files|*.rtf", {"Rich Text Format Files", "Text Files"}},
      {"Word 97-2003 Documents|*.doc", {"Word Documents"}},
      {"Excel Workbooks|*.xlsx", {"Excel Workbooks"}},
      {"Access Databases|*.mdb",
       {"Access 2000 Databases", "Access 97 Databases", "Delimited Text Files", "Excel Worksheets",
        "FoxPro 2.6 Files", "HTML Tables"}},
  };
  for (const Case& c : cases) {
    QComboBox combo;
    // An item put in beforehand shows that formats are appended after it; the loop below therefore
    // starts at 1.
    combo.addItem("kept");
    // office is false here, yet the legacy Word entry still gets its output format, though the
    // filter would not offer it.
    installed().FillOutputFormats(c.entry, combo);
    std::vector<QString> shown;
    for (int i = 1; i < combo.count(); ++i) shown.push_back(combo.itemText(i));
    EXPECT_EQ(shown, c.outputs) << c.entry;
    EXPECT_EQ(combo.itemText(0), "kept") << "the caller clears the box";
  }
  QComboBox empty;
  installed().FillOutputFormats("Text Files|*.txt", empty);
  EXPECT_EQ(empty.currentIndex(), 0);
}

TEST_F(FormatTable, ConnectStringsExtensionsAndKindsOfTheInstalledRows) {
  struct Case {
    const char* type;
    const char* connect;
    const char* extension;
    const char* kind;
  } cases[] = {
      {"Text Files", "TXT;", ".txt", "NOTDATABASE"},
      {"Rich Text Format Files", "RTF;", ".rtf", "NOTDATABASE"},
      {"Word Documents", "DOC;", ".docx", "NOTDATABASE"},
      {"Excel Workbooks", "XLS;", ".xlsx", "NOTDATABASE"},
      {"Access Databases", "", ".mdb", "DATABASE"},
      {"dBASE and FoxPro Files", "FoxPro 2.6;", ".dbf", "DATABASE"},
      {"Excel Worksheets", "Excel 8.0;", ".xlsx", "DATABASE"},
      {"Delimited Text Files", "Text;", ".csv", "NOTDATABASE"},
  };
  auto f = installed();
  for (const Case& c : cases) {
    EXPECT_EQ(f.FormatConnectString(c.type), c.connect) << c.type;
    EXPECT_EQ(f.FormatExtension(c.type), c.extension) << c.type;
    // FormatKind takes a whole filter entry, and the made-up pattern *.x shows that only the text
    // before the bar finds the row. The kind follows the connect string, not the extension: two
    // Excel types share .xlsx, but "XLS;" gives NOTDATABASE and "Excel 8.0;" gives DATABASE.
    EXPECT_EQ(f.FormatKind(std::string(c.type) + "|*.x"), c.kind) << c.type;
  }
}

// Every row's connect string is a format of the registry and its pattern one of that format's extensions, so the
// folder program writes and reads what the rest of the product does.
TEST_F(FormatTable, EveryRowAgreesWithTheFormatRegistry) {
  db::Database d = db::Database::open(kApp / "filters97.dll", {.readOnly = true});
  int rows = 0;
  for (db::Recordset rs = d.openQuery("SELECT * FROM FORMAT"); !rs.Eof(); rs.MoveNext(), ++rows) {
    const std::string type = rs.Field("FormatType").text();
    const formats::Format* f = formats::family(rs.Field("ConnectionString").text());
    ASSERT_NE(f, nullptr) << type;
    EXPECT_FALSE(f->refused) << type;
    const std::string pattern = rs.Field("Extention").text();
    // Guards the substr(2) below, which turns *.txt into txt, the form the registry's lists use.
    ASSERT_EQ(pattern.rfind("*.", 0), 0u) << type;
    std::set<std::string_view> known;
    for (std::string_view list : {f->inputExtensions, f->officeExtensions, f->outputExtensions})
      for (std::string_view e : formats::extensions(list)) known.insert(e);
    EXPECT_TRUE(known.count(pattern.substr(2))) << type << " " << pattern;
  }
  // Without this an empty table would pass, since the loop would check nothing.
  EXPECT_GT(rows, 0);
}

TEST_F(FormatTable, AFilterOfTwoRowsEndsWithoutASeparatorAndNullFieldsReadEmpty) {
  // The last two rows are not marked DEFAULT and must stay out of the filter when the probe says
  // no. The fourth also has nulls in four columns.
  const fs::path folder = table({{"Text Files", "*.txt", "DEFAULT", "TEXT", "TEXT", "TXT;"},
                                 {"Word Document", "*.doc", "DEFAULT", "TEXT", "TEXT", "DOC;"},
                                 {"Hidden", "*.p65", "PMINST", "TEXT", "TEXT", "P65;"},
                                 {"Nothing", nullptr, "EXLINST", nullptr, nullptr, nullptr}});
  basFormatHandling f(folder, registry, [] { return false; });
  EXPECT_EQ(f.BuildFormatFilter(), "Text Files|*.txt|Word Document|*.doc");
  EXPECT_EQ(f.FormatExtension("Nothing"), "");
  EXPECT_EQ(f.FormatConnectString("Nothing"), "");
  // The null connect string reads as empty, and an empty one counts as DATABASE, as for Access
  // Databases.
  EXPECT_EQ(f.FormatKind("Nothing|"), "DATABASE");
  // A type is a value, never part of the query's text.
  EXPECT_THROW(f.FormatConnectString("x' OR '1'='1"), db::DbError);
}

TEST_F(FormatTable, TheDatabasePasswordIsASetting) {
  auto f = installed();
  // f already exists, so the password must be looked up when the table is opened, not kept from
  // construction. The same object works again once the setting is right.
  registry.WriteValue(kHkeyLocalMachine, "Software\\Karvelo\\Database", "FiltersPassword", "wrong1");
  try {
    f.FormatConnectString("Text Files");
    ADD_FAILURE() << "a wrong password opens the table";
  } catch (const db::DbError& e) {
    EXPECT_EQ(e.number(), kNotAValidPassword);
  }
  registry.WriteValue(kHkeyLocalMachine, "Software\\Karvelo\\Database", "FiltersPassword", KARVELO_FILTERS_PASSWORD);
  EXPECT_EQ(f.FormatConnectString("Text Files"), "TXT;");
}

}  // namespace
}  // namespace karvelo::batch

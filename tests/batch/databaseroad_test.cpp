// The batch run's database road: its type codes and naming rules as tables, and runs over real Access (SQLite)
// databases, dBASE tables and workbooks through the real engine, the outputs read back by sqlite3, LibreOffice
// and Python's csv module.
#include "batch_fixture.h"

#include <algorithm>
#include <sstream>

#include "../support/programs.h"
#include "cp1252.h"
#include "databaseroad.h"
#include "iscii.h"
#include "tables.h"
#include "textcodec.h"

namespace batch_test {
namespace {

using karvelo::batch::FileValues;
using karvelo::batch::NameTable;
using karvelo::batch::TableOutput;
using karvelo::tables::Value;

const fs::path kData = fs::path(KARVELO_SOURCE_DIR) / "tests" / "transcoder" / "data";

TEST(DatabaseRoadRules, SourcesAndOutputTypeCodes) {
  using karvelo::batch::OutputTypeCode;
  using karvelo::batch::SourceTypeCode;
  const std::pair<const char*, int> sources[] = {
      {"", 1},           {"Excel 3.0;", 21},   {"Excel 4.0;", 21},   {"Excel 5.0;", 21},   {"Excel 8.0;", 21},
      {"FoxPro 2.0;", 11}, {"FoxPro 2.5;", 11}, {"FoxPro 2.6;", 11}, {"FoxPro 3.0;", 11}, {"HTML Import;", 31},
      {"Lotus WK1;", 0}, {"Text;", 0},         {"dBASE IV;", 0},     {"excel 8.0;", 0}};
  for (const auto& [connect, code] : sources) EXPECT_EQ(SourceTypeCode(connect), code) << connect;
  const std::pair<const char*, int> outputs[] = {
      {"ACCESS2000;", 2},  {"ACCESS97;", 1},    {"Excel 3.0;", 21},   {"Excel 4.0;", 22},    {"Excel 5.0;", 23},
      {"Excel 8.0;", 25},  {"FoxPro 2.0;", 13}, {"FoxPro 2.5;", 13},  {"FoxPro 2.6;", 13},   {"FoxPro 3.0;", 13},
      {"HTML Import;", 31}, {"HTML Export;", 31}, {"Text;", 51},      {"", 0},               {"dBASE IV;", 0},
      {"Lotus WK1;", 0}};
  for (const auto& [connect, code] : outputs) EXPECT_EQ(OutputTypeCode(connect), code) << connect;
}

TEST(DatabaseRoadRules, ValuesOfAFile) {
  const FileValues same = karvelo::batch::ValuesOfFile("/data/Shop.mdb", "Shop.mdb", false, "", ".mdb");
  EXPECT_EQ(same.sourceFile, "Shop.mdb");
  EXPECT_EQ(same.sourceFolder, "/data/");
  EXPECT_EQ(same.B, "Shop");
  EXPECT_EQ(same.checkFolder, "/data/");
  EXPECT_EQ(same.checkName, "Cnv_Shop.mdb");
  EXPECT_EQ(same.C, "Cnv_Shop");
  EXPECT_EQ(same.D, "/data");
  // A destination with or without its closing separator is the same folder; the root stays "/".
  for (const char* dest : {"/out", "/out/"}) {
    const FileValues v = karvelo::batch::ValuesOfFile("/data/Tax.dbf", "Tax.dbf", true, dest, ".dbf");
    EXPECT_EQ(v.checkFolder, "/out/") << dest;
    EXPECT_EQ(v.D, "/out") << dest;
  }
  EXPECT_EQ(karvelo::batch::ValuesOfFile("/data/Tax.dbf", "Tax.dbf", true, "/", ".dbf").D, "/");
}

// One row for each line of the naming rules.
TEST(DatabaseRoadRules, NamingOfTheOutputOfATable) {
  const FileValues f = karvelo::batch::ValuesOfFile("/data/Shop.mdb", "Shop.mdb", true, "/out", ".ext");
  const FileValues t = karvelo::batch::ValuesOfFile("/data/Tax.dbf", "Tax.dbf", true, "/out", ".ext");
  const FileValues d = karvelo::batch::ValuesOfFile("/data/x.y.dbf", "x.y.dbf", true, "/out", ".ext");
  struct Case {
    int output, source;
    const FileValues& file;
    const char* T;
    TableOutput expected;  // folder, file, table, path, made folder, written file
  } cases[] = {
      {1, 1, f, "Items", {"/out/", "Cnv_Shop.ext", "Items", "/out/Cnv_Shop.ext", "", "/out/Cnv_Shop.ext"}},
      {2, 11, t, "Tax_dbf", {"/out/", "Cnv_Tax.ext", "Tax_dbf", "/out/Cnv_Tax.ext", "", "/out/Cnv_Tax.ext"}},
      {13, 11, t, "Tax_dbf", {"/out", "Cnv_Tax.dbf", "Cnv_Tax.dbf", "/out", "", "/out/Cnv_Tax.dbf"}},
      {13, 1, f, "Customers",
       {"/out/Shop", "Customers.dbf", "Customers.dbf", "/out/Shop", "/out/Shop", "/out/Shop/Customers.dbf"}},
      {21, 11, t, "Tax_dbf", {"/out", "Cnv_Tax.xls", "Tax", "/out", "", "/out/Cnv_Tax.xls"}},
      {22, 1, f, "Items", {"/out/Shop/", "Items", "Items", "/out/Shop/", "/out/Shop", "/out/Shop/Items.xls"}},
      {25, 21, f, "Sheet1$",
       {"/out/", "Quen_Conv_Shop.xls", "Sheet1$", "/out/Quen_Conv_Shop.xls", "", "/out/Quen_Conv_Shop.xls"}},
      {25, 1, f, "Items",
       {"/out/", "Quen_Conv_Shop.xls", "Items", "/out/Quen_Conv_Shop.xls", "", "/out/Quen_Conv_Shop.xls"}},
      {23, 11, t, "Tax_dbf",
       {"/out/", "Quen_Conv_Tax.xls", "Tax_dbf", "/out/Quen_Conv_Tax.xls", "", "/out/Quen_Conv_Tax.xls"}},
      {31, 11, t, "Tax_dbf", {"/out", "Cnv_Tax", "Cnv_Tax.htm", "/out", "", "/out/Cnv_Tax.htm"}},
      {31, 1, f, "Items", {"/out/Shop", "Items.HTM", "Items.HTM", "/out/Shop", "/out/Shop", "/out/Shop/Items.HTM"}},
      {31, 21, f, "Sheet1$",
       {"/out/Shop", "Sheet1$.HTM", "Sheet1$.HTM", "/out/Shop", "/out/Shop", "/out/Shop/Sheet1$.htm"}},
      {51, 11, t, "Tax_dbf", {"/out", "Cnv_Tax.txt", "Cnv_Tax.txt", "/out", "", "/out/Cnv_Tax.txt"}},
      // A dBASE input with a dot in its name: its workbook and its page are cut at the first dot.
      {21, 11, d, "x_y_dbf", {"/out", "Cnv_x.y.xls", "x.y", "/out", "", "/out/Cnv_x.xls"}},
      {31, 11, d, "x_y_dbf", {"/out", "Cnv_x.y", "Cnv_x.y.htm", "/out", "", "/out/Cnv_x.htm"}},
      {13, 11, d, "x_y_dbf", {"/out", "Cnv_x.y.dbf", "Cnv_x.y.dbf", "/out", "", "/out/Cnv_x.y.dbf"}},
      {51, 1, f, "Items", {"/out/Shop", "Items.txt", "Items.txt", "/out/Shop", "/out/Shop", "/out/Shop/Items.txt"}},
  };
  for (const Case& c : cases) {
    TableOutput out;
    ASSERT_TRUE(NameTable(c.output, c.source, c.file, c.T, out)) << c.output;
    const std::vector<std::string> got = {out.folder, out.file, out.table, out.path, out.makeFolder, out.written};
    const TableOutput& e = c.expected;
    EXPECT_EQ(got, (std::vector<std::string>{e.folder, e.file, e.table, e.path, e.makeFolder, e.written}))
        << c.output << " " << c.source << " " << c.T;
  }
  // A code without a rule keeps the names of the table before.
  TableOutput kept{"a", "b", "c", "d", "e", "f"};
  EXPECT_FALSE(NameTable(0, 1, f, "Items", kept));
  EXPECT_EQ(kept.file, "b");
  // At the root, a dBASE input's dBASE output stays in the root.
  const FileValues root = karvelo::batch::ValuesOfFile("/data/Tax.dbf", "Tax.dbf", true, "/", ".dbf");
  TableOutput r;
  ASSERT_TRUE(NameTable(13, 11, root, "Tax_dbf", r));
  EXPECT_EQ(r.folder, "/");
  EXPECT_EQ(r.written, "/Cnv_Tax.dbf");
}

// Some Marathi words in DVBW-TT Surekh, the input code of the runs below.
std::vector<std::string> marathiWords() {
  std::istringstream in(readFile(kData / "marathi.dvbw.txt"));
  std::vector<std::string> words;
  for (std::string w; in >> w && words.size() < 6;) words.push_back(w);
  return words;
}

class DatabaseRoad : public Window {
 protected:
  void choose(const char* format) {
    window->optProduct->setChecked(true);
    window->productClick();
    window->cmbInputFontCode->setCurrentIndex(window->cmbInputFontCode->findText("DVBW-TT Surekh"));
    window->cmbOutputFontCode->setCurrentIndex(window->cmbOutputFontCode->findText("ISCII"));
    const int at = window->cmbOutputFormat->findText(format);
    ASSERT_GE(at, 0) << format;
    window->cmbOutputFormat->setCurrentIndex(at);
  }
  void intoFolder(const fs::path& folder) {
    fs::create_directories(folder);
    window->optDiffrentFolder->click();
    window->txtDestFolder->setText(QString::fromStdString(folder.string()));
  }
  // What the conversion front makes of a text of the input code.
  std::string converted(const std::string& text) {
    static karvelo::TextCodeConverter front(kApp / "libGlyphRecoder.so", kApp / "ConvDll");
    return front.NormalizeText(front.ConvertText(text, 1500104, 1000105));
  }
  void expectEnabledAgain() {
    for (QWidget* w : std::initializer_list<QWidget*>{window->cmdClearAll, window->cmdAddFile, window->cmdExit,
                                                      window->Frame1, window->cmdConvert})
      EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(window->running());
    EXPECT_EQ(window->ProgressBar1->value(), 0);
  }
  std::string sqlite(const fs::path& file, const std::string& query) {
    return karvelo::testsupport::run("sqlite3 -separator '|' -nullvalue '<null>' '" + file.string() + "' '" + query + "'");
  }
  // What LibreOffice reads in a file, as comma-separated text in UTF-8 (a dBASE table read as Windows-1252).
  std::string libreOffice(const fs::path& file, bool dbase) {
    const fs::path out = dir / "lo";
    fs::create_directories(out);
    const std::string command = "cd '" + dir.string() + "' && HOME='" + dir.string() +
                                "' timeout 300 soffice -env:UserInstallation=file://" + (dir / "lo-profile").string() +
                                " --headless " + (dbase ? "--infilter='dBase:1' " : "") +
                                "--convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" + out.string() +
                                "' '" + file.string() + "' > /dev/null 2>&1";
    std::system(command.c_str());
    const fs::path read = out / (file.stem().string() + ".csv");
    return fs::exists(read) ? readFile(read) : std::string();
  }
};

// Shop.mdb with the tables Items and Customers into "ACCESS97;" in another folder: Cnv_Shop.mdb holds both, every
// text converted, numbers and Nulls as they were; sqlite3 reads it.
TEST_F(DatabaseRoad, AnAccessDatabaseWithTwoTablesIntoAccess97) {
  KARVELO_REQUIRE_PROGRAM("sqlite3");
  const std::vector<std::string> w = marathiWords();
  const fs::path in = dir / "data" / "Shop.mdb";
  fs::create_directories(in.parent_path());
  {
    karvelo::db::Database d = karvelo::db::Database::open(in, {.create = true});
    d.createTable("Items", {{"Name", "TEXT(60)"}, {"Price", "DOUBLE"}, {"Qty", "LONG"}, {"Note", "MEMO"}});
    d.execute("INSERT INTO Items VALUES (?, ?, ?, ?)", {Value(w[0]), Value(12.5), Value(3), Value(w[1] + " " + w[2])});
    d.execute("INSERT INTO Items VALUES (?, ?, ?, ?)", {Value(), Value(7.0), Value(), Value(w[3])});
    d.createTable("Customers", {{"Who", "TEXT(60)"}, {"Joined", "DATETIME"}});
    d.execute("INSERT INTO Customers VALUES (?, ?)", {Value(w[4]), Value("2024-03-01 00:00:00")});
  }
  const std::string before = readFile(in);
  window->addFiles({in.string()}, "Access Databases|*.mdb");
  choose("Access 97 Databases");
  intoFolder(dir / "out");
  window->convertClick();
  EXPECT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});
  const fs::path out = dir / "out" / "Cnv_Shop.mdb";
  ASSERT_TRUE(fs::exists(out));
  EXPECT_EQ(karvelo::batch::EmptyMdbVersion(out), 1);
  using karvelo::cp1252::toUtf8;
  EXPECT_EQ(sqlite(out, "SELECT Name, Price, Qty, Note FROM Items ORDER BY rowid"),
            toUtf8(converted(w[0])) + "|12.5|3|" + toUtf8(converted(w[1] + " " + w[2])) + "\n<null>|7.0|<null>|" +
                toUtf8(converted(w[3])) + "\n");
  EXPECT_EQ(sqlite(out, "SELECT Who, Joined FROM Customers"), toUtf8(converted(w[4])) + "|2024-03-01 00:00:00\n");
  EXPECT_NE(converted(w[0]), w[0]) << "the words really change code";
  EXPECT_EQ(sqlite(out, "SELECT typeof(Price), typeof(Qty) FROM Items LIMIT 1"), "real|integer\n")
      << "numbers stay numbers";
  EXPECT_EQ(readFile(in), before) << "an input is never written";
  expectEnabledAgain();
}

// A dBASE table into FoxPro (read by LibreOffice) and into delimited text (read by Python's csv module).
TEST_F(DatabaseRoad, ADbaseTableIntoFoxProAndIntoDelimitedText) {
  const std::vector<std::string> w = marathiWords();
  fs::create_directories(dir / "data");
  {
    auto d = karvelo::tables::Workspace::OpenDatabase((dir / "data").string(), false, false, "FoxPro 2.6;");
    auto t = karvelo::tables::Database::CreateTableDef("Tax");
    t.CreateField("NAME", karvelo::tables::dbText, 60);
    t.CreateField("AMOUNT", karvelo::tables::dbLong, 9);
    d.AppendTableDef(t);
    auto rs = d.OpenRecordset("Tax");
    for (int i = 0; i < 3; ++i) {
      rs.AddNew();
      rs.SetField(0, i == 1 ? Value() : Value(w[static_cast<size_t>(i)]));
      rs.SetField(1, Value(100 * (i + 1)));
      rs.Update();
    }
  }
  const std::string in = (dir / "data" / "Tax.dbf").string();
  window->addFiles({in}, "dBASE and FoxPro Files|*.dbf");
  choose("FoxPro 2.6 Files");
  window->convertClick();
  EXPECT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});
  ASSERT_TRUE(fs::exists(dir / "data" / "Cnv_Tax.dbf"));
  {
    auto d = karvelo::tables::Workspace::OpenDatabase((dir / "data").string(), false, true, "dBASE 5.0;");
    auto rs = d.OpenRecordset("Cnv_Tax");
    EXPECT_EQ(rs.FieldValue(0).text(), converted(w[0]));
    EXPECT_EQ(rs.FieldValue(1), Value(100));
    rs.MoveNext();
    EXPECT_TRUE(rs.FieldValue(0).isNull());
  }
  EXPECT_TRUE(fs::exists(state->folder() / "temp.mdb")) << "the scratch database lives in the state folder";

  runner.messages.clear();
  window->cmbOutputFormat->setCurrentIndex(window->cmbOutputFormat->findText("Delimited Text Files"));
  window->convertClick();
  EXPECT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});
  const fs::path text = dir / "data" / "Cnv_Tax.txt";
  ASSERT_TRUE(fs::exists(text));

  if (karvelo::testsupport::haveProgram("python3")) {
    const std::string script = "import csv,sys\nfor r in csv.reader(open(sys.argv[1], encoding='latin-1', newline='')):"
                               " print('|'.join(r))";
    writeFile(dir / "read.py", script);
    const std::string read = karvelo::testsupport::run("python3 '" + (dir / "read.py").string() + "' '" + text.string() + "'");
    auto latin1 = [](const std::string& bytes) {
      std::string out;
      for (unsigned char c : bytes) {
        if (c < 0x80) {
          out += static_cast<char>(c);
        } else {
          out += static_cast<char>(0xC0 | (c >> 6));
          out += static_cast<char>(0x80 | (c & 0x3F));
        }
      }
      return out;
    };
    EXPECT_EQ(read, "NAME|AMOUNT\n" + latin1(converted(w[0])) + "|100\n|200\n" + latin1(converted(w[2])) + "|300\n");
  } else {
    KARVELO_REQUIRE_PROGRAM("python3");
  }

  KARVELO_REQUIRE_PROGRAM("soffice");
  const std::string csv = libreOffice(dir / "data" / "Cnv_Tax.dbf", true);
  using karvelo::cp1252::toUtf8;
  EXPECT_NE(csv.find(toUtf8(converted(w[0])) + ",100"), std::string::npos) << csv;
  EXPECT_NE(csv.find(toUtf8(converted(w[2])) + ",300"), std::string::npos) << csv;
}

// A worksheet of a workbook into HTML (one page per sheet in a subfolder) and into an Access 2000 database.
TEST_F(DatabaseRoad, AWorksheetIntoHtmlAndIntoAccess) {
  const std::vector<std::string> w = marathiWords();
  const fs::path book = dir / "data" / "Book.xlsx";
  fs::create_directories(book.parent_path());
  {
    auto d = karvelo::tables::Workspace::OpenDatabase(book.string(), false, false, "Excel 8.0;");
    auto t = karvelo::tables::Database::CreateTableDef("Sheet1");
    t.CreateField("Word", karvelo::tables::dbText, 255);
    d.AppendTableDef(t);
    auto rs = d.OpenRecordset("Sheet1$");
    for (size_t i = 0; i < 2; ++i) {
      rs.AddNew();
      rs.SetField(0, Value(w[i]));
      rs.Update();
    }
  }
  window->addFiles({book.string()}, "Excel Worksheets|*.xlsx");
  choose("HTML Tables");
  window->convertClick();
  EXPECT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});
  const fs::path page = dir / "data" / "Book" / "Sheet1$.htm";
  ASSERT_TRUE(fs::exists(page));
  {
    auto d = karvelo::tables::Workspace::OpenDatabase(page.string(), false, true, "HTML Import;");
    auto rs = d.OpenRecordset(d.TableNames().at(0));
    EXPECT_EQ(rs.FieldValue(0).text(), converted(w[0]));
  }

  runner.messages.clear();
  window->cmbOutputFormat->setCurrentIndex(window->cmbOutputFormat->findText("Access 2000 Databases"));
  window->convertClick();
  EXPECT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});
  const fs::path out = dir / "data" / "Cnv_Book.mdb";
  ASSERT_TRUE(fs::exists(out));
  EXPECT_EQ(karvelo::batch::EmptyMdbVersion(out), 2);
  KARVELO_REQUIRE_PROGRAM("sqlite3");
  using karvelo::cp1252::toUtf8;
  EXPECT_EQ(sqlite(out, "SELECT Word FROM \"Sheet1$\""), toUtf8(converted(w[0])) + "\n" + toUtf8(converted(w[1])) + "\n");
}

// Code 1040109 is Unicode in the table both ways: a legacy text into it becomes real Devanagari (read so by
// sqlite3), and real Devanagari out of it becomes the font's bytes; the number beside it is copied as it is.
TEST_F(DatabaseRoad, UnicodeTextIsUnicodeInTheTableInAndOut) {
  KARVELO_REQUIRE_PROGRAM("sqlite3");
  const std::vector<std::string> w = marathiWords();
  using karvelo::cp1252::toUtf8;
  const std::string devanagari = karvelo::iscii::toUtf8(converted(w[0]));
  const struct Case {
    const char* input;
    const char* output;
    karvelo::tables::TextForm stored;
    std::string text, expected;
  } cases[] = {
      {"DVBW-TT Surekh", "Unicode", karvelo::tables::TextForm::Bytes, w[0], devanagari},
      {"Unicode", "ISCII", karvelo::tables::TextForm::Unicode, devanagari, toUtf8(converted(w[0]))},
  };
  for (const Case& c : cases) {
    const fs::path folder = dir / c.input;
    fs::create_directories(folder);
    {
      auto d = karvelo::tables::Workspace::CreateDatabase((folder / "Shop.mdb").string(), "");
      auto t = karvelo::tables::Database::CreateTableDef("Items");
      t.CreateField("Word", karvelo::tables::dbText, 100);
      t.CreateField("N", karvelo::tables::dbLong, 4);
      d.AppendTableDef(t);
      auto rs = d.OpenRecordset("Items", c.stored);
      rs.AddNew();
      rs.SetField(0, Value(c.text));
      rs.SetField(1, Value(5));
      rs.Update();
    }
    if (window->lvwIcons->count() > 0) {
      runner.answers = {true};
      window->cmdClearAll->click();
    }
    runner.messages.clear();
    window->addFiles({(folder / "Shop.mdb").string()}, "Access Databases|*.mdb");
    // Unicode is among the codes of web fonts.
    const bool web = std::string(c.input) == "Unicode";
    (web ? window->optWeb : window->optProduct)->setChecked(true);
    web ? window->webClick() : window->productClick();
    window->cmbInputFontCode->setCurrentIndex(window->cmbInputFontCode->findText(c.input));
    window->cmbOutputFontCode->setCurrentIndex(window->cmbOutputFontCode->findText(c.output));
    ASSERT_EQ(window->cmbInputFontCode->currentText().toStdString(), c.input);
    ASSERT_EQ(window->cmbOutputFontCode->currentText().toStdString(), c.output);
    window->cmbOutputFormat->setCurrentIndex(window->cmbOutputFormat->findText("Access 97 Databases"));
    window->convertClick();
    EXPECT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."}) << c.input;
    EXPECT_EQ(sqlite(folder / "Cnv_Shop.mdb", "SELECT Word, N FROM Items"), c.expected + "|5\n") << c.input;
  }
}

// A table that cannot hold Unicode text is refused before anything is written.
TEST_F(DatabaseRoad, UnicodeIntoATableThatCannotHoldItIsRefused) {
  const std::vector<std::string> w = marathiWords();
  fs::create_directories(dir / "data");
  {
    karvelo::db::Database d = karvelo::db::Database::open(dir / "data" / "Shop.mdb", {.create = true});
    d.createTable("Items", {{"Word", "TEXT(60)"}});
    d.execute("INSERT INTO Items VALUES (?)", {Value(w[0])});
  }
  window->addFiles({(dir / "data" / "Shop.mdb").string()}, "Access Databases|*.mdb");
  choose("FoxPro 2.6 Files");
  window->cmbOutputFontCode->setCurrentIndex(window->cmbOutputFontCode->findText("Unicode"));
  window->convertClick();
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_NE(texts()[0].find("Unicode text (font code 1040109) is read from and written to Access databases and "
                            "delimited text tables only; the output is of another kind. Nothing was converted"),
            std::string::npos)
      << texts()[0];
  EXPECT_FALSE(fs::exists(dir / "data" / "Shop")) << "nothing is written";
  expectEnabledAgain();
}

// A file counts only when every table of it was copied and converted: a table that the output cannot take (a
// field name too long for dBASE) leaves its file out of the count, and the user is told which.
TEST_F(DatabaseRoad, AFileWithATableThatCannotBeCopiedIsNotCounted) {
  const std::vector<std::string> w = marathiWords();
  fs::create_directories(dir / "data");
  {
    karvelo::db::Database good = karvelo::db::Database::open(dir / "data" / "good.mdb", {.create = true});
    good.createTable("T", {{"Word", "TEXT(60)"}});
    good.execute("INSERT INTO T VALUES (?)", {Value(w[0])});
    karvelo::db::Database bad = karvelo::db::Database::open(dir / "data" / "bad.mdb", {.create = true});
    bad.createTable("A", {{"Word", "TEXT(60)"}});
    bad.execute("INSERT INTO A VALUES (?)", {Value(w[1])});
    bad.createTable("B", {{"AVeryLongFieldName", "TEXT(60)"}});
  }
  window->addFiles({(dir / "data" / "good.mdb").string(), (dir / "data" / "bad.mdb").string()},
                   "Access Databases|*.mdb");
  choose("FoxPro 2.6 Files");
  window->convertClick();
  const std::vector<std::string> shown = texts();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].rfind("File " + (dir / "data" / "bad.mdb").string() + " was not converted whole: ", 0), 0u)
      << shown[0];
  EXPECT_EQ(shown[1], "Out of 2 files 1 file converted successfully.");
  EXPECT_TRUE(fs::exists(dir / "data" / "good" / "T.dbf"));
  EXPECT_TRUE(fs::exists(dir / "data" / "bad" / "A.dbf"));
  EXPECT_FALSE(fs::exists(dir / "data" / "bad" / "B.dbf"));
  expectEnabledAgain();
}

// An output that is there is replaced only when the user says so; declined, the file is passed over.
TEST_F(DatabaseRoad, TheOverwriteQuestionIsAskedForTheFileWritten) {
  const std::vector<std::string> w = marathiWords();
  fs::create_directories(dir / "data");
  {
    karvelo::db::Database d = karvelo::db::Database::open(dir / "data" / "Shop.mdb", {.create = true});
    d.createTable("Items", {{"Word", "TEXT(60)"}});
    d.execute("INSERT INTO Items VALUES (?)", {Value(w[0])});
  }
  fs::create_directories(dir / "data" / "Shop");
  writeFile(dir / "data" / "Shop" / "Items.txt", "old\r\n");
  window->addFiles({(dir / "data" / "Shop.mdb").string()}, "Access Databases|*.mdb");
  choose("Delimited Text Files");
  runner.answers = {false};
  window->convertClick();
  ASSERT_GE(texts().size(), 1u);
  EXPECT_EQ(texts()[0], "File " + (dir / "data" / "Shop" / "Items.txt").string() +
                            " already present. Do you want to overwrite it?");
  EXPECT_EQ(readFile(dir / "data" / "Shop" / "Items.txt"), "old\r\n");

  runner.messages.clear();
  runner.answers = {true};
  window->convertClick();
  EXPECT_EQ(texts().back(), "Conversion completed successfully.");
  EXPECT_NE(readFile(dir / "data" / "Shop" / "Items.txt"), "old\r\n");
}

// An empty table is a table like any other: copied empty, and the run goes on to the next one (the old program
// stopped the whole run, without a word, at a first table without records).
TEST_F(DatabaseRoad, AnEmptyTableIsCopiedEmptyAndTheRunGoesOn) {
  const std::vector<std::string> w = marathiWords();
  fs::create_directories(dir / "data");
  {
    karvelo::db::Database d = karvelo::db::Database::open(dir / "data" / "Shop.mdb", {.create = true});
    d.createTable("A", {{"Word", "TEXT(60)"}});
    d.createTable("B", {{"Word", "TEXT(60)"}});
    d.execute("INSERT INTO B VALUES (?)", {Value(w[0])});
  }
  window->addFiles({(dir / "data" / "Shop.mdb").string()}, "Access Databases|*.mdb");
  choose("Access 97 Databases");
  window->convertClick();
  EXPECT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});
  auto out = karvelo::tables::Workspace::OpenDatabase((dir / "data" / "Cnv_Shop.mdb").string(), false, true, "");
  EXPECT_EQ(out.TableNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(out.OpenRecordset("A").Eof());
  EXPECT_EQ(out.OpenRecordset("B").FieldValue(0).text(), converted(w[0]));
}

// A dBASE output keeps its whole name: the table Customers goes to Customers.dbf, and Customer.dbf beside it (the
// old program's short form of that name) is another file, neither asked about nor touched.
TEST_F(DatabaseRoad, ADbaseOutputNeverTakesAnotherFileForItsShortName) {
  const std::vector<std::string> w = marathiWords();
  fs::create_directories(dir / "data" / "Shop");
  {
    karvelo::db::Database d = karvelo::db::Database::open(dir / "data" / "Shop.mdb", {.create = true});
    d.createTable("Customers", {{"Who", "TEXT(60)"}});
    d.execute("INSERT INTO Customers VALUES (?)", {Value(w[0])});
  }
  writeFile(dir / "data" / "Shop" / "Customer.dbf", "another table");
  window->addFiles({(dir / "data" / "Shop.mdb").string()}, "Access Databases|*.mdb");
  choose("FoxPro 2.6 Files");
  window->convertClick();
  EXPECT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});
  EXPECT_EQ(readFile(dir / "data" / "Shop" / "Customer.dbf"), "another table");
  auto d = karvelo::tables::Workspace::OpenDatabase((dir / "data" / "Shop").string(), false, true, "FoxPro 2.6;");
  EXPECT_EQ(d.OpenRecordset("Customers").FieldValue(0).text(), converted(w[0]));
}

// The questions come before the first table of a file is written: kept, the output of a later table passes the
// whole file over, and the earlier tables are not written either.
TEST_F(DatabaseRoad, EveryQuestionOfAFileIsAskedBeforeItsFirstTableIsWritten) {
  const std::vector<std::string> w = marathiWords();
  fs::create_directories(dir / "data" / "Shop");
  {
    karvelo::db::Database d = karvelo::db::Database::open(dir / "data" / "Shop.mdb", {.create = true});
    for (const char* table : {"Items", "Notes"}) {
      d.createTable(table, {{"Word", "TEXT(60)"}});
      d.execute(std::string("INSERT INTO ") + table + " VALUES (?)", {Value(w[0])});
    }
  }
  writeFile(dir / "data" / "Shop" / "Notes.txt", "old\r\n");
  window->addFiles({(dir / "data" / "Shop.mdb").string()}, "Access Databases|*.mdb");
  choose("Delimited Text Files");
  runner.answers = {false};
  window->convertClick();
  EXPECT_EQ(texts(), (std::vector<std::string>{"File " + (dir / "data" / "Shop" / "Notes.txt").string() +
                                                    " already present. Do you want to overwrite it?",
                                                "Unable to convert file."}));
  EXPECT_FALSE(fs::exists(dir / "data" / "Shop" / "Items.txt")) << "nothing of a file passed over is written";
  EXPECT_EQ(readFile(dir / "data" / "Shop" / "Notes.txt"), "old\r\n");
  expectEnabledAgain();
}

// The conversion of the records begins with the first field of a copied record, a number as well as a text: from
// there on a failing file is passed over, named, and left out of the count, and the run ends with its summary.
TEST_F(DatabaseRoad, AFailureAfterTheFirstRecordsIsPassedOverEvenWhenTheyHeldNoText) {
  fs::create_directories(dir / "data");
  {
    karvelo::db::Database d = karvelo::db::Database::open(dir / "data" / "numbers.mdb", {.create = true});
    d.createTable("T", {{"N", "LONG"}, {"X", "DOUBLE"}});
    d.execute("INSERT INTO T VALUES (?, ?)", {Value(7), Value(2.5)});
  }
  const std::string empty = file("data/empty.mdb", "");
  window->addFiles({(dir / "data" / "numbers.mdb").string(), empty}, "Access Databases|*.mdb");
  choose("Access 97 Databases");
  window->convertClick();
  EXPECT_EQ(texts(), (std::vector<std::string>{
                         "File " + empty + " was not converted: it holds no table that can be read.",
                         "Out of 2 files 1 file converted successfully."}));
  karvelo::tables::Database out =
      karvelo::tables::Workspace::OpenDatabase((dir / "data" / "Cnv_numbers.mdb").string(), false, true, "");
  karvelo::tables::Recordset rs = out.OpenRecordset("T");
  EXPECT_EQ(rs.FieldValue(0), Value(7));
  EXPECT_EQ(rs.FieldValue(1), Value(2.5));
  expectEnabledAgain();
}

// A value the conversion front cannot convert keeps its old value and the road goes on, but the file it belongs to
// is not counted as converted: the user hears why, and never "completed successfully" over unconverted text.
TEST_F(DatabaseRoad, AValueThatCannotBeConvertedKeepsItsValueAndTheFileIsNotCounted) {
  const std::vector<std::string> w = marathiWords();
  fs::create_directories(dir / "data");
  const fs::path in = dir / "data" / "Shop.mdb";
  {
    karvelo::db::Database d = karvelo::db::Database::open(in, {.create = true});
    d.createTable("Items", {{"Word", "TEXT(60)"}, {"N", "LONG"}});
    d.execute("INSERT INTO Items VALUES (?, ?)", {Value(w[0]), Value(1)});
    d.execute("INSERT INTO Items VALUES (?, ?)", {Value(w[1]), Value(2)});
  }
  // A conversion front whose engine cannot be loaded refuses every text.
  window.reset();
  window = std::make_unique<karvelo::batch::frmBatchConverter>(karvelo::batch::WindowServices{
      .globals = *globals,
      .installFolder = kApp,
      .registry = *registry,
      .state = *state,
      .module = module,
      .textConverter = std::make_shared<karvelo::TextCodeConverter>(dir / "missing" / "libGlyphRecoder.so",
                                                                     kApp / "ConvDll")});
  window->addFiles({in.string()}, "Access Databases|*.mdb");
  choose("Access 97 Databases");
  window->convertClick();
  const std::vector<std::string> shown = texts();
  ASSERT_EQ(shown.size(), 2u);
  const std::string why = "File " + in.string() + " was not converted whole: a text could not be converted (";
  EXPECT_EQ(shown[0].rfind(why, 0), 0u) << shown[0];
  EXPECT_EQ(shown[1], "Unable to convert file.");
  karvelo::tables::Database out =
      karvelo::tables::Workspace::OpenDatabase((dir / "data" / "Cnv_Shop.mdb").string(), false, true, "");
  karvelo::tables::Recordset rs = out.OpenRecordset("Items");
  EXPECT_EQ(rs.FieldValue(0).text(), w[0]);
  rs.MoveNext();
  EXPECT_EQ(rs.FieldValue(0).text(), w[1]) << "every record was gone through";
  expectEnabledAgain();
}

// Names from the user's files (a table, fields, the file and its folder) with brackets, quotes and blanks in
// them are handed to the table layer as they are: nothing they hold can change or break the copy.
TEST_F(DatabaseRoad, NamesWithBracketsQuotesAndBlanksAreCopiedAsTheyAre) {
  KARVELO_REQUIRE_PROGRAM("sqlite3");
  const std::vector<std::string> w = marathiWords();
  const fs::path folder = dir / "it's [data]";
  fs::create_directories(folder);
  const fs::path in = folder / "O'Shop ]1.mdb";
  {
    karvelo::db::Database d = karvelo::db::Database::open(in, {.create = true});
    d.createTable("Odd ]' Name", {{"a]b", "TEXT(60)"}, {"two words", "LONG"}});
    d.execute("INSERT INTO \"Odd ]' Name\" VALUES (?, ?)", {Value(w[0]), Value(5)});
  }
  window->addFiles({in.string()}, "Access Databases|*.mdb");
  choose("Access 97 Databases");
  intoFolder(dir / "out ']");
  window->convertClick();
  EXPECT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});
  const fs::path out = dir / "out ']" / "Cnv_O'Shop ]1.mdb";
  ASSERT_TRUE(fs::exists(out));
  auto quoted = [](const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  const std::string query = "SELECT \"a]b\", \"two words\" FROM \"Odd ]' Name\"";
  const std::string read =
      karvelo::testsupport::run("sqlite3 -separator '|' " + quoted(out.string()) + " " + quoted(query));
  EXPECT_EQ(read, karvelo::cp1252::toUtf8(converted(w[0])) + "|5\n");
}

// A workbook that LibreOffice wrote, into HTML pages (read back by Python's HTML parser), into an Access 2000
// database (read back by sqlite3) and into a workbook (read back by LibreOffice): the text cells converted, the
// numbers as they were.
TEST_F(DatabaseRoad, AWorkbookLibreOfficeWroteIntoHtmlAccessAndAWorkbook) {
  KARVELO_REQUIRE_PROGRAM("soffice");
  KARVELO_REQUIRE_PROGRAM("python3");
  KARVELO_REQUIRE_PROGRAM("sqlite3");
  // Words whose every byte has a character in Windows-1252, so that the workbook holds them as such.
  std::vector<std::string> w;
  for (const std::string& word : marathiWords())
    if (word.find_first_of(std::string("\x81\x8d\x8f\x90\x9d")) == std::string::npos) w.push_back(word);
  ASSERT_GE(w.size(), 2u);
  using karvelo::cp1252::toUtf8;
  fs::create_directories(dir / "data");
  writeFile(dir / "data" / "words.csv", "Word,Count\n\"" + toUtf8(w[0]) + "\",3\n\"" + toUtf8(w[1]) + "\",40\n");
  const std::string make = "cd '" + dir.string() + "' && HOME='" + dir.string() +
                           "' timeout 300 soffice -env:UserInstallation=file://" + (dir / "lo-profile").string() +
                           " --headless --infilter='Text - txt - csv (StarCalc):44,34,76,1' --convert-to xlsx"
                           " --outdir '" + (dir / "data").string() + "' '" + (dir / "data" / "words.csv").string() +
                           "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const fs::path book = dir / "data" / "words.xlsx";
  ASSERT_TRUE(fs::exists(book));
  fs::remove(dir / "data" / "words.csv");

  window->addFiles({book.string()}, "Excel Worksheets|*.xlsx");
  choose("HTML Tables");
  window->convertClick();
  EXPECT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});
  const fs::path page = dir / "data" / "words" / "words$.htm";
  ASSERT_TRUE(fs::exists(page));
  writeFile(dir / "cells.py",
            "import html.parser, sys\n"
            "class P(html.parser.HTMLParser):\n"
            "  row = None\n"
            "  cell = None\n"
            "  def handle_starttag(self, tag, attrs):\n"
            "    if tag == 'tr': self.row = []\n"
            "    if tag in ('td', 'th'): self.cell = ''\n"
            "  def handle_data(self, data):\n"
            "    if self.cell is not None: self.cell += data\n"
            "  def handle_endtag(self, tag):\n"
            "    if tag in ('td', 'th'): self.row.append(self.cell); self.cell = None\n"
            "    if tag == 'tr': print('|'.join(self.row))\n"
            "P().feed(open(sys.argv[1], encoding='utf-8').read())\n");
  EXPECT_EQ(karvelo::testsupport::run("python3 '" + (dir / "cells.py").string() + "' '" + page.string() + "'"),
            "Word|Count\n" + toUtf8(converted(w[0])) + "|3\n" + toUtf8(converted(w[1])) + "|40\n");

  runner.messages.clear();
  window->cmbOutputFormat->setCurrentIndex(window->cmbOutputFormat->findText("Access 2000 Databases"));
  window->convertClick();
  EXPECT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});
  const fs::path out = dir / "data" / "Cnv_words.mdb";
  ASSERT_TRUE(fs::exists(out));
  EXPECT_EQ(sqlite(out, "SELECT Word, Count, typeof(Count) FROM \"words$\""),
            toUtf8(converted(w[0])) + "|3.0|real\n" + toUtf8(converted(w[1])) + "|40.0|real\n");

  // Into a workbook: Quen_Conv_words.xls, which LibreOffice reads; a second run asks about that very file.
  runner.messages.clear();
  window->cmbOutputFormat->setCurrentIndex(window->cmbOutputFormat->findText("Excel Worksheets"));
  window->convertClick();
  EXPECT_EQ(texts(), std::vector<std::string>{"Conversion completed successfully."});
  const fs::path workbook = dir / "data" / "Quen_Conv_words.xls";
  ASSERT_TRUE(fs::exists(workbook));
  const std::string csv = libreOffice(workbook, false);
  EXPECT_NE(csv.find(toUtf8(converted(w[0])) + ",3"), std::string::npos) << csv;
  EXPECT_NE(csv.find(toUtf8(converted(w[1])) + ",40"), std::string::npos) << csv;
  const std::string made = readFile(workbook);
  runner.messages.clear();
  runner.answers = {false};
  window->convertClick();
  ASSERT_FALSE(texts().empty());
  EXPECT_EQ(texts()[0], "File " + workbook.string() + " already present. Do you want to overwrite it?");
  EXPECT_EQ(readFile(workbook), made);
}

// A first file without tables ends the run with a word on why; nothing is written and the window is given back.
TEST_F(DatabaseRoad, AFirstFileWithoutTablesEndsTheRunAndSaysWhy) {
  const std::string in = file("shop.mdb", "");
  window->addFiles({in}, "Access Databases|*.mdb");
  window->convertClick();
  ASSERT_EQ(runner.messages.size(), 1u);
  EXPECT_EQ(texts()[0].rfind("The conversion stopped at the file " + in + ": ", 0), 0u) << texts()[0];
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  EXPECT_EQ(std::count(left.begin(), left.end(), "Cnv_shop.mdb"), 0);
  expectEnabledAgain();
}

}  // namespace
}  // namespace batch_test

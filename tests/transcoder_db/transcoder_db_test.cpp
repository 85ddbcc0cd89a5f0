// The database road of the format converter and its table, worksheet and field dialogs, over the table layer:
// with the stand-in engine (which marks every conversion "{S>D:text}") for what is converted and what is copied,
// and with the real engine for Marathi text in a legacy font (our engine's writing of it from ISCII), read back by
// sqlite3.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <fstream>
#include <regex>

#include "cp1252.h"
#include "failure.h"
#include "fakes.h"
#include "fixture.h"
#include "iscii_unicode.h"
#include "programs.h"
#include "readers.h"
#include "runner.h"
#include "table_dialogs.h"
#include "tables.h"

using karvelo::testsupport::run;

namespace {

using namespace transcoder_test;
using karvelo::ConvertResult;
using namespace karvelo::tables;
using karvelo::testsupport::readTable;
using karvelo::tableroad::TableDialogs;

constexpr int32_t kSl30 = 1160101, kSuchi = 1180102;
std::string mark(const std::string& t) { return "{1160101>1180102:" + t + "}"; }

// A table of rows of (maybe Null) values, made through the layer.
void makeTable(const std::string& db, const std::string& connect, const std::string& table,
               const std::vector<Field>& fields, const std::vector<std::vector<Value>>& rows) {
  if (connect.empty() && !fs::exists(db)) Workspace::CreateDatabase(db, "").Close();
  Database d = Workspace::OpenDatabase(db, false, false, connect);
  TableDef def = Database::CreateTableDef(table);
  def.Fields = fields;
  d.AppendTableDef(def);
  Recordset rs = d.OpenRecordset(table);
  for (auto& row : rows) {
    rs.AddNew();
    for (size_t i = 0; i < row.size(); ++i) {
      if (fields[i].Type == dbMemo && !row[i].isNull()) rs.AppendChunk(static_cast<int>(i), row[i].text());
      else rs.SetField(static_cast<int>(i), row[i]);
    }
    rs.Update();
  }
  rs.Close();
}

// Where each kind of table output is read back: the database (a file, or the folder of table files) and the
// table's name there.
struct OutputKind {
  const char* connect;
  const char* folder;  // the output's own folder under dir
  const char* file;
  const char* table;   // the name given to the conversion
  const char* readAs;  // the name the layer reads it by
  bool folderStore;
};
const OutputKind kOutputKinds[] = {
    {"", "sqlite", "out.mdb", "Out", "Out", false},
    {"FoxPro 2.6;", "dbf", "out.dbf", "", "out", true},
    {"Text;", "text", "out.txt", "", "out#txt", true},
    {"Excel 8.0;", "xlsx", "out.xlsx", "Out", "Out$", false},
    {"HTML Export;", "web", "out.htm", "", "out.htm", true},
};

class DbRoad : public TranscoderTest {
 protected:
  void SetUp() override {
    engine.reset();
    setUpWith(fakes::Engine::path(), false);
    module->fieldConvert.fill(false);
  }
  void TearDown() override {
    TableDialogs::instance().unload();
    TranscoderTest::TearDown();
  }
  // Fills the descriptors of a table conversion.
  void tableSides(const std::string& inConnect, const fs::path& in, const std::string& inTable,
                  const std::string& outConnect, const fs::path& out, const std::string& outTable) {
    sides(inConnect, in, kSl30, outConnect, out, kSuchi);
    if (!inTable.empty()) conv->FileIp().setTableName(inTable);
    if (!outTable.empty()) conv->FileOp().setTableName(outTable);
  }
  // Converts table T of `input` into the output of kind `k`, in the kind's own folder under dir.
  ConvertResult convertInto(const fs::path& input, const OutputKind& k) {
    fs::create_directories(dir / k.folder);
    tableSides("", input, "T", k.connect, dir / k.folder / k.file, k.table);
    return conv->Convert();
  }
  std::vector<std::string> engineTexts() const {
    std::vector<std::string> t;
    for (int i = 0; i < engine.calls(); ++i) t.push_back(engine.text(i));
    return t;
  }
  fakes::Engine engine;
};

// Marked text and memo fields go through the front (the memo as one text, however long; the text cut to the
// output field), every other field is copied; a marked Null text field becomes one blank.
TEST_F(DbRoad, AccessTableConvertsMarkedFieldsAndCopiesTheRest) {
  const std::string memo(70000, 'm');
  makeTable((dir / "in.mdb").string(), "", "Books",
            {{"Name", dbText, 12}, {"Note", dbMemo, 0}, {"Pages", dbLong, 4}, {"City", dbText, 10}},
            {{Value("ka"), Value(memo), Value(12), Value("Pune")},
             {Value("kha kha kha"), Value(), Value(), Value()}});
  const std::string before = readFile(dir / "in.mdb");
  module->fieldConvert[0] = module->fieldConvert[1] = true;
  tableSides("", dir / "in.mdb", "books", "", dir / "out.mdb", "Converted");

  ASSERT_EQ(conv->Convert(), ConvertResult(true)) << (reporter->errors.empty() ? "" : reporter->errors[0].first);
  EXPECT_EQ(conv->TypeOfRecord(), "Record");
  EXPECT_EQ(conv->Max(), 2);
  EXPECT_EQ(notified, (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(readFile(dir / "in.mdb"), before);

  Database out = Workspace::OpenDatabase((dir / "out.mdb").string(), false, true, "");
  TableDef def = out.GetTableDef("Converted");
  EXPECT_EQ(def.Fields[0].Size, 24);  // twice the input's text size
  EXPECT_EQ(def.Fields[1].Type, dbMemo);
  EXPECT_EQ(def.Fields[2].Type, dbLong);
  auto rows = readTable((dir / "out.mdb").string(), "", "Converted");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].text(), mark("ka"));
  // The memo converts as the whole text converts: no seam every 32768 bytes.
  const std::string expected = module->front().RemoveEngMark(module->front().ConvertCode(memo, kSl30, kSuchi));
  EXPECT_TRUE(rows[0][1].text() == expected) << "the memo differs";
  EXPECT_EQ(rows[0][2].text(), "12");
  EXPECT_EQ(rows[0][3].text(), "Pune");
  EXPECT_EQ(rows[1][0].text(), mark("kha kha kha").substr(0, 24));
  EXPECT_TRUE(rows[1][1].isNull());
  EXPECT_TRUE(rows[1][3].isNull());
  for (const std::string& t : engineTexts()) EXPECT_TRUE(t.find("Pune") == std::string::npos) << "an unmarked field was converted";
  KARVELO_REQUIRE_PROGRAM("sqlite3");
  EXPECT_EQ(run("sqlite3 -separator '|' '" + (dir / "out.mdb").string() + "' 'SELECT Name, Pages, City FROM Converted'"),
            mark("ka") + "|12|Pune\n" + mark("kha kha kha").substr(0, 24) + "||\n");
}

TEST_F(DbRoad, AnEmptyTableIsNoRecordAndMakesNoOutput) {
  makeTable((dir / "in.mdb").string(), "", "Empty", {{"A", dbText, 5}}, {});
  tableSides("", dir / "in.mdb", "Empty", "", dir / "out.mdb", "Out");
  EXPECT_EQ(conv->Convert(), ConvertResult(std::string("NoRecord")));
  EXPECT_EQ(messages, (std::vector<std::string>{"msg036"}));
  EXPECT_FALSE(fs::exists(dir / "out.mdb"));
}

// The output table named like the input table (in another case) would be deleted before it was read; so would
// the input's table reached through another name of its file (a symbolic or a hard link, a path through "." or
// "..").
TEST_F(DbRoad, AnOutputThatIsTheInputTableIsRefused) {
  makeTable((dir / "in.mdb").string(), "", "Books", {{"A", dbText, 5}}, {{Value("x")}});
  makeTable((dir / "people.csv").parent_path().string(), "Text;", "people#csv", {{"A", dbText, 5}}, {{Value("y")}});
  fs::create_directories(dir / "sub");
  // A delimited text table is its file: its alias is named by the alias's own file name.
  struct Case {
    std::string connect, file, table;
    bool tableIsFile;
  } cases[] = {{"", "in.mdb", "BOOKS", false}, {"Text;", "people.csv", "people#csv", true}};
  for (const Case& c : cases) {
    const fs::path in = dir / c.file;
    fs::create_symlink(in, dir / ("link-" + c.file));
    fs::create_hard_link(in, dir / ("hard-" + c.file));
    const fs::path aliases[] = {in, dir / ("link-" + c.file), dir / ("hard-" + c.file), dir / "." / c.file,
                                dir / "sub" / ".." / c.file};
    for (const fs::path& out : aliases) {
      SCOPED_TRACE(out.string());
      messages.clear();
      const std::string before = readFile(in);
      std::string outTable = c.table;
      if (c.tableIsFile) {
        outTable = out.filename().string();
        std::replace(outTable.begin(), outTable.end(), '.', '#');
      }
      tableSides(c.connect, in, c.table, c.connect, out, outTable);
      EXPECT_EQ(conv->Convert(), ConvertResult(false)) << c.table;
      EXPECT_EQ(messages, (std::vector<std::string>{"msg035"}));
      EXPECT_EQ(readFile(in), before);
      EXPECT_EQ(fs::hard_link_count(in), 2u);
    }
  }
}

// A stop during the message-loop turn of record 2 of 4 keeps records 1 and 2 and answers false.
TEST_F(DbRoad, AStopKeepsTheRecordsSavedSoFar) {
  makeTable((dir / "in.mdb").string(), "", "T", {{"A", dbText, 5}},
            {{Value("a")}, {Value("b")}, {Value("c")}, {Value("d")}});
  module->fieldConvert[0] = true;
  onPump = [this] {
    if (pumps == 2) conv->setStopProcess(true);
  };
  tableSides("", dir / "in.mdb", "T", "", dir / "out.mdb", "T");
  EXPECT_EQ(conv->Convert(), ConvertResult(false));
  EXPECT_EQ(readTable((dir / "out.mdb").string(), "", "T").size(), 2u);
}

// A value the converters refuse is never written as converted: "Unable to Convert", an empty result, and the
// records before it kept.
TEST_F(DbRoad, AValueThatCannotBeConvertedEndsTheRunEmpty) {
  makeTable((dir / "in.mdb").string(), "", "T", {{"A", dbText, 20}}, {{Value("fine")}, {Value("FAIL here")}, {Value("x")}});
  module->fieldConvert[0] = true;
  karvelo::ui::ScriptedRunner runner;
  karvelo::ui::RunnerScope scope(runner);
  tableSides("", dir / "in.mdb", "T", "", dir / "out.mdb", "T");
  EXPECT_TRUE(karvelo::isEmpty(conv->Convert()));
  ASSERT_EQ(runner.messages.size(), 1u);
  EXPECT_EQ(runner.messages[0].title.toStdString(), "Karvelo");
  EXPECT_EQ(runner.messages[0].text.toStdString(), "Unable to Convert");
  auto rows = readTable((dir / "out.mdb").string(), "", "T");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].text(), mark("fine"));
}

// A CSV described by Schema.ini into a FoxPro table: names fitted to FoxPro, the language byte of the output set,
// the input and its folder's description left as they were.
TEST_F(DbRoad, DelimitedTextIntoFoxPro) {
  fs::create_directories(dir / "in");
  fs::create_directories(dir / "out");
  writeFile(dir / "in" / "people.txt", "CustomerName;2005Sales;City\r\n\xc7\xd5;12;\"Pune; West\"\r\n");
  writeFile(dir / "in" / "Schema.ini", "[people.txt]\r\nFormat=Delimited(;)\r\n");
  const std::string ini = readFile(dir / "in" / "Schema.ini");
  module->fieldConvert[0] = true;
  tableSides("Text;", dir / "in" / "people.txt", "", "FoxPro 2.6;", dir / "out" / "people.dbf", "");
  conv->FileIp().setDilimiter("COM");
  ASSERT_EQ(conv->Convert(), ConvertResult(true)) << (reporter->errors.empty() ? "" : reporter->errors[0].first);
  EXPECT_EQ(readFile(dir / "in" / "Schema.ini"), ini);
  const std::string dbf = readFile(dir / "out" / "people.dbf");
  EXPECT_EQ(static_cast<unsigned char>(dbf[29]), 0x03);
  Database out = Workspace::OpenDatabase((dir / "out").string(), false, true, "FoxPro 2.6;");
  Recordset rs = out.OpenRecordset("people");
  EXPECT_EQ(rs.FieldInfo(0).Name, "CustomerNa");
  EXPECT_EQ(rs.FieldInfo(1).Name, "f2005Sales");
  EXPECT_EQ(rs.FieldValue(0).text(), mark("\xc7\xd5"));
  EXPECT_EQ(rs.FieldValue(2).text(), "Pune; West");
}

// A text output gets one Schema.ini section for its file, replaced (not repeated) by a second run.
TEST_F(DbRoad, TextOutputDescribesItselfOnce) {
  makeTable((dir / "in.mdb").string(), "", "T", {{"A", dbText, 5}, {"B", dbText, 5}}, {{Value("a"), Value("b c")}});
  module->fieldConvert[0] = true;
  for (const char* delimiter : {"COM", "TAB"}) {
    tableSides("", dir / "in.mdb", "T", "Text;", dir / "out.txt", "");
    conv->FileOp().setDilimiter(delimiter);
    ASSERT_EQ(conv->Convert(), ConvertResult(true));
  }
  const std::string ini = readFile(dir / "Schema.ini");
  EXPECT_EQ(ini.find("[out.txt]"), ini.rfind("[out.txt]")) << ini;
  EXPECT_NE(ini.find("FORMAT=TabDelimited"), std::string::npos);
  EXPECT_EQ(ini.find("CSVDelimited"), std::string::npos);
  EXPECT_EQ(readFile(dir / "out.txt"), "A\tB\r\n" + mark("a") + "\tb c\r\n");
}

// A worksheet read with "Excel 8.0;" is read without a header row: its first row is a record.
TEST_F(DbRoad, AWorksheetIsReadWithoutItsHeader) {
  makeTable((dir / "book.xlsx").string(), "Excel 8.0;", "Sheet1", {{"Word", dbText, 20}}, {{Value("ka")}});
  module->fieldConvert[0] = true;
  tableSides("Excel 8.0;", dir / "book.xlsx", "Sheet1$", "", dir / "out.mdb", "Words");
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  EXPECT_EQ(conv->FileIp().ConnectStr(), "Excel 8.0; HDR=NO; IMEX=1;");
  auto rows = readTable((dir / "out.mdb").string(), "", "Words");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].text(), mark("Word"));
  EXPECT_EQ(rows[1][0].text(), mark("ka"));
}

TEST_F(DbRoad, AnHtmlTableIntoAnHtmlPage) {
  writeFile(dir / "page.htm", "<table><tr><th>W</th></tr><tr><td>ka</td></tr></table>");
  module->fieldConvert[0] = true;
  fs::create_directories(dir / "web");
  tableSides("HTML Import;", dir / "page.htm", "", "HTML Export;", dir / "web" / "out.htm", "");
  ASSERT_EQ(conv->Convert(), ConvertResult(true)) << (reporter->errors.empty() ? "" : reporter->errors[0].first);
  auto rows = readTable((dir / "web").string(), "HTML Export;", "out.htm");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].text(), mark("ka"));
}

TEST_F(DbRoad, AnHtmlFileWithoutATableFailsCleanly) {
  writeFile(dir / "page.htm", "<p>nothing</p>");
  tableSides("HTML Import;", dir / "page.htm", "", "", dir / "out.mdb", "Out");
  EXPECT_EQ(conv->Convert(), ConvertResult(false));
  ASSERT_FALSE(reporter->errors.empty());
  EXPECT_EQ(reporter->errors[0].first, "convfor_lumbo");
}

// ---- the table, worksheet and field choice ---------------------------------------------------------------

TEST_F(DbRoad, TableNamesByKindOfFile) {
  struct Case {
    const char* file;
    const char* name;
    bool multi;
  } cases[] = {{"/d/report.txt", "Not a Database File___/", false}, {"/d/x.aci", "Not a Database File___/", false},
               {"/d/a.rtf", "Not a Database File___/", false},      {"/d/page.htm", "page.htm", false},
               {"/d/old.dir/data", "", false},                        {"/d/book.xlsx", "", true},
               {"/d/a.wk1", "", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(conv->DisplayTable(c.file), c.multi) << c.file;
    if (!c.multi) {
      EXPECT_EQ(conv->GetTableName(c.file, "TXT;", true), c.name) << c.file;
    }
  }
  makeTable(dir.string(), "FoxPro 2.6;", "customers2005", {{"A", dbText, 5}}, {{Value("x")}});
  module->fieldConvert[0] = true;
  EXPECT_EQ(conv->GetTableName((dir / "customers2005.dbf").string(), "FoxPro 2.6;", true), "customer");
  EXPECT_FALSE(module->fieldConvert[0]);  // the input's field choice starts again
}

TEST_F(DbRoad, TheTableDialogListsTablesAndReturnsTheChoice) {
  makeTable((dir / "a.mdb").string(), "", "Books", {{"A", dbText, 5}}, {});
  makeTable((dir / "a.mdb").string(), "", "MSysHidden", {{"A", dbText, 5}}, {});
  setting("Software\\Karvelo", "CurrentForm", "2");
  karvelo::ui::ScriptedRunner runner;
  karvelo::ui::RunnerScope scope(runner);
  std::vector<std::string> listed;
  runner.on("frmSelTbl", [&](QDialog& d) {
    auto& f = static_cast<karvelo::tableroad::frmSelTbl&>(d);
    for (int i = 0; i < f.lstTable->count(); ++i) listed.push_back(f.lstTable->item(i)->text().toStdString());
    EXPECT_TRUE(f.cmdNew->isHidden());
    f.lstTable->setCurrentRow(0);
    f.listClick();
    f.okClick();
  });
  std::string connect = "Access 2000;";
  bool display = false;
  EXPECT_EQ(conv->GetTableNameDialog((dir / "a.mdb").string(), connect, &display), "Books");
  EXPECT_EQ(connect, "");
  EXPECT_EQ(listed, (std::vector<std::string>{"Books"}));
  // Cancel gives no name; a connect string without a dialog never hands back the earlier one.
  runner.on("frmSelTbl", [](QDialog& d) { static_cast<karvelo::tableroad::frmSelTbl&>(d).cancelClick(); });
  EXPECT_EQ(conv->GetTableNameDialog((dir / "a.mdb").string(), connect, &display), "");
  runner.on("frmSelTbl", [](QDialog& d) {
    auto& f = static_cast<karvelo::tableroad::frmSelTbl&>(d);
    f.lstTable->setCurrentRow(0);
    f.listClick();
    f.okClick();
  });
  EXPECT_EQ(conv->GetTableNameDialog((dir / "a.mdb").string(), connect, &display), "Books");
  std::string text = "Text;";
  EXPECT_EQ(conv->GetTableNameDialog((dir / "a.mdb").string(), text, &display), "");
}

TEST_F(DbRoad, AnOutputNameMatchingATableMarksTheOverwrite) {
  makeTable((dir / "a.mdb").string(), "", "Customer", {{"A", dbText, 5}}, {});
  setting("Software\\Karvelo", "CurrentForm", "3");
  module->registryFile = dir / "registry.ini";
  karvelo::ui::ScriptedRunner runner;
  karvelo::ui::RunnerScope scope(runner);
  runner.on("frmSelTbl", [](QDialog& d) {
    auto& f = static_cast<karvelo::tableroad::frmSelTbl&>(d);
    EXPECT_FALSE(f.cmdNew->isHidden());
    f.newClick();
    f.txtTableNm->setText("CUSTOMER");
    f.okClick();
  });
  std::string connect;
  bool display = false;
  EXPECT_EQ(conv->GetTableNameDialog((dir / "a.mdb").string(), connect, &display), "CUSTOMER");
  EXPECT_EQ(reg->ReadValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo\\Output", "OverWriteFile"), "2");
}

TEST_F(DbRoad, TheWorksheetDialogSeparatesSheetsFromRanges) {
  makeTable((dir / "book.xlsx").string(), "Excel 8.0;", "Names", {{"A", dbText, 5}}, {{Value("x")}});
  setting("Software\\Karvelo", "CurrentForm", "2");
  karvelo::ui::ScriptedRunner runner;
  karvelo::ui::RunnerScope scope(runner);
  runner.on("frmSelXL", [](QDialog& d) {
    auto& f = static_cast<karvelo::tableroad::frmSelXL&>(d);
    ASSERT_EQ(f.lstTable[0]->count(), 1);
    EXPECT_EQ(f.lstTable[0]->item(0)->text().toStdString(), "Names$");
    EXPECT_EQ(f.lstTable[1]->count(), 0);
    f.lstTable[0]->setCurrentRow(0);
    f.listClick(0);
    f.okClick();
  });
  std::string connect = "Excel 8.0;";
  bool display = false;
  EXPECT_EQ(conv->GetTableNameDialog((dir / "book.xlsx").string(), connect, &display), "Names$");
}

// Choosing B of A, B, C sets conversion flag 1 only; Cancel keeps the flags; AllFields clears them unseen.
TEST_F(DbRoad, TheFieldChoiceSetsTheConversionFlags) {
  makeTable((dir / "a.mdb").string(), "", "T", {{"A", dbText, 5}, {"B", dbText, 5}, {"C", dbText, 5}}, {});
  karvelo::ui::ScriptedRunner runner;
  karvelo::ui::RunnerScope scope(runner);
  runner.on("frmSelfields", [](QDialog& d) {
    auto& f = static_cast<karvelo::tableroad::frmSelfields&>(d);
    ASSERT_EQ(f.lstSelFields->count(), 3);
    f.lstSelFields->item(1)->setSelected(true);
    f.listClick();
    EXPECT_FALSE(f.optSelAllFields->isChecked());
    f.okClick();
  });
  conv->SelFields((dir / "a.mdb").string(), "T", "");
  EXPECT_FALSE(module->fieldConvert[0]);
  EXPECT_TRUE(module->fieldConvert[1]);
  EXPECT_FALSE(module->fieldConvert[2]);
  EXPECT_FALSE(conv->AllFieldOption);
  runner.on("frmSelfields", [](QDialog& d) {
    auto& f = static_cast<karvelo::tableroad::frmSelfields&>(d);
    EXPECT_TRUE(f.lstSelFields->item(1)->isSelected());  // the earlier choice is shown again
    f.lstSelFields->item(0)->setSelected(true);
    f.cancelClick();
  });
  conv->SelFields((dir / "a.mdb").string(), "T", "");
  EXPECT_FALSE(module->fieldConvert[0]);
  EXPECT_TRUE(module->fieldConvert[1]);
  const size_t shown = runner.shown.size();
  bool all = true;
  conv->SelFields((dir / "a.mdb").string(), "T", "", &all);
  EXPECT_EQ(runner.shown.size(), shown);
  EXPECT_FALSE(module->fieldConvert[1]);
}

// ---- Marathi through the real engine ---------------------------------------------------------------------

// What sqlite3 prints for `query` on `database`, read as ISCII text: the table layer keeps legacy bytes in
// SQLite as the characters of Windows-1252, which sqlite3 prints as UTF-8.
std::string sqliteIscii(const fs::path& database, const std::string& query) {
  return karvelo::testsupport::isciiToUtf8(
      karvelo::cp1252::fromUtf8(run("sqlite3 -separator '|' '" + database.string() + "' '" + query + "'")));
}

class MarathiTable : public TranscoderTest {
 protected:
  void SetUp() override {
    if (!fs::exists(kApp / "libGlyphRecoder.so")) GTEST_SKIP() << "the engine is not built";
    setUpWith(kApp / "libGlyphRecoder.so", true);
  }
};

TEST_F(MarathiTable, LegacyFontRecordsToIsciiReadBySqlite3) {
  const fs::path data = fs::path(KARVELO_SOURCE_DIR) / "tests" / "transcoder" / "data";
  std::vector<std::string> dvbw, utf8;
  {
    std::ifstream a(data / "marathi.dvbw.txt", std::ios::binary), b(data / "marathi.utf8.txt", std::ios::binary);
    std::string line;
    while (std::getline(a, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) dvbw.push_back(line);
    }
    while (std::getline(b, line)) {
      if (!line.empty()) utf8.push_back(line);
    }
  }
  ASSERT_FALSE(dvbw.empty());
  ASSERT_EQ(dvbw.size(), utf8.size());
  std::vector<std::vector<Value>> rows;
  for (size_t i = 0; i < dvbw.size(); ++i) rows.push_back({Value(dvbw[i]), Value(static_cast<int>(i + 1))});
  makeTable((dir / "in.mdb").string(), "", "Lines", {{"Line", dbMemo, 0}, {"No", dbLong, 4}}, rows);
  module->fieldConvert[0] = true;
  sides("", dir / "in.mdb", 1500104, "", dir / "out.mdb", 1000105);
  conv->FileIp().setTableName("Lines");
  conv->FileOp().setTableName("Lines");
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  auto out = readTable((dir / "out.mdb").string(), "", "Lines");
  ASSERT_EQ(out.size(), utf8.size());
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(karvelo::testsupport::isciiToUtf8(out[i][0].text()), utf8[i]);
    EXPECT_EQ(out[i][1].text(), std::to_string(i + 1));
  }
  KARVELO_REQUIRE_PROGRAM("sqlite3");
  EXPECT_EQ(sqliteIscii(dir / "out.mdb", "SELECT No, Line FROM Lines ORDER BY No"),
            "1|महाराष्ट्र राज्याची राजधानी मुंबई आहे. पुणे हे विद्येचे माहेरघर म्हणून ओळखले जाते.\n"
            "2|संत ज्ञानेश्वरांनी ज्ञानेश्वरी हा ग्रंथ मराठी भाषेत लिहिला. गावातील शाळेत मुले आणि मुली एकत्र शिकतात.\n"
            "3|सह्याद्रीच्या डोंगररांगांमध्ये अनेक किल्ले आहेत; शिवाजी महाराजांनी त्यांपैकी अनेक किल्ले जिंकले.\n");
}

// A memo of some 110 KB of Marathi in DVBW-TT Surekh (the sample lines over and over) whose 32 KB seams fall
// inside words, where cutting the text changes its conversion: it converts into ISCII as the whole text does
// and reads as the Marathi it holds.
TEST_F(MarathiTable, ALongMemoConvertsWholeAcrossItsSeams) {
  const fs::path data = fs::path(KARVELO_SOURCE_DIR) / "tests" / "transcoder" / "data";
  std::vector<std::string> dvbw, utf8;
  {
    std::ifstream a(data / "marathi.dvbw.txt", std::ios::binary), b(data / "marathi.utf8.txt", std::ios::binary);
    std::string line;
    while (std::getline(a, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) dvbw.push_back(line);
    }
    while (std::getline(b, line)) {
      if (!line.empty()) utf8.push_back(line);
    }
  }
  ASSERT_EQ(dvbw.size(), utf8.size());
  std::string legacy, unicode;
  while (legacy.size() < 110000) {
    for (size_t i = 0; i < dvbw.size(); ++i) {
      legacy += dvbw[i] + "\r\n";
      unicode += utf8[i] + "\r\n";
    }
  }
  // Blanks in front move the text so that its first seam falls inside a word where a cut changes the
  // conversion.
  karvelo::ClsNewModara& front = module->front();
  auto convert = [&](const std::string& t) { return front.RemoveEngMark(front.ConvertCode(t, 1500104, 1000105)); };
  size_t pad = 0;
  for (size_t at = 32768; at > 32000; --at) {
    const size_t begin = legacy.find_last_of(" \r\n", at - 1) + 1, end = legacy.find_first_of(" \r\n", at);
    if (begin >= at || end == std::string::npos) continue;
    const std::string word = legacy.substr(begin, end - begin), cut = legacy.substr(begin, at - begin);
    if (convert(cut) + convert(word.substr(cut.size())) != convert(word)) {
      pad = 32768 - at;
      break;
    }
  }
  ASSERT_GT(pad, 0u) << "no seam found where a cut changes the conversion";
  legacy.insert(0, pad, ' ');
  unicode.insert(0, pad, ' ');
  makeTable((dir / "in.mdb").string(), "", "Notes", {{"Text", dbMemo, 0}, {"No", dbLong, 4}},
            {{Value(legacy), Value(1)}});
  module->fieldConvert[0] = true;
  sides("", dir / "in.mdb", 1500104, "", dir / "out.mdb", 1000105);
  conv->FileIp().setTableName("Notes");
  conv->FileOp().setTableName("Notes");
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  auto out = readTable((dir / "out.mdb").string(), "", "Notes");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0][0].text() == convert(legacy)) << "the memo differs from the whole text's conversion";
  EXPECT_TRUE(karvelo::testsupport::isciiToUtf8(out[0][0].text()) == unicode) << "the memo does not read as Marathi";
}

// An Access 2000 database file (books.mdb of the table layer's tests, which our own fixture script writes from the
// published Jet format, its Marathi in DVBW-TT Surekh as our engine writes it; read through mdbtools): the
// legacy-font title and memo fields become ISCII in a new SQLite database, every other field is copied as it was,
// and the Jet file is left untouched.
TEST_F(MarathiTable, AJetTableToIsciiReadBySqlite3) {
#ifdef KARVELO_HAVE_MDBTOOLS
  constexpr bool jetReader = true;
#else
  constexpr bool jetReader = false;
#endif
  KARVELO_REQUIRE_READER(jetReader, "the table layer's Access reader (built without mdbtools)");
  const fs::path source = fs::path(KARVELO_SOURCE_DIR) / "tests";
  fs::copy_file(source / "tables" / "data" / "books.mdb", dir / "books.mdb");
  const std::string before = readFile(dir / "books.mdb");
  module->fieldConvert[1] = module->fieldConvert[3] = true;  // Title and Notes
  sides("", dir / "books.mdb", 1500104, "", dir / "out.mdb", 1000105);
  conv->FileIp().setTableName("Books");
  conv->FileOp().setTableName("Books");
  ASSERT_EQ(conv->Convert(), ConvertResult(true)) << (reporter->errors.empty() ? "" : reporter->errors[0].first);
  EXPECT_EQ(readFile(dir / "books.mdb"), before);

  // The long memo is the legacy text of the transcoder's Marathi sample thirty times over.
  std::string lines, line;
  std::ifstream utf8(source / "transcoder" / "data" / "marathi.utf8.txt", std::ios::binary);
  while (std::getline(utf8, line)) {
    if (!line.empty()) lines += line + "\r\n";
  }
  std::string longMemo;
  for (int i = 0; i < 30; ++i) longMemo += lines;

  auto rows = readTable((dir / "out.mdb").string(), "", "Books");
  ASSERT_EQ(rows.size(), 5u);
  const auto unicode = [](const Value& v) {
    return v.isNull() ? std::string("<Null>") : karvelo::testsupport::isciiToUtf8(v.text());
  };
  EXPECT_EQ(unicode(rows[0][1]), "महाराष्ट्र");
  EXPECT_EQ(unicode(rows[0][3]), "पुणे हे विद्येचे माहेरघर");
  EXPECT_EQ(unicode(rows[1][1]), "ज्ञानेश्वरी");
  EXPECT_EQ(rows[1][3].text(), "Second edition, revised by the author.");
  EXPECT_TRUE(rows[2][1].isNull() || rows[2][1].text() == " ");  // a Null text field marked for conversion
  EXPECT_TRUE(rows[2][3].isNull());
  EXPECT_EQ(unicode(rows[3][1]), "ओळखले");
  EXPECT_EQ(unicode(rows[3][3]), "मराठी");
  EXPECT_EQ(rows[4][1].text(), "Sahyadri");
  EXPECT_TRUE(unicode(rows[4][3]) == longMemo) << "the long memo differs";
  KARVELO_REQUIRE_PROGRAM("sqlite3");
  EXPECT_EQ(sqliteIscii(dir / "out.mdb", "SELECT BookId, Title, Price, Published FROM Books"),
            "1|महाराष्ट्र|249.5|1999-01-15\n2|ज्ञानेश्वरी|1250.75|2003-06-30 14:30:00\n3| ||\n-4|ओळखले|-0.125|\n"
            "2147483647|Sahyadri|1234567.890625|1987-11-02 08:05:09\n");
}

}  // namespace

namespace {

// The peak resident memory since the last reset, in kB.
long peakKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A million records stream through the road: the memory a run needs does not grow with the table.
TEST_F(DbRoad, AMillionRecordsConvertInFlatMemory) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer keeps freed memory in quarantine, so the peak says nothing about what the road holds.
  GTEST_SKIP() << "memory is measured in the normal build";
#endif
  constexpr int kRecords = 1000000;
  {
    Workspace::CreateDatabase((dir / "big.mdb").string(), "").Close();
    Database d = Workspace::OpenDatabase((dir / "big.mdb").string());
    TableDef def = Database::CreateTableDef("Big");
    def.CreateField("Word", dbText, 20);
    def.CreateField("Note", dbText, 100);
    def.CreateField("No", dbLong, 4);
    d.AppendTableDef(def);
    Recordset rs = d.OpenRecordset("Big");
    const std::string note(90, 'n');
    for (int i = 0; i < kRecords; ++i) {
      rs.AddNew();
      rs.SetField(0, Value("ka"));
      rs.SetField(1, Value(note));
      rs.SetField(2, Value(i));
      rs.Update();
    }
  }
  module->fieldConvert[0] = true;
  tableSides("", dir / "big.mdb", "Big", "", dir / "out.mdb", "Big");
  conv->NotifyCurValue = nullptr;
  // The stand-in engine keeps a record of every call; it is emptied as the run goes, so only the road is measured.
  onPump = [this] {
    if (pumps % 10000 == 0) engine.reset();
  };
  resetPeak();
  const long before = peakKb();
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  const long grown = peakKb() - before;
  EXPECT_EQ(conv->Max(), kRecords);
  // The table holds some 100 MB of values; the run holds one record at a time.
  EXPECT_LT(grown, 64 * 1024) << "peak memory grew by " << grown << " kB";
  Database out = Workspace::OpenDatabase((dir / "out.mdb").string(), false, true, "");
  EXPECT_EQ(out.OpenRecordset("Big").RecordCount(), kRecords);
}

}  // namespace

namespace {

// A worksheet read with its header Name, (empty), City: the list shows the converted Name and City, the second
// list Name, F2, City; choosing Name marks Name and the unnamed column after it.
TEST_F(DbRoad, TheFieldChoiceOfAWorksheetTakesTheUnnamedColumnsAlong) {
  const std::string book = (dir / "book.xlsx").string();
  makeTable(book, "Excel 8.0;", "Sheet1", {{"Name", dbText, 20}, {"", dbText, 20}, {"City", dbText, 20}},
            {{Value("x"), Value("y"), Value("z")}});
  setting("Software\\Karvelo\\Input", "ConnectString", "Excel 8.0;");
  sides("Excel 8.0;", book, kSl30, "", dir / "out.mdb", kSuchi);
  karvelo::ui::ScriptedRunner runner;
  karvelo::ui::RunnerScope scope(runner);
  int visible = 0;
  std::vector<std::string> second;
  runner.on("frmSelfields", [&](QDialog& d) {
    auto& f = static_cast<karvelo::tableroad::frmSelfields&>(d);
    visible = f.lstSelFields->count();
    for (int i = 0; i < f.lstSelFieldsDummy->count(); ++i) second.push_back(f.lstSelFieldsDummy->item(i)->text().toStdString());
    f.lstSelFields->item(0)->setSelected(true);
    f.okClick();
  });
  conv->SelFields(book, "Sheet1$", "Excel 8.0; HDR=NO; IMEX=1;");
  EXPECT_EQ(visible, 2);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[1], "F2");
  EXPECT_TRUE(module->fieldSelection[0]);
  EXPECT_TRUE(module->fieldConvert[0]);
  EXPECT_TRUE(module->fieldConvert[1]);
  EXPECT_FALSE(module->fieldConvert[2]);
}

}  // namespace

namespace {

std::vector<std::vector<Value>> readOutput(const fs::path& folder, const OutputKind& k) {
  const fs::path db = k.folderStore ? folder : folder / k.file;
  return readTable(db.string(), k.connect, k.readAs);
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) files.insert(e.path().filename().string());
  return files;
}

// A full disk while each kind of table output is written (a file-size limit set in a child process, the
// "disk" then refusing every write past it): nothing crashes, the run ends false with the disk's error (3026)
// reported and "the disk is full" said, the earlier output of the same name is there as it was, and no
// temporary file is left beside it.
TEST_F(DbRoad, AFullDiskWhileWritingEachKindOfTableIsAReportedFailure) {
  makeTable((dir / "small.mdb").string(), "", "T", {{"Word", dbText, 50}, {"N", dbLong, 4}},
            {{Value("ka kha"), Value(1)}});
  {
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < 20000; ++i) rows.push_back({Value("ka kha ga gha nga cha chha ja"), Value(i)});
    makeTable((dir / "big.mdb").string(), "", "T", {{"Word", dbText, 50}, {"N", dbLong, 4}}, rows);
  }
  module->fieldConvert[0] = true;
  for (const OutputKind& c : kOutputKinds) {
    SCOPED_TRACE(c.folder);
    const fs::path folder = dir / c.folder;
    ASSERT_EQ(convertInto(dir / "small.mdb", c), ConvertResult(true))
        << (reporter->errors.empty() ? "" : reporter->errors[0].first);
    const auto before = namesIn(folder);
    const auto earlier = readOutput(folder, c);
    ASSERT_EQ(earlier.size(), 1u);

    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit = {64 * 1024, 64 * 1024};
      setrlimit(RLIMIT_FSIZE, &limit);
      reporter->errors.clear();
      karvelo::clearLastFailure();
      tableSides("", dir / "big.mdb", "T", c.connect, folder / c.file, c.table);
      const ConvertResult r = conv->Convert();
      const bool disk = !reporter->errors.empty() && reporter->errors.back() == std::make_pair(std::string("convfor_lumbo"), 3026);
      const auto said = karvelo::lastFailure();
      const bool full = said && said->text.find("the disk is full") != std::string::npos;
      _exit(r == ConvertResult(false) ? (disk ? (full ? 0 : 4) : 3) : r == ConvertResult(true) ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the run crashed (signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: reported True, 2: empty, 3: false without the disk's error, 4: the disk's being full not said";
    EXPECT_EQ(namesIn(folder), before) << "a file was left beside the output";
    EXPECT_EQ(readOutput(folder, c), earlier) << "the earlier output was not kept";
  }
}

// A run killed while it writes a table leaves no temporary file of its own for good: the stores that write by
// name (dBASE through its library, the workbook's sheet, a new Access database) leave theirs under a name that
// carries the run's process, which the next run into the folder removes; the others write files without a name.
TEST_F(DbRoad, TemporariesOfAKilledRunAreGoneAfterTheNextRun) {
  makeTable((dir / "small.mdb").string(), "", "T", {{"Word", dbText, 50}, {"N", dbLong, 4}},
            {{Value("ka kha"), Value(1)}});
  {
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < 5000; ++i) rows.push_back({Value("ka kha ga gha nga cha chha ja"), Value(i)});
    makeTable((dir / "big.mdb").string(), "", "T", {{"Word", dbText, 50}, {"N", dbLong, 4}}, rows);
  }
  module->fieldConvert[0] = true;
  // Hidden files: a killed run's new table, its temporaries, a note of a swap.
  const auto temporaries = [](const fs::path& folder) {
    std::set<std::string> names;
    for (const std::string& n : namesIn(folder))
      if (n[0] == '.') names.insert(n);
    return names;
  };
  for (const OutputKind& c : kOutputKinds) {
    for (const bool fresh : {true, false}) {
      SCOPED_TRACE(std::string(c.folder) + (fresh ? ", a new output" : ", over an earlier output"));
      const fs::path folder = dir / c.folder;
      fs::remove_all(folder);
      if (!fresh) {
        ASSERT_EQ(convertInto(dir / "small.mdb", c), ConvertResult(true));
      }
      std::fflush(nullptr);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        pumps = 0;
        onPump = [this] {
          if (pumps == 3000) raise(SIGKILL);
        };
        convertInto(dir / "big.mdb", c);
        _exit(3);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the run was not killed: exit " << WEXITSTATUS(status);
      const auto left = temporaries(folder);
      ASSERT_EQ(convertInto(dir / "small.mdb", c), ConvertResult(true));
      EXPECT_EQ(temporaries(folder), std::set<std::string>{}) << "the killed run left " << ::testing::PrintToString(left);
      EXPECT_EQ(readOutput(folder, c).size(), 1u);
    }
  }
}

// An earlier output table of the same name: a run that does not finish (here a stop after record 2 of 4)
// leaves it as it was; a run that finishes replaces it and leaves nothing else behind (no kept file, no kept
// table in the database).
TEST_F(DbRoad, AnEarlierOutputStaysUntilANewOneIsWhole) {
  makeTable((dir / "one.mdb").string(), "", "T", {{"A", dbText, 20}}, {{Value("earlier")}});
  makeTable((dir / "four.mdb").string(), "", "T", {{"A", dbText, 20}},
            {{Value("a")}, {Value("b")}, {Value("c")}, {Value("d")}});
  module->fieldConvert[0] = true;
  for (const OutputKind& c : kOutputKinds) {
    SCOPED_TRACE(c.folder);
    const fs::path folder = dir / c.folder;
    ASSERT_EQ(convertInto(dir / "one.mdb", c), ConvertResult(true));
    const auto names = namesIn(folder);
    const auto earlier = readOutput(folder, c);

    onPump = [this] {
      if (pumps == 2) conv->setStopProcess(true);
    };
    pumps = 0;
    EXPECT_EQ(convertInto(dir / "four.mdb", c), ConvertResult(false));
    EXPECT_EQ(readOutput(folder, c), earlier);
    EXPECT_EQ(namesIn(folder), names);

    onPump = nullptr;
    ASSERT_EQ(convertInto(dir / "four.mdb", c), ConvertResult(true));
    EXPECT_EQ(readOutput(folder, c).size(), 4u);
    EXPECT_EQ(namesIn(folder), names);
    if (!c.folderStore) {
      Database out = Workspace::OpenDatabase((folder / c.file).string(), false, true, c.connect);
      EXPECT_EQ(out.TableNames().size(), 1u) << out.TableNames().back();
    }
  }
}

// Two runs into one table of one database take turns. A run finds the table held by another and waits (here
// the other lets go after three turns of the message loop), then converts.
TEST_F(DbRoad, ARunWaitsForAnotherRunWritingTheSameTable) {
  using namespace std::chrono_literals;
  makeTable((dir / "in.mdb").string(), "", "T", {{"A", dbText, 20}}, {{Value("a")}, {Value("b")}});
  module->fieldConvert[0] = true;
  TableHold other = HoldTable(dir / "out.mdb", "Out", 0ms);
  int waited = 0;
  onPump = [&] {
    if (other.Held() && ++waited == 3) other.Release();
  };
  tableSides("", dir / "in.mdb", "T", "", dir / "out.mdb", "Out");
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  EXPECT_EQ(waited, 3);
  EXPECT_EQ(readTable((dir / "out.mdb").string(), "", "Out").size(), 2u);
}

// A run into a table that another run keeps gives up after its wait with a message naming the table: Empty,
// the earlier output table as it was.
TEST_F(DbRoad, ARunIntoATableAnotherRunKeepsIsRefusedWithAMessage) {
  using namespace std::chrono_literals;
  makeTable((dir / "in.mdb").string(), "", "T", {{"A", dbText, 20}}, {{Value("a")}, {Value("b")}});
  module->fieldConvert[0] = true;
  tableSides("", dir / "in.mdb", "T", "", dir / "out.mdb", "Out");
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  const std::string before = readFile(dir / "out.mdb");
  TableHold other = HoldTable(dir / "out.mdb", "OUT", 0ms);
  module->otherRunWait = 200ms;
  karvelo::clearLastFailure();
  EXPECT_TRUE(karvelo::isEmpty(conv->Convert()));
  const auto said = karvelo::lastFailure();
  ASSERT_TRUE(said.has_value());
  EXPECT_NE(said->text.find("the table 'Out' of"), std::string::npos) << said->text;
  EXPECT_NE(said->text.find("is being written by another conversion"), std::string::npos) << said->text;
  EXPECT_EQ(readFile(dir / "out.mdb"), before);
}

// Two processes converting the same input into the same SQLite table at once, trial after trial: the table
// always ends with the input's records once, never twice, and no kept table is left in the database.
TEST_F(DbRoad, TwoRunsIntoOneTableNeverDoubleItsRecords) {
  std::vector<std::vector<Value>> rows;
  for (int i = 0; i < 300; ++i) rows.push_back({Value("ka kha " + std::to_string(i)), Value(i)});
  makeTable((dir / "in.mdb").string(), "", "T", {{"A", dbText, 40}, {"N", dbLong, 4}}, rows);
  module->fieldConvert[0] = true;
  tableSides("", dir / "in.mdb", "T", "", dir / "out.mdb", "Out");
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE(trial);
    std::fflush(nullptr);
    pid_t children[2];
    for (pid_t& child : children) {
      child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) _exit(conv->Convert() == ConvertResult(true) ? 0 : 1);
    }
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status)) << "a run crashed";
      EXPECT_EQ(WEXITSTATUS(status), 0) << "a run did not end True";
    }
    EXPECT_EQ(readTable((dir / "out.mdb").string(), "", "Out").size(), rows.size());
    EXPECT_EQ(Workspace::OpenDatabase((dir / "out.mdb").string(), false, true, "").TableNames(),
              std::vector<std::string>{"Out"});
  }
}

// An output that is a symbolic link, for every kind of table output (the Access database too): a failed run
// leaves the link and what it leads to as they were; a run that ends well replaces the link with a file of its
// own and never writes through it.
TEST_F(DbRoad, AnOutputThatIsALinkIsReplacedNeverWrittenThrough) {
  makeTable((dir / "one.mdb").string(), "", "T", {{"A", dbText, 20}}, {{Value("earlier")}});
  makeTable((dir / "four.mdb").string(), "", "T", {{"A", dbText, 20}},
            {{Value("a")}, {Value("b")}, {Value("c")}, {Value("d")}});
  makeTable((dir / "bad.mdb").string(), "", "T", {{"A", dbText, 20}}, {{Value("FAIL at once")}});
  module->fieldConvert[0] = true;
  karvelo::ui::ScriptedRunner runner;
  karvelo::ui::RunnerScope scope(runner);
  for (const OutputKind& c : kOutputKinds) {
    SCOPED_TRACE(c.folder);
    const fs::path elsewhere = dir / (std::string("elsewhere_") + c.folder), folder = dir / c.folder;
    fs::create_directories(elsewhere);
    fs::create_directories(folder);
    tableSides("", dir / "one.mdb", "T", c.connect, elsewhere / c.file, c.table);
    ASSERT_EQ(conv->Convert(), ConvertResult(true));
    const std::string target = readFile(elsewhere / c.file);
    fs::create_symlink(elsewhere / c.file, folder / c.file);

    tableSides("", dir / "bad.mdb", "T", c.connect, folder / c.file, c.table);
    EXPECT_TRUE(karvelo::isEmpty(conv->Convert()));
    EXPECT_TRUE(fs::is_symlink(folder / c.file)) << "the link was not left as it was";
    EXPECT_EQ(readFile(elsewhere / c.file), target) << "written through the link";

    tableSides("", dir / "four.mdb", "T", c.connect, folder / c.file, c.table);
    ASSERT_EQ(conv->Convert(), ConvertResult(true));
    EXPECT_FALSE(fs::is_symlink(folder / c.file)) << "the link was not replaced";
    EXPECT_EQ(readFile(elsewhere / c.file), target) << "written through the link";
    EXPECT_EQ(readOutput(folder, c).size(), 4u);
    for (const std::string& name : namesIn(folder)) {
      EXPECT_TRUE(name.find(".tmp") == std::string::npos && name.find(".kept") == std::string::npos) << name;
    }
  }
}

// A link to the input database itself: its own table is refused as the table named directly is; another table
// goes into a database of the output's own, and the input is never written.
TEST_F(DbRoad, AnOutputLinkToTheInputDatabaseNeverWritesTheInput) {
  makeTable((dir / "in.mdb").string(), "", "T", {{"A", dbText, 20}}, {{Value("a")}});
  const std::string before = readFile(dir / "in.mdb");
  fs::create_symlink(dir / "in.mdb", dir / "out.mdb");
  module->fieldConvert[0] = true;
  tableSides("", dir / "in.mdb", "T", "", dir / "out.mdb", "t");
  EXPECT_EQ(conv->Convert(), ConvertResult(false));
  EXPECT_EQ(messages, std::vector<std::string>{"msg035"});
  tableSides("", dir / "in.mdb", "T", "", dir / "out.mdb", "Other");
  ASSERT_EQ(conv->Convert(), ConvertResult(true));
  EXPECT_EQ(readFile(dir / "in.mdb"), before);
  EXPECT_FALSE(fs::is_symlink(dir / "out.mdb"));
  EXPECT_EQ(readTable((dir / "out.mdb").string(), "", "Other").size(), 1u);
}

// A run that fails before it saves a record leaves no database of its own behind, and no hidden file beside it.
TEST_F(DbRoad, AFailedRunLeavesNoNewDatabase) {
  makeTable((dir / "in.mdb").string(), "", "T", {{"A", dbText, 20}}, {{Value("FAIL at once")}, {Value("x")}});
  module->fieldConvert[0] = true;
  karvelo::ui::ScriptedRunner runner;
  karvelo::ui::RunnerScope scope(runner);
  fs::create_directories(dir / "out");
  tableSides("", dir / "in.mdb", "T", "", dir / "out" / "new.mdb", "T");
  EXPECT_TRUE(karvelo::isEmpty(conv->Convert()));
  EXPECT_EQ(namesIn(dir / "out"), std::set<std::string>{});
}

// Damaged inputs end the run with their reason said (through the failure hook, besides the error's number in
// the report): a page nested deeper than the reader follows, a memo block that claims 4 GB, a dBASE header whose
// length disagrees with its fields. No output database is left behind.
TEST_F(DbRoad, DamagedInputsFailSayingWhy) {
  writeFile(dir / "deep.htm", [] {
    std::string s = "<html><body>";
    for (int i = 0; i < 100; ++i) s += "<table><tr><td>";
    return s + "text</body></html>";
  }());
  fs::create_directories(dir / "fox");
  makeTable((dir / "fox").string(), "FoxPro 2.6;", "notes", {{"NOTE", dbMemo, 0}}, {{Value("hello")}});
  std::string memo = readFile(dir / "fox" / "notes.fpt");
  memo.replace(516, 4, "\xff\xff\xff\xf0");
  writeFile(dir / "fox" / "notes.fpt", memo);
  fs::create_directories(dir / "dbase");
  makeTable((dir / "dbase").string(), "dBASE III;", "people", {{"NAME", dbText, 10}, {"CITY", dbText, 8}},
            {{Value("one"), Value("Pune")}});
  std::string dbf = readFile(dir / "dbase" / "people.dbf");
  dbf[8] = 65;  // the header's length: one field's worth, two fields there
  writeFile(dir / "dbase" / "people.dbf", dbf);
  struct Case {
    const char* connect;
    fs::path input;
    const char* table;
    const char* says;
  };
  const Case cases[] = {
      {"HTML Import;", dir / "deep.htm", "deep", "deeper than the reader follows"},
      {"FoxPro 2.6;", dir / "fox" / "notes.dbf", "", "claims 4294967280 bytes"},
      {"dBASE III;", dir / "dbase" / "people.dbf", "", "does not agree with its 1 field descriptions"},
  };
  module->fieldConvert[0] = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connect);
    karvelo::clearLastFailure();
    sides(c.connect, c.input, kSl30, "", dir / "out.mdb", kSuchi);
    if (*c.table) conv->FileIp().setTableName(c.table);
    conv->FileOp().setTableName("Out");
    EXPECT_NE(conv->Convert(), ConvertResult(true));
    const auto said = karvelo::lastFailure();
    ASSERT_TRUE(said.has_value());
    EXPECT_NE(said->text.find(c.says), std::string::npos) << said->text;
    EXPECT_FALSE(fs::exists(dir / "out.mdb"));
  }
}

}  // namespace

// The table layer: every store made, written and read back through the same interface; the Jet error numbers
// the callers branch on; the faults of real files (a lying dBASE header, ragged and multi-line CSV, a page with
// no table); and real programs reading what the layer writes (sqlite3, LibreOffice) and the layer reading what
// LibreOffice writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "db.h"
#include "programs.h"
#include "ooxml.h"
#include "store.h"
#include "tables.h"

using karvelo::testsupport::run;

namespace {

namespace fs = std::filesystem;
using namespace karvelo::tables;

std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Legacy-font bytes of a Marathi word (DVB-TT Surekh layout), every byte above 127, and a byte that Windows-1252
// leaves undefined.
const std::string kLegacy = "\xc7\xd5\xc2\xd3\xdf\xc5\x81\xf0";

std::string upperName(const std::string& s);

class Tables : public ::testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name holds a '/', which would leave the folder of its first part behind.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir = fs::temp_directory_path() / ("tables_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

struct StoreCase {
  const char* label;
  const char* connect;
  const char* database;  // relative to the test folder; "" is the folder itself
  const char* table;     // the name the table is made under
  bool keepsTypes;       // numbers come back as numbers and sizes as made
};

const StoreCase kStores[] = {
    {"access", "", "book.mdb", "Books", true},
    {"access2000", "Access 2000;", "book.mdb", "Books", true},
    {"dbase", "dBASE IV;", "", "books", true},
    {"foxpro", "FoxPro 2.6;", "", "books", true},
    {"csv", "Text;", "", "books#csv", false},
    {"html", "HTML Export;", "", "books.htm", false},
    {"xlsx", "Excel 8.0;", "book.xlsx", "Books", false},
};

class EveryStore : public Tables, public ::testing::WithParamInterface<StoreCase> {};

// A table made with a text, a memo and a number field takes records with legacy bytes, a long memo and Nulls,
// and gives them back in order.
TEST_P(EveryStore, MakesWritesAndReadsBack) {
  const StoreCase& c = GetParam();
  const std::string db = (dir / c.database).string();
  if (std::string(c.connect).empty() || std::string(c.connect) == "Access 2000;") {
    Workspace::CreateDatabase(db, ";LANGID=0x0409;CP=1252;COUNTRY=0").Close();
  }
  const std::string memo = std::string(70000, 'x') + kLegacy;
  {
    Database out = Workspace::OpenDatabase(db, false, false, c.connect);
    TableDef def = Database::CreateTableDef(c.table);
    def.CreateField("Name", dbText, 20);
    def.CreateField("Note", dbMemo);
    def.CreateField("Pages", dbLong, 4);
    out.AppendTableDef(def);
    Recordset rs = out.OpenRecordset(c.table);
    ASSERT_TRUE(rs.Eof());
    rs.AddNew();
    rs.SetField(0, Value(kLegacy));
    rs.AppendChunk(1, memo.substr(0, 32768));
    rs.AppendChunk(1, memo.substr(32768));
    rs.SetField(2, Value(412));
    rs.Update();
    rs.AddNew();
    rs.SetField(0, Value("a, \"quoted\" one"));
    rs.Update();
    rs.Close();
  }
  Database in = Workspace::OpenDatabase(db, false, true, c.connect);
  TableDef def = in.GetTableDef(c.table);
  ASSERT_EQ(def.Fields.size(), 3u);
  EXPECT_EQ(def.Fields[0].Name, "Name");
  EXPECT_EQ(def.Fields[1].Type, dbMemo);
  if (c.keepsTypes) {
    EXPECT_EQ(def.Fields[0].Size, 20);
    EXPECT_EQ(def.Fields[2].Type, dbLong);
  }
  Recordset rs = in.OpenRecordset(c.table);
  EXPECT_EQ(rs.RecordCount(), 2);
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs.FieldValue(0).text(), kLegacy);
  EXPECT_EQ(rs.FieldSize(1), static_cast<int64_t>(memo.size()));
  EXPECT_EQ(rs.GetChunk(1, 65536, 32768), memo.substr(65536, 32768));
  EXPECT_EQ(rs.FieldValue(2).text(), "412");
  rs.MoveNext();
  EXPECT_EQ(rs.FieldValue(0).text(), "a, \"quoted\" one");
  EXPECT_TRUE(rs.FieldValue(1).isNull() || rs.FieldValue(1).text().empty());
  EXPECT_TRUE(rs.FieldValue(2).isNull());
  rs.MoveNext();
  EXPECT_TRUE(rs.Eof());
  EXPECT_THROW(rs.MoveNext(), TableError);
  // The names are found without regard to case, and a read-only database refuses changes.
  EXPECT_NO_THROW(in.OpenRecordset(upperName(c.table)));
  EXPECT_THROW(in.DeleteTableDef(c.table), TableError);
}

INSTANTIATE_TEST_SUITE_P(Stores, EveryStore, ::testing::ValuesIn(kStores),
                         [](const auto& info) { return std::string(info.param.label); });

struct ErrorCase {
  const char* label;
  const char* connect;
  const char* database;
  const char* table;  // "" opens the database only
  int32_t number;
};

const ErrorCase kErrors[] = {
    {"missing_access_file", "", "none.mdb", "", kFileNotFound},
    {"missing_folder", "dBASE IV;", "no/such/folder", "", kPathNotFound},
    {"missing_dbf", "FoxPro 2.6;", "", "nothere", kObjectNotFound},
    {"missing_text", "Text;", "", "nothere#txt", kObjectNotFound},
    {"missing_access_table", "", "book.mdb", "nothere", kTableNotFound},
    {"lotus", "Lotus WK1;", "book.wk1", "", kNoIsam},
    {"document_tag", "TXT;", "book.txt", "", kNoIsam},
    {"not_a_database", "", "not.mdb", "", kUnrecognisedFormat},
    {"shorter_than_a_header", "", "short.mdb", "", kUnrecognisedFormat},
    {"not_a_workbook", "Excel 8.0;", "not.xlsx", "", kUnrecognisedFormat},
    {"page_without_table", "HTML Import;", "plain.htm", "plain", kTableNotFound},
};

class Errors : public Tables, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(Errors, CarryTheJetNumber) {
  const ErrorCase& c = GetParam();
  Workspace::CreateDatabase((dir / "book.mdb").string(), "").Close();
  writeFile(dir / "not.mdb", "just some text, not a database at all....................................");
  writeFile(dir / "short.mdb", "x");
  writeFile(dir / "not.xlsx", "neither a zip nor a compound file");
  writeFile(dir / "plain.htm", "<html><body><p>No table here.</p></body></html>");
  writeFile(dir / "book.wk1", std::string(64, '\0'));
  try {
    Database db = Workspace::OpenDatabase((dir / c.database).string(), false, true, c.connect);
    if (*c.table) db.OpenRecordset(c.table);
    db.TableNames();
    FAIL() << "no error";
  } catch (const TableError& e) {
    EXPECT_EQ(e.number(), c.number) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Jet, Errors, ::testing::ValuesIn(kErrors), [](const auto& info) { return std::string(info.param.label); });

TEST_F(Tables, ATableNameIsANameNeverAStatement) {
  const std::string db = (dir / "a.mdb").string();
  Workspace::CreateDatabase(db, "").Close();
  Database d = Workspace::OpenDatabase(db);
  const std::string evil = "x\"]; DROP TABLE keep; --";
  TableDef keep = Database::CreateTableDef("keep");
  keep.CreateField("a", dbText, 10);
  d.AppendTableDef(keep);
  TableDef t = Database::CreateTableDef(evil);
  t.CreateField("it's \"odd\"", dbText, 40);
  d.AppendTableDef(t);
  Recordset rs = d.OpenRecordset(evil);
  rs.AddNew();
  rs.SetField(0, Value("'); DELETE FROM keep; --"));
  rs.Update();
  rs.Close();
  EXPECT_EQ(d.TableNames(), (std::vector<std::string>{"keep", evil}));
  Recordset back = d.OpenRecordset(evil);
  EXPECT_EQ(back.FieldInfo(0).Name, "it's \"odd\"");
  EXPECT_EQ(back.FieldValue(0).text(), "'); DELETE FROM keep; --");
  EXPECT_THROW(d.AppendTableDef(t), TableError);
}

TEST_F(Tables, TextLongerThanItsFieldIsRefused) {
  Workspace::CreateDatabase((dir / "a.mdb").string(), "").Close();
  Database d = Workspace::OpenDatabase((dir / "a.mdb").string());
  TableDef t = Database::CreateTableDef("t");
  t.CreateField("s", dbText, 3);
  d.AppendTableDef(t);
  Recordset rs = d.OpenRecordset("t");
  rs.AddNew();
  try {
    rs.SetField(0, Value("four"));
    FAIL();
  } catch (const TableError& e) {
    EXPECT_EQ(e.number(), kFieldTooSmall);
  }
  EXPECT_THROW(rs.SetField(7, Value("x")), TableError);
}

// Quoted values hold delimiters, doubled quotes and line breaks; a longer row gets columns of its own; a shorter
// one leaves Nulls; Schema.ini chooses the delimiter and whether there is a header.
TEST_F(Tables, DelimitedTextAsPeopleWriteIt) {
  writeFile(dir / "people.csv",
            "Name,City\r\n\"Rao, A\",\"Pune\nWest\"\r\nB \"\"x\"\",Nagpur,extra\r\n\r\nC\r\n" + kLegacy + ",\r\n");
  writeFile(dir / "tabbed.txt", "1\t" + kLegacy + "\n2\tb\n");
  writeFile(dir / "Schema.ini", "[tabbed.txt]\nColNameHeader=False\nFormat=TabDelimited\n");
  Database d = Workspace::OpenDatabase(dir.string(), false, true, "Text;");
  EXPECT_EQ(d.TableNames(), (std::vector<std::string>{"people#csv", "tabbed#txt"}));
  Recordset rs = d.OpenRecordset("PEOPLE#CSV");
  ASSERT_EQ(rs.FieldCount(), 3);
  EXPECT_EQ(rs.FieldInfo(2).Name, "F3");
  EXPECT_EQ(rs.FieldValue(0).text(), "Rao, A");
  EXPECT_EQ(rs.FieldValue(1).text(), "Pune\nWest");
  rs.MoveNext();
  EXPECT_EQ(rs.FieldValue(0).text(), "B \"\"x\"\"");  // quotes inside an unquoted value are text
  EXPECT_EQ(rs.FieldValue(2).text(), "extra");
  rs.MoveNext();
  EXPECT_EQ(rs.FieldValue(0).text(), "C");
  EXPECT_TRUE(rs.FieldValue(1).isNull());
  rs.MoveNext();
  EXPECT_EQ(rs.FieldValue(0).text(), kLegacy);
  rs.MoveNext();
  EXPECT_TRUE(rs.Eof());
  Recordset tab = d.OpenRecordset("tabbed#txt");
  EXPECT_EQ(tab.FieldInfo(0).Name, "F1");
  EXPECT_EQ(tab.RecordCount(), 2);
  EXPECT_EQ(tab.FieldValue(1).text(), kLegacy);
}

TEST_F(Tables, AQuoteLeftOpenIsRefusedNotGuessed) {
  writeFile(dir / "bad.csv", "a,b\n\"never closed,1\n2,3\n");
  Database d = Workspace::OpenDatabase(dir.string(), false, true, "Text;");
  try {
    d.OpenRecordset("bad#csv");
    FAIL();
  } catch (const TableError& e) {
    EXPECT_EQ(e.number(), kUnrecognisedFormat);
  }
}

// A header that promises more records than the file holds is read as far as the file goes; one whose lengths
// cannot be true is refused.
TEST_F(Tables, ADbaseHeaderThatLies) {
  {
    Database d = Workspace::OpenDatabase(dir.string(), false, false, "dBASE III;");
    TableDef t = Database::CreateTableDef("people");
    t.CreateField("NAME", dbText, 10);
    d.AppendTableDef(t);
    Recordset rs = d.OpenRecordset("people");
    for (const char* n : {"one", "two"}) {
      rs.AddNew();
      rs.SetField(0, Value(n));
      rs.Update();
    }
  }
  std::string bytes = readFile(dir / "people.dbf");
  EXPECT_EQ(static_cast<unsigned char>(bytes[29]), 0x03);  // Windows ANSI
  std::string lying = bytes;
  lying[4] = 100;  // 100 records promised
  writeFile(dir / "lying.dbf", lying);
  std::string broken = bytes;
  broken[8] = static_cast<char>(0xff), broken[9] = static_cast<char>(0x7f);  // a header longer than the file
  writeFile(dir / "broken.dbf", broken);
  Database d = Workspace::OpenDatabase(dir.string(), false, true, "dBASE III;");
  EXPECT_EQ(d.OpenRecordset("lying").RecordCount(), 2);
  try {
    d.OpenRecordset("broken");
    FAIL();
  } catch (const TableError& e) {
    EXPECT_EQ(e.number(), kUnrecognisedFormat);
  }
  EXPECT_EQ(readFile(dir / "lying.dbf"), lying);  // an input is never written
}

// A dBASE header whose length does not agree with its field descriptions is refused with a message that says so:
// the records would be read from inside the descriptions or from past where they begin. A header that holds a
// Visual FoxPro tail after its descriptions reads as it always did.
TEST_F(Tables, ADbaseHeaderWhoseLengthDisagreesWithItsFields) {
  {
    Database d = Workspace::OpenDatabase(dir.string(), false, false, "dBASE III;");
    TableDef t = Database::CreateTableDef("people");
    t.CreateField("NAME", dbText, 10);
    t.CreateField("CITY", dbText, 8);
    d.AppendTableDef(t);
    Recordset rs = d.OpenRecordset("people");
    for (const char* n : {"one", "two"}) {
      rs.AddNew();
      rs.SetField(0, Value(n));
      rs.SetField(1, Value("Pune"));
      rs.Update();
    }
  }
  const std::string good = readFile(dir / "people.dbf");
  ASSERT_EQ(static_cast<unsigned char>(good[96]), 0x0D);  // two descriptions, then the terminator
  auto withHeaderLength = [](std::string bytes, unsigned length) {
    bytes[8] = static_cast<char>(length & 0xff), bytes[9] = static_cast<char>(length >> 8);
    return bytes;
  };
  auto withTail = [&](size_t tail) {
    std::string bytes = withHeaderLength(good, static_cast<unsigned>(97 + tail));
    return bytes.insert(97, std::string(tail, '\0'));
  };
  struct Case {
    const char* table;
    std::string bytes;
    bool readable;
  };
  std::string unterminated = good;
  unterminated[96] = ' ';
  const Case cases[] = {
      {"onefield", withHeaderLength(good, 65), false},     // the length of one description, two there
      {"unterminated", unterminated, false},               // the descriptions run to the header's end
      {"padded", withTail(300), false},                    // more after the descriptions than any header holds
      {"foxtail", withTail(263), true},                    // a Visual FoxPro header's link to its container
  };
  for (const Case& c : cases) writeFile(dir / (std::string(c.table) + ".dbf"), c.bytes);
  Database d = Workspace::OpenDatabase(dir.string(), false, true, "dBASE III;");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    if (c.readable) {
      Recordset rs = d.OpenRecordset(c.table);
      EXPECT_EQ(rs.RecordCount(), 2);
      EXPECT_EQ(rs.FieldValue(0).text(), "one");
      EXPECT_EQ(rs.FieldValue(1).text(), "Pune");
      continue;
    }
    try {
      d.OpenRecordset(c.table);
      FAIL() << "read";
    } catch (const TableError& e) {
      EXPECT_EQ(e.number(), kUnrecognisedFormat);
      EXPECT_NE(std::string(e.what()).find("does not agree with its"), std::string::npos) << e.what();
    }
  }
}

// A memo block that claims more bytes than its memo file holds (4 GB in a file of a few hundred bytes), or that
// lies past the file's end, is refused with a message naming the file, before anything is allocated for it; a
// value is never cut short or read as empty in silence.
TEST_F(Tables, AMemoBlockThatClaimsMoreThanItsFileHoldsIsRefused) {
  struct Case {
    const char* label;
    const char* connect;
    const char* memoFile;
    size_t at;             // where the bytes go in the memo file
    std::string bytes;     // "" cuts the file there instead
    const char* says;
  };
  const Case cases[] = {
      {"foxpro_4gb", "FoxPro 2.6;", "notes.fpt", 512 + 4, "\xff\xff\xff\xf0", "claims 4294967280 bytes"},
      {"dbase4_4gb", "dBASE IV;", "notes.dbt", 512, std::string("\xff\xff\x08\x00\xf0\xff\xff\xff", 8),
       "claims 4294967272 bytes"},  // the length counts the block's 8 bytes of its own
      {"foxpro_cut", "FoxPro 2.6;", "notes.fpt", 520, "", "claims 5 bytes"},
      {"past_end", "dBASE IV;", "notes.dbt", 512, "", "past its end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path folder = dir / c.label;
    fs::create_directories(folder);
    {
      Database d = Workspace::OpenDatabase(folder.string(), false, false, c.connect);
      TableDef t = Database::CreateTableDef("notes");
      t.CreateField("NOTE", dbMemo);
      d.AppendTableDef(t);
      Recordset rs = d.OpenRecordset("notes");
      rs.AddNew();
      rs.AppendChunk(0, "hello");
      rs.Update();
    }
    std::string memo = readFile(folder / c.memoFile);
    ASSERT_GT(memo.size(), c.at);
    if (c.bytes.empty()) memo.resize(c.at);
    else memo.replace(c.at, c.bytes.size(), c.bytes);
    writeFile(folder / c.memoFile, memo);
    Database d = Workspace::OpenDatabase(folder.string(), false, true, c.connect);
    try {
      d.OpenRecordset("notes");
      FAIL() << "read";
    } catch (const TableError& e) {
      EXPECT_EQ(e.number(), kUnrecognisedFormat);
      EXPECT_NE(std::string(e.what()).find(c.memoFile), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// Tables nested inside tables deeper than the HTML reader follows (its parser stops at 256 levels) make the page
// refused with a message that says so, never a page read short of the text inside them; a page nested less
// deeply gives every one of its tables, the innermost with its text.
TEST_F(Tables, HtmlTablesNestedDeeperThanTheReaderFollowsSaySo) {
  auto page = [](int depth) {
    std::string s = "<html><body><table><tr><td>first</td></tr></table>";
    for (int i = 0; i < depth; ++i) s += "<table><tr><td>";
    s += "deep text";
    for (int i = 0; i < depth; ++i) s += "</td></tr></table>";
    return s + "<table><tr><td>last</td></tr></table></body></html>";
  };
  writeFile(dir / "deep.htm", page(100));
  writeFile(dir / "nested.htm", page(40));
  try {
    Workspace::OpenDatabase((dir / "deep.htm").string(), false, true, "HTML Import;").TableNames();
    FAIL() << "read";
  } catch (const TableError& e) {
    EXPECT_EQ(e.number(), kUnrecognisedFormat);
    EXPECT_NE(std::string(e.what()).find("deeper than the reader follows"), std::string::npos) << e.what();
  }
  Database d = Workspace::OpenDatabase((dir / "nested.htm").string(), false, true, "HTML Import;");
  ASSERT_EQ(d.TableNames().size(), 42u);
  EXPECT_EQ(d.OpenRecordset("Table1").FieldValue(0).text(), "first");
  EXPECT_EQ(d.OpenRecordset("Table41").FieldValue(0).text(), "deep text");
  EXPECT_EQ(d.OpenRecordset("Table42").FieldValue(0).text(), "last");
}

// Two runs writing one table of a database take turns: the hold on a table (its name without regard to case)
// keeps out a second hold from this process or another one until it is released, after a wait that ends in
// 3050 naming the table or in a stop; other tables of the same database are held side by side; the lock file
// goes with the last hold.
TEST_F(Tables, HoldsOnOneTableTakeTurns) {
  using namespace std::chrono_literals;
  const fs::path db = dir / "out.mdb";  // it need not exist yet
  const fs::path lockFile = TableHold::LockFileOf(db);
  EXPECT_EQ(lockFile, fs::canonical(dir) / ".out.mdb.lock");
  TableHold first = HoldTable(db, "Out", 0ms);
  ASSERT_TRUE(first.Held());
  EXPECT_TRUE(fs::exists(lockFile));
  try {
    HoldTable(db, "OUT", 100ms);
    FAIL() << "held twice";
  } catch (const TableError& e) {
    EXPECT_EQ(e.number(), kLocked);
    EXPECT_NE(std::string(e.what()).find("'OUT'"), std::string::npos) << e.what();
  }
  TableHold other = HoldTable(db, "Other", 0ms);
  EXPECT_TRUE(other.Held());
  int asked = 0;
  EXPECT_FALSE(HoldTable(db, "out", 10s, [&] { return ++asked == 3; }).Held());
  EXPECT_EQ(asked, 3);

  // Another process: 0 when it got the hold, 1 when it was refused.
  auto inChild = [&] {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      try {
        _exit(HoldTable(db, "Out", 0ms).Held() ? 0 : 2);
      } catch (const TableError& e) {
        _exit(e.number() == kLocked ? 1 : 3);
      }
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(inChild(), 1);
  first.Release();
  EXPECT_EQ(inChild(), 0);
  EXPECT_TRUE(fs::exists(lockFile));  // the other table is still held
  other.Release();
  EXPECT_FALSE(fs::exists(lockFile));
  EXPECT_TRUE(HoldTable(db, "Out", 0ms).Held());
}

TEST_F(Tables, ADbaseTableIsFoundByItsShortName) {
  Database d = Workspace::OpenDatabase(dir.string(), false, false, "FoxPro 2.6;");
  TableDef t = Database::CreateTableDef("customers2005");
  t.CreateField("A", dbText, 4);
  d.AppendTableDef(t);
  EXPECT_NO_THROW(d.OpenRecordset("customer"));
  EXPECT_NO_THROW(d.OpenRecordset("customers2005.dbf"));
  TableDef longName = Database::CreateTableDef("x");
  longName.CreateField("CustomerName", dbText, 4);
  EXPECT_THROW(d.AppendTableDef(longName), TableError);
}

TEST_F(Tables, HtmlPagesAsTables) {
  writeFile(dir / "page.htm",
            "<html><head><meta charset=\"utf-8\"></head><body><table><caption>People</caption>"
            "<tr><th>Name</th><th>City</th></tr><tr><td> Asha\n  Rao </td><td>Pune</td></tr>"
            "<tr><td>&#x201A;&#xC7;</td></tr></table><table><tr><td>1</td><td>2</td></tr></table></body></html>");
  Database d = Workspace::OpenDatabase((dir / "page.htm").string(), false, true, "HTML Import;");
  EXPECT_EQ(d.TableNames(), (std::vector<std::string>{"People", "Table2"}));
  Recordset rs = d.OpenRecordset("page");  // the page's own name stands for its first table
  EXPECT_EQ(rs.FieldInfo(1).Name, "City");
  EXPECT_EQ(rs.FieldValue(0).text(), "Asha Rao");
  rs.MoveNext();
  EXPECT_EQ(rs.FieldValue(0).text(), "\x82\xc7");
  EXPECT_TRUE(rs.FieldValue(1).isNull());
  Recordset second = d.OpenRecordset("Table2");
  EXPECT_EQ(second.FieldInfo(0).Name, "F1");
  EXPECT_EQ(second.FieldValue(1).text(), "2");
}

// A worksheet read as a table whose cell lies past XFD1048576, the last cell a workbook can have, is refused with
// its address, in bounded memory (the rows before it are never made).
TEST_F(Tables, ACellPastTheLastOfAWorkbookIsRefused) {
  const std::string book = (dir / "book.xlsx").string();
  {
    Database d = Workspace::OpenDatabase(book, false, false, "Excel 8.0;");
    TableDef t = Database::CreateTableDef("Data");
    t.CreateField("Word", dbText, 50);
    d.AppendTableDef(t);
  }
  const std::string sheetPart = [&] {
    for (const std::string& part : karvelo::ooxml::Package::open(book).partNames())
      if (part.starts_with("xl/worksheets/")) return part;
    return std::string();
  }();
  ASSERT_FALSE(sheetPart.empty());
  const std::string cell = "<c t=\"inlineStr\"><is><t>x</t></is></c>";
  const struct {
    const char* ref;
    std::string rows;
  } cases[] = {
      {"A100000000", "<row r=\"100000000\"><c r=\"A100000000\" t=\"inlineStr\"><is><t>x</t></is></c></row>"},
      {"A99999999999999999999999",
       "<row r=\"1\"><c r=\"A99999999999999999999999\" t=\"inlineStr\"><is><t>x</t></is></c></row>"},
      {"ZZZZZZZZZZZZZZZZ1", "<row r=\"1\"><c r=\"ZZZZZZZZZZZZZZZZ1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"},
      {"in row 1048577", "<row r=\"1048577\">" + cell + "</row>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ref);
    karvelo::ooxml::Package package = karvelo::ooxml::Package::open(book);
    pugi::xml_document sheet = package.readXml(sheetPart);
    pugi::xml_node data = sheet.document_element().child("sheetData");
    while (data.first_child()) data.remove_child(data.first_child());
    pugi::xml_document rows;
    rows.load_string(("<x>" + c.rows + "</x>").c_str());
    for (pugi::xml_node row : rows.first_child().children()) data.append_copy(row);
    package.replaceXml(sheetPart, sheet);
    package.save(dir / "hostile.xlsx");
    try {
      Database d = Workspace::OpenDatabase((dir / "hostile.xlsx").string(), false, true, "Excel 8.0; HDR=NO;");
      d.OpenRecordset("Data");
      ADD_FAILURE() << "read as a table";
    } catch (const TableError& e) {
      EXPECT_EQ(e.number(), kUnrecognisedFormat);
      EXPECT_NE(std::string(e.what()).find(c.ref), std::string::npos) << e.what();
    }
  }
}

TEST_F(Tables, AWorkbookKeepsItsOtherSheetsAndLosesOnlyTheDroppedOne) {
  const std::string book = (dir / "book.xlsx").string();
  {
    Database d = Workspace::OpenDatabase(book, false, false, "Excel 8.0;");
    for (const char* name : {"First", "Second"}) {
      TableDef t = Database::CreateTableDef(name);
      t.CreateField("Word", dbText, 50);
      d.AppendTableDef(t);
      Recordset rs = d.OpenRecordset(name);
      rs.AddNew();
      rs.SetField(0, Value(std::string(name) + "_" + kLegacy));
      rs.Update();
    }
    d.DeleteTableDef("First$");
  }
  Database d = Workspace::OpenDatabase(book, false, true, "Excel 8.0; HDR=NO; IMEX=1;");
  EXPECT_EQ(d.TableNames(), (std::vector<std::string>{"Second$"}));
  Recordset rs = d.OpenRecordset("Second");
  EXPECT_EQ(rs.FieldInfo(0).Name, "F1");  // HDR=NO: the header row is a record
  EXPECT_EQ(rs.FieldValue(0).text(), "Word");
  rs.MoveNext();
  EXPECT_EQ(rs.FieldValue(0).text(), "Second_" + kLegacy);
}

// ---- real programs ---------------------------------------------------------------------------------------

TEST_F(Tables, Sqlite3ReadsAnAccessDatabaseOfOurs) {
  KARVELO_REQUIRE_PROGRAM("sqlite3");
  const std::string db = (dir / "a.mdb").string();
  Workspace::CreateDatabase(db, "").Close();
  {
    Database d = Workspace::OpenDatabase(db);
    TableDef t = Database::CreateTableDef("Words");
    t.CreateField("W", dbText, 20);
    t.CreateField("N", dbLong, 4);
    d.AppendTableDef(t);
    Recordset rs = d.OpenRecordset("Words");
    rs.AddNew();
    rs.SetField(0, Value("\xc7\xd5"));
    rs.SetField(1, Value(7));
    rs.Update();
  }
  EXPECT_EQ(run("sqlite3 -separator '|' '" + db + "' 'SELECT W, N FROM Words'"), "\u00c7\u00d5|7\n");
}

class LibreOffice : public Tables {
 protected:
  void SetUp() override {
    KARVELO_REQUIRE_PROGRAM("soffice");
    Tables::SetUp();
    profile = dir / "profile";
  }
  // Converts a file with LibreOffice into `format` in the test folder's "lo" subfolder.
  fs::path convert(const fs::path& file, const std::string& format, const std::string& filter = "",
                   const std::string& infilter = "") {
    fs::create_directories(dir / "lo");
    const std::string cmd = "cd '" + dir.string() + "' && HOME='" + dir.string() + "' soffice -env:UserInstallation=file://" +
                            profile.string() + " --headless " +
                            (infilter.empty() ? "" : "--infilter='" + infilter + "' ") + "--convert-to '" + format + (filter.empty() ? "" : ":" + filter) +
                            "' --outdir '" + (dir / "lo").string() + "' '" + file.string() + "' >/dev/null 2>&1";
    std::system(cmd.c_str());
    fs::path out = dir / "lo" / (file.stem().string() + "." + format.substr(0, format.find(':')));
    return out;
  }
  fs::path profile;
};

TEST_F(LibreOffice, ReadsOurDbaseAndWorkbookTables) {
  {
    Database d = Workspace::OpenDatabase(dir.string(), false, false, "dBASE IV;");
    TableDef t = Database::CreateTableDef("words");
    t.CreateField("WORD", dbText, 20);
    t.CreateField("PAGES", dbLong, 4);
    d.AppendTableDef(t);
    Recordset rs = d.OpenRecordset("words");
    rs.AddNew();
    rs.SetField(0, Value("Pune \xc7\xd5"));
    rs.SetField(1, Value(12));
    rs.Update();
  }
  {
    Database d = Workspace::OpenDatabase((dir / "book.xlsx").string(), false, false, "Excel 8.0;");
    TableDef t = Database::CreateTableDef("Words");
    t.CreateField("Word", dbText, 20);
    d.AppendTableDef(t);
    Recordset rs = d.OpenRecordset("Words");
    rs.AddNew();
    rs.SetField(0, Value("Pune \xc7\xd5"));
    rs.Update();
  }
  // LibreOffice's dBase import takes its character set from the filter, not from the language byte: the
  // Windows ANSI set (1) is what the table says it holds.
  const fs::path dbfCsv = convert(dir / "words.dbf", "csv", "Text - txt - csv (StarCalc):44,34,76", "dBase:1");
  const std::string dbf = readFile(dbfCsv);
  EXPECT_NE(dbf.find("Pune \u00c7\u00d5"), std::string::npos) << dbf;
  EXPECT_NE(dbf.find("12"), std::string::npos) << dbf;
  const fs::path xlsxCsv = convert(dir / "book.xlsx", "csv", "Text - txt - csv (StarCalc):44,34,76");
  const std::string xlsx = readFile(xlsxCsv);
  EXPECT_NE(xlsx.find("Word"), std::string::npos) << xlsx;
  EXPECT_NE(xlsx.find("Pune \u00c7\u00d5"), std::string::npos) << xlsx;
}

TEST_F(LibreOffice, WeReadTablesLibreOfficeWrote) {
  writeFile(dir / "made.csv", "NAME,PAGES\nAsha,12\nRavi,7\n");
  const fs::path dbf = convert(dir / "made.csv", "dbf", "dBase:44,34,76");
  const fs::path xlsx = convert(dir / "made.csv", "xlsx", "Calc MS Excel 2007 XML");
  const fs::path xls = convert(dir / "made.csv", "xls", "MS Excel 97");
  ASSERT_TRUE(fs::exists(dbf) && fs::exists(xlsx) && fs::exists(xls)) << "LibreOffice wrote no table";
  Database d = Workspace::OpenDatabase(dbf.parent_path().string(), false, true, "dBASE IV;");
  Recordset rs = d.OpenRecordset("made");
  ASSERT_EQ(rs.FieldCount(), 2);
  EXPECT_EQ(rs.FieldInfo(0).Name, "NAME");
  EXPECT_EQ(rs.FieldValue(0).text(), "Asha");
  EXPECT_EQ(rs.RecordCount(), 2);
  Database w = Workspace::OpenDatabase(xlsx.string(), false, true, "Excel 8.0;");
  Recordset ws = w.OpenRecordset(w.TableNames().front());
  EXPECT_EQ(ws.FieldInfo(0).Name, "NAME");
  EXPECT_EQ(ws.FieldValue(0).text(), "Asha");
  EXPECT_EQ(ws.FieldValue(1).text(), "12");
  Database legacy = Workspace::OpenDatabase(xls.string(), false, true, "Excel 8.0;");
  Recordset ls = legacy.OpenRecordset(legacy.TableNames().front());
  EXPECT_EQ(ls.FieldInfo(1).Name, "PAGES");
  ls.MoveNext();
  EXPECT_EQ(ls.FieldValue(0).text(), "Ravi");
  EXPECT_EQ(ls.FieldValue(1).text(), "7");
  EXPECT_THROW(legacy.DeleteTableDef(legacy.TableNames().front()), TableError);
}

std::string upperName(const std::string& s) {
  std::string out = s;
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// ---- replacing a table over an earlier one -----------------------------------------------------------------

// Every store that writes: an earlier table of three records (one with a long memo), replaced by a new table
// written under a hidden name beside it.
class Replacing : public Tables, public ::testing::WithParamInterface<StoreCase> {
 protected:
  const StoreCase& store() const { return GetParam(); }
  std::string db() const { return (dir / store().database).string(); }
  bool inOneFile() const { return *store().database != '\0'; }
  bool text() const { return std::string(store().connect) == "Text;"; }
  // An Access (SQLite) database, whose file changes as the database is written; every other store leaves the
  // earlier table's files as they were.
  bool sqlite() const { return inOneFile() && store().keepsTypes; }
  // The folder's description of a delimited table.
  static constexpr const char* kSchema = "[books.csv]\r\nColNameHeader=True\r\nFormat=CSVDelimited\r\n\r\n";
  Database open(bool readOnly = false) const { return Workspace::OpenDatabase(db(), false, readOnly, store().connect); }

  static TableDef layout(const std::string& name, bool withPages) {
    TableDef def = Database::CreateTableDef(name);
    def.CreateField("Word", dbText, 40);
    def.CreateField("Note", dbMemo);
    if (withPages) def.CreateField("Pages", dbLong, 4);
    return def;
  }
  static void add(Recordset& rs, const std::string& word, const std::string& note) {
    rs.AddNew();
    rs.SetField(0, Value(word));
    if (!note.empty()) rs.AppendChunk(1, note);
    rs.Update();
  }
  void makeEarlier() {
    if (text()) writeFile(dir / "Schema.ini", kSchema);
    // An Access database is made first; a workbook is made with its first table.
    if (inOneFile() && store().keepsTypes) Workspace::CreateDatabase(db(), ";LANGID=0x0409;CP=1252;COUNTRY=0").Close();
    Database out = open();
    out.AppendTableDef(layout(store().table, false));
    Recordset rs = out.OpenRecordset(store().table);
    add(rs, "earlier " + kLegacy, std::string(3000, 'm') + kLegacy);
    add(rs, "second", "");
    add(rs, "third", "a short note");
    rs.Close();
  }
  // The table's records, each as its values joined.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    Database in = open(true);
    for (Recordset rs = in.OpenRecordset(store().table); !rs.Eof(); rs.MoveNext()) {
      std::string row;
      for (int i = 0; i < rs.FieldCount(); ++i) row += (rs.FieldValue(i).isNull() ? "<null>" : rs.FieldValue(i).text()) + "|";
      out.push_back(row);
    }
    return out;
  }
  // The files of the folder a user sees, with their bytes (Schema.ini, which the road writes for the new table
  // too, apart).
  std::map<std::string, std::string> visibleFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name[0] != '.' && name != "Schema.ini") files[name] = readFile(e.path());
    }
    return files;
  }
  // Everything a replacement may leave: hidden files, and hidden tables or sheets inside a database file.
  std::vector<std::string> hiddenLeft() const {
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name[0] == '.') left.push_back(name);
    }
    if (store().keepsTypes && inOneFile()) {
      for (const std::string& t : karvelo::db::Database::open(db(), {.readOnly = true}).tableNames(true))
        if (t.find("karvelo") != std::string::npos) left.push_back(t);
    }
    if (!store().keepsTypes && inOneFile()) {
      const std::string workbook = karvelo::ooxml::Package::open(db()).read("xl/workbook.xml");
      if (workbook.find("karvelo") != std::string::npos) left.push_back("a hidden worksheet");
    }
    return left;
  }
  // A whole replacement: the new table with a field more and the given words.
  void replaceWith(const std::vector<std::string>& words) {
    Database out = open();
    const TableReplacement r = out.BeginReplacement(store().table);
    out.AppendTableDef(layout(r.writeAs, true));
    {
      Recordset rs = out.OpenRecordset(r.writeAs);
      for (const std::string& w : words) add(rs, w, w + " note");
      rs.Close();
    }
    out.FinishReplacement(r);
  }
  std::vector<std::string> replaced(const std::vector<std::string>& words) const {
    std::vector<std::string> out;
    for (const std::string& w : words) out.push_back(w + "|" + w + " note|<null>|");
    return out;
  }
};

// A run that is killed (SIGKILL) while it writes the new table leaves the earlier table as it was: its records,
// and but for an SQLite database every file byte for byte; no partial table under its name, and the next
// replacement leaves nothing of the killed run behind.
TEST_P(Replacing, AKilledRunLeavesTheEarlierTable) {
  makeEarlier();
  const auto earlier = rows();
  const auto files = visibleFiles();
  const auto names = open(true).TableNames();
  ASSERT_EQ(earlier.size(), 3u);

  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    try {
      Database out = open();
      const TableReplacement r = out.BeginReplacement(store().table);
      // A delimited table's new file has its section in Schema.ini, as the database road writes it.
      if (text()) {
        std::ofstream(dir / "Schema.ini", std::ios::binary | std::ios::app)
            << "[" + r.writeAs.substr(0, r.writeAs.rfind('#')) + ".csv]\r\nFormat=TabDelimited\r\n";
      }
      out.AppendTableDef(layout(r.writeAs, true));
      Recordset rs = out.OpenRecordset(r.writeAs);
      const std::string note(1000, 'n');
      for (int i = 0;; ++i) {
        add(rs, "new " + std::to_string(i), note);
        // Well into the table: the parent kills the run while it goes on writing.
        if (i == 2000 && write(pipeFds[1], "w", 1) != 1) _exit(3);
      }
    } catch (...) {
      _exit(2);
    }
  }
  close(pipeFds[1]);
  char started = 0;
  const bool writing = read(pipeFds[0], &started, 1) == 1;
  close(pipeFds[0]);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(writing) << "the run ended before it wrote its records: exit " << WEXITSTATUS(status);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_NE(hiddenLeft(), std::vector<std::string>{}) << "the killed run wrote nowhere";

  EXPECT_EQ(rows(), earlier);
  EXPECT_EQ(open(true).TableNames(), names);
  if (!sqlite()) {
    EXPECT_EQ(visibleFiles(), files) << "a file of the earlier table changed, or a partial one stands beside it";
  }

  replaceWith({"next"});
  EXPECT_EQ(rows(), replaced({"next"}));
  EXPECT_EQ(open(true).TableNames(), names);
  EXPECT_EQ(hiddenLeft(), std::vector<std::string>{});
  if (text()) {
    EXPECT_EQ(readFile(dir / "Schema.ini"), kSchema) << "the killed run's section stayed";
  }
}

// A stopped or failed run gives its new table up: the earlier table stays byte for byte, and nothing of the new
// one stays. A finished run leaves exactly the new table (its own fields, its records), and nothing beside it.
TEST_P(Replacing, AGivenUpRunLeavesTheEarlierTableAFinishedOneOnlyTheNew) {
  makeEarlier();
  const auto earlier = rows();
  const auto files = visibleFiles();
  const auto names = open(true).TableNames();
  {
    Database out = open();
    const TableReplacement r = out.BeginReplacement(store().table);
    out.AppendTableDef(layout(r.writeAs, true));
    Recordset rs = out.OpenRecordset(r.writeAs);
    add(rs, "partial", "a partial note");
    rs.Close();
    EXPECT_EQ(rows(), earlier) << "the new table showed before it was finished";
    out.AbandonReplacement(r);
  }
  EXPECT_EQ(rows(), earlier);
  EXPECT_EQ(hiddenLeft(), std::vector<std::string>{});
  if (!sqlite()) {
    EXPECT_EQ(visibleFiles(), files);
  }

  replaceWith({"one", "two " + kLegacy});
  EXPECT_EQ(rows(), replaced({"one", "two " + kLegacy}));
  EXPECT_EQ(open(true).GetTableDef(store().table).Fields.size(), 3u);
  EXPECT_EQ(open(true).TableNames(), names);
  EXPECT_EQ(hiddenLeft(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Stores, Replacing, ::testing::ValuesIn(kStores),
                         [](const auto& info) { return std::string(info.param.label); });

// A run killed in the middle of putting a new table in place (the memo file renamed, the table's file not yet;
// Schema.ini's section moved, the text file not yet) leaves a note that the next opening of the folder carries
// out: the new table then stands whole, its memo values and layout its own, never the earlier table's file with
// the new one's memo file or section.
TEST_F(Tables, AHalfDoneSwapIsCompletedByTheNextOpening) {
  struct Case {
    const char* connect;
    const char* table;
  } cases[] = {{"dBASE IV;", "books"}, {"FoxPro 2.6;", "books"}, {"Text;", "books#csv"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connect);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const bool text = std::string(c.connect) == "Text;";
    if (text) writeFile(dir / "Schema.ini", "[books.csv]\r\nColNameHeader=True\r\nFormat=CSVDelimited\r\n\r\n");
    const auto make = [&](Database& out, const std::string& name, const std::vector<std::string>& words) {
      TableDef def = Database::CreateTableDef(name);
      def.CreateField("Word", dbText, 40);
      def.CreateField("Note", dbMemo);
      out.AppendTableDef(def);
      Recordset rs = out.OpenRecordset(name);
      for (const std::string& w : words) {
        rs.AddNew();
        rs.SetField(0, Value(w));
        rs.AppendChunk(1, std::string(700, w[0]) + " " + w);
        rs.Update();
      }
      rs.Close();
    };
    {
      Database out = Workspace::OpenDatabase(dir.string(), false, false, c.connect);
      make(out, c.table, {"earlier, one", "earlier, two", "earlier, three"});
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        Database out = Workspace::OpenDatabase(dir.string(), false, false, c.connect);
        const TableReplacement r = out.BeginReplacement(c.table);
        if (text) {
          std::ofstream(dir / "Schema.ini", std::ios::binary | std::ios::app)
              << "[" << fs::path(dir / (r.writeAs.substr(0, r.writeAs.rfind('#')) + ".csv")).filename().string()
              << "]\r\nColNameHeader=True\r\nFormat=TabDelimited\r\n\r\n";
        }
        make(out, r.writeAs, {"new, 1", "new, 2"});
        karvelo::tables::afterSwapRename = [](size_t renames) {
          if (renames == 1) raise(SIGKILL);
        };
        out.FinishReplacement(r);
      } catch (...) {
        _exit(2);
      }
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run was not killed during its swap: exit " << WEXITSTATUS(status);

    Database in = Workspace::OpenDatabase(dir.string(), false, true, c.connect);
    std::vector<std::string> words;
    for (Recordset rs = in.OpenRecordset(c.table); !rs.Eof(); rs.MoveNext()) {
      const std::string w = rs.FieldValue(0).text();
      words.push_back(w);
      EXPECT_EQ(rs.FieldValue(1).text(), std::string(700, w[0]) + " " + w);
    }
    EXPECT_EQ(words, (std::vector<std::string>{"new, 1", "new, 2"}));
    EXPECT_EQ(in.TableNames(), std::vector<std::string>{c.table});
    if (text) {
      const std::string ini = readFile(dir / "Schema.ini");
      EXPECT_EQ(ini, "[books.csv]\r\nColNameHeader=True\r\nFormat=TabDelimited\r\n\r\n");
      EXPECT_NE(readFile(dir / "books.csv").find("new, 1\t"), std::string::npos);
    }
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_NE(e.path().filename().string()[0], '.') << e.path().filename() << " was left";
  }
}

// A failure in a table written under a replacement's hidden name names the table's own file, the one the user
// knows, never the hidden one.
TEST_F(Tables, AFailureInANewTableNamesTheTablesOwnFile) {
  {
    Database out = Workspace::OpenDatabase(dir.string(), false, false, "dBASE IV;");
    TableDef def = Database::CreateTableDef("books");
    def.CreateField("Word", dbText, 20);
    out.AppendTableDef(def);
  }
  Database out = Workspace::OpenDatabase(dir.string(), false, false, "dBASE IV;");
  const TableReplacement r = out.BeginReplacement("books");
  writeFile(dir / (r.writeAs + ".dbf"), "not a table at all, but long enough to have a header of 32 bytes");
  try {
    out.OpenRecordset(r.writeAs);
    ADD_FAILURE() << "a damaged table was opened";
  } catch (const TableError& e) {
    const std::string said = e.what();
    EXPECT_NE(said.find("'" + (dir / "books.dbf").string() + "'"), std::string::npos) << said;
    EXPECT_EQ(said.find("karvelo"), std::string::npos) << said;
  }
  out.AbandonReplacement(r);
}

// A swap note does only what a swap does: a note that would rename or remove other files of the folder (left by
// anyone, under the name of a run that is gone) renames and removes nothing of them.
TEST_F(Tables, ASwapNoteTouchesNothingButAReplacementsFiles) {
  writeFile(dir / "keep.txt", "kept");
  writeFile(dir / "letter.doc", "a letter");
  writeFile(dir / "books.csv", "Word\r\nearlier\r\n");
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  std::string note;
  for (const char* field : {"R", "letter.doc", "books.csv", "D", "keep.txt", "D", "books.csv"}) note.append(field).push_back('\0');
  writeFile(dir / (".books.csv.karvelo-swap-" + std::to_string(gone) + "-0123456789abcdef"), note);
  Database in = Workspace::OpenDatabase(dir.string(), false, true, "Text;");
  EXPECT_EQ(readFile(dir / "keep.txt"), "kept");
  EXPECT_EQ(readFile(dir / "letter.doc"), "a letter");
  EXPECT_EQ(readFile(dir / "books.csv"), "Word\r\nearlier\r\n");
}

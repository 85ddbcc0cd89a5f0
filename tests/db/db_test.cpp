// The database layer: Jet error numbers, names without case, bound values, linked tables, data sources.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "db.h"

namespace {

namespace fs = std::filesystem;
using namespace karvelo::db;

// Runs `f` and gives the Jet number it raised (0 when it raised nothing).
int32_t jetError(const std::function<void()>& f) {
  // Only DbError is caught here. An exception of another type leaves the helper and fails the test
  // by itself, so it can't be mistaken for a Jet number.
  try {
    f();
  } catch (const DbError& e) {
    return e.number();
  }
  return 0;
}

// Gives a test a scratch folder with a Main.dll whose FontCode table holds three rows. The row
// counts expected further down (3, then 2 or 4 after changes) start from these three, so a row
// added here shifts them.
class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name carries the process id but not the test's name, so tests run in one process use the
    // same path one after another. Clearing it first also removes what an interrupted run with the
    // same id left behind.
    dir_ = fs::temp_directory_path() / ("db_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The handle is local to SetUp and goes at its end. OneConnectionPerFile counts on that,
    // because it expects no open connection when its body starts.
    Database main = Database::open(dir_ / "Main.dll", {.create = true});
    // NOCASE together with UNIQUE makes "SHIVAJI" collide with "Shivaji", and lets a lookup on
    // Font_Code match in any letter case. The primary key is a second, separate source of
    // duplicate errors.
    main.execute(
        "CREATE TABLE FontCode (Font_Code_Id INTEGER PRIMARY KEY, Font_Code TEXT COLLATE NOCASE NOT NULL UNIQUE, "
        "FileType TEXT, OPType TEXT, DefaultFont TEXT)");
    main.execute("INSERT INTO FontCode VALUES (?, ?, ?, ?, ?)", {1160101, "Shree-Lipi sl30", "NW01", "01", "SHREE708"});
    main.execute("INSERT INTO FontCode VALUES (?, ?, ?, ?, ?)", {1250103, "Shivaji", "NW01", "01", "Shivaji01"});
    main.execute("INSERT INTO FontCode VALUES (?, ?, ?, ?, ?)", {1100004, "Ascii (English) Files", "03", "", "Arial"});
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(DbTest, OpeningRaisesTheJetNumbers) {
  EXPECT_EQ(jetError([&] { Database::open(dir_ / "Missing.dll"); }), kFileNotFound);
  // Read-only wins over create: asking for both on a missing file raises the same number as a
  // plain open, and doesn't make the file.
  EXPECT_EQ(jetError([&] { Database::open(dir_ / "Missing.dll", {.readOnly = true, .create = true}); }), kFileNotFound);
  std::ofstream(dir_ / "notes.dll") << "this is a text file, long enough to carry a header of sorts........";
  EXPECT_EQ(jetError([&] { Database::open(dir_ / "notes.dll"); }), kUnrecognisedFormat);
  EXPECT_EQ(jetError([&] { Database::open(dir_); }), kCannotOpenFile);
}

TEST_F(DbTest, FilesAreFoundWithoutLetterCase) {
  fs::create_directories(dir_ / "Karvelo Shared");
  Database::open(dir_ / "Karvelo Shared" / "User.dll", {.create = true}).execute("CREATE TABLE EnglishList (Font_Name TEXT)");
  EXPECT_EQ(karvelo::resolveNoCase(dir_ / "karvelo shared" / "user.DLL"), dir_ / "Karvelo Shared" / "User.dll");
  Database user = Database::open(dir_ / "KARVELO SHARED" / "user.dll", {.readOnly = true});
  EXPECT_TRUE(user.hasTable("englishlist"));
  // With no match in any letter case, the path comes back as it was given, so the later open is
  // what reports the missing file.
  EXPECT_EQ(karvelo::resolveNoCase(dir_ / "nowhere" / "x.dll"), dir_ / "nowhere" / "x.dll");
  // path() gives the spelling found on disk, not the one asked for. Link paths below rely on the
  // same resolving.
  EXPECT_EQ(Database::open(dir_ / "main.DLL").path(), dir_ / "Main.dll");
}

TEST_F(DbTest, NoCurrentRecordAndUnknownNames) {
  Database db = Database::open(dir_ / "Main.dll");
  // An empty result stands at Bof and Eof at once. Moving to either end raises an error, so a
  // caller has to test Eof or RecordCount before MoveFirst or MoveLast.
  Recordset none = db.openQuery("SELECT * FROM FontCode WHERE Font_Code = ?", {"no such code"});
  EXPECT_TRUE(none.Bof());
  EXPECT_TRUE(none.Eof());
  EXPECT_EQ(none.RecordCount(), 0);
  EXPECT_EQ(jetError([&] { none.MoveLast(); }), kNoCurrentRecord);
  EXPECT_EQ(jetError([&] { none.MoveFirst(); }), kNoCurrentRecord);
  EXPECT_EQ(jetError([&] { none.Field("Font_Code_Id"); }), kNoCurrentRecord);

  // The fourth argument is the sort column. By Font_Code the last row is "Shree-Lipi sl30"; by id
  // it would be "Shivaji" (1250103), so the check after MoveLast shows that the order was applied.
  Recordset all = db.openTable("fontcode", {}, {}, "Font_Code");
  EXPECT_EQ(all.RecordCount(), 3);
  EXPECT_EQ(all.Field(1).text(), "Ascii (English) Files");
  all.MoveLast();
  EXPECT_EQ(all.Field("FONT_CODE").text(), "Shree-Lipi sl30");
  // The first MoveNext past the last row is allowed and sets Eof. Only a further one raises, which
  // is what lets a loop run until Eof without catching anything.
  all.MoveNext();
  EXPECT_TRUE(all.Eof());
  EXPECT_EQ(jetError([&] { all.MoveNext(); }), kNoCurrentRecord);
  EXPECT_EQ(jetError([&] { all.Field(0); }), kNoCurrentRecord);
  // The recordset is still at Eof here, yet an unknown column gives kItemNotFound and not
  // kNoCurrentRecord: column names are looked up without needing a current row.
  EXPECT_EQ(jetError([&] { all.FieldIndex("Font_Name"); }), kItemNotFound);

  EXPECT_EQ(jetError([&] { db.openTable("FontList"); }), kTableNotFound);
  EXPECT_EQ(jetError([&] { db.openQuery("SELECT * FROM FontList WHERE Font_Name = ?", {"x"}); }), kTableNotFound);
  EXPECT_EQ(jetError([&] { db.columnNames("Nowhere"); }), kTableNotFound);
  // Jet takes a name it doesn't know in a query for a parameter without a value, so a misspelt
  // column is reported as too few parameters. A missing table has its own number, and dropTable
  // uses yet another for it.
  EXPECT_EQ(jetError([&] { db.openQuery("SELECT Font_Nmae FROM FontCode"); }), kTooFewParameters);
  EXPECT_EQ(jetError([&] { db.dropTable("Nowhere"); }), kItemNotFound);
}

TEST_F(DbTest, DuplicatesRaise3022AndNamesCompareWithoutCase) {
  Database db = Database::open(dir_ / "Main.dll");
  // Id 1 is free, so the clash can come only from Font_Code, compared without case. The recordset
  // below turns this round: the name is new and the id 1160101 is taken.
  EXPECT_EQ(jetError([&] { db.execute("INSERT INTO FontCode (Font_Code_Id, Font_Code) VALUES (?, ?)", {1, "SHIVAJI"}); }),
            kDuplicateKey);
  Recordset rs = db.openTable("FontCode");
  rs.AddNew();
  rs.SetField("Font_Code_Id", 1160101);
  rs.SetField("Font_Code", "another");
  // The clash surfaces at Update, when the row is written, and not at the SetField calls that
  // filled it.
  EXPECT_EQ(jetError([&] { rs.Update(); }), kDuplicateKey);
  rs.CancelUpdate();

  Recordset found = db.openQuery("SELECT Font_Code_Id FROM FontCode WHERE Font_Code = ?", {"shree-LIPI SL30"});
  ASSERT_EQ(found.RecordCount(), 1);
  EXPECT_EQ(found.Field(0).integer(), 1160101);
}

TEST_F(DbTest, ValuesAreBoundAndIdentifiersQuoted) {
  Database db = Database::open(dir_ / "Main.dll");
  // A name with both quote characters in it, as table and as value.
  const std::string table = "Fonts \"of\" O'Brien's";
  db.execute("CREATE TABLE " + quoteIdentifier(table) + " (" + quoteIdentifier("Font \"Name\"") + " TEXT COLLATE NOCASE)");
  // Pasted into the SQL text, this value would close its string and carry a DROP TABLE along.
  // Bound, it is plain data, and the hasTable check below confirms that FontCode is still there.
  db.execute("INSERT INTO " + quoteIdentifier(table) + " VALUES (?)", {"Ba'al \"Deva\"; DROP TABLE FontCode; --"});
  Recordset rs = db.openTable(table);
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.FieldName(0), "Font \"Name\"");
  EXPECT_EQ(rs.Field(0).text(), "Ba'al \"Deva\"; DROP TABLE FontCode; --");
  EXPECT_EQ(db.openQuery("SELECT * FROM " + quoteIdentifier(table) + " WHERE " + quoteIdentifier("Font \"Name\"") + " = ?",
                         {"BA'AL \"DEVA\"; drop table fontcode; --"})
                .RecordCount(),
            1);
  EXPECT_TRUE(db.hasTable("FontCode"));
  // The list is sorted by name, not by creation.
  EXPECT_EQ(db.tableNames(), (std::vector<std::string>{"FontCode", table}));
  // LIKE with the pattern's own wildcards taken literally.
  db.execute("INSERT INTO " + quoteIdentifier(table) + " VALUES (?)", {"100% Deva_x"});
  // This row is the trap. Unescaped, the pattern would be "%% Deva_%", where the underscore
  // matches the extra "a", so both "100% Deva_x" and "100 Devaax" would be found. Escaped, only
  // the first one is.
  db.execute("INSERT INTO " + quoteIdentifier(table) + " VALUES (?)", {"100 Devaax"});
  EXPECT_EQ(db.openQuery("SELECT * FROM " + quoteIdentifier(table) + " WHERE " + quoteIdentifier("Font \"Name\"") +
                             " LIKE ? ESCAPE '\\'",
                         {"%" + escapeLike("% Deva_") + "%"})
                .RecordCount(),
            1);
  // The number of values is checked against the placeholders. SQLite itself would run the
  // statement with the unbound one as NULL.
  EXPECT_EQ(jetError([&] { db.execute("SELECT ?", {}); }), kTooFewParameters);
}

TEST_F(DbTest, TextIsEightBitInsideAndUtf8InTheFile) {
  Database db = Database::open(dir_ / "Main.dll");
  std::string all;
  // The loop starts at 1, so the text holds 255 different bytes without a NUL. That includes the
  // bytes Windows-1252 leaves undefined, such as 0x81, which have to survive the round trip too.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  db.execute("UPDATE FontCode SET DefaultFont = ? WHERE Font_Code_Id = ?", {all, 1250103});
  EXPECT_EQ(db.openQuery("SELECT DefaultFont FROM FontCode WHERE Font_Code_Id = 1250103").Field(0).text(), all);
  // The file holds UTF-8: byte 0xE9 is U+00E9, byte 0x81 is U+0081.
  db.execute("UPDATE FontCode SET DefaultFont = ? WHERE Font_Code_Id = ?", {"\xE9\x81", 1250103});
  // A raw statement is used because reading through the layer would convert the text back and hide
  // how it is stored.
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db.handle(), "SELECT hex(DefaultFont) FROM FontCode WHERE Font_Code_Id = 1250103", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "C3A9C281");
  sqlite3_finalize(st);
}

TEST_F(DbTest, RecordsetsAddChangeAndDeleteRows) {
  Database db = Database::open(dir_ / "Main.dll");
  Recordset rs = db.openTable("FontCode", "Font_Code = ?", {"shivaji"});
  ASSERT_EQ(rs.RecordCount(), 1);
  // A change needs Edit or AddNew first. Without one, SetField and Update both raise, even though
  // the recordset is updatable and has a current row.
  EXPECT_EQ(jetError([&] { rs.SetField("DefaultFont", "x"); }), kUpdateWithoutEdit);
  EXPECT_EQ(jetError([&] { rs.Update(); }), kUpdateWithoutEdit);
  rs.MoveLast();
  rs.Edit();
  rs.SetField("DefaultFont", "Shivaji05");
  // A pending value is already visible through the same recordset before Update; the query after
  // Update shows that it reached the table.
  EXPECT_EQ(rs.Field("DefaultFont").text(), "Shivaji05");
  rs.Update();
  EXPECT_EQ(db.openQuery("SELECT DefaultFont FROM FontCode WHERE Font_Code_Id = 1250103").Field(0).text(), "Shivaji05");

  rs.AddNew();
  rs.SetField(0, 1430103);
  rs.SetField(1, "Jagran");
  rs.Update();
  // After Update the added row is the current one. It also joins the recordset although "Jagran"
  // doesn't meet the condition the recordset was opened with, so RecordCount goes from 1 to 2.
  EXPECT_EQ(rs.Field("Font_Code").text(), "Jagran");
  EXPECT_TRUE(rs.Field("DefaultFont").isNull());
  EXPECT_EQ(rs.RecordCount(), 2);

  rs.MoveFirst();
  rs.Delete();
  // Delete leaves the position on the removed row: reading it raises kRecordDeleted while
  // RecordCount has already dropped. MoveNext is needed to reach the next row.
  EXPECT_EQ(jetError([&] { rs.Field(0); }), kRecordDeleted);
  EXPECT_EQ(rs.RecordCount(), 1);
  rs.MoveNext();
  EXPECT_EQ(rs.Field(1).text(), "Jagran");
  // Three rows at the start, plus Jagran, less Shivaji, makes three.
  EXPECT_EQ(db.openQuery("SELECT count(*) FROM FontCode").Field(0).integer(), 3);

  // A recordset keeps its connection after the database object has gone.
  Recordset kept = Database::open(dir_ / "Main.dll").openTable("FontCode", "Font_Code_Id = ?", {1430103});
  kept.Edit();
  kept.SetField("OPType", "01");
  kept.Update();
  EXPECT_EQ(db.openQuery("SELECT OPType FROM FontCode WHERE Font_Code_Id = 1430103").Field(0).text(), "01");

  // Rows from openQuery can't be edited even when the database is open for writing; openTable is
  // the way to an updatable recordset.
  EXPECT_EQ(jetError([&] { db.openQuery("SELECT * FROM FontCode").Edit(); }), kReadOnly);
  Database ro = Database::open(dir_ / "Main.dll", {.readOnly = true});
  Recordset roRs = ro.openTable("FontCode");
  EXPECT_FALSE(roRs.Updatable());
  EXPECT_EQ(jetError([&] { roRs.Edit(); }), kReadOnly);
  EXPECT_EQ(jetError([&] { ro.execute("DELETE FROM FontCode"); }), kReadOnly);
}

// User.dll's FontCode, Product and Vender stand for those of Main.dll once they are links.
TEST_F(DbTest, LinkedTablesReachTheSourceRows) {
  {
    // The block closes User.dll, so the link checked afterwards has to come from what was stored
    // in the file and not from memory.
    Database user = Database::open(dir_ / "User.dll", {.create = true});
    user.execute("CREATE TABLE FontCode (Font_Code_Id INTEGER, Font_Code TEXT COLLATE NOCASE, FileType TEXT, OPType TEXT, "
                 "DefaultFont TEXT)");
    user.execute("CREATE TABLE UserList (Font_Name TEXT COLLATE NOCASE, Product_Name TEXT, Font_Code TEXT COLLATE NOCASE)");
    // A link may not cover a table that already has the name, so the local FontCode must be
    // dropped first. The two failures after that differ: a source file without the table gives
    // kObjectNotFound, a missing source file kFileNotFound.
    EXPECT_EQ(jetError([&] { user.linkTable("FontCode", dir_ / "Main.dll", "FontCode"); }), kTableExists);
    user.dropTable("FontCode");
    EXPECT_EQ(jetError([&] { user.linkTable("Product", dir_ / "Main.dll", "Product"); }), kObjectNotFound);
    EXPECT_EQ(jetError([&] { user.linkTable("Product", dir_ / "None.dll", "Product"); }), kFileNotFound);
    user.linkTable("FontCode", dir_ / "main.dll", "FontCode");
  }
  Database user = Database::open(dir_ / "User.dll");
  // The link was made with "main.dll" but keeps the spelling on disk. A table that isn't a link
  // has an empty connect string, which is how callers tell the two apart.
  EXPECT_EQ(user.linkConnect("fontcode"), ";DATABASE=" + (dir_ / "Main.dll").string());
  EXPECT_EQ(user.linkConnect("UserList"), "");
  EXPECT_EQ(user.tableNames(), (std::vector<std::string>{"FontCode", "UserList"}));
  // Links are recorded in a table of their own, which tableNames leaves out unless it is called
  // with true.
  EXPECT_EQ(user.tableNames(true), (std::vector<std::string>{"FontCode", "MSysKarveloLinks", "UserList"}));
  EXPECT_EQ(user.columnNames("FontCode"),
            (std::vector<std::string>{"Font_Code_Id", "Font_Code", "FileType", "OPType", "DefaultFont"}));

  // Reads, joins and writes through the link reach Main.dll.
  user.execute("INSERT INTO UserList VALUES (?, ?, ?)", {"My Shivaji", "Mine", "SHIVAJI"});
  Recordset joined = user.openQuery(
      "SELECT DISTINCT FontCode.Font_Code_Id FROM FontCode INNER JOIN UserList ON FontCode.Font_Code = UserList.Font_Code");
  ASSERT_EQ(joined.RecordCount(), 1);
  EXPECT_EQ(joined.Field(0).integer(), 1250103);

  Recordset rs = user.openTable("FontCode", "Font_Code = ?", {"Shivaji"});
  rs.Edit();
  rs.SetField("DefaultFont", "Shivaji02");
  rs.Update();
  user.execute("UPDATE FontCode SET OPType = ? WHERE Font_Code_Id = ?", {"02", 1160101});
  user.execute("INSERT INTO FontCode (Font_Code_Id, Font_Code) VALUES (?, ?)", {1430103, "Jagran"});
  // Id 1 is unused, so the refusal comes from the unique Font_Code of the source table: its
  // constraints hold for writes through the link.
  EXPECT_EQ(jetError([&] { user.execute("INSERT INTO FontCode (Font_Code_Id, Font_Code) VALUES (?, ?)", {1, "jagran"}); }),
            kDuplicateKey);
  {
    Database main = Database::open(dir_ / "Main.dll", {.readOnly = true});
    EXPECT_EQ(main.openQuery("SELECT DefaultFont FROM FontCode WHERE Font_Code_Id = 1250103").Field(0).text(), "Shivaji02");
    EXPECT_EQ(main.openQuery("SELECT OPType FROM FontCode WHERE Font_Code_Id = 1160101").Field(0).text(), "02");
    // Main.dll is opened directly here, past the link. The three starting rows and the Jagran row
    // inserted through User.dll make four.
    EXPECT_EQ(main.openQuery("SELECT count(*) FROM FontCode").Field(0).integer(), 4);
  }
  user.execute("DELETE FROM FontCode WHERE Font_Code = ?", {"jagran"});
  EXPECT_EQ(Database::open(dir_ / "Main.dll").openQuery("SELECT count(*) FROM FontCode").Field(0).integer(), 3);

  // A link under another name than its source table: queries read it, recordsets write it.
  user.linkTable("Codes", dir_ / "Main.dll", "FontCode");
  EXPECT_EQ(user.openQuery("SELECT count(*) FROM Codes").Field(0).integer(), 3);
  Recordset codes = user.openTable("codes", "Font_Code_Id = ?", {1100004});
  codes.Edit();
  codes.SetField("DefaultFont", "Times New Roman");
  codes.Update();
  EXPECT_EQ(user.openQuery("SELECT DefaultFont FROM FontCode WHERE Font_Code_Id = 1100004").Field(0).text(),
            "Times New Roman");
  user.dropTable("Codes");
  EXPECT_FALSE(user.hasTable("Codes"));

  // A link whose source has gone.
  fs::rename(dir_ / "Main.dll", dir_ / "Moved.dll");
  Database orphan = Database::open(dir_ / "User.dll", {.readOnly = true});
  // openTable follows the link itself and can report the missing file. A query only sees a name it
  // can't resolve, so the same dead link gives a different number there. Tables of User.dll's own
  // stay usable.
  EXPECT_EQ(jetError([&] { orphan.openTable("FontCode"); }), kFileNotFound);
  EXPECT_EQ(jetError([&] { orphan.openQuery("SELECT * FROM FontCode"); }), kTableNotFound);
  EXPECT_EQ(orphan.openTable("UserList").RecordCount(), 1);
}

TEST_F(DbTest, DataSourceNamesResolveThroughTheRegistry) {
  karvelo::clsRegistry reg(dir_ / "registry.ini");
  EXPECT_EQ(jetError([&] { Database::openDataSource("dsn_main", reg); }), kOdbcConnectionFailed);
  registerDataSource(reg, "dsn_main", dir_ / "Main.dll");
  // Key and value names are matched without case: registered as "dsn_main", the source is found as
  // "DSN_MAIN" here and as "DSN_Main" in the open below.
  EXPECT_EQ(reg.ReadValue(karvelo::kHkeyLocalMachine, "SOFTWARE\\ODBC\\ODBC.INI\\DSN_MAIN", "dbq"), (dir_ / "Main.dll").string());
  Database db = Database::openDataSource("DSN_Main", reg, defaultLogin(reg), {.readOnly = true});
  EXPECT_EQ(db.openQuery("SELECT count(*) FROM FontCode").Field(0).integer(), 3);

  EXPECT_EQ(defaultLogin(reg).user, "sa");
  EXPECT_EQ(defaultLogin(reg).password, "");
  // The login is read from the registry at each call, so a value written now replaces the fallback
  // user in the next result.
  reg.WriteValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo\\Database", "User", "karvelo");
  EXPECT_EQ(defaultLogin(reg).user, "karvelo");
}

// What a column's declared type says and what a binary column holds, read back with SQLite's own view of them.
std::string sqliteView(Database& db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &st, nullptr);
  std::string out;
  // A statement that doesn't compile leaves st null, and SQLite's step then gives no row. The
  // result is an empty string, which fails the caller's comparison.
  if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  return out;
}

TEST_F(DbTest, TablesMadeWithTypedColumnsTakeRowsAndStreamThemBack) {
  Database db = Database::open(dir_ / "Main.dll");
  const std::string name = "Caf\xE9 \"list\"";  // a legacy byte and quotes in the name
  db.createTable(name, {{"Word", "TEXT(50)"}, {"Picture", "LONGBINARY"}, {"Count", "LONG"}, {"Note", "LONGTEXT"}});
  EXPECT_EQ(db.columns(name), (std::vector<Column>{{"Word", "TEXT(50)"}, {"Picture", "LONGBINARY"}, {"Count", "LONG"},
                                                   {"Note", "LONGTEXT"}}));
  EXPECT_EQ(jetError([&] { db.createTable("caf\xE9 \"LIST\"", {{"a", "TEXT"}}); }), kTableExists);
  // A column type can't be quoted like a name, so createTable has to refuse text that isn't a
  // plain type. "TEXT(50)" passes, while a second size or trailing SQL is rejected before a table
  // is made, as the hasTable check shows.
  EXPECT_EQ(jetError([&] { db.createTable("Bad", {{"a", "TEXT); DROP TABLE FontCode; --"}}); }), kInvalidArgument);
  EXPECT_EQ(jetError([&] { db.createTable("Bad", {{"a", "TEXT(5)(6)"}}); }), kInvalidArgument);
  EXPECT_EQ(jetError([&] { db.createTable("Bad", {}); }), kInvalidArgument);
  EXPECT_FALSE(db.hasTable("Bad"));
  EXPECT_EQ(jetError([&] { db.inserter(name, {"Word", "Missing"}); }), kItemNotFound);

  // Bytes for the binary column go in as they are; text goes through the Windows-1252 bridge.
  const std::string bytes("\x00\x81\xE9\xFF", 4);
  {
    Inserter in = db.inserter("CAF\xE9 \"List\"", {"word", "picture", "count"});
    in.append({"\xE9t\xE9", bytes, 7});
    // Fewer values than named columns are accepted: Picture and Count become NULL in this row, as
    // does Note, which the inserter doesn't name.
    in.append({"two"});
  }
  // This SQL goes to SQLite unconverted, so the name is written in UTF-8 with its quotes doubled.
  // The picture keeps its four bytes, including the leading zero, while each 0xE9 in the word is
  // stored as C3A9.
  EXPECT_EQ(sqliteView(db, "SELECT typeof(Picture) || ':' || hex(Picture) || ':' || hex(Word) FROM \"Caf\xC3\xA9 \"\"list\"\"\" "
                           "WHERE Count = 7"),
            "blob:0081E9FF:C3A974C3A9");
  Reader reader = db.read(name);
  std::vector<Value> row;
  ASSERT_TRUE(reader.next(row));
  EXPECT_EQ(row, (std::vector<Value>{"\xE9t\xE9", bytes, 7, nullptr}));
  ASSERT_TRUE(reader.next(row));
  EXPECT_EQ(row, (std::vector<Value>{"two", nullptr, nullptr, nullptr}));
  EXPECT_FALSE(reader.next(row));
  // Reading on after the end is allowed and keeps giving false.
  EXPECT_FALSE(reader.next(row));
  EXPECT_EQ(db.tableNames(), (std::vector<std::string>{name, "FontCode"}));

  db.renameTable(name, "Kept");
  EXPECT_EQ(db.openTable("kept").RecordCount(), 2);
  EXPECT_EQ(jetError([&] { db.renameTable("Kept", "fontcode"); }), kTableExists);
  EXPECT_EQ(jetError([&] { db.renameTable("Gone", "Other"); }), kTableNotFound);
  EXPECT_EQ(jetError([&] { db.read("Gone"); }), kTableNotFound);
}

TEST_F(DbTest, SavepointsKeepOrUndoTheirChanges) {
  Database db = Database::open(dir_ / "Main.dll");
  // Counts through the same database object, so it sees changes that a savepoint hasn't yet kept.
  auto count = [&] { return db.openQuery("SELECT count(*) FROM FontCode").Field(0).integer(); };
  {
    Savepoint undone(db, "first");
    db.execute("DELETE FROM FontCode WHERE Font_Code_Id = ?", {1160101});
    EXPECT_EQ(count(), 2);
  }
  EXPECT_EQ(count(), 3) << "a savepoint that goes without release undoes its changes";
  {
    Savepoint outer(db, "outer");
    db.execute("DELETE FROM FontCode WHERE Font_Code_Id = ?", {1160101});
    Savepoint inner(db, "inner");
    db.execute("DELETE FROM FontCode WHERE Font_Code_Id = ?", {1250103});
    // Three rows become two in the outer savepoint and one in the inner. The rollback brings back
    // only 1250103, and releasing the outer keeps the first deletion, so two remain. Both objects
    // are then destroyed without undoing more.
    inner.rollback();
    outer.release();
  }
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(Database::open(dir_ / "Main.dll").openQuery("SELECT count(*) FROM FontCode").Field(0).integer(), 2);
}

// Opens of one file share one connection: a table is read while another table of the file is written, a
// read-only open refuses changes itself, and a file put in place of another gets a connection of its own.
TEST_F(DbTest, OneConnectionPerFile) {
  auto connections = [] {
    // Sorted so that a comparison doesn't depend on the order in which connections are listed.
    std::vector<fs::path> open = openConnections();
    std::sort(open.begin(), open.end());
    return open;
  };
  ASSERT_TRUE(connections().empty());
  Database reading = Database::open(dir_ / "Main.dll", {.readOnly = true});
  Database writing = Database::open(dir_ / "MAIN.dll");
  EXPECT_EQ(connections(), std::vector<fs::path>{dir_ / "Main.dll"});
  // Being read-only belongs to the Database object and not to the connection, which these two
  // share.
  EXPECT_TRUE(reading.readOnly());
  EXPECT_FALSE(writing.readOnly());

  writing.createTable("Copy", {{"Font_Code", "TEXT(50)"}});
  Reader source = reading.read("FontCode");
  std::vector<Value> row;
  {
    Savepoint all(writing, "copy");
    Inserter into = writing.inserter("Copy", {"Font_Code"});
    while (source.next(row)) into.append({row[1]});
    // The release comes after the loop has read the source to its end. If the copy stopped
    // halfway, the savepoint would go without it and no partial Copy table rows would stay.
    all.release();
  }
  EXPECT_EQ(reading.openQuery("SELECT count(*) FROM Copy").Field(0).integer(), 3);

  EXPECT_EQ(jetError([&] { reading.execute("DELETE FROM Copy"); }), kReadOnly);
  // RETURNING makes a DELETE give rows like a query, so openQuery has to judge whether the
  // statement writes and not just whether it returns something.
  EXPECT_EQ(jetError([&] { reading.openQuery("DELETE FROM Copy RETURNING *"); }), kReadOnly);
  EXPECT_EQ(jetError([&] { reading.inserter("Copy", {"Font_Code"}); }), kReadOnly);
  EXPECT_EQ(jetError([&] { reading.createTable("More", {{"a", "TEXT"}}); }), kReadOnly);
  EXPECT_EQ(jetError([&] { reading.renameTable("Copy", "Other"); }), kReadOnly);
  EXPECT_EQ(jetError([&] { reading.dropTable("Copy"); }), kReadOnly);
  EXPECT_FALSE(reading.openTable("Copy").Updatable());
  EXPECT_EQ(writing.openQuery("SELECT count(*) FROM Copy").Field(0).integer(), 3);

  // Another file renamed over the name: a new open reaches the new file, the old connection its own.
  {
    Database other = Database::open(dir_ / "Other.dll", {.create = true});
    other.createTable("Only", {{"a", "TEXT"}});
  }
  // Renaming over Main.dll doesn't touch the old file while it is open: its connection goes on
  // using it, and so "Copy" is still found. Sharing therefore can't go by path alone, and two
  // connections are expected at the end.
  fs::rename(dir_ / "Other.dll", dir_ / "Main.dll");
  Database renewed = Database::open(dir_ / "Main.dll");
  EXPECT_EQ(renewed.tableNames(), std::vector<std::string>{"Only"});
  EXPECT_TRUE(writing.hasTable("Copy"));
  EXPECT_EQ(connections().size(), 2u);
}

// A file that holds anything but is not a database is refused before SQLite could take it for an empty one,
// and it is left as it was.
TEST_F(DbTest, AShortFileThatIsNotADatabaseIsNeverWritten) {
  std::ofstream(dir_ / "short.dll", std::ios::binary) << "x";
  // The CREATE TABLE is chained on so that an open that let the file through would go on to write
  // to it; the size check then shows the single byte is untouched.
  EXPECT_EQ(jetError([&] { Database::open(dir_ / "short.dll").execute("CREATE TABLE t (a)"); }), kUnrecognisedFormat);
  EXPECT_EQ(fs::file_size(dir_ / "short.dll"), 1u);
}

TEST(DbValue, TextAndNumbers) {
  EXPECT_EQ(Value().text(), "");
  EXPECT_EQ(Value(1100004).text(), "1100004");
  EXPECT_EQ(Value(2.0).text(), "2");
  // Blanks around a number are ignored, but the rest has to be a number entirely: "11x" gives no
  // value instead of 11. Null gives no value either, so it can't pass for zero.
  EXPECT_EQ(Value(" 1160101 ").integer(), 1160101);
  EXPECT_EQ(Value("11x").integer(), std::nullopt);
  EXPECT_EQ(Value().integer(), std::nullopt);
}

}  // namespace

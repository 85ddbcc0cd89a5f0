// The folder program's table sources on real files: the statements their copies render, the tables they list,
// the copies they make through the table layer, and the scratch database of the dBASE source.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db.h"
#include "documenttranscoder.h"
#include "properties.h"
#include "tables.h"
#include "tablesources.h"

namespace karvelo::batch {
namespace {

namespace fs = std::filesystem;
using tables::Value;

class TableSources : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/karvelo-sources-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // An Access database with the tables Items (three records, a Null among them), Customers (empty), a link to
  // a table of another database and a view.
  std::string shop() {
    const fs::path other = dir / "other.mdb";
    {
      db::Database o = db::Database::open(other, {.create = true});
      o.createTable("Far", {{"A", "TEXT(10)"}});
    }
    const fs::path file = dir / "Shop.mdb";
    db::Database d = db::Database::open(file, {.create = true});
    d.createTable("Items", {{"Name", "TEXT(20)"}, {"Price", "DOUBLE"}, {"Qty", "LONG"}});
    d.execute("INSERT INTO Items VALUES (?, ?, ?)", {Value("pen"), Value(2.5), Value(10)});
    d.execute("INSERT INTO Items VALUES (?, ?, ?)", {Value(), Value(1.25), Value(3)});
    d.execute("INSERT INTO Items VALUES (?, ?, ?)", {Value("ink"), Value(), Value(7)});
    d.createTable("Customers", {{"Who", "TEXT(30)"}, {"City", "TEXT(30)"}});
    d.linkTable("Linked", other, "Far");
    d.execute("CREATE VIEW Cheap AS SELECT Name FROM Items");
    return file.string();
  }

  // A dBASE table with the fields ID and NAME.
  void dbf(const fs::path& folder, const std::string& name, const std::vector<std::pair<int, std::string>>& rows) {
    fs::create_directories(folder);
    tables::Database d = tables::Workspace::OpenDatabase(folder.string(), false, false, "dBASE IV;");
    tables::TableDef t = tables::Database::CreateTableDef(name);
    t.CreateField("ID", tables::dbLong, 4);
    t.CreateField("NAME", tables::dbText, 8);
    d.AppendTableDef(t);
    tables::Recordset rs = d.OpenRecordset(name);
    for (const auto& [id, text] : rows) {
      rs.AddNew();
      rs.SetField(0, Value(id));
      rs.SetField(1, text.empty() ? Value() : Value(text));
      rs.Update();
    }
  }

  // Every record of a table of the table layer, each value as text ("<null>" for Null).
  std::vector<std::vector<std::string>> rows(const std::string& database, const std::string& connect,
                                             const std::string& table) {
    std::vector<std::vector<std::string>> out;
    tables::Database d = tables::Workspace::OpenDatabase(database, false, true, connect);
    for (tables::Recordset rs = d.OpenRecordset(table); !rs.Eof(); rs.MoveNext()) {
      std::vector<std::string> row;
      for (int i = 0; i < rs.FieldCount(); ++i)
        row.push_back(rs.FieldValue(i).isNull() ? "<null>" : rs.FieldValue(i).text());
      out.push_back(row);
    }
    return out;
  }

  fs::path dir;
};

TEST(TableSourceRules, TypeNamesOfTheTableCodes) {
  const std::pair<int, const char*> cases[] = {
      {0, ""},           {1, ""},           {2, ""},           {11, "dBASE III"},   {12, "dBASE IV"},
      {13, "dBASE 5.0"}, {14, ""},          {21, "Excel 3.0"}, {22, "Excel 4.0"},   {23, "Excel 5.0"},
      {24, "Excel 97"},  {25, "Excel 8.0"}, {26, ""},          {31, "HTML Export"}, {41, "Paradox 3.x"},
      {42, "Paradox 4.x"}, {43, "Paradox 5.x"}, {51, "Text"}, {52, ""},         {-1, ""}};
  for (const auto& [code, name] : cases) EXPECT_EQ(IsamTypeName(code), name) << code;
}

TEST(TableSourceRules, WorksheetsAmongTheNamesOfAWorkbook) {
  const std::pair<const char*, bool> cases[] = {
      {"Sheet1$", true}, {"'My Sheet$'", true}, {"Sheet1$Print_Area", false}, {"Sheet1", false},
      {"ab", true},      {"abc", false},        {"a$bc", true},               {"$abc", false}};
  for (const auto& [name, sheet] : cases) EXPECT_EQ(IsWorksheetName(name), sheet) << name;
}

TEST(TableSourceRules, SelectListsAndRenderedStatements) {
  EXPECT_EQ(BracketFieldList({"a", "b", "c"}), "[a],[b],[c]");
  EXPECT_EQ(BracketFieldList({"a"}), "[a]");
  EXPECT_EQ(BracketFieldList({"first name"}), "[first name]");
  EXPECT_EQ(BracketFieldList({"", "x", "y"}), "");
  EXPECT_EQ(BracketFieldList({"odd]name"}), "[odd]]name]") << "a bracket in a name never ends it early";
  EXPECT_THROW(BracketFieldList({}), RunTimeError);

  CopyStatement access;
  access.fields = {"Name", "City"};
  access.intoTable = "Orders";
  access.outputDatabase = "/out/Sales.mdb";
  access.sourceTable = "Orders";
  EXPECT_EQ(access.render(), "SELECT [Name],[City]\r\nINTO [Orders]\r\nIN '/out/Sales.mdb'\r\nFROM [Orders]");
  access.outputDatabase = "/out/O'Brien.mdb";
  EXPECT_EQ(access.render(), "SELECT [Name],[City]\r\nINTO [Orders]\r\nIN '/out/O''Brien.mdb'\r\nFROM [Orders]");

  CopyStatement isam;
  isam.form = CopyStatement::Form::Isam;
  isam.fields = {"Id", "Name"};
  isam.isamType = "Text";
  isam.outputDatabase = "/out/";
  isam.intoTable = "Out.txt";
  isam.sourceTable = "CUSTOMER_DBF";
  EXPECT_EQ(isam.render(), "SELECT [Id],[Name]\r\nINTO [Text;Database=/out/].[Out.txt]\r\nFROM [CUSTOMER_DBF]");
  EXPECT_EQ(isam.outputConnect(), "Text;");

  EXPECT_EQ(JoinPath("/out/", "a.mdb"), "/out/a.mdb");
  EXPECT_EQ(JoinPath("/out", "a.mdb"), "/out/a.mdb") << "a folder without its separator still holds the file";
  EXPECT_EQ(JoinPath("", "a.mdb"), "a.mdb");
}

TEST_F(TableSources, AnAccessSourceListsItsOwnTablesCountsRecordsAndCopies) {
  const std::string in = shop();
  clsAccess source;
  EXPECT_EQ(source.GetTables({}, 1, "Shop.mdb", dir.string() + "/"), (std::vector<std::string>{"Customers", "Items"}))
      << "links, views and system tables are not listed";
  EXPECT_NE(source.ConnectionString().find("Data Source=" + in + ";"), std::string::npos);

  tables::Recordset* items = source.GetFields({}, 1, "Shop.mdb", dir.string() + "/", "Items");
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->FieldCount(), 3);
  EXPECT_EQ(source.GetTotalRecords(), 3);
  ASSERT_NE(source.GetFields({}, 1, "Shop.mdb", dir.string() + "/", "Customers"), nullptr);
  EXPECT_EQ(source.GetTotalRecords(), 0);
  EXPECT_EQ(source.GetFields({}, 1, "Shop.mdb", dir.string() + "/", "Nothing"), nullptr);

  // Into a new database of each version, and into one that is there: its tables stay and the copy is added.
  fs::create_directories(dir / "out");
  const std::string out = (dir / "out").string() + "/";
  ASSERT_TRUE(source.Convert({"Name", "Price", "Qty"}, {}, 1, "Shop.mdb", dir.string() + "/", "Items", {}, {}, {},
                             {}, 1, "v97.mdb", out, "Items"));
  EXPECT_EQ(source.Statement(),
            "SELECT [Name],[Price],[Qty]\r\nINTO [Items]\r\nIN '" + out + "v97.mdb'\r\nFROM [Items]");
  EXPECT_EQ(EmptyMdbVersion(dir / "out" / "v97.mdb"), 1);
  EXPECT_EQ(rows(out + "v97.mdb", "", "Items"),
            (std::vector<std::vector<std::string>>{{"pen", "2.5", "10"}, {"<null>", "1.25", "3"}, {"ink", "<null>", "7"}}));
  ASSERT_TRUE(source.Convert({"Who"}, {}, 1, "Shop.mdb", dir.string() + "/", "Customers", {}, {}, {}, {}, 2,
                             "v2000.mdb", out, "Customers"));
  EXPECT_EQ(EmptyMdbVersion(dir / "out" / "v2000.mdb"), 2);
  ASSERT_TRUE(source.Convert({"Name"}, {}, 1, "Shop.mdb", dir.string() + "/", "Items", {}, {}, {}, {}, 2, "v97.mdb",
                             out, "Names"));
  EXPECT_EQ(EmptyMdbVersion(dir / "out" / "v97.mdb"), 1) << "an existing database is left as it is";
  tables::Database both = tables::Workspace::OpenDatabase(out + "v97.mdb", false, true, "");
  EXPECT_EQ(both.TableNames(), (std::vector<std::string>{"Items", "Names"}));

  // A copy that fails says so: the folder of a text output is not there.
  EXPECT_FALSE(source.Convert({"Name"}, {}, 1, "Shop.mdb", dir.string() + "/", "Items", {}, {}, {}, {}, 51,
                              "Items.txt", (dir / "missing").string(), "Items.txt"));
  EXPECT_FALSE(source.Statement().empty());
  // An output code outside the four families builds nothing.
  EXPECT_FALSE(source.Convert({"Name"}, {}, 1, "Shop.mdb", dir.string() + "/", "Items", {}, {}, {}, {}, 0,
                              "x.mdb", out, "Items"));
  EXPECT_EQ(source.Statement(), "");

  // Without a connection nothing is run, but the Access output is made all the same.
  clsAccess closed;
  EXPECT_FALSE(closed.Convert({"Name"}, {}, 1, "Shop.mdb", dir.string() + "/", "Items", {}, {}, {}, {}, 1,
                              "made.mdb", out, "Items"));
  EXPECT_TRUE(fs::exists(dir / "out" / "made.mdb"));
  EXPECT_EQ(closed.GetTables({}, 1, "none.mdb", dir.string() + "/"), std::vector<std::string>{});
}

TEST_F(TableSources, AnExcelSourceListsWorksheetsAndNamesItsOutputsByThem) {
  {
    tables::Database w = tables::Workspace::OpenDatabase((dir / "Book.xlsx").string(), false, false, "Excel 8.0;");
    for (const char* sheet : {"Sheet1", "Sheet2"}) {
      tables::TableDef t = tables::Database::CreateTableDef(sheet);
      t.CreateField("Word", tables::dbText, 50);
      w.AppendTableDef(t);
      tables::Recordset rs = w.OpenRecordset(std::string(sheet) + "$");
      rs.AddNew();
      rs.SetField(0, Value(std::string("in ") + sheet));
      rs.Update();
    }
  }
  const std::string folder = dir.string() + "/";
  clsExcel source;
  EXPECT_EQ(source.GetTables({}, 21, "Book.xlsx", folder), (std::vector<std::string>{"Sheet1$", "Sheet2$"}));
  ASSERT_NE(source.GetFields({}, 21, "Book.xlsx", folder, "Sheet2$"), nullptr);
  EXPECT_EQ(source.GetTotalRecords(), 1);

  // A worksheet into a workbook: the sheet is named after the source sheet, the file cut at its first "." (and,
  // left without an extension, given ".xls").
  ASSERT_TRUE(source.Convert({"Word"}, {}, 21, "Book.xlsx", folder, "Sheet2$", {}, {}, {}, {}, 25, "Out.new.xls",
                             folder, "ignored"));
  EXPECT_EQ(source.Statement(), "SELECT [Word]\r\nINTO [Excel 8.0;Database=" + folder + "Out].[Sheet2]\r\nFROM [Sheet2$]");
  EXPECT_EQ(rows(folder + "Out.xls", "Excel 8.0;", "Sheet2$"), (std::vector<std::vector<std::string>>{{"in Sheet2"}}));
  // The copy closed the connection: a second one without GetFields runs nothing.
  EXPECT_FALSE(source.Convert({"Word"}, {}, 21, "Book.xlsx", folder, "Sheet2$", {}, {}, {}, {}, 25, "Again.xls",
                              folder, "x"));
  EXPECT_FALSE(fs::exists(dir / "Again.xls"));

  // An Access output is always made in the newer format; an HTML output takes the name before its dot.
  ASSERT_NE(source.GetFields({}, 21, "Book.xlsx", folder, "Sheet1$"), nullptr);
  ASSERT_TRUE(source.Convert({"Word"}, {}, 21, "Book.xlsx", folder, "Sheet1$", {}, {}, {}, {}, 1, "Book.mdb", folder,
                             "Sheet1$"));
  EXPECT_EQ(EmptyMdbVersion(dir / "Book.mdb"), 2);
  EXPECT_EQ(rows(folder + "Book.mdb", "", "Sheet1$"), (std::vector<std::vector<std::string>>{{"in Sheet1"}}));
  ASSERT_NE(source.GetFields({}, 21, "Book.xlsx", folder, "Sheet1$"), nullptr);
  ASSERT_TRUE(source.Convert({"Word"}, {}, 21, "Book.xlsx", folder, "Sheet1$", {}, {}, {}, {}, 31, "Out.htm", folder,
                             "x"));
  EXPECT_EQ(source.Statement(), "SELECT [Word]\r\nINTO [HTML Export;Database=" + folder + "].[Out.htm]\r\nFROM [Sheet1$]");
  EXPECT_TRUE(fs::exists(dir / "Out.htm"));
  ASSERT_NE(source.GetFields({}, 21, "Book.xlsx", folder, "Sheet1$"), nullptr);
  EXPECT_FALSE(source.Convert({"Word"}, {}, 21, "Book.xlsx", folder, "Sheet1$", {}, {}, {}, {}, 31, "Out", folder, "x"))
      << "an HTML output name without a dot";
}

TEST_F(TableSources, ADbaseSourceReadsThroughTheOneLinkOfItsScratchDatabase) {
  const struct {
    const char* file;
    const char* link;
  } names[] = {{"CUSTOMER.DBF", "CUSTOMER_DBF"}, {"A.B.DBF", "A_B_DBF"}, {"plain", "plain"}};
  for (const auto& n : names) EXPECT_EQ(clsdBASE::LinkName(n.file), n.link);

  dbf(dir / "data", "A.B", {{1, "one"}, {2, ""}});
  dbf(dir / "data", "CUSTOMER", {{7, "seven"}});
  const std::string folder = (dir / "data").string() + "/";
  const fs::path state = dir / "state";
  fs::create_directories(state);

  clsdBASE source(state);
  EXPECT_EQ(source.ScratchPath(), state / "temp.mdb");
  EXPECT_EQ(source.GetTables({}, 11, "CUSTOMER.DBF", folder), std::vector<std::string>{"CUSTOMER_DBF"});
  EXPECT_EQ(EmptyMdbVersion(state / "temp.mdb"), 1) << "a missing scratch database is made in the older format";
  // Links of an earlier run go: only the link just made is listed.
  clsdBASE later(state);
  EXPECT_EQ(later.GetTables({}, 11, "A.B.DBF", folder), std::vector<std::string>{"A_B_DBF"});
  const auto links = clsdBASE::Links(state / "temp.mdb");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].provider, "dBASE III");
  EXPECT_EQ(links[0].datasource, folder);
  EXPECT_EQ(links[0].remoteTable, "A.B.DBF");

  ASSERT_NE(later.GetFields({}, 11, "A.B.DBF", folder, "A_B_DBF"), nullptr);
  EXPECT_EQ(later.GetTotalRecords(), 2);
  EXPECT_EQ(later.GetFields({}, 11, "A.B.DBF", folder, "A_B_DBF"), nullptr) << "its recordset is still open";

  fs::create_directories(dir / "out");
  const std::string out = (dir / "out").string() + "/";
  ASSERT_TRUE(later.Convert({"ID", "NAME"}, {}, 11, "A.B.DBF", folder, "A_B_DBF", {}, {}, {}, {}, 51, "Out.txt", out,
                            "Out.txt"));
  EXPECT_EQ(later.Statement(), "SELECT [ID],[NAME]\r\nINTO [Text;Database=" + out + "].[Out.txt]\r\nFROM [A_B_DBF]");
  EXPECT_EQ(rows(out, "Text;", "Out.txt"), (std::vector<std::vector<std::string>>{{"1", "one"}, {"2", "<null>"}}));
  // The copy closed the recordset with the connection.
  EXPECT_NE(later.GetFields({}, 11, "A.B.DBF", folder, "A_B_DBF"), nullptr);

  // An HTML output named without a dot keeps its whole name; an Excel one cannot be named.
  ASSERT_TRUE(later.Convert({"ID", "NAME"}, {}, 11, "A.B.DBF", folder, "A_B_DBF", {}, {}, {}, {}, 31, "Cnv_A", out,
                            "Cnv_A.htm"));
  EXPECT_TRUE(fs::exists(dir / "out" / "Cnv_A.htm"));
  EXPECT_FALSE(later.Convert({"ID"}, {}, 11, "A.B.DBF", folder, "A_B_DBF", {}, {}, {}, {}, 25, "NoDot", out, "T"));
  EXPECT_FALSE(fs::exists(dir / "out" / "NoDot"));
  // Into an Access database the link name is the source.
  ASSERT_TRUE(later.Convert({"NAME"}, {}, 11, "A.B.DBF", folder, "A_B_DBF", {}, {}, {}, {}, 1, "Cnv_A.mdb", out,
                            "A_B_DBF"));
  EXPECT_EQ(rows(out + "Cnv_A.mdb", "", "A_B_DBF"), (std::vector<std::vector<std::string>>{{"one"}, {"<null>"}}));
}

// One row for each line of the statement forms: each source into each output family, the statement it renders
// and the file its copy really writes. Folders are joined to file names with one separator, given with or without
// their own, and an HTML output of the dBASE source named without a dot keeps its whole name.
TEST_F(TableSources, EachSourceIntoEachFamilyRendersItsStatementAndWritesWhereItSays) {
  shop();
  {
    tables::Database w = tables::Workspace::OpenDatabase((dir / "Book.xlsx").string(), false, false, "Excel 8.0;");
    tables::TableDef t = tables::Database::CreateTableDef("Sheet1");
    t.CreateField("Word", tables::dbText, 50);
    w.AppendTableDef(t);
    tables::Recordset rs = w.OpenRecordset("Sheet1$");
    rs.AddNew();
    rs.SetField(0, Value("a word"));
    rs.Update();
  }
  dbf(dir, "TAX", {{1, "one"}});
  const std::string in = dir.string() + "/";
  const std::string out = (dir / "out").string();
  const std::string P = out + "/";
  const std::string scratch = (dir / "state").string();

  enum Kind { Access, Excel, dBASE };
  const struct Case {
    Kind kind;
    int code;
    std::string file, folder, table, statement, written;
  } cases[] = {
      {Access, 1, "A.mdb", P, "Items",
       "SELECT [Name]\r\nINTO [Items]\r\nIN '" + P + "A.mdb'\r\nFROM [Items]", "A.mdb"},
      {Access, 13, "Items.dbf", P, "x",
       "SELECT [Name]\r\nINTO [dBASE 5.0;Database=" + P + "].[Items.dbf]\r\nFROM [Items]", "Items.dbf"},
      {Access, 51, "Items.txt", P, "x",
       "SELECT [Name]\r\nINTO [Text;Database=" + P + "].[Items.txt]\r\nFROM [Items]", "Items.txt"},
      {Access, 25, "Book.xls", P, "Items",
       "SELECT [Name]\r\nINTO [Excel 8.0;Database=" + P + "Book.xls].[Items]\r\nFROM [Items]", "Book.xls"},
      {Access, 31, "Items.HTM", P, "x",
       "SELECT [Name]\r\nINTO [HTML Export;Database=" + P + "].[Items.HTM]\r\nFROM [Items]", "Items.HTM"},
      {Excel, 2, "B.mdb", out, "Sheet1$",
       "SELECT [Word]\r\nINTO [Sheet1$]\r\nIN '" + P + "B.mdb'\r\nFROM [Sheet1$]", "B.mdb"},
      {Excel, 51, "S.txt", P, "x",
       "SELECT [Word]\r\nINTO [Text;Database=" + P + "].[S.txt]\r\nFROM [Sheet1$]", "S.txt"},
      {Excel, 21, "Old.xls", out, "x",
       "SELECT [Word]\r\nINTO [Excel 3.0;Database=" + P + "Old].[Sheet1]\r\nFROM [Sheet1$]", "Old.xls"},
      {Excel, 31, "Page.htm", P, "x",
       "SELECT [Word]\r\nINTO [HTML Export;Database=" + P + "].[Page.htm]\r\nFROM [Sheet1$]", "Page.htm"},
      {dBASE, 1, "Cnv_TAX.mdb", P, "TAX_DBF",
       "SELECT [ID],[NAME]\r\nINTO [TAX_DBF]\r\nIN '" + P + "Cnv_TAX.mdb'\r\nFROM [TAX_DBF]", "Cnv_TAX.mdb"},
      {dBASE, 13, "Cnv_TAX.dbf", out, "Cnv_TAX.dbf",
       "SELECT [ID],[NAME]\r\nINTO [dBASE 5.0;Database=" + out + "].[Cnv_TAX.dbf]\r\nFROM [TAX_DBF]", "Cnv_TAX.dbf"},
      {dBASE, 21, "Cnv_TAX.xls", out, "TAX",
       "SELECT [ID],[NAME]\r\nINTO [Excel 3.0;Database=" + P + "Cnv_TAX].[TAX]\r\nFROM [TAX_DBF]", "Cnv_TAX.xls"},
      {dBASE, 31, "Cnv_TAX", out, "Cnv_TAX.htm",
       "SELECT [ID],[NAME]\r\nINTO [HTML Export;Database=" + out + "].[Cnv_TAX.htm]\r\nFROM [TAX_DBF]", "Cnv_TAX.htm"},
  };
  const struct Input {
    const char* file;
    const char* table;
    std::vector<std::string> fields;
    int code;
  } inputs[] = {{"Shop.mdb", "Items", {"Name"}, 1}, {"Book.xlsx", "Sheet1$", {"Word"}, 21},
                {"TAX.DBF", "TAX_DBF", {"ID", "NAME"}, 11}};
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.kind) + " into " + std::to_string(c.code) + " " + c.file;
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    const Input& i = inputs[c.kind];
    std::unique_ptr<clsSuper> source;
    if (c.kind == Access) source = std::make_unique<clsAccess>();
    if (c.kind == Excel) source = std::make_unique<clsExcel>();
    if (c.kind == dBASE) source = std::make_unique<clsdBASE>(scratch);
    const std::string file = i.file, table = i.table;
    const std::vector<std::string>& fields = i.fields;
    const int code = i.code;
    ASSERT_FALSE(source->GetTables({}, code, file, in).empty()) << what;
    ASSERT_NE(source->GetFields({}, code, file, in, table), nullptr) << what;
    EXPECT_TRUE(source->Convert(fields, {}, code, file, in, table, {}, {}, {}, {}, c.code, c.file, c.folder, c.table))
        << what;
    EXPECT_EQ(source->Statement(), c.statement) << what;
    // Besides the output only a delimited text table's Schema.ini is written.
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(dir / "out"))
      if (e.path().filename() != "Schema.ini") made.push_back(e.path().filename().string());
    EXPECT_EQ(made, std::vector<std::string>{c.written}) << what;
  }
  EXPECT_TRUE(fs::exists(dir / "state" / "temp.mdb")) << "the scratch database and its folder are made when missing";
}

// The copy itself: converted values go in where their column takes them, the old value stays where it does not,
// Null stays Null, and an earlier table of the same name comes back when the copy fails.
TEST_F(TableSources, ACopyKeepsWhatItsColumnsCannotTakeAndAnEarlierTableWhenItFails) {
  dbf(dir, "words", {{1, "ab"}, {2, "abcdefg"}, {3, ""}});
  CopyStatement st;
  st.form = CopyStatement::Form::Isam;
  st.fields = {"ID", "NAME"};
  st.isamType = "dBASE 5.0";
  st.outputDatabase = (dir / "out").string();
  st.intoTable = "conv.dbf";
  st.sourceTable = "words";
  fs::create_directories(dir / "out");
  std::vector<int64_t> progress;
  CopyHooks hooks;
  hooks.convert = [](const tables::Field& f, const Value& v) -> std::optional<Value> {
    if (f.Type != tables::dbText || !v.isText()) return std::nullopt;
    return Value(v.text() + "++");  // "abcdefg++" is longer than the field's 8 characters
  };
  hooks.progress = [&](int64_t r) { progress.push_back(r); };
  RunCopy(st, {dir.string(), "dBASE IV;", ""}, hooks);
  EXPECT_EQ(rows(st.outputDatabase, "dBASE 5.0;", "conv"),
            (std::vector<std::vector<std::string>>{{"1", "ab++"}, {"2", "abcdefg"}, {"3", "<null>"}}));
  EXPECT_EQ(progress, (std::vector<int64_t>{0, 1, 2}));

  // A copy that fails on its way leaves the earlier table as it was.
  hooks.convert = [](const tables::Field&, const Value& v) -> std::optional<Value> {
    if (v.text() == "abcdefg") throw tables::TableError(tables::kDiskFull, "the disk is full");
    return std::nullopt;
  };
  EXPECT_THROW(RunCopy(st, {dir.string(), "dBASE IV;", ""}, hooks), tables::TableError);
  EXPECT_EQ(rows(st.outputDatabase, "dBASE 5.0;", "conv"),
            (std::vector<std::vector<std::string>>{{"1", "ab++"}, {"2", "abcdefg"}, {"3", "<null>"}}));
  // A text kept as it was crosses from Unicode into a font's bytes through Windows-1252, and one that has no
  // such form (Devanagari) fails the copy: it never reaches the output as question marks.
  {
    tables::Database u = tables::Workspace::CreateDatabase((dir / "u.mdb").string(), "");
    tables::TableDef t = tables::Database::CreateTableDef("U");
    t.CreateField("W", tables::dbText, 20);
    u.AppendTableDef(t);
    tables::Recordset rs = u.OpenRecordset("U", tables::TextForm::Unicode);
    for (const char* text : {"caf\xc3\xa9", "\xe0\xa4\x95"}) {  // café, and the Devanagari letter ka
      rs.AddNew();
      rs.SetField(0, Value(std::string(text)));
      rs.Update();
    }
  }
  CopyStatement fromUnicode = st;
  fromUnicode.fields = {"W"};
  fromUnicode.intoTable = "kept.dbf";
  fromUnicode.sourceTable = "U";
  CopyHooks forms;
  forms.readAs = tables::TextForm::Unicode;
  EXPECT_THROW(RunCopy(fromUnicode, {(dir / "u.mdb").string(), "", ""}, forms), tables::TableError);
  EXPECT_FALSE(fs::exists(dir / "out" / "kept.dbf"));
  forms.convert = [](const tables::Field&, const Value& v) -> std::optional<Value> {
    if (v.text() == "\xe0\xa4\x95") return Value(std::string("k"));
    return std::nullopt;
  };
  RunCopy(fromUnicode, {(dir / "u.mdb").string(), "", ""}, forms);
  EXPECT_EQ(rows(st.outputDatabase, "dBASE 5.0;", "kept"), (std::vector<std::vector<std::string>>{{"caf\xe9"}, {"k"}}));

  // A field the source does not have fails the copy before anything is written.
  st.fields = {"ID", "MISSING"};
  st.intoTable = "other.dbf";
  EXPECT_THROW(RunCopy(st, {dir.string(), "dBASE IV;", ""}), tables::TableError);
  EXPECT_FALSE(fs::exists(dir / "out" / "other.dbf"));
}

}  // namespace
}  // namespace karvelo::batch

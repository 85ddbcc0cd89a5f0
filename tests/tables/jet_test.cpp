// Access (Jet 4) database files through the table layer: books.mdb, written by our own fixtures/make_jet.py from
// the published file format (its Marathi is our engine's DVBW-TT Surekh writing of sentences made up for the
// tests), read as a converter reads an Access table of legacy-font text (table names, field types and sizes,
// every value, legacy-font bytes back byte for byte, Nulls, an inline memo and one on long value pages) and never
// written. mdbtools' own programs read the same file, which shows the fixture is a Jet file and not just
// something our reader happens to accept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "programs.h"
#include "tables.h"

using karvelo::testsupport::run;

namespace {

namespace fs = std::filesystem;
using namespace karvelo::tables;

const fs::path kSource = KARVELO_SOURCE_DIR;
const fs::path kBooks = kSource / "tests" / "tables" / "data" / "books.mdb";

std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

// The DVBW-TT Surekh bytes of the titles; see make_jet.py for the words.
const std::string kMaharashtra = bytes({0xb4, 0xd6, 0xc6, 0xfc, 0xd6, 0xb8, 0xfc, 0xd6, 0xc2, 0x99, 0xd2, 0xfc});
const std::string kDnyaneshwari = bytes({0xc8, 0xd6, 0xd6, 0xae, 0xd6, 0xea, 0xf8, 0xfc, 0xb8, 0xfc, 0xdf});
// Holds 0x8F, one of the five bytes Windows-1252 leaves undefined.
const std::string kOlakhale = bytes({0x86, 0xd6, 0xea, 0xf4, 0xfb, 0x8f, 0xd6, 0xbb, 0xd6, 0xea});
const std::string kMarathi = bytes({0xb4, 0xd6, 0xb8, 0xfc, 0xd6, 0x9a, 0xfc, 0xdf});
const std::string kPuneMemo = bytes({0xaf, 0xd6, 0xe3, 0xde, 0xd6, 0xea, 0x20, 0xc6, 0xea, 0xfc, 0x20, 0xd7, 0xbe,
                                     0xd6, 0xa4, 0xd1, 0xfc, 0xb5, 0xd6, 0xea, 0x93, 0xd6, 0xea, 0x20, 0xb4, 0xd6,
                                     0xd6, 0xc6, 0xea, 0xfc, 0xb8, 0xfc, 0x91, 0xd6, 0xb8, 0xfc});

#ifdef KARVELO_HAVE_MDBTOOLS
constexpr bool kJetReader = true;
#else
constexpr bool kJetReader = false;
#endif

// The long memo: the legacy-font text of the transcoder's sample, thirty times over.
std::string longMemo() {
  const std::string text = readFile(kSource / "tests" / "transcoder" / "data" / "marathi.dvbw.txt");
  std::string memo;
  for (int i = 0; i < 30; ++i) memo += text;
  return memo;
}

class Jet : public ::testing::Test {
 protected:
  void SetUp() override {
    KARVELO_REQUIRE_READER(kJetReader, "the table layer's Access reader (built without mdbtools)");
    ASSERT_TRUE(fs::exists(kBooks));
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir = fs::temp_directory_path() / ("jet_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A copy, so that a test that wrote the input would show up as a changed file rather than spoil the fixture.
    books = dir / "books.mdb";
    fs::copy_file(kBooks, books);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  fs::path dir, books;
};

// What the record reads as: a value as text, or Null.
struct Cell {
  bool null;
  std::string text;
};
Cell value(const std::string& t) { return {false, t}; }
const Cell kNull{true, {}};

class JetConnect : public Jet, public ::testing::WithParamInterface<const char*> {};

TEST_P(JetConnect, ReadsEveryTableFieldAndValue) {
  const std::string before = readFile(books);
  struct stat was {};
  ASSERT_EQ(stat(books.c_str(), &was), 0);
  {
    Database db = Workspace::OpenDatabase(books.string(), false, true, GetParam());
    EXPECT_TRUE(db.ReadOnly());
    // The catalog's own table is a system table: only the user's table is listed.
    EXPECT_EQ(db.TableNames(), std::vector<std::string>{"Books"});

    const TableDef def = db.GetTableDef("Books");
    struct Expected {
      const char* name;
      int32_t type;
      int32_t size;
    };
    const Expected fields[] = {{"BookId", dbLong, 4}, {"Title", dbText, 50}, {"Price", dbDouble, 8},
                               {"Notes", dbMemo, 0}, {"Published", dbDate, 8}};
    ASSERT_EQ(def.Fields.size(), std::size(fields));
    for (size_t i = 0; i < std::size(fields); ++i) {
      SCOPED_TRACE(fields[i].name);
      EXPECT_EQ(def.Fields[i].Name, fields[i].name);
      EXPECT_EQ(def.Fields[i].Type, fields[i].type);
      EXPECT_EQ(def.Fields[i].Size, fields[i].size);
    }

    const std::vector<std::vector<Cell>> rows = {
        {value("1"), value(kMaharashtra), value("249.5"), value(kPuneMemo), value("1999-01-15")},
        {value("2"), value(kDnyaneshwari), value("1250.75"), value("Second edition, revised by the author."),
         value("2003-06-30 14:30:00")},
        {value("3"), kNull, kNull, kNull, kNull},
        {value("-4"), value(kOlakhale), value("-0.125"), value(kMarathi), kNull},
        {value("2147483647"), value("Sahyadri"), value("1234567.890625"), value(longMemo()),
         value("1987-11-02 08:05:09")},
    };
    Recordset rs = db.OpenRecordset("books");  // found without regard to case, as Jet finds it
    EXPECT_FALSE(rs.Updatable());
    EXPECT_EQ(rs.RecordCount(), static_cast<int64_t>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
      ASSERT_FALSE(rs.Eof()) << "record " << r;
      for (size_t f = 0; f < rows[r].size(); ++f) {
        SCOPED_TRACE("record " + std::to_string(r) + ", field " + fields[f].name);
        const Value& v = rs.FieldValue(static_cast<int>(f));
        EXPECT_EQ(v.isNull(), rows[r][f].null);
        if (rows[r][f].null) continue;
        if (rows[r][f].text.size() < 200) {
          EXPECT_EQ(v.text(), rows[r][f].text);
        } else {
          EXPECT_EQ(v.text().size(), rows[r][f].text.size());
          EXPECT_TRUE(v.text() == rows[r][f].text);
        }
      }
      rs.MoveNext();
    }
    EXPECT_TRUE(rs.Eof());

    // The long memo in pieces, as the converter reads it.
    rs.MoveFirst();
    rs.MoveLast();
    const std::string memo = longMemo();
    EXPECT_EQ(rs.FieldSize(3), static_cast<int64_t>(memo.size()));
    EXPECT_EQ(rs.GetChunk(3, 8000, 1000), memo.substr(8000, 1000));
  }
  // Reading wrote nothing: not the bytes, not the time stamp.
  struct stat is {};
  ASSERT_EQ(stat(books.c_str(), &is), 0);
  EXPECT_EQ(readFile(books), before);
  EXPECT_EQ(is.st_mtim.tv_sec, was.st_mtim.tv_sec);
  EXPECT_EQ(is.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
}

INSTANTIATE_TEST_SUITE_P(Connect, JetConnect, ::testing::Values("", "Access 2000;"),
                         [](const auto& info) { return std::string(*info.param ? "access2000" : "default"); });

int32_t errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const TableError& e) {
    return e.number();
  }
  return 0;
}

// A Jet file is an input only: every change is refused with 3027, even when it was not opened read-only,
// and the file stays as it was.
TEST_F(Jet, RefusesEveryChange) {
  const std::string before = readFile(books);
  Database db = Workspace::OpenDatabase(books.string(), false, false, "");
  EXPECT_TRUE(db.ReadOnly());
  TableDef def = Database::CreateTableDef("Copy");
  def.CreateField("Word", dbText, 20);
  EXPECT_EQ(errorOf([&] { db.AppendTableDef(def); }), kReadOnly);
  EXPECT_EQ(errorOf([&] { db.DeleteTableDef("Books"); }), kReadOnly);
  EXPECT_EQ(errorOf([&] { db.BeginReplacement("Books"); }), kReadOnly);
  Recordset rs = db.OpenRecordset("Books");
  EXPECT_EQ(errorOf([&] { rs.AddNew(); }), kReadOnly);
  rs.Close();
  db.Close();
  EXPECT_EQ(readFile(books), before);
}

TEST_F(Jet, AMissingTableIs3078) {
  Database db = Workspace::OpenDatabase(books.string(), false, true, "");
  EXPECT_EQ(errorOf([&] { db.OpenRecordset("Authors"); }), kTableNotFound);
  EXPECT_EQ(errorOf([&] { db.GetTableDef("MSysObjectsX"); }), kTableNotFound);
}

// A Jet file cut short or spoilt after its header is refused as a damaged database (3343), never read as fewer
// tables or records than it holds; it never crashes the reader and is never written.
TEST_F(Jet, ADamagedFileIsRefused) {
  const std::string good = readFile(books);
  struct Case {
    const char* label;
    std::string bytes;
  };
  // Pages of books.mdb (4096 bytes each): 2 the catalog's definition, 3 its records, 5 the records of Books.
  const auto spoilt = [&](int page, char fill) {
    std::string bytes = good;
    std::fill(bytes.begin() + page * 4096, bytes.begin() + (page + 1) * 4096, fill);
    return bytes;
  };
  const Case cases[] = {
      {"header only", good.substr(0, 4096)},
      {"cut inside the catalog", good.substr(0, 2 * 4096 + 100)},
      {"catalog page zeroed", spoilt(2, '\0')},
      {"catalog records overwritten", spoilt(3, '\xff')},
      {"data page overwritten", spoilt(5, '\xff')},
      {"data page zeroed", spoilt(5, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path file = dir / "damaged.mdb";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    const int32_t error = errorOf([&] {
      Database db = Workspace::OpenDatabase(file.string(), false, true, "");
      for (const std::string& t : db.TableNames()) {
        Recordset rs = db.OpenRecordset(t);
        while (!rs.Eof()) rs.MoveNext();
      }
    });
    EXPECT_EQ(error, kUnrecognisedFormat);
    EXPECT_EQ(readFile(file), c.bytes);
  }
}

// A memo longer than the reader takes whole (16 MiB of UTF-8, here six million legacy bytes that are each three
// bytes of UTF-8) is refused, never passed on cut short as if it were the whole text; the records before it are
// read.
TEST_F(Jet, AMemoTooLongToReadWholeIsRefusedNotCut) {
  KARVELO_REQUIRE_PROGRAM("python3");  // it writes the file
  const fs::path file = dir / "huge.mdb";
  const std::string script =
      "import sys, datetime; sys.path.insert(0, sys.argv[1]); import make_jet as m\n"
      "cols = [m.Column('No', m.T_LONG), m.Column('Notes', m.T_MEMO)]\n"
      "rows = [[1, 'short'], [2, '\\u2122' * 6000000]]\n"
      "open(sys.argv[2], 'wb').write(m.database(m.Table('Books', cols, rows), datetime.datetime(2001, 1, 1)))\n";
  std::ofstream(dir / "huge.py") << script;
  ASSERT_EQ(std::system(("python3 '" + (dir / "huge.py").string() + "' '" +
                         (kSource / "tests" / "tables" / "fixtures").string() + "' '" + file.string() + "'")
                            .c_str()),
            0);
  Database db = Workspace::OpenDatabase(file.string(), false, true, "");
  Recordset rs = db.OpenRecordset("Books");
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs.FieldValue(1).text(), "short");
  EXPECT_EQ(errorOf([&] { rs.MoveNext(); }), kUnrecognisedFormat);
}

// The fixture is a Jet file by mdbtools' own programs too.
TEST(JetFixture, MdbtoolsReadsIt) {
  KARVELO_REQUIRE_PROGRAM("mdb-export");
  EXPECT_EQ(run("mdb-ver '" + kBooks.string() + "'"), "JET4\n");
  EXPECT_EQ(run("mdb-tables -1 '" + kBooks.string() + "'"), "Books\n");
  const std::string schema = run("mdb-schema '" + kBooks.string() + "' access");
  EXPECT_NE(schema.find("[Title]\t\t\tText (50)"), std::string::npos) << schema;
  const std::string csv = run("mdb-export -H -Q -d '|' -T '%Y-%m-%d %H:%M:%S' '" + kBooks.string() + "' Books");
  EXPECT_EQ(csv.substr(0, csv.find('\n') + 1),
            "1|\u00b4\u00d6\u00c6\u00fc\u00d6\u00b8\u00fc\u00d6\u00c2\u2122\u00d2\u00fc|249.5|"
            "\u00af\u00d6\u00e3\u00de\u00d6\u00ea \u00c6\u00ea\u00fc \u00d7\u00be\u00d6\u00a4\u00d1\u00fc\u00b5\u00d6"
            "\u00ea\u201c\u00d6\u00ea \u00b4\u00d6\u00d6\u00c6\u00ea\u00fc\u00b8\u00fc\u2018\u00d6\u00b8\u00fc|"
            "1999-01-15 00:00:00\n");
  EXPECT_NE(csv.find("\n3||||\n"), std::string::npos) << csv;
}

// The generator still writes the fixture byte for byte.
TEST(JetFixture, TheGeneratorRemakesIt) {
  KARVELO_REQUIRE_PROGRAM("python3");
  const fs::path out = fs::temp_directory_path() / ("books_" + std::to_string(getpid()) + ".mdb");
  ASSERT_EQ(std::system(("python3 '" + (kSource / "tests" / "tables" / "fixtures" / "make_jet.py").string() +
                         "' '" + out.string() + "'")
                            .c_str()),
            0);
  EXPECT_EQ(readFile(out), readFile(kBooks));
  fs::remove(out);
}

}  // namespace

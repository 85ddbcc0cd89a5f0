// FindFontID over a small font database: one code, several codes, none; each of the three lookups.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "db.h"
#include "failure.h"
#include "fontidfinder.h"
#include "registry.h"

namespace {

namespace fs = std::filesystem;
using karvelo::db::Database;
using karvelo::db::Params;

// Builds a small Main.dll and User.dll from the project's schema files, registers both in a
// registry file, and checks the code FindFontID returns together with the failure it leaves
// behind. The databases are made once for the suite and shared, while the registry variable and
// the last failure are set afresh before each test. The rows overlap between FontList, EnglishList
// and UserList on purpose, so that an answer shows which list was asked first. Two tests replace
// the registry path to see what happens when a database cannot be reached.
std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs every statement of a schema file (one per ";").
void runSchema(Database& db, const fs::path& file) {
  // Splitting goes by lines: a line containing ";" ends the statement, wherever in the line it
  // stands. A schema file therefore needs each statement to end its own line, and text after the
  // last ";" is not run.
  std::stringstream all(readFile(file));
  std::string statement, line;
  while (std::getline(all, line)) {
    // True only for "--" in the first column. Such lines are dropped before the ";" test, so a
    // semicolon in a comment cannot cut a statement short.
    if (line.rfind("--", 0) == 0) continue;
    // getline removes the newline; putting it back keeps words of adjacent lines apart and ends a
    // "--" comment that follows code on the line.
    statement += line + "\n";
    if (line.find(';') != std::string::npos) {
      db.execute(statement);
      statement.clear();
    }
  }
}

// The tests share one set of databases, so a test that needs a different setup writes another
// registry file and leaves these alone.
class FindFontIdTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("fontidfinder_test_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, since old tables would
    // collide with the schema.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Karvelo Shared");
    const fs::path schema = fs::path(KARVELO_SOURCE_DIR) / "data" / "fontdb";

    Database main = Database::open(dir_ / "Main.dll", {.create = true});
    runSchema(main, schema / "main.sql");
    // Values go in by position, in the column order of main.sql. The second one is the code's
    // name, which the font rows refer to.
    const Params codes[] = {{1250103, "Shivaji", "IPNW01", "01", "Shivaji01"},
                            {1430103, "Jagran", "IPWB01", "01", "Jagran"},
                            {1170103, "Shree-Lipi SL40", "IPNW01", "01", "SHREE-DEV-0708"},
                            {1680103, "Shree51", "IPNW01", "01", "SHREE-DEV-0708"},
                            {1100004, "Ascii (English) Files", "03", "", "Times New Roman"}};
    for (const auto& row : codes) main.execute("INSERT INTO FontCode VALUES (?, ?, ?, ?, ?)", row);
    // The last value names a row of FontCode. SHREE-DEV-0708 appears under two such names, which
    // lead to 1170103 and 1680103, so no single code can be given.
    const Params fonts[] = {{"Shivaji01", "Shivaji", "Shivaji", "Shivaji"},
                            {"O'Brien Dev", "", "Shivaji", "Shivaji"},
                            {"Jagran", "Jagran", "Jagran", "Jagran"},
                            {"Mixed Up", "", "Jagran", "Jagran"},
                            {"SHREE-DEV-0708", "", "Shree-Lipi", "Shree-Lipi SL40"},
                            {"SHREE-DEV-0708", "", "Shree-Lipi", "Shree51"}};
    for (const auto& row : fonts) main.execute("INSERT INTO FontList VALUES (?, ?, ?, ?)", row);

    Database user = Database::open(dir_ / "Karvelo Shared" / "User.dll", {.create = true});
    runSchema(user, schema / "user.sql");
    // UserList gives its codes by name, and the numbers for those names are in Main.dll, so
    // FontCode is linked from there instead of being filled a second time.
    user.linkTable("FontCode", dir_ / "Main.dll", "FontCode");
    // Mixed Up and SHREE-DEV-0708 are in FontList as well, and Both Lists is in UserList, to test
    // the order of the lookups. Name Only has a NULL code and must still count as English.
    const Params english[] = {{"Arial", 1100004}, {"Mixed Up", 1100004}, {"SHREE-DEV-0708", 1100004},
                              {"Name Only", nullptr}, {"Both Lists", 1100004}};
    for (const auto& row : english) user.execute("INSERT INTO EnglishList VALUES (?, ?)", row);
    // SHIVAJI and jagran differ in case from the names in FontCode and must match them all the
    // same. Same Twice has two rows that lead to the one code 1430103, while Two Codes leads to
    // 1430103 and 1250103.
    const Params mine[] = {{"My Font", "Mine", "Jagran"},
                           {"O'Hara", "Mine", "SHIVAJI"},
                           {"Two Codes", "Mine", "Jagran"},
                           {"Two Codes", "Mine", "Shivaji"},
                           {"Same Twice", "Mine", "Jagran"},
                           {"Same Twice", "Other", "jagran"},
                           {"Both Lists", "Mine", "Jagran"}};
    for (const auto& row : mine) user.execute("INSERT INTO UserList VALUES (?, ?, ?)", row);

    registry_ = dir_ / "registry.ini";
    karvelo::clsRegistry reg(registry_);
    karvelo::db::registerDataSource(reg, "dsn_main", dir_ / "Main.dll");
    karvelo::db::registerDataSource(reg, "dsn_user", dir_ / "Karvelo Shared" / "User.dll");
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  void SetUp() override {
    ::setenv("KARVELO_REGISTRY", registry_.c_str(), 1);
    // The last failure outlives the call that set it; without this, one test's failure would show
    // up in the next.
    karvelo::clearLastFailure();
  }
  void TearDown() override { ::unsetenv("KARVELO_REGISTRY"); }

  static inline fs::path dir_;
  static inline fs::path registry_;
};

struct Case {
  const char* name;
  int32_t code;
  const char* failureTitle;  // nullptr: no failure shown
};

TEST_F(FindFontIdTest, AnswersEachNameFromTheFirstListThatKnowsIt) {
  // Mixed Up shows the order at work: FontList leads to Jagran, 1430103, where EnglishList would
  // have given 1100004. The name full of quotes must find nothing, which holds only if it is
  // compared as a plain value.
  const Case cases[] = {
      {"Shivaji01", 1250103, nullptr},             // product font, one code
      {"shivaji01", 1250103, nullptr},             // names compare without case
      {"O'Brien Dev", 1250103, nullptr},           // an apostrophe is part of the name
      {"SHREE-DEV-0708", 101, "Multiple Font Codes"},  // two codes, although EnglishList knows the name
      {"Mixed Up", 1430103, nullptr},              // FontList answers before EnglishList
      {"Arial", 1100004, nullptr},                 // English font
      {"Name Only", 1100004, nullptr},             // English font added by name alone
      {"Both Lists", 1100004, nullptr},            // EnglishList answers before the user's own fonts
      {"My Font", 1430103, nullptr},               // the user's own font
      {"O'Hara", 1250103, nullptr},
      {"Same Twice", 1430103, nullptr},            // one code given twice
      {"Two Codes", 101, "Multiple Font Codes"},   // the user gave the name two codes
      {"Nothing Known", 101, "Font Not Found"},
      {"x' OR '1'='1", 101, "Font Not Found"},
      {"", 101, "Font Not Found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp clears once per test, not per case, so the loop clears again before each name.
    karvelo::clearLastFailure();
    EXPECT_EQ(FindFontID(c.name), c.code);
    auto failure = karvelo::lastFailure();
    if (!c.failureTitle) {
      EXPECT_FALSE(failure.has_value());
      continue;
    }
    // An ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, KARVELO_FAILURE_BOX);
    EXPECT_EQ(failure->title, c.failureTitle);
  }
}

// Each call replaces the failure of the one before, so the text is read right after its own call.
TEST_F(FindFontIdTest, MessagesCarryTheirTwoLines) {
  FindFontID("SHREE-DEV-0708");
  EXPECT_EQ(karvelo::lastFailure()->text, "Multiple Font Codes found.\nHence considering font code given by user");
  FindFontID("Unheard Of");
  EXPECT_EQ(karvelo::lastFailure()->text, "Font not found in available list.\nHence considering font code given by user");
}

TEST_F(FindFontIdTest, AProductFontNeedsNoUserDatabase) {
  fs::path other = dir_ / "other.ini";
  // A separate registry file, so that the shared one keeps its working entries for the other
  // tests.
  karvelo::clsRegistry reg(other);
  karvelo::db::registerDataSource(reg, "dsn_main", dir_ / "Main.dll");
  // The folder "missing" is never created, so the data source is registered but its file cannot be
  // opened.
  karvelo::db::registerDataSource(reg, "dsn_user", dir_ / "missing" / "User.dll");
  ::setenv("KARVELO_REGISTRY", other.c_str(), 1);
  // Jagran is in FontList, so the answer comes from Main.dll and the broken user source leaves no
  // failure.
  EXPECT_EQ(FindFontID("Jagran"), 1430103);
  EXPECT_FALSE(karvelo::lastFailure().has_value());
  // A name that needs the missing database gives 101 with a console report, not a message box.
  EXPECT_EQ(FindFontID("Arial"), 101);
  ASSERT_TRUE(karvelo::lastFailure().has_value());
  EXPECT_EQ(karvelo::lastFailure()->kind, KARVELO_FAILURE_CONSOLE);
  EXPECT_NE(karvelo::lastFailure()->text.find("3024"), std::string::npos) << karvelo::lastFailure()->text;
}

TEST_F(FindFontIdTest, UnregisteredDataSourcesGive101) {
  ::setenv("KARVELO_REGISTRY", (dir_ / "empty.ini").c_str(), 1);
  // The name is in Main.dll, but this registry names no data source to reach it through. The 101
  // is the same number as for an unknown font; only the failure kind tells the two apart.
  EXPECT_EQ(FindFontID("Shivaji01"), 101);
  EXPECT_EQ(karvelo::lastFailure()->kind, KARVELO_FAILURE_CONSOLE);
  EXPECT_EQ(FindFontID(nullptr), 101);
}

TEST_F(FindFontIdTest, IsBoundByNameFromTheLibrary) {
  // RTLD_NOW resolves the library's functions at load, so an unresolved one fails here and not at
  // the first call.
  void* lib = dlopen(KARVELO_APP_DIR "/libFontIdFinder.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  // dlsym finds the plain name only if the function is exported with C linkage. It returns an
  // untyped pointer, so the signature in the cast must be kept equal to the real one by hand.
  auto fn = reinterpret_cast<int32_t (*)(const char*)>(dlsym(lib, "FindFontID"));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn("Shivaji01"), 1250103);
  // Comes last because fn points into the library and must not be called once it is unloaded.
  dlclose(lib);
}

}  // namespace

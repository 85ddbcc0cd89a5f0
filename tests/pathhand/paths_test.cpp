// The path helpers of the chooser, as tables of names and what each helper makes of them.
#include <gtest/gtest.h>

#include <fstream>

#include "env.h"

namespace karvelo::pathhand {
namespace {

namespace fs = std::filesystem;
using ui::PathStyle;

// Checks the path helpers against tables of inputs and results, under Windows and Posix rules
// where a helper takes a style. CheckFileName needs more than a table, since it asks questions and
// creates folders: it runs in a scratch folder with scripted answers. This guard remembers the
// current folder, switches to another and switches back on leaving, also after a failed ASSERT, so
// later tests start where they expect to.
struct CwdScope {
  explicit CwdScope(const fs::path& p) : before(fs::current_path()) { fs::current_path(p); }
  ~CwdScope() { fs::current_path(before); }
  fs::path before;
};

TEST(PathSplit, FolderAndNameOfWindowsAndPosixPaths) {
  struct Case {
    std::string path;
    PathStyle style;
    std::string folder, name;
  };
  // Both separators are accepted in either style, and the folder comes back with the style's own:
  // "data/sub/x.txt" gives "data\sub" under Windows rules. The roots differ: "C:\" loses its
  // separator, while "/" keeps it.
  const Case cases[] = {
      {"C:\\data\\book.xls", PathStyle::Windows, "C:\\data", "book.xls"},
      {"C:\\book.dbf", PathStyle::Windows, "C:", "book.dbf"},
      {"C:\\", PathStyle::Windows, "C:", ""},
      {"data/sub/x.txt", PathStyle::Windows, "data\\sub", "x.txt"},
      {"C:\\data\\", PathStyle::Windows, "C:\\data", ""},
      {"/data/book.xls", PathStyle::Posix, "/data", "book.xls"},
      {"/book.dbf", PathStyle::Posix, "/", "book.dbf"},
      {"/", PathStyle::Posix, "/", ""},
      {"data\\sub\\x.txt", PathStyle::Posix, "data/sub", "x.txt"},
      {"/data/", PathStyle::Posix, "/data", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pathhand::GetPathName(c.path, c.style), c.folder) << c.path;
    EXPECT_EQ(pathhand::GetFileName(c.path, c.style), c.name) << c.path;
  }
  // A name without a folder belongs to the current folder, so the result is never empty here.
  EXPECT_EQ(pathhand::GetPathName("bare.txt"), fs::current_path().string());
  EXPECT_EQ(pathhand::GetFileName("bare.txt"), "bare.txt");
}

TEST(PathSplit, StripExtensionCutsInTheLastComponentOnly) {
  // Outer blanks are trimmed and only the last extension goes, so "/x/y.tar.gz" becomes
  // "/x/y.tar". A dot in a folder name does not count, and a backslash ends a folder just as a
  // slash does.
  const std::pair<std::string, std::string> cases[] = {
      {"  report.final.txt ", "report.final"}, {"report", "report"}, {"", ""}, {"   ", ""},
      {"/data/old.dir/data", "/data/old.dir/data"}, {"C:\\a.b\\c", "C:\\a.b\\c"}, {"/x/y.tar.gz", "/x/y.tar"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(StripExtension(in), out) << in;
}

TEST(PathNames, ValidNamesByTheWindowsAndPosixRules) {
  struct Case {
    std::string name;
    PathStyle style;
    bool valid;
  };
  // The two long names fix the Windows limit: 258 characters pass and 259 do not. A doubled
  // separator is refused in both styles, but a colon inside a Posix name is allowed.
  const Case cases[] = {
      {"C:\\x:y", PathStyle::Windows, true},   {"C:\\a\\b.txt", PathStyle::Windows, true},
      {"a\\\\b", PathStyle::Windows, false},   {"a/b", PathStyle::Windows, false},
      {"a*b", PathStyle::Windows, false},      {"a?b", PathStyle::Windows, false},
      {"a\"b", PathStyle::Windows, false},     {"a<b", PathStyle::Windows, false},
      {"a>b", PathStyle::Windows, false},      {"a|b", PathStyle::Windows, false},
      {"ab:c", PathStyle::Windows, false},     {std::string(259, 'a'), PathStyle::Windows, false},
      {std::string(258, 'a'), PathStyle::Windows, true},
      {"/home/u/a:b.txt", PathStyle::Posix, true}, {"/home//u", PathStyle::Posix, false},
      {"/home/u/a*b", PathStyle::Posix, false},    {"/home/u/a\nb", PathStyle::Posix, false},
  };
  for (const Case& c : cases) EXPECT_EQ(pathhand::IsValidFileName(c.name, c.style), c.valid) << c.name;
}

TEST(PathNames, PatternExtensionIsAddedOnlyWhenMissing) {
  // An extension counts as present if it matches one of the patterns in any letter case, as
  // "a.ACI" does. Otherwise the first pattern's extension is appended, not swapped in: "a.doc"
  // becomes "a.doc.txt". "*.*" adds nothing, and an empty pattern after the last semicolon does no
  // harm.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"report", "*.txt;*.aci", "report.txt"}, {"a.ACI", "*.txt;*.aci", "a.ACI"},
      {"a.doc", "*.txt;*.aci", "a.doc.txt"},   {"a.doc", "*.*", "a.doc"},
      {"a", "*.*", "a"},                       {"dir.x/a", "*.txt;", "dir.x/a.txt"}};
  for (const auto& [name, pattern, out] : cases) EXPECT_EQ(AddPatternExtension(name, pattern), out) << name;
}

TEST(PathNames, CheckFileNameCompletesCreatesAndRefuses) {
  test::Scope scope;
  // Declared after the scope, so the process leaves the work folder before the scope is destroyed.
  const CwdScope cwd(scope.work);
  std::vector<std::string> asked;
  std::deque<std::string> answers;
  // Takes the scripted answers in order and falls back to "Ok" once they run out.
  AskMessage ask = [&](const std::string& id, int32_t) {
    asked.push_back(id);
    std::string a = answers.empty() ? "Ok" : answers.front();
    if (!answers.empty()) answers.pop_front();
    return a;
  };
  // A relative name lands in the current folder.
  EXPECT_EQ(CheckFileName("out", "*.txt", ask), (scope.work / "out.txt").string());
  EXPECT_TRUE(asked.empty());
  // A bad name is refused with msg028.
  EXPECT_EQ(CheckFileName("a*b", "*.txt", ask), "");
  EXPECT_EQ(asked, std::vector<std::string>{"msg028"});
  // A missing folder: Cancel refuses, OK creates it.
  asked.clear();
  // Only the first question is answered with Cancel; the second call finds no answer left and gets
  // "Ok".
  answers = {"Cancel"};
  EXPECT_EQ(CheckFileName((scope.work / "new/sub/x").string(), "*.rtf", ask), "");
  // Not even the upper of the two missing folders may remain after a refusal.
  EXPECT_FALSE(fs::exists(scope.work / "new"));
  EXPECT_EQ(CheckFileName((scope.work / "new/sub/x").string(), "*.rtf", ask), (scope.work / "new/sub/x.rtf").string());
  EXPECT_TRUE(fs::is_directory(scope.work / "new/sub"));
  EXPECT_EQ(asked, (std::vector<std::string>{"msg029", "msg029"}));
  // A folder that cannot be made (a file stands in its way): msg031, and the name is still completed.
  asked.clear();
  std::ofstream(scope.work / "plain") << "x";
  EXPECT_EQ(CheckFileName((scope.work / "plain/sub/x").string(), "*.txt", ask),
            (scope.work / "plain/sub/x.txt").string());
  // The question is asked and accepted first, and only the failed creation brings msg031.
  EXPECT_EQ(asked, (std::vector<std::string>{"msg029", "msg031"}));
}

}  // namespace
}  // namespace karvelo::pathhand

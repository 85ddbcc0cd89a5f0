// The path module: the rules on their own examples (Windows style, as written for the original) and the same
// rules on the POSIX paths of a run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include <filesystem>
#include <string>
#include <vector>

#include "paths.h"

namespace karvelo::ui {
namespace {

// Checks the path functions first as pure text work and then against a real folder. The text tests
// run tables of input, path style and expected result through one function each, with W and P as
// short names for the two styles. The disk tests share a fixture that makes a fresh temporary
// folder for each test and stands in for the user: it records each question asked and gives back
// the answer the test has set.
constexpr auto W = PathStyle::Windows;
constexpr auto P = PathStyle::Posix;

struct TextCase {
  std::string in;
  PathStyle style;
  std::string out;
};

TEST(Paths, FileAndFolderParts) {
  const TextCase fileNames[] = {{"C:/data/in.txt", W, "in.txt"}, {"C:\\data\\", W, ""}, {"in.txt", W, "in.txt"},
                                {"", W, ""}, {"/home/u/in.txt", P, "in.txt"}, {"/home/u/", P, ""}};
  for (const auto& c : fileNames) EXPECT_EQ(GetFileName(c.in, c.style), c.out) << c.in;

  // The folder comes back without its last separator, so a file directly under the POSIX root
  // gives an empty string and "C:\file.txt" gives "C:". In Windows style forward slashes are also
  // turned round: "C:/dir/file.txt" gives "C:\dir".
  const TextCase pathNames[] = {{"C:\\dir\\file.txt", W, "C:\\dir"}, {"C:\\file.txt", W, "C:"}, {"C:\\", W, "C:"},
                                {"\\file.txt", W, ""}, {"dir\\", W, "dir"}, {"C:/dir/file.txt", W, "C:\\dir"},
                                {"/home/u/a.txt", P, "/home/u"}, {"/a.txt", P, ""}, {"dir/", P, "dir"}};
  for (const auto& c : pathNames) EXPECT_EQ(GetPathName(c.in, c.style), c.out) << c.in;

  const std::string here = std::filesystem::current_path().string();
  // A name without any separator is taken to lie in the current directory. If that is the root,
  // the result is empty, in line with "/a.txt" above.
  EXPECT_EQ(GetPathName("in.txt", P), here == "/" ? "" : here);
}

TEST(Paths, ValidNames) {
  // These sit on either side of the length limit, which is the same in both styles: 258 characters
  // pass and 259 do not.
  const std::string long258(258, 'a'), long259(259, 'a');
  struct Case {
    std::string path;
    PathStyle style;
    bool valid;
  };
  // Each style refuses the other's separator, and a doubled separator is refused even at the
  // start, as in "\\server\share". In Windows style a colon as second character makes the path
  // pass even with another colon later ("C:\a:b"), while "ab:c" and ":x" fail. POSIX style allows
  // colons but refuses control characters such as a line feed.
  const Case cases[] = {
      {"C:\\a\\b", W, true}, {"a\\b", W, true}, {"", W, true}, {"C:\\a:b", W, true}, {long258, W, true},
      {"ab:c", W, false}, {":x", W, false}, {"C:\\a\\\\b", W, false}, {"\\\\server\\share", W, false},
      {"C:\\a.]b", W, false}, {"C:\\a?b", W, false}, {"C:/a", W, false}, {long259, W, false},
      {"/home/u/a.txt", P, true}, {"/home/u/12:30.txt", P, true}, {"/home//u", P, false},
      {"/home/u/a*b", P, false}, {"/home/u\\a", P, false}, {"/a/|b", P, false}, {long259, P, false},
      {"/home/u/a\nb", P, false}, {"/home/u/a\x1B", P, false}};
  for (const auto& c : cases) EXPECT_EQ(CheckValidDir(c.path, c.style), c.valid) << c.path;
}

TEST(Paths, TrailingSeparator) {
  const TextCase cases[] = {{"C:\\dir  ", W, "C:\\dir\\"}, {"C:\\dir\\  ", W, "C:\\dir\\  "}, {"", W, "\\"},
                            {"/home/u", P, "/home/u/"}, {"/home/u/", P, "/home/u/"}, {"", P, "/"}};
  for (const auto& c : cases) {
    std::string p = c.in;
    AddTrailingSeparator(p, c.style);
    EXPECT_EQ(p, c.out) << "[" << c.in << "]";
  }
}

TEST(Paths, Extensions) {
  struct Case {
    std::string name, patterns, out;
  };
  // The first pattern supplies the extension unless the name already ends in one of those listed,
  // so B.XLW stays as it is while NOTES.DOC becomes NOTES.DOC.TXT. The pattern *.* adds nothing, a
  // final dot does not count as an extension, and neither does a dot in a folder's name.
  const Case cases[] = {{"REPORT", "*.TXT", "REPORT.TXT"}, {"REPORT.TXT", "*.TXT", "REPORT.TXT"},
                        {"NOTES.DOC", "*.TXT", "NOTES.DOC.TXT"}, {"B.XLW", "*.XLS;*.XLW", "B.XLW"},
                        {"B.XLW", "*.XLS;*.XLW;", "B.XLW"}, {"A", "*.*", "A"}, {"REPORT.", "*.TXT", "REPORT..TXT"},
                        {"C:\\my.dir\\file", "*.TXT", "C:\\my.dir\\file.TXT"}};
  for (const auto& c : cases) EXPECT_EQ(AddExtension(c.name, c.patterns), c.out) << c.name;
  EXPECT_EQ(GetExtension("a.b.txt"), "txt");
  EXPECT_EQ(GetExtension("C:\\my.dir\\file"), "");
  EXPECT_EQ(GetExtension("name."), "");
}

TEST(Paths, ShortenedForDisplay) {
  const std::string p50(50, 'x');
  const std::string forty(40, 'y');
  // Four dots replace the middle and count towards the limit: 18 + 4 + 18 = 40.
  EXPECT_EQ(ShortenFileName(p50, 40), std::string(18, 'x') + "...." + std::string(18, 'x'));
  // A limit as small as 29 leaves the name whole, however long it is, whereas 31 below does
  // shorten it.
  EXPECT_EQ(ShortenFileName(p50, 29), p50);
  EXPECT_EQ(ShortenFileName(forty, 40), forty);
  EXPECT_EQ(ShortenFileName(p50, 31).size(), 31u);  // 14 + 4 + 13
  EXPECT_EQ(ShortenFileName(p50, 33).size(), 32u);  // 14 + 4 + 14
}

class PathsOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/karvelo-paths-XXXXXX";
    root = mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::string at(const std::string& rel) const { return (root / rel).string(); }

  std::filesystem::path root;
  std::vector<std::string> asked;
  std::string answer;
  // The answer is read at the time of each call, so a test can change it between two calls.
  // Entries have the form id/style, for example msg039/4.
  AskMessage ask = [this](const std::string& id, int32_t style) {
    asked.push_back(id + "/" + std::to_string(style));
    return answer;
  };
};

TEST_F(PathsOnDisk, MakePathCreatesEveryFolderAndKeepsTheCurrentDirectory) {
  const auto before = std::filesystem::current_path();
  EXPECT_TRUE(MakePath(at("out/a/b")));
  EXPECT_TRUE(std::filesystem::is_directory(root / "out/a/b"));
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_TRUE(FolderExists(at("out/a")));
  EXPECT_FALSE(FolderExists(at("missing")));
  std::filesystem::create_directories(root / "file-parent");
  { std::ofstream(root / "plain") << "x"; }
  // A regular file stands where the parent folder would have to be, so creation fails. MakePath
  // just returns false, while CreateDirectory also reports it through ask, which accounts for the
  // single entry below.
  EXPECT_FALSE(MakePath(at("plain/sub")));
  EXPECT_FALSE(CreateDirectory(at("plain/sub"), ask));
  EXPECT_EQ(asked, std::vector<std::string>{"msg031/0"});
}

TEST_F(PathsOnDisk, CompleteFileNameAsksBeforeCreatingAFolder) {
  answer = "Ok";  // "Ok" to msg039 gives up
  EXPECT_EQ(CompleteFileName(at("new/report"), "*.txt", ask), "");
  EXPECT_FALSE(std::filesystem::exists(root / "new"));
  answer = "Cancel";  // Cancel creates the folder, then says so
  EXPECT_EQ(CompleteFileName(at("new/report"), "*.txt", ask), at("new/report.txt"));
  EXPECT_TRUE(std::filesystem::is_directory(root / "new"));
  // The first call stopped after its question; the second asked the same question, created the
  // folder and then sent msg030.
  EXPECT_EQ(asked, (std::vector<std::string>{"msg039/4", "msg039/4", "msg030/0"}));
  asked.clear();
  // The folder exists by now, so nothing is asked, and .TXT satisfies *.txt without regard to
  // case.
  EXPECT_EQ(CompleteFileName(at("new/Report.TXT"), "*.txt", ask), at("new/Report.TXT"));
  EXPECT_TRUE(asked.empty());
}

TEST_F(PathsOnDisk, FileExistMatchesNamesAndPatterns) {
  { std::ofstream(root / "a.txt") << "x"; }
  EXPECT_TRUE(FileExist(at("a.txt")));
  EXPECT_TRUE(FileExist(at("*.txt")));
  EXPECT_FALSE(FileExist(at("*.doc")));
  EXPECT_FALSE(FileExist("   "));
  EXPECT_FALSE(FileExist(root.string()));  // a folder is not a file
}

}  // namespace
}  // namespace karvelo::ui

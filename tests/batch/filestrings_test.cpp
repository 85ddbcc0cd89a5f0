// The folder program's file-name procedures: the name without its extension, the folder part of a path, and a
// folder made only when it is missing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "filestrings.h"

namespace karvelo::batch {
namespace {
namespace fs = std::filesystem;

struct NameCase {
  const char* name;
  const char* expected;
};

TEST(FileStrings, RemoveExtensionDropsOnlyTheLastExtensionOfTheName) {
  const NameCase cases[] = {
      {"report.txt", "report"},
      {"a.b.doc", "a.b"},
      {"archive", "archive"},
      {"note.", "note."},   // the last character is never looked at
      {"", ""},
      {".", "."},
      {".x", ""},
      {"x", "x"},
      {"/data/report.txt", "/data/report"},
      {"C:\\Data\\report.txt", "C:\\Data\\report"},
      // A "." in a folder's name is not the file's extension.
      {"/data/v1.2/readme", "/data/v1.2/readme"},
      {"C:\\My.Files\\readme", "C:\\My.Files\\readme"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(RemoveExtension(c.name), c.expected) << c.name;
}

struct ParentCase {
  const char* path;
  bool keepDrive;
  const char* expected;
};

TEST(FileStrings, GetParentFolderGivesThePartBeforeTheLastSeparator) {
  const ParentCase cases[] = {
      {"C:\\Data\\Sub\\a.txt", true, "C:\\Data\\Sub"},
      {"C:\\Data\\Sub\\a.txt", false, "Data\\Sub"},
      {"/data/sub/a.txt", true, "/data/sub"},
      {"/data/sub/a.txt", false, "data/sub"},
      {"C:\\a.txt", true, "C:"},
      {"C:\\a.txt", false, "a.txt"},          // nothing left before a separator: the path as the drive step left it
      {"C:\\Data\\", true, "C:"},             // a trailing separator is never the one looked for
      {"name", true, "name"},
      {"", true, ""},
      {"", false, ""},
  };
  for (const ParentCase& c : cases) EXPECT_EQ(GetParentFolder(c.path, c.keepDrive), c.expected) << c.path;
}

class CreateFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/karvelo-batch-XXXXXX";
    root_ = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(CreateFolder, MakesAMissingFolderAndLeavesAnExistingOneAsItIs) {
  const fs::path made = root_ / "Out";
  CreateFolderIfMissing(made.string());
  EXPECT_TRUE(fs::is_directory(made));
  const fs::path kept = made / "kept.txt";
  { std::ofstream(kept) << "x"; }
  CreateFolderIfMissing(made.string());
  EXPECT_TRUE(fs::exists(kept));
}

TEST_F(CreateFolder, AFolderThatCannotBeMadeIsThrownToTheCaller) {
  // One level only: a missing parent is not made.
  EXPECT_THROW(CreateFolderIfMissing((root_ / "no" / "such").string()), std::system_error);
  EXPECT_FALSE(fs::exists(root_ / "no"));
  // A file of that name is in the way.
  { std::ofstream(root_ / "file") << "x"; }
  EXPECT_THROW(CreateFolderIfMissing((root_ / "file").string()), std::system_error);
}

}  // namespace
}  // namespace karvelo::batch

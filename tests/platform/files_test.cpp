#include "files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("files_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const char* old = std::getenv("XDG_STATE_HOME");
    hadState = old != nullptr;
    if (old) savedState = old;
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  }
  void TearDown() override {
    if (hadState) setenv("XDG_STATE_HOME", savedState.c_str(), 1); else unsetenv("XDG_STATE_HOME");
    fs::remove_all(dir);
  }
  fs::path dir;
  bool hadState = false;
  std::string savedState;
};

TEST_F(FilesTest, NamesAreFoundWithoutCaseComponentByComponent) {
  fs::create_directories(dir / "App" / "ConvDll");
  std::ofstream(dir / "App" / "ConvDll" / "SetKarvelo.txt") << "x";
  struct Case {
    fs::path asked;
    fs::path found;
  } cases[] = {
      {dir / "app" / "convdll" / "setkarvelo.txt", dir / "App" / "ConvDll" / "SetKarvelo.txt"},
      {dir / "APP" / "Convdll", dir / "App" / "ConvDll"},
      // From the first name that matches nothing, the rest stays as given (a file yet to be made).
      {dir / "app" / "Data" / "comb.txt", dir / "App" / "Data" / "comb.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(karvelo::resolveNoCase(c.asked), c.found) << c.asked;
  EXPECT_EQ(karvelo::findNoCase(dir / "App", "CONVDLL"), dir / "App" / "ConvDll");
  EXPECT_TRUE(karvelo::sameNoCase("Main.dll", "MAIN.DLL"));
  EXPECT_FALSE(karvelo::sameNoCase("Main.dll", "Main.dl"));
}

TEST_F(FilesTest, StateFolderFollowsXdgStateHome) {
  EXPECT_EQ(karvelo::stateFolder(), dir / "state" / "karvelo");
}

TEST_F(FilesTest, SeededFolderCopiesWhatIsMissingAndKeepsTheUsersFiles) {
  const fs::path app = dir / "app";
  fs::create_directories(app / "Data" / "Hindi");
  std::ofstream(app / "Data" / "1_hash.dll") << "installed";
  std::ofstream(app / "Data" / "user_dict.dll") << "installed dictionary";
  std::ofstream(app / "Data" / "Hindi" / "2_hash.dll") << "hindi";
  const fs::path seeded = karvelo::seededStateFolder(app, "data");
  EXPECT_EQ(seeded, dir / "state" / "karvelo" / "data");
  EXPECT_EQ(slurp(seeded / "1_hash.dll"), "installed");
  EXPECT_EQ(slurp(seeded / "Hindi" / "2_hash.dll"), "hindi");

  // The user's own words survive a second seeding, and a file added to the install folder arrives.
  std::ofstream(seeded / "user_dict.dll") << "the user's words";
  std::ofstream(app / "Data" / "3_hash.dll") << "new";
  karvelo::seededStateFolder(app, "data");
  EXPECT_EQ(slurp(seeded / "user_dict.dll"), "the user's words");
  EXPECT_EQ(slurp(seeded / "3_hash.dll"), "new");
}

TEST_F(FilesTest, ReplaceFileKeepsPermissionsAndLeavesNoTemporaryFile) {
  const fs::path file = dir / "bucket.dll";
  std::ofstream(file) << "old";
  ::chmod(file.c_str(), 0640);
  ASSERT_TRUE(karvelo::replaceFile(file, "new text", karvelo::Durability::Durable, "new_"));
  EXPECT_EQ(slurp(file), "new text");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);  // the file itself, no temporary file beside it
}

TEST_F(FilesTest, ReplaceFileIntoAMissingFolderFailsAndChangesNothing) {
  EXPECT_FALSE(karvelo::replaceFile(dir / "no such folder" / "x.txt", "text", karvelo::Durability::Scratch));
  EXPECT_FALSE(fs::exists(dir / "no such folder"));
}

}  // namespace
